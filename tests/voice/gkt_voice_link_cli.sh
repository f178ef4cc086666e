#!/usr/bin/env bash
# gkt voice-program, voice-read and voice-compare against gkt4100-sim on a
# pseudo-terminal.
set -u
gkt=$1
sim=$2
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail=0
# On a failure the last command's output is shown: the exchanges run against
# real time-outs, so a machine loaded far beyond its cores can miss one.
check() { if ! eval "$2"; then echo "FAIL: $1"; sed 's/^/    /' out.txt 2>/dev/null; fail=1; fi; }

simpid=
start_sim() {
  stop_sim
  rm -f sim.out # the new simulator's output, not the last one's
  "$sim" "$@" > sim.out 2> sim.err &
  simpid=$!
  for _ in $(seq 100); do
    [ -s sim.out ] && [ "$(wc -l < sim.out)" -ge 1 ] && break
    sleep 0.05
  done
  port=$(head -1 sim.out)
}
stop_sim() {
  if [ -n "$simpid" ]; then
    kill "$simpid" 2>/dev/null
    wait "$simpid" 2>/dev/null
    simpid=
  fi
}
trap stop_sim EXIT

python3 - <<'PY'
import math, struct
data = b''.join(struct.pack('<h', int(9000 * math.sin(2 * math.pi * 300 * i / 8000))) for i in range(20000))
fmt = struct.pack('<HHIIHH', 1, 1, 8000, 16000, 2, 16)
body = b'WAVEfmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(data)) + data
open('tone.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
PY
"$gkt" vce new v.vce
"$gkt" vce import v.vce 0 tone.wav > /dev/null
"$gkt" vce import v.vce 34 tone.wav > /dev/null
"$gkt" vce new empty.vce

start_sim --memory2 mem2.bin
check "simulator started" '[ -n "$port" ]'
"$gkt" --port "$port" voice-program v.vce > out.txt 2>&1; rc=$?
check "program exits 0" '[ $rc -eq 0 ]'
check "program statuses" '[ "$(grep -v "^ " out.txt)" = "$(printf "%s\n" "Идентификация..." "Программирование голосовых сообщений..." "Чтение голосовых сообщений..." "Программирование завершено успешно")" ]'
check "progress to the end" 'grep -qx "  539648/539648" out.txt'
"$gkt" --port "$port" voice-compare v.vce > out.txt 2>&1
check "compare equal exits 0" '[ $? -eq 0 ] && grep -qx "Сообщеня контроллера аналогичны текущим" out.txt'
"$gkt" --port "$port" voice-compare empty.vce > out.txt 2>&1
check "compare different exits 1" '[ $? -eq 1 ] && grep -qx "Сообщеня контроллера отличаются от текущих" out.txt'
"$gkt" --port "$port" voice-read back.vce > out.txt 2>&1
check "read exits 0" '[ $? -eq 0 ] && grep -qx "Голосовые сообщения считаны" out.txt'
check "read gives the programmed file" 'cmp -s back.vce v.vce'
"$gkt" --port "$port" voice-program empty.vce --no-verify > out.txt 2>&1
check "unverified exits 0" '[ $? -eq 0 ] && tail -1 out.txt | grep -qx "Программирование завершено без проверки"'
check "unverified reads nothing back" '! grep -q "Чтение" out.txt'
stop_sim
check "memory saved by the simulator" '[ "$(stat -c %s mem2.bin)" = 540672 ]'

start_sim --refuse-write 1 --refuse-memory 2
cp v.vce keep.vce
"$gkt" --port "$port" voice-program v.vce > out.txt 2>&1
check "refused chunk exits 1" '[ $? -eq 1 ] && tail -1 out.txt | grep -qx "Ошибка передачи данных"'
stop_sim

start_sim --firmware " K.01.00" --fail-chunk 2
"$gkt" --port "$port" voice-read v.vce > out.txt 2>&1
check "unanswered chunk exits 1" '[ $? -eq 1 ] && tail -1 out.txt | grep -qx "Ошибка передачи данных"'
check "failed read leaves the file" 'cmp -s v.vce keep.vce'
stop_sim

# Ctrl-C and SIGTERM stop a transfer between two exchanges. The runs go in
# the background with job control on: without it a shell starts background
# commands with Ctrl-C ignored, and gkt leaves an ignored signal ignored.
gktpid=
run_bg() { set -m; "$gkt" "$@" > out.txt 2> err.txt & gktpid=$!; set +m; }
wait_for_line() { # text: waits until a line of out.txt begins with it
  for _ in $(seq 400); do grep -q "^$1" out.txt && return 0; sleep 0.05; done
  return 1
}
"$gkt" cnt new a.cnt
start_sim --pace
run_bg --port "$port" voice-program v.vce
check "paced programming begins" 'wait_for_line "Программирование голосовых"'
sleep 1
kill -INT $gktpid; sent=$(date +%s%N)
wait $gktpid; rc=$?; ms=$(( ($(date +%s%N) - sent) / 1000000 ))
check "Ctrl-C exits 130" '[ $rc -eq 130 ]'
check "Ctrl-C message" '[ "$(tail -1 out.txt)" = "Передача данных прервана пользователем" ]'
check "Ctrl-C stops after the chunk in progress ($ms ms)" '[ $ms -lt 3000 ] && ! grep -q "^Чтение" out.txt'
# The controller leaves its fast mode once the line is quiet (2 s) and then
# answers as before.
sleep 2.5
"$gkt" --port "$port" identify > out.txt 2>&1; rc=$?
check "controller answers after an interrupted voice run" '[ $rc -eq 0 ] && grep -q "^прошивка" out.txt'
run_bg --port "$port" program a.cnt
check "paced configuration programming begins" 'wait_for_line "Программирование \\["'
kill -TERM $gktpid
wait $gktpid; rc=$?
check "SIGTERM exits 143" '[ $rc -eq 143 ]'
check "SIGTERM message" '[ "$(tail -1 out.txt)" = "Передача данных прервана пользователем" ]'
check "SIGTERM stopped the configuration run" '! grep -q "^Чтение конфигурации" out.txt'
"$gkt" --port "$port" identify > out.txt 2>&1
check "controller answers after an interrupted configuration run" '[ $? -eq 0 ]'
stop_sim
# A second Ctrl-C does not wait for the exchange in progress: against a
# controller that never answers, the identification alone lasts about a second.
start_sim --no-reply
run_bg --port "$port" voice-read x.vce
check "identification begins" 'wait_for_line "Идентификация"'
kill -INT $gktpid; sleep 0.3; kill -INT $gktpid
wait $gktpid; rc=$?
check "second Ctrl-C ends at once" '[ $rc -eq 130 ] && [ "$(cat out.txt)" = "Идентификация..." ]'
stop_sim

"$gkt" --port "$work/no-such-port" voice-read x.vce > out.txt 2> err.txt
check "missing port exits 1" '[ $? -eq 1 ] && grep -qx "Указанный COM порт не найден" out.txt'
check "no file written" '[ ! -e x.vce ]'
"$gkt" voice-read x.vce 2> /dev/null
check "no port is a usage error" '[ $? -eq 2 ]'
"$gkt" --port "$work/p" voice-program missing.vce 2> err.txt
check "missing file exits 2" '[ $? -eq 2 ] && grep -q "Невозможно открыть файл" err.txt'
"$gkt" --port "$work/p" voice-program v.vce --verify 2> /dev/null
check "unknown option exits 2" '[ $? -eq 2 ]'
exit $fail
