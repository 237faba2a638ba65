#!/usr/bin/python3
"""Checks the captures of script_ragdoll_e2e.sh (read with PIL). Probe pixels are
projected by hand through the play view (play_view.py).
The column (x 2.5 to 3.5, z -0.5 to 0.5, y -4 to 0; y points down: above the
origin) stands on its three bones at (3, -4, 0), (3, -2, 0) and (3, 0, 0) before
the ragdoll is built; BODIES holds the three bodies' positions (x, y and z a
line each) once they stopped. The frames' background is the LOOP's clear
colour. Before the build the three pivots and the points between them show the
column (more than 30 away from the background); after it each body lies at least
one unit lower (y larger), projects below where its bone stood, and its position
and the points between consecutive bodies show the mesh; the rest points farther
than 1.5 from the fallen bodies' chain show the background (within 3).
  script_ragdoll_check.py REST.png FALLEN.png BODIES"""
import sys

import numpy as np
from PIL import Image

from play_view import TOP, project

BACKGROUND = np.array([51, 102, 153])  # the clear colour (0.2, 0.4, 0.6)
REST = [np.array(p, dtype=float) for p in ((3, -4, 0), (3, -2, 0), (3, 0, 0))]


def between(chain):
    """The chain's points and the midpoints of its links."""
    points = list(chain)
    points += [(a + b) / 2 for a, b in zip(chain, chain[1:])]
    return points


def distance_to_chain(p, chain):
    best = np.inf
    for a, b in zip(chain, chain[1:]):
        d = b - a
        t = np.clip(np.dot(p - a, d) / max(np.dot(d, d), 1e-12), 0, 1)
        best = min(best, np.linalg.norm(p - (a + t * d)))
    return best


rest, fallen = [np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[1:3]]
values = [float(v) for v in open(sys.argv[3]).read().split()]
h, w, _ = fallen.shape
failures = []
if len(values) != 9 or not all(np.isfinite(values)):
    print(f"expected nine numbers in {sys.argv[3]}, got {values}")
    sys.exit(1)
bodies = [np.array(values[3 * k:3 * k + 3]) for k in range(3)]
for name, image, chain in (("standing", rest, REST), ("fallen", fallen, bodies)):
    for p in between(chain):
        x, y = project(p, w, TOP, h)
        print(f"{name} {np.round(p, 3)} at ({x}, {y}): {image[y, x]}")
        if np.abs(image[y, x] - BACKGROUND).sum() <= 30:
            failures.append(f"the {name} column expected at ({x}, {y})")
for k, (body, pivot) in enumerate(zip(bodies, REST)):
    (_, row), (_, before) = project(body, w, TOP, h), project(pivot, w, TOP, h)
    print(f"body {k} at y {body[1]:.3f}, row {row}; its bone stood at y {pivot[1]:.0f}, row {before}")
    if body[1] < pivot[1] + 1 or row <= before:
        failures.append(f"body {k} did not fall")
for p in between(REST):
    if distance_to_chain(p, bodies) <= 1.5:
        continue
    x, y = project(p, w, TOP, h)
    print(f"left {np.round(p, 3)} at ({x}, {y}): {fallen[y, x]}")
    if np.abs(fallen[y, x] - BACKGROUND).max() > 3:
        failures.append(f"the background expected at ({x}, {y}), where the column stood")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
