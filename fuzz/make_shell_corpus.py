#!/usr/bin/python3
# Seeds of the editor input harnesses: fuzz/shell_keys.cpp (records of a kind
# byte mod 6 and its fields: key down / up with scancode, keycode, modifiers and
# repeat; text; motion; button; wheel) and fuzz/clipboard_text.cpp (the bytes
# another program leaves on the clipboard).
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def key(down, sc, sym, mod=0, rep=0):
    return bytes([0 if down else 1]) + struct.pack("<HIHB", sc, sym, mod, rep)


def text(t):
    b = t.encode("utf-8")
    return bytes([2, len(b)]) + b


def motion(x, y, s=0):
    return bytes([3]) + struct.pack("<hhB", x, y, s)


def button(down, b):
    return bytes([4, 1 if down else 0, b - 1])


def wheel(y, flipped=0):
    return bytes([5]) + struct.pack("<bB", y, flipped)


KEYS = {
    "shift_a": key(1, 225, 0x400000E1, 1) + key(1, 4, ord("a"), 1) + text("A") + key(0, 225, 0x400000E1, 0)
    + key(0, 4, ord("a"), 0),
    "accent": key(1, 47, 0) + key(0, 47, 0) + key(1, 8, ord("e")) + text("e") + key(0, 8, ord("e")),
    "function_keys": b"".join(key(1, sc, 0x40000000 | sc) + key(0, sc, 0x40000000 | sc)
                              for sc in (58, 69, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82)),
    "text_latin": text("\u00e9t\u00e9 \u0141x") + text("\u00ff\u0100"),
    "mouse": motion(10, 30) + button(1, 1) + motion(20, 40, 1) + button(0, 1) + button(1, 3) + wheel(1) + wheel(-2, 1),
    "caps_ctrl": key(1, 57, 0x40000039, 0x2000) + key(1, 224, 0x400000E0, 0x40) + key(1, 6, ord("c"), 0x40)
    + key(0, 6, ord("c"), 0x40) + key(0, 224, 0x400000E0, 0),
    "big_scancode": key(1, 599, 0xFFFFFFFF, 0xFFFF, 1) + key(0, 599, 0xFFFFFFFF, 0xFFFF) + key(1, 511, 0x10FFFF)
    + text("\xff"),
}

CLIPBOARD = {
    "latin_and_beyond": "caf\u00e9 \u0141\u00ff\n".encode("utf-8"),
    "wide_and_cut": "\u20ac\U0001F600".encode("utf-8") + b"\xc3",
    "invalid_sequences": b"\x80\xbf\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80ok",
    "empty": b"",
}

for folder, seeds in (("shell_keys", KEYS), ("clipboard_text", CLIPBOARD)):
    out = os.path.join(HERE, "corpus", folder)
    os.makedirs(out, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
