#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

The seeds are checked in; this script says how each was made and makes them
again (python3 fuzz/corpus/make_seeds.py). Every seed is a well-formed input
of its parser, or one step away from it, so the fuzzer starts behind the
first checks.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))


def put(target, name, data):
    os.makedirs(os.path.join(HERE, target), exist_ok=True)
    with open(os.path.join(HERE, target, name), "wb") as f:
        f.write(data)


def xor_complement(data):
    x = 0
    for b in data:
        x ^= b
    return (-x) & 0xFF


def frame(payload):
    """A text frame: payload, checksum, upper-case digits, carriage return."""
    body = bytes(payload) + bytes([xor_complement(payload)])
    return body.hex().upper().encode() + b"\r"


# cnt_fuzz: configuration files and settings files.
with open(os.path.join(REPO, "tests", "data", "unusual.cnt"), "rb") as f:
    unusual = f.read()
put("cnt_fuzz", "unusual.cnt", unusual)
put("cnt_fuzz", "short.cnt", unusual[:200])
magic = struct.pack("<I", 0x20B84285)
put("cnt_fuzz", "settings-com2.cfg", b"[DORIzuvCfg]" + bytes([2]) + magic)
put("cnt_fuzz", "settings-pts.cfg", b"[DORIzuvCfg]" + bytes([2]) + magic + b"/dev/pts/3")


# wav_fuzz: WAV files, the right format and a few wrong ones.
def wav(samples, rate=8000, bits=16, channels=1, fmt_tag=1, extra_chunk=b""):
    width = bits // 8
    data = b"".join(struct.pack("<h", s) if width == 2 else bytes([s & 0xFF]) for s in samples)
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * width * channels, width * channels, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra_chunk
    body += b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


tone = [int(8000 * ((i % 16) - 8) / 8) for i in range(96)]
put("wav_fuzz", "pcm16-8k.wav", wav(tone))
put("wav_fuzz", "pcm16-8k-list.wav", wav(tone[:33], extra_chunk=b"LIST" + struct.pack("<I", 4) + b"INFO"))
put("wav_fuzz", "pcm8.wav", wav(tone[:40], bits=8))
put("wav_fuzz", "pcm16-11k.wav", wav(tone[:40], rate=11025))
put("wav_fuzz", "stereo.wav", wav(tone[:40], channels=2))

# convert_fuzz: short sound files of the formats libsndfile reads, made here
# byte by byte; FLAC and Ogg Vorbis through sox when it is installed.
def wav_any(frames, rate, channels, bits, fmt_tag=1):
    """frames: one tuple of samples (floats in -1..1) per frame."""
    data = b""
    for frame in frames:
        for v in frame:
            if fmt_tag == 3:
                data += struct.pack("<f", v)
            elif bits == 8:
                data += bytes([int(128 + v * 127) & 0xFF])
            else:
                data += int(v * (2 ** (bits - 1) - 1)).to_bytes(bits // 8, "little", signed=True)
    width = bits // 8
    fmt = struct.pack("<HHIIHH", fmt_tag, channels, rate, rate * width * channels, width * channels, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


import math

sine = [math.sin(2 * math.pi * 440 * i / 44100) * 0.5 for i in range(400)]
put("convert_fuzz", "pcm16-44k-stereo.wav", wav_any([(v, -v) for v in sine], 44100, 2, 16))
put("convert_fuzz", "pcm24-48k-3ch.wav", wav_any([(v, v / 2, 0.0) for v in sine[:200]], 48000, 3, 24))
put("convert_fuzz", "u8-22k.wav", wav_any([(v,) for v in sine[:300]], 22050, 1, 8))
put("convert_fuzz", "float-8k.wav", wav_any([(v,) for v in sine[:300]], 8000, 1, 32, fmt_tag=3))
put("convert_fuzz", "float-nan.wav", wav_any([(float("nan"),)] * 50, 16000, 1, 32, fmt_tag=3))
put("convert_fuzz", "pcm16-768k-8ch.wav", wav_any([(v,) * 8 for v in sine[:100]], 768000, 8, 16))
au_data = b"".join(struct.pack(">h", int(v * 32767)) for v in sine[:300])
put("convert_fuzz", "pcm16-11k.au", b".snd" + struct.pack(">IIIII", 24, len(au_data), 3, 11025, 1) + au_data)
aiff_data = b"".join(struct.pack(">h", int(v * 32767)) for v in sine[:300])
# 80-bit extended 44100.0 as the AIFF header writes it.
comm = struct.pack(">hIh", 1, 300, 16) + bytes.fromhex("400EAC44000000000000")
ssnd = struct.pack(">II", 0, 0) + aiff_data
aiff = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
put("convert_fuzz", "pcm16-44k.aiff", b"FORM" + struct.pack(">I", len(aiff)) + aiff)
import shutil
import subprocess
import tempfile

if shutil.which("sox"):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "tone.wav")
        with open(src, "wb") as f:
            f.write(wav_any([(v,) for v in sine], 44100, 1, 16))
        for name in ("tone.flac", "tone.ogg"):
            out = os.path.join(tmp, name)
            if subprocess.run(["sox", src, out], capture_output=True).returncode == 0:
                with open(out, "rb") as f:
                    put("convert_fuzz", name, f.read())

# MPEG audio, decoded apart from libsndfile: the tests' MP3 with damaged
# frames the decoder resyncs over.
with open(os.path.join(REPO, "tests", "data", "resync.mp3"), "rb") as f:
    put("convert_fuzz", "resync.mp3", f.read())

# vce_fuzz: byte 0 is the mode (see vce_fuzz.cpp).
def directory(counts):
    """The 240-byte directory: for each of 40 slots its start and sample count."""
    out, at = b"", 240
    for c in counts + [0] * (40 - len(counts)):
        out += struct.pack("<I", at)[:3] + struct.pack("<I", c)[:3]
        at += (c + 1) // 2
    return out


empty = directory([])
three = directory([5, 0, 12])
put("vce_fuzz", "file-empty", b"\x80\x00" + empty)
put("vce_fuzz", "file-three-slots", b"\x80\x77" + three + bytes(range(1, 15)))
put("vce_fuzz", "file-bad-checksum", b"\x82\x10" + three)
put("vce_fuzz", "raw-header-only", b"\x00[VoiceMessage v.01.00]" + empty[:40])
put("vce_fuzz", "raw-image-overlap", b"\x00" + directory([4000, 7]).replace(struct.pack("<I", 2240)[:3], b"\xf0\x00\x00", 1))

# link_frame_fuzz: request and reply texts of the link.
put("link_frame_fuzz", "identify-request", frame([0x21]))
put("link_frame_fuzz", "identify-reply", frame([0x21, 0x01] + list(b"QN.01.03")))
put("link_frame_fuzz", "read1-request", frame([0x01, 0x00, 0x00, 0x10]))
put("link_frame_fuzz", "fast-mode", b"FPRG\r" + bytes([0x12, 0x00, 0x02, 0x00, 0x04, 1, 2, 3, 4]))

# link_reply_fuzz: byte 0 picks the parser (bits 0-2 modulo 6; the input
# number in bits 3-5) and, with 0x80, frames the payload that follows.
PARSERS = {"identify": 0, "pin": 1, "register": 2, "clock": 3, "input": 4, "key": 5}
put("link_reply_fuzz", "identify-text", bytes([PARSERS["identify"]]) + frame([0x21, 0x03] + list(b"QN.01.03")))
put("link_reply_fuzz", "identify-framed", bytes([0x80 | PARSERS["identify"]]) + bytes([0x21, 0x00]) + b" QN.01.0")
put("link_reply_fuzz", "pin-framed", bytes([0x80 | PARSERS["pin"]]) + bytes([0x11, 0x51, 0x00, 0x04, 0x00]))
put("link_reply_fuzz", "register-text", bytes([PARSERS["register"]]) + frame([0x30]))
put("link_reply_fuzz", "clock-text", bytes([PARSERS["clock"]]) + frame([0x31, 26, 12, 12, 21, 46]))
put("link_reply_fuzz", "clock-framed", bytes([0x80 | PARSERS["clock"]]) + bytes([0x31, 26, 2, 29, 23, 59]))
# Input 3 (byte 0 bits 3-5 = 3; 3 * 8 + 4 = 28, 28 % 6 = 4, the input parser).
put("link_reply_fuzz", "input3-framed", bytes([0x80 | 28]) + bytes([0x34, 3, 200]))
put("link_reply_fuzz", "key-text", bytes([PARSERS["key"]]) + frame([0x35, 1] + list(bytes.fromhex("0123456789ABCDEF"))))
put("link_reply_fuzz", "key-framed-spoiled", bytes([0xC0 | PARSERS["key"]]) + bytes([0x35, 0] + [0] * 8))
