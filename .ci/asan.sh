#!/usr/bin/env bash
# The host's unit and integration tests under AddressSanitizer + UndefinedBehaviorSanitizer: a
# second build in build-asan (no benchmarks), then both suites through CTest inside the test
# environment. Any report fails the run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-asan"
# -O1 with line tables only, a quick Brotli level for the embedded files, and a unity build with
# Ninja (the JSON and standard headers are parsed once per six files, and the tests' files compile
# beside the library's): the build is the larger part of this run's time, and reports still name
# file and line.
. "$root/.ci/unity_build.sh"
prepare_unity_build "$build"
cmake -S "$root" -B "$build" "${UNITY_BUILD_FLAGS[@]}" -DCORVANTA_ASAN=ON -DCORVANTA_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1" -DCMAKE_C_FLAGS_RELEASE="-O1 -g1" -DCORVANTA_EMBED_QUALITY=5 >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target corvanta unit_tests integration_tests
export ASAN_OPTIONS="detect_leaks=1 fast_unwind_on_malloc=0 abort_on_error=1 strict_string_checks=1 detect_stack_use_after_return=1 ${ASAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/.ci/lsan.supp print_suppressions=0 ${LSAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1 halt_on_error=1 ${UBSAN_OPTIONS:-}"
"$root/tools/with-test-env.sh" ctest --test-dir "$build" --output-on-failure --timeout 900
