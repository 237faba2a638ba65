#!/usr/bin/python3
"""Checks the captures of script_prop_e2e.sh (read with PIL). Probe pixels are
projected by hand through the play view (play_view.py).
The character is the cube of side 1 at the origin; the prop is the box x 2 to 4,
y and z -0.5 to 0.5, bound to bone 1, whose pivot is the origin; key 0 turns
bone 1 by DEGREES (90 by default) about z. The engine's matrices take row
vectors, and its z turn by a has rows (cos a, -sin a, 0), (sin a, cos a, 0),
(0, 0, 1): (x, y, z) goes to (x cos a + y sin a, -x sin a + y cos a, z), so at
90 degrees the box goes to x -0.5 to 0.5, y -2 to -4 (y points down: above the
origin). The frames' background is the LOOP's clear colour. Before the binding
the character's centre and the prop's centre (3, 0, 0) and points (2.5, 0, 0)
and (3.5, 0, 0) show the objects (more than 30 away from the background);
after it those three points turned show the prop, and where the turned box
leaves them the points show the background within 3.
With arm, the captures are the skinned arm's (the column x and z -0.5 to 0.5, y
0 to 4, its upper segment on bone 1, pivot (0, 2, 0), drawn before the pose as
the background, then turned 90 degrees about z): the tip (0, 4, 0) goes to
(2, 2, 0) and the upper segment to x 0 to 2, y 1.5 to 2.5; the turned tip and
the points (1, 2, 0) and (1.5, 2, 0) show the arm (more than 30 away from the
frame before), the unturned tip (0, 4, 0) and (0, 3, 0) the background (within 3).
  script_prop_check.py UNBOUND.png TURNED.png [DEGREES | arm]"""
import sys

import numpy as np
from PIL import Image

from play_view import TOP, project

BACKGROUND = np.array([51, 102, 153])  # the clear colour (0.2, 0.4, 0.6)


def turned(point, degrees):
    a = np.radians(degrees)
    x, y, z = point
    return (x * np.cos(a) + y * np.sin(a), -x * np.sin(a) + y * np.cos(a), z)


def inside(point):
    x, y, z = point
    return 2 <= x <= 4 and abs(y) <= 0.5 and abs(z) <= 0.5


def about(point, pivot, degrees):
    return tuple(np.add(turned(np.subtract(point, pivot), degrees), pivot))


def check_arm(unbound, after, w, h):
    pivot = (0, 2, 0)
    probes = [(f"turned {rest}", about(rest, pivot, 90), True) for rest in ((0, 4, 0), (0, 3, 0), (0, 3.5, 0))]
    probes += [(f"unturned {rest}", rest, False) for rest in ((0, 4, 0), (0, 3, 0))]
    failures = []
    for name, point, shown in probes:
        x, y = project(point, w, TOP, h)
        print(f"{name} {np.round(point, 3)} at ({x}, {y}): {after[y, x]}, unbound {unbound[y, x]}")
        if shown and np.abs(after[y, x] - unbound[y, x]).sum() <= 30:
            failures.append(f"the turned arm expected at ({x}, {y})")
        if not shown and np.abs(after[y, x] - unbound[y, x]).max() > 3:
            failures.append(f"the background expected at ({x}, {y}), where the arm stood unturned")
    return failures


unbound, after = [np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[1:3]]
h, w, _ = after.shape
if sys.argv[3:] == ["arm"]:
    failures = check_arm(unbound, after, w, h)
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)
degrees = float(sys.argv[3]) if len(sys.argv) > 3 else 90.0
failures = []
REST = ((3, 0, 0), (2.5, 0, 0), (3.5, 0, 0))
for name, point in [("character", (0, 0, 0))] + [("prop at rest", p) for p in REST]:
    x, y = project(point, w, TOP, h)
    print(f"unbound {name} {point} at ({x}, {y}): {unbound[y, x]}")
    if np.abs(unbound[y, x] - BACKGROUND).sum() <= 30:
        failures.append(f"the {name} expected at ({x}, {y}) before the binding")
for rest in REST:
    x, y = project(turned(rest, degrees), w, TOP, h)
    print(f"turned {np.round(turned(rest, degrees), 3)} at ({x}, {y}): {after[y, x]}")
    if np.abs(after[y, x] - BACKGROUND).sum() <= 30:
        failures.append(f"the turned prop expected at ({x}, {y})")
    # Where the prop stood, unless the turned box still covers it.
    if not inside(turned(rest, -degrees)):
        x, y = project(rest, w, TOP, h)
        print(f"unturned {np.round(rest, 3)} at ({x}, {y}): {after[y, x]}")
        if np.abs(after[y, x] - BACKGROUND).max() > 3:
            failures.append(f"the background expected at ({x}, {y}), where the prop stood unturned")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
