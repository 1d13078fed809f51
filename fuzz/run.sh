#!/usr/bin/env bash
# Runs every fuzz target of a build (or the ones named) for a given time
# from its seed corpus and fails on any finding: a crash, a sanitizer report,
# a failed property, a leak, an input that runs past the time limit, or one
# that takes too much memory.
#
#   fuzz/run.sh BUILD_DIR SECONDS [JOBS] [TARGET...]
#
# JOBS processes per target share one working corpus (default 1); all
# targets run at the same time. The working corpus is a fresh temporary
# folder, or KODRA_FUZZ_CORPUS/<target> when that is set (kept between runs);
# the seeds under fuzz/corpus/<target> are read, never written. Findings go to
# KODRA_FUZZ_ARTIFACTS (default: a temporary folder, printed). Further
# libFuzzer options may be given in KODRA_FUZZ_FLAGS. Each target prints its
# number of inputs run.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?build folder}" && pwd)"
seconds="${2:?seconds}"
jobs="${3:-1}"
shift 3 2>/dev/null || shift $#
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target the build has.
  for bin in "$build"/fuzz/fuzz_*; do
    [ -f "$bin" ] && [ -x "$bin" ] && targets+=("$(basename "$bin")")
  done
fi

scratch="$(mktemp -d)"
artifacts="${KODRA_FUZZ_ARTIFACTS:-$scratch/artifacts}"
mkdir -p "$artifacts"

# One process; its output goes through a pipe (the console target limits
# file sizes while an input runs, which must not cut its own log).
run_one() {
  local bin="$1" log="$2"
  shift 2
  "$bin" "$@" 2>&1 | cat > "$log"
  return "${PIPESTATUS[0]}"
}

declare -A pids
for t in "${targets[@]}"; do
  bin="$build/fuzz/$t"
  [ -x "$bin" ] || { echo "$t: not built ($bin)"; exit 1; }
  if [ -n "${KODRA_FUZZ_CORPUS:-}" ]; then
    work="$KODRA_FUZZ_CORPUS/$t"
  else
    work="$scratch/corpus/$t"
  fi
  mkdir -p "$work" "$artifacts/$t"
  for ((j = 1; j <= jobs; j++)); do
    run_one "$bin" "$scratch/$t.$j.log" -max_total_time="$seconds" -timeout=5 \
      -close_fd_mask=3 -print_final_stats=1 -report_slow_units=1000000 -max_len=1024 \
      ${KODRA_FUZZ_FLAGS:-} \
      -artifact_prefix="$artifacts/$t/" "$work" "$here/corpus/$t" &
    pids["$t.$j"]=$!
  done
done

failed=0
for key in "${!pids[@]}"; do
  wait "${pids[$key]}" || { echo "$key: exit status $?"; failed=1; }
done

total_all=0
for t in "${targets[@]}"; do
  total=0
  for ((j = 1; j <= jobs; j++)); do
    log="$scratch/$t.$j.log"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
    total=$((total + ${runs:-0}))
  done
  found="$(find "$artifacts/$t" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
            -o -name 'leak-*' \) | wc -l)"
  if [ "$found" -ne 0 ]; then
    failed=1
    echo "$t: $total inputs, $found finding(s) in $artifacts/$t"
    for ((j = 1; j <= jobs; j++)); do tail -40 "$scratch/$t.$j.log"; done
  else
    echo "$t: $total inputs, no finding"
  fi
  total_all=$((total_all + total))
done
echo "fuzzing: $total_all inputs in all"

if [ "$failed" -ne 0 ]; then
  echo "fuzzing failed; logs and findings kept in $scratch"
  exit 1
fi
[ -n "${KODRA_FUZZ_ARTIFACTS:-}" ] || rm -rf "$scratch"
exit 0
