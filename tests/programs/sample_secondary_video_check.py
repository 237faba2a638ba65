#!/usr/bin/python3
"""Checks the captures of sample_secondary_video_e2e.sh (read with PIL). Probe
pixels are projected by hand through the play view (play_view.py).
The board, world object 0 (6 by 0.2 by 6 about the origin, its top at y = -0.1),
shows frame (count / 10) % 4 of the GIF, count being the LOOP runs the play log
printed before each capture; the frames are solid colours of 0 and 255 per
channel (make_secondary_video_scene.FRAMES), so each probe shows the colour of
its frame times the board's light there, the light read off the capture of the
white frame: within 2, at four points of the board's top.
The room's cube (side 2 about its origin, moved 6 along -x, drawn from the fifth
run) shows at the centres of its three faces the view sees, which showed the
ground before it was drawn (bare); points past its outline (checked to lie
outside the hull of its eight projected corners) show the same as before.
  sample_secondary_video_check.py OUT.TXT FOLDER"""
import itertools
import os
import re
import sys

import numpy as np
from PIL import Image

from play_view import TOP, project

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
from make_secondary_video_scene import FRAMES  # noqa: E402

out, folder = sys.argv[1], sys.argv[2]
failures = []

# The run count at each capture: the last log line before its capture line.
counts, count = {}, 0
for line in open(out, errors="replace"):
    m = re.search(r"secondary_video frame (\d+) ", line)
    if m:
        count = int(m.group(1))
    m = re.match(r"capture (\S+) pass", line)
    if m:
        counts[m.group(1)] = count
names = ["bare"] + [f"gif{k}" for k in range(5)]
shots = {}
for n in names:
    key = "secondary_video_" + n
    if key not in counts:
        sys.exit(f"no capture {key} in the editor's output")
    shots[n] = np.asarray(Image.open(f"{folder}/{key}.png").convert("RGB")).astype(int)
h, w, _ = shots["bare"].shape


def at(point):
    return project(point, w, TOP, h)


shown = {n: (counts["secondary_video_" + n] // 10) % len(FRAMES) for n in names}
print("runs at the captures:", {n: counts["secondary_video_" + n] for n in names}, "frames shown:", shown)
white = [n for n in names if FRAMES[shown[n]] == (255, 255, 255)]
if not white:
    sys.exit("no capture shows the white frame")
board = [(0, -0.1, 0), (1.5, -0.1, 1.5), (-1.5, -0.1, -1.5), (1.5, -0.1, -1.5)]
for point in board:
    x, y = at(point)
    light = shots[white[0]][y, x]
    if (light < 150).any():
        failures.append(f"the board at {point} ({x}, {y}) is dark under the white frame: {light}")
    for n in names:
        want = np.round(light * np.array(FRAMES[shown[n]]) / 255.0)
        got = shots[n][y, x]
        if np.abs(got - want).max() > 2:
            failures.append(f"{n}: the board at {point} ({x}, {y}) shows {got}, frame {shown[n]} expects {want}")

# The room's cube: its eight corners, the three face centres the eye sees (top,
# +x and +z), points past its outline.
corners = [at(c) for c in itertools.product((-7, -5), (-1, 1), (-1, 1))]


def near_outline(p, margin):
    """Whether pixel p lies within margin pixels of the convex hull of the corners."""
    pts = sorted(set(corners))
    hull = []
    for q in pts + pts[::-1]:  # the monotone chain, both halves
        while len(hull) >= 2 and np.cross(np.subtract(hull[-1], hull[-2]), np.subtract(q, hull[-2])) <= 0:
            hull.pop()
        hull.append(q)
    hull = hull[:-1]
    centre = np.mean(hull, axis=0)
    for a, b in zip(hull, hull[1:] + hull[:1]):
        e = np.subtract(b, a)
        side = np.cross(e, np.subtract(centre, a))
        d = np.cross(e, np.subtract(p, a)) / np.linalg.norm(e)
        if d * np.sign(side) < -margin:
            return False
    return True


for point, on in (((-6, -1, 0), True), ((-5, 0, 0), True), ((-6, 0, 1), True),
                  ((-9.5, 0, 0), False), ((-6, 0, 3.5), False), ((-6, 0, -3.5), False)):
    x, y = at(point)
    if near_outline((x, y), 6) != on:
        failures.append(f"the probe {point} ({x}, {y}) is {'outside' if on else 'near'} the cube's outline")
    for n in names[1:]:
        diff = np.abs(shots[n][y, x] - shots["bare"][y, x])
        if on and diff.sum() <= 30:
            failures.append(f"{n}: the room's cube expected at {point} ({x}, {y}), {shots[n][y, x]} as before")
        if not on and diff.max() > 3:
            failures.append(f"{n}: {point} ({x}, {y}) past the cube changed: {shots[n][y, x]}, before "
                            f"{shots['bare'][y, x]}")
    print(f"{point} at ({x}, {y}): before {shots['bare'][y, x]}, then {shots['gif0'][y, x]}")

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
