#!/usr/bin/env bash
# quilldock on a terminal: bytes per echoed character (goal: at most 12 on average), bytes per
# printed line, and CPU to the first prompt against /bin/true (goal: under 20 ms), measured on
# a pseudo-terminal by the terminal_bytes_bench program; then the wall time of a start with
# redirected input and output (the start screen, then the end of the input) against /bin/true.
set -euo pipefail
build=${1:-build}
helper="$build/bench/terminal_bytes_bench"
if [ ! -x "$helper" ]; then
  echo "terminal_bytes: $helper is not built (configure with -DQD_BENCH=ON)" >&2
  exit 1
fi
"$helper" --benchmark_filter='StartUp|BytesPer' 2>/dev/null | grep -E 'BM_|Benchmark' || true

drive=$(mktemp -d)
trap 'rm -rf "$drive"' EXIT
mkdir -p "$drive/c/TEMP"
program=$(realpath "$build/bin/quilldock")
if command -v hyperfine >/dev/null; then
  cd "$drive/c/TEMP"
  QUILLDOCK_DRIVE_C="$drive/c" HOME="$drive" XDG_STATE_HOME="$drive/state" hyperfine -i --warmup 5 --runs 100 \
    "'$program' < /dev/null > /dev/null" "/bin/true < /dev/null > /dev/null" 2>&1 | grep -vE '^\s*$'
fi
