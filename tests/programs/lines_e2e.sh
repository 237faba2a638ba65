#!/usr/bin/env bash
# The command line end to end, in the real editor on the GL device under Xvfb:
# lines typed build, move, map and name a cube; the scene is saved, its edit log
# replayed and saved again; the checker compares the two saves and probes the
# captures before and after the move. Captures go to ARTIFACTS.
#   lines_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/lines_*.png
# A plain grey wallpaper, written by an independent writer.
/usr/bin/python3 - "$base/wallpaper.png" <<'PY' || { echo "the wallpaper cannot be written"; exit 1; }
import sys
from PIL import Image
Image.new("RGB", (64, 64), (90, 90, 90)).save(sys.argv[1])
PY
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" icons=0 wallpaper="$base/wallpaper.png"
"$checker" scene "$base/light.qel" || { echo "the fixture scene cannot be written"; exit 1; }
"$checker" lines-drive "$base/lines.drive" "$base" || { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/lines.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/light.qel" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" lines-check "$base/log.txt" "$base"
