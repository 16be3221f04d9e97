#!/usr/bin/env bash
# Converts a fixed corpus of drawings with every output format, optimization mode, coordinate
# mode, text vectorizing and file-per-pen setting, and a few placements, into one folder per
# case. Two such folders made by two builds compare with `diff -r` (or cmp file by file): the
# way to show that a change left every output byte as it was.
#
#   tools/output_corpus.sh path/to/dravinox OUTDIR
#
# Every question is answered yes. Needs python3. The run reports are kept without their date line.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dravinox=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
inputs=$(mktemp -d)
trap 'rm -rf "$inputs"' EXIT

cp "$source_dir/examples/PLATE.HP" "$inputs/PLATE.HP"
fixtures=$source_dir/tests/hpgl/fixtures
cp "$fixtures/gnuplot_lines.hpgl" "$inputs/GPLINES.HP"
cp "$fixtures/gnuplot_parametric.hpgl" "$inputs/GPPARAM.HP"
cp "$fixtures/plotutils_arcs.hpgl" "$inputs/PUARCS.HP"
cp "$fixtures/plotutils_graph.hpgl" "$inputs/PUGRAPH.HP"
cp "$fixtures/plotutils_stick_font.hpgl" "$inputs/PUSTICK.HP"
python3 "$source_dir/bench/gen_hpgl.py" --kind mixed --elements 20000 > "$inputs/MIXED.HP"
python3 "$source_dir/bench/gen_hpgl.py" --kind strokes --elements 20000 > "$inputs/STROKES.HP"
python3 "$source_dir/bench/gen_hpgl.py" --kind arcs --elements 4000 > "$inputs/ARCS.HP"
python3 "$source_dir/bench/gen_hpgl.py" --kind polyline --megabytes 4 > "$inputs/BIG.HP"

# A pen table with a record for every pair of formats: input pen n to output pen n (pens 1-8
# on every output but HP 75xx), widths and speeds that differ by pen.
python3 - "$inputs/DRAVINOX.PEN" <<'PEN'
import struct, sys
data = b"DRAVINOX_TOL_V1\n"
for i in range(1, 7):
    for o in range(0, 6):
        entries = [struct.pack("<bHBBB", -1, 0, 0, 0, 0)]
        for n in range(1, 25):
            pen = n if o == 2 else (n - 1) % 8 + 1
            entries.append(struct.pack("<bHBBB", pen, 100 * n, n, 0, 0))
        data += bytes([i, o]) + b"".join(entries)
open(sys.argv[1], "wb").write(data)
PEN

# Fields: language, port, device, in, out, separate out, out coordinates, out units, 8th bit,
# optimization, text vectorizing, record length, paper system, paper size (A3), port x4,
# separate in, in coordinates, in units, AP block.
write_config() {
  printf 'DXCFG_V1 0 0 1 %s %s %s %s %s 0 %s %s %s 1 2 3 0 1 1 1 0 1 %s\r\n' "$@" > DRAVINOX.CFG
  printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n' >> DRAVINOX.CFG
}

cases=0
# convert CASE INFILE INFORMAT OUTFORMAT SEPARATE COORDS UNITS OPT TEXT RECORD BLOCK [options...]
convert() {
  local name=$1 file=$2; shift 2
  local dir="$out/$name"
  mkdir -p "$dir"
  cd "$dir"
  cp "$inputs/$file" "$inputs/DRAVINOX.PEN" .
  write_config "$1" "$2" "$3" "$4" "$5" "$6" "$7" "$8" "$9"
  shift 9
  local status
  set +e
  yes Y | "$dravinox" "$file" OUT "$@" > screen.txt 2>&1
  status=${PIPESTATUS[1]}
  set -e
  echo "status $status" >> screen.txt
  rm -f "$file" DRAVINOX.PEN DRAVINOX.CFG
  [ -f DRAVINOX.REP ] && sed -i '/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/d' DRAVINOX.REP
  cd "$out"
  cases=$((cases + 1))
}

for file in PLATE.HP GPLINES.HP GPPARAM.HP PUARCS.HP PUGRAPH.HP PUSTICK.HP MIXED.HP STROKES.HP \
            ARCS.HP; do
  stem=${file%.HP}
  for opt in 0 1 2; do
    for sep in 0 1; do
      for text in 0 1; do
        for coords in 0 1; do
          convert "$stem-hp75-o$opt-s$sep-t$text-c$coords" "$file" 2 2 $sep $coords 2 $opt $text 80 0
        done
      done
      convert "$stem-hp74-o$opt-s$sep" "$file" 2 1 $sep 0 2 $opt 1 0 0
      convert "$stem-ap52-o$opt-s$sep-full" "$file" 2 3 $sep 1 3 $opt 0 0 0
      convert "$stem-ap51-o$opt-s$sep-half" "$file" 2 4 $sep 1 4 $opt 0 0 1
      for coords in 0 1; do
        convert "$stem-cil-o$opt-s$sep-c$coords" "$file" 2 5 $sep $coords 5 $opt 0 80 0
      done
    done
  done
done

# A large drawing: a few megabytes of polylines.
for opt in 0 1 2; do
  convert "big-hp75-o$opt" BIG.HP 2 2 1 0 2 $opt 1 80 0
  convert "big-ap52-o$opt" BIG.HP 2 3 0 1 3 $opt 0 0 2
  convert "big-cil-o$opt" BIG.HP 2 5 1 1 5 $opt 0 0 0
done

# Placements of the example.
convert plate-scaled PLATE.HP 2 2 1 0 2 1 1 80 0 -S 0.5 -O R
convert plate-mirror PLATE.HP 2 2 1 0 2 0 0 80 0 -I -W C 30 30 230 180
convert plate-window PLATE.HP 2 3 1 1 3 0 0 0 0 -W P 40 40 200 150 -O N
convert plate-rotated-cil PLATE.HP 2 5 1 0 5 2 0 0 0 -O R -S 0.7

# Other languages in: the example written as AP-7252A and CIL-5000, read back to HP-GL.
for format in 3 5; do
  src="$out/PLATE-$([ $format = 3 ] && echo ap52 || echo cil)-o1-s1$([ $format = 5 ] && echo -c0 || echo -full)/OUT.P00"
  cp "$src" "$inputs/BACK$format.P00"
  for opt in 0 1 2; do
    convert "back$format-hp75-o$opt" "BACK$format.P00" $format 2 1 0 2 $opt 1 80 0
    convert "back$format-cil-o$opt" "BACK$format.P00" $format 5 1 1 5 $opt 0 0 0
  done
done
echo "$cases conversions, $(find "$out" -type f | wc -l) files in $out"
