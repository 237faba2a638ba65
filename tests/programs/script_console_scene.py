#!/usr/bin/python3
"""Writes a scene for script_console_e2e.sh: the sample's file layout
(tests/fixtures/make_welcome_scene.py's writer) with a scene script that fills
a console of 20 x 10 cells in OPEN and draws it over the view in every LOOP,
into the box (40, 40) to (440, 240), so that each cell is 20 x 20 pixels:
  - "VELMORA" in white on no background from cell (2, 1);
  - "#" in green at (3, 4);
  - two spaces on red at (5, 6) and (6, 6);
  - "Q" in yellow on blue at (10, 8), and a carriage return on blue at (12, 8);
  - the cursor left at (15, 2).
  script_console_scene.py PATH"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import make_welcome_scene as welcome  # noqa: E402

SCRIPT = """char line[64];

void OPEN()
{
	// The GPU's measure on the play's device, printed for the run to check.
	strset(line, "gflops ");
	sprintfd(line, getGFLOPS());
	debug(line);
	initConsole(20, 10);
	bgcolor(0, 0, 0);
	bgalpha(0);
	color(255, 255, 255);
	locate(2, 1);
	print("VELMORA");
	color(0, 255, 0);
	locate(3, 4);
	print("#");
	bgcolor(255, 0, 0);
	bgalpha(255);
	locate(5, 6);
	print("  ");
	color(255, 255, 0);
	bgcolor(0, 0, 255);
	locate(10, 8);
	print("Q");
	locate(12, 8);
	printchar(13);
	locate(15, 2);
}

void LOOP()
{
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	drawConsoleBorder(1, 40, 40, 440, 240);
	renderEND();
}

void CLOSE()
{
}
"""

with open(sys.argv[1], "wb") as f:
    f.write(welcome.scene_bytes(b"A console drawn over the view.", SCRIPT))
