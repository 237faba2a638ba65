#!/usr/bin/python3
"""Writes a scene for script_frames_e2e.sh's script-drawn frames: the sample's
file layout (tests/fixtures/make_welcome_scene.py's writer) with a scene script
whose LOOP draws the frame itself.
  script_frames_scene.py PATH KIND   (KIND: clear, target)"""
import os
import struct
import sys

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

path, kind = sys.argv[1], sys.argv[2]
out = bytearray(welcome.header())
comment = b"Script-drawn frames."
out += comment + bytes(4096 - len(comment))
thumb = welcome.png_1x1()
out += struct.pack("<i", len(thumb)) + thumb
out += welcome.text_block(SCRIPTS[kind])
out += struct.pack("<16i", *range(16))
for s in (welcome.MODULE_SCRIPT, welcome.PANEL_SCRIPT, welcome.LAST_SCRIPT):
    out += welcome.text_block(s)
out += welcome.camera_section()
with open(path, "wb") as f:
    f.write(out)
