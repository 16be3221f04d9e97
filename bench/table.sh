#!/usr/bin/env bash
# The whole performance table in one run, side by side with hp2xx and cat:
#   1. HP 75xx to HP 75xx, optimization NO, on a gnuplot surface of about 3 MB, 12 MB and
#      100 MB of polylines (a pen change before each polyline) and a mixed drawing (strokes,
#      polylines, arcs, circles and labels, 8 pens), against `hp2xx -m hpgl` and `cat`;
#   2. one and four million random short strokes with NO, Fast and Slow (the optimizer's cost
#      is a mode's time less the time of NO on the same file);
#   3. AP-7252A and CIL-5000 output of the 12 MB drawing against its HP-GL output;
#   4. peak memory of NO, Fast and Slow (maximum resident set size, /usr/bin/time -v).
# Every figure is the median of several runs with the smallest and largest run beside it;
# the runs of one table go round by round, one of each command per round and each round
# starting one command further on, so that the load of a shared machine falls on all of them
# alike. Ratios and differences are taken per round.
#
#   bench/table.sh [options] [build directory]    (default: build-rel, built Release)
#     --baseline [NAME=]PROGRAM   another dravinox (an earlier build) in the same rounds; may
#                          be given more than once (names baseline, baseline2, ... by default)
#     --runs N             rounds per table (default 5)
#     --gigabyte           also convert a 1 GB drawing once with NO and Fast (time, peak
#                          memory); needs about 4 GB free in the work directory
#     --quick              small drawings only (1 MB, 100 thousand strokes): a try of the script
#
# Needs python3, gnuplot, hp2xx and GNU time. Its files go to a temporary directory under
# $TMPDIR (or /tmp) that it removes at the end.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$source_dir/build-rel
baselines=()
runs=5
gigabyte=0
quick=0
while [ $# -gt 0 ]; do
  case $1 in
    --baseline)
      name=baseline
      if [ ${#baselines[@]} -gt 0 ]; then name=baseline$((${#baselines[@]} + 1)); fi
      path=$2
      case $2 in *=*) name=${2%%=*}; path=${2#*=} ;; esac
      baselines+=("$name=$(cd "$(dirname "$path")" && pwd)/$(basename "$path")")
      shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --gigabyte) gigabyte=1; shift ;;
    --quick) quick=1; shift ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) build_dir=$1; shift ;;
  esac
done
if [ ! -x "$build_dir/dravinox" ]; then
  cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build_dir" --target dravinox -j"$(nproc)" >/dev/null
fi
dravinox=$(cd "$build_dir" && pwd)/dravinox
for tool in python3 gnuplot hp2xx /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/dravinox-table-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

generate() { python3 "$source_dir/bench/gen_hpgl.py" "$@"; }
if [ $quick = 1 ]; then
  surface_samples=100; small_mb=1; large_mb=4; mixed_elements=20000; strokes=(100000 400000)
else
  surface_samples=345; small_mb=12; large_mb=100; mixed_elements=300000; strokes=(1000000 4000000)
fi
echo "== drawings (in $work)"
gnuplot -e "set terminal hpgl; set output 'RAW.HP'; set isosamples $surface_samples,$surface_samples;
            set samples $surface_samples,$surface_samples;
            splot [-3:3][-3:3] sin(x*x+y*y)*exp(-(x*x+y*y)/8)"
# gnuplot switches the plotter on and off with ESC . Y and ESC . Z; neither matters here.
python3 - <<'STRIP'
data = open("RAW.HP", "rb").read().replace(b"\x1b.Y", b"").replace(b"\x1b.Z", b"")
open("SURFACE.HP", "wb").write(data)
STRIP
rm RAW.HP
generate --kind polyline --megabytes $small_mb --pens 8 > POLY12.HP
generate --kind polyline --megabytes $large_mb --pens 8 > POLY100.HP
generate --kind mixed --elements $mixed_elements --labels 0.14 > MIXED.HP
generate --kind strokes --elements "${strokes[0]}" > STROKES1.HP
generate --kind strokes --elements "${strokes[1]}" > STROKES4.HP
ls -l ./*.HP

# Pen tables of HP 75xx input to HP 75xx (pen n to pen n), AP-7252A (pens 1-3) and CIL-5000
# (pens 1-4).
python3 - <<'PEN'
import struct
data = b"DRAVINOX_TOL_V1\n"
for out, pens in ((2, 24), (3, 3), (5, 4)):
    entries = [struct.pack("<bHBBB", -1, 0, 0, 0, 0)]
    for n in range(1, 25):
        entries.append(struct.pack("<bHBBB", (n - 1) % pens + 1, 0, 0, 0, 0))
    data += bytes([2, out]) + b"".join(entries)
open("DRAVINOX.PEN", "wb").write(data)
PEN

# One folder per setting, each with its configuration and pen table; the inputs are linked in.
# setting NAME OUTFORMAT COORDINATES UNITS OPTIMIZATION
setting() {
  mkdir -p "$1"
  cp DRAVINOX.PEN "$1/"
  for f in ./*.HP; do ln -sf "../$f" "$1/$f"; done
  printf 'DXCFG_V1 0 0 1 2 %s 1 %s %s 0 %s 1 80 1 2 3 0 1 1 1 0 1 0\r\n' "$2" "$3" "$4" "$5" > "$1/DRAVINOX.CFG"
  printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n' >> "$1/DRAVINOX.CFG"
}
setting no 2 0 2 1
setting fast 2 0 2 0
setting slow 2 0 2 2
setting ap 3 1 3 1
setting cil 5 1 5 1

export DRAVINOX_BIN=$dravinox DRAVINOX_BASELINES="${baselines[*]}" RUNS=$runs
python3 - <<'TABLE'
import os, statistics, subprocess, sys, time

dravinox = os.environ["DRAVINOX_BIN"]
baselines = [b.split("=", 1) for b in os.environ["DRAVINOX_BASELINES"].split()]
runs = int(os.environ["RUNS"])
programs = [("dravinox", dravinox)] + [(name, path) for name, path in baselines]
megabytes = {f: os.path.getsize(f) / 1e6 for f in os.listdir(".") if f.endswith(".HP")}

def run(argv, folder, output, stdout=None):
    """Wall time of one run, in seconds. The output is removed before, so nothing is asked."""
    target = os.path.join(folder, output)
    if os.path.exists(target):
        os.remove(target)
    out = open(os.path.join(folder, stdout), "wb") if stdout else subprocess.DEVNULL
    start = time.perf_counter()
    done = subprocess.run(argv, cwd=folder, stdin=subprocess.DEVNULL, stdout=out,
                          stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if stdout:
        out.close()
    if done.returncode != 0 or not os.path.exists(target):
        sys.exit("failed: %s in %s (status %d)" % (" ".join(argv), folder, done.returncode))
    return seconds

def rounds(commands):
    """commands: name -> (argv, folder, output, stdout). Returns name -> list of seconds."""
    times = {name: [] for name in commands}
    for name, c in commands.items():  # one run each first, not counted: caches warm
        run(*c)
    # Each round starts one command further on: the first after hp2xx (whose output the
    # system is still writing out) is not always the same program.
    names = list(commands)
    for r in range(runs):
        for name in names[r % len(names):] + names[:r % len(names)]:
            times[name].append(run(*commands[name]))
    return times

def figure(values, digits=3):
    values = sorted(values)
    return "%.*f [%.*f-%.*f]" % (digits, statistics.median(values), digits, values[0], digits, values[-1])

def per_round(a, b, op):
    return [op(x, y) for x, y in zip(a, b)]

print("\n== 1. HP 75xx -> HP 75xx, optimization NO: seconds, median [min-max] of %d runs" % runs)
header = "%-17s %7s  %-22s %7s  %-22s %-22s %-20s" % ("drawing", "MB", "dravinox", "MB/s", "hp2xx", "cat",
                                                      "hp2xx/dravinox")
for name, _ in baselines:
    header += "  %-22s %-20s" % (name, "hp2xx/" + name)
print(header)
for label, name in (("gnuplot surface", "SURFACE.HP"), ("polylines 12 MB", "POLY12.HP"),
                    ("polylines 100 MB", "POLY100.HP"), ("mixed drawing", "MIXED.HP")):
    commands = {p: ([path, name, "OUT.HPN"], "no", "OUT.HPN", None) for p, path in programs}
    commands["hp2xx"] = (["hp2xx", "-q", "-m", "hpgl", "-f", "OUT.HP2", name], "no", "OUT.HP2", None)
    commands["cat"] = (["cat", name], "no", "OUT.CAT", "OUT.CAT")
    t = rounds(commands)
    mb = megabytes[name]
    line = "%-17s %7.1f  %-22s %7.0f  %-22s %-22s %-20s" % (
        label, mb, figure(t["dravinox"]), mb / statistics.median(t["dravinox"]), figure(t["hp2xx"]),
        figure(t["cat"]), figure(per_round(t["hp2xx"], t["dravinox"], lambda a, b: a / b), 1))
    for name, _ in baselines:
        line += "  %-22s %-20s" % (figure(t[name]), figure(per_round(t["hp2xx"], t[name], lambda a, b: a / b), 1))
    print(line, flush=True)

print("\n== 2. random short strokes: seconds, median [min-max]; a mode less NO is taken per round")
growth = {}
for p, path in programs:
    print("-- %s" % p)
    print("%-9s %-22s %-22s %-22s %-22s %-22s %9s %9s" % ("elements", "NO", "Fast", "Slow", "Fast - NO",
                                                          "Slow - NO", "Fast us", "Slow us"))
    for name in ("STROKES1.HP", "STROKES4.HP"):
        elements = sum(1 for line in open(name) if line.startswith("PU") and "PD" in line)
        commands = {mode: ([path, name, "OUT.HPN"], mode, "OUT.HPN", None) for mode in ("no", "fast", "slow")}
        t = rounds(commands)
        fast = per_round(t["fast"], t["no"], lambda a, b: a - b)
        slow = per_round(t["slow"], t["no"], lambda a, b: a - b)
        growth.setdefault(p, []).append((statistics.median(fast), statistics.median(slow)))
        print("%-9d %-22s %-22s %-22s %-22s %-22s %9.2f %9.2f" % (
            elements, figure(t["no"]), figure(t["fast"]), figure(t["slow"]), figure(fast), figure(slow),
            statistics.median(fast) * 1e6 / elements, statistics.median(slow) * 1e6 / elements), flush=True)
    (f1, s1), (f4, s4) = growth[p]
    print("growth of the optimizer's cost from 1x to 4x the strokes: Fast %.2fx, Slow %.2fx "
          "(n log n: %.2fx)" % (f4 / f1, s4 / s1, 4 * 1.1))

print("\n== 3. the 12 MB polylines as AP-7252A and CIL-5000 against HP-GL: seconds, median [min-max]")
for p, path in programs:
    commands = {"HP-GL": ([path, "POLY12.HP", "OUT.HPN"], "no", "OUT.HPN", None),
                "AP-7252A": ([path, "POLY12.HP", "OUT.P00"], "ap", "OUT.P00", None),
                "CIL-5000": ([path, "POLY12.HP", "OUT.P00"], "cil", "OUT.P00", None)}
    t = rounds(commands)
    print("-- %s: HP-GL %s" % (p, figure(t["HP-GL"])))
    for fmt in ("AP-7252A", "CIL-5000"):
        print("   %-9s %-22s  %s x HP-GL" % (fmt, figure(t[fmt]),
                                            figure(per_round(t[fmt], t["HP-GL"], lambda a, b: a / b), 2)))

print("\n== 4. peak memory: maximum resident set size in MB (/usr/bin/time -v), one run each")
def peak(argv, folder, output):
    target = os.path.join(folder, output)
    if os.path.exists(target):
        os.remove(target)
    done = subprocess.run(["/usr/bin/time", "-v"] + argv, cwd=folder, stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in done.stderr.splitlines():
        if "Maximum resident set size" in line:
            return int(line.split(":")[1]) / 1024
    sys.exit("no figure from /usr/bin/time for %s" % argv)
print("%-10s %-18s %9s %9s %9s %16s" % ("program", "drawing", "NO", "Fast", "Slow", "Slow B/element"))
for p, path in programs:
    for name in ("STROKES1.HP", "STROKES4.HP", "POLY100.HP"):
        elements = sum(1 for line in open(name) if line.startswith("PU") and "PD" in line) \
            if name.startswith("STROKES") else 0
        figures = [peak([path, name, "OUT.HPN"], mode, "OUT.HPN") for mode in ("no", "fast", "slow")]
        per_element = "%.0f" % (figures[2] * 1024 * 1024 / elements) if elements else "-"
        print("%-10s %-18s %9.1f %9.1f %9.1f %16s" % (p, name, *figures, per_element), flush=True)
TABLE

if [ $gigabyte = 1 ]; then
  echo
  echo "== a 1 GB drawing (polylines, a pen change before each), NO and Fast, one run each"
  df -h "$work" | tail -1
  rm -f POLY100.HP STROKES4.HP
  generate --kind polyline --megabytes 1024 --pens 8 > GIGA.HP
  ls -l GIGA.HP
  for mode in no fast; do
    ln -sf ../GIGA.HP "$mode/GIGA.HP"
    rm -f "$mode/OUT.HPN"
    (cd "$mode" && /usr/bin/time -f "$mode: %e s, peak %M kB" "$dravinox" GIGA.HP OUT.HPN </dev/null >/dev/null)
    ls -l "$mode/OUT.HPN" | awk '{print "   output " $5 " bytes"}'
    rm -f "$mode/OUT.HPN"
  done
  rm -f GIGA.HP
fi
