#!/usr/bin/python3
# Seeds of scene_load for the vegetation, world precalculation and light-map
# sections and the steps after them, copied from the python-built fixtures
# (tests/fixtures/make_scene_lighting.py). precalc_packed.qel carries no light
# maps, so its load computes them. Run: /usr/bin/python3 make_scene_lighting_corpus.py
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures", "scene")
NAMES = ["vegetation_v1.qel", "vegetation_v3.qel", "precalc_packed.qel", "precalc_old_full.qel",
         "precalc_raw.qel", "lightmaps_v5_20.qel", "lightmaps_v5_8.qel", "lightmaps_v3.qel", "lightmaps_v1.qel",
         "lightmaps_empty.qel"]


def main():
    for name in NAMES:
        shutil.copyfile(os.path.join(FIXTURES, name), os.path.join(HERE, "corpus", "scene_load", name))


if __name__ == "__main__":
    main()
