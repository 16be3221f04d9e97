#!/usr/bin/env python3
"""Writes large HP-GL drawings for the conversion benchmarks.

Kinds:
  polyline  long polylines (random walks), one PD with many pairs each
  strokes   short strokes: PU x,y;PD x,y; per element
  arcs      arcs (AA) and circles (CI) between short moves
  mixed     all of the above, with several pens (and labels with --labels)

--pens N changes the pen before every polyline, through pens 1 to N, as a drawing with a colour
per curve does; --labels F makes about that fraction of the mixed elements labels.

The drawing stays inside the HP 75xx A4 hard-clip area (+-5400 by +-3750 plotter units) so that
a conversion with the window as in the input file changes no coordinate. Output is
deterministic for a given seed.

  gen_hpgl.py --kind polyline --megabytes 12 > big.hpgl
  gen_hpgl.py --kind strokes --elements 500000 > strokes.hpgl
"""
import argparse
import random
import sys

X_LIMIT = 5400
Y_LIMIT = 3750


def clamp(value, limit):
    return max(-limit, min(limit, value))


class Writer:
    def __init__(self, out, target_bytes, elements):
        self.out = out
        self.parts = []
        self.size = 0
        self.target_bytes = target_bytes
        self.elements = elements
        self.count = 0

    def put(self, text):
        self.parts.append(text)
        self.size += len(text)
        if len(self.parts) >= 4096:
            self.flush()

    def flush(self):
        self.out.write("".join(self.parts))
        self.parts = []

    def done(self):
        if self.target_bytes and self.size >= self.target_bytes:
            return True
        return bool(self.elements) and self.count >= self.elements


def polyline(w, rng, points):
    x, y = rng.randint(-X_LIMIT, X_LIMIT), rng.randint(-Y_LIMIT, Y_LIMIT)
    w.put("PU%d,%d;PD" % (x, y))
    pairs = []
    for _ in range(points):
        x = clamp(x + rng.randint(-40, 40), X_LIMIT)
        y = clamp(y + rng.randint(-40, 40), Y_LIMIT)
        pairs.append("%d,%d" % (x, y))
    w.put(",".join(pairs) + ";\n")
    w.count += 1


def stroke(w, rng):
    x, y = rng.randint(-X_LIMIT, X_LIMIT), rng.randint(-Y_LIMIT, Y_LIMIT)
    x2 = clamp(x + rng.randint(-60, 60), X_LIMIT)
    y2 = clamp(y + rng.randint(-60, 60), Y_LIMIT)
    w.put("PU%d,%d;PD%d,%d;\n" % (x, y, x2, y2))
    w.count += 1


def label(w, rng):
    # Twelve characters of the default size take about 2100 plotter units.
    x, y = rng.randint(-X_LIMIT + 200, X_LIMIT - 2500), rng.randint(-Y_LIMIT + 200, Y_LIMIT - 300)
    text = "".join(rng.choice("ABCDEFGHJKLMNPRSTUVWXYZ0123456789-.") for _ in range(rng.randint(2, 12)))
    w.put("PU%d,%d;LB%s\x03\n" % (x, y, text))
    w.count += 1


def arc_or_circle(w, rng):
    radius = rng.randint(5, 300)
    x = rng.randint(-X_LIMIT + radius, X_LIMIT - radius)
    y = rng.randint(-Y_LIMIT + radius, Y_LIMIT - radius)
    if rng.random() < 0.5:
        w.put("PU%d,%d;CI%d;\n" % (x, y, radius))
    else:
        sweep = rng.choice([45, 90, -90, 135.5, 180, -270])
        w.put("PU%d,%d;PD;AA%d,%d,%s;PU;\n" % (x + radius, y, x, y, sweep))
    w.count += 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kind", choices=["polyline", "strokes", "arcs", "mixed"], default="polyline")
    parser.add_argument("--megabytes", type=float, default=0, help="stop at about this size")
    parser.add_argument("--elements", type=int, default=0, help="stop after this many elements")
    parser.add_argument("--points", type=int, default=1000, help="points per polyline")
    parser.add_argument("--seed", type=int, default=7252)
    parser.add_argument("--pens", type=int, default=1, help="polyline: a pen change before each one, pens 1 to N")
    parser.add_argument("--labels", type=float, default=0, help="mixed: fraction of elements that are labels")
    args = parser.parse_args()
    if not args.megabytes and not args.elements:
        args.megabytes = 12

    rng = random.Random(args.seed)
    w = Writer(sys.stdout, int(args.megabytes * 1024 * 1024), args.elements)
    w.put("IN;SP1;LT;\n")
    pen = 1
    while not w.done():
        if args.kind == "polyline":
            if args.pens > 1:
                w.put("SP%d;" % (w.count % args.pens + 1))
            polyline(w, rng, args.points)
        elif args.kind == "strokes":
            stroke(w, rng)
        elif args.kind == "arcs":
            arc_or_circle(w, rng)
        else:
            if w.count % 1000 == 0:
                pen = pen % 8 + 1
                w.put("SP%d;" % pen)
            if args.labels and rng.random() < args.labels:
                label(w, rng)
                continue
            choice = rng.random()
            if choice < 0.2:
                polyline(w, rng, rng.randint(5, 40))
            elif choice < 0.8:
                stroke(w, rng)
            else:
                arc_or_circle(w, rng)
    w.put("PU;SP;\n")
    w.flush()


if __name__ == "__main__":
    main()
