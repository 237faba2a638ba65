#!/usr/bin/python3
"""Checks the captures of sample_play_e2e.sh (read with PIL): between the two
frames of play only pixels around the view's centre change, where world object
0, the cube the script turns, stands (the orbit's target), and some do; after
the stop the view equals the one before play outside the cube's neighbourhood,
where the selection's blinking halo is drawn.
  sample_play_check.py FOLDER"""
import sys

import numpy as np
from PIL import Image

folder = sys.argv[1]


def shot(name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB")).astype(int)


before, a, b, after = (shot("sample_" + n) for n in ("before", "play_a", "play_b", "after"))
failures = []
h, w, _ = a.shape
# The view below the menu and tool strips; the orbit's target at its centre.
top = 27
cx, cy = w // 2, top + (h - top) // 2
changed = np.abs(a - b).sum(axis=2) > 0
# The play label in the view's top left corner ("PLAY>", "PLAY>>", ...) moves on
# with the frames.
changed[top:top + 100, :200] = False
ys, xs = np.nonzero(changed)
if len(ys) < 100:
    failures.append(f"only {len(ys)} pixels change between the two frames of play")
else:
    box = (xs.min(), xs.max(), ys.min(), ys.max())
    if not (abs(box[0] - cx) < 120 and abs(box[1] - cx) < 120 and abs(box[2] - cy) < 120 and abs(box[3] - cy) < 120):
        failures.append(f"the frames of play differ outside the cube: box {box}, centre {(cx, cy)}")
near = np.zeros((h, w), dtype=bool)
near[cy - 120:cy + 120, cx - 120:cx + 120] = True
back = np.abs(before - after).sum(axis=2) > 0
if (back & ~near).any():
    ys, xs = np.nonzero(back & ~near)
    failures.append(f"{len(ys)} pixels away from the cube differ after the stop, e.g. {(xs[0], ys[0])}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
