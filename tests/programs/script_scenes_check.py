#!/usr/bin/python3
"""Checks the captures of script_scenes_e2e.sh (read with PIL). The tower's
outline is projected by hand through the play view (play_view.py).
The tower is the box x and z -0.5 to 0.5, y -4.1 to -0.1 of tower.qel, placed
at x = 5: x 4.5 to 5.5. The view's rows are those below the window's top
strips (the window's height less the view's, from the capture lines). Its silhouette, the view's pixels redder than the grey
plane and the clear colour (red above green and blue by more than 8), lies
within one pixel of the hull of its eight projected corners and covers every
pixel more than one pixel inside it (tower, LOOP runs 1 to 9). After the free
(freed, runs 12 to 29) no pixel of the view is red, and the hull and a pixel
round it show the plane: within 3 of the plane's colour beside the tower in
the first capture, which is not the clear colour.
  script_scenes_check.py OUT.TXT FOLDER"""
import itertools
import re
import sys

import numpy as np
from PIL import Image

from play_view import view

CLEAR = np.array([51, 102, 153])  # the LOOP's clear colour (0.2, 0.4, 0.6)

out, folder = sys.argv[1], sys.argv[2]
failures = []

# The LOOP runs before each capture, and OPEN's two answers.
runs, run, opened, views = {}, 0, None, {}
for line in open(out, errors="replace"):
    m = re.search(r"script_scenes run (\d+)", line)
    if m:
        run = int(m.group(1))
    m = re.search(r"script_scenes open (-?\d+) (-?\d+)", line)
    if m:
        opened = (int(m.group(1)), int(m.group(2)))
    m = re.match(r"capture (\S+) pass \d+ window (\d+)x(\d+) view (\d+)x(\d+)", line)
    if m:
        runs[m.group(1)] = run
        views[m.group(1)] = tuple(int(g) for g in m.groups()[1:])
if opened != (0, 0):
    failures.append(f"OPEN's load and placing answered {opened}, not (0, 0)")
for name, lo, hi in (("scenes_tower", 1, 9), ("scenes_freed", 12, 29)):
    if not lo <= runs.get(name, -1) <= hi:
        failures.append(f"{name} taken after LOOP run {runs.get(name)}, not within {lo} to {hi}")
tower, freed = (np.asarray(Image.open(f"{folder}/{n}.png").convert("RGB")).astype(int)
                for n in ("scenes_tower", "scenes_freed"))
h, w, _ = tower.shape
# The view fills the window's width and its rows below the menu and tool strips.
ww, wh, vw, vh = views.get("scenes_tower", (w, h, w, h - 56))
if (ww, wh) != (w, h) or vw != w:
    sys.exit(f"the capture is {w} x {h}, the editor's window {ww} x {wh} with a view {vw} wide")
TOP = h - vh


def at(point):
    """Where a world point projects, unrounded, in pixel indices: pixel (x, y)
    spans x to x + 1 and y to y + 1 of the window, its centre half a pixel in."""
    eye, forward, right, down = view()
    q = np.asarray(point, dtype=float) - eye
    z = q.dot(forward)
    f = 0.4 * w
    return np.array([w / 2 + f * q.dot(right) / z - 0.5, (TOP + h) / 2 + f * q.dot(down) / z - 0.5])


corners = [at(c) for c in itertools.product((4.5, 5.5), (-4.1, -0.1), (-0.5, 0.5))]


def chain(points):
    out = []
    for q in points:
        while len(out) >= 2 and np.cross(np.subtract(out[-1], out[-2]), np.subtract(q, out[-2])) <= 0:
            out.pop()
        out.append(q)
    return out[:-1]


pts = sorted(map(tuple, corners))
hull = chain(pts) + chain(pts[::-1])  # the monotone chain's two halves

# The signed distance of every pixel of the view to the hull's edges (inside > 0).
ys, xs = np.mgrid[0:h, 0:w]
inside = np.full((h, w), np.inf)
centre = np.mean(hull, axis=0)
for a, b in zip(hull, hull[1:] + hull[:1]):
    e = np.subtract(b, a)
    sign = np.sign(np.cross(e, np.subtract(centre, a)))
    d = sign * (e[0] * (ys - a[1]) - e[1] * (xs - a[0])) / np.linalg.norm(e)
    inside = np.minimum(inside, d)
viewport = ys >= TOP


def red(shot):
    return (shot[:, :, 0] - shot[:, :, 1] > 8) & (shot[:, :, 0] - shot[:, :, 2] > 8) & viewport


silhouette = red(tower)
print(f"hull x {min(p[0] for p in hull):.1f} to {max(p[0] for p in hull):.1f}, "
      f"y {min(p[1] for p in hull):.1f} to {max(p[1] for p in hull):.1f}; silhouette {int(silhouette.sum())} pixels")
outside = silhouette & (inside < -1)
if outside.any():
    failures.append(f"{int(outside.sum())} tower pixels more than one pixel outside its projection, "
                    f"the farthest {-inside[outside].min():.2f}")
missed = ~silhouette & (inside > 1) & viewport
if missed.any():
    failures.append(f"{int(missed.sum())} pixels more than one pixel inside the tower's projection are not the tower")
if silhouette.sum() < 0.9 * (inside > 1).sum() or silhouette.sum() < 1000:
    failures.append("the tower is not drawn")

if red(freed).any():
    failures.append(f"{int(red(freed).sum())} red pixels after the free")
ring = (inside < -4) & (inside > -12) & viewport
plane = np.median(tower[ring], axis=0)
print(f"the plane beside the tower: {plane}; after the free over the tower: {freed[inside >= -1].mean(axis=0).round(1)}")
if np.abs(plane - CLEAR).sum() <= 30:
    failures.append("the tower does not stand on the plane")
off = (np.abs(freed - plane) > 3).any(axis=2) & (inside >= -1)
if off.any():
    failures.append(f"{int(off.sum())} pixels of the tower's place do not show the plane after the free")

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
