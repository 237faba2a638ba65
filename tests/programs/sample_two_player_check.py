#!/usr/bin/python3
"""Checks a run of sample_two_player_e2e.sh: the lines the two editors' scripts
printed and their captures (read with PIL).
Lines: those of the host's standard output that begin with "two_player" (after
the "N: " counter of debug), then the joining side's, equal the expected file,
which this script writes from the sample's paths (--write FILE): the host's
cube 0 goes from (-6, -4) along x by 0.06 a frame, the other side's cube 1
from (6, 4) back along x; each side prints each frame its own place and the
frame and place it received, in hundredths. The two sides step together (each
waits for the other's place of the same frame), so every frame's line is
exact. The joining side names the host it found on the loopback, 127.0.0.1.
Captures: at drive frames 60 and 160 (the exchange's frames 51 and 151) in
each side's window, the place its own script printed for its cube and the
place the other side printed that it sent, each projected by hand through the
play view (play_view.py; the cubes of side 2 stand on the ground, their
centres at y = -1), show a cube's grey at the centre and 6 pixels around it;
the place the other's cube had at the other capture shows the ground.
  sample_two_player_check.py ARTIFACTS EXPECTED HOST_OUT JOIN_OUT
  sample_two_player_check.py --write EXPECTED"""
import os
import re
import sys

FRAMES = 200
SHOTS = {"a": 51, "b": 151}  # capture name: the exchange's frame drawn


def path(role, k):
    """The place, in hundredths, of the cube of role ("host" or "join") at frame k."""
    return (-600 + 6 * k, -400) if role == "host" else (600 - 6 * k, 400)


def expected_lines():
    out = []
    firsts = {"host": "host: a player joined", "join": "join: joined the host at 127.0.0.1"}
    for role, other in (("host", "join"), ("join", "host")):
        first = firsts[role]
        out.append("two_player " + first)
        for k in range(FRAMES):
            own, got = path(role, k), path(other, k)
            out.append(f"two_player {role} {k} own {own[0]} {own[1]} got {k} {got[0]} {got[1]}")
        out.append("two_player done")
    return out


if sys.argv[1] == "--write":
    with open(sys.argv[2], "w") as f:
        f.write("\n".join(expected_lines()) + "\n")
    sys.exit(0)

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from play_view import TOP, project  # noqa: E402

artifacts, expected_file, outs = sys.argv[1], sys.argv[2], {"host": sys.argv[3], "join": sys.argv[4]}
failures = []
printed = {}
for role, name in outs.items():
    with open(name, errors="replace") as f:
        printed[role] = [m.group(1) for m in (re.match(r"\d+: (two_player.*)$", line.rstrip("\n")) for line in f) if m]
with open(expected_file) as f:
    want = f.read().splitlines()
got = printed["host"] + printed["join"]
if got != want:
    bad = next((i for i in range(min(len(got), len(want))) if got[i] != want[i]), min(len(got), len(want)))
    failures.append(f"printed lines differ from {os.path.basename(expected_file)} at line {bad + 1}: "
                    f"{got[bad] if bad < len(got) else '(none)'!r}, expected "
                    f"{want[bad] if bad < len(want) else '(none)'!r} ({len(got)} lines, {len(want)} expected)")


def sent(role, k):
    """The place role's script printed as its own at frame k, in world units."""
    for line in printed[role]:
        parts = line.split()
        if len(parts) == 10 and parts[1] == role and parts[2] == str(k) and parts[3] == "own":
            return int(parts[4]) / 100.0, int(parts[5]) / 100.0
    return None


def grey(pixel):
    """The cubes' faces are grey, the ground brown (red about 20 above blue)."""
    r, g, b = (int(v) for v in pixel)
    return abs(r - g) < 6 and abs(g - b) < 6


for role, other in (("host", "join"), ("join", "host")):
    for shot, k in SHOTS.items():
        name = f"{role}_{shot}"
        image = np.asarray(Image.open(f"{artifacts}/{name}.png").convert("RGB"))
        h, w, _ = image.shape
        other_shot = SHOTS["b" if shot == "a" else "a"]
        for who, frame, present in ((role, k, True), (other, k, True), (other, other_shot, False)):
            place = sent(who, frame)
            if place is None:
                failures.append(f"{name}: no place of {who} printed for frame {frame}")
                continue
            x, y = project((place[0], -1.0, place[1]), w, TOP, h)
            probes = [(x, y), (x - 6, y), (x + 6, y), (x, y - 6), (x, y + 6)] if present else [(x, y)]
            for px, py in probes:
                if grey(image[py, px]) != present:
                    failures.append(f"{name}: {who}'s cube of frame {frame} at {place} projects to ({x}, {y}); "
                                    f"({px}, {py}) is {tuple(image[py, px])}, "
                                    f"{'not the cube' if present else 'not the ground'}")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
