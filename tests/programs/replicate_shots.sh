#!/usr/bin/env bash
# The posing, replicate, decal, segment and pyramid tools in the real editor on
# the GL device (Mesa's software renderer, under Xvfb): one run of the drive
# file over a grey floor, the start-up replicate model red, the captures kept
# in ARTIFACTS and probed by the checker.
#   replicate_shots.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$artifacts" "$home/data/RQT/Velmora"
rm -f "$artifacts"/replicate_*.png
. "$(dirname "$0")/editor_settings.sh"
write_wallpaper "$base/wallpaper.png" || { echo "the wallpaper cannot be written"; exit 1; }
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" icons=0 wallpaper="$base/wallpaper.png"
"$checker" scene "$base/floor.qel" || { echo "the fixture scene cannot be written"; exit 1; }
"$checker" drive "$base/replicate.drive" || { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_STEPS=1 \
  VELMORA_EDITOR_DRIVE="$base/replicate.drive" VELMORA_EDITOR_CAPTURES="$artifacts" \
  VELMORA_EDITOR_LOG="$base/replicate.log" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/floor.qel" >"$base/replicate.out" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/replicate.out"
  exit 1
fi
"$checker" check "$base/replicate.log"
