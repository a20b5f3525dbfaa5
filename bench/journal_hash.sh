#!/usr/bin/env bash
# What the run journal adds to the turn of a 1 GiB upload, against the COPY's own time. The journal
# hashes every copied upload (SHA-256, for --undo and the duplicate notice) on a thread of its own
# while the COPY runs; an upload of a size that an earlier addition has is hashed before the add
# question instead, for the notice, and that hash serves the copy too. Three whole quilldock runs
# are timed, each adding BIG.ZIP to C:\DEST: without a journal (no state folder), with one, and a
# re-upload with the journal holding the first. Goal: the journal's extra time (with - without) under the COPY's.
# Usage: bench/journal_hash.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
quilldock="$build/bin/quilldock"
megabytes=${JOURNAL_BENCH_MEGABYTES:-1024}
work=$(mktemp -d "${JOURNAL_BENCH_FOLDER:-/tmp}/qd-journal-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/TEMP" "$work/c/UPLOADS" "$work/c/DEST" "$work/home"
head -c "$((megabytes * 1024 * 1024))" /dev/urandom >"$work/c/UPLOADS/BIG.ZIP"
sync
printf 'C:\\UPLOADS\rn\ry\rC:\\DEST\r1\rn\r' >"$work/replies"

# One run in C:\TEMP, the copy removed first; its wall-clock seconds. The state folder is the
# first argument ("" for none: then neither XDG_STATE_HOME nor HOME names one).
run() {
  rm -f "$work/c/DEST/BIG.ZIP"
  (cd "$work/c/TEMP" && env -i PATH="$PATH" LC_ALL=C QUILLDOCK_DRIVE_C="$work/c" ${1:+XDG_STATE_HOME="$1"} \
    /usr/bin/time -f '%e' -o "$work/time" "$quilldock" <"$work/replies" >/dev/null)
  cat "$work/time"
}
best() {  # the best of three
  local best_time="" t
  for _ in 1 2 3; do
    t=$("$@")
    if [ -z "$best_time" ] || awk "BEGIN{exit !($t < $best_time)}"; then best_time=$t; fi
  done
  echo "$best_time"
}
fresh_journal() { rm -rf "$work/state"; run "$work/state"; }
reupload() { run "$work/state"; }

without=$(best run "")
with=$(best fresh_journal)
run "$work/state" >/dev/null  # the journal now holds an addition of BIG.ZIP
again=$(best reupload)
grep -q "Same content as BIG.ZIP" <(cd "$work/c/TEMP" && env -i PATH="$PATH" LC_ALL=C QUILLDOCK_DRIVE_C="$work/c" \
  XDG_STATE_HOME="$work/state" "$quilldock" <"$work/replies" 2>&1) || { echo "no duplicate notice"; exit 1; }
copy=$(awk "BEGIN{print $without}")
echo "run adding $megabytes MiB without a journal (mostly the COPY): ${without}s"
echo "the same with the journal:                    ${with}s"
echo "a re-upload of it (notice and copy, one hash): ${again}s"
awk "BEGIN{extra = $with - $without; again = $again - $without;
  printf \"journal's extra time: %.2fs, re-upload's: %.2fs, against the COPY's %.2fs (goal: under it)\n\",
         extra, again, $copy}"
extra=$(awk -v w="$with" -v o="$without" 'BEGIN { printf "%.2f", w - o }')
summary_row - "the journal's extra time on a $megabytes MiB upload, against its COPY" "$extra / $copy s" \
  "under the COPY's" "$(met "e < c" e="$extra" c="$copy")"
