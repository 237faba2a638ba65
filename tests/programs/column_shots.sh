#!/usr/bin/env bash
# The panel column's screenshots: the real editor on the GL device (Mesa's
# software renderer, under Xvfb), the captures kept in ARTIFACTS. At start the
# column shows the fourteen panel title bars one above the other, its black
# separator and its background; F2 hides it (the view shows through) and a
# second F2 brings it back where it was.
#   column_shots.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
# The settings: a window of 1024 x 768 not maximised; the other lines take
# their defaults.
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
rm -f "$artifacts"/column_*.png
cat >"$base/column.drive" <<'DRIVE'
frame 3 capture column_shown
frame 4 key F2
frame 7 capture column_hidden
frame 8 key F2
frame 11 capture column_back
frame 13 close
DRIVE
status=0
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/column.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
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

shots = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    m = re.match(r"capture (\S+) pass \d+ window (\d+)x(\d+) view (\d+)x(\d+) title \S+ file (\S+)", line)
    if m:
        shots[m.group(1)] = (int(m.group(3)), int(m.group(4)), int(m.group(5)), m.group(6))

failed = False


def expect(ok, what):
    global failed
    if not ok:
        print("FAIL:", what)
        failed = True


def light(p):
    return min(p) > 200


COLUMN = 290  # the column's width at text scale 1
for name in ("column_shown", "column_hidden", "column_back"):
    expect(name in shots, "no capture " + name)
if not failed:
    wh, vw, vh, _ = shots["column_shown"]
    # The view spans the window's height under the strips drawn over its top.
    scale = wh / vh

    def probes(name):
        im = Image.open(shots[name][3]).convert("RGB")
        # Panel i's title bar spans 20 + 38 i to 46 + 38 i of the view; its
        # lower part shows below the strips.
        bars = [light(im.getpixel((vw - 24, int((40 + 38 * i) * scale)))) for i in range(15)]
        edge = vw - 1 - COLUMN
        y = int((vh - 60) * scale)
        separator = [im.getpixel((x, y)) for x in range(edge, edge + 3)]
        return bars, separator, im.getpixel((vw - 144, y))

    shown, hidden, back = probes("column_shown"), probes("column_hidden"), probes("column_back")
    expect(shown[0] == [True] * 14 + [False], "shown: title bars %s" % shown[0])
    expect(all(p == (0, 0, 0) for p in shown[1]), "shown: separator %s" % shown[1])
    expect(not any(hidden[0]), "hidden: title bars %s" % hidden[0])
    expect(not any(p == (0, 0, 0) for p in hidden[1]), "hidden: separator %s" % hidden[1])
    expect(shown[2] != hidden[2], "the column's background is the view's: %s" % (shown[2],))
    expect(back == shown, "back: %s against %s" % (back, shown))
sys.exit(1 if failed else 0)
PY
