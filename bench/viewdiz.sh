#!/usr/bin/env bash
# A description view of each kind that VIEWDIZ reads against the bare reader printing the same
# member to standard output, side by side in one hyperfine run: unar for LZH (VIEWDIZ lists with
# lsar first, then gives the member out with unar), GNU tar for TGZ (VIEWDIZ reads the tar itself
# in one pass over gzip -dc) and TAR (VIEWDIZ reads the file itself).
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
(cd "$work/make" && lha a "$work/c/UPLOADS/TOOLS.LZH" FILE_ID.DIZ PROGRAM.EXE >/dev/null 2>&1 &&
  tar czf "$work/c/UPLOADS/TOOLS.TGZ" FILE_ID.DIZ PROGRAM.EXE &&
  tar cf "$work/c/UPLOADS/TOOLS.TAR" FILE_ID.DIZ PROGRAM.EXE)
cd "$work/c/TEMP"
QUILLDOCK_DRIVE_C="$work/c" hyperfine -N --warmup 3 --runs 30 --style none --export-csv "$work/times.csv" \
  "$build/libexec/quilldock/command /C VIEWDIZ LZH C:\\\\UPLOADS\\\\TOOLS.LZH" \
  "unar -q -o - $work/c/UPLOADS/TOOLS.LZH FILE_ID.DIZ" \
  "$build/libexec/quilldock/command /C VIEWDIZ TGZ C:\\\\UPLOADS\\\\TOOLS.TGZ" \
  "tar -xOzf $work/c/UPLOADS/TOOLS.TGZ FILE_ID.DIZ" \
  "$build/libexec/quilldock/command /C VIEWDIZ TAR C:\\\\UPLOADS\\\\TOOLS.TAR" \
  "tar -xOf $work/c/UPLOADS/TOOLS.TAR FILE_ID.DIZ" >/dev/null
read -r lzh unar tgz tar plain plain_tar < <(awk -F, 'NR > 1 { printf "%.4f ", $4 } END { print "" }' "$work/times.csv")
for pair in "LZH $lzh $unar unar" "TGZ $tgz $tar tar" "TAR $plain $plain_tar tar"; do
  read -r kind view bare reader <<<"$pair"
  ratio=$(awk -v a="$view" -v b="$bare" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  echo "VIEWDIZ $kind ${view}s, bare $reader ${bare}s: ${ratio}x (goal at most 1.5x)"
  summary_row - "VIEWDIZ $kind against bare $reader printing FILE_ID.DIZ" "${view}s; ${ratio}x" "<= 1.5x" \
    "$(met "r <= 1.5" r="$ratio")"
done
