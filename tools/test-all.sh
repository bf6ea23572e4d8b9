#!/usr/bin/env bash
# Runs every test suite (inside tools/with-test-env.sh) and fails if any failed. The host's suites
# (plain, sanitizers, fuzzing) and the interface's suites (vitest, the double, end to end) are two
# independent chains run side by side; each line says which chain printed it. The host chain runs
# at a lower priority: its sanitizer builds are bulk work, the end-to-end apps have timers to keep.
set -uo pipefail
BUILD=${1:-build}
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
# Each suite has a ceiling, so a hung test fails the run instead of eating the CI budget.
step() {
  local name=$1 limit=$2; shift 2
  echo "=== $name"
  local start=$SECONDS
  if ! timeout --kill-after=30 "$limit" "$@"; then echo "$name" >>"$results/failed"; fi
  echo "=== $name: $((SECONDS - start)) s"
}
host_suites() {
  step "host tests (ctest)" 900 ctest --test-dir "$BUILD" --output-on-failure --timeout 600
  step "media capture under ThreadSanitizer" 1200 bash .ci/tsan.sh
  step "host tests under AddressSanitizer and UndefinedBehaviorSanitizer" 2700 bash .ci/asan.sh
  # A minute of fuzzing shared by all targets: enough to catch a regression on the seeds and near them.
  step "fuzz targets" 600 bash tools/fuzz.sh --seconds 60
}
interface_suites() {
  step "interface tests (vitest)" 600 bash -c 'cd web && npx vitest run --passWithNoTests'
  if compgen -G "testing/service/test/*.test.ts" >/dev/null; then
    step "service double tests" 300 bash -c 'cd testing/service && npm test --silent'
  fi
  if compgen -G "e2e/tests/*.test.ts" >/dev/null || compgen -G "e2e/tests/*/*.test.ts" >/dev/null; then
    # Files run side by side (e2e/run-tests.mjs picks how many from the cores).
    step "end-to-end tests (playwright)" 2700 bash -c "cd e2e && CORVANTA_EXE=$(realpath "$BUILD")/corvanta npm test --silent"
  fi
}
start=$SECONDS
(renice -n 10 -p "$BASHPID" >/dev/null 2>&1; host_suites 2>&1 | sed -u 's/^/[host] /') &
(interface_suites 2>&1 | sed -u 's/^/[interface] /') &
wait
echo "=== all suites: $((SECONDS - start)) s"
if [ -s "$results/failed" ]; then
  echo "FAILED: $(paste -sd, "$results/failed")"
  exit 1
fi
echo "all suites passed"
