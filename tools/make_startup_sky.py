#!/usr/bin/python3
# Makes scene/data/startup_sky.jp2, the environment picture stored in the program
# and decoded at start-up: a 2048 x 2048 sky, three 8-bit components, drawn with
# numpy and encoded by opj_compress (OpenJPEG's command-line encoder) at
# compression ratio 50.
#
# The picture is laid out for the sphere the play mode draws it on: a sphere
# about the z axis, its second mapping coordinate v = asin(z) / pi + 0.5 from
# pole to pole and its first u = the angle round z / 2 pi, turned half a turn
# about z. Each texel takes the sky's colour in the world direction it is drawn
# at (the world's y points down), so the zenith lies on the sphere's equator
# (u = 0.25, v = 0.5) and the sphere's poles on the horizon, where the picture
# is alike all round them: nothing pinches.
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


def plane_noise(x, z, cells):
    # Value noise on a grid of cells x cells that wraps, smooth-step interpolated
    # at the points (x, z), in grid units.
    grid = rng.random((cells, cells))
    ix, iz = np.floor(x).astype(np.int64), np.floor(z).astype(np.int64)
    tx, tz = x - ix, z - iz
    tx, tz = tx * tx * (3 - 2 * tx), tz * tz * (3 - 2 * tz)
    x0, x1, z0, z1 = ix % cells, (ix + 1) % cells, iz % cells, (iz + 1) % cells
    top = grid[z0, x0] + (grid[z0, x1] - grid[z0, x0]) * tx
    bottom = grid[z1, x0] + (grid[z1, x1] - grid[z1, x0]) * tx
    return top + (bottom - top) * tz


# The world direction of each texel.
y, x = np.mgrid[0:SIDE, 0:SIDE].astype(np.float64)
u, v = (x + 0.5) / SIDE, (y + 0.5) / SIDE
z = np.sin((v - 0.5) * np.pi)
rho = np.cos((v - 0.5) * np.pi)
theta = u * 2 * np.pi
world = np.stack([-rho * np.cos(theta), -rho * np.sin(theta), z], axis=-1)
up_component = -world[..., 1]
up = np.clip(up_component, 0, 1)
down = np.clip(-up_component, 0, 1)

horizon = np.array([205.0, 222.0, 238.0])
zenith = np.array([38.0, 86.0, 176.0])
ground_near = np.array([128.0, 118.0, 102.0])
ground_far = np.array([62.0, 56.0, 48.0])

t = up ** 0.55
sky = horizon * (1 - t)[..., None] + zenith * t[..., None]
g = down ** 0.4
ground = ground_near * (1 - g)[..., None] + ground_far * g[..., None]
picture = np.where((up_component >= 0)[..., None], sky, ground)

# The sun: a bright disc with a wide halo, 35 degrees up.
sun_azimuth, sun_elevation = 0.3 * 2 * np.pi, np.radians(35)
sun = np.array([np.cos(sun_elevation) * np.cos(sun_azimuth), -np.sin(sun_elevation),
                np.cos(sun_elevation) * np.sin(sun_azimuth)])
angle = np.arccos(np.clip(world @ sun, -1, 1))
halo = np.exp(-(angle / 0.35) ** 2) * 0.55 + np.exp(-(angle / 0.06) ** 2) * 0.8
disc = angle < 0.012
sun_colour = np.array([255.0, 242.0, 214.0])
picture = picture + (sun_colour - picture) * np.clip(halo, 0, 1)[..., None]
picture[disc] = sun_colour

# Clouds on a layer above: four octaves of noise where each direction meets it,
# only above the horizon, thinning toward it.
reach = 1 / np.maximum(up, 0.05)
cx, cz = world[..., 0] * reach, world[..., 2] * reach
clouds = sum(plane_noise(cx * (3 << k) + 17.3, cz * (3 << k) + 5.1, 64 << k) / (2 ** k) for k in range(4)) / 1.875
cover = np.clip((clouds - 0.52) * 4.0, 0, 1) * np.clip(up * 6, 0, 1)
shade = 0.82 + 0.18 * plane_noise(cx * 12, cz * 12, 256)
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
