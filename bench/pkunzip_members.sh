#!/usr/bin/env bash
# PKUNZIP -c of every .DIZ member of archives of 5,000, 10,000 and 20,000 members: one listing
# read and one unzip run, so the time grows with the members, not faster. Medians of hyperfine runs.
# Goal: 20,000 members in at most 1 s, and at most 2.5x the time of 10,000.
# Usage: bench/pkunzip_members.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/qd-pkunzip-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
own_home "$work"
mkdir -p "$work/c/UPLOADS" "$work/c/TEMP"
for count in 5000 10000 20000; do
  mkdir "$work/members-$count"
  (cd "$work/members-$count" &&
    for ((i = 0; i < count; i++)); do
      printf -v name 'D%05d.DIZ' "$i"
      printf 'description %d\r\n' "$i" >"$name"
    done &&
    zip -q -D "$work/c/UPLOADS/M$count.ZIP" -- D*.DIZ)
done
cd "$work/c/TEMP"
QUILLDOCK_DRIVE_C="$work/c" hyperfine -N --warmup 2 --runs 10 --style none --export-csv "$work/times.csv" \
  "$build/libexec/quilldock/pkunzip -c C:\\\\UPLOADS\\\\M5000.ZIP *.DIZ" \
  "$build/libexec/quilldock/pkunzip -c C:\\\\UPLOADS\\\\M10000.ZIP *.DIZ" \
  "$build/libexec/quilldock/pkunzip -c C:\\\\UPLOADS\\\\M20000.ZIP *.DIZ" >/dev/null
read -r a b c < <(awk -F, 'NR > 1 { printf "%.4f ", $4 } END { print "" }' "$work/times.csv")
echo "PKUNZIP -c of 5000 .DIZ members: ${a}s"
echo "PKUNZIP -c of 10000 .DIZ members: ${b}s"
echo "PKUNZIP -c of 20000 .DIZ members: ${c}s"
ratio=$(awk -v a="$b" -v b="$c" 'BEGIN { printf "%.2f", (a > 0 ? b / a : 0) }')
echo "20,000 / 10,000 members: ${ratio}x (goal at most 2.5x; 20,000 in at most 1 s)"
summary_row - "PKUNZIP -c of 20,000 .DIZ members, against 10,000" "$c s; ${ratio}x" "<= 1 s; <= 2.5x" \
  "$(met "t <= 1 && r <= 2.5" t="$c" r="$ratio")"
