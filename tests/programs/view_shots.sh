#!/usr/bin/env bash
# The 3D view's screenshots: a scene built by commands in the real editor on the
# GL device (Mesa's software renderer, under Xvfb), captured in its modes, the
# captures kept in ARTIFACTS and probed by the checker where the scene projects to.
#   view_shots.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/view_*.png
. "$(dirname "$0")/editor_settings.sh"
write_wallpaper "$base/wallpaper.png" || { echo "the wallpaper cannot be written"; exit 1; }
# The settings: the wallpaper, a window of 1024 x 768 not maximised; the other
# lines take their defaults.
write_editor_settings "$settings/3d_velmora.cfg" icons=0 wallpaper="$base/wallpaper.png"
"$checker" scene "$base/light.qel" || { echo "the fixture scene cannot be written"; exit 1; }
"$checker" drive "$base/view.drive" "$base/saved.qel" || { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/view.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/light.qel" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$base/log.txt" "$base/saved.qel"
