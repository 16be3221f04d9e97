#!/usr/bin/env bash
# Runs many conversions at once in one directory and compares every output with the output of
# the same conversion run alone. The runs share the directory's work files, so each waits for
# the one before it; none may take another's strokes, fail, or leave a file of its own behind.
#
#   tools/parallel_runs.sh path/to/dravinox [RUNS]
#
# RUNS (default 20) conversions of drawings of their own: HP 75xx to HP 75xx, AP-7252A and
# CIL-5000, one output file or one file per pen (a configuration of each kind, named with -C),
# each run answering yes to every question.
# Prints one line with the result; the exit status is 0 only when every run ended with status 0
# and every output is identical to the single run's. Needs python3.
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
dravinox=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
runs=${2:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/inputs" "$work/single" "$work/together"

python3 - "$work/inputs/DRAVINOX.PEN" <<'PEN'
import struct, sys
data = b"DRAVINOX_TOL_V1\n"
for o in (2, 3, 5):
    entries = [struct.pack("<bHBBB", -1, 0, 0, 0, 0)]
    for n in range(1, 25):
        pen = n if o == 2 else (n - 1) % 3 + 1
        entries.append(struct.pack("<bHBBB", pen, 100 * n, 0, 0, 0))
    data += bytes([2, o]) + b"".join(entries)
open(sys.argv[1], "wb").write(data)
PEN

# The output format and the file-per-pen setting of run i, and its configuration (-C).
format_of() { local formats=(2 3 5); echo "${formats[$(($1 % 3))]}"; }
separate_of() { echo $(( ($1 / 3) % 2 )); }
config_of() { echo "F$(format_of "$1")S$(separate_of "$1").CFG"; }

write_config() {
  local format=$1 separate=$2 coordinates=0 units=2
  [ "$format" = 3 ] && { coordinates=1; units=3; }
  [ "$format" = 5 ] && { coordinates=1; units=5; }
  printf 'DXCFG_V1 0 0 1 2 %s %s %s %s 0 0 0 80 1 2 3 0 1 1 1 0 1 0\r\n' \
    "$format" "$separate" "$coordinates" "$units" > "F${format}S${separate}.CFG"
  printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n' >> "F${format}S${separate}.CFG"
}

for base in single together; do
  (cd "$work/$base" && cp "$work/inputs/DRAVINOX.PEN" . &&
   for format in 2 3 5; do for separate in 0 1; do write_config $format $separate; done; done)
done
for i in $(seq 0 $((runs - 1))); do
  python3 "$source_dir/bench/gen_hpgl.py" --kind mixed --elements 3000 --seed $((1000 + i)) > "$work/single/IN$i.HP"
  cp "$work/single/IN$i.HP" "$work/together/"
done

# Alone, one after the other.
for i in $(seq 0 $((runs - 1))); do
  (cd "$work/single" && "$dravinox" "IN$i.HP" "OUT$i" -C "$(config_of "$i")" < <(yes Y) > "screen$i.txt" 2>&1) ||
    { echo "single run $i: status not 0" >&2; cat "$work/single/screen$i.txt" >&2; exit 1; }
done

# All at once in one directory.
pids=()
for i in $(seq 0 $((runs - 1))); do
  (cd "$work/together" && exec "$dravinox" "IN$i.HP" "OUT$i" -C "$(config_of "$i")" < <(yes Y) > "screen$i.txt" 2>&1) &
  pids+=($!)
done
failed_status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then failed_status=$((failed_status + 1)); echo "run $i: status not 0" >&2; fi
done

different=0
extra=0
compared=0
for i in $(seq 0 $((runs - 1))); do
  for file in "$work/single"/OUT"$i".*; do
    [ -e "$file" ] || continue
    name=$(basename "$file")
    compared=$((compared + 1))
    if ! cmp -s "$file" "$work/together/$name"; then
      different=$((different + 1))
      echo "run $i: $name differs from the single run's" >&2
    fi
  done
  # No file of this run that the single run did not write.
  for file in "$work/together"/OUT"$i".*; do
    [ -e "$file" ] || continue
    [ -e "$work/single/$(basename "$file")" ] || { extra=$((extra + 1)); echo "run $i: extra $(basename "$file")" >&2; }
  done
done
left=$(find "$work/together" \( -name '*.$WF' -o -name '.DRAVINOX-*' \) | wc -l)
waited=$(cat "$work"/together/screen*.txt | grep -c "another run is at work" || true)

echo "$runs overlapping runs in one directory: $((runs - failed_status)) ended with status 0," \
  "$((compared - different)) of $compared output files identical to single runs, $extra files more," \
  "$waited runs waited, $left work or temporary files left"
[ "$failed_status" = 0 ] && [ "$different" = 0 ] && [ "$extra" = 0 ] && [ "$left" = 0 ] && [ "$compared" -gt 0 ]
