#!/usr/bin/env bash
# Executions per second of each fuzz target: every target runs the same number of seconds from its
# seed corpus alone (a fresh corpus folder, so figures compare between runs). Prints figures.
# Usage: bash bench/fuzz_rates.sh [seconds per target]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SECONDS_EACH=${1:-10}
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
. "$ROOT/.ci/asan_build.sh"
configure_asan_build "$ROOT/build-asan"
count=$(wc -l <"$ROOT/build-asan/fuzz_targets.txt")
FUZZ_CORPUS="$corpus" bash "$ROOT/tools/fuzz.sh" --seconds $((SECONDS_EACH * count)) | sed -n '/^=== fuzz executions/,$p'
