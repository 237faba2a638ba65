#!/usr/bin/python3
"""Checks the captures of script_objects_e2e.sh (read with PIL). Probe pixels
are projected by hand through the play view.
visibility: the cube of side 2 at the origin shown, then hidden by
toggleWorldVisible, then the sphere of radius 2 about the origin that
createSurfaceAdded makes. The cube's centre shows the cube, then the background
(the ground beside it, left and right); around the sphere, points 1.8 from its
centre across the view show the sphere and points 2.3 from it the background
of the hidden frame. The sphere of radius 1 about (5, 0, 0), in group 2, shows
at its centre; once group 2 is hidden its centre shows the background while
the first sphere (group 0) still shows.
text: the 3D text "I" of DejaVu Sans that gen3DTextToAdded makes at scale 10,
centred at the origin, its outline across x and up z (0.986 by 7.27 in
3DText's unit test), extruded 2 along y. The centre of its projected box and
points 3 up and down its line show the text; points 1.5 box widths to either
side and 4.6 up and down its line show the frame before it.
  script_objects_check.py visibility SHOWN.png HIDDEN.png SURFACE.png GROUPED.png GROUPHIDDEN.png
clones: the cube hidden (before), then clones of a ball of radius 1 at
(-4, 0, 0), (0, 0, 0) and (4, 0, 0): each centre shows a ball, (-2, 0, 0)
between two of them the frame before. Clone 1's pre-shader then keeps it from
drawing: its centre shows the frame before, the other two still a ball. Clone
0 scaled by 2 reaches (-4, 1.8, 0), whose line of sight passes 1.58 from its
centre and showed the frame before at scale 1. Clone 2 drawn through the
shader writing (0.25, 0.5, 0.75, 1) shows (64, 128, 191) within 1 at its
centre. With its pre-shader swapping in the tube along x, the point 2 along x
from clone 2 shows the colour, which showed the frame before when the clone
drew the ball.
callbacks: the ball drawn by the pre-render function through that shader at
(0, -3, 0) shows (64, 128, 191) within 1 there, the frame before at (-4, -3, 0);
once the post-render function draws it too, both points show the colour.
  script_objects_check.py text BEFORE.png AFTER.png
  script_objects_check.py clones BEFORE.png CLONES.png VETO.png SCALED.png SHADER.png SWAPPED.png
  script_objects_check.py callbacks BEFORE.png PRE.png POST.png
limit: the two squares the script builds in the plane z = 0, x from -3 to -1
and from 1 to 3, y from -1 to 1, faces 0 to 3 the left one's triangles
(0 1 2), (0 2 3) and their reverses, 4 to 7 the right one's. Whole, the
centroids of its triangles (0 1 2) and (0 2 3), (-5/3, -1/3, 0) and
(-7/3, 1/3, 0), and those of the right one's, (7/3, -1/3, 0) and (5/3, 1/3, 0),
show the object; with half of its faces kept the left ones still do, the right
ones show the frame before.
  script_objects_check.py limit BEFORE.png WHOLE.png LIMITED.png
morphclones: the cube hidden (before), then three clones of it drawn as a
morph at (-4, 0, 0), (0, 0, 0) and (4, 0, 0): each centre shows a cube, the
point (0, 0, -3) beside the middle one the frame before (its line of sight
passes above them).
  script_objects_check.py morphclones BEFORE.png CLONES.png
morph: the cube hidden (before), then an added square of side 1 in the plane
z = 0 with two key frames, about (0, 0, 0) and about (0, 2, 0), blended
halfway by setAddedMorph: (0, 1, 0) shows the square, the two keys' centres
(0, 0, 0) and (0, 2, 0), 1 from it across its edges, the frame before.
  script_objects_check.py morph BEFORE.png MORPH.png
environment: the script's 16 x 16 picture of four quarters (200, 0, 0) and
(0, 200, 0) at the top, (0, 0, 200) and (200, 200, 0) below, made the
environment image: the quad of texture 1100 shows each quarter at its centre,
the quad of 1101 its glow copy (each of red, green and blue c -> c^3 / 65536
truncated, 200 -> 122), within 1. The sphere of radius 5 about the origin,
environment-mapped, black texture and flat bump, drawn in the ambient pass:
each of its pixels shows (texture + environment) x the ambient (0.1, 0.1,
0.1), the environment read at (0.5 - 0.5 r.x, 0.5 + 0.5 r.y), r =
normalise(2 n + e), e the unit vector from the eye to the point and n the
sphere's normal there. For each quarter the pixel whose r lands nearest its
centre shows a tenth of its colour within 2; before the sphere the same pixel
showed something else.
  script_objects_check.py environment BEFORE.png MAPPED.png"""
import itertools
import sys

import numpy as np
from PIL import Image

from play_view import TOP, project, view


kind = sys.argv[1]
images = [np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[2:]]
h, w, _ = images[0].shape
_, _, right, down = view()
failures = []


def finish():
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)


if kind == "text":
    before, after = images
    corners = [project(c, w, TOP, h) for c in itertools.product((-0.493, 0.493), (-1, 1), (-3.633, 3.633))]
    xs, ys = [c[0] for c in corners], [c[1] for c in corners]
    cx, cy, width = (min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2, max(xs) - min(xs)
    probes = [("the text's centre", cx, cy, False), ("left of the text", cx - 3 * width // 2, cy, True),
              ("right of the text", cx + 3 * width // 2, cy, True)]
    # Along its height: inside near both ends, the frame before past them.
    for z, same in ((3.0, False), (-3.0, False), (4.6, True), (-4.6, True)):
        probes.append((f"the text's line at z = {z}",) + project((0, 0, z), w, TOP, h) + (same,))
    for name, x, y, same in probes:
        print(f"{name} at ({x}, {y}): {after[y, x]}, before {before[y, x]}")
        if same and np.abs(after[y, x] - before[y, x]).max() > 3:
            failures.append(f"{name}: the frame before the text expected at ({x}, {y})")
        if not same and np.abs(after[y, x] - before[y, x]).sum() <= 30:
            failures.append(f"{name}: the text expected at ({x}, {y})")
    finish()

if kind == "limit":
    before, whole, limited = images
    for x0, kept in ((-3, True), (1, False)):
        corners = [(x0, -1, 0), (x0 + 2, -1, 0), (x0 + 2, 1, 0), (x0, 1, 0)]
        for face in ((0, 1, 2), (0, 2, 3)):
            point = np.mean([corners[k] for k in face], axis=0)
            x, y = project(point, w, TOP, h)
            print(f"centroid {np.round(point, 3)} at ({x}, {y}): before {before[y, x]}, whole {whole[y, x]}, "
                  f"limited {limited[y, x]}")
            if np.abs(whole[y, x] - before[y, x]).sum() <= 30:
                failures.append(f"the whole object expected at ({x}, {y})")
            if kept and np.abs(limited[y, x] - before[y, x]).sum() <= 30:
                failures.append(f"a kept face expected at ({x}, {y})")
            if not kept and np.abs(limited[y, x] - before[y, x]).max() > 3:
                failures.append(f"the frame before expected at ({x}, {y}) past the kept faces")
    finish()

if kind == "environment":
    before, mapped = images
    quarters = np.array([(200, 0, 0), (0, 200, 0), (0, 0, 200), (200, 200, 0)])
    glow = quarters ** 3 // 65536
    for name, x0, colours in (("texture 1100", 16, quarters), ("texture 1101", 128, glow)):
        for k, colour in enumerate(colours):
            x, y = x0 + 24 + 48 * (k % 2), TOP + 16 + 24 + 48 * (k // 2)
            print(f"{name}, quarter {k} at ({x}, {y}): {mapped[y, x]}, expected {colour}")
            if np.abs(mapped[y, x] - colour).max() > 1:
                failures.append(f"{name}: {colour} expected at ({x}, {y}), not {mapped[y, x]}")
    eye, forward, right, down = view()
    f, cx, cy, radius = 0.4 * w, w / 2, (TOP + h) / 2, 5.0
    best = [(1.0, None)] * 4
    for py in range(int(cy) - 150, int(cy) + 151):
        for px in range(int(cx) - 150, int(cx) + 151):
            d = forward + (px - cx) / f * right + (py - cy) / f * down
            d /= np.linalg.norm(d)
            b = eye.dot(d)
            disc = b * b - (eye.dot(eye) - radius * radius)
            if disc < 0:
                continue
            p = eye + (-b - np.sqrt(disc)) * d
            n, e = p / radius, d
            # Away from the outline, where the drawn sphere's facets depart from the true one.
            if -n.dot(e) < 0.5:
                continue
            r = 2 * n + e
            r /= np.linalg.norm(r)
            u, v = 0.5 - 0.5 * r[0], 0.5 + 0.5 * r[1]
            k = 2 * (v >= 0.5) + (u >= 0.5)
            miss = max(abs(u - 0.25 - 0.5 * (k % 2)), abs(v - 0.25 - 0.5 * (k // 2)))
            if miss < best[k][0]:
                best[k] = (miss, (px, py, u, v))
    for k, (miss, at) in enumerate(best):
        if at is None or miss > 0.15:
            failures.append(f"no pixel of the sphere reflects quarter {k} near its centre (nearest {miss:.3f})")
            continue
        px, py, u, v = at
        want = quarters[k] // 10
        print(f"quarter {k}: ({px}, {py}) reflects ({u:.3f}, {v:.3f}), shows {mapped[py, px]}, expected {want}, "
              f"before {before[py, px]}")
        if np.abs(mapped[py, px] - want).max() > 2:
            failures.append(f"the sphere: {want} expected at ({px}, {py}), not {mapped[py, px]}")
        if np.abs(before[py, px] - want).max() <= 2:
            failures.append(f"the frame before the sphere already shows {want} at ({px}, {py})")
    finish()

SHADED = np.array([64, 128, 191])  # (0.25, 0.5, 0.75) of the script shader in bytes

if kind == "callbacks":
    before, pre, post = images
    for name, image, point, shaded in (("pre-render", pre, (0, -3, 0), True),
                                       ("pre-render, beside", pre, (-4, -3, 0), False),
                                       ("post-render", post, (-4, -3, 0), True),
                                       ("pre-render with the post-render", post, (0, -3, 0), True)):
        x, y = project(point, w, TOP, h)
        print(f"{name}: {point} at ({x}, {y}) is {image[y, x]}, before {before[y, x]}")
        if shaded and np.abs(image[y, x] - SHADED).max() > 1:
            failures.append(f"{name}: (64, 128, 191) expected at ({x}, {y}), not {image[y, x]}")
        if not shaded and np.abs(image[y, x] - before[y, x]).max() > 3:
            failures.append(f"{name}: the frame before expected at ({x}, {y})")
    finish()

if kind == "morph":
    before, morph = images
    for point, same in (((0, 1, 0), False), ((0, 0, 0), True), ((0, 2, 0), True)):
        px, py = project(point, w, TOP, h)
        print(f"{point} at ({px}, {py}): {morph[py, px]}, before {before[py, px]}")
        if same and np.abs(morph[py, px] - before[py, px]).max() > 3:
            failures.append(f"the frame before expected at ({px}, {py}), a key's centre")
        if not same and np.abs(morph[py, px] - before[py, px]).sum() <= 30:
            failures.append(f"the blended square expected at ({px}, {py})")
    finish()

if kind == "morphclones":
    before, clones = images
    for point, same in (((-4, 0, 0), False), ((0, 0, 0), False), ((4, 0, 0), False), ((0, 0, -3), True)):
        px, py = project(point, w, TOP, h)
        print(f"{point} at ({px}, {py}): {clones[py, px]}, before {before[py, px]}")
        if same and np.abs(clones[py, px] - before[py, px]).max() > 3:
            failures.append(f"the frame before expected at ({px}, {py}) beside the clones")
        if not same and np.abs(clones[py, px] - before[py, px]).sum() <= 30:
            failures.append(f"a cube expected at ({px}, {py}), the clone at {point}")
    finish()

if kind == "clones":
    before, clones, veto, scaled, shader, swapped = images

    def against(name, image, point, same):
        x, y = project(point, w, TOP, h)
        print(f"{name}: {point} at ({x}, {y}) is {image[y, x]}, before {before[y, x]}")
        if same and np.abs(image[y, x] - before[y, x]).max() > 3:
            failures.append(f"{name}: the frame before expected at ({x}, {y})")
        if not same and np.abs(image[y, x] - before[y, x]).sum() <= 30:
            failures.append(f"{name}: a ball expected at ({x}, {y})")

    for x in (-4, 0, 4):
        against(f"clone at x = {x}", clones, (x, 0, 0), False)
    against("between clones 0 and 1", clones, (-2, 0, 0), True)
    against("clone 1 kept from drawing", veto, (0, 0, 0), True)
    against("clone 0 beside the kept one", veto, (-4, 0, 0), False)
    against("clone 2 beside the kept one", veto, (4, 0, 0), False)
    against("below clone 0 at scale 1", veto, (-4, 1.8, 0), True)
    against("below clone 0 at scale 2", scaled, (-4, 1.8, 0), False)
    x, y = project((4, 0, 0), w, TOP, h)
    print(f"clone 2 through the shader at ({x}, {y}): {shader[y, x]}")
    if np.abs(shader[y, x] - SHADED).max() > 1:
        failures.append(f"clone 2 through the shader: (64, 128, 191) expected at ({x}, {y}), not {shader[y, x]}")
    x, y = project((6, 0, 0), w, TOP, h)
    print(f"2 along x from clone 2 at ({x}, {y}): {shader[y, x]}, the tube swapped in {swapped[y, x]}")
    if np.abs(shader[y, x] - before[y, x]).max() > 3:
        failures.append(f"2 along x from clone 2: the frame before expected at ({x}, {y}) before the swap")
    if np.abs(swapped[y, x] - SHADED).max() > 1:
        failures.append(f"2 along x from clone 2: (64, 128, 191) expected at ({x}, {y}) for the swapped tube")
    finish()

shown, hidden, surface, grouped, grouphidden = images


def probe(name, image, point, background):
    """The pixel of a world point in image against the hidden frame's there:
    the same (background) or different (an object)."""
    x, y = project(point, w, TOP, h)
    pixel, behind = image[y, x], hidden[y, x]
    print(f"{name}: {np.round(point, 2)} at ({x}, {y}) is {pixel}, the background {behind}")
    if background and np.abs(pixel - behind).max() > 3:
        failures.append(f"{name}: the background expected at ({x}, {y})")
    if not background and np.abs(pixel - behind).sum() <= 30:
        failures.append(f"{name}: the object expected at ({x}, {y})")


probe("shown cube's centre", shown, (0, 0, 0), False)
# The hidden cube's centre shows the ground as it lies beside it.
x, y = project((0, 0, 0), w, TOP, h)
ground = (hidden[y, x - 80] + hidden[y, x + 80]) / 2
print(f"hidden cube's centre at ({x}, {y}) is {hidden[y, x]}, the ground beside it {ground}")
if np.abs(hidden[y, x] - ground).max() > 8:
    failures.append(f"the hidden cube's centre ({x}, {y}) does not show the ground")
for axis, label in ((right, "right"), (-right, "left"), (down, "down"), (-down, "up")):
    probe(f"sphere 1.8 {label}", surface, 1.8 * axis, False)
    probe(f"beside the sphere 2.3 {label}", surface, 2.3 * axis, True)
probe("the group 2 sphere's centre", grouped, (5, 0, 0), False)
probe("the group 2 sphere's centre, the group hidden", grouphidden, (5, 0, 0), True)
probe("the group 0 sphere, group 2 hidden", grouphidden, 1.8 * right, False)
finish()
