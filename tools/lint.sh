#!/usr/bin/env bash
# `make lint`: the formatters' check, ESLint, the layers of the interface and of the service double, and
# the host's clang-format and clang-tidy. Prints only findings; fails if any check has one.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
check() {
  local name=$1; shift
  local start=$SECONDS out
  if ! out=$("$@" 2>&1); then
    printf '%s\n' "$out"
    failed+=("$name")
  fi
  echo "lint: $name $((SECONDS - start)) s"
}
bin=node_modules/.bin
check "prettier" "$bin/prettier" --check --log-level warn .
check "eslint" "$bin/eslint" --concurrency auto --max-warnings 0 .
check "interface layers" bash -c "cd web && ../$bin/depcruise --config .dependency-cruiser.cjs --output-type err ."
check "service double layers" bash -c "cd testing/service && ../../$bin/depcruise --config .dependency-cruiser.cjs --output-type err src test"
if [ -f tools/lint-cpp.sh ]; then check "host C++" bash tools/lint-cpp.sh; fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "lint FAILED: ${failed[*]}"
  exit 1
fi
