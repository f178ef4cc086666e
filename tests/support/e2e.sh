# The start-up the end-to-end scripts share: a real program under Xvfb
# against gkt4100-sim on a pseudo-terminal. Sourced (bash) by each script,
# in the folder the script works in:
#
#   . "$(dirname "${BASH_SOURCE[0]}")/../support/e2e.sh"
#   e2e_require Xvfb xdotool        # missing: FAIL, or SKIP (77) with --skip
#   e2e_start_xvfb                  # DISPLAY; a real X window (xcb)
#   e2e_start_sim "$sim" --link "$PWD/tty" --log sim.log   # simpid, simport
#   e2e_settings ostrel "$simport" app/DORIzuv.cfg          # or vokalo ... vkl.cfg
#   e2e_start_program ostrel app "$ostrel"                  # programpid; ostrel.out, ostrel.err
#   e2e_window "^Программатор GSM контроллера GKT4100$" 20  # win
#
# fail (overridable) reports and ends the script. Every process started here
# is ended by its pid when the script exits, the last started first: TERM,
# then KILL after 5 s; a process the script has already waited for is left
# alone.

fail() { echo "FAIL: $*"; exit 1; }

e2e_pids=()
# The script's own running child (not yet waited for).
e2e_child() {
    local p
    for p in $(jobs -p); do [ "$p" = "$1" ] && return 0; done
    return 1
}
e2e_stop_pid() { # pid
    [ -n "$1" ] && e2e_child "$1" || return 0
    kill -TERM "$1" 2> /dev/null
    for _ in $(seq 50); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
    kill -KILL "$1" 2> /dev/null
    wait "$1" 2> /dev/null
}
e2e_cleanup() {
    local i
    for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do e2e_stop_pid "${e2e_pids[$i]}"; done
}
trap e2e_cleanup EXIT

# Waits up to $1 seconds for the command in the other arguments to succeed.
wait_for() {
    local limit=$1
    shift
    for _ in $(seq $((limit * 10))); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

e2e_require() { # [--skip] tool...
    local skip=
    [ "${1:-}" = --skip ] && skip=1 && shift
    for tool in "$@"; do
        command -v "$tool" > /dev/null && continue
        [ -n "$skip" ] && { echo "SKIP: $tool is missing (scripts/setup installs it)"; exit 77; }
        fail "$tool is missing (scripts/setup installs it)"
    done
}

# Xvfb picks a free display itself and names it: choosing a number by the
# files in /tmp races with other tests starting their own Xvfb.
e2e_start_xvfb() {
    # A display number of its own, picked at random far above the ones a
    # desktop and xvfb-run use: a server that chose the lowest free number
    # could take one another test's server has just given up, whose last
    # steps of ending then remove the new server's socket.
    local n pid tries
    for tries in 1 2 3 4 5 6 7 8; do
        n=$((200 + RANDOM % 3800))
        [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset > xvfb.log 2>&1 &
        pid=$!
        if e2e_display_up "$n" "$pid"; then
            e2e_pids+=("$pid")
            export DISPLAY=":$n"
            # A real X window, whatever platform the test runner chose for the others.
            export QT_QPA_PLATFORM=xcb
            return 0
        fi
        kill "$pid" 2> /dev/null
        wait "$pid" 2> /dev/null
    done
    fail "Xvfb did not start: $(cat xvfb.log)"
}
# True once the server started as PID answers on display N (within 10 s);
# false at once when it has ended (the number was taken meanwhile).
e2e_display_up() {
    for _ in $(seq 100); do
        kill -0 "$2" 2> /dev/null || return 1
        DISPLAY=":$1" xdotool getmouselocation > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Starts the simulator with the arguments; sets simpid and simport (the link
# given with --link, else the pseudo-terminal it printed). Output in sim.out,
# errors in sim.err.
e2e_start_sim() { # sim args...
    local sim=$1 link= previous=
    shift
    for arg in "$@"; do
        [ "$previous" = --link ] && link=$arg
        previous=$arg
    done
    rm -f sim.out
    "$sim" "$@" > sim.out 2> sim.err &
    simpid=$!
    e2e_pids+=($simpid)
    wait_for 10 test -s sim.out || fail "the simulator did not start: $(cat sim.err)"
    simport=$(head -1 sim.out)
    if [ -n "$link" ]; then
        wait_for 10 test -L "$link" || fail "the simulator did not link $link: $(cat sim.err)"
        simport=$link
    fi
}
# Ends the simulator as a user would (it saves its memory files).
e2e_stop_sim() {
    e2e_stop_pid "$simpid"
    simpid=
}

# A program's settings file naming port: the fixed bytes (port number 2 and
# the magic number), then the tail with the full name.
e2e_settings() { # ostrel|vokalo port file
    local head
    case $1 in
    ostrel) head='[DORIzuvCfg]\x02\x85\x42\xb8\x20' ;;
    vokalo) head='[VokaloCfg]\x02\x12\xb9\xf5\x58' ;;
    *) fail "no settings file for $1" ;;
    esac
    local n
    n=$(printf %s "$2" | LC_ALL=C wc -c)
    { printf "$head"'\x00PORT'; printf "\\x$(printf %02x "$n")"; printf %s "$2"; } > "$3"
}

# Starts a program in a folder; sets programpid. Output added to NAME.out
# and NAME.err in the current folder (a program started again adds to them).
e2e_start_program() { # name folder program
    local tries
    for tries in 1 2 3; do
        (cd "$2" && exec "$3") >> "$1.out" 2>> "$1.err" &
        programpid=$!
        e2e_pids+=($programpid)
        # Until it shows a window (or ends for a reason of its own): a start
        # the display refused is made again. Under many servers starting and
        # ending side by side, a connection to a display that has answered
        # can still be refused once.
        for _ in $(seq 150); do
            xdotool search --pid "$programpid" > /dev/null 2>&1 && return 0
            kill -0 "$programpid" 2> /dev/null || break
            sleep 0.1
        done
        kill -0 "$programpid" 2> /dev/null && return 0
        grep -q "could not connect to display" "$1.err" 2> /dev/null || return 0
        echo "e2e: $1 could not connect to $DISPLAY, started again" >> "$1.err"
        sed -i 's/could not connect to display/(refused display)/' "$1.err"
    done
}

# Waits up to $2 seconds for a visible window whose title matches $1; sets win.
e2e_find_window() { xdotool search --onlyvisible --name "$1" 2> /dev/null | head -1; }
e2e_window() { # title seconds
    win=
    for _ in $(seq $(($2 * 10))); do
        win=$(e2e_find_window "$1")
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    return 1
}
