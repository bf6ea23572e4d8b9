#!/usr/bin/env bash
# Figures of the embedded interface: executable size against dist/ size, and the cold start of
# the real executable until its asset server answers. Prints figures; never fails on them.
# Usage (inside tools/with-test-env.sh): bash bench/asset_figures.sh <build-dir> [runs]
set -u
BUILD=${1:-build}
RUNS=${2:-5}
ROOT=$(cd "$(dirname "$0")/.." && pwd)
EXE="$BUILD/corvanta"
dist_bytes=$(find "$ROOT/dist" -type f -printf '%s\n' | awk '{s+=$1} END {print s}')
dist_files=$(find "$ROOT/dist" -type f | wc -l)
exe_bytes=$(stat -c %s "$EXE")
stripped=$(mktemp)
strip -o "$stripped" "$EXE" && stripped_bytes=$(stat -c %s "$stripped")
rm -f "$stripped"
blob_bytes=$(size -A "$EXE" | awk '$1 == ".rodata" {print $2}')
echo "dist/: $dist_files files, $dist_bytes bytes"
echo "executable: $exe_bytes bytes ($stripped_bytes stripped; .rodata $blob_bytes bytes)"
echo "stored table: $(grep -o '[0-9]* bytes stored' "$BUILD/generated/assets/asset_table.cpp" | head -1)"

# Cold start: from exec to the first 200 of the asset server (the port is found from the socket
# table, so the poll itself adds up to a few milliseconds).
for i in $(seq 1 "$RUNS"); do
  start=$(date +%s%N)
  "$EXE" --test-mode >/dev/null 2>&1 &
  pid=$!
  port=""
  for _ in $(seq 1 2000); do
    port=$(ss -ltnp 2>/dev/null | grep "pid=$pid," | grep -o '127.0.0.1:[0-9]*' | head -1 | cut -d: -f2)
    if [ -n "$port" ] && curl -s -o /dev/null -H "Host: localhost:$port" "http://127.0.0.1:$port/"; then break; fi
    port=""
    sleep 0.002
  done
  end=$(date +%s%N)
  if [ -n "$port" ]; then
    echo "cold start to asset server answering: $(( (end - start) / 1000000 )) ms (port $port)"
  else
    echo "cold start: no answer"
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  sleep 1
done
