#!/usr/bin/env bash
# The review's wall time per file against the number of files: N uploads, each added with a cost
# into one area that already holds N files, for N in REVIEW_CURVE_FILES (default 100 1000 10000),
# once for each kind of upload name (below). Beside each, cp and
# sync started once per file over the same uploads, each copy and its folder flushed as COPY
# flushes them. Goals: at most 2.0 ms a file at every N, for every kind of name (flat: the largest
# N within 1.5x of the smallest); quilldock's own CPU (without the COPY commands it starts) under
# 0.3 ms a file, and its peak memory flat in N (the largest N within 10% of the smallest).
# Prints one line per N and kind; REVIEW_CURVE_FILES="100 1000 10000 30000" gives the whole curve.
# The curve is taken on each folder of REVIEW_CURVE_FOLDER (default "/tmp /dev/shm": on the disk,
# then in memory, where a flush costs nothing and the figure is the programs' own).
# Usage: bench/review_curve.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
quilldock="$build/bin/quilldock"
process_usage="$build/bench/process_usage"
counts=${REVIEW_CURVE_FILES:-100 1000 10000}
folders=${REVIEW_CURVE_FOLDER:-/tmp /dev/shm}
works=()
trap 'rm -rf "${works[@]}"' EXIT
home=$(mktemp -d /tmp/qd-review-home-XXXXXX)
works+=("$home")
own_home "$home"
last_prompt="What is the 'cost' to download this file ? "

# Eight letters for a number, into the variable named: G and seven letters A to Z.
alphabet=ABCDEFGHIJKLMNOPQRSTUVWXYZ
letters_of() {
  local n=$1 word="" k
  for ((k = 0; k < 7; k++)); do
    word=${alphabet:$((n % 26)):1}$word
    n=$((n / 26))
  done
  printf -v "$2" 'G%s' "$word"
}

# Drive C: with N uploads, drive D: with an area of N earlier copies, and the replies that add
# every upload into the area with the cost 5. Upload names by kind: "UP000001.TXT", letters only
# ("GAAAAAAB.TXT": every upper/lower spelling of such a name is a different host name), letters
# only into an area of long names (where such a name's holder may be any spelling of it), or
# "an-uploaded-file-number-000001.txt" (its alias is ANUPLO~1.TXT and so on). The area holds
# "OLD00001.TXT" and so on, or "an-earlier-file-number-000001.txt" for letters into long names.
prepare() {
  local top=$1 kind=$2 files=$3 i name old
  mkdir -p "$top/c/TEMP" "$top/c/UPLOADS" "$top/d/AREA" "$top/home" "$top/cp-area"
  for ((i = 1; i <= files; i++)); do
    case $kind in
      upper) printf -v name 'UP%06d.TXT' "$i" ;;
      letters | letters-long) letters_of "$i" name && name+=.TXT ;;
      *) printf -v name 'an-uploaded-file-number-%06d.txt' "$i" ;;
    esac
    printf -v old 'OLD%05d.TXT' "$i"
    [ "$kind" != letters-long ] || printf -v old 'an-earlier-file-number-%06d.txt' "$i"
    printf 'upload %d\r\n' "$i" >"$top/c/UPLOADS/$name"
    printf 'earlier %d\r\n' "$i" >"$top/d/AREA/$old"
    printf 'earlier %d\r\n' "$i" >"$top/cp-area/$old"
  done
  { printf 'C:\\UPLOADS\r\n'; for ((i = 0; i < files; i++)); do printf 'y\r\nD:\\AREA\r\n1\r\ny\r\n5\r\n'; done; } \
    >"$top/replies"
  sync
}

# Sets wall, self, children and peak of the review, after checking what it wrote.
review() {
  local top=$1 files=$2 status
  (cd "$top/c/TEMP" &&
    env -u COMSPEC QUILLDOCK_DRIVE_C="$top/c" QUILLDOCK_DRIVE_D="$top/d" HOME="$top/home" LC_ALL=C \
      "$process_usage" "$top/replies" "$top/transcript" "$last_prompt" "$quilldock" >"$top/usage")
  read -r wall self children peak status <"$top/usage"
  local copied
  copied=$(find "$top/d/AREA" -type f | wc -l)
  if [ "$status" != 0 ] || [ "$(wc -l <"$top/c/TEMP/WORKFILE.DAT")" != "$files" ] ||
    [ "$copied" != "$((2 * files))" ]; then
    echo "review of $files files went wrong: status $status, $copied files in the area" >&2
    tail -5 "$top/transcript" >&2
    exit 1
  fi
}

# cp and sync once per file, into an area of N earlier files of its own.
cp_per_file() {
  local top=$1 f start
  start=$(date +%s.%N)
  for f in "$top"/c/UPLOADS/*; do
    cp "$f" "$top/cp-area/" && sync "$top/cp-area/${f##*/}" "$top/cp-area"
  done
  cp_wall=$(awk "BEGIN{print $(date +%s.%N) - $start}")
}

kind_name() {
  case $1 in
    upper) echo "8.3 upper" ;;
    letters) echo "8.3 letters only" ;;
    letters-long) echo "8.3 letters only into long names" ;;
    *) echo "long lower" ;;
  esac
}

# The curve on one folder: a line per N and kind, a row each in the table, and the flatness rows;
# quilldock's own CPU rows for each folder, its memory rows for the first only (they do not depend
# on the disk). Own CPU includes the kernel's work for the system calls it makes, and a flush on a
# disk (the journal's and the cost file's, each file) puts the writing of the flushed blocks there
# too: the goal is judged in memory, where the figure is the program's own, and the disk's row
# shows what its flushes add.
curve() {
  local where=$1 first=$2 work files kind top name_kind
  work=$(mktemp -d "$where/qd-review-curve-XXXXXX")
  works+=("$work")
  echo "nproc $(nproc); wall ms a file of a review of N uploads into an area holding N files on $where"
  local -A own_cpu first_peak last_peak first_count first_ms last_ms
  for files in $counts; do
    for kind in upper letters letters-long long; do
      top="$work/$kind-$files"
      prepare "$top" "$kind" "$files"
      review "$top" "$files"
      cp_per_file "$top"
      read -r review_ms own_ms children_ms cp_ms ratio < <(awk -v n="$files" -v wall="$wall" -v self="$self" \
        -v children="$children" -v cp="$cp_wall" \
        'BEGIN { printf "%.3f %.3f %.3f %.3f %.2f\n", 1000 * wall / n, 1000 * self / n, 1000 * children / n,
                        1000 * cp / n, (cp > 0 ? wall / cp : 0) }')
      printf 'N %6d %-5s review %6.3f ms a file (own CPU %s, COPY children %s), cp+sync %6.3f: %sx; peak %d KiB (goal at most 2.0 ms)\n' \
        "$files" "$kind" "$review_ms" "$own_ms" "$children_ms" "$cp_ms" "$ratio" "$peak"
      name_kind=$(kind_name "$kind")
      summary_row 1 "review wall a file, N=$files, $name_kind, on $where" \
        "$review_ms ms; cp+sync $cp_ms ms: ${ratio}x" "<= 2.0 ms" \
        "$(met "t <= 2.0" t="$review_ms")$([ "$(met "r <= 1" r="$ratio")" = yes ] && echo "; within cp+sync")"
      own_cpu[$kind]="${own_cpu[$kind]:+${own_cpu[$kind]} }$own_ms"
      [ -n "${first_peak[$kind]:-}" ] || { first_peak[$kind]=$peak; first_count[$kind]=$files; first_ms[$kind]=$review_ms; }
      last_peak[$kind]=$peak last_ms[$kind]=$review_ms
      rm -rf "$top"
    done
  done
  for kind in upper letters letters-long long; do
    name_kind=$(kind_name "$kind")
    # Flat: the largest N's time a file within 1.5x of the smallest's (a cost that grows with N
    # gives 10x and more from 100 to 10,000).
    flat=$(awk -v a="${first_ms[$kind]}" -v b="${last_ms[$kind]}" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')
    [ "${first_count[$kind]}" = "$files" ] ||
      summary_row 1 "review wall a file, $name_kind, N=$files against N=${first_count[$kind]}, on $where" \
        "${last_ms[$kind]} / ${first_ms[$kind]} ms: ${flat}x" "flat (within 1.5x)" "$(met "f <= 1.5" f="$flat")"
    highest=$(tr ' ' '\n' <<<"${own_cpu[$kind]}" | sort -g | tail -1)
    if [ "$(stat -f -c %T "$where")" = tmpfs ]; then
      summary_row 5 "quilldock's own CPU a file, $name_kind, N=${counts// //}, on $where" \
        "${own_cpu[$kind]// / / } ms" "< 0.3 ms" "$(met "t < 0.3" t="$highest")"
    else
      summary_row 5 "quilldock's own CPU a file with its flushes' writing, $name_kind, N=${counts// //}, on $where" \
        "${own_cpu[$kind]// / / } ms" "(the disk's share)" "-"
    fi
    [ "$first" = yes ] || continue
    growth=$(awk -v a="${first_peak[$kind]}" -v b="${last_peak[$kind]}" 'BEGIN { printf "%+.1f", 100 * (b - a) / a }')
    summary_row 5 "quilldock's peak memory, $name_kind, N=${first_count[$kind]} to $files" \
      "${first_peak[$kind]} to ${last_peak[$kind]} KiB (${growth}%)" "flat (within 10%)" \
      "$(met "g <= 10" g="$growth")"
  done
}

first=yes
for where in $folders; do
  curve "$where" "$first"
  first=no
done
