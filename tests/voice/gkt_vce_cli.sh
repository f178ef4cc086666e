#!/usr/bin/env bash
# gkt vce new, info, import, delete and export from the command line.
set -u
gkt=$1
work=$2
rm -rf "$work" && mkdir -p "$work" && cd "$work"
fail=0
check() { if ! eval "$2"; then echo "FAIL: $1"; fail=1; fi; }

python3 - <<'PY'
import math, struct
def wav(name, n, rate=8000, channels=1, amp=12000):
    data = b''.join(struct.pack('<h', int(round(amp * math.sin(2 * math.pi * 440 * i / 8000)))) for i in range(n))
    fmt = struct.pack('<HHIIHH', 1, channels, rate, rate * 2 * channels, 2 * channels, 16)
    body = b'WAVEfmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(data)) + data
    open(name, 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
wav('tone.wav', 12000)
wav('long.wav', 1100000, amp=3000)
wav('stereo.wav', 100, channels=2)
PY

"$gkt" vce new v.vce; check "new exits 0" '[ $? -eq 0 ]'
check "539671 bytes" '[ "$(stat -c %s v.vce)" = 539671 ]'
check "empty directory" '[ "$(head -c 28 v.vce | tail -c 6 | od -An -tx1 | tr -d " ")" = f00000000000 ]'
"$gkt" vce info v.vce > info.txt; check "info exits 0" '[ $? -eq 0 ]'
check "35 events and a total" '[ "$(wc -l < info.txt)" = 36 ]'
check "free" 'grep -qx "Занято: 0 Сек.    Свободно: 134.9 Сек." info.txt'

"$gkt" vce import v.vce 3 tone.wav > out.txt; check "import exits 0" '[ $? -eq 0 ]'
check "import says" 'grep -qx "Отсчётов: 12000, 1.5 Сек." out.txt'
"$gkt" vce info v.vce > info.txt
check "event 3" 'grep -q "^ 3    12000      1.5 Сек.  Тревога по входу 1$" info.txt'
check "used" 'grep -qx "Занято: 1.5 Сек.    Свободно: 133.4 Сек." info.txt'

"$gkt" vce export v.vce 3 out.wav; check "export exits 0" '[ $? -eq 0 ]'
check "export size" '[ "$(stat -c %s out.wav)" = 24044 ]'
python3 - <<'PY' > snr.txt
import struct, math
def samples(name):
    b = open(name, 'rb').read()
    i = b.index(b'data')
    n = struct.unpack('<I', b[i + 4:i + 8])[0]
    return struct.unpack('<%dh' % (n // 2), b[i + 8:i + 8 + n])
a, d = samples('tone.wav'), samples('out.wav')
sig = sum(x * x for x in a); noise = sum((x - y) ** 2 for x, y in zip(a, d))
print('%.1f' % (10 * math.log10(sig / noise)))
PY
check "exported tone close to the original (SNR $(cat snr.txt) dB)" '[ "$(cut -d. -f1 snr.txt)" -ge 20 ]'
"$gkt" vce import v.vce 3 out.wav >/dev/null; check "exported file imports" '[ $? -eq 0 ]'

cp v.vce before.vce
"$gkt" vce import v.vce 4 stereo.wav 2> err.txt; check "stereo exits 2" '[ $? -eq 2 ]'
check "stereo message" 'grep -q "Используйте только WAV файл формата: PCM 8000 кГц; 16 бит; Моно." err.txt'
check "file unchanged" 'cmp -s v.vce before.vce'
"$gkt" vce import v.vce 4 missing.wav 2> err.txt; check "missing wav exits 2" '[ $? -eq 2 ]'
check "missing wav message" 'grep -q "Невозможно открыть файл" err.txt'
mkdir folder.wav
"$gkt" vce import v.vce 4 folder.wav 2> err.txt; check "folder as wav exits 2" '[ $? -eq 2 ]'
check "folder as wav cannot be opened" '[ "$(cat err.txt)" = "gkt: folder.wav: Невозможно открыть файл" ]'

"$gkt" vce import v.vce 5 long.wav > out.txt 2> err.txt; check "long exits 0" '[ $? -eq 0 ]'
check "truncation announced" 'grep -q "Фрагмент будет урезан." err.txt'
check "cut to the free memory" 'grep -qx "Отсчётов: 1066816, 133.4 Сек." out.txt'
cp v.vce full.vce
"$gkt" vce import v.vce 6 tone.wav 2> err.txt; check "full exits 1" '[ $? -eq 1 ]'
check "full message" 'grep -q "Использовано 100% памяти." err.txt'
check "full file unchanged" 'cmp -s v.vce full.vce'

"$gkt" vce delete v.vce 5; check "delete exits 0" '[ $? -eq 0 ]'
"$gkt" vce info v.vce > info.txt
check "deleted" 'grep -q "^ 5        0        0 Сек." info.txt'
check "freed" 'grep -qx "Занято: 1.5 Сек.    Свободно: 133.4 Сек." info.txt'

"$gkt" vce info missing.vce 2> err.txt; check "missing vce exits 2" '[ $? -eq 2 ]'
check "missing vce message" 'grep -q "Невозможно открыть файл" err.txt'
python3 -c "
b = bytearray(open('v.vce','rb').read()); b[1000] ^= 1; open('bad.vce','wb').write(b)"
"$gkt" vce info bad.vce 2> err.txt; check "bad checksum exits 2" '[ $? -eq 2 ]'
check "bad checksum message" 'grep -q "Неизвестный формат файла" err.txt'
cp bad.vce bad2.vce
"$gkt" vce delete bad.vce 3 2>/dev/null; check "delete on a bad file exits 2" '[ $? -eq 2 ]'
check "bad file untouched" 'cmp -s bad.vce bad2.vce'
"$gkt" vce delete v.vce 35 2> err.txt; check "event 35 refused" '[ $? -eq 2 ]'
"$gkt" vce delete v.vce x1 2> /dev/null; check "event x1 refused" '[ $? -eq 2 ]'
"$gkt" vce new no/such/dir.vce 2> err.txt; check "unwritable exits 2" '[ $? -eq 2 ]'
check "unwritable message" 'grep -q "Невозможно сохранить файл" err.txt'
long=$(printf 'г%.0s' $(seq 125))x.vce # 255 bytes
for n in 1 2; do "$gkt" vce new "$long" 2> err.txt; check "255-byte name saved ($n)" '[ $? -eq 0 ] && [ ! -s err.txt ]'; done
"$gkt" vce import "$long" 3 tone.wav > /dev/null; check "import into a 255-byte name" '[ $? -eq 0 ]'
check "no temporary left" '[ "$(ls | grep -c tmp)" = 0 ]'
"$gkt" vce --help | grep -q "gkt vce export"; check "help" '[ $? -eq 0 ]'
"$gkt" vce bogus 2>/dev/null; check "usage error exits 2" '[ $? -eq 2 ]'

# The converting import: any rate, width and channel count.
python3 - <<'PY'
import math, struct, wave
def sine(name, rate, width, channels, n, freq):
    w = wave.open(name, 'wb'); w.setnchannels(channels); w.setsampwidth(width); w.setframerate(rate)
    frames = bytearray()
    for i in range(n):
        v = 0.5 * math.sin(2 * math.pi * freq * i / rate)
        one = struct.pack('<h', int(v * 32767)) if width == 2 else bytes([int(128 + v * 127)])
        frames += one * channels
    w.writeframes(bytes(frames)); w.close()
sine('cd.wav', 44100, 2, 2, 44100, 440)   # 1 s -> 8000 samples
sine('low.wav', 22050, 1, 1, 11027, 1000) # 11027 * 8000 / 22050 = 4000.7 -> 4001
open('words.mp3', 'w').write('not a sound file\n')
PY
"$gkt" vce new c.vce
"$gkt" vce import --convert c.vce 7 cd.wav > out.txt; check "convert exits 0" '[ $? -eq 0 ]'
check "convert tells rate, channels, length and share" \
  'grep -qx "cd.wav: 44100 Гц, каналов: 2 -> 8000 Гц, моно, 1 Сек., 0.7% свободной памяти" out.txt'
check "convert stores 8000 samples" 'grep -qx "Отсчётов: 8000, 1 Сек." out.txt'
"$gkt" vce import --convert c.vce 8 low.wav > out.txt; check "8-bit 22.05 kHz converts" '[ $? -eq 0 ]'
check "length rounded to the nearest sample" 'grep -qx "Отсчётов: 4001, 0.5001 Сек." out.txt'
# An MP3 with damaged frames (0.5 s of 440 Hz, 200 bytes overwritten twice),
# over which the MP3 decoder resyncs with notes of its own: gkt's output only.
"$gkt" vce new r.vce
"$gkt" vce import --convert r.vce 0 "$(dirname "$0")/../data/resync.mp3" > out.txt 2> err.txt
check "a damaged MP3 converts" '[ $? -eq 0 ] && grep -q "^Отсчётов: " out.txt'
check "the decoder's own notes stay off the standard error" '[ ! -s err.txt ]'
# Longer than the whole memory: the file's own length is told before the cut.
python3 -c "
import wave
w = wave.open('over.wav', 'wb'); w.setnchannels(1); w.setsampwidth(1); w.setframerate(8000)
w.writeframes(bytes([128]) * 8000 * 140); w.close()"
"$gkt" vce new o.vce
"$gkt" vce import --convert o.vce 0 over.wav > out.txt 2> err.txt
check "a cut phrase's line tells the file's length" \
  'grep -qx "over.wav: 8000 Гц, каналов: 1 -> 8000 Гц, моно, 140 Сек., 103.8% свободной памяти" out.txt'
"$gkt" vce export c.vce 7 cd-out.wav && "$gkt" vce export c.vce 8 low-out.wav
python3 - <<'PY' > freq.txt
import struct
def freq(name):
    b = open(name, 'rb').read(); i = b.index(b'data'); n = struct.unpack('<I', b[i + 4:i + 8])[0]
    s = struct.unpack('<%dh' % (n // 2), b[i + 8:i + 8 + n])
    s = s[len(s) // 8:len(s) - len(s) // 8]
    z = [k for k in range(1, len(s)) if (s[k - 1] < 0) != (s[k] < 0)]
    return (len(z) - 1) / 2 * 8000 / (z[-1] - z[0])
print('%d %d' % (round(freq('cd-out.wav')), round(freq('low-out.wav'))))
PY
check "frequencies kept ($(cat freq.txt))" '[ "$(cat freq.txt)" = "440 1000" ]'
cp c.vce before.vce
"$gkt" vce import --convert c.vce 9 words.mp3 2> err.txt; check "unreadable exits 2" '[ $? -eq 2 ]'
check "unreadable message" 'grep -q "Не удалось прочитать звуковой файл." err.txt'
check "unreadable leaves the file" 'cmp -s c.vce before.vce'
"$gkt" vce import --convert c.vce 9 nothing.wav 2> err.txt; check "missing sound exits 2" '[ $? -eq 2 ]'
check "missing sound message" 'grep -q "Невозможно открыть файл" err.txt'
check "missing sound leaves the file" 'cmp -s c.vce before.vce'
cp full.vce full2.vce
"$gkt" vce import --convert full2.vce 9 cd.wav > out.txt 2> err.txt; check "convert into a full memory exits 1" '[ $? -eq 1 ]'
check "full memory file unchanged" 'cmp -s full.vce full2.vce'
check "full memory message" 'grep -q "Использовано 100% памяти." err.txt'
"$gkt" vce delete c.vce 7 && "$gkt" vce import c.vce 7 long.wav > /dev/null 2>&1
"$gkt" vce import --convert c.vce 8 cd.wav > out.txt 2> err.txt; check "convert cut exits 0" '[ $? -eq 0 ]'
check "convert cut announced" 'grep -q "Фрагмент будет урезан." err.txt'
"$gkt" vce --help | grep -q "gkt vce import --convert"; check "help tells --convert" '[ $? -eq 0 ]'
exit $fail
