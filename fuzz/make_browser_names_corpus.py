#!/usr/bin/python3
# Seeds of the file-browser names fuzz harness (fuzz/browser_names.cpp). Each
# input is a filter (a count byte, then per entry a length byte and its bytes)
# followed by entries (a flag byte: 1 folder, 2 inside the last folder; a length
# byte, the name's length minus one modulo 255; the name's bytes).
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "browser_names")
os.makedirs(OUT, exist_ok=True)


def filt(*exts):
    out = bytes([len(exts)])
    for e in exts:
        out += bytes([len(e)]) + e
    return out


def entry(name, folder=False, inside=False):
    return bytes([(1 if folder else 0) | (2 if inside else 0), len(name) - 1]) + name


seeds = {
    "folders_only": filt() + entry(b"sub", True) + entry(b"a.png") + entry(b"notes"),
    "letter_case": filt(b"png") + entry(b"photo.png") + entry(b"photo.PNG") + entry(b"photo.jpg"),
    "folder_with_extension": filt(b"png") + entry(b"pics.png", True) + entry(b"x.png"),
    "hidden": filt(b"png") + entry(b".hidden.png") + entry(b".dir", True) + entry(b"shown.png"),
    "natural_order": filt(b"png") + b"".join(entry(n) for n in [b"img10.png", b"img9.png", b"a.png", b"A.png",
                                                                  b"img010.png", b"img1.png"]),
    "dataanim": filt(b"dataanim", b"anim") + entry(b"walk.dataanim") + entry(b"walk.anim") +
                entry(b"WALK.DATAANIM") + entry(b".dataanim") + entry(b"clips.dataanim", True),
    "no_extension": filt(b"", b"txt") + entry(b"README") + entry(b"notes.txt") + entry(b"x.") + entry(b"y"),
    "nested": filt(b"qel") + entry(b"sub", True) + entry(b"in.qel", inside=True) +
              entry(b"deeper", True, True) + entry(b"top.qel"),
    "long_names": filt(b"png") + entry(b"a" * 251 + b".png") + entry(b"d" * 255, True) +
                  entry(b"e" * 251 + b".png", inside=True),
    "odd_bytes": filt(b"\xe9t\xe9") + entry(b"caf\xc3\xa9.\xe9t\xe9") + entry(b"\xff\xfe.x") +
                 entry(b"tab\there") + entry(b"sp ace 1") + entry(b"sp ace 01") + entry(b"new\nline"),
    "digits": filt(b"x") + b"".join(entry(n) for n in [b"9" * 40 + b".x", b"1" + b"0" * 40 + b".x",
                                                          b"0" * 50 + b".x", b"00.x", b"0.x"]),
    "save_style": bytes([0x83, 3]) + b"qel" + entry(b"scene.qel") + entry(b"dir", True),
    "dots": filt(b"") + entry(b".") + entry(b"..") + entry(b"...") + entry(b"a..b"),
    "empty": b"",
}
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
