#!/usr/bin/env bash
# Regenerates the HP-GL files of other programs under tests/hpgl/fixtures/ with the installed
# gnuplot and GNU plotutils. The tests read the committed files; run this only to refresh them
# (then check the stroke comparisons in tests/hpgl/ still pass).
set -euo pipefail
cd "$(dirname "$0")/../tests/hpgl/fixtures"

# gnuplot: axes, tick labels, a dashed line, lines with points, several pens.
gnuplot <<'PLOT'
set terminal hpgl
set output "gnuplot_lines.hpgl"
set samples 40
plot [-6:6] sin(x) with lines dt 2, cos(x) with linespoints pt 1, x/10 with lines lt 3
PLOT

# gnuplot: a parametric curve without a key, one long polyline.
gnuplot <<'PLOT'
set terminal hpgl
set output "gnuplot_parametric.hpgl"
set parametric
set samples 120
unset key
plot [0:2*pi] sin(3*t), cos(2*t) with lines
PLOT

# plotutils graph: user scaling (IP, SC), a frame (EA), circles as symbols (CI).
printf '0 0\n1 1\n2 0\n3 3\n4 1\n' | HPGL_VERSION=1 graph -T hpgl -S 4 0.05 > plotutils_graph.hpgl

# plotutils graph in HP-GL 1.5: the same kind of plot with filled symbols, drawn as polygons
# (PM, EP, FP) and wedges (WG) that the HP 75xx commands do not have.
printf '0 0\n1 1\n2 0\n3 3\n4 1\n' | HPGL_VERSION=1.5 graph -T hpgl -S 16 0.05 -q 0.3 > plotutils_hpgl15.hpgl

# plotutils plot: a metafile with a polyline, a quarter arc (AA), a circle (CI) and a
# relative-looking zig-zag.
cat > arcs.meta <<'META'
#PLOT 2
o
e
j 0.001 0 0 0.001 0 0
$ 100 100
) 900 100
) 900 900
E
a 500 500 800 500 500 800
E
a 500 500 500 200 200 500
E
c 300 300 100
E
$ 100 800
) 200 900
) 300 800
) 400 900
E
x
META
HPGL_VERSION=1 plot -T hpgl arcs.meta > plotutils_arcs.hpgl
rm -f arcs.meta
ls -l
