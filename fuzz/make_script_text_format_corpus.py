#!/usr/bin/python3
"""Seeds of the script_text_format and interface_filltext harnesses: parameter
runs with formats, layout texts and message boxes, and text files of short,
long and unended lines with zero bytes.

Run: /usr/bin/python3 fuzz/make_script_text_format_corpus.py (writes fuzz/corpus/)."""
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(bytes(data))


def text(t):
    return [len(t) >> 8, len(t) & 255] + list(t)


def main():
    rng = random.Random(159)
    formats = [b"n=%d f=%f c=%c s=%s", b"%%d %", b"%s%s%s%s" * 10, b"100%", b"%c%c%c", b"%f" * 40, b""]
    layouts = [b"10:20", b"10:20:40:16", b"10:20:40:16:200:100:50", b"1:2:3", b"2147483647:2147483647:9:9",
               b"-5:-5:0:0:0:0:0", b":::::::", b"x"]
    for i in range(24):
        ops = []
        for _ in range(rng.randint(2, 50)):
            op = rng.randrange(8)
            ops.append(op)
            if op in (1, 2):
                ops += list(struct.pack(">I", rng.randrange(1 << 32)))
            elif op == 3:
                ops += text(rng.choice([b"abc", b"x" * 1100, b"a\0b", b""]))
            elif op == 4:
                ops += text(rng.choice(formats)) + [rng.randrange(256)]
            elif op == 5:
                ops += text(rng.choice(layouts)) + [rng.randrange(256) for _ in range(3)]
                ops += list(struct.pack(">I", rng.randrange(200)))
                ops += [rng.randrange(256)] * 2 + list(struct.pack(">I", rng.randrange(1 << 32)))
                ops += list(struct.pack(">II", rng.randrange(80), rng.randrange(60))) + [rng.randrange(2)]
            elif op == 6:
                ops += text(rng.choice([b"", b"Ok", b"a long message " * 60]))
            elif op == 7:
                ops.append(rng.randrange(256))
        write("script_text_format", "ops_%02d" % i, ops)
    files = [b"one\ntwo\nthree\n", b"no newline", b"z" * 3000 + b"\n" + b"y" * 1023 + b"\n", b"a\0b\nc\0\n",
             b"\n" * 5000, b"", b"\r\n\r\n" + bytes(range(256))]
    for i, body in enumerate(files):
        for first in (0, 1, 4095, 4096):
            write("interface_filltext", "file_%d_%d" % (i, first), [first >> 8, first & 255, rng.randrange(40)] + list(body))


if __name__ == "__main__":
    main()
