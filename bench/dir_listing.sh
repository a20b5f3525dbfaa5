#!/usr/bin/env bash
# DIR of a folder of 1,000,000 files with long names, against ls -s of the same folder (which, like
# DIR, reads, sorts and states every entry). Goal: at most 1.2x ls in time and in peak memory.
# Usage: bench/dir_listing.sh BUILD_FOLDER (DIR_BENCH_FILES sets the count)
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
command="$build/libexec/quilldock/command"
count=${DIR_BENCH_FILES:-1000000}
work=$(mktemp -d /tmp/qd-dir-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
own_home "$work"
mkdir "$work/UPLOADS"
(cd "$work/UPLOADS" && seq 1 "$count" | sed 's/.*/an-uploaded-file-with-a-long-name-number-&.zip/' | xargs touch)

# One run to warm the page cache for both.
QUILLDOCK_DRIVE_C="$work" "$command" /C 'DIR C:\UPLOADS' >/dev/null
ls -s "$work/UPLOADS" >/dev/null

measure() {  # prints "SECONDS KILOBYTES" of the best of three runs
  local best_time="" best_memory=""
  for _ in 1 2 3; do
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null
    read -r seconds kilobytes <"$work/time"
    if [ -z "$best_time" ] || awk "BEGIN{exit !($seconds < $best_time)}"; then best_time=$seconds; fi
    if [ -z "$best_memory" ] || [ "$kilobytes" -lt "$best_memory" ]; then best_memory=$kilobytes; fi
  done
  echo "$best_time $best_memory"
}

read -r dir_time dir_memory < <(QUILLDOCK_DRIVE_C="$work" measure "$command" /C 'DIR C:\UPLOADS')
read -r ls_time ls_memory < <(measure ls -s "$work/UPLOADS")
lines=$(QUILLDOCK_DRIVE_C="$work" "$command" /C 'DIR C:\UPLOADS' | wc -l)
ratio=$(awk "BEGIN{printf \"%.2f\", ($ls_time > 0 ? $dir_time / $ls_time : 0)}")
memory_ratio=$(awk "BEGIN{printf \"%.2f\", ($ls_memory > 0 ? $dir_memory / $ls_memory : 0)}")
echo "DIR of $count files: ${dir_time}s, $((dir_memory / 1024)) MB, $lines lines"
echo "ls -s of the same:   ${ls_time}s, $((ls_memory / 1024)) MB"
echo "DIR / ls -s: time ${ratio}x, memory ${memory_ratio}x (goal at most 1.2x each)"
summary_row 4 "DIR of $count files against ls -s, time" "${dir_time} / ${ls_time} s: ${ratio}x" "<= 1.2x" \
  "$(met "r <= 1.2" r="$ratio")"
summary_row 4 "DIR of $count files against ls -s, peak memory" \
  "$((dir_memory / 1024)) / $((ls_memory / 1024)) MB: ${memory_ratio}x" "<= 1.2x" "$(met "r <= 1.2" r="$memory_ratio")"
