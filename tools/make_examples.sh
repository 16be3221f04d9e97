#!/usr/bin/env bash
# Writes the example configurations and pen table into examples/ (or the directory given), in
# the program's own file formats: DXCFG_V1 text with CR LF line ends, and a DRAVINOX_TOL_V1
# pen table with records for the pairs HP 75xx -> HP 75xx and HP 75xx -> HP 74xx.
set -euo pipefail
target="${1:-$(dirname "$0")/../examples}"
mkdir -p "$target"

# Fields in file order: language English, port COM1, device Disk, input HP 75xx, output HP 75xx,
# one output file, absolute coordinates, HP units, 8th bit none, optimization Fast, text
# vectorizing NO (labels stay LB commands), record length 80, Metric paper, A3, 9600 baud,
# no parity, two stop bits, eight data bits, one input file, absolute input, metric input,
# AP block 1024.
{
  printf 'DXCFG_V1 0 0 1 2 2 1 0 2 0 0 1 80 1 2 3 0 1 1 1 0 1 0\r\n'
  printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n'
} > "$target/DRAVINOX.CFG"

# PLOTTER2.CFG, the README's second plotter: the same, but an HP 74xx with its labels drawn as
# strokes (text vectorizing YES).
{
  printf 'DXCFG_V1 0 0 1 2 1 1 0 2 0 0 0 80 1 2 3 0 1 1 1 0 1 0\r\n'
  printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n'
} > "$target/PLOTTER2.CFG"

# One byte as an octal escape for printf.
byte() { printf "\\\\%03o" "$(( $1 & 255 ))"; }

# Entry: output pen, pen size in micrometres (low byte first), speed, acceleration, force.
entry() {
  local pen=$1 size=$2 speed=$3 acceleration=$4 force=$5
  printf '%s' "$(byte "$pen")$(byte "$size")$(byte "$(( size >> 8 ))")$(byte "$speed")$(byte "$acceleration")$(byte "$force")"
}

# One record: input format, output format, then the 25 entries. The HP 74xx carousel holds 6
# pens: input pens above 6 share them.
record() {
  local output_format=$1 pens=$2
  local text="$(byte 2)$(byte "$output_format")"
  text+="$(entry -1 0 0 0 0)"        # entry 0 is never used
  text+="$(entry 1 350 40 0 0)"      # pen 1: outlines and text, 0.35 mm
  text+="$(entry 2 500 30 0 0)"      # pen 2: the part, 0.5 mm
  text+="$(entry 3 250 50 0 0)"      # pen 3: centre lines and dimensions, 0.25 mm
  for pen in $(seq 4 24); do text+="$(entry "$(( (pen - 1) % pens + 1 ))" 300 0 0 0)"; done
  printf '%s' "$text"
}

{
  printf 'DRAVINOX_TOL_V1\n'
  printf "$(record 2 24)"
  printf "$(record 1 6)"
} > "$target/DRAVINOX.PEN"

size=$(wc -c < "$target/DRAVINOX.PEN")
if [ "$size" -ne 320 ]; then
  echo "make_examples: DRAVINOX.PEN has $size bytes, expected 320" >&2
  exit 1
fi
