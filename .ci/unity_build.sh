# Sourced by the sanitizer builds: Ninja and a unity build of six files at a time. A build folder
# made by another generator is made again (CMake refuses to change the generator of a folder).
UNITY_BUILD_FLAGS=(-G Ninja -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=6)
prepare_unity_build() {
  local cache="$1/CMakeCache.txt"
  if [ -f "$cache" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$cache"; then rm -rf "$1"; fi
}
