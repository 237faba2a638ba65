#!/usr/bin/python3
"""Writes the scene of script_dialogs_e2e.sh into FOLDER (scene.qel, the
welcome scene's layout) with a folder "files" for its file control. Its
script sets up the in-view toolkit (dialog texture 1023, dialog colour
(0.5, 0.25, 0)), builds dialog 0 with one control of every kind, scaled by 1.5
and centred, and a menu bar; each LOOP clears the view to (0.2, 0.4, 0.6) and
draws and runs the toolkit. The events write the play log ("ui ..." lines):
  button 5    "ui button" and a message box "Note" / "Saved." opens;
  check 6     "ui check STATE";
  text 7      "ui text TEXT" when the text is new;
  slider 8    "ui slider VALUE" when the value is new;
  list 11     "ui list ROW";
and LOOP writes "ui box OPEN" when the message box opens or closes.
  script_dialogs_scene.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures"))
import make_welcome_scene as welcome  # noqa: E402

SCRIPT = """int d;
int bar;
int box;
int open;
int slider;
int checks;
char text[64];
char last[64];
char line[256];

char what[32];
int n;

void Log()
{
	strset(line, "ui ");
	sprintfs(line, what);
	sprintfs(line, " ");
	sprintfd(line, n);
	debug(line);
}

void OnEvent()
{
	if (MESSAGE_ID == 5)
	{
		strset(what, "button");
		n = 5;
		Log();
		box = newMessageBox("Note", "Saved.");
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
	if (MESSAGE_ID == 11)
	{
		strset(what, "list");
		n = getListItemSelected(d, 9);
		Log();
	}
}

void OPEN()
{
	open = 0;
	checks = 0;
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
	newFileCtrl(d, 10, 0, 130, 10, 60, 20);
	newListBox(d, 11, 0, 200, 110, 150, 60);
	setGaugeValue(d, 7, 50);
	setDirectory(d, 8, "files");
	setListItem(d, 9, "one");
	setListItem(d, 9, "two");
	setListItem(d, 9, "three");
	setEvent(d, 5, "OnEvent");
	setEvent(d, 6, "OnEvent");
	setEvent(d, 7, "OnEvent");
	setEvent(d, 8, "OnEvent");
	setEvent(d, 11, "OnEvent");
	scaleDialog(d, 1.5);
	centerDialog(d);
	bar = newMenuBar();
	menuBarAppend(bar, 101, "File");
	menuBarAppend(bar, 102, "Edit");
	strset(what, "dialog");
		n = d;
		Log();
}

void LOOP()
{
	if (MessageBoxActive() != open)
	{
		open = MessageBoxActive();
		strset(what, "box");
		n = open;
		Log();
	}
	renderBEGIN();
	clearRenderRGBA(0.2, 0.4, 0.6, 1.0);
	drawAndManageWindowing();
	renderEND();
}

void CLOSE()
{
	freeAllDialog();
	freeAllMenuBars();
}
"""

folder = sys.argv[1]
os.makedirs(os.path.join(folder, "files"), exist_ok=True)
for name in ("a.png", "b.png"):
    with open(os.path.join(folder, "files", name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
with open(os.path.join(folder, "scene.qel"), "wb") as f:
    f.write(welcome.scene_bytes(b"Script dialogs worked by a drive file.", SCRIPT))
