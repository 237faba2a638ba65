#!/usr/bin/python3
# Seeds of the text-entry reader of the dialog entry harness
# (fuzz/dialog_entries_text.cpp): byte 0 is 0 (the reader), byte 1 the mode,
# byte 2 the state (bit 0 added mode, bit 1 multiple selection, bits 2-3 the
# current object, bits 4-6 the current texture slot of 0, 1, 2, 5, 447, 448,
# -1, 40000), then the field's text.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "dialog_entries")
os.makedirs(OUT, exist_ok=True)


def state(added=0, selection=0, focus=0, slot=0):
    return added | selection << 1 | focus << 2 | slot << 4


LONG = b"N" * 300
SEEDS = {
    "replace": (0, state(slot=1), b"5"),
    "replace_outside": (0, state(slot=1), b"448"),
    "replace_from_outside": (0, state(slot=5), b"3"),
    "names": (1, state(), b"TREE"),
    "names_empty": (4, state(added=1), b""),
    "texture": (2, state(), b"1"),
    "texture_huge": (5, state(added=1), b"99999999999999999999"),
    "set_names_long": (3, state(), LONG),
    "added_names_impostor": (6, state(added=1, selection=1), b"OAK"),
    "added_names_long": (6, state(added=1), LONG),
    "script": (7, state(), b"LOD"),
    "script_less": (8, state(), b"\r\n"),
    "sort": (9, state(), b"1"),
    "transparency": (10, state(), b"-32768"),
    "tag_no_object": (11, state(added=1, focus=3), b"2"),
    "iterations": (12, state(selection=1), b"15"),
    "navigation": (13, state(), b"-7"),
    "property_line": (14, state(added=1, selection=1), b"HIDE"),
    "property_current": (14, state(focus=1), LONG),
    "base_name_long": (15, state(), LONG + b"\xe9\xff"),
    "strict": (16, state(), b"TREE"),
    "strict_empty": (16, state(), b""),
    "rename": (17, state(slot=1), b"3"),
    "rename_used": (17, state(slot=1), b"2"),
    "rename_itself": (17, state(slot=1), b"1"),
    "rename_outside": (17, state(slot=4), b"448"),
    "rename_negative": (17, state(slot=6), b"-1"),
    "index": (18, state(added=1), b"2"),
    "index_far": (18, state(focus=2), b"-99999999999"),
    "index_none": (18, state(), b"x"),
    "pivot": (19, state(), b"Spine"),
    "pivot_long": (19, state(), LONG),
    "pivot_no_tree": (19, state(focus=1), b"Knee"),
}
for name, (mode, flags, text) in SEEDS.items():
    with open(os.path.join(OUT, "text_" + name), "wb") as f:
        f.write(bytes([0, mode, flags]) + text)
print(len(SEEDS), "seeds")
