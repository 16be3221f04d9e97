#!/usr/bin/env bash
# Bytes per second of a plot sent straight to a plotter: the real program converts generated
# HP-GL drawings (HP 75xx to HP 75xx) to the simulated plotter on a pty (COM1, 9600 baud), every
# byte after its handshake, and the same drawing to disk for comparison. The pty has no line
# speed: the figure is the program's own cost per byte, far above any real serial line.
#
#   bench/plotter_port.sh [build directory] [megabytes...]
#   bench/plotter_port.sh build 1 4
#
# Needs python3 and the build's plotter_sim (built with the tests).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
shift || true
sizes=("$@")
if [ ${#sizes[@]} -eq 0 ]; then sizes=(1 4); fi
program="$build/dravinox"
simulator="$build/plotter_sim"
[ -x "$program" ] && [ -x "$simulator" ] || { echo "build dravinox and plotter_sim in $build first" >&2; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/dravinox-plotter-XXXXXX")"
simulator_pid=
trap '[ -n "$simulator_pid" ] && kill "$simulator_pid" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$here/../examples/DRAVINOX.PEN" DRAVINOX.PEN

configuration() {  # device: 0 Plotter, 1 Disk; record length 0
    printf 'DXCFG_V1 0 0 %s 2 2 1 0 2 0 1 0 0 1 0 3 0 1 1 1 0 1 0\r\n' "$1" >DRAVINOX.CFG
    printf 'SCH SCH\r\nHP HPN\r\nHP HPN\r\nAP P00\r\nAP P00\r\nCIL P00\r\nP00 P00\r\n' >>DRAVINOX.CFG
}

now() { date +%s.%N; }

for megabytes in "${sizes[@]}"; do
    python3 "$here/gen_hpgl.py" --kind polyline --megabytes "$megabytes" >DRAW.HP
    configuration 1
    rm -f DISK.HPN
    start=$(now)
    "$program" DRAW.HP DISK >/dev/null
    disk_seconds=$(echo "$(now) - $start" | bc)

    rm -f PLOTTER.LNK
    "$simulator" --link PLOTTER.LNK --record PLOTTER.REC --reply '-5435,-3800,5435,3800\r' &
    simulator_pid=$!
    while [ ! -f PLOTTER.LNK ]; do sleep 0.01; done
    configuration 0
    start=$(now)
    DRAVINOX_COM1="$(cat PLOTTER.LNK)" "$program" DRAW.HP >/dev/null
    plot_seconds=$(echo "$(now) - $start" | bc)
    kill "$simulator_pid"
    wait "$simulator_pid" || true
    simulator_pid=

    bytes=$(stat -c %s DISK.HPN)
    query=$(printf '\033.@1024;3:;IN;OH;' | wc -c)
    if cmp -s <(tail -c +$((query + 1)) PLOTTER.REC) DISK.HPN; then same="same bytes"; else same="BYTES DIFFER"; fi
    printf '%s MB drawing: %s bytes; disk %.2f s, plotter %.2f s, %.0f bytes/s through the pty (%s)\n' \
        "$megabytes" "$bytes" "$disk_seconds" "$plot_seconds" "$(echo "$bytes / $plot_seconds" | bc -l)" "$same"
done
