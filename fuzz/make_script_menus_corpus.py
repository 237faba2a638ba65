#!/usr/bin/python3
# Seeds of the script menu fuzz harness (fuzz/script_menus.cpp): records of kind,
# flags (1 opens a submenu, 2 greyed), id (4 bytes, little-endian), text length
# and text.
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "script_menus")
os.makedirs(OUT, exist_ok=True)


def entry(kind, text=b"", ident=0, opens=0, grey=0):
    return bytes([kind, opens | (grey << 1)]) + struct.pack("<i", ident) + bytes([len(text)]) + text


END = entry(2)
SUB_END = entry(1)
SEEDS = {
    "empty": END,
    "a_b_c_d": entry(0, b"A", 21000) + entry(0, b"B", 15000, opens=1) + entry(0, b"C", 21001) + SUB_END +
               entry(0, b"D", 15001, grey=1) + END,
    "no_end": entry(0, b"one", 20001) + entry(0, b"two", 20002),
    "top_level_close": SUB_END + entry(0, b"x", 20005) + SUB_END + SUB_END + END,
    "deep": b"".join(entry(0, b"L%d" % i, 15000 + i, opens=1) for i in range(24)) + entry(0, b"leaf", 20077) +
            SUB_END * 24 + entry(0, b"after", 20078) + END,
    "unclosed_deep": b"".join(entry(0, b"S", 0, opens=1) for i in range(40)) + entry(0, b"in", 7),
    "full_texts": entry(0, b"a" * 129, 20001) + entry(0, b"b" * 255, 20002, grey=1) + END,
    "many_items": b"".join(entry(0, b"i%d" % i, 20000 + i) for i in range(200)) + END,
    "odd_kinds": entry(7, b"seven", 1) + entry(255, b"", -1, opens=1, grey=1) + entry(0, b"ok", -5) + END,
    "cut_short": entry(0, b"whole", 3) + bytes([0, 0, 1, 0, 0, 0, 50]) + b"short",
    "grey_opener": entry(0, b"G", 4, opens=1, grey=1) + entry(0, b"in", 9) + SUB_END + END,
}
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(len(SEEDS), "seeds")
