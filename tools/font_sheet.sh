#!/bin/bash
# Picture check of the stroke font: writes an HP-GL page that labels every character of code
# page 866 from 20h to FFh (one row per 16 codes, headed by its code), and a few boxes of
# box-drawing characters over several label lines; converts it with dravinox itself (HP 75xx
# to HP 75xx, text vectorizing YES, so every glyph is drawn as strokes by our vectorizer), and
# renders the result to PNG with hp2xx.
#
#   tools/font_sheet.sh [dravinox binary] [output directory]
#
# Leaves FONT.HPG (the labels), FONT.PLT (the strokes) and font_sheet.png in the directory.
set -euo pipefail

binary=$(realpath "${1:-build/dravinox}")
out_dir=$(realpath -m "${2:-font_sheet}")
mkdir -p "$out_dir"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# English, disk output, HP 75xx in and out, absolute coordinates, no optimization, text
# vectorizing YES, record length 0, metric A3.
cat > DRAVINOX.CFG <<'EOF'
DXCFG_V1 0 0 1 2 2 1 0 2 0 1 0 0 1 2 3 0 1 1 1 0 1 0
SCH SCH
HP HPN
HP HPN
AP APN
AP APN
CIL CIN
DMP DMP
EOF

# Pen table for HP 75xx to HP 75xx: input pen n draws with output pen n, 0.3 mm.
{
    printf 'DRAVINOX_TOL_V1\n\002\002'
    printf '\377\000\000\000\000\000'
    for pen in $(seq 1 24); do printf "\\x$(printf %02x "$pen")\x2c\x01\000\000\000"; done
} > DRAVINOX.PEN

etx=$'\003'
{
    printf 'IN;SP1;SI0.35,0.5;'
    y=3900
    for high in 2 3 4 5 6 7 8 9 A B C D E F; do
        printf 'PA-5600,%d;LB%s0:%s' "$y" "$high" "$etx"
        printf 'PA-4800,%d;LB' "$y"
        for low in 0 1 2 3 4 5 6 7 8 9 A B C D E F; do
            # shellcheck disable=SC2059
            printf "\\x$high$low "
        done
        printf '%s' "$etx"
        y=$((y - 560))
    done
    # Boxes: single, double and mixed lines over label lines joined by CR LF.
    cr_lf=$'\r\n'
    box() { printf 'PA%d,%d;LB' "$1" "$2"; shift 2; local first=1; for line in "$@"; do
        [ $first = 1 ] || printf '%s' "$cr_lf"; first=0; printf "$line"; done; printf '%s' "$etx"; }
    box 2600 3900 '\xDA\xC4\xC4\xC2\xC4\xC4\xBF' '\xB3AB\xB3CD\xB3' '\xC3\xC4\xC4\xC5\xC4\xC4\xB4' \
        '\xB3EF\xB3GH\xB3' '\xC0\xC4\xC4\xC1\xC4\xC4\xD9'
    box 2600 1500 '\xC9\xCD\xCD\xCB\xCD\xCD\xBB' '\xBA12\xBA34\xBA' '\xCC\xCD\xCD\xCE\xCD\xCD\xB9' \
        '\xBA56\xBA78\xBA' '\xC8\xCD\xCD\xCA\xCD\xCD\xBC'
    box 2600 -900 '\xD5\xCD\xD1\xCD\xB8 \xD6\xC4\xD2\xC4\xB7' '\xB3 \xB3 \xB3 \xBA \xBA \xBA' \
        '\xC6\xCD\xD8\xCD\xB5 \xC7\xC4\xD7\xC4\xB6' '\xD4\xCD\xCF\xCD\xBE \xD3\xC4\xD0\xC4\xBD'
    box 2600 -3000 '\xB0\xB0\xB1\xB1\xB2\xB2\xDB\xDB' '\xDC\xDC\xDD\xDE\xDF\xDF\xFE\xFE'
    printf 'PU;SP;'
} > FONT.HPG

printf 'Y\nY\nY\nY\n' | "$binary" FONT.HPG FONT.PLT > run.log || { cat run.log; exit 1; }
hp2xx -q -m png -d 150 -f font_sheet.png FONT.PLT
cp FONT.HPG FONT.PLT font_sheet.png "$out_dir/"
echo "font sheet: $out_dir/font_sheet.png"
