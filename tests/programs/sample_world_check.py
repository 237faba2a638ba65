#!/usr/bin/python3
"""Checks a play of the world sample (sample_world_e2e.sh): the lines its script
printed and three captures, read with PIL.
- The path: the search reached the face under B; its first point is A and its
  last B, on the navigation mesh's top; each point lies in the mesh face the
  script reported under it (the face's
  corners as the script read them, within the printed rounding); over the flat
  ground (height 0 in the height map, which the erosion keeps at 0: y = 0) the
  points stand on the mesh's top, less than a voxel (4 units) above it.
- The walker: it moves at most SPEED a frame, ends at B and says so.
- world_walk: the walker's red box at the place its printed position projects
  to through the printed camera (a left-handed view, y down, focal 0.4 x the
  view's width, centred in the view below the menu and tool strips), for one
  of the frames round the capture.
- world_shadow and world_plain (the walker standing at B, the lamp 6 above
  the ground and 4 towards +z, with and then without its shadow): the ground
  point where the lamp's ray past the box's top centre meets the ground is
  darker with the shadow (by 12 or more, red, green and blue summed); a point
  as far from the lamp's foot, off to the walker's side, is the same in both.
  sample_world_check.py LINES CAPTURES"""
import re
import sys

import numpy as np
from PIL import Image

SPEED = 1.5
A, B = np.array([-22.0, 20.0]), np.array([22.0, -24.0])
HILL, HILL_RADIUS = np.array([10.0, -10.0]), 12.0  # pixel (84, 44), radius 24 pixels, at 0.5 a pixel
TOP = 54  # the menu and tool strips
failures = []
lines = [line.rstrip("\n") for line in open(sys.argv[1])]
folder = sys.argv[2]


def numbers(prefix):
    out = []
    for line in lines:
        if line.startswith(prefix + " "):
            out.append([float(v) for v in re.findall(r"-?\d+\.?\d*", line[len(prefix):])])
    return out


def in_triangle(p, a, b, c, tol):
    """Distance from p to triangle abc below tol."""
    ab, ac, ap = b - a, c - a, p - a
    n = np.cross(ab, ac)
    if np.linalg.norm(n) < 1e-9:
        return False
    n = n / np.linalg.norm(n)
    if abs(ap.dot(n)) > tol:
        return False
    q = p - ap.dot(n) * n
    for u, v in ((a, b), (b, c), (c, a)):
        e = v - u
        inward = np.cross(n, e)
        if (q - u).dot(inward) / np.linalg.norm(inward) < -tol:
            return False
    return True


if "reached 1" not in lines:
    failures.append("the search did not reach B's face")
path = numbers("path")
if len(path) < 2:
    failures.append("no path printed")
else:
    pts = np.array([p[1:4] for p in path])
    if np.abs(pts[0][[0, 2]] - A).max() > 1e-3 or np.abs(pts[-1][[0, 2]] - B).max() > 1e-3:
        failures.append(f"the path runs from {pts[0]} to {pts[-1]}, not from A to B")
    top = pts[0][1]
    if not -4.0 < top < 0.0:
        failures.append(f"the mesh's top over the ground is at {top}, not within 4 above the ground (y = 0)")
    for p in path:
        k, at, face, hit, corners = int(p[0]), np.array(p[1:4]), int(p[4]), int(p[5]), np.array(p[6:15])
        if hit != 1 or not in_triangle(at, *corners.reshape(3, 3), 2e-3):
            failures.append(f"path point {k} {at} is not in its face {face}")
        if np.linalg.norm(at[[0, 2]] - HILL) > HILL_RADIUS + 6 and abs(at[1] - top) > 1e-3:
            failures.append(f"path point {k} {at} over the flat ground is off the mesh's top {top}")
walker = {int(w[0]): np.array(w[1:4]) for w in numbers("walker")}
frames = sorted(walker)
if not frames:
    failures.append("no walker positions printed")
for f0, f1 in zip(frames, frames[1:]):
    if np.linalg.norm(walker[f1] - walker[f0]) > SPEED * (f1 - f0) + 2e-3:
        failures.append(f"the walker jumps from {walker[f0]} to {walker[f1]} between frames {f0} and {f1}")
        break
arrived = numbers("arrived")
if len(arrived) != 1 or np.abs(np.array(arrived[0][1:4])[[0, 2]] - B).max() > 1e-3:
    failures.append(f"the walker does not arrive at B: {arrived}")
camera = numbers("camera")
if len(camera) != 1:
    failures.append("no camera printed")
    camera = [[0, -1, 0, 0, 0, 0]]
eye, target = np.array(camera[0][:3]), np.array(camera[0][3:6])


def shot(name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB")).astype(int)


def project(p, w, h):
    forward = (target - eye) / np.linalg.norm(target - eye)
    right = np.cross(forward, [0.0, -1.0, 0.0])
    right /= np.linalg.norm(right)
    down = np.cross(forward, right)
    q = np.asarray(p, float) - eye
    z = q.dot(forward)
    return w / 2 + 0.4 * w * q.dot(right) / z, TOP + (h - TOP) / 2 + 0.4 * w * q.dot(down) / z


walk = shot("world_walk")
h, w, _ = walk.shape
red = (walk[:, :, 0] > walk[:, :, 1] + 60) & (walk[:, :, 0] > walk[:, :, 2] + 60)
red[:TOP] = False  # the menu and tool strips
red[:TOP + 40, :240] = False  # the play label
ys, xs = np.nonzero(red)
lift = -path[0][2] if path else 0.0
if len(xs) < 20:
    failures.append("world_walk: no red walker")
else:
    centre = (xs.mean(), ys.mean())
    near = [f for f in frames if 50 <= f <= 66]
    fits = [np.hypot(*(np.array(project(walker[f] + [0, lift - 1.5, 0], w, h)) - centre)) for f in near]
    if not fits or min(fits) > 3:
        failures.append(f"world_walk: the walker's pixels centre on {centre}, off every projected place")
lit, plain = shot("world_shadow"), shot("world_plain")
end = np.array([B[0], 0.0, B[1]])
lamp = end + [0, -6.0, 4.0]
shade = 2 * (end + [0, -3.0, 0]) - lamp  # the box's top centre, 3 high, seen from the lamp, on y = 0
beside = end + [8.0, 0, 4.0]  # as far from the lamp's foot, off to the walker's side
sx, sy = (int(round(v)) for v in project(shade, w, h))
bx, by = (int(round(v)) for v in project(beside, w, h))
gain = plain[sy - 1:sy + 2, sx - 1:sx + 2].sum(axis=2).mean() - lit[sy - 1:sy + 2, sx - 1:sx + 2].sum(axis=2).mean()
same = np.abs(plain[by - 1:by + 2, bx - 1:bx + 2] - lit[by - 1:by + 2, bx - 1:bx + 2]).max()
if gain < 12:
    failures.append(f"the shadow's place {(sx, sy)} is only {gain:.1f} darker with the shadow")
if same > 3:
    failures.append(f"the lit place {(bx, by)} beside the shadow differs by {same} with the shadow")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
