# Sourced by the benchmark scripts: summary_row adds one line to the table that make bench prints
# at its end (when BENCH_SUMMARY names the table's file; a script run alone prints its own lines).
#   summary_row ITEM WHAT MEASURED GOAL MET
# ITEM is the goal's number in the speed issue ("-" for a goal of its own), MET "yes" or "no"; the
# row names the script it came from.
summary_row() {
  [ -n "${BENCH_SUMMARY:-}" ] || return 0
  printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" "$5" "${0##*/}" >>"$BENCH_SUMMARY"
}

# "yes" when the awk condition over the given variables holds, else "no":
#   met "r <= 1.3" r=1.17
met() {
  local condition=$1
  shift
  local assignments=()
  for a in "$@"; do assignments+=(-v "$a"); done
  awk "${assignments[@]}" "BEGIN { print (($condition) ? \"yes\" : \"no\") }"
}

# Gives the benchmark a home folder of its own inside WORK_FOLDER, so that the programs it runs keep
# their kept names, journal and default drive there and never in the user's home.
own_home() {
  export HOME="$1/home"
  mkdir -p "$HOME"
  unset XDG_DATA_HOME XDG_STATE_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
}

# The last two CPUs this process may run on, as taskset takes them ("13,14"; "0,1" under
# taskset -c 0,1), for a benchmark that pins itself without leaving the CPUs it was given.
last_two_cpus() {
  awk '/^Cpus_allowed_list:/ {
    n = split($2, parts, ",")
    for (i = 1; i <= n; i++) {
      if (split(parts[i], range, "-") == 1) range[2] = range[1]
      for (c = range[1]; c <= range[2]; c++) cpu[count++] = c
    }
    print (count > 1 ? cpu[count - 2] "," : "") cpu[count - 1]
  }' /proc/self/status
}
