#!/usr/bin/env bash
# A scripted review of 10,000 uploaded files, every one added with a cost into one area, against
# cp run once per file over the same files. Each added file costs quilldock one COPY, run by our
# interpreter as a child, so the time per file is mostly the copy; what quilldock itself spends
# beyond it is its own CPU time (user and system) without its children's, which bench/process_usage
# reads from /proc. Goals: under 2 ms of quilldock's own CPU per file, and a flat memory: the peak
# resident size for 10,000 files within 10% of that for 100.
# Usage: bench/review.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
quilldock="$build/bin/quilldock"
count=${REVIEW_BENCH_FILES:-10000}
small=100
work=$(mktemp -d /tmp/qd-review-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
c++ -std=c++20 -O2 -o "$work/process_usage" bench/process_usage.cpp
last_prompt="What is the 'cost' to download this file ? "

# An upload folder of N small files and the replies that add each one with the cost 5.
prepare() {
  local top=$1 files=$2
  mkdir -p "$top/c/TEMP" "$top/c/UPLOADS" "$top/d/AREA" "$top/home"
  (cd "$top/c/UPLOADS" && seq -f 'F%05g.TXT' 1 "$files" | xargs touch)
  for f in "$top"/c/UPLOADS/*; do printf 'upload %s\r\n' "${f##*/}" >"$f"; done
  { printf 'C:\\UPLOADS\r\n'; for ((i = 0; i < files; i++)); do printf 'y\r\nD:\\AREA\r\n1\r\ny\r\n5\r\n'; done; } \
    >"$top/replies"
}

# Sets wall, self, children and peak (KiB) of a review of N files, after checking what it wrote.
review() {
  local top=$1 files=$2 status
  (cd "$top/c/TEMP" &&
    env -u COMSPEC QUILLDOCK_DRIVE_C="$top/c" QUILLDOCK_DRIVE_D="$top/d" HOME="$top/home" \
      XDG_STATE_HOME="$top/state" LC_ALL=C \
      "$work/process_usage" "$top/replies" "$top/transcript" "$last_prompt" "$quilldock" >"$top/usage")
  read -r wall self children peak status <"$top/usage"
  local lines copied
  lines=$(wc -l <"$top/c/TEMP/WORKFILE.DAT")
  copied=$(find "$top/d/AREA" -type f | wc -l)
  if [ "$status" != 0 ] || [ "$lines" != "$files" ] || [ "$copied" != "$files" ] ||
    [ "$(wc -l <"$top/c/TEMP/COSTFILE.DAT")" != "$files" ]; then
    echo "review of $files files went wrong: status $status, $lines work lines, $copied copies" >&2
    tail -5 "$top/transcript" >&2
    exit 1
  fi
}

prepare "$work/small" "$small"
prepare "$work/large" "$count"
review "$work/small" "$small"
small_peak=$peak
review "$work/large" "$count"

# cp once per file into an area of its own, as the review's COPY does.
mkdir "$work/cp-area"
start=$(date +%s.%N)
for f in "$work"/large/c/UPLOADS/*; do cp "$f" "$work/cp-area/"; done
cp_wall=$(awk "BEGIN{print $(date +%s.%N) - $start}")

awk -v n="$count" -v wall="$wall" -v self="$self" -v children="$children" -v cp="$cp_wall" \
  -v peak="$peak" -v small_peak="$small_peak" -v small="$small" 'BEGIN {
  printf "review of %d files, each added with a cost: %.2fs, %.3f ms a file\n", n, wall, 1000 * wall / n
  printf "cp once per file, the same files:       %.2fs, %.3f ms a file\n", cp, 1000 * cp / n
  printf "quilldock own CPU (user+sys, without its children): %.3f ms a file (goal under 2 ms)\n", 1000 * self / n
  printf "its children (the COPY commands):                   %.3f ms a file\n", 1000 * children / n
  printf "peak resident size: %d KiB for %d files, %d KiB for %d (%+.1f%%, goal within 10%%)\n",
         peak, n, small_peak, small, 100 * (peak - small_peak) / small_peak
}'
