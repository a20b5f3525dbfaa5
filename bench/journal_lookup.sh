#!/usr/bin/env bash
# What the journal's size costs: --history over one run of many copies (goal: linear, the time for
# 90,000 copies within 15x that for 9,000), and a review's peak memory and its wait before the
# first add question with the journal full: 30 runs of 2,000 added files each (goal: peak at most
# 8 MiB, whatever the journal holds). The journals are written here as a run writes them.
# Usage: bench/journal_lookup.sh BUILD_FOLDER
set -euo pipefail
source "$(dirname "$0")/summary.bash"
build=$(cd "${1:-build}" && pwd)
quilldock="$build/bin/quilldock"
process_usage="$build/bench/process_usage"
work=$(mktemp -d /tmp/qd-journal-lookup-XXXXXX)
trap 'rm -rf "$work"' EXIT
own_home "$work"
per_run=${JOURNAL_LOOKUP_FILES:-2000}

# journal STATE_FOLDER RUNS COPIES: a journal of RUNS ended runs, each of COPIES added files of
# their own sizes and contents, with their costs and work-file lines.
journal() {
  mkdir -p "$1/quilldock/journal"
  chmod 700 "$1/quilldock" "$1/quilldock/journal"
  perl -MDigest::SHA=sha256_hex -e '
    my ($top, $runs, $copies) = @ARGV;
    sub line { my $body = join(" ", @_); return $body . " " . substr(sha256_hex($body), 0, 8) . "\n"; }
    for my $run (1 .. $runs) {
      my $folder = sprintf("%s/run-%06d", $top, $run);
      mkdir $folder, 0700 or die "$folder: $!";
      open(my $f, ">", "$folder/steps") or die $!;
      print $f line("run", 1, 1798761600, "2026-12-20", "14:05"), line("source", "C:\\UPLOADS");
      for my $seq (1 .. $copies) {
        my $name = sprintf("F%07d.ZIP", $run * 100000 + $seq);
        my $sha = sha256_hex("$run $seq");
        my $size = 1000 + $run * 100000 + $seq;
        print $f line("copy-intended", $seq, $name, "D:\\GAMES", 1, "/up/$name", "D:\\GAMES\\$name",
                      "/srv/d/GAMES/$name", $size, $sha, "none", "none"),
                 line("copy-done", $seq, $sha),
                 line("cost", $seq, $name, 5, 20 * $seq, sha256_hex("cost $seq")),
                 line("work-line", $seq, "$name%20D:\\GAMES%0D%0A");
      }
      print $f line("end", 0);
      close $f;
    }' "$1/quilldock/journal" "$2" "$3"
}

seconds_of_history() {  # STATE_FOLDER
  local start
  start=$(date +%s.%N)
  env XDG_STATE_HOME="$1" QUILLDOCK_DRIVE_C="$work/c" "$quilldock" --history >/dev/null
  awk "BEGIN{print $(date +%s.%N) - $start}"
}

mkdir -p "$work/c/TEMP" "$work/c/UPLOADS"
journal "$work/small" 1 9000
journal "$work/large" 1 90000
small=$(seconds_of_history "$work/small")
large=$(seconds_of_history "$work/large")
echo "--history of one run of 9,000 copies: ${small}s; of 90,000: ${large}s"
ratio=$(awk -v l="$large" -v s="$small" 'BEGIN { printf "%.1f", l / s }')
summary_row - "--history of 90,000 copies against 9,000 (linear)" "${ratio}x" "at most 15x" \
  "$(met "r <= 15" r="$ratio")"

# A review of one upload of a size that some addition has, with the journal full.
journal "$work/full" 30 "$per_run"
head -c 100001 /dev/zero >"$work/c/UPLOADS/NEW.ZIP"
printf 'C:\\UPLOADS\r\nn\r\nn\r\n' >"$work/replies"
(cd "$work/c/TEMP" && env -u COMSPEC XDG_STATE_HOME="$work/full" QUILLDOCK_DRIVE_C="$work/c" LC_ALL=C \
  "$process_usage" "$work/replies" "$work/transcript" "Do you wish to add this file to the database ? " \
  "$quilldock" >"$work/usage")
read -r wall self children peak status <"$work/usage"
[ "$status" = 0 ] || { echo "the review ended with $status" >&2; tail -5 "$work/transcript" >&2; exit 1; }
echo "review with 30 runs of $per_run files in the journal: peak ${peak} KiB, ${wall}s to the add question"
summary_row - "review's peak memory, journal of 30 runs of $per_run files" "$peak KiB" "at most 8192 KiB" \
  "$(met "p <= 8192" p="$peak")"
