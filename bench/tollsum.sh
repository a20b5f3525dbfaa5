#!/usr/bin/env bash
# tollsum over a work file of 1,000,000 lines, against an awk program that writes the same cost
# file (the two outputs are compared byte for byte). Goals: at most 0.8x awk's time, and the same peak
# memory for 1,000 lines as for 1,000,000. Usage: bench/tollsum.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
tollsum="$build/bin/tollsum"
count=${TOLLSUM_BENCH_LINES:-1000000}
small=1000
awk_program=$(command -v mawk || command -v gawk || command -v awk)
work=$(mktemp -d /tmp/qd-tollsum-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
own_home "$work"

# A work file of N lines as quilldock writes them: name, destination, area and cost in zones of
# 14 columns, the numbers in their number text; long destinations and costs of every length.
make_work_file() {
  "$awk_program" -v n="$1" 'function zone(s) { return s sprintf("%*s", 14 - length(s) % 14, "") }
  BEGIN {
    split("0 5 25 100 1000 2.5 12.5 .5 -5 -100 123456 1.234568E+07", costs, " ")
    split("D:\\AREA D:\\GAMES\\NEW D:\\VERYLONGDIR1 D:\\", places, " ")
    for (i = 1; i <= n; i++) {
      cost = costs[i % 12 + 1]
      printf "%s%s%s%s \r\n", zone(sprintf("F%07d.ZIP", i)), zone(places[i % 4 + 1]), zone(" " i % 100 " "),
             (substr(cost, 1, 1) == "-" ? "" : " ") cost
    }
  }'
}

# The cost file from the work file: the line without its leading and trailing blanks, its
# first 12 characters in a zone, and its last item (a number text already) with its blanks.
# The blanks are stepped over one by one: mawk's sub(/ +$/, "") alone takes longer than tollsum.
cost_lines='{
  sub(/\r$/, "")
  s = 1; while ((c = substr($0, s, 1)) == " " || c == "\t") s++
  e = length($0); while (e >= s && substr($0, e, 1) == " ") e--
  name = substr($0, s, e - s + 1 < 12 ? e - s + 1 : 12)
  cost = $NF
  printf "%s%*s%s%s \r\n", name, 14 - length(name) % 14, "", (substr(cost, 1, 1) == "-" ? "" : " "), cost
}'

run_tollsum() {  # in the folder of drive C given; leaves "SECONDS KILOBYTES" in its file time
  (cd "$1/TEMP" && QUILLDOCK_DRIVE_C="$1" HOME="$1" /usr/bin/time -f '%e %M' -o "$1/time" "$tollsum" >/dev/null)
}
run_awk() {
  /usr/bin/time -f '%e %M' -o "$1/time" "$awk_program" "$cost_lines" "$1/TEMP/WORKFILE.DAT" >"$1/awk-costs"
}
best() {  # sets best_time and best_memory to the best of three runs of RUN in FOLDER
  local run=$1 folder=$2 seconds kilobytes
  best_time="" best_memory=""
  for _ in 1 2 3; do
    "$run" "$folder"
    read -r seconds kilobytes <"$folder/time"
    if [ -z "$best_time" ] || "$awk_program" "BEGIN{exit !($seconds < $best_time)}"; then best_time=$seconds; fi
    if [ -z "$best_memory" ] || [ "$kilobytes" -lt "$best_memory" ]; then best_memory=$kilobytes; fi
  done
}

for lines in "$small" "$count"; do
  mkdir -p "$work/$lines/TEMP"
  make_work_file "$lines" >"$work/$lines/TEMP/WORKFILE.DAT"
done

best run_tollsum "$work/$small"
small_memory=$best_memory
best run_tollsum "$work/$count"
tollsum_time=$best_time tollsum_memory=$best_memory
best run_awk "$work/$count"
awk_time=$best_time awk_memory=$best_memory
if ! cmp "$work/$count/TEMP/COSTFILE.DAT" "$work/$count/awk-costs"; then
  echo "tollsum and awk wrote different cost files" >&2
  exit 1
fi
"$awk_program" -v n="$count" -v t="$tollsum_time" -v a="$awk_time" -v m="$tollsum_memory" \
  -v sm="$small_memory" -v s="$small" -v am="$awk_memory" -v awk_name="${awk_program##*/}" 'BEGIN {
  printf "tollsum over %d lines: %.2fs, %d KiB peak; over %d lines: %d KiB peak\n", n, t, m, s, sm
  printf "%s over the same lines: %.2fs, %d KiB peak (the cost files are identical)\n", awk_name, a, am
  printf "tollsum / %s: %.2fx (goal at most 0.8x); memory %d / %d lines: %.2fx (goal 1x)\n",
         awk_name, (a > 0 ? t / a : 0), n, s, (sm > 0 ? m / sm : 0)
}'
ratio=$("$awk_program" -v t="$tollsum_time" -v a="$awk_time" 'BEGIN { printf "%.2f", (a > 0 ? t / a : 0) }')
summary_row 3 "tollsum over $count lines against ${awk_program##*/} (same cost file)" \
  "${tollsum_time} / ${awk_time} s: ${ratio}x" "<= 0.8x" "$(met "r <= 0.8" r="$ratio")"
