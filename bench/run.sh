#!/usr/bin/env bash
# Every benchmark in turn (inside tools/with-test-env.sh, as `make bench` runs it): the host's
# Google Benchmark programs, the figure scripts and the interface's figures in the real app.
# Prints figures and goes on past a benchmark that fails; never fails on a figure. The test
# suite's own time is separate: bash bench/test_time.sh.
set -u
BUILD=$(realpath "${1:-build}")
ROOT=$(cd "$(dirname "$0")/.." && pwd)
failed=()
run() {
  echo "=== $*"
  "$@" || failed+=("$*")
}
for exe in "$BUILD"/*_bench; do
  [ -x "$exe" ] && run "$exe" --benchmark_min_time=0.2s
done
run bash "$ROOT/bench/asset_figures.sh" "$BUILD"
run bash "$ROOT/bench/jpeg_vs_cjpeg.sh" "$BUILD"
run bash "$ROOT/bench/fuzz_rates.sh" 2
run node "$ROOT/bench/web_bundle.mjs"
# The interface's figures drive the real app against a service double of their own. Scripts that
# load the interface's own modules resolve its "@/" imports through the interface's tsconfig.
for script in "$ROOT"/bench/*.mts "$ROOT"/bench/web_signin_timing.mjs; do
  tsconfig="$ROOT/e2e/tsconfig.json"
  grep -q '^import .* from "\.\./web/[^n]' "$script" && tsconfig="$ROOT/web/tsconfig.json"
  run bash -c "cd '$ROOT/e2e' && TSX_TSCONFIG_PATH='$tsconfig' CORVANTA_EXE='$BUILD/corvanta' node --import tsx '$script'"
done
[ ${#failed[@]} -eq 0 ] || echo "benchmarks that did not finish: ${failed[*]}"
