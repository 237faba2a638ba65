#!/usr/bin/python3
"""Draws the landscape generator's two erosion brushes, 256 x 256 grey PNG:
erode1.png, dark with a bright core (up to 255) and thin branching streaks
reaching about 110 pixels out (mean about 11, about 22 % of pixels lit), and
erode2.png, a broad irregular patch (up to 162, about half of its pixels lit,
mean about 18). Both fade to 0 toward their left and right borders.
Made with /usr/bin/python3 (numpy, PIL): python3 make_brushes.py
"""
import math
import random

import numpy as np
from PIL import Image

N = 256
C = N / 2.0


def side_fade():
    """1 in the middle, falling to 0 at the left and right borders."""
    x = np.arange(N, dtype=np.float64)
    d = np.minimum(x, N - 1 - x)
    return np.clip(d / 40.0, 0.0, 1.0)[None, :]


def blur(a, sigma):
    """Separable Gaussian blur of a float array (edges padded with 0)."""
    r = int(3 * sigma)
    k = np.exp(-(np.arange(-r, r + 1) ** 2) / (2.0 * sigma * sigma))
    k /= k.sum()
    a = np.apply_along_axis(lambda v: np.convolve(v, k, mode="same"), 0, a)
    return np.apply_along_axis(lambda v: np.convolve(v, k, mode="same"), 1, a)


def tune(field, lit, mean, peak, iterations=60):
    """Cuts the field so that `lit` of its pixels stay above 0, then bends its
    values with a power so that their mean is `mean` and their largest `peak`."""
    cut = np.quantile(field, 1.0 - lit)
    f = np.clip(field - cut, 0.0, None)
    f = f / f.max()
    lo, hi = 0.05, 20.0
    for _ in range(iterations):
        g = math.sqrt(lo * hi)
        v = np.where(f > 0, np.maximum(1.0, np.round(peak * f ** g)), 0.0)
        if v.mean() > mean:
            lo = g
        else:
            hi = g
    return v.astype(np.uint8)


def streaks(rng):
    img = Image.new("F", (N, N), 0.0)
    px = img.load()

    def walk(x, y, angle, length, strength, depth):
        for step in range(int(length)):
            angle += rng.uniform(-0.35, 0.35)
            x += math.cos(angle)
            y += math.sin(angle)
            if not (0 <= x < N and 0 <= y < N):
                return
            r = math.hypot(x - C, y - C)
            if r > 110:
                return
            px[int(x), int(y)] = max(px[int(x), int(y)], strength * (1.0 - r / 115.0))
            if depth < 3 and rng.random() < 0.025:
                walk(x, y, angle + rng.choice((-1, 1)) * rng.uniform(0.4, 1.0), length * 0.6, strength * 0.8,
                     depth + 1)

    for k in range(14):
        a = 2 * math.pi * k / 14 + rng.uniform(-0.2, 0.2)
        walk(C, C, a, rng.uniform(70, 115), 1.0, 0)
    return np.array(img, dtype=np.float64)


def brush1(rng):
    lines = streaks(rng)
    halo = blur(lines, 3.0)
    y, x = np.mgrid[0:N, 0:N]
    r = np.hypot(x - C, y - C)
    core = np.exp(-(r / 9.0) ** 2)
    field = np.maximum(core, np.maximum(lines * 0.6, halo * 1.5)) * side_fade()
    return tune(field, 0.22, 11.0, 255)


def brush2(rng):
    y, x = np.mgrid[0:N, 0:N]
    field = np.zeros((N, N))
    for _ in range(9):
        cx, cy = C + rng.uniform(-45, 45), C + rng.uniform(-45, 45)
        s = rng.uniform(30, 60)
        field += rng.uniform(0.5, 1.0) * np.exp(-((x - cx) ** 2 + (y - cy) ** 2) / (2 * s * s))
    noise = np.array([[rng.random() for _ in range(N)] for _ in range(N)])
    noise = blur(noise, 6.0)
    noise = (noise - noise.min()) / (noise.max() - noise.min())
    field = field * (0.6 + 0.8 * noise) * side_fade()
    return tune(field, 0.50, 18.0, 162)


def main():
    rng = random.Random(46)
    Image.fromarray(brush1(rng), "L").save("erode1.png", optimize=True)
    Image.fromarray(brush2(rng), "L").save("erode2.png", optimize=True)
    for name in ("erode1.png", "erode2.png"):
        a = np.array(Image.open(name))
        print(name, a.shape, "max", a.max(), "mean %.2f" % a.mean(), "lit %.3f" % (a > 0).mean(),
              "border", int(a[:, 0].max()), int(a[:, -1].max()))


if __name__ == "__main__":
    main()
