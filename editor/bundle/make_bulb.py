#!/usr/bin/python3
"""Draws the light-bulb icon of the 3D view, ampoule.png (64 x 64, RGBA): a
glowing glass globe over a grey screw base on a clear ground. The build embeds
it in the editor as the bulb texture's PNG data."""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))


def bulb():
    im = Image.new("RGBA", (64, 64), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    for r in range(22, 0, -1):  # the globe, brighter toward its centre
        t = r / 22.0
        d.ellipse([32 - r, 24 - r, 32 + r, 24 + r], fill=(255, int(255 - 60 * t), int(200 - 170 * t), 255))
    d.ellipse([10, 2, 54, 46], outline=(200, 150, 40, 255), width=2)
    d.polygon([(22, 40), (42, 40), (38, 48), (26, 48)], fill=(255, 215, 90, 255))  # the neck
    for k in range(4):  # the screw threads
        y = 48 + 3 * k
        d.rectangle([25, y, 39, y + 1], fill=(170, 170, 170, 255))
        d.rectangle([25, y + 2, 39, y + 2], fill=(110, 110, 110, 255))
    d.rectangle([29, 60, 35, 62], fill=(70, 70, 70, 255))  # the contact
    im.save(os.path.join(HERE, "ampoule.png"), optimize=True)


if __name__ == "__main__":
    bulb()
