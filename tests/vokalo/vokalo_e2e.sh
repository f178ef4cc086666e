#!/usr/bin/env bash
# The real vokalo under Xvfb against gkt4100-sim on a pseudo-terminal, driven
# with xdotool as a user would: a phrase imported from a WAV file, programmed
# with verification, the window emptied, the controller read back, the
# window closed; the working file then holds the phrase again.
#   vokalo_e2e.sh VOKALO SIM GKT WORKDIR
set -u
vokalo=$1
sim=$2
gkt=$3
work=$4
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
rm -rf "$work" && mkdir -p "$work/home" && cd "$work" || exit 1
work=$PWD
fail() { echo "FAIL: $*"; [ -f vokalo.err ] && sed 's/^/    vokalo: /' vokalo.err; exit 1; }
e2e_require --skip Xvfb xdotool python3

# A phrase of 1.5 s.
python3 - <<'PY'
import math, struct
data = b''.join(struct.pack('<h', int(9000 * math.sin(2 * math.pi * 400 * i / 8000))) for i in range(12000))
fmt = struct.pack('<HHIIHH', 1, 1, 8000, 16000, 2, 16)
body = b'WAVEfmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(data)) + data
open('phrase.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY

e2e_start_sim "$sim" --link "$work/ttyGKT4100" --memory2 mem2.bin --log sim.log
# The settings file names the simulator's port in its tail.
e2e_settings vokalo "$simport" vkl.cfg
e2e_start_xvfb

export XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

window_shown() { [ -n "$(e2e_find_window "$1")" ]; }
window_gone() { [ -z "$(e2e_find_window "$1")" ]; }
# Places in the window (client coordinates; no window manager, no frame).
click() { xdotool mousemove --sync $((X + $1)) $((Y + $2)) click 1; sleep 0.3; }
NEW_X=16 ; TOOL_Y=37
PROGRAM_X=165 ; READ_X=315
OPEN_X=58 ; OPEN_Y=113

start_vokalo() {
  e2e_start_program vokalo . "$vokalo"
  vpid=$programpid
  e2e_window 'Программатор голосовых сообщений' 20 || fail "the window did not appear"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$win")" # X, Y
}
# Closes as the user does (Alt+F4); the working files are written.
close_vokalo() {
  for _ in 1 2 3; do
    xdotool windowfocus --sync "$win" 2>/dev/null
    xdotool key alt+F4 2>/dev/null
    wait_for 10 bash -c "! kill -0 $vpid 2>/dev/null" && break
  done
  kill -0 "$vpid" 2>/dev/null && fail "the window did not close"
  wait "$vpid" 2>/dev/null
}
# Samples of event 0 in the working file.
event0() { "$gkt" vce info default.vce | awk '$1 == "0" { print $2 }'; }

# Clicks a place until the window named $3 appears: a click that comes while
# the window is still busy with a dialog just closed is lost. Once the
# dialog is up, further clicks on the window are blocked by it.
click_until() {
  for _ in 1 2 3 4 5; do
    click "$1" "$2"
    wait_for 5 window_shown "$3" && return 0
  done
  return 1
}

# Runs a controller action and waits for its progress dialog to come and go.
transfer() {
  click_until "$1" $TOOL_Y 'Передача данных' || fail "no progress dialog for $2"
  wait_for 120 window_gone 'Передача данных' || fail "$2 did not end"
  sleep 0.5
}

start_vokalo
# Import the phrase into event 0 through the file dialog.
click_until $OPEN_X $OPEN_Y 'Открытие файла' || fail "no WAV open dialog"
sleep 0.5
xdotool type --delay 20 "$work/phrase.wav"
xdotool key Return
wait_for 10 window_gone 'Открытие файла' || fail "the WAV open dialog stayed"
sleep 0.5

transfer $PROGRAM_X "programming"
reads_after_program=$(grep -c 'raw-read2' sim.log)
[ "$reads_after_program" -eq 2249 ] || fail "programming was not verified ($reads_after_program chunks read back)"
writes=$(grep -c 'raw-write2' sim.log)
[ "$writes" -eq 2249 ] || fail "programming wrote $writes chunks"

# Clear the memory (twice: it asks nothing, and a lost click would leave
# the phrase there).
click $NEW_X $TOOL_Y
click $NEW_X $TOOL_Y
close_vokalo
[ "$(event0)" = 0 ] || fail "the window was not emptied (event 0: $(event0) samples)"

start_vokalo
transfer $READ_X "reading"
[ "$(grep -c 'raw-read2' sim.log)" -eq 4498 ] || fail "the read did not fetch the whole memory"
close_vokalo
[ "$(event0)" = 12000 ] || fail "event 0 holds $(event0) samples after the read, not the 12000 imported"
"$gkt" vce export default.vce 0 check.wav > /dev/null || fail "the phrase cannot be exported"
echo "PASS"
