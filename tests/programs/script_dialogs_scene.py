#!/usr/bin/python3
"""Writes the scene of script_dialogs_e2e.sh into FOLDER (scene.qel, the
welcome scene's layout) with a folder "files" for its file control. Its
script sets up the in-view toolkit (dialog texture 1023, dialog colour
(0.5, 0.25, 0)), builds dialog 0 with one control of every kind, scaled by 1.5
and centred, the immediate-mode check box 0 laid out by
"10:20:40:16:200:100:50" and slider 1 by "10:60:100:20:200:100:50" at 30,
both with texture 1023. Each LOOP clears the view to
(0.2, 0.4, 0.6), draws the scene, the square QUAD in (0, 0, 1) with texture
1023, the immediate-mode items, the toolkit, and "%d" of 12 by drawTextParam
in red at (0.25, 0.5), scale 1. The events write the play log ("ui ..."):
  button 5    "ui button 5", a message box "Note" / "Saved." opens, and a menu
              bar of File (101) and Edit (102);
  check 6     "ui check STATE" and "ui check events COUNT";
  text 7      "ui text TEXT" when the text is new;
  slider 8    "ui slider VALUE" when the value is new;
  file 10     "ui file OPTION NAME" (222 and the file's name when one is picked);
  list 11     "ui list ROW";
OPEN runs under the custom display of Shown, which counts its frames and
keeps the fraction it gets ("ui progress custom 1" for 5 to 11 frames, "ui
progress fraction 1" for a last fraction in (0.5, 1]), and CLOSE under the
plain bar ("ui progress plain 50" after its loop); the first LOOP puts
"velmora clipboard" on the clipboard ("ui clip RESULT"); when the immediate-mode
check box is ticked LOOP writes the pointer ("ui mouse x X", "ui mouse y Y",
"ui mouse near 10" for testMouse(18, 28, 1) and (18, 28, 0)) and centres it,
the next LOOP "ui mouse centred 1" when it reads the view's middle;
and LOOP writes "ui box OPEN" when the message box opens or closes (once
closed, dialog 0 is freed, "ui dialog freed RESULT", and a toolbar of tools 31
and 32 from tools.png and a context menu of Cut (301) and Paste (302) are
made) and "ui immediate check STATE" when the check box changes. Tool 32
("ui tool 32") frees the toolbar and opens the context menu where the pointer
is; Paste and the menu bar's Edit write "ui pick ID", and Edit opens the fonts
menu (menuAppendFonts of the user data folder's fonts, "ui fonts COUNT") as a
context menu, whose names write "ui font NAME".
  script_dialogs_scene.py FOLDER [FONTS]
FONTS: a folder the FONTS names are written into as empty .ttf files."""
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_welcome_scene as welcome  # noqa: E402
import play_view  # noqa: E402

# A square of side 3 facing the play camera, centred on a world point that the
# play view shows left of the dialog.
EYE, FORWARD, RIGHT, DOWN = play_view.view()
QUAD_CENTRE = -15 * RIGHT
QUAD = [QUAD_CENTRE + 1.5 * (sx * RIGHT + sy * DOWN) for sx, sy in ((-1, -1), (1, -1), (1, 1), (-1, 1))]

SCRIPT_HEAD = """int d;
int bar;
int box;
int open;
int slider;
int checks;
int ticked;
int ctx;
int fonts;
int loops;
int centring;
int shown;
float shownat;
char fname[64];
char text[64];
char last[64];
char line[256];

char what[32];
int n;
vector A;
vector B;
vector C;
vector D;

void Log()
{
	strset(line, "ui ");
	sprintfs(line, what);
	sprintfs(line, " ");
	sprintfd(line, n);
	debug(line);
}

void Shown(float f)
{
	shown = shown + 1;
	shownat = f;
}

void OnPick()
{
	strset(what, "pick");
	n = MESSAGE_ID;
	Log();
	if (MESSAGE_ID == 102)
	{
		refreshContextual(fonts);
	}
}

void OnFont()
{
	readNameFontSelected(MESSAGE_ID, fname);
	strset(line, "ui font ");
	sprintfs(line, fname);
	debug(line);
}

void OnTool()
{
	strset(what, "tool");
	n = MESSAGE_ID;
	Log();
	if (MESSAGE_ID == 32)
	{
		freeToolbar();
		refreshContextual(ctx);
	}
}

void OnEvent()
{
	if (MESSAGE_ID == 5)
	{
		strset(what, "button");
		n = 5;
		Log();
		box = newMessageBox("Note", "Saved.");
		bar = newMenuBar();
		menuBarAppend(bar, 101, "File");
		menuBarAppend(bar, 102, "Edit");
		setEventMenu(bar, 102, "OnPick");
	}
	if (MESSAGE_ID == 6)
	{
		checks = checks + 1;
		strset(what, "check");
		n = getCheckBoxState(d, 3);
		Log();
		strset(what, "check events");
		n = checks;
		Log();
	}
	if (MESSAGE_ID == 7)
	{
		getTextCtrlString(d, 4, text);
		if (strcompare(text, last) != 0)
		{
			strset(last, text);
			strset(line, "ui text ");
			sprintfs(line, text);
			debug(line);
		}
	}
	if (MESSAGE_ID == 8)
	{
		if (getSliderValue(d, 6) != slider)
		{
			slider = getSliderValue(d, 6);
			strset(what, "slider");
			n = slider;
			Log();
		}
	}
	if (MESSAGE_ID == 10)
	{
		getFilename(d, 8, fname);
		getDirectoryFromPath(fname, text);
		strset(line, "ui file ");
		sprintfd(line, MESSAGE_OPTION);
		sprintfs(line, " ");
		sprintfs(line, text);
		debug(line);
	}
	if (MESSAGE_ID == 11)
	{
		strset(what, "list");
		n = getListItemSelected(d, 9);
		Log();
	}
}

void OPEN()
{
	int i;

	// OPEN under the custom display (the executors report the progress of the
	// functions they run as OPEN, LOOP, CLOSE and callbacks, not of the
	// functions those call).
	shown = 0;
	shownat = 0.0;
	DrawCustomProgress("Shown");
	open = 0;
	loops = 0;
	centring = 0;
	checks = 0;
	ticked = 0;
	slider = 10;
	strset(last, "abc");
	initWindowing(1023, 1.0, "tahoma.ttf");
	textureWindowing(1023);
	textureWindowingButton(1023);
	colorWindowing(2, 0.5, 0.25, 0.0);
	d = newDialog("Controls", 0, 0, 400, 220);
	newStaticText(d, "Hello", 10, 10, 100, 20);
	newStaticBox(d, "Box", 10, 40, 100, 50);
	newButton(d, 5, "Ask", 10, 100, 60, 20);
	newCheckBox(d, 6, "Check", 10, 130, 100, 20);
	newTextCtrl(d, 7, "abc", 0, 10, 160, 100, 20);
	newBitmap(d, 200, 10, 50, 30);
	newSlider(d, 8, 10, 0, 100, 200, 50, 100, 20);
	newGauge(d, 9, 200, 200, 80, 100, 20);
	newFileCtrl(d, 10, 0, 120, 10, 75, 205);
	newListBox(d, 11, 0, 200, 110, 150, 60);
	setGaugeValue(d, 7, 50);
	setWildCard(d, 8, "Pictures|*.png");
	setDirectory(d, 8, "files");
	setListItem(d, 9, "one");
	setListItem(d, 9, "two");
	setListItem(d, 9, "three");
	setEvent(d, 5, "OnEvent");
	setEvent(d, 6, "OnEvent");
	setEvent(d, 7, "OnEvent");
	setEvent(d, 8, "OnEvent");
	setEvent(d, 10, "OnEvent");
	setEvent(d, 11, "OnEvent");
	scaleDialog(d, 1.5);
	centerDialog(d);
	strset(what, "dialog");
	n = d;
	Log();
	interface(0, CHECK, SET, "10:20:40:16:200:100:50");
	interface(0, 1023, 19);
	interface(1, SLIDER, SET, "10:60:100:20:200:100:50");
	interface(1, 1023, 19);
	interface(1, 30, SETSLIDER);
	i = 0;
	while (i < 50)
	{
		i = i + 1;
	}
""" + "".join("\t%s.%s = %r;\n" % (name, axis, float(v)) for name, corner in zip("ABCD", QUAD)
             for axis, v in zip("xyz", corner)) + """	strset(what, "progress custom");
	n = 0;
	if (shown >= 5)
	{
		if (shown <= 11)
		{
			n = 1;
		}
	}
	Log();
	strset(what, "progress fraction");
	n = 0;
	if (shownat > 0.5)
	{
		if (shownat <= 1.0)
		{
			n = 1;
		}
	}
	Log();
}

void LOOP()
{
	loops = loops + 1;
	if (loops == 1)
	{
		strset(what, "clip");
		n = setStringClipBoard("velmora clipboard");
		Log();
	}
	if (centring == 1)
	{
		centring = 2;
		strset(what, "mouse centred");
		n = 0;
		if (xMouse() == xRender() / 2)
		{
			if (yMouse() == yRender() / 2)
			{
				n = 1;
			}
		}
		Log();
	}
	if (MessageBoxActive() != open)
	{
		open = MessageBoxActive();
		strset(what, "box");
		n = open;
		Log();
		if (open == 0)
		{
			strset(what, "dialog freed");
			n = freeDialog(d);
			Log();
			newToolbar("tools.png", 32, 32, 40, 0);
			setTool(31, 0);
			setTool(32, 0);
			functionToolbar("OnTool");
			ctx = newMenu();
			menuAppend(ctx, 301, "Cut", 1);
			menuAppend(ctx, 302, "Paste", 1);
			setEventMenuContextual(ctx, 302, "OnPick");
			fonts = newMenu();
			strset(what, "fonts");
			n = menuAppendFonts(fonts, fonts, "OnFont");
			Log();
		}
	}
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	renderDrawScene(1);
	setTexture(0, 1023);
	draw3DQuad(A, B, C, D, 0.0, 0.0, 1.0, 1.0);
	interface(0, 0, DRAW);
	if (interface(0, 0, GETCHECK) != ticked)
	{
		ticked = interface(0, 0, GETCHECK);
		strset(what, "immediate check");
		n = ticked;
		Log();
		if (centring == 0)
		{
			strset(what, "mouse x");
			n = xMouse();
			Log();
			strset(what, "mouse y");
			n = yMouse();
			Log();
			strset(what, "mouse near");
			n = testMouse(18, 28, 1) * 10 + testMouse(18, 28, 0);
			Log();
			mouseCenter();
			centring = 1;
		}
	}
	drawAndManageWindowing();
	resetTextParam();
	setiTextParam(12);
	drawTextParam("%d", 0.25, 0.5, 1.0, 0.0, 0.0, 1.0);
	renderEND();
}

void CLOSE()
{
	int i;

	freeAllDialog();
	freeAllMenuBars();
	DrawProgress();
	i = 0;
	while (i < 50)
	{
		i = i + 1;
	}
	strset(what, "progress plain");
	n = i;
	Log();
}
"""
SCRIPT = SCRIPT_HEAD

# The fonts folder's names beside the editor's own tahoma.ttf: 17 in all, a
# name of a lower-case a, one of an upper-case Z and one of a digit among them.
FONTS = ("alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel", "india", "Juliet", "kilo",
         "Lima", "mike", "oscar", "Zulu", "9lives")



def main():
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "files"), exist_ok=True)
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "scriptapi", "media",
                             "tools.png"), folder)
    for name in ("a.png", "b.png"):
        with open(os.path.join(folder, "files", name), "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
    with open(os.path.join(folder, "scene.qel"), "wb") as f:
        f.write(welcome.scene_bytes(b"Script dialogs worked by a drive file.", SCRIPT))
    if len(sys.argv) > 2:
        os.makedirs(sys.argv[2], exist_ok=True)
        for name in FONTS:
            open(os.path.join(sys.argv[2], name + ".ttf"), "wb").close()


if __name__ == "__main__":
    main()
