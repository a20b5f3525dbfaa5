#!/usr/bin/env bash
# The review's wall time per file against the number of files: N uploads, each added with a cost
# into one area that already holds N files, for N in REVIEW_CURVE_FILES (default 100 1000 10000),
# once with upper-case 8.3 upload names and once with long lower-case ones. Beside each, cp and
# sync started once per file over the same uploads, each copy and its folder flushed as COPY
# flushes them. Goal: at most 2.0 ms a file at every N, for both kinds of name.
# Prints one line per N and kind; REVIEW_CURVE_FILES="100 1000 10000 30000" gives the whole curve.
# REVIEW_CURVE_FOLDER puts the drives elsewhere than /tmp (on /dev/shm a flush costs nothing).
# Usage: bench/review_curve.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
quilldock="$build/bin/quilldock"
counts=${REVIEW_CURVE_FILES:-100 1000 10000}
work=$(mktemp -d "${REVIEW_CURVE_FOLDER:-/tmp}/qd-review-curve-XXXXXX")
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/process_usage" bench/process_usage.cpp
last_prompt="What is the 'cost' to download this file ? "

# Upload names by kind: "UP000001.TXT", or "an-uploaded-file-number-000001.txt" (its alias is
# ANUPLO~1.TXT and so on).
upload_name() {
  if [ "$1" = upper ]; then printf 'UP%06d.TXT' "$2"; else printf 'an-uploaded-file-number-%06d.txt' "$2"; fi
}

# Drive C: with N uploads, drive D: with an area of N earlier copies, and the replies that add
# every upload into the area with the cost 5.
prepare() {
  local top=$1 kind=$2 files=$3 i
  mkdir -p "$top/c/TEMP" "$top/c/UPLOADS" "$top/d/AREA" "$top/home" "$top/cp-area"
  for ((i = 1; i <= files; i++)); do
    printf 'upload %d\r\n' "$i" >"$top/c/UPLOADS/$(upload_name "$kind" "$i")"
    printf 'earlier %d\r\n' "$i" >"$top/d/AREA/$(printf 'OLD%05d.TXT' "$i")"
    printf 'earlier %d\r\n' "$i" >"$top/cp-area/$(printf 'OLD%05d.TXT' "$i")"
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
      "$work/process_usage" "$top/replies" "$top/transcript" "$last_prompt" "$quilldock" >"$top/usage")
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

echo "nproc $(nproc); wall ms a file of a review of N uploads into an area holding N files"
for files in $counts; do
  for kind in upper long; do
    top="$work/$kind-$files"
    prepare "$top" "$kind" "$files"
    review "$top" "$files"
    cp_per_file "$top"
    awk -v n="$files" -v kind="$kind" -v wall="$wall" -v self="$self" -v children="$children" \
      -v cp="$cp_wall" -v peak="$peak" 'BEGIN {
      printf "N %6d %-5s review %6.3f ms a file (own CPU %.3f, COPY children %.3f), cp+sync %6.3f: %.2fx; peak %d KiB (goal at most 2.0 ms)\n",
             n, kind, 1000 * wall / n, 1000 * self / n, 1000 * children / n, 1000 * cp / n,
             (cp > 0 ? wall / cp : 0), peak
    }'
    rm -rf "$top"
  done
done
