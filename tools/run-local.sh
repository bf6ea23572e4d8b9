#!/usr/bin/env bash
# Starts the service double on loopback and the app against it; stops the double when the app ends.
# usage: run-local.sh [EXECUTABLE [ARGUMENTS FOR THE APP…]]
set -euo pipefail
EXE=$(realpath "${1:-build/corvanta}")
if [ $# -gt 0 ]; then shift; fi
cd "$(dirname "$0")/.."
if [ -f testing/service/src/main.ts ]; then
  (cd testing/service && PORT=3000 node --import tsx src/main.ts) &
  double=$!
  trap 'kill $double 2>/dev/null || true' EXIT
  for _ in $(seq 1 100); do curl -fs http://127.0.0.1:3000/health >/dev/null 2>&1 && break; sleep 0.1; done
fi
"$EXE" "$@"
