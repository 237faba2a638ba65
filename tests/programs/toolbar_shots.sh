#!/usr/bin/env bash
# The toolbar's screenshots: the real editor on the GL device (Mesa's software
# renderer, under Xvfb) with an empty scene, captured at start and after a click
# on the shape-selection button; the captures kept in ARTIFACTS and probed where
# each button's picture lies by the fill colours the picture script gives the
# three kinds (base (60, 120, 200), pressed (235, 140, 30), grey (150, 150, 150)).
#   toolbar_shots.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home/data" "$artifacts"
rm -f "$artifacts"/toolbar_*.png
# Item i of the strip starts 6 + 32 i points from the left, its picture 2 more;
# the strip's pictures lie 4 points below its top, so y 27 hits them with or
# without the menu strip (22 points) above. Row 30 is the shape selection.
cat >"$base/toolbar.drive" <<'DRIVE'
frame 3 capture toolbar_start
frame 4 click 978 27
frame 7 capture toolbar_shapes
frame 9 close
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
        px = im.getpixel((6 + 32 * i + 2 + 3, top + 4 + 3))
        out.append(KINDS.get(px, str(px)))
    return out


failed = False


def expect(ok, what):
    global failed
    if not ok:
        print("FAIL:", what)
        failed = True


for name in ("toolbar_start", "toolbar_shapes"):
    expect(name in shots, "no capture " + name)
if not failed:
    start, shapes = kinds("toolbar_start"), kinds("toolbar_shapes")
    expect(all(k in ("base", "pressed", "grey") for k in start), "start: unknown pictures %s" % start)
    expect(start[24] == start[25] == "pressed", "start: rows 24 and 25 not pressed: %s" % start[24:26])
    expect([i for i, k in enumerate(start) if k == "pressed"] == [24, 25], "start: other rows pressed: %s" % start)
    expect("grey" in start and "base" in start, "start: no grey or no base row: %s" % start)
    expect(start[30] == "base", "start: row 30 is %s" % start[30])
    expect(shapes[30] == "pressed", "after the click: row 30 is %s" % shapes[30])
sys.exit(1 if failed else 0)
PY
