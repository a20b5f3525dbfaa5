#!/usr/bin/env bash
# Starting the command interpreter and the PKUNZIP adapter, which quilldock starts once per command,
# against /bin/true, side by side in one hyperfine run pinned to BENCH_CPUS (by default the last two
# CPUs this script may run on).
# Goal: each at most 1.3x /bin/true. Usage: bench/helper_start.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
cpus=${BENCH_CPUS:-$(last_two_cpus)}
work=$(mktemp -d /tmp/qd-start-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
own_home "$work"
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
      printf "%s %.3f %.3f %.2f\n", n, 1000 * median[i], 1000 * t, median[i] / t
    }
  }' "$work/times.csv" >"$work/ratios"
while read -r helper helper_ms true_ms ratio; do
  echo "start of $helper ${helper_ms} ms median, /bin/true ${true_ms} ms: ${ratio}x (goal at most 1.3x)"
  summary_row 2 "start of $helper against /bin/true (hyperfine -N, CPUs $cpus)" \
    "${helper_ms} / ${true_ms} ms: ${ratio}x" "<= 1.3x" "$(met "r <= 1.3" r="$ratio")"
done <"$work/ratios"
