#!/usr/bin/env bash
# gkt's transfer history against gkt4100-sim: program, read and compare each
# keep a copy (an equal copy only once), --no-history and failed runs keep
# none, and 'gkt history' lists them newest first; program --backup keeps the
# controller's configuration first. XDG_DATA_HOME is a folder of this test.
set -u
gkt=$1
sim=$2
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"
export XDG_DATA_HOME=$PWD/data
hist=$XDG_DATA_HOME/gkt4100/history
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }
simpid=
start_sim() {
    rm -f sim.out
    "$sim" --link ./port "$@" > sim.out 2> sim.err &
    simpid=$!
    for _ in $(seq 200); do [ -s sim.out ] && [ -L ./port ] && return 0; sleep 0.05; done
    echo "FAIL: the simulator did not start ($*)"; cat sim.err; fail=1
}
stop_sim() { kill -TERM "$simpid" 2>/dev/null; wait "$simpid"; }
copies() { ls "$hist" 2>/dev/null | grep -c "$1" || true; }

"$gkt" cnt new a.cnt
start_sim --memory1 m1.bin --memory2 m2.bin
"$gkt" --port ./port --no-history program a.cnt > /dev/null; rc=$?
check "program without history exits 0" '[ $rc -eq 0 ]'
check "no history kept" '[ ! -d "$hist" ] || [ "$(copies .cnt)" = 0 ]'
"$gkt" --port ./port program a.cnt > /dev/null
check "program keeps a copy" '[ "$(copies _program_)" = 1 ]'
check "the copy is what was written" 'cmp -s "$hist"/*_program_*.cnt a.cnt'
"$gkt" --port ./port read b.cnt > /dev/null
"$gkt" --port ./port compare b.cnt > /dev/null
check "read and compare of the same bytes keep one copy more" '[ "$(copies .cnt)" = 2 ] && [ "$(copies _read_)" = 1 ]'
check "the read copy is the file read" 'cmp -s "$hist"/*_read_*.cnt b.cnt'
stop_sim

# A controller that does not answer: no copy.
start_sim --no-reply
"$gkt" --port ./port read c.cnt > /dev/null 2>&1; rc=$?
stop_sim
check "failed read exits 1" '[ $rc -eq 1 ]'
check "failed read keeps nothing" '[ "$(copies .cnt)" = 2 ]'

# A read stopped by SIGTERM (paced, so it is still running): no copy.
start_sim --memory1 m1.bin --memory2 m2.bin --pace
"$gkt" --port ./port read e.cnt > /dev/null 2>&1 &
gktpid=$!
sleep 1
kill -TERM "$gktpid"
wait "$gktpid"; rc=$?
stop_sim
check "interrupted read exits 143" '[ $rc -eq 143 ]'
check "interrupted read keeps nothing" '[ "$(copies .cnt)" = 2 ]'

"$gkt" history > list.txt; rc=$?
check "history exits 0" '[ $rc -eq 0 ]'
check "history lists both, newest first" '[ "$(wc -l < list.txt)" = 2 ] && head -1 list.txt | grep -q "Чтение" && tail -1 list.txt | grep -q "Программирование"'
check "history names firmware and port" 'grep -q "QN.01.03.*\./port.*1063" list.txt'
check "history vce is empty" '[ -z "$("$gkt" history vce)" ]'
check "columns line up by characters" \
  '[ "$(python3 -c "import sys; print(len({l.index(\"QN.01.03\") for l in open(\"list.txt\", encoding=\"utf-8\")}))")" = 1 ]'
# A name made to forge a listing line and a terminal escape: one line, escaped.
cp "$hist"/*_read_*.cnt "$hist/20250101T000000.000000Z_read_X%0A2099-01-01%2000%3A00%3A00%1B%5B2J_P.cnt"
"$gkt" history cnt > list.txt
check "a forged name stays on its line, escaped" \
  '[ "$(wc -l < list.txt)" = 3 ] && ! grep -q "$(printf "\033")" list.txt && grep -q "X\\\\x0A2099-01-01 00:00:00\\\\x1B\[2J" list.txt'
rm "$hist/20250101T000000.000000Z_read_X%0A2099-01-01%2000%3A00%3A00%1B%5B2J_P.cnt"
"$gkt" history bogus > /dev/null 2>&1; rc=$?
check "wrong history argument exits 2" '[ $rc -eq 2 ]'

# program --backup: the controller's configuration before the run is kept as
# "before-program"; the line then carries the program run as without it.
"$gkt" cnt new z.cnt
python3 - <<'PY'
d = bytearray(open('z.cnt', 'rb').read()); d[35 + 257] = 0x12  # connection 1's number
x = 0
for b in d[35 + 257:35 + 513]: x ^= b
d[35 + 513] = (256 - x) % 256
open('y.cnt', 'wb').write(d)
PY
start_sim --memory1 m1.bin --memory2 m2.bin --log sim.log
"$gkt" --port ./port read held.cnt > /dev/null
"$gkt" --port ./port program --backup y.cnt > out.txt; rc=$?
check "program --backup exits 0" '[ $rc -eq 0 ]'
check "one copy before programming" '[ "$(copies _before-program_)" = 1 ]'
check "the copy is what the controller held" 'cmp -s "$hist"/*_before-program_*.cnt held.cnt'
check "the status shows the reads first" 'head -3 out.txt | grep -q "Чтение \[1-й блок\]"'
"$gkt" history cnt | head -2 > list.txt
check "history lists it" 'grep -q "Перед программированием" list.txt'
"$gkt" --no-history --port ./port program --backup z.cnt > /dev/null 2> err.txt; rc=$?
check "--backup with --no-history is refused" '[ $rc -eq 2 ] && grep -q -- "--backup" err.txt'
"$gkt" --port ./port compare y.cnt > /dev/null
check "a refused run wrote nothing" '[ $? -eq 0 ]'
stop_sim

# A history folder that cannot be written never fails the transfer.
rm -rf "$XDG_DATA_HOME" && echo x > "$XDG_DATA_HOME"
start_sim --memory1 m1.bin --memory2 m2.bin
"$gkt" --port ./port read d.cnt > /dev/null 2> err.txt; rc=$?
stop_sim
check "read with a broken history exits 0" '[ $rc -eq 0 ] && [ -s d.cnt ]'
check "the history error is told" 'grep -q "копия в истории не сохранена" err.txt'

exit $fail
