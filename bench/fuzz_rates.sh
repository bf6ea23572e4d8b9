#!/usr/bin/env bash
# Executions per second of each fuzz target: every target runs the same number of seconds from its
# seed corpus alone (a fresh corpus folder, so figures compare between runs). Prints figures.
# Usage: bash bench/fuzz_rates.sh [seconds per target]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-10}
build="$ROOT/build-fuzz"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cmake -S "$ROOT/tests/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
count=$(wc -l <"$build/targets.txt")
FUZZ_CORPUS="$corpus" bash "$ROOT/tools/fuzz.sh" --seconds $((SECONDS_EACH * count)) | sed -n '/^=== fuzz executions/,$p'
