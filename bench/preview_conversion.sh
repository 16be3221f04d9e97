#!/usr/bin/env bash
# The preview (-G) of the 12 MB polyline drawing against its HP-GL conversion, HP 75xx to HP 75xx
# without optimization, timed with hyperfine: medians of 20 runs each, and their ratio.
#
#   bench/preview_conversion.sh [build directory]     (default: build-hpgl-rel, built Release)
#
# Needs python3 and hyperfine. Leaves its files in a temporary directory it removes.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-hpgl-rel}
if [ ! -x "$build_dir/dravinox" ]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" --target dravinox -j"$(nproc)" >/dev/null
fi
dravinox=$(cd "$build_dir" && pwd)/dravinox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$source_dir/bench/gen_hpgl.py" --kind polyline --megabytes 12 > BIG.HP
# HP 75xx to HP 75xx on disk, Absolute, HP units, optimization NO, no text vectorizing,
# 80-byte records, Metric A4 (as bench/hpgl_conversion.sh).
cat > DRAVINOX.CFG <<'CFG'
DXCFG_V1 0 0 1 2 2 1 0 2 0 1 1 80 1 0 3 0 1 1 1 0 1 0
SCH SCH
HP HPN
HP HPN
AP P00
AP P00
CIL P00
P00 P00
CFG
python3 - <<'PEN'
import struct
record = bytes([2, 2]) + b"".join(struct.pack("<bHBBB", n if n else -1, 0, 0, 0, 0) for n in range(25))
open("DRAVINOX.PEN", "wb").write(b"DRAVINOX_TOL_V1\n" + record)
PEN

hyperfine -N --warmup 3 --runs 20 --export-json times.json \
  --prepare "rm -f BIG.HPN BIG.SVG" \
  -n conversion "$dravinox BIG.HP" \
  -n preview "$dravinox BIG.HP -G"
ls -l BIG.HP BIG.SVG

python3 - <<'RATIO'
import json, statistics
results = {r["command"]: statistics.median(r["times"]) for r in json.load(open("times.json"))["results"]}
print("== medians: conversion %.1f ms, preview %.1f ms, preview / conversion %.2fx"
      % (results["conversion"] * 1000, results["preview"] * 1000, results["preview"] / results["conversion"]))
RATIO
