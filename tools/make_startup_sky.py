#!/usr/bin/python3
# Makes scene/data/startup_sky.jp2, the environment picture stored in the program
# and decoded at start-up: a 2048 x 2048 sky in longitude (x) and latitude (y, the
# zenith on top), three 8-bit components, drawn with numpy and encoded by
# opj_compress (OpenJPEG's command-line encoder) at compression ratio 50.
# Run it again only to change the picture: the .jp2 is committed.
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

SIDE = 2048
here = os.path.dirname(os.path.abspath(__file__))
target = os.path.join(here, "..", "scene", "data", "startup_sky.jp2")
rng = np.random.default_rng(1108)


def periodic_noise(cells_x, cells_y):
    # Value noise on a grid that wraps in x (the longitude seam stays invisible),
    # smooth-step interpolated to SIDE x SIDE.
    grid = rng.random((cells_y + 1, cells_x))
    fy = np.linspace(0, cells_y, SIDE, endpoint=False)
    fx = np.linspace(0, cells_x, SIDE, endpoint=False)
    iy, ix = fy.astype(int), fx.astype(int)
    ty, tx = fy - iy, fx - ix
    ty, tx = ty * ty * (3 - 2 * ty), tx * tx * (3 - 2 * tx)
    a = grid[iy][:, ix]
    b = grid[iy][:, (ix + 1) % cells_x]
    c = grid[iy + 1][:, ix]
    d = grid[iy + 1][:, (ix + 1) % cells_x]
    top = a + (b - a) * tx[None, :]
    bottom = c + (d - c) * tx[None, :]
    return top + (bottom - top) * ty[:, None]


y, x = np.mgrid[0:SIDE, 0:SIDE].astype(np.float64)
latitude = (0.5 - (y + 0.5) / SIDE) * np.pi
longitude = (x + 0.5) / SIDE * 2 * np.pi
up = np.clip(np.sin(latitude), 0, 1)
down = np.clip(-np.sin(latitude), 0, 1)

horizon = np.array([205.0, 222.0, 238.0])
zenith = np.array([38.0, 86.0, 176.0])
ground_near = np.array([128.0, 118.0, 102.0])
ground_far = np.array([62.0, 56.0, 48.0])

t = up ** 0.55
sky = horizon * (1 - t)[..., None] + zenith * t[..., None]
g = down ** 0.4
ground = ground_near * (1 - g)[..., None] + ground_far * g[..., None]
picture = np.where((latitude >= 0)[..., None], sky, ground)

# The sun: a bright disc with a wide halo.
sun_lon, sun_lat = 0.3 * 2 * np.pi, np.radians(35)
cos_angle = (np.sin(latitude) * np.sin(sun_lat) +
             np.cos(latitude) * np.cos(sun_lat) * np.cos(longitude - sun_lon))
angle = np.arccos(np.clip(cos_angle, -1, 1))
halo = np.exp(-(angle / 0.35) ** 2) * 0.55 + np.exp(-(angle / 0.06) ** 2) * 0.8
disc = angle < 0.012
sun_colour = np.array([255.0, 242.0, 214.0])
picture = picture + (sun_colour - picture) * np.clip(halo, 0, 1)[..., None]
picture[disc] = sun_colour

# Clouds: four octaves of wrapped noise, only above the horizon, thinning toward it.
clouds = sum(periodic_noise(6 << k, 10 << k) / (2 ** k) for k in range(4)) / 1.875
cover = np.clip((clouds - 0.52) * 4.0, 0, 1) * np.clip(up * 6, 0, 1)
shade = 0.82 + 0.18 * periodic_noise(32, 16)
cloud_colour = np.array([246.0, 246.0, 250.0])[None, None, :] * shade[..., None]
picture = picture + (cloud_colour - picture) * cover[..., None]

# A little grain, so that the coder has texture everywhere, as a photograph would.
picture = picture + rng.normal(0, 1.5, picture.shape)
pixels = np.clip(np.rint(picture), 0, 255).astype(np.uint8)

work = tempfile.mkdtemp()
source = os.path.join(work, "sky.ppm")
Image.fromarray(pixels, "RGB").save(source)
os.makedirs(os.path.dirname(target), exist_ok=True)
subprocess.run(["opj_compress", "-i", source, "-o", target, "-r", "50"], check=True, stdout=subprocess.DEVNULL)
print(target, os.path.getsize(target), "bytes")
