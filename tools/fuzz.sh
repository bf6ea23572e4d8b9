#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) in the instrumented build that the sanitizer tests use
# (build-asan, .ci/asan_build.sh: after .ci/asan.sh only the targets' entry files are compiled) and
# runs each one, starting from its seed corpus in tests/fuzz/<target>/. Inputs found along the way
# go to build-asan/fuzz/corpus/<target>/ (the seeds in the tree are never written); a crashing
# input is saved as build-asan/fuzz/artifacts/<target>-crash-… and fails the run.
#   tools/fuzz.sh --runs N        each target runs N inputs (make fuzz)
#   tools/fuzz.sh --seconds S     the targets share S seconds of fuzzing (CI)
# FUZZ_TARGETS="url minisign" limits the run to those targets; FUZZ_CORPUS=<folder> keeps the found
# inputs there instead. Prints executions per second per target at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-asan}"
out="$build/fuzz"
mode=runs value=20000
case "${1:-}" in
  --runs) mode=runs value=$2 ;;
  --seconds) mode=seconds value=$2 ;;
  "") ;;
  *) echo "usage: $0 [--runs N | --seconds S]" >&2; exit 2 ;;
esac

. "$root/.ci/asan_build.sh"
configure_asan_build "$build"
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target fuzz_targets

read -r -a targets <<<"${FUZZ_TARGETS:-$(tr '\n' ' ' <"$build/fuzz_targets.txt")}"
per_target=""
if [ "$mode" = seconds ]; then
  per_target=$(( value / ${#targets[@]} ))
  [ "$per_target" -ge 1 ] || per_target=1
fi

# Stop at the first report of any sanitizer; leaks count too.
export ASAN_OPTIONS="detect_leaks=1 abort_on_error=1 ${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
mkdir -p "$out/artifacts" "$out/logs"
rm -f "$out"/logs/*.rate
# Targets run side by side, one per core: the same inputs per target, a fraction of the wall time.
fuzz_one() {
  local t=$1 corpus="${FUZZ_CORPUS:-$out/corpus}/$1" log="$out/logs/$1.log" limit=(-runs="$value")
  mkdir -p "$corpus"
  [ "$mode" = seconds ] && limit=(-max_total_time="$per_target")
  echo "=== fuzz $t (${limit[*]})"
  if "$build/fuzz_$t" "${limit[@]}" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$out/artifacts/$t-" "$corpus" "$root/tests/fuzz/$t" >"$log" 2>&1; then
    echo "$t: $(sed -n 's/^stat::number_of_executed_units: *//p' "$log") runs, $(sed -n 's/^stat::average_exec_per_sec: *//p' "$log") exec/s" >"$log.rate"
  else
    tail -n 60 "$log"
    echo "$t: FAILED (see $log)" >"$log.rate"
    return 1
  fi
}
jobs_max=${FUZZ_JOBS:-$(nproc)}
running=0 failed=() rates=()
for t in "${targets[@]}"; do
  if [ "$running" -ge "$jobs_max" ]; then wait -n || true; running=$((running - 1)); fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait || true
for t in "${targets[@]}"; do
  rate=$(cat "$out/logs/$t.log.rate" 2>/dev/null || echo "$t: FAILED (no result)")
  rates+=("$rate")
  [[ "$rate" == *FAILED* ]] && failed+=("$t")
done
echo "=== fuzz executions per second"
printf '  %s\n' "${rates[@]}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets failed: ${failed[*]}"
  exit 1
fi
