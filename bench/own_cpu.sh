#!/usr/bin/env bash
# quilldock's own CPU a file (without the COPY commands it starts) in a review of OWN_CPU_FILES
# (default 1000) uploads into an area of as many files, in memory (/dev/shm: no flush costs), for
# 8.3 upper-case and long lower-case upload names; the best of OWN_CPU_ROUNDS (default 3) runs,
# since a shared machine only ever adds to it. Each kind is run twice: as it comes, and pinned to
# one CPU with its commands, where the program and the command it waits for take turns on one CPU:
# the difference is what waking on another CPU costs on this machine (in a virtual machine, much).
# Goal: under 0.3 ms a file, as it comes.
# Usage: bench/own_cpu.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
quilldock="$build/bin/quilldock"
process_usage="$build/bench/process_usage"
files=${OWN_CPU_FILES:-1000}
rounds=${OWN_CPU_ROUNDS:-3}
where=/dev/shm
[ -d "$where" ] || where=/tmp
work=$(mktemp -d "$where/qd-own-cpu-XXXXXX")
trap 'rm -rf "$work"' EXIT
last_prompt="What is the 'cost' to download this file ? "
one_cpu=$(last_two_cpus)
one_cpu=${one_cpu##*,}

# Drives with FILES uploads of the kind and an area of as many earlier files; the replies that add
# each upload with the cost 5.
prepare() {
  local top=$1 kind=$2 i name
  rm -rf "$top"
  mkdir -p "$top/c/TEMP" "$top/c/UPLOADS" "$top/d/AREA" "$top/home"
  for ((i = 1; i <= files; i++)); do
    if [ "$kind" = upper ]; then printf -v name 'UP%06d.TXT' "$i"; else printf -v name 'an-uploaded-file-number-%06d.txt' "$i"; fi
    printf 'upload %d\r\n' "$i" >"$top/c/UPLOADS/$name"
    printf 'earlier %d\r\n' "$i" >"$top/d/AREA/$(printf 'OLD%05d.TXT' "$i")"
  done
  { printf 'C:\\UPLOADS\r\n'; for ((i = 0; i < files; i++)); do printf 'y\r\nD:\\AREA\r\n1\r\ny\r\n5\r\n'; done; } \
    >"$top/replies"
}

# Prints quilldock's own CPU ms a file of one review, run under the given prefix (maybe none).
own_ms() {
  local top=$1 kind=$2
  shift 2
  prepare "$top" "$kind"
  local wall self children peak status
  (cd "$top/c/TEMP" &&
    env -u COMSPEC QUILLDOCK_DRIVE_C="$top/c" QUILLDOCK_DRIVE_D="$top/d" HOME="$top/home" LC_ALL=C \
      "$@" "$process_usage" "$top/replies" "$top/transcript" "$last_prompt" "$quilldock" >"$top/usage")
  read -r wall self children peak status <"$top/usage"
  if [ "$status" != 0 ] || [ "$(wc -l <"$top/c/TEMP/WORKFILE.DAT")" != "$files" ]; then
    echo "review of $files files went wrong: status $status" >&2
    tail -5 "$top/transcript" >&2
    exit 1
  fi
  awk -v self="$self" -v n="$files" 'BEGIN { printf "%.3f\n", 1000 * self / n }'
}

best_of() {
  local best= ms
  for ((round = 0; round < rounds; round++)); do
    ms=$(own_ms "$@")
    best=$(awk -v a="${best:-$ms}" -v b="$ms" 'BEGIN { print (b < a ? b : a) }')
  done
  echo "$best"
}

echo "nproc $(nproc); quilldock's own CPU ms a file, review of $files uploads on $where, best of $rounds"
for kind in upper long; do
  name_kind=$([ "$kind" = upper ] && echo "8.3 upper" || echo "long lower")
  as_it_comes=$(best_of "$work/$kind" "$kind")
  pinned=$(best_of "$work/$kind" "$kind" taskset -c "$one_cpu")
  echo "$kind: $as_it_comes ms as it comes, $pinned ms on one CPU ($one_cpu)"
  summary_row 5 "quilldock's own CPU a file, $name_kind, N=$files, on $where, best of $rounds" \
    "$as_it_comes ms; on one CPU with its commands $pinned ms" "< 0.3 ms" "$(met "t < 0.3" t="$as_it_comes")"
done
