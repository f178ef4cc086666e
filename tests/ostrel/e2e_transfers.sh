#!/usr/bin/env bash
# The real ostrel under Xvfb against gkt4100-sim on a pseudo-terminal, driven
# through its menus with the keyboard as a user would (xdotool):
#   1. program, read and compare from the "Контроллер" menu: the simulator's
#      saved memories hold exactly the working configuration, the read brings
#      it back, the compare reads all four blocks (it matched);
#   2. the COM port dialog switches to a controller that does not answer;
#      programming then fails; the settings file keeps the chosen port;
#   3. SIGTERM during programming stops the run between two exchanges and
#      the program ends, writing its working files.
# Usage: e2e_transfers.sh OSTREL GKT SIM WORKDIR [SCREENSHOT-DIR]
set -u
ostrel=$1
gkt=$2
sim=$3
work=$4
shots=${5:-}
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
rm -rf "$work" && mkdir -p "$work/app" "$work/rt" && cd "$work" || exit 1
chmod 700 rt
export XDG_RUNTIME_DIR=$work/rt
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
die() { echo "FAIL: $1"; exit 1; }

e2e_require Xvfb xdotool import python3
e2e_start_xvfb

start_sim() { # args...; sets simpid and simport
    rm -f sim.log
    e2e_start_sim "$sim" --log sim.log "$@"
}
stop_sim() { e2e_stop_sim; }

# The settings file names the port in its tail (any name outside COM1..COM8).
settings_for() { # port
    e2e_settings ostrel "$1" app/DORIzuv.cfg
}

start_ostrel() {
    e2e_start_program ostrel app "$ostrel"
    opid=$programpid
    e2e_window "^Программатор GSM контроллера GKT4100$" 20 ||
        die "ostrel's window did not appear: $(cat ostrel.out ostrel.err)"
    sleep 0.5
}
# Gives ostrel's window the keyboard (there is no window manager).
focus() { xdotool windowfocus --sync "$win" 2> /dev/null || xdotool windowfocus "$win"; sleep 0.2; }
# The menu bar by keyboard: Alt, then Right to the menu, Down into it, Down
# to the item, Enter.
menu_item() { # menu-index item-index
    focus
    xdotool key alt
    sleep 0.3
    for _ in $(seq "$1"); do xdotool key Right; done
    xdotool key Down
    for _ in $(seq "$2"); do xdotool key Down; done
    sleep 0.2
    xdotool key Return
}
FILE=0 SETTINGS=2 CONTROLLER=3 # Правка is menu 1
dialog_shown() { xdotool search --onlyvisible --name "^$1\$" > /dev/null 2>&1; }
wait_dialog() { # title seconds
    for _ in $(seq $(($2 * 10))); do dialog_shown "$1" && return 0; sleep 0.1; done
    return 1
}
wait_dialog_gone() { # title seconds
    for _ in $(seq $(($2 * 10))); do dialog_shown "$1" || return 0; sleep 0.1; done
    return 1
}
lines() { [ -f sim.log ] && wc -l < sim.log || echo 0; }
since() { tail -n +$(($1 + 1)) sim.log; }
count_since() { since "$1" | grep -c " $2 " || true; }
wait_log() { # pattern seconds
    for _ in $(seq $(($2 * 10))); do grep -q "$1" sim.log 2> /dev/null && return 0; sleep 0.1; done
    return 1
}
shot() { [ -n "$shots" ] && import -window root "$shots/$1"; }
ended() { # pid seconds
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2> /dev/null || return 0; sleep 0.1; done
    return 1
}
TRANSFER="Передача данных"

# The working configuration: the factory one with a byte changed in every
# block (check bytes mended), so that it is told apart from anything else.
"$gkt" cnt new app/default.cnt > /dev/null || die "gkt cnt new"
python3 - app/default.cnt << 'EOF'
import sys
d = bytearray(open(sys.argv[1], "rb").read())
for start, offset in ((35, 40), (292, 3), (549, 20), (806, 10)):
    d[start + offset] ^= 0x11
    x = 0
    for b in d[start:start + 256]:
        x ^= b
    d[start + 256] = (256 - x) % 256
open(sys.argv[1], "wb").write(d)
EOF
cp app/default.cnt programmed.cnt

# ---- 1. program, read, compare --------------------------------------------
start_sim --pace --memory1 m1.bin --memory2 m2.bin
settings_for "$simport"
start_ostrel

before=$(lines)
menu_item $CONTROLLER 0 # Программировать
check "program: the progress dialog" 'wait_dialog "$TRANSFER" 10'
sleep 3
shot ostrel-transfer-running.png
check "program: end of programming sent" 'wait_log "end-programming" 40'
sleep 0.3
shot ostrel-transfer-done.png
check "program: the dialog closes after the hold" 'wait_dialog_gone "$TRANSFER" 10'
check "program: 57 memory-1 writes, 20 memory-2 writes, 8 reads" \
    '[ "$(count_since $before write1)" = 57 ] && [ "$(count_since $before write2)" = 20 ] &&
     [ $(( $(count_since $before read1) + $(count_since $before read2) )) = 8 ]'

# The factory configuration on screen: only the read can bring the
# programmed one back.
menu_item $FILE 0 # Установить стандартную конфигурацию
sleep 0.5
before=$(lines)
menu_item $CONTROLLER 1 # Считать
check "read: the progress dialog" 'wait_dialog "$TRANSFER" 10'
check "read: the dialog closes" 'wait_dialog_gone "$TRANSFER" 40'
check "read: all four blocks read" '[ $(( $(count_since $before read1) + $(count_since $before read2) )) = 8 ]'

before=$(lines)
menu_item $CONTROLLER 2 # Сравнить
check "compare: the progress dialog" 'wait_dialog "$TRANSFER" 10'
check "compare: the dialog closes" 'wait_dialog_gone "$TRANSFER" 40'
# A compare that differs stops at the first block that differs.
check "compare: matched (all four blocks read, nothing written)" \
    '[ $(( $(count_since $before read1) + $(count_since $before read2) )) = 8 ] &&
     [ "$(count_since $before write1)" = 0 ]'

focus
xdotool key alt+F4
check "ostrel ends on Alt+F4" 'ended $opid 10'
wait "$opid" 2> /dev/null
opid=
stop_sim
check "the simulator saved its memories" '[ -s m1.bin ] && [ -s m2.bin ]'
# The controller holds exactly what was programmed, but its own byte.
check "the controller's memories hold the working configuration" 'python3 - programmed.cnt m1.bin m2.bin << "EOF"
import sys
cnt = open(sys.argv[1], "rb").read()
m1 = bytearray(open(sys.argv[2], "rb").read())
m2 = open(sys.argv[3], "rb").read()
settings, connections, keys, names = (bytearray(cnt[s:s + 256]) for s in (35, 292, 549, 806))
m1[109] = settings[109] = 0
ok = m1[0:256] == settings and m1[256:512] == names and m1[512:768] == connections and m2[512:768] == keys
sys.exit(0 if ok else 1)
EOF'
"$gkt" cnt diff programmed.cnt app/default.cnt > diff.txt
check "the read brought the configuration back (only the controller's byte differs)" \
    '[ -z "$(grep -v "^settings.ControllerOwnedByte = " diff.txt)" ]'

# ---- 2. the COM port dialog; a controller that does not answer --------------
start_sim --no-reply
start_ostrel # its settings name the first simulator's port, gone now
menu_item $SETTINGS 0 # COM порт...
check "the COM port dialog" 'wait_dialog "Выбор COM порта" 10'
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 20 "$simport"
sleep 0.3
shot ostrel-comport.png
xdotool key Return
check "OK opens the port and closes the dialog" 'wait_dialog_gone "Выбор COM порта" 10'
before=$(lines)
menu_item $CONTROLLER 0
check "program without a controller: the progress dialog" 'wait_dialog "$TRANSFER" 10'
check "program without a controller: three identification requests" \
    'for _ in $(seq 100); do [ "$(count_since $before identify)" = 3 ] && break; sleep 0.1; done;
     [ "$(count_since $before identify)" = 3 ]'
sleep 0.8
shot ostrel-transfer-failed.png
check "program without a controller: the dialog closes" 'wait_dialog_gone "$TRANSFER" 10'
check "nothing written" '[ "$(count_since $before write1)" = 0 ]'
focus
xdotool key alt+F4
check "ostrel ends" 'ended $opid 10'
wait "$opid" 2> /dev/null
opid=
check "the settings file keeps the chosen port" 'grep -qaF "$simport" app/DORIzuv.cfg'
stop_sim

# ---- 3. SIGTERM during programming -----------------------------------------
start_sim --pace
settings_for "$simport"
rm -f app/default.cnt
start_ostrel
menu_item $CONTROLLER 0
check "program: the progress dialog" 'wait_dialog "$TRANSFER" 10'
check "programming under way" 'wait_log " write1 " 10'
kill -TERM "$opid"
check "SIGTERM during a run ends ostrel within 5 s" 'ended $opid 5'
wait "$opid"
rc=$?
opid=
check "exit status 0" '[ $rc -eq 0 ]'
check "the working files were written" '[ "$(stat -c %s app/default.cnt)" = 1063 ] && [ -s app/DORIzuv.cfg ]'
sleep 0.5
check "the run stopped: no end of programming, no block 4" \
    '! grep -q "end-programming" sim.log && ! grep -q " write2 " sim.log'
stop_sim

exit $fail
