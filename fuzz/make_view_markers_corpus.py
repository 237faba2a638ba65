#!/usr/bin/python3
# Seeds of the view-marker harness (fuzz/view_markers.cpp): scene files of the
# scene_load corpus with links, lights, key frames and objects, each behind a
# few mode bytes (world or added objects current, tagged keys, play, light
# editing).
import os

HERE = os.path.dirname(os.path.abspath(__file__))
SCENES = os.path.join(HERE, "corpus", "scene_load")
OUT = os.path.join(HERE, "corpus", "view_markers")
os.makedirs(OUT, exist_ok=True)

MODES = {"world": 0x00, "added_tags": 0x03, "play": 0x04, "second": 0x28, "lights": 0x80}
FILES = ["welcome.qel", "opening_links1.qel", "keys_v8.qel", "keys_size_overflow.qel", "lights_5.qel",
         "objects_full.qel", "empty_sections.qel"]

for name in FILES:
    scene = open(os.path.join(SCENES, name), "rb").read()
    base = name[:-4]
    for label, mode in MODES.items():
        with open(os.path.join(OUT, "%s_%s.bin" % (base, label)), "wb") as f:
            f.write(bytes([mode]) + scene)
with open(os.path.join(OUT, "empty.bin"), "wb") as f:
    f.write(b"\x83")
