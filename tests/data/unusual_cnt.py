#!/usr/bin/env python3
"""Writes unusual.cnt, the configuration behind the golden dump unusual.dump:
Cyrillic texts (with 'я', byte 0xFF, and 'Ё'), fields at their largest raw
values, all sixteen keys filled, every connection type set. Start it in
tests/data with the factory file as its argument (gkt cnt new f.cnt)."""
import sys

HEADER = b'[GSMControllerConfiguration_v01.00]'
data = open(sys.argv[1], 'rb').read()
assert data.startswith(HEADER) and len(data) == 1063
at = len(HEADER)
# File order: settings, connections, keys, names; each 256 bytes and a check byte.
blocks = {}
for name in ('settings', 'connections', 'keys', 'names'):
    blocks[name] = bytearray(data[at:at + 256])
    at += 257


def text(s, width=8):
    b = s.encode('cp1251')
    assert len(b) <= width
    return b + b' ' * (width - len(b))


s = blocks['settings']
s[0:7] = b'\xff' * 7                      # input 1: every bit set
s[7:14] = bytes([0x3A, 0x3F, 0x3F, 0x1B, 0xE4, 0x00, 0xFF])  # input 2: mixed
for j in range(7):                        # outputs: longest pulse, all flags
    s[56 + 2 * j] = 0xFF
    s[57 + 2 * j] = 0x0F
s[70] = 0xFF
s[71:73] = b'\x99\x99'                    # DTMF password 9999
s[73:81] = text('ПАРОЛЬ-я')
s[81:85] = b'\x99\x99\x99\x99'            # PIN of eight nines
s[94] = 0xFF
s[95] = 0xFF
s[96] = 0xFF
s[97] = 0x1B
s[98] = 0xE4
s[99] = 0xFF
s[100] = 0xFF
for i in range(4):                        # test points: 23:59, the last period
    s[101 + 2 * i] = 59
    s[102 + 2 * i] = 0xE0 | 23
s[109] = 0xFF                             # the controller-owned byte

c = blocks['connections']
for k in range(8):
    r = 15 * k
    c[r + 9] = 0xFF if k % 2 else 0x40    # connection type set in every record
    c[r + 10] = 0xFF
    c[r + 11] = 0xFF
    c[r + 12] = 0xFF if k % 2 else 0x00
    c[r + 13] = 0xFF if k % 2 else 0x3F   # longest online time
    c[r + 14] = 0xFF if k % 2 else 0x0F

keys = blocks['keys']
users = ['Иванов', 'Петрова', 'Ёлкин', 'Щукарь', 'яяяяяяяя', 'Ъ"Ь', 'Охрана 1', 'ЧОП-24',
         'Admin', 'Юля', 'Эдуард', 'Фёдор', 'Цой', 'Шура', 'Жанна', 'ЗАМ.ДИР.']
for r in range(16):
    keys[16 * r:16 * r + 8] = bytes((0x01 + r, 0xFF, 0x00, 0x80 + r, 0x7F, 0x10 * (r % 16), 0xA5, 0xFF - r))
    keys[16 * r + 8:16 * r + 16] = text(users[r])

n = blocks['names']
inputs = [('ДВЕРЬ', 'ОТКРЫТА', 'ЗАКРЫТА'), ('ОКНО №2', 'РАЗБИТО', 'ЦЕЛО'), ('ДЫМ', 'ПОЖАР!', 'НОРМА'),
          ('ВОДА', 'ПОТОП', 'СУХО'), ('Ёмкость', 'пусто', 'полно'), ('яяяяяяяя', 'Я', 'я'),
          ('«ЗОНА»', 'ТРЕВОГА', 'ОК'), ('ПИТАНИЕ', '220В нет', '220В')]
for k, (name, active, passive) in enumerate(inputs):
    n[24 * k:24 * k + 8] = text(name)
    n[24 * k + 8:24 * k + 16] = text(active)
    n[24 * k + 16:24 * k + 24] = text(passive)
outputs = ['СИРЕНА', 'СВЕТ', 'ЗАМОК', 'КОТЁЛ', 'НАСОС', 'ВЫХОД №6', 'РЕЛЕ-Я']
for j, name in enumerate(outputs):
    n[192 + 8 * j:200 + 8 * j] = text(name)

out = bytearray(HEADER)
for name in ('settings', 'connections', 'keys', 'names'):
    b = blocks[name]
    x = 0
    for v in b:
        x ^= v
    out += b + bytes([(256 - x) % 256])
open('unusual.cnt', 'wb').write(out)
