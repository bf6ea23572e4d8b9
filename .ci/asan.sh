#!/usr/bin/env bash
# The host's unit and integration tests under AddressSanitizer + UndefinedBehaviorSanitizer: a
# second build in build-asan (.ci/asan_build.sh; tools/fuzz.sh builds its targets in the same
# folder), then both suites through CTest inside the test environment. Any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
. "$root/.ci/asan_build.sh"
configure_asan_build "$build"
# Only what CTest runs: the executable is not among it.
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target unit_tests integration_tests
export ASAN_OPTIONS="detect_leaks=1 fast_unwind_on_malloc=0 abort_on_error=1 strict_string_checks=1 detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
"$root/tools/with-test-env.sh" ctest --test-dir "$build" --output-on-failure --timeout 900
