#!/usr/bin/python3
"""Checks a play of the welcome sample (sample_welcome_e2e.sh): the lines its
script printed equal the expected file; in each capture of play the cube's
grey silhouette is the outline of the cube (side 3 at the origin) turned by the
angle the log gives for that frame, projected by hand through the play view
(play_view.py), and not the outline of the frames two before or after; between
the two captures only pixels near the cube change; after the stop the view
equals the one before play away from the cube, where the selection's halo
blinks.
  sample_welcome_check.py FOLDER OUT EXPECTED"""
import os
import re
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play_view  # noqa: E402

folder, out, expected = sys.argv[1:4]
failures = []

# The editor's standard output: the script's "N: TEXT" lines and the capture lines in the order they came.
printed, captures = [], {}
with open(out, errors="replace") as f:
    for line in f:
        line = line.rstrip("\n")
        if re.match(r"^\d+: ", line):
            printed.append(line)
        m = re.match(r"^capture (\S+) pass \d+ window (\d+)x(\d+) view (\d+)x(\d+) ", line)
        if m:
            captures[m.group(1)] = (len(printed), int(m.group(2)), int(m.group(3)), int(m.group(5)))
with open(expected) as f:
    want = [line.rstrip("\n") for line in f if line.strip()]
if printed != want:
    at = next((i for i, (a, b) in enumerate(zip(printed, want)) if a != b), min(len(printed), len(want)))
    failures.append(f"the play log differs from {os.path.basename(expected)} at line {at + 1}: "
                    f"{printed[at] if at < len(printed) else 'nothing'} (expected "
                    f"{want[at] if at < len(want) else 'nothing'})")


def angle_of(line):
    m = re.search(r" angle (-?[0-9.]+)$", line)
    return float(m.group(1)) if m else None


def shot(name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB")).astype(int)


def corners(width, height, top, turned):
    """The cube's eight corners turned by `turned` degrees about y as the
    engine's matrix turns them (x' = x cos t - z sin t, z' = x sin t + z cos t),
    projected into the view below row `top`: focal 0.4 x the width, the view's
    centre at the middle of its rows."""
    eye, forward, right, down = play_view.view()
    t = np.radians(turned)
    focal = 0.4 * width
    points = []
    for x in (-1.5, 1.5):
        for y in (-1.5, 1.5):
            for z in (-1.5, 1.5):
                q = np.array([np.cos(t) * x - np.sin(t) * z, y, np.sin(t) * x + np.cos(t) * z]) - eye
                d = q.dot(forward)
                points.append((width / 2 + focal * q.dot(right) / d, (top + height) / 2 + focal * q.dot(down) / d))
    return points


def hull(points):
    """The convex hull, counter-clockwise in the picture's rows-down frame."""
    pts = sorted(points)

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def signed_distance(poly, xs, ys):
    """Distance of each point from the polygon's border, positive inside."""
    inside = np.full(xs.shape, np.inf)
    for i in range(len(poly)):
        (x0, y0), (x1, y1) = poly[i], poly[(i + 1) % len(poly)]
        inside = np.minimum(inside, ((x1 - x0) * (ys - y0) - (y1 - y0) * (xs - x0)) / np.hypot(x1 - x0, y1 - y0))
    return inside


frames = {}
for name in ("sample_before", "sample_play_a", "sample_play_b", "sample_after"):
    if name not in captures:
        failures.append(f"no capture line for {name}")
    else:
        frames[name] = shot(name)
if len(frames) == 4:
    count, w, h, view_h = captures["sample_play_a"]
    top = h - view_h
    rows, cols = np.mgrid[0:h, 0:w]
    xs, ys = cols + 0.5, rows + 0.5  # pixel centres
    cx, cy = w // 2, (top + h) // 2
    near = (np.abs(cols - cx) < 150) & (np.abs(rows - cy) < 150)
    hulls = {}
    for name in ("sample_play_a", "sample_play_b"):
        count = captures[name][0]
        # A pass draws the view before its LOOP runs: a capture shows the angle
        # of the next-to-last line printed before it.
        turned = angle_of(printed[count - 2]) if count >= 2 else None
        if turned is None:
            failures.append(f"{name}: {count} lines printed before it, no angle to check")
            continue
        frame = frames[name]
        r, g, b = frame[:, :, 0], frame[:, :, 1], frame[:, :, 2]
        grey = (np.abs(r - g) < 6) & (np.abs(g - b) < 6) & near
        # The selection's yellow corners cover the outline in places: neither inside nor out.
        known = ~((r - b > 60) & (g - b > 60) & (np.abs(r - g) < 40))
        wrong = {}
        for step in (-2, 0, 2):
            poly = hull(corners(w, h, top, turned + 0.5 * step))
            d = signed_distance(poly, xs, ys)
            wrong[step] = ((d >= 0) != grey) & known
            if step == 0:
                hulls[name] = poly
                far = wrong[0] & (np.abs(d) > 1.0)
                if far.any():
                    fy, fx = np.nonzero(far)
                    failures.append(f"{name}: {len(fy)} pixels more than a pixel off the outline turned by "
                                    f"{turned}, e.g. {(fx[0], fy[0])}")
        counts = {s: int(v.sum()) for s, v in wrong.items()}
        if not (counts[0] < counts[-2] and counts[0] < counts[2]):
            failures.append(f"{name}: the outline turned by {turned} fits no better than two frames off: "
                            f"pixels off {counts}")
        print(f"{name}: angle {turned}, pixels off the outline {counts[0]} (two frames off: "
              f"{counts[-2]}, {counts[2]})")
    if len(hulls) == 2:
        a, b = frames["sample_play_a"], frames["sample_play_b"]
        changed = np.abs(a - b).sum(axis=2) > 0
        # The play label in the view's top left corner ("PLAY>", "PLAY>>", ...) moves on with the frames.
        changed[top:top + 100, :200] = False
        # The box round the cube's two outlines, grown for the selection's corners drawn round it.
        px = [p[0] for poly in hulls.values() for p in poly]
        py = [p[1] for poly in hulls.values() for p in poly]
        around = (xs > min(px) - 30) & (xs < max(px) + 30) & (ys > min(py) - 30) & (ys < max(py) + 30)
        if changed.sum() < 20:
            failures.append(f"only {changed.sum()} pixels change between the two frames of play")
        if (changed & ~around).any():
            fy, fx = np.nonzero(changed & ~around)
            failures.append(f"{len(fy)} pixels away from the cube change between the frames of play, "
                            f"e.g. {(fx[0], fy[0])}")
    back = np.abs(frames["sample_before"] - frames["sample_after"]).sum(axis=2) > 0
    if (back & ~near).any():
        fy, fx = np.nonzero(back & ~near)
        failures.append(f"{len(fy)} pixels away from the cube differ after the stop, e.g. {(fx[0], fy[0])}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
