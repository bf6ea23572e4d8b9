#!/usr/bin/env bash
# `make lint`: the formatters' check, ESLint, the layers of the interface and of the service double, the types of
# the end-to-end tests and the double, and the host's clang-format and clang-tidy, side by side. Prints only
# findings; fails if any check has one.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=$PWD/node_modules/.bin
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# Prettier works one file at a time: the files are shared out over the cores.
prettier_check() {
  git ls-files -z -co --exclude-standard -- '*.ts' '*.tsx' '*.mts' '*.mjs' '*.js' '*.cjs' |
    xargs -0 -P "$(nproc)" -n 100 "$bin/prettier" --check --log-level warn
}
names=("prettier" "eslint" "interface layers" "service double layers" "host C++" "test and double types")
run() {
  case $1 in
    0) prettier_check ;;
    1) "$bin/eslint" --concurrency auto --max-warnings 0 . ;;
    2) cd web && "$bin/depcruise" --config .dependency-cruiser.cjs --output-type err . ;;
    3) cd testing/service && "$bin/depcruise" --config .dependency-cruiser.cjs --output-type err src test ;;
    4) bash tools/lint-cpp.sh ;;
    # The interface's types are checked by its build; the tests and the double run through tsx, which checks none.
    5) (cd e2e && "$bin/tsc" --noEmit -p .) && cd testing/service && "$bin/tsc" --noEmit -p . ;;
  esac
}
start=$SECONDS
for i in "${!names[@]}"; do
  ( run "$i" >"$out/$i.log" 2>&1; echo $? >"$out/$i.rc" ) &
done
wait
failed=()
for i in "${!names[@]}"; do
  if [ "$(cat "$out/$i.rc")" != 0 ]; then
    grep -v "ESLintPoorConcurrencyWarning\|trace-warnings" "$out/$i.log"
    failed+=("${names[$i]}")
  fi
done
echo "lint: $((SECONDS - start)) s"
if [ ${#failed[@]} -gt 0 ]; then
  echo "lint FAILED: ${failed[*]}"
  exit 1
fi
