#!/usr/bin/env bash
# The toolbar's and the view's pop-up screenshots: the real editor on the GL
# device (Mesa's software renderer, under Xvfb), the captures kept in ARTIFACTS.
# The toolbar with an empty scene, at start and after a click on the
# shape-selection button, probed where each button's picture lies by the fill
# colours the picture script gives the three kinds (base (60, 120, 200),
# pressed (235, 140, 30), grey (150, 150, 150)). Then a cube, and a right click
# in the view: its menu captured while the pop-up holds the frames, its white
# top-left corner at the pointer and text in its first row, and gone after a
# click elsewhere.
#   menus_shots.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
# The settings: a window of 1024 x 768 not maximised (room for the toolbar's
# first 31 buttons); the other lines take their defaults.
{
  for key in texture_directory objects_directory high_precision backups_frequency economic_mode \
    panels_color_r panels_color_g panels_color_b recent_file_1 recent_file_2 recent_file_3 recent_file_4 \
    recent_file_5 recent_file_6 recent_file_7 recent_file_8 recent_file_9 recent_file_10 shadows_in_lightmap \
    tree_shadows anim_tri_screen_x anim_tri_screen_y; do echo "$key ="; done
  echo "size_window_x = [1024]"
  echo "size_window_y = [768]"
  for key in advises icons alternate_pixel_center wallpaper; do echo "$key ="; done
  echo "maximized = [off]"
  for key in rightmenu editor disablewebupdate dayofthemonth retina delay; do echo "$key ="; done
} >"$settings/3d_velmora.cfg"
rm -f "$artifacts"/toolbar_*.png "$artifacts"/popup_*.png
# Item i of the strip starts 6 + 32 i points from the left, its picture 2 more;
# the strip's pictures lie 4 points below its top, so y 27 hits them with or
# without the menu strip (22 points) above. Row 30 is the shape selection.
cat >"$base/toolbar.drive" <<'DRIVE'
frame 3 capture toolbar_start
frame 4 click 978 27
frame 7 capture toolbar_shapes
frame 9 command 40069
frame 12 move 300 60
frame 14 click 300 60 right
frame 15 capture popup_open
frame 16 click 20 400
frame 18 capture popup_closed
frame 20 close
DRIVE
status=0
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/toolbar.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
/usr/bin/python3 - "$base/out.txt" <<'PY'
import re
import sys
from PIL import Image

KINDS = {(60, 120, 200): "base", (235, 140, 30): "pressed", (150, 150, 150): "grey"}
shots = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.match(r"capture (\S+) pass \d+ window (\d+)x(\d+) view (\d+)x(\d+) title \S+ file (\S+)", line)
    if m:
        shots[m.group(1)] = (int(m.group(3)), int(m.group(5)), m.group(6))


def kinds(name):
    wh, vh, path = shots[name]
    im = Image.open(path).convert("RGB")
    top = wh - vh - 32  # the toolbar strip lies right above the view
    out = []
    for i in range(45):
        x = 6 + 32 * i + 2 + 3
        if x >= im.width:  # past the window's right edge
            out.append("unseen")
            continue
        px = im.getpixel((x, top + 4 + 3))
        out.append(KINDS.get(px, str(px)))
    return out


failed = False


def expect(ok, what):
    global failed
    if not ok:
        print("FAIL:", what)
        failed = True


for name in ("toolbar_start", "toolbar_shapes", "popup_open", "popup_closed"):
    expect(name in shots, "no capture " + name)
if not failed:
    start, shapes = kinds("toolbar_start"), kinds("toolbar_shapes")
    expect(all(k in ("base", "pressed", "grey", "unseen") for k in start), "start: unknown pictures %s" % start)
    expect(start[24] == start[25] == "pressed", "start: rows 24 and 25 not pressed: %s" % start[24:26])
    expect([i for i, k in enumerate(start) if k == "pressed"] == [24, 25], "start: other rows pressed: %s" % start)
    expect("grey" in start and "base" in start, "start: no grey or no base row: %s" % start)
    expect(start[30] == "base", "start: row 30 is %s" % start[30])
    expect(shapes[30] == "pressed", "after the click: row 30 is %s" % shapes[30])
    # The pointer at (300, 60) of the window, where the menu fits below it.
    shown = Image.open(shots["popup_open"][2]).convert("RGB")
    closed = Image.open(shots["popup_closed"][2]).convert("RGB")
    white = (255, 255, 255)
    expect(shown.getpixel((305, 65)) == white, "the menu is not right below the pointer")
    expect(shown.getpixel((295, 65)) != white, "the menu reaches left of the pointer")
    expect(shown.getpixel((305, 55)) != white, "the menu reaches above the pointer")
    ink = [shown.getpixel((x, y)) for x in range(310, 360) for y in range(62, 78)]
    expect(any(max(p) < 100 for p in ink), "no text in the first row")
    expect(closed.getpixel((305, 65)) != white, "the menu is still shown")
sys.exit(1 if failed else 0)
PY
