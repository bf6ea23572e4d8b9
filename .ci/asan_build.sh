# Sourced by .ci/asan.sh and tools/fuzz.sh: the one instrumented build (build-asan) that serves the
# host tests under AddressSanitizer and UndefinedBehaviorSanitizer and the libFuzzer targets.
# clang (libFuzzer needs it; it also compiles this code faster than GCC), -O1 with line tables only
# (reports still name file and line), a quick Brotli level for the embedded files, no benchmarks,
# and a unity build with Ninja.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
. "$root/.ci/unity_build.sh"
configure_asan_build() {
  local build=$1
  # A folder configured with another compiler is made again (CMake cannot switch compilers).
  if [ -f "$build/CMakeCache.txt" ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' "$build/CMakeCache.txt"; then
    rm -rf "$build"
  fi
  prepare_unity_build "$build"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${UNITY_BUILD_FLAGS[@]}" -DCMAKE_BUILD_TYPE=Release \
    -DCORVANTA_ASAN=ON -DCORVANTA_FUZZ=ON -DCORVANTA_BENCH=OFF -DCORVANTA_EMBED_QUALITY=1 \
    -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_RELEASE="-O1 -gline-tables-only" >/dev/null
}
