#!/usr/bin/python3
# Seeds of the command-line paste harness (fuzz/commandline_paste.cpp): byte 0
# the flags (1 object in hand, 2 Left and a typed character, 4 Right, 8
# Backspace, 16 Up), then the clipboard bytes.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "commandline_paste")
os.makedirs(OUT, exist_ok=True)

SEEDS = {
    "add_cube": (0, b"ADD CUBE 1 1 1"),
    "add_cube_in_hand": (1, b"ADD CUBE 1 1 1"),
    "undo_refused": (0, b"UNDO"),
    "undo_in_hand": (1, b"UNDO"),
    "impostors": (1, b"VERTICALIMPOSTORS 1 2 3 4 5 6 7"),
    "plume": (1, b"PLUME4 0 0 0 1 2 3 4 5 6"),
    "lower_case_and_signs": (1 | 2, b"add cube, 1/2 \"q\" 'x'"),
    "completion": (4, b"ADD C"),
    "backspace_at_start": (8 | 2, b"ABC"),
    "history": (16 | 1, b"TPOSX"),
    "line_breaks_and_tabs": (1, b"A\r\nB\tC\n\n"),
    "high_bytes": (1, bytes(range(128, 256))),
    "control_bytes": (0, bytes(range(1, 32))),
    "long": (1 | 2 | 4 | 8, b"X" * 3000),
    "exactly_full": (2, b"Y" * 1023),
    "spaces": (1 | 2, b" " * 40),
    "empty": (1, b""),
}
for name, (flags, clip) in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([flags]) + clip)
print(len(SEEDS), "seeds")
