#!/usr/bin/python3
"""Seeds of the cloud_image harness: a form byte (even PNG, odd JPEG 2000), then
grey and colour pictures made by PIL: 256 x 256 grey with bright specks, all dark
and all bright, 128 x 128 RGBA (65,536 bytes of pixels), and pictures just below
that size (255 x 256 grey, 127 x 128 RGBA), a 4 x 4 one and a cut file.

Run: /usr/bin/python3 fuzz/make_cloud_image_corpus.py (writes fuzz/corpus/)."""
import io
import os
import random

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "cloud_image")


def picture(mode, size, fill, specks, rng):
    image = Image.new(mode, size, fill)
    for _ in range(specks):
        xy = (rng.randrange(size[0]), rng.randrange(size[1]))
        image.putpixel(xy, 250 if mode == "L" else (250, 240, 235, 255))
    return image


def encoded(image, form):
    out = io.BytesIO()
    image.save(out, form)
    return out.getvalue()


def main():
    rng = random.Random(84)
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "specks_256": picture("L", (256, 256), 40, 300, rng),
        "dark_256": picture("L", (256, 256), 0, 0, rng),
        "bright_256": picture("L", (256, 256), 255, 0, rng),
        "rgba_128": picture("RGBA", (128, 128), (30, 30, 30, 255), 200, rng),
        "grey_255x256": picture("L", (255, 256), 240, 0, rng),
        "rgba_127x128": picture("RGBA", (127, 128), (240, 240, 240, 255), 0, rng),
        "tiny_4": picture("L", (4, 4), 250, 0, rng),
    }
    for name, image in pictures.items():
        data = encoded(image, "PNG")
        with open(os.path.join(OUT, name + ".png"), "wb") as f:
            f.write(b"\x00" + data)
    data = encoded(pictures["specks_256"], "PNG")
    with open(os.path.join(OUT, "cut.png"), "wb") as f:
        f.write(b"\x00" + data[: len(data) // 2])
    for name in ("specks_256", "tiny_4"):
        with open(os.path.join(OUT, name + ".jp2"), "wb") as f:
            f.write(b"\x01" + encoded(pictures[name], "JPEG2000"))


if __name__ == "__main__":
    main()
