#!/usr/bin/python3
"""Draws the six grey brush images of the "Brushes" data folder, 128 x 128, one
byte a pixel. The brush pushes where an image is dark (weight 1 - grey / 255),
so every shape is black on a white ground: a soft disc, a hard disc, a ring, a
cone, smooth noise and stripes. The numbered names keep the soft disc first."""
import math
import os
import random

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "Brushes")
SIDE = 128
C = (SIDE - 1) / 2.0


def radius(x, y):
    """Distance from the centre, 1 at the middle of an edge."""
    return math.hypot(x - C, y - C) / C


def grey(strength):
    """Grey level of a push strength in 0..1."""
    return int(round(255 * (1 - min(1.0, max(0.0, strength)))))


def soft_disc(x, y):
    r = radius(x, y)
    return 0.0 if r >= 1 else (math.cos(r * math.pi) + 1) / 2


def hard_disc(x, y):
    return 1.0 if radius(x, y) < 0.8 else 0.0


def ring(x, y):
    return max(0.0, 1 - abs(radius(x, y) - 0.6) / 0.2)


def cone(x, y):
    return max(0.0, 1 - radius(x, y))


def noise_field():
    """Smooth value noise: a random 9 x 9 lattice, cosine-interpolated, faded
    toward the edges so that the image has no hard border."""
    rnd = random.Random(1028)
    n = 8
    lattice = [[rnd.random() for _ in range(n + 1)] for _ in range(n + 1)]

    def blend(a, b, t):
        t = (1 - math.cos(t * math.pi)) / 2
        return a + (b - a) * t

    def value(x, y):
        gx, gy = x / (SIDE - 1) * n, y / (SIDE - 1) * n
        i, j = min(int(gx), n - 1), min(int(gy), n - 1)
        tx, ty = gx - i, gy - j
        top = blend(lattice[j][i], lattice[j][i + 1], tx)
        bottom = blend(lattice[j + 1][i], lattice[j + 1][i + 1], tx)
        return blend(top, bottom, ty) * soft_disc(x, y) ** 0.5

    return value


def stripes(x, y):
    return 1.0 if (x // 16) % 2 == 0 else 0.0


def draw(name, shape):
    im = Image.new("L", (SIDE, SIDE))
    im.putdata([grey(shape(x, y)) for y in range(SIDE) for x in range(SIDE)])
    im.save(os.path.join(OUT, name), optimize=True)


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, shape in (("01_soft_disc.png", soft_disc), ("02_hard_disc.png", hard_disc), ("03_ring.png", ring),
                        ("04_cone.png", cone), ("05_noise.png", noise_field()), ("06_stripes.png", stripes)):
        draw(name, shape)


if __name__ == "__main__":
    main()
