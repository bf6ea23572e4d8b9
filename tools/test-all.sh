#!/usr/bin/env bash
# Runs every test suite in turn (inside tools/with-test-env.sh) and fails if any failed.
set -uo pipefail
BUILD=${1:-build}
failed=()
# Each suite has a ceiling, so a hung test fails the run instead of eating the CI budget.
# Each prints its wall time and the CPU time of the processes it ran, so a change's cost shows per stage.
step() {
  local name=$1 limit=$2; shift 2
  echo "=== $name"
  local TIMEFORMAT="=== $name: %0R s wall, %0U s user, %0S s system"
  time timeout --kill-after=30 "$limit" "$@"
  local status=$?
  if [ $status -ne 0 ]; then failed+=("$name"); fi
}
step "host tests (ctest)" 900 ctest --test-dir "$BUILD" --output-on-failure --timeout 600
step "media capture under ThreadSanitizer" 900 bash .ci/tsan.sh
step "host tests under AddressSanitizer and UndefinedBehaviorSanitizer" 2400 bash .ci/asan.sh
# A minute of fuzzing shared by all targets: enough to catch a regression on the seeds and near them.
step "fuzz targets" 600 bash tools/fuzz.sh --seconds 60
step "interface tests (vitest)" 600 bash -c 'cd web && npx vitest run --passWithNoTests'
# The double's tests take about 300 CPU-s: on a 2-core machine near three minutes.
if compgen -G "testing/service/test/*.test.ts" >/dev/null; then
  step "service double tests" 600 bash -c 'cd testing/service && npm test --silent'
fi
if compgen -G "e2e/tests/*.test.ts" >/dev/null || compgen -G "e2e/tests/*/*.test.ts" >/dev/null; then
  # Files run side by side (e2e/run-tests.mjs picks how many from the cores). On a 2-core machine the
  # stage takes most of an hour: the ceiling leaves room for that (a hung test fails at 10 minutes).
  step "end-to-end tests (playwright)" 4800 bash -c "cd e2e && CORVANTA_EXE=$(realpath "$BUILD")/corvanta npm test --silent"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
