#!/usr/bin/python3
"""Writes a scene for script_collision_e2e.sh (the sample's file layout, as
script_frames_scene.py writes it). World object 0 is the cube of side 2 the
command line adds first, kept at the origin; world object 1 the ground, a box
of 40 x 0.2 x 40 the command line adds second, kept at (0, 1.1, 0) under the
cube (y points down) and hidden: picked, not drawn. From the third LOOP run
the script picks the pixel where the cube's centre projects and the pixel two
projected cube widths right of it,
and shows what each pick gave as an 8 x 8 tile at (16, 16) and (32, 16) of the
view: red 1 when the pick hit, green 1 when it hit a world object, blue 1 when
the object was the one expected (0, then 1), and at (16, 32) the first pick's
face as grey face / 16; the pixel it picked first as the origin's tiles.
  script_collision_scene.py PATH KIND   (KIND: picking, dropping)"""
import itertools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import make_welcome_scene as welcome  # noqa: E402

# The pixel where the origin projects, as the tiles at (48, 16) and (64, 16) of
# the view: its column and then its row as red x 256 + green (bytes).
ORIGIN = """int px;
int py;
int hi;
int lo;

void origin()
{
	px = xProj(0, 0, 0);
	py = yProj(0, 0, 0);
	hi = px / 256;
	lo = px - 256 * hi;
	quadBlendColor(SECONDARY2, 48, 16, 8, 8, hi / 255.0, lo / 255.0, 0.0, 1.0);
	hi = py / 256;
	lo = py - 256 * hi;
	quadBlendColor(SECONDARY2, 64, 16, 8, 8, hi / 255.0, lo / 255.0, 0.0, 1.0);
}
"""
SCRIPTS = {}
SCRIPTS["picking"] = """int count;
int width;
""" + ORIGIN + """float hit;
float world;
float num;
float face;

// What the pick at (x, y) gave, as the tile at (tx, ty); expect the object hit.
void show(int x, int y, int tx, int ty, int expect)
{
	hit = setPointerXY(x, y);
	world = isPointerWorld();
	num = 0;
	if (getPointerNum() == expect)
	{
		num = 1;
	}
	quadBlendColor(SECONDARY2, tx, ty, 8, 8, hit, world, num, 1.0);
}

void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
}

void LOOP()
{
	count = count + 1;
	selectWorldObject(0);
	setCoo(0, 0, 0);
	selectWorldObject(1);
	setCoo(0, 1.1, 0);
	toggleWorldVisible(1, 0);
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	setRenderTarget(SECONDARY2, 0);
	clearRenderRGBA(1.0, 1.0, 1.0, 1.0);
	restoreRenderTarget();
	if (count >= 3)
	{
		px = xProj(0, 0, 0);
		py = yProj(0, 0, 0);
		width = xProj(1, 0, 0) - xProj(-1, 0, 0);
		if (width < 0)
		{
			width = 0 - width;
		}
		show(px, py, 16, 16, 0);
		face = getPointerNumFace() / 16.0;
		quadBlendColor(SECONDARY2, 16, 32, 8, 8, face, face, face, 1.0);
		show(px + 2 * width, py, 32, 16, 1);
		origin();
	}
	renderEND();
}

void CLOSE()
{
}
"""

# KIND dropping: the cube hidden, the ground box hidden and left at the origin;
# on the fifth run an added cube of side 2 (both windings) made at (4, -5, 0),
# above the ground, and on the sixth dropped by placeAddedOn onto world object 1
# probed 20 up and down: it rests on the box's top, y = -0.1, its centre at
# (4, -1.1, 0).
CUBE_CORNERS = "".join(f"\t\tv.x = {x}; v.y = {y}; v.z = {z};\n\t\tsetVertex({k}, v);\n"
                       for k, (x, y, z) in enumerate(itertools.product((-1, 1), repeat=3)))
CUBE_QUADS = ((0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3))
CUBE_TRIANGLES = [t for a, b, c, d in CUBE_QUADS for t in ((a, b, c), (a, c, d))]
CUBE_FACES = "".join(f"\t\tsetFace({j}, {a}, {b}, {c});\n"
                     for j, (a, b, c) in enumerate(CUBE_TRIANGLES + [(a, c, b) for a, b, c in CUBE_TRIANGLES]))
SCRIPTS["dropping"] = """int count;
int n;
vector v;
""" + ORIGIN + """
void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
}

void LOOP()
{
	count = count + 1;
	selectWorldObject(0);
	setCoo(0, 0, 0);
	toggleWorldVisible(0, 0);
	toggleWorldVisible(1, 0);
	if (count == 5)
	{
		n = newObjectAdded(8, 24);
		selectObject(n);
""" + CUBE_CORNERS + CUBE_FACES + """		createVertexBufferAdded(n);
		setCoo(4, -5, 0);
	}
	if (count == 6)
	{
		placeAddedOn(1, n, 20);
	}
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	setRenderTarget(SECONDARY2, 0);
	clearRenderRGBA(1.0, 1.0, 1.0, 1.0);
	restoreRenderTarget();
	quadBlendColor(SECONDARY2, 16, 16, 8, 8, 1.0, 1.0, 1.0, 1.0);
	origin();
	renderEND();
}

void CLOSE()
{
}
"""

path, kind = sys.argv[1], sys.argv[2]
out = welcome.scene_bytes(b"Collision queries.", SCRIPTS[kind])
with open(path, "wb") as f:
    f.write(out)
