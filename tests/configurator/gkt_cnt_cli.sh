#!/usr/bin/env bash
# gkt cnt new, dump, diff, export-csv, import-csv and report from the command line.
set -u
gkt=$1
work=$2
data=$(cd "$(dirname "$0")/../data" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

"$gkt" cnt new f.cnt; check "new exits 0" '[ $? -eq 0 ]'
check "1063 bytes" '[ "$(stat -c %s f.cnt)" = 1063 ]'
"$gkt" cnt dump f.cnt > dump.txt; check "dump exits 0" '[ $? -eq 0 ]'
check "password" 'grep -qx "settings.SmsPassword = \"TOLVEKRA\"" dump.txt'
check "phone" 'grep -qx "connections.Connection1.Phone = \"+7\"" dump.txt'
check "pin" 'grep -qx "settings.Pin = \"37\"" dump.txt'
check "name" 'grep -qx "names.Input8.Name = \"SENSOR8\"" dump.txt'
check "relay" 'grep -qx "names.Relay2.Name = \"RELE2\"" dump.txt'
check "list" 'grep -qx "settings.PowerAverageTime = 16 Сек." dump.txt'
check "wait" 'grep -qx "connections.Connection8.SmsWaitTime = 16 Мин." dump.txt'
check "first line" '[ "$(head -1 dump.txt)" = "settings.Input1.AverageTime = 60 мСек." ]'
check "last line" '[ "$(tail -1 dump.txt)" = "keys.Key16.UserName = \"\"" ]'

# Output that cannot be written is an error, never a silent success.
"$gkt" cnt dump f.cnt > /dev/full 2> err.txt; check "dump to a full disk exits 2" '[ $? -eq 2 ]'
check "dump to a full disk says so" 'grep -qx "gkt: невозможно записать вывод: No space left on device" err.txt'
"$gkt" cnt dump f.cnt >&- 2> err.txt; check "dump to a closed output exits 2" '[ $? -eq 2 ]'
check "dump to a closed output says so" 'grep -q "^gkt: невозможно записать вывод" err.txt'
"$gkt" --help > /dev/full 2> err.txt; check "help to a full disk exits 2" '[ $? -eq 2 ] && [ -s err.txt ]'
"$gkt" cnt new quiet.cnt >&-; check "nothing to write, nothing lost" '[ $? -eq 0 ]'

# The golden dump of an unusual configuration (tests/data/unusual_cnt.py):
# Cyrillic texts, largest raw values, every key, every connection type.
"$gkt" cnt dump "$data/unusual.cnt" > unusual.txt; check "unusual dump exits 0" '[ $? -eq 0 ]'
check "unusual dump matches its golden file byte for byte" 'cmp unusual.txt "$data/unusual.dump"'

"$gkt" cnt diff f.cnt f.cnt > same.txt; check "equal files exit 0" '[ $? -eq 0 ] && [ ! -s same.txt ]'
# Change the PIN (settings byte 81 at file offset 116) and fix the check byte.
python3 - <<'PY'
data = bytearray(open('f.cnt', 'rb').read())
data[35 + 81] = 0x12
data[35 + 200] = 0x00  # a byte no field covers
data[35 + 99] = 0xF7   # a bit outside ReportKeyName, the byte's only field
x = 0
for b in data[35:35 + 256]: x ^= b
data[291] = (256 - x) % 256
open('g.cnt', 'wb').write(data)
bad = bytearray(data); bad[40] ^= 1
open('bad.cnt', 'wb').write(bad)
PY
"$gkt" cnt diff f.cnt g.cnt > diff.txt; check "different files exit 1" '[ $? -eq 1 ]'
check "diff pin" 'grep -qx "settings.Pin = \"37\" | \"12\"" diff.txt'
check "diff raw byte" 'grep -qx "settings.byte\[200\] = 0xFF | 0x00" diff.txt'
check "diff unused bit" 'grep -qx "settings.byte\[99\] = 0xFF | 0xF7" diff.txt'
check "diff lines" '[ "$(wc -l < diff.txt)" = 3 ]'
"$gkt" cnt diff f.cnt bad.cnt 2> err.txt; check "bad file exits 2" '[ $? -eq 2 ]'
check "bad file message" 'grep -q "Неизвестный формат файла" err.txt'
"$gkt" cnt dump missing.cnt 2> err.txt; check "missing exits 2" '[ $? -eq 2 ]'
check "missing message" 'grep -q "Невозможно открыть файл" err.txt'
"$gkt" cnt new no/such/dir.cnt 2> err.txt; check "unwritable exits 2" '[ $? -eq 2 ]'
check "unwritable message" 'grep -q "Невозможно сохранить файл" err.txt'
# The longest names a folder allows are saved, and saved again over themselves.
long=$(printf 'к%.0s' $(seq 125))x.cnt # 255 bytes
for n in 1 2; do "$gkt" cnt new "$long" 2> err.txt; check "255-byte name saved ($n)" '[ $? -eq 0 ] && [ ! -s err.txt ]'; done
check "255-byte name dumps" '"$gkt" cnt dump "$long" | cmp -s - dump.txt'
check "no temporary left" '[ "$(ls | grep -c tmp)" = 0 ]'
# The numbers and the key table as CSV: out, edited, in; a bad file changes nothing.
"$gkt" cnt export-csv f.cnt phones.csv; check "export exits 0" '[ $? -eq 0 ]'
check "export has the mark and the header" '[ "$(head -1 phones.csv)" = "$(printf "\xEF\xBB\xBFСоединение;Номер\r")" ]'
check "export has a row per connection" '[ "$(grep -c "^Соединение [1-8];+7" phones.csv)" = 8 ]'
sed -i 's/^Соединение 3;+7/Соединение 3;+79161234567/' phones.csv
printf '№;Код ключа TOUCH;Имя пользователя\n2;00000000deadbeef;Сидоров\n' > keys.csv
cp f.cnt csv.cnt
"$gkt" cnt import-csv csv.cnt phones.csv && "$gkt" cnt import-csv --keys csv.cnt keys.csv
check "imports exit 0" '[ $? -eq 0 ]'
"$gkt" cnt diff f.cnt csv.cnt > csvdiff.txt
check "the imported rows and nothing else" '[ "$(cat csvdiff.txt)" = "$(printf '%s\n' \
  'connections.Connection3.Phone = "+7" | "+79161234567"' \
  'keys.Key2.KeyCode = "" | "00000000DEADBEEF"' \
  'keys.Key2.UserName = "" | "Сидоров"')" ]'
"$gkt" cnt export-csv --keys csv.cnt keys-out.csv
check "keys export" 'grep -q "^2;00000000DEADBEEF;Сидоров" keys-out.csv'
printf '№;Код ключа TOUCH;Имя пользователя\n1;0123;А\n2;;Б\n3;;СлишкомДлинное\n' > bad.csv
cp csv.cnt before.cnt
"$gkt" cnt import-csv --keys csv.cnt bad.csv 2> err.txt; check "bad CSV exits 2" '[ $? -eq 2 ]'
check "bad CSV names lines 2 and 4" 'grep -q "^bad.csv:2: " err.txt && grep -q "^bad.csv:4: " err.txt && ! grep -q "^bad.csv:3: " err.txt'
check "bad CSV leaves the file" 'cmp -s csv.cnt before.cnt'
"$gkt" cnt import-csv csv.cnt keys.csv 2> err.txt; check "a key file is no number file" '[ $? -eq 2 ] && grep -q "^keys.csv:1: " err.txt'
"$gkt" cnt import-csv csv.cnt missing.csv 2> err.txt; check "missing CSV exits 2" '[ $? -eq 2 ] && cmp -s csv.cnt before.cnt'
"$gkt" cnt export-csv --bogus csv.cnt x.csv 2> /dev/null; check "unknown option exits 2" '[ $? -eq 2 ] && [ ! -e x.csv ]'
# The report: HTML always; the firmware when the history saw this very file.
mkdir -p xdg/gkt4100/history
cp csv.cnt "xdg/gkt4100/history/20261212T214700.123456Z_program_QN.07.01_%2Fdev%2FttyUSB0.cnt"
XDG_DATA_HOME=$PWD/xdg "$gkt" cnt report --html site.html csv.cnt; check "report exits 0" '[ $? -eq 0 ]'
check "report has the last page" 'grep -q "<h2>Выход 5</h2>" site.html'
check "report has an imported number" 'grep -q ">+79161234567<" site.html'
check "report has the firmware" 'grep -q ">QN.07.01<" site.html'
XDG_DATA_HOME=$PWD/xdg "$gkt" cnt report --html other.html f.cnt
check "no firmware for another configuration" '! grep -q "QN.07.01" other.html'
"$gkt" cnt report --pdf site.pdf csv.cnt 2> err.txt; rc=$?
if ! grep -q "без PDF" err.txt; then
  check "PDF report exits 0" '[ $rc -eq 0 ] && [ "$(head -c 5 site.pdf)" = "%PDF-" ]'
fi
"$gkt" cnt report --pdf nowhere/site.pdf csv.cnt 2> err.txt; check "unwritable report exits 2" '[ $? -eq 2 ]'
"$gkt" cnt report site.html csv.cnt 2> /dev/null; check "report without its option exits 2" '[ $? -eq 2 ]'
"$gkt" cnt --help | grep -q "gkt cnt new"; check "help" '[ $? -eq 0 ]'
"$gkt" cnt bogus 2>/dev/null; check "usage error exits 2" '[ $? -eq 2 ]'
"$gkt" --port 2> err.txt; check "option without its value exits 2" '[ $? -eq 2 ]'
check "option without its value says so" 'grep -q "^gkt: у параметра --port нет значения" err.txt'
exit $fail
