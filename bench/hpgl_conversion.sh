#!/usr/bin/env bash
# Whole HP-GL conversions, timed with hyperfine: a 12 MB polyline drawing from HP 75xx to
# HP 75xx without optimization, and hp2xx -m hpgl on the same file in the same run. Then the
# peak memory of both (/usr/bin/time -v), and the same for a drawing twice as large, to show
# whether memory grows with the drawing.
#
#   bench/hpgl_conversion.sh [build directory]     (default: build-hpgl-rel, built Release)
#
# Needs python3, hyperfine and hp2xx. Leaves its files in a temporary directory it removes.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$source_dir/build-hpgl-rel}
if [ ! -x "$build_dir/dravinox" ]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" --target dravinox -j"$(nproc)" >/dev/null
fi
dravinox=$build_dir/dravinox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 "$source_dir/bench/gen_hpgl.py" --kind polyline --megabytes 12 > BIG.HP
python3 "$source_dir/bench/gen_hpgl.py" --kind polyline --megabytes 24 > HUGE.HP
python3 "$source_dir/bench/gen_hpgl.py" --kind mixed --elements 300000 > MIXED.HP

# HP 75xx to HP 75xx on disk, Absolute, HP units, optimization NO, no text vectorizing,
# 80-byte records, Metric A4.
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
# Pen table: header and one record for the pair (2, 2), input pen n drawn by pen n.
python3 - <<'PEN'
import struct
record = bytes([2, 2]) + b"".join(struct.pack("<bHBBB", n if n else -1, 0, 0, 0, 0) for n in range(25))
open("DRAVINOX.PEN", "wb").write(b"DRAVINOX_TOL_V1\n" + record)
PEN

convert() { rm -f "$2"; "$dravinox" "$1" "$2" > /dev/null; }
export -f convert
export dravinox

echo "== files"
ls -l BIG.HP HUGE.HP MIXED.HP
convert BIG.HP BIG.HPN
hp2xx -q -m hpgl -f BIG.HP2 BIG.HP
ls -l BIG.HPN BIG.HP2

echo "== time: 12 MB polyline drawing, HP 75xx -> HP 75xx, optimization NO"
hyperfine --warmup 1 --runs 10 --export-json times.json \
  -n dravinox "rm -f OUT.HPN; $dravinox BIG.HP OUT.HPN > /dev/null" \
  -n hp2xx "hp2xx -q -m hpgl -f OUT.HP2 BIG.HP"

echo "== time: 300 thousand mixed elements (strokes, polylines, arcs, circles, 8 pens)"
hyperfine --warmup 1 --runs 5 \
  -n dravinox "rm -f OUT.HPN; $dravinox MIXED.HP OUT.HPN > /dev/null" \
  -n hp2xx "hp2xx -q -m hpgl -f OUT.HP2 MIXED.HP"

peak() { /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F': ' '/Maximum resident/ {print $2}'; }
echo "== peak memory (kB)"
rm -f OUT.HPN; echo "dravinox 12 MB: $(peak "$dravinox" BIG.HP OUT.HPN)"
rm -f OUT.HPN; echo "dravinox 24 MB: $(peak "$dravinox" HUGE.HP OUT.HPN)"
echo "hp2xx    12 MB: $(peak hp2xx -q -m hpgl -f OUT.HP2 BIG.HP)"
echo "hp2xx    24 MB: $(peak hp2xx -q -m hpgl -f OUT.HP2 HUGE.HP)"

python3 - <<'RATIO'
import json
results = {r["command"]: r["mean"] for r in json.load(open("times.json"))["results"]}
print("== ratio hp2xx / dravinox: %.1fx (dravinox %.3f s, hp2xx %.3f s)"
      % (results["hp2xx"] / results["dravinox"], results["dravinox"], results["hp2xx"]))
RATIO
