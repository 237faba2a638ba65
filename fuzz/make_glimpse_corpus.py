#!/usr/bin/python3
# Writes fuzz/corpus/glimpse_scene/: the viewer scene fixtures of
# tests/fixtures/viewer (made by tests/fixtures/make_viewer_scenes.py), the file
# with both skipped blocks cut at a few block boundaries, a length past the end,
# and three settings lines. Run: /usr/bin/python3 make_glimpse_corpus.py
import glob
import os
import shutil
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "glimpse_scene")
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "viewer")


def main():
    os.makedirs(OUT, exist_ok=True)
    for name in glob.glob(os.path.join(FIXTURES, "*.qel")):
        shutil.copy(name, OUT)
    skips = open(os.path.join(FIXTURES, "f5_skips.qel"), "rb").read()
    for cut in (360, 4460, 4491, 4567):
        open(os.path.join(OUT, "f5_skips_cut%d.qel" % cut), "wb").write(skips[:cut])
    header = open(os.path.join(FIXTURES, "f4_exact.qel"), "rb").read()[:360]
    open(os.path.join(OUT, "f4_huge_length.qel"), "wb").write(header + struct.pack("<I", 0xFFFFFFFF) + b"abc")
    for name, line in (("cfg_150", b"zoom 150\n"), ("cfg_negative", b"zoom -3\n"), ("cfg_no_number", b"zoom\n")):
        open(os.path.join(OUT, name), "wb").write(line)


if __name__ == "__main__":
    main()
