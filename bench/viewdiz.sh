#!/usr/bin/env bash
# A description view of each kind that VIEWDIZ reads against the bare reader printing the same
# member to standard output, side by side in one hyperfine run: unar for LZH, ARC, 7Z and CAB
# (VIEWDIZ lists with lsar and starts unar for the description beside it), GNU tar for TGZ
# (VIEWDIZ reads the tar itself in one pass over gzip -dc) and TAR (VIEWDIZ reads the file itself).
# Goal: each at most 1.5x the bare reader. Usage: bench/viewdiz.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/qd-viewdiz-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
own_home "$work"
mkdir -p "$work/c/UPLOADS" "$work/c/TEMP" "$work/make"
printf 'TOOLS 2.0 - a description\r\n' >"$work/make/FILE_ID.DIZ"
head -c 200000 /dev/urandom >"$work/make/PROGRAM.EXE"
uploads=$work/c/UPLOADS
(cd "$work/make" && lha a "$uploads/TOOLS.LZH" FILE_ID.DIZ PROGRAM.EXE >/dev/null 2>&1 &&
  arc a "$uploads/TOOLS.ARC" FILE_ID.DIZ PROGRAM.EXE >/dev/null 2>&1 &&
  7zz a -bd -bso0 "$uploads/TOOLS.7Z" FILE_ID.DIZ PROGRAM.EXE &&
  gcab -c "$uploads/TOOLS.CAB" FILE_ID.DIZ PROGRAM.EXE &&
  tar czf "$uploads/TOOLS.TGZ" FILE_ID.DIZ PROGRAM.EXE &&
  tar cf "$uploads/TOOLS.TAR" FILE_ID.DIZ PROGRAM.EXE)
# Each kind, its bare reader's name and the bare reader's command.
kinds=(LZH ARC 7Z CAB TGZ TAR)
readers=(unar unar unar unar tar tar)
bare=("unar -q -o - $uploads/TOOLS.LZH FILE_ID.DIZ" "unar -q -o - $uploads/TOOLS.ARC FILE_ID.DIZ"
  "unar -q -o - $uploads/TOOLS.7Z FILE_ID.DIZ" "unar -q -o - $uploads/TOOLS.CAB FILE_ID.DIZ"
  "tar -xOzf $uploads/TOOLS.TGZ FILE_ID.DIZ" "tar -xOf $uploads/TOOLS.TAR FILE_ID.DIZ")
commands=()
for i in "${!kinds[@]}"; do
  commands+=("$build/libexec/quilldock/command /C VIEWDIZ ${kinds[i]} C:\\\\UPLOADS\\\\TOOLS.${kinds[i]}" "${bare[i]}")
done
cd "$work/c/TEMP"
QUILLDOCK_DRIVE_C="$work/c" hyperfine -N --warmup 3 --runs 30 --style none --export-csv "$work/times.csv" \
  "${commands[@]}" >/dev/null
read -r -a means < <(awk -F, 'NR > 1 { printf "%.4f ", $4 } END { print "" }' "$work/times.csv")
for i in "${!kinds[@]}"; do
  kind=${kinds[i]} view=${means[2 * i]} bare_time=${means[2 * i + 1]} reader=${readers[i]}
  ratio=$(awk -v a="$view" -v b="$bare_time" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  echo "VIEWDIZ $kind ${view}s, bare $reader ${bare_time}s: ${ratio}x (goal at most 1.5x)"
  summary_row - "VIEWDIZ $kind against bare $reader printing FILE_ID.DIZ" "${view}s; ${ratio}x" "<= 1.5x" \
    "$(met "r <= 1.5" r="$ratio")"
done
