#!/usr/bin/python3
# Seeds of the module reader fuzz harness (fuzz/module_reader.cpp): module files
# (the 360-byte header with byte 336 announcing the 4,096-byte text), alone or
# several cut apart by "####FILE####": named, flagged, silent, short, unquoted,
# with escapes, with zero bytes in the text and longer than the text.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "module_reader")
os.makedirs(OUT, exist_ok=True)
CUT = b"####FILE####"


def module(text, announced=True):
    header = bytearray(360)
    header[0:4] = b"QEL\0"
    header[336] = 1 if announced else 0
    return bytes(header) + text


seeds = {
    "water": module(b'"Water" SUPERRENDU'),
    "shared": module(b'x "Rain" SHAREDTEXTURES SUPERRENDU'),
    "silent": module(b'"Loud" SUPERRENDU', announced=False),
    "short_header": b"QEL\0" + bytes(100),
    "unquoted": module(b"no quote here"),
    "unended": module(b'"never closed'),
    "escapes": module(b'"a\\nb\\tc\\"d" tail'),
    "zero_in_text": module(b'\0"Hidden" SUPERRENDU'),
    "long_text": module(b'"' + b"L" * 5000 + b'"'),
    "long_name": module(b'"' + b"N" * 4000 + b'"'),
    "several": CUT.join([module(b'"One"'), module(b'"Two" SHAREDTEXTURES'), b"", module(b"plain", False)]),
    "empty": b"",
}
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
