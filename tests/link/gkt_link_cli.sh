#!/usr/bin/env bash
# gkt identify, program, read and compare against gkt4100-sim on a
# pseudo-terminal: the frames a program run sends, every fault with its
# message and exit status, and the opening errors.
set -u
gkt=$1
sim=$2
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
simpid=

start_sim() {
    # A fresh output file: the wait below must not see the previous simulator's.
    rm -f sim.out
    "$sim" --link ./port --log sim.log "$@" > sim.out 2> sim.err &
    simpid=$!
    for _ in $(seq 200); do [ -s sim.out ] && [ -L ./port ] && return 0; sleep 0.05; done
    echo "FAIL: the simulator did not start ($*)"; cat sim.err; fail=1
}
stop_sim() {
    kill -TERM "$simpid" 2>/dev/null
    wait "$simpid"
}
count() { grep -c " $1 " sim.log || true; }
# program a.cnt against a simulator started with the given fault options;
# leaves rc, out.txt and err.txt.
program_with() {
    start_sim "$@"
    "$gkt" --port ./port program a.cnt > out.txt 2> err.txt
    rc=$?
    stop_sim
}

"$gkt" cnt new a.cnt

# A whole program run, then compare and read.
start_sim --memory1 m1.bin --memory2 m2.bin
check "port path first" '[ "$(head -1 sim.out)" = "$(readlink ./port)" ]'
"$gkt" --port ./port --trace trace.txt program a.cnt > out.txt; rc=$?
check "program exits 0" '[ $rc -eq 0 ]'
check "program final message" '[ "$(tail -1 out.txt)" = "Программирование завершено успешно" ]'
check "step texts" 'grep -qx "Программирование \[4-й блок\] ..." out.txt && grep -qx "Чтение конфигурации \[1-й блок\] ..." out.txt'
check "progress" '[ "$(grep -cx "  256/256" out.txt)" = 8 ]'
check "1 identification" '[ "$(count identify)" = 1 ]'
check "57 memory-1 writes" '[ "$(count write1)" = 57 ]'
check "20 memory-2 writes" '[ "$(count write2)" = 20 ]'
check "write1 chunks" '[ "$(grep -c " write1 .*count=14 " sim.log)" = 54 ] && [ "$(grep -c " write1 .*count=4 " sim.log)" = 3 ]'
check "write2 chunks" '[ "$(grep -c " write2 .*count=13 " sim.log)" = 19 ] && grep -q " write2 code=12 address=759 count=9 " sim.log'
check "write1 addresses" 'grep -q " write1 code=11 address=0 count=14 " sim.log && grep -q " write1 code=11 address=764 count=4 " sim.log'
check "8 reads" '[ $(( $(count read1) + $(count read2) )) = 8 ]'
check "reads of 255 and 1" '[ "$(grep -c "count=255 " sim.log)" = 4 ] && grep -q " read2 code=02 address=767 count=1 " sim.log'
check "one 36CA" '[ "$(grep -c "text=36CA\\\\r" sim.log)" = 1 ] && [ "$(wc -l < sim.log)" = 87 ]'
check "trace" 'grep -q "> 32 31 44 46 0D$" trace.txt && grep -q "> 33 36 43 41 0D$" trace.txt'
check "trace closed once, at its end" '[ "$(grep -c " close$" trace.txt)" = 1 ] && tail -1 trace.txt | grep -q "^[0-9.]* close$"'
# A trace that cannot be written stops gkt before the controller is asked.
before=$(count identify)
"$gkt" --port ./port --trace /dev/full identify > out.txt 2> err.txt; rc=$?
check "trace on a full disk exits 2" '[ $rc -eq 2 ] && grep -q "^gkt: /dev/full: невозможно записать файл трассировки: " err.txt'
check "nothing sent without a trace" '[ "$(count identify)" = "$before" ]'
mkfifo fifo
timeout 10 "$gkt" --port ./port --trace fifo identify > out.txt 2> err.txt; rc=$?
check "trace to a FIFO nobody reads exits 2 at once" '[ $rc -eq 2 ] && grep -q "^gkt: fifo: невозможно записать файл трассировки: этот канал никто не читает" err.txt'
cat fifo > fifo.txt & reader=$!
timeout 10 "$gkt" --port ./port --trace fifo identify > out.txt 2> err.txt; rc=$?
wait $reader
check "trace to a FIFO with a reader" '[ $rc -eq 0 ] && grep -q "> 32 31 44 46 0D$" fifo.txt && tail -1 fifo.txt | grep -q " close$"'
"$gkt" --port ./port compare a.cnt > out.txt; rc=$?
check "compare after program matches" '[ $rc -eq 0 ] && [ "$(tail -1 out.txt)" = "Конфигурация контроллера соответствует текущей" ]'
"$gkt" --port ./port read b.cnt > out.txt; rc=$?
check "read exits 0" '[ $rc -eq 0 ] && [ "$(tail -1 out.txt)" = "Конфигурация считана" ]'
"$gkt" cnt diff a.cnt b.cnt > diff.txt
check "read equals program but the controller-owned byte" '[ "$(cat diff.txt)" = "settings.ControllerOwnedByte = 0 | 2" ]'
"$gkt" --port ./port identify > out.txt; rc=$?
check "identify" '[ $rc -eq 0 ] && grep -qx "прошивка \"QN.01.03\", состояние 4" out.txt'
# c.cnt: a.cnt with one settings byte changed and its check byte fixed.
python3 -c "
d = bytearray(open('a.cnt', 'rb').read()); d[35 + 40] ^= 1
x = 0
for b in d[35:35 + 256]: x ^= b
d[291] = (256 - x) % 256
open('c.cnt', 'wb').write(d)"
stop_sim
check "link removed at exit" '[ ! -e ./port ]'
check "memory files saved" '[ "$(stat -c %s m1.bin)" = 65536 ] && [ "$(stat -c %s m2.bin)" = 540672 ]'
start_sim --memory1 m1.bin --memory2 m2.bin
"$gkt" --port ./port compare a.cnt > out.txt; rc=$?
check "memory kept across runs" '[ $rc -eq 0 ]'
stop_sim

# Faults: each ends with its message and exit status 1.
program_with --no-reply
# The port is named by the device behind the link, its short name.
check "no controller" '[ $rc -eq 1 ] && tail -1 out.txt | grep -qx "Контроллер не найден на pts/[0-9]\+" && [ "$(count identify)" = 3 ]'
# A reply held as a USB adapter's latency timer holds it: the exchange waits
# for it (a lower bound only: a loaded machine is slower, never faster).
start_sim --reply-latency 100
start=$(date +%s%N)
"$gkt" --port ./port identify > out.txt; rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
check "reply latency held ($ms ms)" '[ $rc -eq 0 ] && [ $ms -ge 100 ] && [ "$(count identify)" = 1 ]'
stop_sim
program_with --firmware " E.02.03"
check "refused identifier" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Контроллер версии  E.02.03 не поддерживается" ] && [ "$(count write1)" = 0 ]'
start_sim --firmware " E.02.03"
"$gkt" --port ./port identify --voice > out.txt; rc=$?
check "voice list accepts it" '[ $rc -eq 0 ] && grep -qx "прошивка \" E.02.03\", состояние 4" out.txt'
stop_sim
# An identifier ending in a NUL, one with an escape character: each character
# that cannot be shown becomes one U+FFFD, and the messages stay whole.
start_sim --firmware 'QN.01.0\x00'
"$gkt" --port ./port identify > out.txt; rc=$?
check "identifier with a NUL" '[ $rc -eq 1 ] && grep -qx "Контроллер версии QN.01.0� не поддерживается" out.txt && grep -qx "прошивка \"QN.01.0�\", состояние 4" out.txt'
stop_sim
start_sim --firmware 'QN\x1B01.03'
"$gkt" --port ./port identify > out.txt; rc=$?
check "identifier with a control character" '[ $rc -eq 1 ] && grep -qx "Контроллер версии QN�01.03 не поддерживается" out.txt'
stop_sim
program_with --short-reply
check "short replies tried three times" '[ $rc -eq 1 ] && [ "$(count identify)" = 3 ] && tail -1 out.txt | grep -qx "Контроллер не найден на pts/[0-9]\+"'
program_with --short-reply 2
check "two short replies recovered" '[ $rc -eq 0 ] && [ "$(count identify)" = 3 ]'
program_with --bad-checksum --only-command 11
check "bad checksum" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Ошибка передачи данных" ] && [ "$(count write1)" = 1 ]'
program_with --wrong-echo --only-command 01
check "wrong echo" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Ошибка передачи данных" ]'
program_with --refuse-write 7 --refuse-memory 2
check "refused memory-2 write" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Ошибка передачи данных, код ошибки 7" ] && [ "$(count end-programming)" = 0 ]'
program_with --corrupt-data
check "block differs on read-back" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Ошибка в конфигурации контроллера" ] && [ "$(count write1)" = 19 ]'
program_with --fail-chunk 3
check "a chunk fails" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Ошибка передачи данных" ]'
start_sim --disconnect-after 20
start=$(date +%s%N)
timeout 20 "$gkt" --port ./port program a.cnt > out.txt 2> err.txt; rc=$?
ms=$(( ($(date +%s%N) - start) / 1000000 ))
wait "$simpid"
# The simulator closes its side after the 20th reply (the last write of block 1):
# whether that reply still reaches gkt depends on the scheduling, so the run
# ends in the write or in the read that follows, each with its message.
check "vanishing simulator" '[ $rc -eq 1 ] && grep -qx "Ошибка передачи данных1\?" <(tail -1 out.txt) && grep -q "потеряна" err.txt'
# About 0.4 s; the bound only tells a prompt end from a hang on a loaded machine.
check "vanishing ends without a hang ($ms ms)" '[ $ms -lt 10000 ]'
start_sim
"$gkt" --port ./port compare c.cnt > out.txt; rc=$?
check "compare finds a difference" '[ $rc -eq 1 ] && [ "$(tail -1 out.txt)" = "Конфигурация контроллера отличается от текущей" ]'
stop_sim

# The simulator's fast mode: a fast-mode read reply cut short is asked for
# again after its whole read time-out (1430 ms) and still answered; a
# configuration read right after the voice run finds the controller.
"$gkt" vce new v.vce > /dev/null
start_sim --short-reply 1 --only-command 02
"$gkt" --port ./port voice-read w.vce > out.txt 2> err.txt; rc=$?
check "short fast-mode reply asked again" '[ $rc -eq 0 ] && [ "$(grep -c " raw-read2 code=02 address=1024 " sim.log)" = 2 ]'
"$gkt" --port ./port read b.cnt > out.txt 2> err.txt; rc=$?
check "read right after a voice run" '[ $rc -eq 0 ] && [ "$(tail -1 out.txt)" = "Конфигурация считана" ]'
stop_sim

# Ports that cannot be opened.
"$gkt" --port /dev/no-such-gkt-port program a.cnt > out.txt 2> err.txt; rc=$?
check "missing port" '[ $rc -eq 1 ] && grep -q "не существует" err.txt && [ "$(cat out.txt)" = "Указанный COM порт не найден" ]'
# A port that exists but cannot be had gets one message, its cause, and no
# "not found" after it.
start_sim
# The lock is held as another copy holds it (opened without becoming
# anybody's controlling terminal).
python3 -c 'import fcntl, os, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOCTTY)
fcntl.flock(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
print("locked", flush=True)
time.sleep(60)' ./port > lock.out &
holder=$!
for _ in $(seq 100); do [ -s lock.out ] && break; sleep 0.05; done
"$gkt" --port ./port identify > out.txt 2> err.txt; rc=$?
kill "$holder"; wait "$holder" 2> /dev/null
check "busy port, one message" '[ $rc -eq 1 ] && grep -q "занят другой программой" err.txt && [ ! -s out.txt ]'
if [ "$(id -u)" != 0 ]; then
    chmod 000 "$(readlink ./port)"
    group=$(stat -c %G "$(readlink ./port)")
    "$gkt" --port ./port identify > out.txt 2> err.txt; rc=$?
    check "port without permission, one message" '[ $rc -eq 1 ] && grep -q "в группе $group " err.txt && [ ! -s out.txt ]'
fi
stop_sim

# Usage and file errors.
"$gkt" program a.cnt 2> /dev/null; check "no port is a usage error" '[ $? -eq 2 ]'
"$gkt" --port ./port program missing.cnt 2> err.txt; rc=$?
check "missing file" '[ $rc -eq 2 ] && grep -q "Невозможно открыть файл" err.txt'
"$gkt" --port ./port read 2> /dev/null; check "read needs a file" '[ $? -eq 2 ]'
"$gkt" identify --help | grep -q "gkt --port PORT"; check "help" '[ $? -eq 0 ]'
"$sim" --help | grep -q -- "--disconnect-after"; check "sim help" '[ $? -eq 0 ]'
"$sim" --reply-latency 2000 2> /dev/null; check "sim latency out of range" '[ $? -eq 2 ]'
"$gkt" ports > out.txt 2> err.txt; rc=$?
check "ports lists without failing" '[ $rc -eq 0 ] && ! grep -qv "	" out.txt'
"$gkt" ports --help | grep -q "by-id"; check "ports help" '[ $? -eq 0 ]'
"$sim" --bogus 2> /dev/null; check "sim usage error" '[ $? -eq 2 ]'
exit $fail
