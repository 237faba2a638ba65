#!/usr/bin/python3
"""Seeds of the secondary-scene harnesses.

secondary_scene_load: python-built scene fixtures (tests/fixtures/scene/, hostile ones
among them), each behind a byte choosing the load form, the slot, threaded compiles
and deferred textures. secondary_calls: runs of entry and argument bytes, a seed for
every sixteenth entry pair with plain and extreme arguments, and random runs of a fixed seed.

Run: /usr/bin/python3 fuzz/make_secondary_corpora.py (writes fuzz/corpus/)."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "scene")
SCENES = ["objects_full.qel", "objects_pack16.qel", "settings_1.qel", "settings_4.qel", "lights_5.qel",
          "keys_v8.qel", "stored_1.qel", "precalc_packed.qel", "lightmaps_v5_8.qel", "tex_png.qel",
          "vegetation_v3.qel", "edit_log.qel", "hostile/objects_cut_in_section.qel", "hostile/objects_two.qel",
          "hostile/textures_j2k_8192_x4.qel"]


def write(harness, name, data):
    folder = os.path.join(HERE, "corpus", harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    for i, name in enumerate(SCENES):
        with open(os.path.join(FIXTURES, name), "rb") as f:
            scene = f.read()
        # Form i % 3, slot (i // 3) % 3, threaded compile and deferred textures on odd seeds.
        mode = (i % 3) | ((i // 3) % 3) << 2 | (i & 1) << 4 | (i & 1) << 5
        write("secondary_scene_load", "%02d_%s" % (i, os.path.basename(name)), bytes([mode]) + scene)
    rng = random.Random(87)
    for entry in range(0, 170, 16):
        plain = [entry, 1, 2, 0x2c, 5, 6, 0x5d, 3, 4]
        extreme = [entry + 1, 7, 8, 0, 1, 0x3e, 6, 0xff, 0xfe]
        write("secondary_calls", "entry_%03d" % entry, bytes(plain + extreme))
    for k in range(4):
        write("secondary_calls", "run_%02d" % k, bytes(rng.randrange(256) for _ in range(rng.randrange(16, 200))))


if __name__ == "__main__":
    main()
