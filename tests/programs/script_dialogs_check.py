#!/usr/bin/python3
"""Checks what script_dialogs_e2e.sh left in FOLDER: the play log of the
scene's events (dialogs_log.txt), the control trees written along the drive
(dialogs_open, _checked, _box, _end) and the capture dialogs_open.png.

The dialog's body is drawn with the dialog colour (0.5, 0.25, 0) at alpha
0.9 over the view cleared to (0.2, 0.4, 0.6), the skin (texture 1023) white:
0.9 x (127.5, 63.75, 0) + 0.1 x (51, 102, 153) within 2, below the title bar
(the tree's window rectangle is the title bar and the body). Two pixels
outside the rectangle the view's colour shows.
  script_dialogs_check.py FOLDER"""
import os
import re
import sys

from PIL import Image

EVENTS = [
    "ui dialog 0",
    "ui check 1",
    "ui check events 1",
    "ui slider 50",
    "ui list 1",
    "ui text hello",
    "ui button 5",
    "ui box 1",
    "ui box 0",
]
BACKGROUND = (51, 102, 153)
BODY = tuple(0.9 * c + 0.1 * b for c, b in zip((127.5, 63.75, 0), BACKGROUND))

folder = sys.argv[1]
faults = []


def tree(name):
    """The window and item lines of a tree: {outlet: line}, items keyed
    "window/item"."""
    out, window = {}, None
    with open(os.path.join(folder, name + ".txt"), encoding="latin-1") as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if line.startswith("window "):
                window = words[1]
                out[window] = line.strip()
            elif line.startswith("  ") and window:
                out[window + "/" + words[1]] = line.strip()
            else:
                window = None
                out[words[0] + " " + words[1]] = line.strip()
    return out


def numbers(line):
    """The rectangle after the quoted caption of a tree line."""
    after = line[line.rindex('"') + 1:].split()
    return [int(v) for v in after[:4]]


def expect(cond, what):
    if not cond:
        faults.append(what)


with open(os.path.join(folder, "dialogs_log.txt")) as f:
    events = [line.strip() for line in f if line.strip()]
expect(events == EVENTS, "the events were %s, not %s" % (events, EVENTS))

opened = tree("dialogs_open")
expect("script0" in opened, "no dialog script0 in the tree")
expect(opened.get("script0/item3", "").endswith("checked 0"), "the check box was checked before its press")
expect(re.search(r'listbox item9 .* rows 3 selected -1', opened.get("script0/item9", "")),
       "the list's rows are not in the tree")
expect("menubar 0" in opened, "no menu bar in the tree")
checked = tree("dialogs_checked")
expect(checked.get("script0/item3", "").endswith("checked 1"), "the press did not check the box")
box = tree("dialogs_box")
expect(re.search(r'textctrl item4 "hello"', box.get("script0/item4", "")), "the field line did not set the text")
expect(re.search(r'value 50 min 0 max 100', box.get("script0/item6", "")), "the slider is not at 50")
expect(re.search(r'selected 1 ', box.get("script0/item9", "")), "the row line did not pick row 1")
boxes = [k for k, v in box.items() if "/" not in k and v.startswith("window ") and v.find(" scriptbox") > 0]
expect(len(boxes) == 1, "no message box in the tree")
end = tree("dialogs_end")
expect(not [v for v in end.values() if " scriptbox" in v], "the message box stayed open after its Ok")

# The body colour, and the view's just outside the dialog.
image = Image.open(os.path.join(folder, "dialogs_open.png")).convert("RGB")
x, y, w, h = numbers(opened["script0"])
body = image.getpixel((x + 6, y + h - 6))
expect(all(abs(a - b) <= 2 for a, b in zip(body, BODY)), "the body at (%d, %d) is %s, not %s" %
       (x + 6, y + h - 6, body, BODY))
for px, py in ((x - 3, y + h // 2), (x + w + 2, y + h // 2), (x + w // 2, y + h + 2)):
    got = image.getpixel((px, py))
    expect(all(abs(a - b) <= 2 for a, b in zip(got, BACKGROUND)),
           "outside the dialog at (%d, %d): %s, not the view's %s" % (px, py, got, BACKGROUND))

if faults:
    print("\n".join(faults))
    sys.exit(1)
print("script dialogs: %d events, trees and body colour as expected" % len(events))
