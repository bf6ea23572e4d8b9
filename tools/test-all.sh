#!/usr/bin/env bash
# Runs every test suite in turn (inside tools/with-test-env.sh) and fails if any failed.
set -uo pipefail
BUILD=${1:-build}
failed=()
step() {
  local name=$1; shift
  echo "=== $name"
  if ! "$@"; then failed+=("$name"); fi
}
step "host tests (ctest)" ctest --test-dir "$BUILD" --output-on-failure
step "media capture under ThreadSanitizer" bash .ci/tsan.sh
step "interface tests (vitest)" bash -c 'cd web && npx vitest run --passWithNoTests'
if compgen -G "testing/service/test/*.test.ts" >/dev/null; then
  step "service double tests" bash -c 'cd testing/service && npm test --silent'
fi
if compgen -G "e2e/tests/*.test.ts" >/dev/null; then
  step "end-to-end tests (playwright)" bash -c "cd e2e && CORVANTA_EXE=$(realpath "$BUILD")/corvanta npm test --silent"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
