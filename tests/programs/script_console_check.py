#!/usr/bin/python3
"""Checks the captures of script_console_e2e.sh against the cells of
script_console_scene.py, placed by hand: cell (x, y) covers the view's pixels
40 + 20 x to 60 + 20 x across and 40 + 20 y to 60 + 20 y down.
  - each of V, E, L, M, O, R, A at (2..8, 1) has white ink inside its cell (with
    its dark outline, nothing of another hue), and no two of the seven letters
    have the same ink;
  - "#" at (3, 4) has green ink; the red cells (5, 6), (6, 6) are red to their
    edges; the cell of "Q" at (10, 8) is blue with yellow ink; the carriage
    return's cell (12, 8) is blue alone;
  - the cursor's cell (15, 2) is either the cleared colour or half white over it,
    and the captures show both;
  - every other pixel of the view is the cleared colour (51, 102, 153).
  script_console_check.py CAPTURE..."""
import sys

import numpy as np
from PIL import Image

CLEAR = np.array([51, 102, 153])
HALF = (CLEAR + 255) / 2


def cell(x, y):
    return slice(40 + 20 * y, 60 + 20 * y), slice(40 + 20 * x, 60 + 20 * x)


def near(block, colour, tolerance=3):
    return (np.abs(block - np.asarray(colour)) <= tolerance).all(axis=2)


def check(path):
    a = np.asarray(Image.open(path).convert("RGB")).astype(float)
    # The view: from the first row whose right end is the cleared colour.
    rows = np.nonzero(near(a[:, -1:], CLEAR, 1)[:, 0])[0]
    if len(rows) == 0:
        return ["no row ends in the cleared colour"], None
    view = a[rows[0]:]
    failures = []
    expected = np.zeros(view.shape[:2], dtype=bool)  # pixels whose colour is checked below
    inks = []
    for k, letter in enumerate("VELMORA"):
        block = view[cell(2 + k, 1)]
        ink = (block > 200).all(axis=2)
        if ink.sum() < 8:
            failures.append(f"{letter} at ({2 + k}, 1): {int(ink.sum())} white pixels")
        inks.append(ink)
        expected[cell(2 + k, 1)] = True
        # White, its dark outline, and blends of them with the cleared colour: no hue.
        hue = block.max(axis=2) - block.min(axis=2)
        if (hue > (CLEAR.max() - CLEAR.min()) + 3).any():
            failures.append(f"{letter} at ({2 + k}, 1): pixels of another colour than white, black or the background")
    for i in range(7):
        for j in range(i + 1, 7):
            if (inks[i] == inks[j]).all():
                failures.append(f"{'VELMORA'[i]} and {'VELMORA'[j]} have the same ink")
    block = view[cell(3, 4)]
    green = (block[:, :, 1] > 200) & (block[:, :, 0] < 60) & (block[:, :, 2] < 120)
    if green.sum() < 8:
        failures.append(f"# at (3, 4): {int(green.sum())} green pixels")
    expected[cell(3, 4)] = True
    for x in (5, 6):
        if not near(view[cell(x, 6)], (255, 0, 0)).all():
            failures.append(f"the red cell ({x}, 6) is not red to its edges")
        expected[cell(x, 6)] = True
    block = view[cell(10, 8)]
    yellow = (block[:, :, 0] > 200) & (block[:, :, 1] > 200) & (block[:, :, 2] < 60)
    blue = near(block, (0, 0, 255))
    if yellow.sum() < 8 or blue.sum() < 100:
        failures.append(f"Q at (10, 8): {int(yellow.sum())} yellow and {int(blue.sum())} blue pixels")
    expected[cell(10, 8)] = True
    if not near(view[cell(12, 8)], (0, 0, 255)).all():
        failures.append("the carriage return's cell (12, 8) is not blue alone")
    expected[cell(12, 8)] = True
    block = view[cell(15, 2)]
    cursor = None
    if near(block, CLEAR, 1).all():
        cursor = False
    elif near(block, HALF).all():
        cursor = True
    else:
        failures.append(f"the cursor's cell (15, 2) is neither the cleared colour nor half white: {block[10, 10]}")
    expected[cell(15, 2)] = True
    rest = ~expected & ~near(view, CLEAR, 1)
    if rest.any():
        y, x = np.argwhere(rest)[0]
        failures.append(f"{int(rest.sum())} other pixels of the view are not the cleared colour, e.g. ({x}, {y}) "
                        f"{view[y, x]}")
    return failures, cursor


failures, shown = [], []
for path in sys.argv[1:]:
    f, cursor = check(path)
    failures += [f"{path}: {m}" for m in f]
    shown.append(cursor)
if True not in shown or False not in shown:
    failures.append(f"the cursor was not both shown and hidden across the captures: {shown}")
print("cursor shown in the captures:", shown)
sys.exit("\n".join(failures) if failures else 0)
