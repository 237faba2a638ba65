#!/usr/bin/env bash
# The calculated view's screenshots: fixture scenes given to the real editor on
# the command line on the GL device (Mesa's software renderer, under Xvfb), one
# run each; the captures kept in ARTIFACTS and probed by the checker where the
# scenes project to.
#   calc_shots.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/calc_*.png
# The settings: a window of 1024 x 768 not maximised; the other lines take
# their defaults.
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg"
for scene in calc edit meta sky; do
  "$checker" scene "$scene" "$base/$scene.qel" || { echo "the $scene fixture scene cannot be written"; exit 1; }
done
# F2 first: the panel column goes and the view fills the window. The lit scene
# takes its light from the command line and is calculated before its captures.
"$checker" drive "$base/calc.drive" || { echo "the drive file cannot be written"; exit 1; }
cat >"$base/edit.drive" <<DRIVE
frame 1 key F2
frame 8 capture calc_editing
frame 10 close
DRIVE
cat >"$base/meta.drive" <<DRIVE
frame 1 key F2
frame 8 capture calc_metaballs
frame 10 close
DRIVE
# The sky in play, once the start-up picture decoded at launch is up.
cat >"$base/sky.drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 40 capture calc_sky
frame 42 key F3
frame 46 close
DRIVE
for scene in calc edit meta sky; do
  status=0
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
    VELMORA_EDITOR_DRIVE="$base/$scene.drive" VELMORA_EDITOR_CAPTURES="$artifacts" \
    VELMORA_EDITOR_LOG="$base/$scene.log" LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
    "$editor" "$base/$scene.qel" >"$base/$scene.out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$editor") exited with $status on the $scene scene"
    tail -n 20 "$base/$scene.out"
    exit 1
  fi
done
"$checker" check "$base/calc.log" "$base/edit.log" "$base/meta.log" "$base/sky.log"
