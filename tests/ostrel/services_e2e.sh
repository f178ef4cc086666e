#!/bin/bash
# End to end: the real ostrel under Xvfb against gkt4100-sim on a
# pseudo-terminal named in DORIzuv.cfg's tail. The services thread must
# identify the controller on every pass and, once input 3 is chosen in the
# tree with the keyboard, read that input. Screenshots go to OUT.
#   services_e2e.sh OSTREL SIM OUT
set -uo pipefail
ostrel=$1 sim=$2 out=$3
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
rm -rf "$out" && mkdir -p "$out/work" "$out/runtime" && chmod 700 "$out/runtime"
cd "$out" || exit 1
fail() { echo "FAIL: $*" >&2; exit 1; }
export XDG_RUNTIME_DIR="$out/runtime"

e2e_start_sim "$sim" --link "$out/ttyGKT" --pace --firmware QN.02.03 --state 3 --input 3=200 --log "$out/sim.log"
# The settings file names the simulator's port in its tail.
e2e_settings ostrel "$simport" work/DORIzuv.cfg
e2e_start_xvfb
e2e_start_program ostrel work "$ostrel"
ostrel_pid=$programpid
e2e_window "Программатор GSM" 15 || fail "no ostrel window"
wid=$win

# The status bar: firmware and state text after a few passes.
wait_for 10 grep -q "identify" "$out/sim.log" || fail "the services thread did not identify the controller"
sleep 2
import -window root "$out/status.png"

# Input 3 is tree index 16: click the root node, then go down with the keys.
xdotool windowactivate --sync "$wid" 2>/dev/null || xdotool windowfocus --sync "$wid"
xdotool mousemove --window "$wid" 40 70 click 1
xdotool key --window "$wid" Home
for _ in $(seq 16); do xdotool key --window "$wid" Down; sleep 0.05; done
# input 3 is number 2: "3402" + checksum
wait_for 10 grep -q "3402CA" "$out/sim.log" || fail "input 3 was not read: $(tail -n3 "$out/sim.log")"
sleep 1.5
import -window root "$out/input3.png"

# Alt+F4 closes and saves within a second or so.
xdotool key --window "$wid" alt+F4
wait_for 5 bash -c "! kill -0 $ostrel_pid 2>/dev/null" || fail "ostrel did not close"
test -s work/default.cnt || fail "default.cnt not written"
echo "OK: screenshots $out/status.png $out/input3.png"
