#!/usr/bin/env bash
# The real ostrel under Xvfb against gkt4100-sim on a pseudo-terminal: a
# telephone number typed on the first connection's page (the page not yet
# left), the program killed with SIGKILL 3 s later and started again. The
# recovery copy is offered; "Да" brings the number back, and a clean close
# writes it to default.cnt and removes the copy. A second round answers
# "Нет": the working configuration stays as it was. Every XDG folder is the
# test's own.
# Usage: recovery_e2e.sh OSTREL GKT SIM WORKDIR
set -u
ostrel=$1
gkt=$2
sim=$3
work=$4
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
rm -rf "$work" && mkdir -p "$work/app" "$work/rt" "$work/shots" && cd "$work" || exit 1
chmod 700 rt
export XDG_RUNTIME_DIR=$work/rt XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
die() { echo "FAIL: $1"; exit 1; }

e2e_require Xvfb xdotool import python3
e2e_start_xvfb
e2e_start_sim "$sim" --log sim.log
e2e_settings ostrel "$simport" app/DORIzuv.cfg
"$gkt" cnt new app/default.cnt > /dev/null || die "gkt cnt new"

TITLE="Программатор GSM контроллера GKT4100"
QUESTION="Восстановление конфигурации"
start_ostrel() {
    e2e_start_program ostrel app "$ostrel"
    opid=$programpid
    e2e_window "^$TITLE\$" 20 || die "ostrel's window did not appear: $(cat ostrel.out ostrel.err)"
    sleep 0.5
}
focus() { xdotool windowfocus --sync "$1" 2> /dev/null || xdotool windowfocus "$1"; sleep 0.2; }
shown() { xdotool search --onlyvisible --name "^$1\$" 2> /dev/null | head -1; }
wait_shown() { # title seconds
    for _ in $(seq $(($2 * 10))); do [ -n "$(shown "$1")" ] && return 0; sleep 0.1; done
    return 1
}
wait_gone() { # title seconds
    for _ in $(seq $(($2 * 10))); do [ -z "$(shown "$1")" ] && return 0; sleep 0.1; done
    return 1
}
ended() { # pid seconds
    for _ in $(seq $(($2 * 10))); do kill -0 "$1" 2> /dev/null || return 0; sleep 0.1; done
    return 1
}
phone_of() { "$gkt" cnt dump "$1" | grep -m1 '^connections\.Connection1\.Phone = ' | cut -d'"' -f2 | tr -d ' '; }
copies() { ls "$XDG_STATE_HOME"/gkt4100/ostrel/*.cnt 2> /dev/null; }

# Types a number on connection 1's page (tree index 2: the tree, Home, two
# Downs, then Tab into the number) and kills the program 3 s later.
type_and_kill() { # number
    focus "$win"
    xdotool mousemove --window "$win" 40 70 click 1
    xdotool key Home Down Down
    sleep 0.5
    xdotool key Tab
    sleep 0.2
    xdotool key ctrl+a Delete Home
    xdotool type --delay 30 "$1"
    sleep 3
    import -window root "shots/typed-$1.png"
    kill -KILL "$opid"
    wait "$opid" 2> /dev/null
    opid=
}

# --- round 1: "Да" -------------------------------------------------------
before=$(phone_of app/default.cnt)
start_ostrel
check "no question without a copy" '[ -z "$(shown "$QUESTION")" ]'
type_and_kill "+79161234567"
copy=$(copies)
check "one recovery copy after the kill" '[ $(echo "$copy" | grep -c .) -eq 1 ]'
check "the copy holds the number typed" '[ "$(phone_of "$copy")" = "+79161234567" ]'
check "default.cnt untouched by the kill" '[ "$(phone_of app/default.cnt)" = "$before" ]'

start_ostrel
wait_shown "$QUESTION" 10 || die "the recovery question did not appear: $(cat ostrel.out ostrel.err)"
import -window "$(shown "$QUESTION")" shots/question.png
focus "$(shown "$QUESTION")"
xdotool key Return # "Да" is the default button
check "Да closed the question" 'wait_gone "$QUESTION" 10'
focus "$win"
xdotool key alt+F4
ended "$opid" 10 || die "ostrel did not close"
opid=
check "Да: default.cnt holds the number again" '[ "$(phone_of app/default.cnt)" = "+79161234567" ]'
check "a clean close removes the copy" '[ -z "$(copies)" ]'

# --- round 2: "Нет" ------------------------------------------------------
start_ostrel
check "no question after a clean close" '[ -z "$(shown "$QUESTION")" ]'
type_and_kill "+74951112233"
check "the copy holds the second number" '[ "$(phone_of "$(copies)")" = "+74951112233" ]'
start_ostrel
wait_shown "$QUESTION" 10 || die "the recovery question did not appear the second time"
focus "$(shown "$QUESTION")"
xdotool key Escape # "Нет"
check "Нет closed the question" 'wait_gone "$QUESTION" 10'
check "Нет: the copy is discarded" '[ -z "$(copies)" ]'
focus "$win"
xdotool key alt+F4
ended "$opid" 10 || die "ostrel did not close"
opid=
check "Нет: the working configuration stays" '[ "$(phone_of app/default.cnt)" = "+79161234567" ]'

[ $fail -eq 0 ] && echo "OK: screenshots in $work/shots"
exit $fail
