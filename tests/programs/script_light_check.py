#!/usr/bin/python3
"""Checks the captures of script_light_e2e.sh (read with PIL): the frame with the
light pass against the one without. The light gains red alone (no pixel's
green or blue moves by more than 1); the pixel in the column the light
projects to gains red; pixels of the plane whose columns lie outside those of the
light's reach (the circle of radius 12 about the point under the light, on the
plane) are unchanged, and there are some.
  script_light_check.py PLANE.png LIGHT.png"""
import sys

import numpy as np
from PIL import Image

plain, lit = (np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[1:3])
h, w, _ = plain.shape
failures = []


def columns(points):
    """Columns of world points through the play view: the orbit of the scene's
    camera section (512 and -320 steps of 4,096 a turn, distance 20) about world
    object 0 at the origin, y pointing down, a left-handed view whose focal is
    0.4 x the window's width, the view's centre half across."""
    unit = 2 * np.pi / 4096
    a, b, d = 512 * unit, -320 * unit, 20.0
    eye = np.array([np.sin(a) * np.cos(b) * d, np.sin(b) * d, np.cos(a) * np.cos(b) * d])
    forward = -eye / np.linalg.norm(eye)
    right = np.cross(np.array([0.0, -1.0, 0.0]), forward)
    right /= np.linalg.norm(right)
    out = []
    for p in points:
        q = np.asarray(p, dtype=float) - eye
        out.append(w / 2 + 0.4 * w * q.dot(right) / q.dot(forward))
    return np.array(out)


gain = lit - plain
moved = np.abs(gain).sum(axis=2) > 0
if not moved.any():
    failures.append("the light pass changed no pixel")
else:
    other = np.abs(gain[:, :, 1:]).max()
    if other > 1:
        failures.append(f"the light moved green or blue by {other}")
    if gain[:, :, 0].min() < -1:
        failures.append("the light took red away")
    # The pixel under the light: its column by hand, in the row of the strongest gain.
    y = np.unravel_index(np.argmax(gain[:, :, 0]), gain[:, :, 0].shape)[0]
    x = int(columns([(0, -0.1, 0)])[0])
    if gain[y, x, 0] < 60:
        failures.append(f"the pixel under the light, {(x, y)}, gains only {gain[y, x, 0]} of red")
    # The light's reach on the plane's top: the circle of radius 12 about the point
    # under it (3 below the light: the reach there is sqrt(144 - 9)).
    r = np.sqrt(144 - 2.9 ** 2)
    t = np.linspace(0, 2 * np.pi, 720)
    reach = columns(np.stack([r * np.cos(t), np.full_like(t, -0.1), r * np.sin(t)], axis=1))
    lo, hi = reach.min() - 1, reach.max() + 1
    grey = (np.abs(plain[:, :, 0] - plain[:, :, 1]) < 6) & (np.abs(plain[:, :, 1] - plain[:, :, 2]) < 6)
    cols = np.arange(w)
    outside = grey & ((cols < lo) | (cols > hi))[None, :]
    if outside.sum() < 100:
        failures.append(f"only {outside.sum()} pixels of the plane lie beyond the light's reach")
    if (moved & outside).any():
        ys, xs = np.nonzero(moved & outside)
        failures.append(f"{len(ys)} pixels beyond the light's reach changed, e.g. {(xs[0], ys[0])}")
    xs = np.nonzero(moved.any(axis=0))[0]
    print(f"changed columns {xs.min()} to {xs.max()}, reach {lo:.1f} to {hi:.1f}, gain {gain[y, x]} at {(x, y)}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
