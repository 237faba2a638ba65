#!/usr/bin/env bash
# Scene scripts placing objects, in the real editor under Xvfb: a scene whose
# script moves and turns its cube, given on the command line, captured before
# play, in play and after the stop, once in each script mode (the tree walk,
# byte code and native code); the checker probes where the cube stands.
#   objects_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/objects_*.png
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg"
"$checker" scene "$base/objects.qel" || { echo "the fixture scene cannot be written"; exit 1; }
# F2 first: the panel column goes and the view fills the window. Play runs long
# enough for the column's width to slide away before its capture.
cat >"$base/objects.drive" <<DRIVE
frame 1 key F2
frame 4 capture objects_before
frame 5 key F3
frame 40 capture objects_play
frame 42 key F3
frame 46 capture objects_stopped
frame 48 close
DRIVE
logs=()
for mode in tree bytecode native; do
  status=0
  mkdir -p "$artifacts/$mode"
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
    VELMORA_EDITOR_STEPS=1 VELMORA_SCRIPT_MODE=$mode VELMORA_EDITOR_DRIVE="$base/objects.drive" \
    VELMORA_EDITOR_CAPTURES="$artifacts/$mode" LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
    "$editor" "$base/objects.qel" >"$base/$mode" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$editor") exited with $status in the $mode mode"
    tail -n 20 "$base/$mode"
    exit 1
  fi
  logs+=("$base/$mode")
done
"$checker" check "${logs[@]}"
