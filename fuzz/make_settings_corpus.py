#!/usr/bin/python3
# Seeds of the settings reader fuzz harness (fuzz/settings_reader.cpp): whole
# settings files, from a well-formed one to short, bracketless, nested, overlong
# and out-of-range ones.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "settings_reader")
os.makedirs(OUT, exist_ok=True)
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fixtures", "settings")

state = open(os.path.join(FIXTURES, "state.cfg"), "rb").read()
lines = state.split(b"\n")[:35]


def with_line(n, text):
    copy = list(lines)
    copy[n - 1] = text
    return b"\n".join(copy) + b"\n"


SEEDS = {
    "state": state,
    "defaults": open(os.path.join(FIXTURES, "defaults.cfg"), "rb").read(),
    "three_lines": b"\n".join(lines[:3]),
    "bracketless": b"no value\n[\n[[\n]\n" * 9,
    "nested": with_line(28, b"wallpaper = [a[b[c]]d] tail ] more]"),
    "overlong_line": with_line(1, b"texture_directory = [/" + b"x" * 3000 + b"]"),
    "huge_numbers": b"".join(l.split(b"[")[0] + b"[99999999999999999999999]\n" for l in lines),
    "negative_numbers": b"".join(l.split(b"[")[0] + b"[-2147483649]\n" for l in lines),
    "crlf": state.replace(b"\n", b"\r\n"),
    "nul_bytes": with_line(9, b"recent_file_1 = [/a\x00b\\c]"),
    "no_newline_end": state.rstrip(b"\n"),
    "backslashes": b"".join(l.replace(b"/", b"\\") + b"\n" for l in lines),
}
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(len(SEEDS), "seeds")
