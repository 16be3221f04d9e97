#!/usr/bin/env bash
# Regenerates the label fixtures under tests/hpgl/fixtures/ with the installed GNU plotutils.
# The tests read the committed files; run this only to refresh them (then check that the
# HpglLabelFiles tests still pass).
set -euo pipefail
cd "$(dirname "$0")/../tests/hpgl/fixtures"

# plotfont in HP-GL (not HP-GL/2): a grid of the plotter's own stick font, one LB per
# character with relative direction and size (DR, SR) and an alternate set (CA), under user
# scaling (IP, SC); the grid and its numbers are strokes.
HPGL_VERSION=1 plotfont -T hpgl Stick > plotutils_stick_font.hpgl
