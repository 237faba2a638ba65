#!/usr/bin/python3
"""Writes a scene for script_frames_e2e.sh's script-drawn frames: the sample's
file layout (tests/fixtures/make_welcome_scene.py's writer) with a scene script
whose LOOP draws the frame itself.
  script_frames_scene.py PATH KIND   (KIND: clear, target, uploads, plane, light, cube, mirror, readback,
                                      visibility, text, fsr, ambient, clones,
                                      callbacks, limit, morphclones, morph, strokes,
                                      environment)"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import make_welcome_scene as welcome  # noqa: E402

SCRIPTS = {
    # The whole frame cleared to (0.2, 0.4, 0.6) and presented by the script.
    "clear": """void OPEN()
{
}

void LOOP()
{
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderEND();
}

void CLOSE()
{
}
""",
    # The scene drawn, then surface 1 chosen, cleared red and left: the window
    # keeps the scene.
    "target": """void OPEN()
{
}

void LOOP()
{
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	setRenderTarget(SECONDARY1, 0);
	clearRenderRGBA(1.0, 0.0, 0.0, 1.0);
	restoreRenderTarget();
	renderEND();
}

void CLOSE()
{
}
""",
}

# Objects uploaded by the LOOP: a volume (a ball painted in two slots,
# polygonised) at the origin on the fifth run, a metaball mesh at (0, -6, 0),
# above it, on the twentieth. The script draws nothing itself.
SCRIPTS["uploads"] = """vector p;
int count;

void OPEN()
{
	count = 0;
}

void LOOP()
{
	count = count + 1;
	if (count == 5)
	{
		volumInit();
		volumNew(0, 16);
		volumNew(1, 16);
		p.x = 8;
		p.y = 8;
		p.z = 8;
		volumSphere(0, p, 6, 255);
		volumSphere(1, p, 6, 255);
		volumInterpol(128, 0, 1, 1.0, 0);
		volumXYZ(0, 0, 0);
		volumUploadAdded(0, 0);
	}
	if (count == 20)
	{
		metaballReset(0, -6, 0, 10);
		metaballAdd(0, -6, 0, 2);
		metaballCalculate(0.5, 2, 0);
		metaballUploadAdded(0, 0);
	}
}

void CLOSE()
{
}
"""

# The scene the editor's command line adds (script_light_e2e.sh): world object 0
# a grey plane at the origin, drawn by the scene's own pass. "plane" draws it
# plainly, "light" adds one red light pass of range 12 at (0, -3, 0), above the
# plane's centre (y points down).
PASS = """vector p;
vector c;

void OPEN()
{
	ToggleSuperRendu(1);
	p.x = 0;
	p.y = -3;
	p.z = 0;
	c.x = 1;
	c.y = 0;
	c.z = 0;
}

void LOOP()
{
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
%s	renderEND();
}

void CLOSE()
{
}
"""
SCRIPTS["plane"] = PASS % "\trenderDrawScene(1);\n"
SCRIPTS["light"] = PASS % "\trenderDrawScene(1);\n\tdrawLight(p, c, 1.0, 0);\n"

# The cube the command line adds (script_mirror_e2e.sh): world object 0, side 2,
# put 3 above the plane y = 0 (y points down) each frame. "cube" draws it
# plainly, "mirror" mirrors the scene about that plane with the culling turned
# over, and resets the plane after the draw.
MIRROR = """void OPEN()
{
	ToggleSuperRendu(1);
}

void LOOP()
{
	selectWorldObject(0);
	setCoo(0, -3, 0);
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
%s	renderDrawScene(1);
	renderResetReflectionPlane();
	renderEND();
}

void CLOSE()
{
}
"""
SCRIPTS["cube"] = MIRROR % ""
SCRIPTS["mirror"] = MIRROR % "\trenderSetReflectionPlane(0, 1, 0, 0, 1);\n"

# Surface 1 made 64 x 48 (OPEN; the editor resizes it before the next frame),
# cleared red with a green quad over its top-left quarter, and read back with
# getDataSecondary. The window then shows the bytes read, each pixel a 4 x 4
# tile from (16, 16) of the view, drawn in the white of surface 2. Nothing is
# drawn unless the read-back succeeds.
SCRIPTS["readback"] = """char pixels[12288];
int sw;
int sh;

// Byte k of the read-back pixels as 0 to 1.
float level(int k)
{
	int v;
	v = pixels[k];
	if (v < 0)
	{
		v = v + 256;
	}
	return v / 255.0;
}

void OPEN()
{
	setupSecondarySurface(SECONDARY1, 64, 48);
}

void LOOP()
{
	int x;
	int y;
	int k;
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	setRenderTarget(SECONDARY2, 0);
	clearRenderRGBA(1.0, 1.0, 1.0, 1.0);
	setRenderTarget(SECONDARY1, 0);
	clearRenderRGBA(1.0, 0.0, 0.0, 1.0);
	quadBlendColor(SECONDARY2, 0, 0, 32, 24, 0.0, 1.0, 0.0, 1.0);
	restoreRenderTarget();
	sw = getSecondarySurfaceWidth(SECONDARY1);
	sh = getSecondarySurfaceHeight(SECONDARY1);
	if (sw * sh * 4 <= 12288)
	{
		if (getDataSecondary(SECONDARY1, "pixels") == 1)
		{
			for (y = 0; y < sh; y++)
			{
				for (x = 0; x < sw; x++)
				{
					k = 4 * (y * sw + x);
					quadBlendColor(SECONDARY2, 16 + 4 * x, 16 + 4 * y, 4, 4, level(k), level(k + 1), level(k + 2), 1.0);
				}
			}
		}
	}
	renderEND();
}

void CLOSE()
{
}
"""
# The scenes of script_objects_e2e.sh: the cube the command line adds, world
# object 0 and the play orbit's target, kept at the origin; the LOOP counts its
# runs, acts on some of them and draws the scene in the calculated style (its
# sky and ground over the clear).
# OBJECTS_THEN draws its second part over the scene.
OBJECTS_THEN = """int count;
int n;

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
%s	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
%s	renderEND();
}

void CLOSE()
{
}
"""
OBJECTS = OBJECTS_THEN.replace("renderDrawScene(1);\n%s", "renderDrawScene(1);\n")
# The cube shown for nine runs, hidden by toggleWorldVisible from the tenth; on
# the twentieth createSurfaceAdded appends the sphere of radius 2 about the
# origin (cells of 1.25) in group 0, on the thirtieth one of radius 1 about
# (5, 0, 0) in group 2, and on the fortieth groupAddedVisible hides group 2.
SCRIPTS["visibility"] = OBJECTS % """	if (count == 10)
	{
		toggleWorldVisible(0, 0);
	}
	if (count == 20)
	{
		setSceneID(1);
		createSurfaceAdded(0, 10, 0, 0, 0, "x*x+y*y+z*z-4", "");
	}
	if (count == 30)
	{
		setSceneID(3);
		createSurfaceAdded(1, 10, 0, 0, 0, "(x-5)*(x-5)+y*y+z*z-1", "");
		setSceneID(1);
	}
	if (count == 40)
	{
		groupAddedVisible(2, 0);
	}
"""
# The cube hidden from the start; on the tenth run the 3D text "I" of the user
# data folder's tahoma.ttf, scale 10, becomes an added object, drawn from the
# buffer the script builds for it.
SCRIPTS["text"] = OBJECTS % """	toggleWorldVisible(0, 0);
	if (count == 10)
	{
		setFont3DText("tahoma.ttf");
		n = gen3DTextToAdded("I", 1, 0, 0, 15, 100, 800, 2, 10.0);
		createVertexBufferAdded(n);
	}
"""

# The cube hidden from the start; on the tenth run an added object of two
# squares in the plane z = 0, x from -3 to -1 and from 1 to 3, y from -1 to 1,
# each square two triangles in both windings: faces 0 to 3 the left square,
# 4 to 7 the right one. On the thirty-fifth run limitFacesVertexBuffer keeps
# its first half of faces.
LIMIT_CORNERS = "".join(
    f"\t\tv.x = {x}; v.y = {y}; v.z = 0;\n\t\tsetVertex({4 * s + k}, v);\n"
    for s, x0 in enumerate((-3, 1)) for k, (x, y) in enumerate(((x0, -1), (x0 + 2, -1), (x0 + 2, 1), (x0, 1))))
LIMIT_FACES = "".join(
    f"\t\tsetFace({4 * s + j}, {4 * s + a}, {4 * s + b}, {4 * s + c});\n"
    for s in range(2) for j, (a, b, c) in enumerate(((0, 1, 2), (0, 2, 3), (0, 2, 1), (0, 3, 2))))
SCRIPTS["limit"] = ("vector v;\n" + OBJECTS % (
    "\ttoggleWorldVisible(0, 0);\n\tif (count == 10)\n\t{\n\t\tn = newObjectAdded(8, 8);\n"
    "\t\tselectObject(n);\n" + LIMIT_CORNERS + LIMIT_FACES +
    "\t\trecreateVertexBufferAddedFaceNormals(n);\n\t}\n"
    "\tif (count == 35)\n\t{\n\t\tlimitFacesVertexBuffer(n, 0.5);\n\t}\n"))

# Secondary surface 1 resized to 320 x 240 and drawn each frame: grey, crossed
# by lines of six colours (columns, rows and slants). The first 20 frames show it
# at its size in the view's corner, the later ones sharpened over 640 x 480.
SCRIPTS["fsr"] = """int count;
int i;
float r;
float g;
float b;

void OPEN()
{
	count = 0;
	setupSecondarySurface(SECONDARY1, 320, 240);
}

void LOOP()
{
	count = count + 1;
	renderBEGIN();
	setRenderTarget(SECONDARY1, 0);
	clearRenderRGBA(0.5, 0.5, 0.5, 1.0);
	for (i = 0; i < 40; i++)
	{
		r = (i % 3) * 0.5;
		g = (i % 5) * 0.25;
		b = 1.0 - (i % 2);
		line(i * 8 + 2, 0, i * 8 + 2, 240, r, g, b);
		line(0, i * 6 + 1, 320, i * 6 + 1, b, r, g);
		line(i * 8, 0, i * 8 + 120, 240, g, b, r);
	}
	restoreRenderTarget();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	if (count < 20)
	{
		Quad(SECONDARY1, 0, 0, 320, 240, 0, 0, 1, 1);
	}
	else
	{
		quadFSR(SECONDARY1, 640, 480, 320, 240, 0.2);
	}
	renderEND();
}

void CLOSE()
{
}
"""

# An added object the OPEN makes: a metaball of radius 3 at the origin (the view's
# centre), made interior (the ambient pass, not the daylight's), shown and given
# its buffer (the editor builds none while the scene draws itself). Its ambient
# context holds a script effect writing (0.25, 0.5, 0.75, 1) for the first 20
# frames; the context is reset for the later ones. The scene draws it each frame.
CONSTANT_EFFECT = ("[VERTEXFORMAT]\\nXYZ NORMAL TEX0\\n[DEFINES]\\nMATRIX WORLD;\\nMATRIX VIEWPROJ;\\n"
                   "PSCONST col=0.25,0.5,0.75,1.0;\\n[TECHNIQUE]\\nModel3\\n[PASS0]\\n[POSITION]\\n"
                   "p = iPos *4 WORLD;\\noPos = p *4 VIEWPROJ;\\n[SHADER]\\nOut = col;\\n[END]\\n")
SCRIPTS["ambient"] = """int count;

void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
	metaballReset(0, 0, 0, 10);
	metaballAdd(0, 0, 0, 3);
	metaballCalculate(0.5, 2, 0);
	metaballUploadAdded(0, 0);
	setAddedSecondary(0, 0);
	toggleAddedVisible(0, 1);
	createVertexBufferAdded(0);
	createShaderFromString(0, "%s");
	setAddedShaderContextAmbient(0, 0);
}

void LOOP()
{
	count = count + 1;
	if (count == 20)
	{
		resetAddedShaderContext(0);
	}
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	renderEND();
}

void CLOSE()
{
}
""" % CONSTANT_EFFECT

# The scenes of the clone and callback captures: the cube the command line adds
# hidden, a ball of radius 1 about the origin and a tube from (-3, 0, 0) to
# (3, 0, 0) that the OPEN makes as added objects 0 and 1 and hides, and script
# shader 0 writing (0.25, 0.5, 0.75, 1); the LOOP counts its runs, acts on some
# and draws the scene in the calculated style.
BALL = """int count;
int n;
vector a;
vector b;

void params()
{
}

%s
void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
	metaballReset(0, 0, 0, 10);
	metaballAdd(0, 0, 0, 1);
	metaballCalculate(0.5, 2, 0);
	metaballUploadAdded(0, 0);
	toggleAddedVisible(0, 0);
	createVertexBufferAdded(0);
	a.x = -3;
	b.x = 3;
	metaballReset(0, 0, 0, 10);
	metaballAddTube(a, b, 1, 1);
	metaballCalculate(0.5, 2, 0);
	metaballUploadAdded(0, 0);
	toggleAddedVisible(1, 0);
	createVertexBufferAdded(1);
	createShaderFromString(0, "%s");
}

void LOOP()
{
	count = count + 1;
	selectWorldObject(0);
	setCoo(0, 0, 0);
	toggleWorldVisible(0, 0);
%s	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	renderEND();
}

void CLOSE()
{
}
"""
# From the tenth run three clones of the ball without shadows at (-4, 0, 0),
# (0, 0, 0) and (4, 0, 0); on the twentieth clone 1 gets a pre-shader that keeps
# it from drawing, on the thirtieth clone 0 is scaled by 2, on the fortieth clone
# 2 is drawn through shader 0, on the fiftieth clone 2's pre-shader swaps in the
# tube for its drawing.
SCRIPTS["clones"] = BALL % ("""void veto()
{
	actualCloneDoNotDraw();
}

void swap()
{
	setTemporaryCloneWO(1);
}
""", CONSTANT_EFFECT, """	if (count == 10)
	{
		setNBClones(3);
		for (n = 0; n < 3; n++)
		{
			setCloneWOAsAdditionnal(n, 0);
			setCloneShadow(n, 0);
			setClonePosition(n, 4 * n - 4, 0, 0);
		}
	}
	if (count == 20)
	{
		setClonePreShader(1, "veto");
	}
	if (count == 30)
	{
		setCloneScaleS(0, 2);
	}
	if (count == 40)
	{
		setCloneShader(2, 0, "params");
	}
	if (count == 50)
	{
		setClonePreShader(2, "swap");
	}
""")
# From the tenth run a pre-render function draws the ball at (0, -3, 0), 3 above
# the origin, at scale 1 (the drawing's scale starts at 0), through shader 0,
# whose function sets its two matrices from the drawing's world matrix and the
# view; from the thirtieth a post-render function draws it at (-4, -3, 0) too.
SCRIPTS["callbacks"] = BALL % ("""void matrices()
{
	setWorld(0, "WORLD");
	setViewProj(0, "VIEWPROJ");
}

void draw(float x)
{
	drawAddedSetWO(0);
	drawAddedSetPosition(x, -3, 0);
	drawAddedSetScale(1, 1, 1);
	drawAddedCalculateMatrix();
	drawAddedSetShader(0, "matrices");
	drawAddedDraw();
}

void pre()
{
	draw(0);
}

void post()
{
	draw(-4);
}
""", CONSTANT_EFFECT, """	if (count == 10)
	{
		setPreRenderFunction("pre");
	}
	if (count == 30)
	{
		setPostRenderFunction("post");
	}
""")

# The cube hidden from the start; from the tenth run three clones of it as a
# morph, without shadows, at (-4, 0, 0), (0, 0, 0) and (4, 0, 0).
SCRIPTS["morphclones"] = OBJECTS % """	toggleWorldVisible(0, 0);
	if (count == 10)
	{
		setNBClones(3);
		for (n = 0; n < 3; n++)
		{
			setCloneWOAsMorph(n, 0);
			setCloneShadow(n, 0);
			setClonePosition(n, 4 * n - 4, 0, 0);
		}
	}
"""

# The cube hidden from the start; on the tenth run an added object of one
# square of side 1 in the plane z = 0 about (0, 0, 0), both windings, with two
# key frames: key 0 the square itself, key 1 the square moved to (0, 2, 0); from
# then on setAddedMorph blends it halfway, about (0, 1, 0).
MORPH_CORNERS = "".join(
    f"\t\tv.x = {x}; v.y = {y}; v.z = 0;\n\t\tsetVertex({k}, v);\n\t\tsetVertexKey({k}, 0, v);\n"
    f"\t\tv.y = {y + 2};\n\t\tsetVertexKey({k}, 1, v);\n"
    for k, (x, y) in enumerate(((-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5))))
MORPH_FACES = "".join(f"\t\tsetFace({j}, {a}, {b}, {c});\n"
                      for j, (a, b, c) in enumerate(((0, 1, 2), (0, 2, 3), (0, 2, 1), (0, 3, 2))))
SCRIPTS["morph"] = ("vector v;\n" + OBJECTS % (
    "\ttoggleWorldVisible(0, 0);\n\tif (count == 10)\n\t{\n\t\tn = newObjectAdded(4, 4);\n"
    "\t\tselectObject(n);\n\t\tinitKeys(2);\n" + MORPH_CORNERS + MORPH_FACES +
    "\t\tcreateVertexBufferAdded(n);\n\t}\n"
    "\tif (count >= 10)\n\t{\n\t\tsetAddedMorph(n, 0, 1, 0.5);\n\t}\n"))

# Strokes over the cleared view: a thick red line from (400, 300) to (500, 300)
# of radius 10, a solid green circle of radius 30 about (500, 100), and the
# working copy of an X registered in OPEN drawn black by patternDrawlines.
SCRIPTS["strokes"] = """vector st[2];
vector en[2];

void OPEN()
{
	st[0].x = 10.0;
	st[0].y = 10.0;
	en[0].x = 50.0;
	en[0].y = 50.0;
	st[1].x = 10.0;
	st[1].y = 50.0;
	en[1].x = 50.0;
	en[1].y = 10.0;
	patternRegister("st", "en");
	patternSetting(20);
	patternCalculate(0, 2);
}

void LOOP()
{
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	drawLineStrength(400.0, 300.0, 500.0, 300.0, 10.0, 1.0, 0.0, 0.0, 1.0);
	drawCircleSolid(500.0, 100.0, 30.0, 0.0, 1.0, 0.0, 1.0);
	patternDrawlines();
	renderEND();
}

void CLOSE()
{
}
"""

# The cube hidden from the start; on the fifth run script image 0 is loaded from
# env.png beside the scene (16 x 16, quarters of (200, 0, 0), (0, 200, 0) at the
# top, (0, 0, 200), (200, 200, 0) below) and made the environment image, image 1
# from black.png (one black pixel) made texture 7, and createSurfaceAdded makes
# the sphere of radius 5 about the origin (cells of 0.5), texture 7, environment
# texture 1100 and so environment-mapped; image 2, flat.png (one pixel of the
# flat normal (128, 128, 255)), becomes texture 455, the bump map of texture 7
# (slot + 448), so that the bump moves no lookup. From then on textures 1100 and
# 1101 are drawn as quads of 96 x 96 at (16, 16) and (128, 16) of the view over
# the scene. The pictures are written beside the scene.
SCRIPTS["environment"] = OBJECTS_THEN % ("""	toggleWorldVisible(0, 0);
	if (count == 5)
	{
		loadImage(0, "env.png");
		setEnvironmentImage(0);
		loadImage(1, "black.png");
		textureImage(1, 7);
		loadImage(2, "flat.png");
		textureImage(2, 455);
		createSurfaceAdded(0, 0, 0, 7, 1100, "x*x+y*y+z*z-25", "");
	}
""", """	if (count >= 5)
	{
		Quad(1100, 16, 16, 96, 96, 0, 0, 1, 1);
		Quad(1101, 128, 16, 96, 96, 0, 0, 1, 1);
	}
""")



def png(rows):
    """An RGB PNG of rows of (r, g, b) pixels."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + bytes(c for p in row for c in p) for row in rows)
    head = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


# The environment picture's quarters, top left, top right, bottom left, bottom right.
QUARTERS = ((200, 0, 0), (0, 200, 0), (0, 0, 200), (200, 200, 0))

path, kind = sys.argv[1], sys.argv[2]
out = welcome.scene_bytes(b"Script-drawn frames.", SCRIPTS[kind])
with open(path, "wb") as f:
    f.write(out)
if kind == "environment":
    folder = os.path.dirname(os.path.abspath(path))
    rows = [[QUARTERS[2 * (y >= 8) + (x >= 8)] for x in range(16)] for y in range(16)]
    for name, picture in (("env.png", rows), ("black.png", [[(0, 0, 0)]]), ("flat.png", [[(128, 128, 255)]])):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(png(picture))
