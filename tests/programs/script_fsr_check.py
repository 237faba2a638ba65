#!/usr/bin/python3
"""Checks the fsr captures of script_captures_e2e.sh (read with PIL): secondary
surface 1 of 320 x 240 drawn at its size in the view's top-left corner (SOURCE), then
sharpened over 640 x 480 by the script's quadFSR with sharpness 0.2 (SHARP).
The known answer is computed here in float64 from the source's pixels: the
surface sampled bilinearly over the 640 x 480 quad, repeating at its edges (the
texture's addressing), then FidelityFX Super Resolution 1's contrast-adaptive
sharpening at every pixel of the quad: the cross b, d, e, f, h of neighbours one
pixel apart, per channel the limits min(mn4, e) / (4 mx4) and
(1 - max(mx4, e)) / (4 mn4 - 4) (a 0 / 0 passed over), the lobe the largest
channel's, between -(1/4 - 1/16) and 0, times 2 to the minus sharpness, and the
result (lobe (b + d + f + h) + e) / (4 lobe + 1). Every channel must lie within
2 of it.
  script_fsr_check.py SOURCE.png SHARP.png"""
import sys

import numpy as np
from PIL import Image

CLEAR = np.array([51, 102, 153])  # the view's clear colour (0.2, 0.4, 0.6)
SHARPNESS = 0.2


def bilinear(s, factor):
    h, w, _ = s.shape

    def axis(n):
        t = (np.arange(factor * n) + 0.5) / factor - 0.5
        i0 = np.floor(t).astype(int)
        return i0 % n, (i0 + 1) % n, t - i0

    y0, y1, fy = axis(h)
    x0, x1, fx = axis(w)
    fx, fy = fx[None, :, None], fy[:, None, None]
    top = s[y0][:, x0] * (1 - fx) + s[y0][:, x1] * fx
    bottom = s[y1][:, x0] * (1 - fx) + s[y1][:, x1] * fx
    return top * (1 - fy) + bottom * fy


def rcas(u, sharpness):
    p = np.pad(u, ((1, 1), (1, 1), (0, 0)), mode="wrap")
    b, d, e, f, h = p[:-2, 1:-1], p[1:-1, :-2], p[1:-1, 1:-1], p[1:-1, 2:], p[2:, 1:-1]
    mn4 = np.minimum(np.minimum(b, d), np.minimum(f, h))
    mx4 = np.maximum(np.maximum(b, d), np.maximum(f, h))
    with np.errstate(divide="ignore", invalid="ignore"):
        hit_min = np.minimum(mn4, e) / (4 * mx4)
        hit_max = (1 - np.maximum(mx4, e)) / (4 * mn4 - 4)
    lobe = np.nanmax(np.fmax(-hit_min, hit_max), axis=2)
    lobe = np.fmax(-(0.25 - 1 / 16), np.fmin(lobe, 0)) * 2.0 ** -sharpness
    lobe = lobe[:, :, None]
    return (lobe * (b + d + f + h) + e) / (4 * lobe + 1)


source, sharp = (np.asarray(Image.open(p).convert("RGB")).astype(float) for p in sys.argv[1:3])
h, w, _ = source.shape
# The view's top: the first row cleared whole right of both quads.
cleared = np.nonzero((np.abs(source[:, 660:] - CLEAR) <= 1).all(axis=2).all(axis=1))[0]
if not len(cleared):
    sys.exit("no row of the view is cleared right of the quads")
top = cleared[0]
failures = []
if top + 481 > h or w < 641:
    sys.exit(f"the window ({w} x {h}, view from row {top}) is too small")
# The surface at its own size: the clear colour just right of and below it.
for name, edge in (("right", source[top:top + 240, 320]), ("below", source[top + 240, :320])):
    if not (np.abs(edge - CLEAR) <= 1).all():
        failures.append(f"the surface does not end {name} of 320 x 240")
for name, edge in (("right", sharp[top:top + 480, 640]), ("below", sharp[top + 480, :640])):
    if not (np.abs(edge - CLEAR) <= 1).all():
        failures.append(f"the sharpened quad does not end {name} of 640 x 480")
s = source[top:top + 240, :320] / 255
if len(np.unique(s.reshape(-1, 3), axis=0)) < 6:
    failures.append("the surface does not show its lines")
want = np.clip(np.round(rcas(bilinear(s, 2), SHARPNESS) * 255), 0, 255)
got = sharp[top:top + 480, :640]
diff = np.abs(got - want)
plain = np.abs(got - np.clip(np.round(bilinear(s, 2) * 255), 0, 255)).max()
print(f"largest difference {diff.max():.0f}, mean {diff.mean():.3f}; from the unsharpened upscale {plain:.0f}")
if diff.max() > 2:
    y, x = np.unravel_index(np.argmax(diff.max(axis=2)), diff.shape[:2])
    failures.append(f"{int((diff.max(axis=2) > 2).sum())} pixels differ by more than 2, e.g. {got[y, x]} for "
                    f"{want[y, x]} at ({x}, {y})")
if plain < 8:
    failures.append("the quad is not sharpened")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
