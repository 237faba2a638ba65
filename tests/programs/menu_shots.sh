#!/usr/bin/env bash
# The menus' and panels' screenshots: the real editor on the GL device (Mesa's
# software renderer, under Xvfb) with a scene of a light and no object, driven
# through the strip, the column and a right click; the captures kept in
# ARTIFACTS and probed by the checker where the kit and the column lay them out.
#   menu_shots.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/menus_*.png
# The wallpaper, written by an independent writer: one colour (150, 60, 170).
/usr/bin/python3 - "$base/wallpaper.png" <<'PY' || { echo "the wallpaper cannot be written"; exit 1; }
import sys
from PIL import Image
Image.new("RGB", (64, 64), (150, 60, 170)).save(sys.argv[1])
PY
# The settings: the wallpaper, a window of 1024 x 768 not maximised; the other
# lines take their defaults.
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" wallpaper="$base/wallpaper.png"
"$checker" scene "$base/light.qel" || { echo "the fixture scene cannot be written"; exit 1; }
"$checker" drive "$base/menus.drive" "$base/before.qel" "$base/after.qel" ||
  { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/menus.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/light.qel" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$base/log.txt" "$base/before.qel" "$base/after.qel"
