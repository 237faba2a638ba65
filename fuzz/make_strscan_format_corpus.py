#!/usr/bin/python3
"""Seeds of the strscan_format harness: the allowed conversions into their own
kinds, widths at and past the arrays' capacities, scan sets, suppressed and
literal percents, and refused forms (length modifiers, %n, %p, mismatches).

Run: /usr/bin/python3 fuzz/make_strscan_format_corpus.py (writes fuzz/corpus/)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "strscan_format")

# Kinds: 0 int, 1 float, 2 char[1], 3 char[2], 4 char[5], 5 char[64].
SEEDS = [
    ([0, 1, 5], b"%d %f %s", b"12 0.5 word"),
    ([4], b"%s", b"abcdefgh"),
    ([4], b"%4s", b"abcdefgh"),
    ([4], b"%5s", b"abcdefgh"),
    ([4], b"%0s", b"abcdefgh"),
    ([5], b"%[a-c]", b"abcabcabd"),
    ([4], b"%[^]x]", b"ab]cd"),
    ([3], b"%c", b"q"),
    ([4], b"%4c", b"qrstu"),
    ([1], b"%lf", b"2.5"),
    ([0], b"%hd", b"7"),
    ([0], b"%n", b"7"),
    ([0], b"%p", b"7"),
    ([0], b"%f", b"7"),
    ([1], b"%d", b"7"),
    ([0], b"%*d %d", b"5 6"),
    ([0], b"%% %d", b"% 9"),
    ([1, 0, 0], b"%e %x %o", b"1e2 ff 17"),
    ([2], b"%s", b"x"),
    ([0] * 12, b"%d " * 12, b"1 2 3 4 5 6 7 8 9 10 11 12"),
    ([0, 1, 2, 3, 4, 5], b"%i %g %c %1s %3[0-9] %63s", b"0x1f 1e-3 z y 12345 tail"),
]


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for i, (kinds, fmt, text) in enumerate(SEEDS):
        with open(os.path.join(FOLDER, "seed_%02d" % i), "wb") as f:
            f.write(bytes([len(kinds)] + kinds) + fmt + b"\0" + text)


if __name__ == "__main__":
    main()
