#!/usr/bin/env bash
# Test-suite time: the wall time of every suite (what `make test` runs after its build) and the
# end-to-end suite's mean per test (its wall time over its number of tests, files running side by
# side). Prints figures; never fails on them.
# Usage: bash bench/test_time.sh [build-dir] [e2e-only]
#   with "e2e-only" only the end-to-end suite runs (inside tools/with-test-env.sh, like make test).
set -u
BUILD=${1:-build}
ONLY=${2:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT" || exit 1
log=$(mktemp)
start=$(date +%s.%N)
if [ "$ONLY" = "e2e-only" ]; then
  e2e_start=$start
  bash tools/with-test-env.sh bash -c "cd e2e && CORVANTA_EXE=$(realpath "$BUILD")/corvanta npm test --silent" >"$log" 2>&1
  status=$?
  e2e_end=$(date +%s.%N)
else
  bash tools/with-test-env.sh bash tools/test-all.sh "$BUILD" 2>&1 | while IFS= read -r line; do
    # Stamp the start and end of the end-to-end step.
    case "$line" in "=== end-to-end"*) echo "@@e2e-start $(date +%s.%N)" ;; esac
    case "$line" in "all suites passed" | "FAILED:"*) echo "@@e2e-end $(date +%s.%N)" ;; esac
    echo "$line"
  done >"$log"
  status=${PIPESTATUS[0]}
  e2e_start=$(grep -m1 '^@@e2e-start' "$log" | cut -d' ' -f2)
  e2e_end=$(grep -m1 '^@@e2e-end' "$log" | cut -d' ' -f2)
fi
end=$(date +%s.%N)
# The test runner's report ends with "ℹ tests N" (top-level tests of every file).
tests=$(grep -aE '^ℹ tests [0-9]+' "$log" | tail -1 | awk '{print $3}')
failed=$(grep -aE '^ℹ fail [0-9]+' "$log" | tail -1 | awk '{print $3}')
printf 'suites: %s (exit %s)\n' "${ONLY:-all}" "$status"
printf 'wall time: %.1f s\n' "$(echo "$end - $start" | bc)"
if [ -n "${e2e_start:-}" ] && [ -n "${e2e_end:-}" ] && [ -n "${tests:-}" ] && [ "$tests" -gt 0 ]; then
  e2e=$(echo "$e2e_end - $e2e_start" | bc)
  printf 'end-to-end: %.1f s for %s tests (%s failed), mean %.2f s per test, %s files at a time\n' \
    "$e2e" "$tests" "${failed:-?}" "$(echo "$e2e / $tests" | bc -l)" "$(grep -ao '[0-9]* at a time' "$log" | head -1 | cut -d' ' -f1)"
fi
echo "log: $log"
