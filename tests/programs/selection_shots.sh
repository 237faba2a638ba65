#!/usr/bin/env bash
# The 3D view's selection in the real editor on the GL device (Mesa's software
# renderer, under Xvfb): the drive file run twice on the same scene, the
# captures kept in ARTIFACTS (the second run's in ARTIFACTS/second), probed by
# the checker and compared between the runs.
#   selection_shots.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts/second"
rm -f "$artifacts"/sel_*.png "$artifacts"/second/sel_*.png
. "$(dirname "$0")/editor_settings.sh"
write_wallpaper "$base/wallpaper.png" || { echo "the wallpaper cannot be written"; exit 1; }
"$checker" scene "$base/cubes.qel" || { echo "the fixture scene cannot be written"; exit 1; }
"$checker" drive "$base/selection.drive" || { echo "the drive file cannot be written"; exit 1; }
run() {  # run NAME CAPTURES
  local home=$base/$1 status=0
  mkdir -p "$home/data/RQT/Velmora"
  write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" icons=0 wallpaper="$base/wallpaper.png"
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_STEPS=1 \
    VELMORA_EDITOR_DRIVE="$base/selection.drive" VELMORA_EDITOR_CAPTURES="$2" VELMORA_EDITOR_LOG="$base/$1.log" \
    LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
    "$editor" "$base/cubes.qel" >"$base/$1.out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$editor") exited with $status"
    tail -n 20 "$base/$1.out"
    exit 1
  fi
}
run first "$artifacts"
run second "$artifacts/second"
"$checker" check "$base/first.log" "$base/second.log"
