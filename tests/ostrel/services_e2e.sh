#!/bin/bash
# End to end: the real ostrel under Xvfb against gkt4100-sim on a
# pseudo-terminal named in DORIzuv.cfg's tail. The services thread must
# identify the controller on every pass and, once input 3 is chosen in the
# tree with the keyboard, read that input. Screenshots go to OUT.
#   services_e2e.sh OSTREL SIM OUT
set -uo pipefail
ostrel=$1 sim=$2 out=$3
rm -rf "$out" && mkdir -p "$out/work" "$out/runtime" && chmod 700 "$out/runtime"
cd "$out"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() { # seconds command...
  local n=$(( $1 * 10 )); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}

port="$out/ttyGKT"
"$sim" --link "$port" --pace --firmware QN.02.03 --state 3 --input 3=200 --log "$out/sim.log" \
  > "$out/sim.out" 2>&1 &
pids+=($!)
wait_for 10 test -L "$port" || fail "the simulator did not start: $(cat "$out/sim.out")"

# The settings file: its fixed bytes (COM2), then the tail with the port.
n=$(printf %s "$port" | LC_ALL=C wc -c)
{ printf '[DORIzuvCfg]\x02\x85\x42\xb8\x20\x00PORT'; printf "\\x$(printf %02x "$n")"; printf %s "$port"; } \
  > work/DORIzuv.cfg

exec 3> "$out/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$out/xvfb.out" 2>&1 &
pids+=($!)
wait_for 10 test -s "$out/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$out/display")" XDG_RUNTIME_DIR="$out/runtime" QT_QPA_PLATFORM=xcb

(cd work && exec "$ostrel") > "$out/ostrel.out" 2>&1 &
ostrel_pid=$!
pids+=($ostrel_pid)
wid=$(timeout 15 xdotool search --sync --onlyvisible --name "Программатор GSM" | head -n1)
[ -n "$wid" ] || fail "no ostrel window"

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
