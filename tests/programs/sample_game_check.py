#!/usr/bin/python3
"""Checks what sample_game_e2e.sh kept of the game sample's play (numpy, PIL).

Captures (frame n of LOOP shows in the capture of pass n + 4):
- the cubes' grey silhouettes lie where the cubes project by hand: the play
  view is the orbit of the scene's camera section about the hidden track
  (world object 4, at the origin), focal 0.4 x the width, centred in the view
  below the menu and tool strips. In game_pickups the player (side 1, at the
  log's x and y -0.6) and item 3 (side 0.8 at x 3), items 1 and 2 gone; in
  game_end the player alone, within a pixel;
- the score text's yellow (1, 1, 0) lies in its box, (16, 40) of the view, as
  wide and high as the log's "score box" line says, and only its last
  quarter, the digit, changes from score 2 to score 3;
- game_menu shows the Game menu's drop-down under the bar's left end, where
  game_box (the menu closed by its Save) does not; game_box shows the message
  box, centred across the view over its middle row, with its green Ok,
  where game_end (the box closed) does not.
Recording (44,100 Hz 16-bit stereo, the channels averaged): the music's
220 Hz lasts from the first 100 ms to the end; the pickup's 2 kHz starts three
times, each from 50 ms before its pickup frame's start to 400 ms after that
frame's end (the log's times, from the music's start; the mixer renders up to
its buffer, three periods of 1,024 samples, ahead, and on a busy machine its
thread is scheduled late), and there the
recording, differenced (which leaves 3% of the music), correlates above 0.95
with the differenced pickup sound.
  sample_game_check.py FOLDER PICKUP.wav"""
import itertools
import re
import struct
import sys
import wave

import numpy as np
from PIL import Image

from play_view import view

folder, pickup_wav = sys.argv[1], sys.argv[2]
failures = []


def fail(text):
    failures.append(text)


# ---- the play log
frames, times, pickups = {}, {}, []
box = None
for line in open(f"{folder}/play.log"):
    if m := re.match(r"frame (\d+) x (-?\d+) score (\d+) message box (\d+)$", line):
        frames[int(m[1])] = (int(m[2]) / 100.0, int(m[3]), int(m[4]))
    elif m := re.match(r"frame (\d+) time (\d+)$", line):
        times.setdefault(int(m[1]), int(m[2]))
    elif m := re.match(r"frame (\d+) pickup (\d)$", line):
        pickups.append((int(m[1]), int(m[2])))
    elif m := re.match(r"frame 0 score box (\d+) (\d+)$", line):
        box = (int(m[1]), int(m[2]))
if box is None or len(pickups) != 3:
    sys.exit("the play log lacks the score box or the three pickups")

# ---- the captures: pass numbers and the view's size from the capture lines
passes, TOP = {}, None
for line in open(f"{folder}/captures.txt"):
    m = re.match(r"capture (\w+) pass (\d+) window (\d+)x(\d+) view (\d+)x(\d+)", line)
    if m:
        passes[m[1]] = int(m[2])
        TOP = int(m[4]) - int(m[6])  # the strips above the view


def shot(name):
    return np.asarray(Image.open(f"{folder}/{name}.png").convert("RGB")).astype(int)


pick, menu, boxed, end = (shot(n) for n in ("game_pickups", "game_menu", "game_box", "game_end"))
h, w, _ = end.shape


def project(point):
    eye, forward, right, down = view()
    q = np.asarray(point, dtype=float) - eye
    z = q.dot(forward)
    f = 0.4 * w
    return w / 2 + f * q.dot(right) / z, (TOP + h) / 2 + f * q.dot(down) / z


def cube_box(x, side):
    half = side / 2
    pts = [project(c) for c in itertools.product((x - half, x + half), (-0.6 - half, -0.6 + half), (-half, half))]
    return (min(p[0] for p in pts), max(p[0] for p in pts), min(p[1] for p in pts), max(p[1] for p in pts))


def grey(image):
    """The cubes' dark grey below the text."""
    g = (image.max(axis=2) < 70) & (np.ptp(image, axis=2) < 8)
    g[:TOP + 220] = False
    return g


def silhouettes(name, image, cubes):
    g = grey(image)
    left = g.copy()
    for what, (x0, x1, y0, y1) in cubes:
        part = np.zeros_like(g)
        part[int(y0) - 3:int(y1) + 4, int(x0) - 3:int(x1) + 4] = True
        ys, xs = np.nonzero(g & part)
        left &= ~part
        got = (xs.min(), xs.max() + 1, ys.min(), ys.max() + 1) if len(xs) else (0, 0, 0, 0)
        print(f"{name}: {what} columns {got[0]} to {got[1]}, rows {got[2]} to {got[3]}; by hand "
              f"{x0:.1f} to {x1:.1f}, {y0:.1f} to {y1:.1f}")
        if np.abs(np.array(got) - np.array((x0, x1, y0, y1))).max() > 1:
            fail(f"{name}: {what} lies away from where it projects")
    if left.sum() > 20:
        ys, xs = np.nonzero(left)
        fail(f"{name}: {left.sum()} grey pixels elsewhere (columns {xs.min()} to {xs.max()}): an item left over")


def at_pass(name):
    frame = passes[name] - 4
    if frame not in frames:
        sys.exit(f"no log line for frame {frame} of {name}")
    return frames[frame]


x, score, _ = at_pass("game_pickups")
silhouettes("game_pickups", pick, [("the player", cube_box(x, 1.0)), ("item 3", cube_box(3.0, 0.8))])
if score != 2:
    fail(f"game_pickups is not of the frame after the second pickup (score {score})")
x, score, _ = at_pass("game_end")
silhouettes("game_end", end, [("the player", cube_box(x, 1.0))])


def yellow(image):
    return (image[:, :, 0] > 230) & (image[:, :, 1] > 230) & (image[:, :, 2] < 40)


x0, y0, x1, y1 = 16, TOP + 40, 16 + box[0], TOP + 40 + box[1]
for name, image in (("game_pickups", pick), ("game_end", end)):
    ys, xs = np.nonzero(yellow(image))
    inside = ((xs >= x0) & (xs < x1) & (ys >= y0) & (ys < y1)).sum()
    print(f"{name}: {len(xs)} yellow pixels, {inside} in the score box ({x0}, {y0}) to ({x1}, {y1})")
    if len(xs) < 2000 or inside != len(xs):
        fail(f"{name}: the score text is not in its box")
ys, xs = np.nonzero(yellow(pick) != yellow(end))
print(f"score 2 to 3: columns {xs.min() if len(xs) else None} to {xs.max() + 1 if len(xs) else None} change")
if not len(xs) or xs.min() < x0 + 0.75 * box[0]:
    fail("the score's digit is not what changes from score 2 to score 3")


def changed(a, b, rows=None):
    d = np.abs(a - b).sum(axis=2) > 0
    if rows:
        d[:rows[0]] = False
        d[rows[1]:] = False
    ys, xs = np.nonzero(d)
    return (xs.min(), xs.max() + 1, ys.min(), ys.max() + 1) if len(xs) else None


drop = changed(menu, boxed, (TOP + 30, TOP + 220))
print(f"the drop-down: {drop}")
if not drop or drop[0] > 2 or drop[1] > w // 4 or drop[2] > TOP + 50 or drop[3] > TOP + 150:
    fail("game_menu shows no drop-down under the menu bar's left end")
mbox = changed(boxed, end, (TOP + 220, h))
print(f"the message box: {mbox}, the view's middle ({w / 2}, {(TOP + h) / 2})")
if not mbox or abs((mbox[0] + mbox[1]) / 2 - w / 2) > 2 or not mbox[2] < (TOP + h) / 2 < mbox[3]:
    fail("game_box shows no message box centred in the view")
else:
    part = boxed[mbox[2]:mbox[3], mbox[0]:mbox[1]]
    green = (part[:, :, 1] > part[:, :, 0] + 40) & (part[:, :, 1] > part[:, :, 2] + 40)
    if green.sum() < 100:
        fail("the message box has no green Ok")


# ---- the recording
def chunks(data):
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit("the recording is not a WAVE file")
    found, at = {}, 12
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        found.setdefault(tag, data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    return found


with open(f"{folder}/played.wav", "rb") as f:
    parts = chunks(f.read())
channels, rate = struct.unpack("<HI", parts[b"fmt "][2:8])
if rate != 44100 or channels != 2 or struct.unpack("<H", parts[b"fmt "][14:16])[0] != 16:
    sys.exit("the recording is not 44,100 Hz 16-bit stereo")
body = parts[b"data"][: len(parts[b"data"]) // 4 * 4]
played = np.frombuffer(body, dtype="<i2").astype(float).reshape(-1, 2).mean(axis=1)
with wave.open(pickup_wav, "rb") as wv:
    effect = np.frombuffer(wv.readframes(wv.getnframes()), dtype="<i2").astype(float)
WIN = 441  # 10 ms


def level(freq):
    """The amplitude of one frequency in each 10 ms window."""
    n = len(played) // WIN
    c = np.exp(-2j * np.pi * freq * np.arange(WIN) / rate)
    return np.abs(played[:n * WIN].reshape(n, WIN) @ c) * 2 / WIN


music, beep = level(220), level(2000)
heard = np.nonzero(music > 2000)[0]
if not len(heard) or heard[0] > 10:
    sys.exit("the music does not start with the play")
start = heard[0] * 10
quiet = np.nonzero(music[heard[0]:-2] <= 2000)[0]
print(f"the music from {start} ms to {len(music) * 10} ms, {len(quiet)} windows without it")
if len(quiet):
    fail(f"the music stops at {start + quiet[0] * 10} ms")
onsets = [i * 10 for i in range(1, len(beep)) if beep[i] > 3000 >= beep[i - 1]]
print(f"the pickup sound starts at {onsets} ms")
if len(onsets) != 3:
    fail(f"the pickup sound starts {len(onsets)} times, not 3")
de = np.diff(effect)
dp = np.diff(played)
for (frame, item), onset in zip(pickups, onsets):
    if frame not in times or frame + 1 not in times:
        fail(f"no times for the frames of pickup {item}")
        continue
    lo, hi = start + times[frame] - 50, start + times[frame + 1] + 400
    print(f"pickup {item} in frame {frame}, {times[frame]} to {times[frame + 1]} ms: heard at {onset} ms")
    if not lo <= onset <= hi:
        fail(f"pickup {item}: the sound starts at {onset} ms, outside {lo} to {hi} ms")
    n, best = len(de) - 200, 0.0
    for lag in range(-WIN - 64, 164):
        at = onset * rate // 1000 + lag
        if 0 <= at and at + n <= len(dp):
            best = max(best, float(np.corrcoef(dp[at:at + n], de[100:100 + n])[0, 1]))
    print(f"pickup {item}: correlation {best:.4f}")
    if best < 0.95:
        fail(f"pickup {item}: the recording does not follow the pickup sound")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
