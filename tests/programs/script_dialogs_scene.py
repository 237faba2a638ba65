#!/usr/bin/python3
"""Writes the scene of script_dialogs_e2e.sh into FOLDER (scene.qel, the
welcome scene's layout) with a folder "files" for its file control and the
files tools.png and three.txt. Its script calls every built-in of the
interface families (script_dialogs_lines.py holds it to that) and writes what
they return to the play log ("ui LABEL VALUE" by debug, as BLOCKS lists them).
It sets up the in-view toolkit (dialog texture 1023, dialog colour
(0.5, 0.25, 0), the outlines as they start), builds dialog 0 with one control
of every kind (a multiple-selection file control), scaled by 1.5 and centred,
the immediate-mode check box 0 laid out by "10:20:40:16:200:100:50" and slider
1 by "10:60:100:20:200:100:50" at 30, both with texture 1023, a button 2 at
(1000, 20) and lists 3 and 4 right of everything the drive presses. OPEN also
builds dialog 1 of the controls the drive does not work, sets and reads them,
and runs the memory, path, random, clipboard, time and immediate-mode
built-ins; the first LOOP draws dialog 1 alone, the second frees it. Each
LOOP clears the view to (0.2, 0.4, 0.6), draws the scene, the square QUAD in
(0, 0, 1) with texture 1023, the immediate-mode items, the toolkit, "%d" of 12
by drawTextParam in red at (0.25, 0.5), scale 1, and in green "%d %c %f %s"
right-aligned at (1.0, 0.9), "%d%c" centred at (0.75, 0.8), "%d" at the world
point TEXT_3D, a triangle from (1000, 600) and the square QUAD_UV. The events
write the play log:
  button 5    "ui button 5", a message box "Note" / "Saved." opens, and a menu
              bar of File (101), Edit (102) and View (a submenu two deep);
  check 6     "ui check STATE" and "ui check events COUNT";
  text 7      "ui text TEXT" when the text is new;
  slider 8    "ui slider VALUE" when the value is new;
  file 10     "ui file OPTION NAME" (222 and the file's name when one is
              picked), and the selected count and entry;
  list 11     "ui list ROW" and the row's text;
OPEN runs under the custom display of Shown, which counts its frames and
keeps the fraction it gets ("ui progress custom 1" for 5 to 11 frames, "ui
progress fraction 1" for a last fraction in (0.5, 1]), and CLOSE under the
plain bar ("ui progress plain 50" after its loop); the first LOOP puts
"velmora clipboard" on the clipboard ("ui clip RESULT"); when the immediate-mode
check box is ticked LOOP writes the pointer ("ui mouse x X", "ui mouse y Y",
"ui mouse near 10" for testMouse(18, 28, 1) and (18, 28, 0)) and centres it,
the next LOOP "ui mouse centred 1" when it reads the view's middle; LOOP
writes "ui immediate button STATE" when the immediate-mode button's state
changes; and LOOP writes "ui box OPEN" when the message box opens or closes (once
closed, dialog 0 is freed, "ui dialog freed RESULT", and a toolbar of tools 31,
32 and 33 from tools.png and a context menu of Cut (301) and Paste (302) are
made) and "ui immediate check STATE" when the check box changes. Tool 32
("ui tool 32") frees the toolbar and opens the context menu where the pointer
is; Paste and the menu bar's Edit write "ui pick ID", and Edit opens the fonts
menu (menuAppendFonts of the user data folder's fonts, "ui fonts COUNT") as a
context menu, whose names write "ui font NAME" and the font's file and folder.
CLOSE frees the menus, resets the events and kills the toolkit.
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
# A second 3D quad, left of the first, and the point of the 3D text below it.
QUAD_UV = [c - 5 * RIGHT for c in QUAD]
TEXT_3D = QUAD_CENTRE + 4 * DOWN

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
vector E;
vector F;
vector G;
vector H;
int d2;
int sub;
int sub2;
int bar2;
int spare;
int r;
int drawnctx;
int button;
float f;
float g;
char raw[16];
char a[4];
char b[4];
char path[256];
char dir[256];
char row[16];
char cliptext[32];

void Log()
{
	strset(line, "ui ");
	sprintfs(line, what);
	sprintfs(line, " ");
	sprintfd(line, n);
	debug(line);
}

void LogText()
{
	strset(line, "ui ");
	sprintfs(line, what);
	sprintfs(line, " ");
	sprintfs(line, text);
	debug(line);
}

void Shown(float fraction)
{
	shown = shown + 1;
	shownat = fraction;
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
@FONT_PATH@}

void OnTool()
{
	strset(what, "tool");
	n = MESSAGE_ID;
	Log();
	if (MESSAGE_ID == 32)
	{
		freeToolbar();
		refreshContextual(ctx);
@TOOL_CONTEXT@	}
}

void OnEvent()
{
	if (MESSAGE_ID == 5)
	{
		strset(what, "button");
		n = 5;
		Log();
		box = newMessageBox("Note", "Saved.");
@BUTTON_BOX@		bar = newMenuBar();
		menuBarAppend(bar, 101, "File");
		menuBarAppend(bar, 102, "Edit");
		setEventMenu(bar, 102, "OnPick");
@BUTTON_MENUS@	}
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
@FILE_EVENT@	}
	if (MESSAGE_ID == 11)
	{
		strset(what, "list");
		n = getListItemSelected(d, 9);
		Log();
@LIST_EVENT@	}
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
@OPEN_WINDOWING@	d = newDialog("Controls", 0, 0, 400, 220);
	newStaticText(d, "Hello", 10, 10, 100, 20);
	newStaticBox(d, "Box", 10, 40, 100, 50);
	newButton(d, 5, "Ask", 10, 100, 60, 20);
	newCheckBox(d, 6, "Check", 10, 130, 100, 20);
	newTextCtrl(d, 7, "abc", 0, 10, 160, 100, 20);
	newBitmap(d, 200, 10, 50, 30);
	newSlider(d, 8, 10, 0, 100, 200, 50, 100, 20);
	newGauge(d, 9, 200, 200, 80, 100, 20);
	newFileCtrl(d, 10, 1, 120, 10, 75, 205);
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
@OPEN_EXTRA@	interface(0, CHECK, SET, "10:20:40:16:200:100:50");
	interface(0, 1023, 19);
	interface(1, SLIDER, SET, "10:60:100:20:200:100:50");
	interface(1, 1023, 19);
	interface(1, 30, SETSLIDER);
	i = 0;
	while (i < 50)
	{
		i = i + 1;
	}
""" + "".join("\t%s.%s = %r;\n" % (name, axis, float(v)) for name, corner in zip("ABCDEFGH", QUAD + QUAD_UV)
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
@LOOP_TOP@	if (loops == 1)
	{
@LOOP_CLIP@	}
@LOOP_FIRST@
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
@TOOLS@			functionToolbar("OnTool");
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
@LOOP_SINGLE@	resetTextParam();
	setiTextParam(12);
@LOOP_TEXT@	renderEND();
}

void CLOSE()
{
	int i;

	freeAllDialog();
	freeAllMenuBars();
@CLOSE@	DrawProgress();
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


def block(depth, items):
    """Script lines at depth tabs: a text is a statement; (LABEL, EXPR) logs
    "ui LABEL VALUE" of an int expression; (LABEL, CALL, None) runs CALL, which
    fills text, and logs "ui LABEL TEXT"; (LABEL, [CONDITION...]) logs 1 when
    all the conditions hold, else 0."""
    tab = "\t" * depth
    out = []
    for item in items:
        if isinstance(item, str):
            out.append(tab + item + ";\n")
        elif len(item) == 2 and isinstance(item[1], list):
            out.append("%sn = 0;\n" % tab)
            inner = tab
            for cond in item[1]:
                out.append("%sif (%s)\n%s{\n" % (inner, cond, inner))
                inner += "\t"
            out.append("%sn = 1;\n" % inner)
            for _ in item[1]:
                inner = inner[:-1]
                out.append("%s}\n" % inner)
            out.append('%sstrset(what, "%s");\n%sLog();\n' % (tab, item[0], tab))
        elif len(item) == 2:
            out.append('%sstrset(what, "%s");\n%sn = %s;\n%sLog();\n' % (tab, item[0], tab, item[1], tab))
        else:
            out.append('%s%s;\n%sstrset(what, "%s");\n%sLogText();\n' % (tab, item[1], tab, item[0], tab))
    return "".join(out)


def once(items):
    """Lines of the first LOOP only, in a draw that runs every LOOP: each
    (LABEL, EXPR) runs every time and logs the first time."""
    out = []
    for label, expr in items:
        out.append("\tn = %s;\n\tif (loops == 1)\n\t{\n\t\tstrset(what, \"%s\");\n\t\tLog();\n\t}\n" % (expr, label))
    return "".join(out)



BLOCKS = {
    # The toolkit's outlines as they start, so the dialog's pixels keep their
    # hand-computed colours.
    "OPEN_WINDOWING": block(1, [
        ("retina", "isRetina()"),
        ("high res", "isHighRes()"),
        ("outlines", "quadLinesWindowing(1)"),
        ("black outlines", "quadLinesBlackWindowing(0)"),
        ("relief", "quadLinesReliefWindowing(0)"),
        ("keyboard", "toggleVirtualKeyboard(0)"),
        ("keyboard shown", "doVirtualKeyboard(0)"),
        ("context drawn", "isContextMenuDrawn()"),
    ]),
    # Dialog 1, drawn by the first LOOP alone and freed by the second: its
    # geometry and one control of each kind the drive does not work, read
    # back; the memory and path built-ins; the random number by its range,
    # the clipboard's literal lines, the animation time; three more
    # immediate-mode items, right of everything the drive presses.
    "OPEN_EXTRA": block(1, [
        "d2 = newDialog(\"Extra\", 900, 600, 200, 150)",
        ("extra", "d2"),
        ("extra xy", "setDialogXY(d2, 30, 40)"),
        ("extra x", "getDialogX(d2)"),
        ("extra y", "getDialogY(d2)"),
        ("extra wh", "setDialogWH(d2, 300, 150)"),
        ("extra w", "getDialogW(d2)"),
        ("extra h", "getDialogH(d2)"),
        ("extra label", "newStaticText(d2, \"Label\", 10, 10, 100, 20)"),
        ("extra text", "newTextCtrl(d2, 21, \"abc\", 0, 10, 40, 100, 20)"),
        ("extra check", "newCheckBox(d2, 22, \"Tick\", 10, 70, 100, 20)"),
        ("extra bitmap", "newBitmap(d2, 150, 10, 100, 50)"),
        ("extra slider", "newSlider(d2, 23, 50, 0, 100, 150, 70, 100, 20)"),
        ("extra gauge", "newGauge(d2, 24, 200, 150, 100, 100, 20)"),
        ("extra files", "newFileCtrl(d2, 25, 0, 10, 100, 120, 40)"),
        ("extra list", "newListBox(d2, 26, 0, 150, 100, 120, 40)"),
        ("item xy", "setItemXY(d2, 0, 5, 6)"),
        ("item wh", "setItemWH(d2, 0, 90, 18)"),
        ("item x", "getItemX(d2, 0)"),
        ("item y", "getItemY(d2, 0)"),
        ("item w", "getItemW(d2, 0)"),
        ("item h", "getItemH(d2, 0)"),
        ("set label", "setLabel(d2, 0, \"Changed\")"),
        ("set text", "setTextCtrlString(d2, 1, \"xy\")"),
        ("add text", "addTextCtrlString(d2, 1, \"z\")"),
        ("text of", "getTextCtrlString(d2, 1, text)", None),
        ("reset text", "resetTextCtrl(d2, 1)"),
        ("text reset", "getTextCtrlString(d2, 1, text)", None),
        ("set check 2", "setCheckBoxState(d2, 2, 2)"),
        ("check 2", "getCheckBoxState(d2, 2)"),
        ("set check 1", "setCheckBoxState(d2, 2, 1)"),
        ("check 1", "getCheckBoxState(d2, 2)"),
        ("secondary", "setBitmapSecondary(d2, 3, SECONDARY3)"),
        "raw[0] = 10",
        "raw[1] = 20",
        ("image", "setBitmapImage(d2, 3, \"raw\", 2, 2)"),
        ("texture", "setBitmapTexture(d2, 3, 3)"),
        ("bump", "setBitmapBump(d2, 3, 3)"),
        ("file", "setBitmapFile(d2, 3, \"tools.png\")"),
        # The pointer over the bitmap, wherever it is: its offset from the
        # bitmap's corner, and that over the bitmap's size.
        "r = getBitmapRelativeX(d2, 3)",
        ("relative x", ["r == xMouse() - getDialogX(d2) - getItemX(d2, 3)"]),
        "f = getBitmapRelativeFloatX(d2, 3) * 100.0 - r",
        ("relative fx", ["f * f < 0.0001"]),
        "r = getBitmapRelativeY(d2, 3)",
        ("relative y", ["r == yMouse() - getDialogY(d2) - getItemY(d2, 3)"]),
        "f = getBitmapRelativeFloatY(d2, 3) * 50.0 - r",
        ("relative fy", ["f * f < 0.0001"]),
        ("set slider", "setSliderValue(d2, 4, 150)"),
        ("slider", "getSliderValue(d2, 4)"),
        ("set gauge", "setGaugeValue(d2, 5, 20)"),
        ("gauge", "getGaugeValue(d2, 5)"),
        ("gauge range", "getGaugeRange(d2, 5)"),
        ("models", "setDirectoryModels(d2, 6)"),
        ("textures", "setDirectoryTextures(d2, 6)"),
        ("scenes", "setDirectoryQEL(d2, 6)"),
        ("wildcard", "setWildCard(d2, 6, \"*.png\")"),
        ("folder", "setDirectory(d2, 6, \"files\")"),
        ("directory", "getDirectory(d2, 6, dir)"),
        # The folder's path ends with "/".
        "getFileFromPath(dir, path)",
        ("directory is", "getDirectoryFromPath(path, text)", None),
        ("files picked", "getFileCtrlNumber(d2, 6)"),
        ("row one", "setListItem(d2, 7, \"one\")"),
        "setListItem(d2, 7, \"two\")",
        "setListItem(d2, 7, \"three\")",
        ("rows", "getListItemNumber(d2, 7)"),
        ("row 1", "getListItem(d2, 7, 1, text)", None),
        ("no row", "getListItemSel(d2, 7, text)", None),
        ("select", "setListItemSelected(d2, 7, 2)"),
        ("selected", "getListItemSelected(d2, 7)"),
        ("row selected", "getListItemSel(d2, 7, text)", None),
        ("mark", "setListSelection(d2, 7, 1, 1)"),
        ("marked", "getListSelection(d2, 7, 1)"),
        ("clear", "clearList(d2, 7)"),
        ("rows cleared", "getListItemNumber(d2, 7)"),
        "a[0] = 200",
        "a[1] = 0",
        "b[0] = 100",
        "b[1] = 0",
        ("add", "memoryAdd(\"a\", \"b\", 1)"),
        ("sum", "a[0]"),
        "a[0] = 30",
        ("sub", "memorySub(\"a\", \"b\", 1)"),
        ("difference", "a[0]"),
        "a[0] = 255",
        "b[0] = 255",
        ("mul", "memoryMul(\"a\", \"b\", 1)"),
        ("product", "a[0]"),
        ("set", "memorySet(\"a\", 511, 3)"),
        ("filled", "a[2]"),
        ("zero", "memoryZero(\"a\", 4)"),
        ("zeroed", "a[0]"),
        "b[0] = 120",
        "b[1] = 121",
        "b[2] = 0",
        ("copy", "memoryCopy(\"a\", \"b\", 3)"),
        ("copied", "strcompare(a, \"xy\")"),
        ("copy offset", "memoryCopyOffset(\"a\", 1, \"a\", 0, 2)"),
        ("offset copied", "strcompare(a, \"xxy\")"),
        ("name of", "getDirectoryFromPath(\"a/b/c.txt\", text)", None),
        ("folder of", "getFileFromPath(\"a/b/c.txt\", text)", None),
        ("is a file", "isAFile(\"tools.png\")"),
        ("folder is a file", "isAFile(\"files\")"),
        ("random 0", "getRealRandom(0)"),
        ("random 1", "getRealRandom(1)"),
        "r = getRealRandom(10)",
        ("random 10", ["r >= 0", "r < 10"]),
        ("lines", "toggleClipBoardln(1)"),
        ("clip line", "setStringClipBoard(\"Hello!\")"),
        ("clip add", "addStringClipBoard(\"World?\")"),
        ("no lines", "toggleClipBoardln(0)"),
        ("clip add line", "addStringClipBoardln(\"x\")"),
        "g = getDT()",
        ("set dt", "setDT(2.5)"),
        ("dt", ["getDT() == 2.5"]),
        "setDT(g)",
        ("restart", "restartEnable(0)"),
        ("obsolete", "freeObsoleteDataTexture(3)"),
        ("fix mouse", "fixMouse(1, 2)"),
        ("button set", "interface(2, BUTTON, SET, \"1000:20\")"),
        ("button name", "interface(2, 0, SETNAME, \"Go\")"),
        ("button int", "interface(2, 7, SETINT)"),
        ("button int is", "interface(2, 0, GETINT)"),
        ("list set", "interface(3, LIST, SET, \"1000:60:200:16\")"),
        ("list length", "interface(3, 4, LENGTH)"),
        ("list fill", "interface(3, 0, FILL, \"xyz\")"),
        ("list edit", "interface(3, 0, EDIT)"),
        ("list text", "interface(3, 1, FILLTEXT, \"three.txt\")"),
        ("list line", "interface(3, 1, GETTEXT, text)", None),
        ("list set line", "interface(3, 0, SETTEXT, \"abc\")"),
        ("list selected", "interface(3, 0, SELECTED)"),
        ("list position", "interface(3, 0, POSITION)"),
        ("dir set", "interface(4, LIST, SET, \"1000:200:100:16\")"),
        ("dir fill", "interface(4, 0, FILLDIR)"),
        ("files fill", "interface(4, 0, FILLFILES, \"x.png\")"),
        ("set tick", "interface(0, 1, SETCHECK)"),
        ("tick", "interface(0, 0, GETCHECK)"),
        ("set untick", "interface(0, 0, SETCHECK)"),
    ]),
    "LOOP_TOP": "".join([
        "\tif (loops == 2)\n\t{\n",
        block(2, [("a dialog drawn", "isADialogDrawn()"), ("extra freed", "freeDialog(d2)")]),
        "\t}\n",
        "\tif (drawnctx > 0)\n\t{\n\t\tdrawnctx = drawnctx + 1;\n\t\tif (drawnctx == 3)\n\t\t{\n",
        block(3, [("context menu drawn", "isContextMenuDrawn()")]),
        "\t\t}\n\t}\n",
    ]),
    "LOOP_CLIP": block(2, [("clip", "setStringClipBoard(\"velmora\")"), "strset(cliptext, \"velmora clipboard\")",
                           ("clip var", "setClipBoard(\"cliptext\")")]),
    "LOOP_FIRST": "".join([
        "\tif (interface(2, 0, GETSTATE) != button)\n\t{\n",
        block(2, ["button = interface(2, 0, GETSTATE)", ("immediate button", "button")]),
        "\t}\n",
    ]),
    "LOOP_SINGLE": "".join([
        "\tif (loops == 1)\n\t{\n",
        block(2, [("single dialog", "drawSingleDialog(d2, 1)")]),
        "\t}\n",
    ]),
    "LOOP_TEXT": once([
        ("c param", "setcTextParam(65)"),
        ("f param", "setfTextParam(2.5)"),
        ("s param", "setsTextParam(\"abc\")"),
        ("text", "drawTextParam(\"%d\", 0.25, 0.5, 1.0, 0.0, 0.0, 1.0)"),
        ("right text", "drawRightTextParam(\"%d %c %f %s\", 1.0, 0.9, 0.0, 1.0, 0.0, 1.0)"),
        ("centred text", "drawCenteredTextParam(\"%d%c\", 0.75, 0.8, 0.0, 1.0, 0.0, 1.0)"),
        ("text 3d", "drawText3DParam(\"%%d\", %r, %r, %r, 0.0, 1.0, 0.0, 1.0)" % tuple(float(v) for v in TEXT_3D)),
        ("view texture", "setTexture(0, 1023)"),
        ("triangle", "drawTriangle(1000.0, 600.0, 1100.0, 600.0, 1000.0, 700.0, 0.0, 0.0, 1.0, 0.0, 0.0, 1.0, "
                     "0.0, 1.0, 0.0, 1.0)"),
        ("quad uv", "draw3DQuadUV(E, F, G, H, 0.0, 0.0, 0.5, 0.5, 0.0, 1.0, 0.0, 1.0)"),
    ]),
    "BUTTON_BOX": block(2, [("box handler", "MessageBoxHandlingEvents()")]),
    # A submenu two deep on the bar (one leading back refused), a bar and a
    # menu made and freed, the bars' entries laid out again.
    "BUTTON_MENUS": block(2, [
        "sub = newMenu()",
        "sub2 = newMenu()",
        ("zoom", "menuAppend(sub, 201, \"Zoom\", 1)"),
        ("deeper", "menuAppend(sub2, 202, \"Deeper\", 1)"),
        ("submenu", "menuAppendSubMenu(sub, sub2, \"More\")"),
        ("submenu back", "menuAppendSubMenu(sub2, sub, \"Back\")"),
        ("bar submenu", "menuBarAppendSubMenu(bar, sub, \"View\")"),
        ("hide", ["hideMenu(sub) == sub"]),
        "bar2 = newMenuBar()",
        ("spare bar", "menuBarAppend(bar2, 103, \"Spare\")"),
        ("hide bar", ["hideMenuBar(bar2) == bar2"]),
        ("free bar", "freeMenuBar(bar2)"),
        "spare = newMenu()",
        ("free menu", "freeMenu(spare)"),
        ("refresh", "refreshWindowing()"),
    ]),
    "FONT_PATH": block(1, [("font path", "readPathFontSelected(MESSAGE_ID, path)"),
                           ("font file", "getDirectoryFromPath(path, text)", None),
                           "getFileFromPath(path, dir)",
                           ("font folder", "getDirectoryFromPath(dir, text)", None)]),
    "TOOL_CONTEXT": block(2, [("context activated", "isActivatedContextMenu()"), "drawnctx = 1"]),
    # A check tool after the two the drive sees, its states by id.
    "TOOLS": block(3, [
        ("tool 33", "setTool(33, 1)"),
        ("disable", "enableTool(33, 0)"),
        ("enabled", "isToolEnabled(33)"),
        ("enable", "enableTool(33, 5)"),
        ("enabled again", "isToolEnabled(33)"),
        ("toggle", "toggleTool(33, 1)"),
        ("checked", "isToolChecked(33)"),
    ]),
    "LIST_EVENT": block(2, [("list row", "getListItemSel(d, 9, text)", None)]),
    "FILE_EVENT": block(2, [("picked", "getFileCtrlNumber(d, 8)"), ("picked file", "getFileCtrlItem(d, 8, 0, path)"),
                            ("picked name", "getDirectoryFromPath(path, text)", None)]),
    "CLOSE": block(1, [
        # A context menu freed while open is closed with it.
        "spare = newMenu()",
        ("context open", "refreshContextual(spare)"),
        ("context shown", "isContextMenuDrawn()"),
        ("free context", "freeMenu(spare)"),
        ("context closed", "isContextMenuDrawn()"),
        ("free menus", "freeAllMenus()"),
        ("reset events", "resetEvents()"),
        ("reset menus", "resetEventsMenus()"),
        ("reset contextuals", "resetEventsMenusContextuals()"),
        ("reset tools", "resetEventsToolbar()"),
        ("free button", "interface(2, 0, FREE)"),
        ("free list", "interface(3, 0, FREE)"),
        ("free dirs", "interface(4, 0, FREE)"),
        ("kill", "killWindowing()"),
    ]),
}
SCRIPT = SCRIPT_HEAD
for key, lines in BLOCKS.items():
    SCRIPT = SCRIPT.replace("@%s@" % key, lines)

# The fonts folder's names beside the editor's own tahoma.ttf: 17 in all, a
# name of a lower-case a, one of an upper-case Z and one of a digit among them.
FONTS = ("alpha", "Bravo", "charlie", "Delta", "echo", "Foxtrot", "golf", "Hotel", "india", "Juliet", "kilo",
         "Lima", "mike", "oscar", "Zulu", "9lives")



def main():
    folder = sys.argv[1]
    os.makedirs(os.path.join(folder, "files"), exist_ok=True)
    for name in ("tools.png", "three.txt"):
        shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "scriptapi", "media",
                                 name), folder)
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
