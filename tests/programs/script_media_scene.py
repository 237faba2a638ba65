#!/usr/bin/python3
"""Writes the scene of script_media_e2e.sh KIND into FOLDER (scene.qel, the
welcome scene's layout of make_welcome_scene.py) with the media its script
reads from the scene's folder. Its LOOP shows into texture 0, the texture of
world object 0 (the cube the command line adds), and draws the scene; each run
writes one line of the play log, "media KIND frame COUNT shown N result R":
  video  three.movie (the video tests' fixture: solid red, green, blue), frame
         (COUNT / 10) % 3 by frameVideo;
  gif    media.gif (PIL: solid FRAMES of DELAYS hundredths), the frame
         numframeGIF gives at time COUNT by frameGIF;
  poke   texture 0 made 32 x 32 by resizeTexture and filled white by pokeRGBA in
         OPEN, the texels POKED red; shown is peekR at their first texel.
  script_media_scene.py FOLDER KIND"""
import os
import shutil
import sys

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures"))
import make_welcome_scene as welcome  # noqa: E402

MOVIE = os.path.join(HERE, "..", "fixtures", "scriptapi", "media", "video", "three.movie")
MOVIE_FRAMES = ((255, 0, 0), (0, 255, 0), (0, 0, 255))
FRAMES = ((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255))
DELAYS = (10, 20, 30, 20)
SIDE = 32
POKED = (2, 4, 22, 12)  # texels x0, y0 to x1, y1 (excluded): wider than high, off the centre

LOG = """	strset(line, "media %s frame ");
	sprintfd(line, count);
	sprintfs(line, " shown ");
	sprintfd(line, shown);
	sprintfs(line, " result ");
	sprintfd(line, result);
	debug(line);
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	renderEND();
"""

HEAD = """int count;
int shown;
int result;
int frames;
float t;
int x;
int y;
char line[256];

"""

SCRIPTS = {
    "video": HEAD + """void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
	frames = loadVideo(0, "three.movie");
}

void LOOP()
{
	count = count + 1;
	shown = (count / 10) % 3;
	result = frameVideo(0, 0, shown);
""" + LOG % "video" + """}

void CLOSE()
{
	freeVideo(0);
}
""",
    "gif": HEAD + """void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
	frames = loadGIF(0, "media.gif");
}

void LOOP()
{
	count = count + 1;
	t = count;
	shown = numframeGIF(0, t);
	result = frameGIF(0, 0, shown);
""" + LOG % "gif" + """}

void CLOSE()
{
	freeGIF(0);
}
""",
    "poke": HEAD + """void OPEN()
{
	ToggleSuperRendu(1);
	count = 0;
	resizeTexture(0, %d, %d);
	for (y = 0; y < %d; y++)
	{
		for (x = 0; x < %d; x++)
		{
			pokeRGBA(0, x, y, 255, 255, 255, 255);
		}
	}
	for (y = %d; y < %d; y++)
	{
		for (x = %d; x < %d; x++)
		{
			result = pokeRGBA(0, x, y, 255, 0, 0, 255);
		}
	}
}

void LOOP()
{
	count = count + 1;
	shown = peekR(0, %d, %d);
""" % (SIDE, SIDE, SIDE, SIDE, POKED[1], POKED[3], POKED[0], POKED[2], POKED[0], POKED[1]) + LOG % "poke" + """}

void CLOSE()
{
}
""",
}


def main():
    folder, kind = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "scene.qel"), "wb") as f:
        f.write(welcome.scene_bytes(b"Media shown on a cube.", SCRIPTS[kind]))
    if kind == "video":
        shutil.copy(MOVIE, os.path.join(folder, "three.movie"))
    if kind == "gif":
        frames = [Image.new("RGB", (16, 16), c) for c in FRAMES]
        frames[0].save(os.path.join(folder, "media.gif"), save_all=True, append_images=frames[1:],
                       duration=[10 * d for d in DELAYS], loop=0, optimize=False, disposal=1)


if __name__ == "__main__":
    main()
