#!/usr/bin/python3
# Seeds of the toolkit text fuzz harness (fuzz/toolkit_text.cpp): byte 0 the box
# width / 4, byte 1 the control kind and scale, bytes 2-3 the text length, the
# text, then key bytes (0-35 editing keys, 36-39 presses, others typed).
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "toolkit_text")
os.makedirs(OUT, exist_ok=True)

ENTER, BACK, UP, DOWN, LEFT, RIGHT, DELETE, HOME, END = range(9)
SEEDS = {
    "empty": (25, 0, b"", b""),
    "words": (20, 1, b"three short words", bytes([END, ord("x"), LEFT, BACK, HOME, DELETE])),
    "crlf_lines": (10, 1, b"a\r\nb\r\n\r\nc", bytes([UP, UP, DOWN, DOWN, DOWN, ENTER, ord("@"), ord("$")])),
    "tabs": (8, 3, b"\ta\tb\t\tc d", bytes([RIGHT] * 5 + [ENTER] * 3)),
    "one_long_word": (2, 0, b"w" * 300, bytes([BACK] * 10 + [36, 37, 38, 39])),
    "high_bytes": (40, 5, bytes(range(1, 256)), bytes(range(40, 256))),
    "many_lines": (30, 1, b"x\n" * 600, bytes([ENTER] * 20 + [DOWN] * 30 + [37])),
    "full_text": (64, 1, b"y" * 4200, b"zzz" + bytes([ENTER, BACK])),
    "path": (50, 0, b"/tmp/../tmp/x.png", bytes([ord(":"), ord("a"), ENTER, HOME, DELETE])),
    "tiny_width": (0, 6, b"....", bytes([ord("."), END])),
}
for name, (width, kind, text, keys) in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([width, kind]) + struct.pack("<H", len(text) & 0xFFFF) + text + keys)
print(len(SEEDS), "seeds")
