#!/usr/bin/env bash
# World generation in the real editor on the GL device (Mesa's software
# renderer, under Xvfb): a 64 x 64 height map made a landscape with its
# generated colour map, three default trees from the tree dialog, a fourth
# placed with the mouse far away (sharing a tree's geometry); the captures
# kept in ARTIFACTS, the scene saved at the end and both read by the checker.
#   world_shots.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$artifacts" "$home/data/RQT/Velmora"
rm -f "$artifacts"/world_*.png
. "$(dirname "$0")/editor_settings.sh"
write_wallpaper "$base/wallpaper.png" || { echo "the wallpaper cannot be written"; exit 1; }
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" icons=0 wallpaper="$base/wallpaper.png" \
  texture_directory="$base"
# The height map, by an independent writer: 0 everywhere but a hill of 40 at
# one corner (pixels 2 to 20 each way), falling off over its last 4 pixels.
/usr/bin/python3 - "$base/heights.png" <<'PY' || { echo "the height map cannot be written"; exit 1; }
import sys
from PIL import Image
im = Image.new("L", (64, 64), 0)
for y in range(2, 21):
    for x in range(2, 21):
        edge = min(x - 2, 20 - x, y - 2, 20 - y)
        im.putpixel((x, y), 40 if edge >= 4 else 10 * (edge + 1))
im.save(sys.argv[1])
PY
"$checker" fixtures "$base" || { echo "the fixture scene cannot be written"; exit 1; }
"$checker" drive "$base/world.drive" "$base" || { echo "the drive file cannot be written"; exit 1; }
# Every frame a 60th of a second: the same frames each run.
export VELMORA_EDITOR_STEPS=1
run_editor "$editor" "$home" "$base/world.drive" "$artifacts" "$base/world.log" "$base/world.out" "$suppressions" \
  "$base/start.qel" || exit 1
"$checker" check "$base/world.log" "$base"
