#!/usr/bin/python3
# Seeds of the script editor fuzz harness (fuzz/edit_text_model.cpp): byte 0 the
# variant and key flags, bytes 1-2 the text length, the text, then clipboard bytes.
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "edit_text_model")
os.makedirs(OUT, exist_ok=True)

SCRIPT = (b"#name demo\nint g;\nstruct Point\n#define N 3\n#class Thing\nvoid OPEN()\n{\n  /* start */\n"
          b"  g = N.x + sqrt(2.5);\n}\n#section Main\nvoid LOOP()\n{\n  if (g) { \"s\\n\"; $v$ }\n}\n#end\n"
          b"void CLOSE()\n{\n}\n")
SEEDS = {
    "empty": (0, b"", b""),
    "script_editor": (0, SCRIPT, b"a\r\nb`~\xc8"),
    "script_glimpse": (1, SCRIPT, b"x\x1a\xfa"),
    "crlf": (0, b"a\r\nb\r\n\r\n", b"\r\n"),
    "tabs_keys": (2 | 4 | 32, b"\ta\n\tb\n\tc\n", b"\t"),
    "backspace_find": (8 | 16, b"ab AB ab", b"ab"),
    "comments": (1 | 64, b"/* a\n// b */\n//* c\n\"/*\" d\n", b"/*"),
    "sections": (0, b"#section A\n#section B\n#end\n#end\n#end\n#section\n", b"#end"),
    "long_line": (0, b"x" * 3000 + b"\n", b"y" * 100),
    "high_bytes": (1, bytes(range(128, 256)), bytes(range(1, 256))),
    "declarations": (0, b"int f(int a)\n{\n}\nfloat g(\nvoid (\n(((\n", b"f("),
    "newlines": (4, b"\n" * 500, b"\n" * 10),
}
for name, (flags, text, clip) in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([flags]) + struct.pack("<H", len(text)) + text + clip)
print(len(SEEDS), "seeds")
