#!/usr/bin/python3
"""Checks a play of the physics toy (sample_physics_toy_e2e.sh): the script's
log lines (FOLDER/toy_log.txt: "toy FRAME" and per body "x,y,z,rest", the
position in hundredths, y down) show every body at rest from frame
REST_BY at the latest to the end, where Bullet's run of the same scene (BULLET, by
tests/fixtures/physics_toy_bullet.cpp) puts it: within HEIGHT_TOLERANCE in
height and ACROSS_TOLERANCE in x and z. Then the captures (read with PIL): at
the pixels where each body in sight projects at rest through the sample's
orbit camera (computed here from its angles and distance, the view's focal
0.4 x the window's width), the resting frame shows a grey other than the shade
behind the body (the floor's or the wall's, read away from the bodies), and
between two passes into play and the rest only pixels along the bodies'
ways change.
The bodies' starting places come from the scene's table (SCENE,
tests/fixtures/physics_toy_scene.txt).
  sample_physics_toy_check.py FOLDER BULLET SCENE"""
import math
import sys

import numpy as np
from PIL import Image

REST_BY = 150
HEIGHT_TOLERANCE = 0.05
ACROSS_TOLERANCE = 0.3

folder, bullet_path, scene_path = sys.argv[1:4]
failures = []

rows = []
with open(f"{folder}/toy_log.txt") as f:
    for line in f:
        words = line.split()
        bodies = [[int(v) for v in w.split(",")] for w in words[2:]]
        rows.append((int(words[1]), bodies))
reference = []
with open(bullet_path) as f:
    for line in f:
        if line.startswith("#") or not line.strip():
            continue
        words = line.split()
        reference.append((words[1], [float(v) for v in words[2:5]], int(words[5])))

if not rows:
    sys.exit("no log lines")
last_frame, last = rows[-1]
if len(last) != len(reference):
    failures.append(f"{len(last)} bodies in the log, {len(reference)} in Bullet's run")
# The first logged frame from which every body rests to the end.
rested_from = None
for frame, bodies in rows:
    if all(b[3] == 1 for b in bodies):
        rested_from = rested_from or frame
    else:
        rested_from = None
if rested_from is None or rested_from > REST_BY:
    failures.append(f"the bodies rest together from frame {rested_from}, not by {REST_BY}")
for i, (body, (kind, at, asleep)) in enumerate(zip(last, reference)):
    ours = [v / 100 for v in body[:3]]
    dx, dy, dz = (abs(a - b) for a, b in zip(ours, at))
    if dy > HEIGHT_TOLERANCE or dx > ACROSS_TOLERANCE or dz > ACROSS_TOLERANCE:
        failures.append(f"body {i} ({kind}) rests at {ours}, Bullet's at {at}")
    if asleep < 0:
        failures.append(f"body {i} ({kind}) never sleeps in Bullet's run")



def shot(name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB")).astype(int)


def projector(width, height):
    """Window pixel of a world point through the sample's orbit camera: -512
    and -320 steps of 4,096 a turn, 24 away from world object 0's centre
    (0, 0.5, 0), y pointing down; a left-handed view whose focal is 0.4 x the
    window's width, centred in the view below the menu and tool strips."""
    unit = 2 * math.pi / 4096
    a, b, d = -512 * unit, -320 * unit, 24.0
    target = np.array([0.0, 0.5, 0.0])
    eye = target + d * np.array([math.sin(a) * math.cos(b), math.sin(b), math.cos(a) * math.cos(b)])
    forward = (target - eye) / np.linalg.norm(target - eye)
    right = np.cross(forward, np.array([0.0, -1.0, 0.0]))
    right /= np.linalg.norm(right)
    down = np.cross(forward, right)
    focal = 0.4 * width
    top = 52
    cx, cy = width / 2, top + (height - top) / 2

    def at(p):
        q = np.asarray(p, dtype=float) - eye
        return cx + focal * q.dot(right) / q.dot(forward), cy + focal * q.dot(down) / q.dot(forward)
    return at


start, rest = shot("toy_start"), shot("toy_rest")
h, w, _ = rest.shape
project = projector(w, h)
# Where the bodies start (the scene's table: a sphere's radius, a box's half
# sizes, then the place) and rest.
starts = []
with open(scene_path) as f:
    for line in f:
        words = line.split()
        if words and words[0] in ("sphere", "box"):
            starts.append(tuple(float(v) for v in words[-3:]))
ends = [[v / 100 for v in b[:3]] for b in last]


def pixel(frame, p):
    u, v = (int(round(c - 0.5)) for c in project(p))
    return (u, v), frame[v, u]


# What lies behind the bodies at rest, seen away from them: the floor's top
# and the wall's face towards the ramp.
_, floor = pixel(rest, (2, 0, 6))
_, wall = pixel(rest, (6, -3, -6))
# Bodies 2 and 3 rest behind the wall; the others in sight: a sphere (before
# the wall) at its centre, a box (on the floor) at the middles of its two
# faces towards the camera, -x and +z (its top has the floor's shade). Each
# shows grey there, not the shade behind it.
for i in (0, 1, 4, 5, 6):
    x, y, z = ends[i]
    points = [(x, y, z)] if i < 3 else [(x - 0.5, y, z), (x, y, z + 0.5)]
    behind = wall if i < 3 else floor
    for p in points:
        at, here = pixel(rest, p)
        if max(here) - min(here) > 4 or np.abs(here - behind).sum() <= 30:
            failures.append(f"body {i}: pixel {at} is {list(here)} at rest, the shade behind it {list(behind)}")
# Every change between the two frames lies near a body's way from its start
# to where it rests, in the play label's corner, or on the blinking outline
# of the current object (the floor), orange or yellow.


def outline(frame):
    return (frame[:, :, 0] == 255) & (frame[:, :, 2] == 0)


changed = (np.abs(start - rest).sum(axis=2) > 30) & ~outline(start) & ~outline(rest)
changed[:130, :250] = False
ys, xs = np.nonzero(changed)
near = np.zeros(len(xs), dtype=bool)
for s, e in zip(starts, ends):
    (ax, ay), (bx, by) = project(s), project(e)
    dx, dy = bx - ax, by - ay
    t = np.clip(((xs - ax) * dx + (ys - ay) * dy) / max(dx * dx + dy * dy, 1e-9), 0, 1)
    near |= np.hypot(xs - ax - t * dx, ys - ay - t * dy) < 40
if (~near).any():
    failures.append(f"{int((~near).sum())} pixels away from the bodies change, e.g. {(xs[~near][0], ys[~near][0])}")

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
