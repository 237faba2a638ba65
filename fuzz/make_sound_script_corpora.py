#!/usr/bin/python3
"""Writes the seed corpora of wav_composition and music_queries from the sound fixtures.

Usage: /usr/bin/python3 fuzz/make_sound_script_corpora.py   (from the repository)

wav_composition: [threshold float][window float][silent int16][list length][int16 elements][WAV bytes]
music_queries:   [voice int16][order int16][row int16][name index int16][start order byte][song bytes]
"""
import hashlib
import os
import struct

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MEDIA = os.path.join(ROOT, "tests/fixtures/scriptapi/media/sound")
SOUND = os.path.join(ROOT, "tests/fixtures/sound")


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def put(corpus, data):
    folder = os.path.join(ROOT, "fuzz/corpus", corpus)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), "wb") as f:
        f.write(data)


def wav_seed(threshold, window, silent, elements, wav):
    return struct.pack("<ffhB", threshold, window, silent, len(elements)) + b"".join(
        struct.pack("<h", e) for e in elements) + wav


for name, threshold, window, silent, elements in [
        ("mono8.wav", 16, 1024, 0, [666, 555, -1]),
        ("rate22050.wav", 100, 8, 3, [0, 1, -1]),
        ("words.wav", 16, 1024, 100, [0, 666, 3, 2, 1, -1]),
        ("words.wav", 16, 0, 0, [4, -1]),
        ("many.wav", 16, 8, 2, [510, 0, 555, -1]),
        ("tone.wav", 20000, 4, -1, [0])]:
    put("wav_composition", wav_seed(threshold, window, silent, elements, read(MEDIA, name)))
for name in ["sounds_sox_stereo.wav", "sounds_sox_8bit.wav", "sounds_mono8.wav", "sounds_extra.wav"]:
    put("wav_composition", wav_seed(16, 64, 1, [0, 1, 2, -1], read(SOUND, name)))

for folder, name, cell in [(MEDIA, "short.mod", (0, 0, 0, 2, 0)), (MEDIA, "short.mod", (3, 1, 63, 31, 1)),
                           (MEDIA, "short.xm", (1, 0, 24, 1, 0)), (SOUND, "mod_notes.mod", (3, 0, 63, 5, 0)),
                           (SOUND, "peers_tone.s3m", (0, 0, 0, 1, 0)), (SOUND, "xm_song.xm", (2, 2, 10, 3, 1)),
                           (SOUND, "s3m_song.s3m", (-1, 300, 64, 99, 7)), (SOUND, "mod_15.mod", (0, 0, 30, 15, 0))]:
    put("music_queries", struct.pack("<hhhhB", *cell) + read(folder, name))
