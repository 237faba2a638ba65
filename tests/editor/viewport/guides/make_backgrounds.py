#!/usr/bin/env python3
"""Writes the background pictures of the view tests: a 2 x 2 red and a 4 x 2
blue PNG, and a file named .png that holds no picture."""
import os
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))
Image.new("RGBA", (2, 2), (255, 0, 0, 255)).save(os.path.join(here, "red.png"))
Image.new("RGBA", (4, 2), (0, 0, 255, 255)).save(os.path.join(here, "blue.png"))
with open(os.path.join(here, "broken.png"), "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + b"not a picture")
