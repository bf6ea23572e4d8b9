#!/usr/bin/env bash
# Our encoder against cjpeg (libjpeg-turbo-progs) on the same pixels: 640x480 q75 and 1920x1080 q60,
# both 4:4:4 baseline. Prints milliseconds per image; never fails on time.
set -euo pipefail
build="${1:-$(dirname "$0")/../build}"
command -v cjpeg >/dev/null || { echo "cjpeg missing (apt-get install libjpeg-turbo-progs)"; exit 0; }
tmp="$(mktemp -d)"; trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import sys
for w, h in ((640, 480), (1920, 1080)):
    px = bytearray(w * h * 3)
    for y in range(h):
        for x in range(w):
            i = (y * w + x) * 3
            px[i], px[i + 1], px[i + 2] = (x ^ y) & 255, (x * 3 + y) & 255, ((x // 32 + y // 32) * 40) & 255
    open(f"{sys.argv[1]}/{w}x{h}.ppm", "wb").write(b"P6\n%d %d\n255\n" % (w, h) + px)
PY
for spec in "640x480 75" "1920x1080 60"; do
  set -- $spec
  start=$(date +%s%N)
  for _ in $(seq 20); do cjpeg -quality "$2" -sample 1x1 -baseline "$tmp/$1.ppm" >"$tmp/out.jpg"; done
  end=$(date +%s%N)
  echo "cjpeg $1 q$2: $(( (end - start) / 20000000 )) ms per image incl. process start, $(stat -c %s "$tmp/out.jpg") bytes"
done
"$build/jpeg_encode_bench" --benchmark_min_time=0.5
