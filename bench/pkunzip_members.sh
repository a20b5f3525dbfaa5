#!/usr/bin/env bash
# PKUNZIP -c of every .DIZ member of archives of 5,000, 10,000 and 20,000 members: one listing
# read and one unzip run, so the time grows with the members, not faster.
# Goal: 20,000 members in at most 1 s, and at most 2.5x the time of 10,000.
# Usage: bench/pkunzip_members.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d /tmp/qd-pkunzip-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c/UPLOADS" "$work/c/TEMP"
for count in 5000 10000 20000; do
  python3 - "$work/c/UPLOADS/M$count.ZIP" "$count" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as archive:
    for i in range(int(sys.argv[2])):
        archive.writestr(f"D{i:05}.DIZ", f"description {i}\r\n")
PY
done
cd "$work/c/TEMP"
seconds() {
  QUILLDOCK_DRIVE_C="$work/c" /usr/bin/time -f '%e' -o "$work/time" \
    "$build/libexec/quilldock/pkunzip" -c "C:\\UPLOADS\\M$1.ZIP" '*.DIZ' >/dev/null
  cat "$work/time"
}
declare -A took
for count in 5000 10000 20000; do
  took[$count]=$(seconds "$count")
  echo "PKUNZIP -c of $count .DIZ members: ${took[$count]}s"
done
awk -v a="${took[10000]}" -v b="${took[20000]}" \
  'BEGIN { printf "20,000 / 10,000 members: %.2fx (goal at most 2.5x; 20,000 in at most 1 s)\n", (a > 0 ? b / a : 0) }'
