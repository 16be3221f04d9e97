#!/usr/bin/env bash
# Whole-process timings of the optimizer: the real program converts generated HP-GL drawings
# (HP 75xx to HP 75xx, to disk) with optimization NO, Fast and Slow. The optimizer's own time
# is a mode's time less the time of NO, which reads, places and writes the same drawing.
#
#   bench/optimizer_whole.sh [build directory] [element counts...]
#   bench/optimizer_whole.sh build-rel 10000 100000 1000000
#
# Needs python3; uses hyperfine when it is installed, else takes the best of three runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build-rel}" && pwd)"
shift || true
counts=("$@")
if [ ${#counts[@]} -eq 0 ]; then counts=(10000 100000 1000000); fi
program="$build/dravinox"
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/dravinox-optimizer-XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$here/../examples/DRAVINOX.PEN" DRAVINOX.PEN

configuration() {  # optimization: 0 Fast, 1 NO, 2 Slow
    printf 'DXCFG_V1 0 0 1 2 2 1 0 2 0 %s 0 0 1 2 3 0 1 1 1 0 1 0\r\n' "$1" >DRAVINOX.CFG
    printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n' >>DRAVINOX.CFG
}

seconds() {  # best wall time of one conversion of $1, in seconds
    local input="$1"
    if command -v hyperfine >/dev/null 2>&1; then
        hyperfine --runs 3 --warmup 1 --style none --export-json timing.json \
            --prepare 'rm -f OUT.HPN' "$program $input OUT.HPN </dev/null >/dev/null" >/dev/null 2>&1
        python3 -c 'import json; print("%.3f" % min(json.load(open("timing.json"))["results"][0]["times"]))'
    else
        local best=""
        for _ in 1 2 3; do
            rm -f OUT.HPN
            local start end
            start=$(date +%s.%N)
            "$program" "$input" OUT.HPN </dev/null >/dev/null
            end=$(date +%s.%N)
            best=$(python3 -c "t=$end-$start; b='$best'; print('%.3f' % (t if not b else min(t, float(b))))")
        done
        echo "$best"
    fi
}

printf '%-22s %9s %8s %8s %8s %14s %14s\n' drawing elements NO_s Fast_s Slow_s Fast_us/elem Slow_us/elem
run_drawing() {  # name, generator arguments...
    local name="$1"
    shift
    python3 "$here/gen_hpgl.py" "$@" >IN.HP
    configuration 1
    local elements
    rm -f OUT.HPN
    elements=$("$program" IN.HP OUT.HPN </dev/null |
        sed -n 's/.*number of elements= *\([0-9]*\).*/\1/p' | awk '{ total += $1 } END { print total }')
    local no fast slow
    no=$(seconds IN.HP)
    configuration 0
    fast=$(seconds IN.HP)
    configuration 2
    slow=$(seconds IN.HP)
    python3 -c "
no, fast, slow, n = $no, $fast, $slow, $elements
print('%-22s %9d %8.3f %8.3f %8.3f %14.2f %14.2f' % ('$name', n, no, fast, slow, (fast - no) * 1e6 / n, (slow - no) * 1e6 / n))"
}

for n in "${counts[@]}"; do
    run_drawing "strokes" --kind strokes --elements "$n"
done
run_drawing "polylines x200" --kind polyline --elements 5000 --points 200
run_drawing "mixed" --kind mixed --elements 200000
