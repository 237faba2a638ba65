#!/usr/bin/python3
"""Draws the two icons that stand on the marker objects of the 3D view, 64 x 64
RGBA on a clear ground, light so that the view's tint colours them: marker.png,
a pennant on a pole over a ground ring, and camera.png, a film camera on a
tripod. Both stand on the middle of their bottom row, where the view puts the
object. The build embeds them in the editor as the icons' PNG data."""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SIDE = 64
EDGE = (90, 90, 90, 255)
LIGHT = (255, 255, 255, 255)
SHADE = (200, 200, 200, 255)


def marker():
    im = Image.new("RGBA", (SIDE, SIDE), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse([18, 56, 46, 63], outline=EDGE, fill=(255, 255, 255, 110), width=2)  # the ground ring
    d.rectangle([30, 4, 33, 60], fill=LIGHT, outline=EDGE)  # the pole
    d.polygon([(34, 5), (58, 14), (34, 24)], fill=LIGHT, outline=EDGE)  # the pennant
    d.line([(36, 14), (50, 14)], fill=SHADE, width=2)
    d.ellipse([27, 1, 36, 9], fill=LIGHT, outline=EDGE)  # the knob
    im.save(os.path.join(HERE, "marker.png"), optimize=True)


def camera():
    im = Image.new("RGBA", (SIDE, SIDE), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    d.ellipse([8, 2, 26, 20], fill=LIGHT, outline=EDGE, width=2)  # the two film reels
    d.ellipse([26, 2, 44, 20], fill=LIGHT, outline=EDGE, width=2)
    d.ellipse([14, 8, 20, 14], fill=SHADE)
    d.ellipse([32, 8, 38, 14], fill=SHADE)
    d.rectangle([8, 20, 46, 38], fill=LIGHT, outline=EDGE, width=2)  # the body
    d.polygon([(46, 24), (58, 18), (58, 40), (46, 34)], fill=SHADE, outline=EDGE)  # the lens hood
    d.rectangle([28, 38, 35, 44], fill=SHADE, outline=EDGE)  # the head of the tripod
    for foot in (12, 32, 52):  # the legs
        d.line([(32, 44), (foot, 63)], fill=EDGE, width=3)
    im.save(os.path.join(HERE, "camera.png"), optimize=True)


if __name__ == "__main__":
    marker()
    camera()
