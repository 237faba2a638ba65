#!/usr/bin/python3
"""Checks what OpenAL Soft's wave writer recorded of script_sound_e2e.sh's play:
a 44,100 Hz 16-bit stereo file whose channels averaged, from the first loud
sample on, correlate above 0.99 with the scene's 1 kHz tone (the best of lags
-64 to 63).
  script_sound_check.py RECORDED TONE"""
import struct
import sys
import wave

import numpy



def chunks(data):
    """The RIFF/WAVE file's chunks by tag (the wave writer's format is the extensible one)."""
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("the recording is not a WAVE file")
    found, at = {}, 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        found.setdefault(tag, data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    return found


with open(sys.argv[1], "rb") as f:
    parts = chunks(f.read())
channels, rate = struct.unpack("<HI", parts[b"fmt "][2:8])
bits = struct.unpack("<H", parts[b"fmt "][14:16])[0]
if rate != 44100 or bits != 16 or channels != 2:
    sys.exit("the recording is not 44,100 Hz 16-bit stereo")
body = parts[b"data"][: len(parts[b"data"]) // 4 * 4]
played = numpy.frombuffer(body, dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1)
with wave.open(sys.argv[2], "rb") as w:
    tone = numpy.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float)
loud = numpy.nonzero(numpy.abs(played) >= 200)[0]
if len(loud) == 0:
    sys.exit("nothing was played")
start, n = int(loud[0]), 4000
best = 0.0
for lag in range(-64, 64):
    at = start + lag
    if at < 0 or at + n > len(played):
        continue
    best = max(best, float(numpy.corrcoef(played[at:at + n], tone[:n])[0, 1]))
print("correlation %.5f over %d samples from %d" % (best, n, start))
sys.exit(0 if best > 0.99 else "the recording does not follow the tone")
