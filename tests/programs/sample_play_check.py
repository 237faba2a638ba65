#!/usr/bin/python3
"""Checks the captures of sample_play_e2e.sh (read with PIL): between the two
frames of play only pixels around the view's centre change, where world object
0, the cube the script turns, stands (the orbit's target), and some do; in each
frame of play the cube's grey silhouette spans the columns its eight corners
project to, within one pixel, for the cube turned by 0.5 degrees per LOOP run;
after the stop the view equals the one before play outside the cube's
neighbourhood, where the selection's blinking halo is drawn.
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


def projected_columns(width, turned):
    """The columns of the corners of the sample's cube (side 3 at the origin),
    turned by `turned` degrees about y, seen through the play view: the orbit of
    the sample's camera section (512 and -320 steps of 4,096 a turn, distance
    20) about world object 0, y pointing down; a left-handed view, its focal
    the renderer's 0.4 x the window's width, the view's centre half across."""
    unit = 2 * np.pi / 4096
    a, b, d = 512 * unit, -320 * unit, 20.0
    eye = np.array([np.sin(a) * np.cos(b) * d, np.sin(b) * d, np.cos(a) * np.cos(b) * d])
    forward = -eye / np.linalg.norm(eye)
    right = np.cross(np.array([0.0, -1.0, 0.0]), forward)
    right /= np.linalg.norm(right)
    t = np.radians(turned)
    focal = 0.4 * width
    cols = []
    for x in (-1.5, 1.5):
        for y in (-1.5, 1.5):
            for z in (-1.5, 1.5):
                p = np.array([np.cos(t) * x + np.sin(t) * z, y, -np.sin(t) * x + np.cos(t) * z]) - eye
                cols.append(width / 2 + focal * p.dot(right) / p.dot(forward))
    return min(cols), max(cols)


for name, frame in (("play_a", a), ("play_b", b)):
    # The cube's faces are grey; the ground brown, the selection's corners yellow.
    r, g, bl = frame[:, :, 0], frame[:, :, 1], frame[:, :, 2]
    grey = (np.abs(r - g) < 6) & (np.abs(g - bl) < 6)
    box = np.zeros((h, w), dtype=bool)
    box[cy - 150:cy + 150, cx - 150:cx + 150] = True
    xs = np.nonzero((grey & box).any(axis=0))[0]
    if len(xs) == 0:
        failures.append(f"{name}: no grey cube at the view's centre")
        continue
    # A pixel column is drawn when its centre lies inside the span. The loop
    # count at the capture is not known: some count of the first 40 fits.
    fits = []
    for runs in range(41):
        lo, hi = projected_columns(w, 0.5 * runs)
        fits.append(max(abs(xs.min() + 0.5 - lo), abs(xs.max() + 0.5 - hi)))
    if min(fits) > 1:
        lo, hi = projected_columns(w, 0)
        failures.append(f"{name}: the cube spans columns {xs.min()} to {xs.max()}, projected {lo:.1f} to {hi:.1f}")
near = np.zeros((h, w), dtype=bool)
near[cy - 120:cy + 120, cx - 120:cx + 120] = True
back = np.abs(before - after).sum(axis=2) > 0
if (back & ~near).any():
    ys, xs = np.nonzero(back & ~near)
    failures.append(f"{len(ys)} pixels away from the cube differ after the stop, e.g. {(xs[0], ys[0])}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
