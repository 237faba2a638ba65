#!/usr/bin/python3
"""Checks the captures of script_mirror_e2e.sh (read with PIL): the cube of side
2 centred 3 above the plane y = 0 (y points down), drawn plainly and then
mirrored about that plane. The cube's pixels are its dark grey below the menu
strips; its left, right, top and bottom edges must lie where its corners
project by hand, within one pixel: the corners as they are in the plain frame,
reflected about y = 0 in the mirrored one.
  script_mirror_check.py CUBE.png MIRROR.png"""
import itertools
import sys

import numpy as np
from PIL import Image

CLEAR = np.array([51, 102, 153])  # the scene's clear colour (0.2, 0.4, 0.6)


def project(points, w, top, bottom):
    """Columns and rows of world points through the play view: the orbit of the
    scene's camera section (512 and -320 steps of 4,096 a turn, distance 20)
    about world object 0 (the cube), y pointing down, a left-handed view whose
    focal is 0.4 x the window's width, centred in the view's rows top to bottom."""
    unit = 2 * np.pi / 4096
    a, b, d = 512 * unit, -320 * unit, 20.0
    target = np.array([0.0, -3.0, 0.0])
    eye = target + np.array([np.sin(a) * np.cos(b) * d, np.sin(b) * d, np.cos(a) * np.cos(b) * d])
    forward = (target - eye) / np.linalg.norm(target - eye)
    right = np.cross(np.array([0.0, -1.0, 0.0]), forward)
    right /= np.linalg.norm(right)
    down = np.cross(right, forward)
    q = np.asarray(points, dtype=float) - eye
    z = q.dot(forward)
    f = 0.4 * w
    return w / 2 + f * q.dot(right) / z, (top + bottom) / 2 + f * q.dot(down) / z


images = [np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[1:3]]
h, w, _ = images[1].shape
# The view's rows: from the first row the mirrored frame clears whole (the
# mirrored sky leaves the clear colour above the cube) to the window's bottom.
cleared = np.nonzero(np.all(np.abs(images[1] - CLEAR) <= 2, axis=2).all(axis=1))[0]
if not len(cleared):
    sys.exit("the mirrored frame clears no whole row")
top = cleared.min()
corners = np.array(list(itertools.product((-1, 1), repeat=3)), dtype=float) + (0, -3, 0)
failures = []
for name, image, points in (("cube", images[0], corners), ("mirrored cube", images[1], corners * (1, -1, 1))):
    cube = (image.max(axis=2) < 70) & (np.ptp(image, axis=2) < 8)
    cube[:top] = False
    if cube.sum() < 50:
        failures.append(f"the {name} is not drawn")
        continue
    ys, xs = np.nonzero(cube)
    got = np.array([xs.min(), xs.max() + 1, ys.min(), ys.max() + 1])
    cols, rows = project(points, w, top, h)
    want = np.array([cols.min(), cols.max(), rows.min(), rows.max()])
    print(f"{name}: columns {got[0]} to {got[1]}, rows {got[2]} to {got[3]}; by hand {want.round(1)}")
    if np.abs(got - want).max() > 1:
        failures.append(f"the {name} lies away from where it projects")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
