#!/usr/bin/env bash
# Media capture under ThreadSanitizer: builds only the media library and its tests in build-tsan,
# then runs the unit tests and (inside the test environment) the microphone and screen tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-tsan"
. "$root/.ci/unity_build.sh"
prepare_unity_build "$build"
# -O1 with line tables (-g1): reports name file and line, and the build costs less than at -O2 -g.
cmake -S "$root" -B "$build" "${UNITY_BUILD_FLAGS[@]}" -DCORVANTA_TSAN=ON -DCORVANTA_BENCH=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O1 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}" --target media_unit_tests media_integration_tests
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/.ci/tsan.supp ${TSAN_OPTIONS:-}"
"$build/media_unit_tests"
"$root/tools/with-test-env.sh" "$build/media_integration_tests"
