#!/usr/bin/python3
"""Checks the capture of script_collision_e2e.sh (read with PIL), with probe
pixels projected by hand through the play view (the orbit of the scene's camera
section about the ground box's place, focal 0.4 x the width).
The script's own projection of the origin, shown as tiles, is where it projects
by hand. picking: the cube's silhouette lies where its corners project; the
tiles the script drew say the pick at the cube's centre hit world object 0 on
one of its 12 faces and the pick two cube widths right of it hit world object
1, the ground box (hidden); the capture at the same two pixels shows the cube
(its dark grey) and, through the hidden box, the scene's terrain (neither the
cube's grey nor the clear colour).
dropping: the added cube placeAddedOn drops onto the ground box rests on its
top, y = -0.1: the silhouette's lowest row is where its foot projects, and its
columns where its corners do, within a pixel.
  script_collision_check.py KIND CAPTURE.png"""
import itertools
import sys

import numpy as np
from PIL import Image

from play_view import view

CLEAR = np.array([51, 102, 153])


def project(point, w, top, bottom, target):
    """Column and row of a world point: focal 0.4 x the window's width, centred in the view,
    the orbit about target."""
    eye, forward, right, down = view()
    q = np.asarray(point, dtype=float) - target - eye
    z = q.dot(forward)
    f = 0.4 * w
    return w / 2 + f * q.dot(right) / z, (top + bottom) / 2 + f * q.dot(down) / z


kind, capture = sys.argv[1], sys.argv[2]
image = np.asarray(Image.open(capture).convert("RGB")).astype(int)
h, w, _ = image.shape
failures = []
# The view's 2D origin: the row of the first white tile's top (16 below it).
white = np.nonzero((image[:, 16:24].min(axis=2) > 240).all(axis=1))[0]
TOP = int(white[0]) - 16 if len(white) else 0


def tile(x, y):
    """The colour of the 8 x 8 tile at (x, y) of the view, 0 to 1, when it is of one colour."""
    block = image[TOP + y:TOP + y + 8, x:x + 8].reshape(-1, 3)
    if np.ptp(block, axis=0).max() > 2:
        failures.append(f"the tile at ({x}, {y}) is not of one colour")
    return block[0] / 255.0


# The pixel where the origin projects, read from the script's tiles (view coordinates).
sx, sy = (np.round(tile(x, 16)[:2] * 255).astype(int).dot((256, 1)) for x in (48, 64))
print(f"the origin projects to ({sx}, {sy}) of the view")
# The orbit's target: the ground box's place (the object the command line adds last).
target = np.array([0.0, 1.1 if kind == "picking" else 0.0, 0.0])


def at(point):
    return project(point, w, TOP, h, target)


hx, hy = at((0, 0, 0))
if abs(sx - hx) > 1 or abs(TOP + sy - hy) > 1:
    failures.append(f"the origin projects to ({sx}, {TOP + sy}) of the window, by hand ({hx:.1f}, {hy:.1f})")
cx, cy = hx, hy


def silhouette(image):
    """The cube grey's pixels below the tiles."""
    cube = (image.max(axis=2) < 70) & (np.ptp(image, axis=2) < 8)
    cube[:TOP + 48] = False
    return cube


if kind == "dropping":
    # The dropped cube's lowest row against its foot, its corners on the box's top y = -0.1, by hand.
    cube = silhouette(image)
    ys, xs = np.nonzero(cube)
    foot = max(at(c)[1] for c in itertools.product((3, 5), (-0.1,), (-1, 1)))
    cols = [at(c)[0] for c in itertools.product((3, 5), (-2.1, -0.1), (-1, 1))]
    print(f"the added cube: rows {ys.min() if len(ys) else None} to {ys.max() + 1 if len(ys) else None}, "
          f"columns {xs.min() if len(xs) else None} to {xs.max() + 1 if len(xs) else None}; "
          f"its foot by hand at row {foot:.1f}, columns {min(cols):.1f} to {max(cols):.1f}")
    if cube.sum() < 50:
        failures.append("the added cube is not drawn")
    elif abs(ys.max() + 1 - foot) > 1 or abs(xs.min() - min(cols)) > 1 or abs(xs.max() + 1 - max(cols)) > 1:
        failures.append("the added cube does not rest where its foot projects")

if kind == "picking":
    width = abs(at((1, 0, 0))[0] - at((-1, 0, 0))[0])
    cube = silhouette(image)
    ys, xs = np.nonzero(cube)
    corners = [at(c) for c in itertools.product((-1, 1), repeat=3)]
    got = np.array([xs.min(), xs.max() + 1, ys.min(), ys.max() + 1]) if len(xs) else np.zeros(4)
    want = np.array([min(c[0] for c in corners), max(c[0] for c in corners),
                     min(c[1] for c in corners), max(c[1] for c in corners)])
    print(f"the cube: columns {got[0]} to {got[1]}, rows {got[2]} to {got[3]}; by hand {want.round(1)}")
    if np.abs(got - want).max() > 1:
        failures.append("the cube lies away from where it projects")
    for name, colour in (("the pick at the cube's centre", tile(16, 16)), ("the pick beside the cube", tile(32, 16))):
        print(f"{name}: hit, world, object as expected {np.round(colour, 2)}")
        if np.abs(colour - 1).max() > 0.02:
            failures.append(f"{name} did not give the world object expected")
    face = tile(16, 32)[0] * 16
    print(f"the face picked: {face:.2f}")
    if abs(face - round(face)) > 0.1 or not 0 <= round(face) < 12:
        failures.append("the face picked is not one of the cube's 12")
    for name, x, is_cube in (("the cube's centre", cx, True), ("beside the cube", cx + 2 * width, False)):
        x, y = int(round(x)), int(round(cy))
        pixel = image[y, x]
        print(f"{name} at ({x}, {y}): {pixel}")
        if bool(cube[y, x]) != is_cube or np.abs(pixel - CLEAR).max() <= 2:
            failures.append(f"{name}: the {'cube' if is_cube else 'ground'} expected at ({x}, {y})")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
