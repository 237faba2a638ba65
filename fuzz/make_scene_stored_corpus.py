#!/usr/bin/python3
# Seeds of the scene file harnesses, cut from the python-built scene fixtures
# (tests/fixtures/make_scene_files.py): whole files for scene_load and
# scene_header, and for scene_stored a mode byte (bit 0: stored-file form 2,
# bit 1: edit log, bit 2: raw chunks, bit 3: import) and the bytes behind the
# header. Run: /usr/bin/python3 make_scene_stored_corpus.py
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "scene")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def main():
    whole = ["keys_v1.qel", "keys_v3.qel", "keys_v5.qel", "keys_v6.qel", "keys_v8.qel",
             "lights_1.qel", "lights_5.qel", "edit_log.qel", "stored_1.qel", "stored_2.qel",
             "objects_raw.qel", "objects_full_rawchunks.qel", "objects_full.qel", "objects_pack16.qel",
             "objects_pack32.qel", "written_objects.qel"]
    for name in whole:
        shutil.copyfile(os.path.join(FIXTURES, name), os.path.join(HERE, "corpus", "scene_load", name))
    header = os.path.join(HERE, "corpus", "scene_header")
    os.makedirs(header, exist_ok=True)
    for name in ["empty_sections.qel", "opening_sections.qel", "opening_links1.qel", "written_opening.qel",
                 "keys_v8.qel"]:
        shutil.copyfile(os.path.join(FIXTURES, name), os.path.join(header, name))
    stored = os.path.join(HERE, "corpus", "scene_stored")
    os.makedirs(stored, exist_ok=True)
    seeds = {
        "form1": bytes([0]) + fixture("stored_1.qel")[360:],
        "form2": bytes([1]) + fixture("stored_2.qel")[360:],
        "form2_import": bytes([1 | 8 | 0x20]) + fixture("stored_2.qel")[360:],
        # The edit log, then an empty list of form 2 and the trailer.
        "edit_log": bytes([1 | 2]) + fixture("edit_log.qel")[360:-1800] + b"\xff\xff\xff\xff"
                    + fixture("edit_log.qel")[-1800:],
        "strings": bytes([0]) + b"abc\x00de\x00" + b"x" * 5000,
    }
    for name, data in seeds.items():
        with open(os.path.join(stored, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
