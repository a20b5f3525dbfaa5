#!/usr/bin/env bash
# Starting the command interpreter and the PKUNZIP adapter, which quilldock starts once per command,
# against /bin/true, side by side in one hyperfine run pinned to BENCH_CPUS (default 2,3).
# Goal: each at most 1.3x /bin/true. Usage: bench/helper_start.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
cpus=${BENCH_CPUS:-2,3}
work=$(mktemp -d /tmp/qd-start-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/TEMP"
cd "$work/c/TEMP"
# An empty command line: the interpreter starts, finds its drives and ends. PKUNZIP without
# arguments starts, refuses and ends.
QUILLDOCK_DRIVE_C="$work/c" taskset -c "$cpus" hyperfine -N -i --warmup 50 --runs 1000 --style none \
  --export-csv "$work/times.csv" \
  "$build/libexec/quilldock/command /C" "$build/libexec/quilldock/pkunzip" /bin/true >/dev/null 2>&1
awk -F, 'NR > 1 { name[NR - 1] = $1; median[NR - 1] = $4 }
  END {
    t = median[3]
    for (i = 1; i <= 2; i++) {
      n = name[i]; sub(/ .*/, "", n); sub(/.*\//, "", n)
      printf "start of %-10s %.3f ms median, /bin/true %.3f ms: %.2fx (goal at most 1.3x)\n",
             n, 1000 * median[i], 1000 * t, median[i] / t
    }
  }' "$work/times.csv"
