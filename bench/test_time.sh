#!/usr/bin/env bash
# What the test suite costs: each stage's wall and CPU time (what `make test` runs after its build),
# the end-to-end suite's mean per test, the CPU per kind of process and the CPU of each end-to-end file
# (bench/cpu_by_process.mjs), so a change that adds tests sees what they cost. Prints figures; never
# fails on them.
# Usage: bash bench/test_time.sh [build-dir] [e2e-only]
#   with "e2e-only" only the end-to-end suite runs (inside tools/with-test-env.sh, like make test).
set -u
BUILD=${1:-build}
ONLY=${2:-}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
cd "$ROOT" || exit 1
EXE=$(realpath "$BUILD")/corvanta
log=$(mktemp)
if [ "$ONLY" = "e2e-only" ]; then
  node bench/cpu_by_process.mjs -- bash tools/with-test-env.sh bash -c \
    "source <(sed -n '/^step()/,/^}/p' tools/test-all.sh); failed=(); step 'end-to-end tests (playwright)' 2700 bash -c 'cd e2e && CORVANTA_EXE=$EXE npm test --silent'; [ \${#failed[@]} -eq 0 ]" >"$log" 2>&1
else
  node bench/cpu_by_process.mjs -- bash tools/with-test-env.sh bash tools/test-all.sh "$BUILD" >"$log" 2>&1
fi
status=$?
printf 'suites: %s (exit %s)\n\n' "${ONLY:-all}" "$status"
echo "| stage | wall s | user s | system s |"
echo "|---|---|---|---|"
grep -aE '^=== .*: [0-9]+ s wall, [0-9]+ s user, [0-9]+ s system$' "$log" |
  sed -E 's/^=== (.*): ([0-9]+) s wall, ([0-9]+) s user, ([0-9]+) s system$/| \1 | \2 | \3 | \4 |/'
# The test runner's report ends with "ℹ tests N" (top-level tests of every file).
tests=$(grep -aE '^ℹ tests [0-9]+' "$log" | tail -1 | awk '{print $3}')
e2e=$(grep -aE '^=== end-to-end.*: [0-9]+ s wall' "$log" | tail -1 | sed -E 's/.*: ([0-9]+) s wall.*/\1/')
if [ -n "${e2e:-}" ] && [ -n "${tests:-}" ] && [ "$tests" -gt 0 ]; then
  printf '\nend-to-end: %s s for %s tests, mean %.2f s per test, %s files at a time\n' \
    "$e2e" "$tests" "$(echo "$e2e / $tests" | bc -l)" "$(grep -ao '[0-9]* at a time' "$log" | head -1 | cut -d' ' -f1)"
fi
sed -n '/^CPU by kind of process/,$p' "$log"
grep -aA200 '^flaky:' "$log" | sed '/^$/q'
echo "log: $log"
