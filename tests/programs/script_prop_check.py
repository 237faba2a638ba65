#!/usr/bin/python3
"""Checks the captures of script_prop_e2e.sh (read with PIL). Probe pixels are
projected by hand through the play view (the orbit of script_objects_check.py).
The prop is the box x 2 to 4, y and z -0.5 to 0.5, bound to bone 1, whose pivot
is the origin; key 0 turns bone 1 by 90 degrees about z. The engine's matrices
take row vectors, and its z turn by a has rows (cos a, -sin a, 0),
(sin a, cos a, 0), (0, 0, 1): (x, y, z) goes to (x cos a + y sin a,
-x sin a + y cos a, z), so at 90 degrees the box goes to x -0.5 to 0.5, y -2 to
-4 (y points down: above the origin). Its turned centre (0, -3, 0) and the points
(0, -2.5, 0) and (0, -3.5, 0) show the box (more than 30 away from the frame
before it was bound, which shows the background there); its unturned centre
(3, 0, 0) and the points (2.5, 0, 0) and (3.5, 0, 0) show the background,
within 3 of that frame.
With arm, the captures are the skinned arm's (the column x and z -0.5 to 0.5, y
0 to 4, its upper segment on bone 1, pivot (0, 2, 0), drawn before the pose as
the background, then turned 90 degrees about z): the tip (0, 4, 0) goes to
(2, 2, 0) and the upper segment to x 0 to 2, y 1.5 to 2.5; the turned tip and
the points (1, 2, 0) and (1.5, 2, 0) show the arm, the unturned tip (0, 4, 0)
and (0, 3, 0) the background.
  script_prop_check.py UNBOUND.png TURNED.png [arm]"""
import sys

import numpy as np
from PIL import Image

TOP = 56  # the menu and tool strips above the view


def view():
    """The eye, forward, right and down vectors of the play view: the orbit of the
    scene's camera section (512 and -320 steps of 4,096 a turn, distance 20)
    about world object 0 at the origin."""
    unit = 2 * np.pi / 4096
    a, b, d = 512 * unit, -320 * unit, 20.0
    eye = np.array([np.sin(a) * np.cos(b) * d, np.sin(b) * d, np.cos(a) * np.cos(b) * d])
    forward = -eye / np.linalg.norm(eye)
    # Left-handed: the view's right is forward x up, y pointing down.
    right = np.cross(forward, np.array([0.0, -1.0, 0.0]))
    right /= np.linalg.norm(right)
    return eye, forward, right, np.cross(forward, right)


def project(point, w, top, bottom):
    """Column and row of a world point: a left-handed view whose focal is 0.4 x
    the window's width, centred in the view's rows top to bottom."""
    eye, forward, right, down = view()
    q = np.asarray(point, dtype=float) - eye
    z = q.dot(forward)
    f = 0.4 * w
    return int(round(w / 2 + f * q.dot(right) / z)), int(round((top + bottom) / 2 + f * q.dot(down) / z))


def turned(point, degrees):
    a = np.radians(degrees)
    x, y, z = point
    return (x * np.cos(a) + y * np.sin(a), -x * np.sin(a) + y * np.cos(a), z)


def about(point, pivot, degrees):
    return tuple(np.add(turned(np.subtract(point, pivot), degrees), pivot))


# Each probe: its name, its point, and whether the turned object shows there.
if sys.argv[3:] == ["arm"]:
    PIVOT = (0, 2, 0)
    PROBES = [(f"turned {rest}", about(rest, PIVOT, 90), True) for rest in ((0, 4, 0), (0, 3, 0), (0, 3.5, 0))]
    PROBES += [(f"unturned {rest}", rest, False) for rest in ((0, 4, 0), (0, 3, 0))]
else:
    PROBES = []
    for rest in ((3, 0, 0), (2.5, 0, 0), (3.5, 0, 0)):
        PROBES += [("turned", turned(rest, 90), True), ("unturned", rest, False)]

unbound, after = [np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[1:3]]
h, w, _ = after.shape
failures = []
for name, point, shown in PROBES:
    x, y = project(point, w, TOP, h)
    print(f"{name} {np.round(point, 3)} at ({x}, {y}): {after[y, x]}, unbound {unbound[y, x]}")
    if shown and np.abs(after[y, x] - unbound[y, x]).sum() <= 30:
        failures.append(f"the turned object expected at ({x}, {y})")
    if not shown and np.abs(after[y, x] - unbound[y, x]).max() > 3:
        failures.append(f"the background expected at ({x}, {y}), where the object stood unturned")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
