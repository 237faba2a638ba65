#!/usr/bin/python3
"""Checks what script_dialogs_e2e.sh left in FOLDER: the play log of the
scene's events (dialogs_log.txt), the control trees written along the drive
(dialogs_open, _checked, _box, _end, _tools, _context, _menus, _fonts...)
and the captures.

The dialog's body is drawn with the dialog colour (0.5, 0.25, 0) at alpha
0.9 over the view, the skin (texture 1023) white: 0.9 x (127.5, 63.75, 0) +
0.1 x B within 2, below the title bar (the tree's window rectangle is the title
bar and the body), B the view's colour there in dialogs_gone.png, once the
dialog is freed. Two pixels outside the rectangle B shows.

The drive's presses by point land on the toolbar's tool 32, the context
menu's Paste, the menu bar's Edit, the fonts menu's entry, its ranges "U to Z"
and "A to C" and the font alpha.ttf as the trees before them place them; the
toolbar that tool 32 frees is gone from the tree after it. The fonts menu over
17 names puts them in six ranges of 16-character captions, the Z-name under
"U to Z", the a-name under "A to C" and the digit's name nowhere.

In the view (its place in the window from the editor's capture line): the
immediate-mode check box shows its colour (200, 100, 50) at (11, 21), and once
the press at (18, 28) ticked it, the inverse (55, 155, 205) there; the
slider's knob of 16 x 16 starts at x + 1 + (w - h) x 0.01 x 30 = 35, y + 2 =
62 in the inverse colour, the track's colour 2 pixels before and after it; the square
of the scene script's QUAD shows (0, 0, 255) at its centre projected by hand
(play_view.py); the red "12" of drawTextParam lies right of and below
(0.25 W, 0.5 H), 2 pixels of margin, within two glyph cells of the font
(100 x 80 at most). In green with the white texture: the UV square's
projected centre and a point inside the triangle; the 3D text centred on its
projected point, the centred text on 0.75 W, the right-aligned one ending
within 12 pixels of the view's right edge.
The events also hold the progress displays' (OPEN's custom frames counted,
CLOSE's plain bar), the clipboard put, the pointer (where the press left
it, testMouse within 1 and 0 of it, and the view's middle once centred), and
what each built-in returned, as the comments of the lists below say.
  script_dialogs_check.py FOLDER"""
import os
import re
import sys

from PIL import Image

from play_view import project
from script_dialogs_scene import QUAD_CENTRE, QUAD_UV, TEXT_3D

# The toolkit set up: no retina scale and a view narrower than 2,101 under
# Xvfb, the outlines as they start, no keyboard, no context menu yet.
SETUP = ["ui retina 0", "ui high res 0", "ui outlines 0", "ui black outlines 0", "ui relief 0", "ui keyboard 0",
         "ui keyboard shown 0", "ui context drawn 0"]
# Dialog 1, its geometry and controls read back: items numbered in creation
# order, a check state of 2 leaving the box unchecked, empty scene slots taken
# by the bitmap, the pointer over it as offset and share, the slider not
# clamped, the folder "files" (its path ends with "/"), the list's rows and
# selections.
EXTRA = ["ui extra 1", "ui extra xy 0", "ui extra x 30", "ui extra y 40", "ui extra wh 0", "ui extra w 300",
         "ui extra h 150"] + ["ui extra %s %d" % (k, i) for i, k in enumerate(
             ("label", "text", "check", "bitmap", "slider", "gauge", "files", "list"))] + [
    "ui item xy 0", "ui item wh 0", "ui item x 5", "ui item y 6", "ui item w 90", "ui item h 18",
    "ui set label 0", "ui set text 0", "ui add text 0", "ui text of xyz", "ui reset text 0", "ui text reset",
    "ui set check 2 0", "ui check 2 0", "ui set check 1 0", "ui check 1 1",
    "ui secondary 0", "ui image 0", "ui texture 0", "ui bump 0", "ui file 0",
    "ui relative x 1", "ui relative fx 1", "ui relative y 1", "ui relative fy 1",
    "ui set slider 0", "ui slider 150", "ui set gauge 0", "ui gauge 20", "ui gauge range 200",
    "ui models 0", "ui textures 0", "ui scenes 0", "ui wildcard 0", "ui folder 0", "ui directory 0",
    "ui directory is files", "ui files picked 0",
    "ui row one 0", "ui rows 3", "ui row 1 two", "ui no row", "ui select 0", "ui selected 2", "ui row selected three",
    "ui mark 0", "ui marked 1", "ui clear 0", "ui rows cleared 0"]
# Bytes saturated at 255, the source less the destination, the product
# 255 x 255 as 254, 0x1FF written 0xFF, copies (one within its array as through
# a buffer); the path parts as their names do not say; a folder is no file.
MEMORY = ["ui add 0", "ui sum 255", "ui sub 0", "ui difference 70", "ui mul 0", "ui product 254", "ui set 0",
          "ui filled 255", "ui zero 0", "ui zeroed 0", "ui copy 0", "ui copied 0", "ui copy offset 0",
          "ui offset copied 0", "ui name of c.txt", "ui folder of a/b", "ui is a file 1", "ui folder is a file 0"]
# getRealRandom(0) and (1) are 0, (10) within 0 to 9; the clipboard's literal
# lines; the animation time set and read; the calls that only store.
CLIP = ["ui random 0 0", "ui random 1 0", "ui random 10 1", "ui lines 0", "ui clip line 0", "ui clip add 0",
        "ui no lines 0", "ui clip add line 0", "ui set dt 0", "ui dt 1", "ui restart 0", "ui obsolete 0",
        "ui fix mouse 0"]
# Immediate mode: the operations that return -1, the int kept, FILLTEXT of
# three lines from line 1 giving 4, line 1 "one" with its newline.
IMMEDIATE = ["ui button set -1", "ui button name -1", "ui button int -1", "ui button int is 7", "ui list set -1",
             "ui list length -1", "ui list fill -1", "ui list edit -1", "ui list text 4", "ui list line one",
             "ui list set line -1", "ui list selected 0", "ui list position 0", "ui dir set -1", "ui dir fill -1",
             "ui files fill -1", "ui set tick -1", "ui tick 1", "ui set untick -1"]
# The first LOOP's draws, the parameter setters returning the count.
DRAWS = ["ui single dialog 0", "ui c param 2", "ui f param 3", "ui s param 4", "ui text 0", "ui right text 0",
         "ui centred text 0", "ui text 3d 0", "ui view texture 0", "ui triangle 0", "ui quad uv 0"]
# The button's menus: a submenu two deep, the one leading back refused,
# hideMenu and hideMenuBar returning their argument.
MENUS = ["ui zoom 0", "ui deeper 0", "ui submenu 0", "ui submenu back -1", "ui bar submenu 0", "ui hide 1",
         "ui spare bar 0", "ui hide bar 1", "ui free bar 0", "ui free menu 0", "ui refresh 0"]
TOOLS = ["ui tool 33 0", "ui disable 0", "ui enabled 0", "ui enable 0", "ui enabled again 1", "ui toggle 0",
         "ui checked 1"]
# A context menu opened and freed: closed with it.
CLOSE = ["ui context open 0", "ui context shown 1", "ui free context 0", "ui context closed 0", "ui free menus 0", "ui reset events 0", "ui reset menus 0", "ui reset contextuals 0", "ui reset tools 0",
         "ui free button -1", "ui free list -1", "ui free dirs -1", "ui kill 0"]
EVENTS = SETUP + ["ui dialog 0"] + EXTRA + MEMORY + CLIP + IMMEDIATE + [
    "ui progress custom 1",
    "ui progress fraction 1",
    "ui clip 0",
    "ui clip var 0"] + DRAWS + [
    "ui a dialog drawn 1",
    "ui extra freed 0",
    "ui immediate check 1",
    "ui mouse x 18",
    "ui mouse y 28",
    "ui mouse near 10",
    "ui mouse centred 1",
    "ui immediate button 1",
    "ui immediate button 0",
    "ui check 1",
    "ui check events 1",
    "ui slider 50",
    "ui list 1",
    "ui list row two",
    "ui text hello",
    "ui file 222 a.png",
    "ui picked 1",
    "ui picked file 0",
    "ui picked name a.png",
    "ui button 5",
    "ui box handler 0"] + MENUS + [
    "ui box 1",
    "ui box 0",
    "ui dialog freed 0"] + TOOLS + [
    "ui fonts 17",
    "ui tool 32",
    "ui context activated 0",
    "ui context menu drawn 1",
    "ui pick 302",
    "ui pick 102",
    "ui font alpha.ttf",
    "ui font path 0",
    "ui font file alpha.ttf",
    "ui font folder Fonts"] + CLOSE + [
    "ui progress plain 50",
]
# The presses by point of the drive file, each inside the entry a tree names.
PRESSES = [("dialogs_tools", "toolbar", "id 32", (600, 150)),
           ("dialogs_context", "menu", "\"Paste\"", (640, 215)),
           ("dialogs_tools", "menubar", "\"Edit\"", (80, 75)),
           ("dialogs_menus", "menu", "\"Fonts\"", (120, 95)),
           ("dialogs_fonts", "menu", "\"U to Z          \"", (290, 320)),
           ("dialogs_fonts_uz", "menu", "\"A to C          \"", (290, 95)),
           ("dialogs_fonts_ac", "menu", "\"alpha.ttf\"", (430, 185))]
# The fonts menu's ranges, 16 characters each, and the names each shows.
RANGES = ["A to C", "D to G", "H to M", "N to P", "Q to T", "U to Z"]
SHOWN = {"dialogs_fonts_uz": ["Zulu.ttf"], "dialogs_fonts_ac": ["Bravo.ttf", "charlie.ttf", "alpha.ttf"]}
COLOUR = (127.5, 63.75, 0)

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
expect("menubar 0" not in opened, "a menu bar before the button made it")
checked = tree("dialogs_checked")
expect(checked.get("script0/item3", "").endswith("checked 1"), "the press did not check the box")
box = tree("dialogs_box")
expect(re.search(r'textctrl item4 "hello"', box.get("script0/item4", "")), "the field line did not set the text")
expect(re.search(r'value 50 min 0 max 100', box.get("script0/item6", "")), "the slider is not at 50")
expect(re.search(r'selected 1 ', box.get("script0/item9", "")), "the row line did not pick row 1")
expect("menubar 0" in box, "no menu bar in the tree")
boxes = [k for k, v in box.items() if "/" not in k and v.startswith("window ") and v.find(" scriptbox") > 0]
expect(len(boxes) == 1, "no message box in the tree")
end = tree("dialogs_end")
expect(not [v for v in end.values() if " scriptbox" in v], "the message box stayed open after its Ok")

def entry(name, section, mark):
    """The rectangle of the first line holding mark in a section of a tree."""
    inside = False
    with open(os.path.join(folder, name + ".txt"), encoding="latin-1") as f:
        for line in f:
            if not line.startswith("  "):
                inside = line.split()[0] == section
            elif inside and mark in line:
                words = line[line.rindex('"') + 1:].split() if '"' in line else line.split()[2:]
                return [int(v) for v in words[:4]]
    return None


expect(entry("dialogs_tools", "toolbar", "id 31") and not entry("dialogs_context", "toolbar", "id 31"),
       "the toolbar was not shown, or not freed by its tool")
with open(os.path.join(folder, "dialogs_fonts.txt"), encoding="latin-1") as f:
    ranges = re.findall(r'entry \d+ "(\w to \w +)"', f.read())
expect(ranges == ["%-16s" % r for r in RANGES], "the fonts menu's ranges are %s" % ranges)
for name, names in SHOWN.items():
    with open(os.path.join(folder, name + ".txt"), encoding="latin-1") as f:
        text = f.read()
    got = re.findall(r'entry \d+ "([^"]+\.ttf)"', text)
    expect(got == names, "%s shows the fonts %s, not %s" % (name, got, names))
    expect("9lives" not in text, "the digit's font is in a range menu")
for name, section, mark, (px, py) in PRESSES:
    r = entry(name, section, mark)
    expect(r and r[0] <= px < r[0] + r[2] and r[1] <= py < r[1] + r[3],
           "the press at (%d, %d) is not on %s %s of %s (%s)" % (px, py, section, mark, name, r))

# The body colour, and the view's just outside the dialog.
image = Image.open(os.path.join(folder, "dialogs_open.png")).convert("RGB")
gone = Image.open(os.path.join(folder, "dialogs_gone.png")).convert("RGB")
expect("script0" not in end, "the freed dialog is still in the tree")
x, y, w, h = numbers(opened["script0"])
px, py = x + 6, y + h - 6
body, under = image.getpixel((px, py)), gone.getpixel((px, py))
want = tuple(0.9 * c + 0.1 * b for c, b in zip(COLOUR, under))
expect(all(abs(a - b) <= 2 for a, b in zip(body, want)), "the body at (%d, %d) is %s, not %s" % (px, py, body, want))
for px, py in ((x - 3, y + h // 2), (x + w + 2, y + h // 2), (x + w // 2, y + h + 2)):
    got, under = image.getpixel((px, py)), gone.getpixel((px, py))
    expect(all(abs(a - b) <= 2 for a, b in zip(got, under)),
           "outside the dialog at (%d, %d): %s, not the view's %s" % (px, py, got, under))

# The view's place: "capture NAME pass P window WxH view WxH ...", the view
# at the window's bottom.
with open(os.path.join(folder, "dialogs_view.txt")) as f:
    m = re.search(r"window (\d+)x(\d+) view (\d+)x(\d+)", f.read())
window_h, view_w, view_h = int(m.group(2)), int(m.group(3)), int(m.group(4))
top = window_h - view_h


def near(got, want, what):
    expect(all(abs(a - b) <= 2 for a, b in zip(got, want)), "%s: %s, not %s" % (what, got, want))


near(Image.open(os.path.join(folder, "dialogs_immediate.png")).convert("RGB").getpixel((11, top + 21)),
     (200, 100, 50), "the immediate-mode check box")
near(Image.open(os.path.join(folder, "dialogs_immediate_ticked.png")).convert("RGB").getpixel((18, top + 28)),
     (55, 155, 205), "the ticked immediate-mode check box")
shot = Image.open(os.path.join(folder, "dialogs_immediate.png")).convert("RGB")
for px, want in ((35 + 8, (55, 155, 205)), (35 - 2, (200, 100, 50)), (35 + 16 + 2, (200, 100, 50))):
    near(shot.getpixel((px, top + 70)), want, "the immediate-mode slider at (%d, 70)" % px)
qx, qy = project(QUAD_CENTRE, view_w, top, top + view_h)
near(image.getpixel((qx, qy)), (0, 0, 255), "the 3D quad's centre at (%d, %d)" % (qx, qy))
tx, ty = int(0.25 * view_w), top + int(0.5 * view_h)
red = [(px, py) for px in range(tx - 30, tx + 100) for py in range(ty - 30, ty + 110)
       if (lambda c: c[0] > 200 and c[1] < 50 and c[2] < 50)(image.getpixel((px, py)))]
expect(red, "no red text near (%d, %d)" % (tx, ty))
if red:
    xs, ys = [p[0] for p in red], [p[1] for p in red]
    expect(min(xs) >= tx - 2 and min(ys) >= ty - 2 and max(xs) <= tx + 100 and max(ys) <= ty + 80,
           "the red text spans (%d, %d) to (%d, %d), not from (%d, %d)" % (min(xs), min(ys), max(xs), max(ys), tx, ty))


def green(c):
    return c[1] > 200 and c[0] < 60 and c[2] < 60


def inked(x0, x1, y0, y1):
    """The green pixels of dialogs_open inside the columns and rows given."""
    return [(px, py) for px in range(max(x0, 0), min(x1, view_w)) for py in range(max(y0, 0), min(y1, window_h))
            if green(image.getpixel((px, py)))]


# The UV quad and the triangle, in green with the white texture.
ux, uy = project(sum(QUAD_UV) / 4, view_w, top, top + view_h)
near(image.getpixel((ux, uy)), (0, 255, 0), "the UV quad's centre at (%d, %d)" % (ux, uy))
near(image.getpixel((1025, top + 625)), (0, 255, 0), "inside the triangle at (1025, 625)")
# The green texts: the 3D text centred on its projected point, the centred one
# on 0.75 W, the right-aligned one ending at the view's right edge.
for what, (cx, cy), right in (("the 3D text", project(TEXT_3D, view_w, top, top + view_h), False),
                              ("the centred text", (int(0.75 * view_w), top + int(0.8 * view_h)), False),
                              ("the right-aligned text", (view_w, top + int(0.9 * view_h)), True)):
    ink = inked(cx - 300 if right else cx - 100, cx + 100, cy - 40, cy + 80)
    expect(ink, "no green ink at %s near (%d, %d)" % (what, cx, cy))
    if ink:
        xs = [p[0] for p in ink]
        if right:
            expect(view_w - 12 <= max(xs) < view_w, "%s ends at %d, not at the right edge %d" % (what, max(xs), view_w))
        else:
            expect(abs((min(xs) + max(xs)) / 2 - cx) <= 6,
                   "%s spans %d to %d, not centred on %d" % (what, min(xs), max(xs), cx))

if faults:
    print("\n".join(faults))
    sys.exit(1)
print("script dialogs: %d events, trees and body colour as expected" % len(events))
