#!/usr/bin/env bash
# COPY of a 1 GiB file against cp of the same file into the same folder (both flush to the disk:
# COPY flushes before its rename, so cp is followed by sync of its file).
# Goal: within 1.2x of cp. Usage: bench/copy.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
command="$build/libexec/quilldock/command"
megabytes=${COPY_BENCH_MEGABYTES:-1024}
work=$(mktemp -d "${COPY_BENCH_FOLDER:-/tmp}/qd-copy-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
own_home "$work"
mkdir "$work/UPLOADS" "$work/DEST"
head -c "$((megabytes * 1024 * 1024))" /dev/urandom >"$work/UPLOADS/BIG.ZIP"
sync

seconds() { /usr/bin/time -f '%e' -o "$work/time" "$@" >/dev/null; cat "$work/time"; }
best() {  # the best of three runs of the function named
  local best_time=""
  for _ in 1 2 3; do
    rm -f "$work/DEST/BIG.ZIP"
    local t
    t=$("$@")
    if [ -z "$best_time" ] || awk "BEGIN{exit !($t < $best_time)}"; then best_time=$t; fi
  done
  echo "$best_time"
}
copy_run() { QUILLDOCK_DRIVE_C="$work" seconds "$command" /C 'COPY C:\UPLOADS\BIG.ZIP C:\DEST'; }
cp_run() { seconds sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/UPLOADS/BIG.ZIP" "$work/DEST/BIG.ZIP"; }

copy_time=$(best copy_run)
cmp "$work/UPLOADS/BIG.ZIP" "$work/DEST/BIG.ZIP"
cp_time=$(best cp_run)
ratio=$(awk "BEGIN{printf \"%.2f\", ($cp_time > 0 ? $copy_time / $cp_time : 0)}")
echo "COPY of $megabytes MiB: ${copy_time}s"
echo "cp (and sync) of it:  ${cp_time}s"
echo "COPY / cp: ${ratio}x (goal at most 1.2x)"
summary_row - "COPY of $megabytes MiB against cp and sync" "${copy_time} / ${cp_time} s: ${ratio}x" "<= 1.2x" \
  "$(met "r <= 1.2" r="$ratio")"
