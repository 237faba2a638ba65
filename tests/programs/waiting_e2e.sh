#!/usr/bin/env bash
# One case of the dialogs a command waits for, in the real editor on the GL
# device under Xvfb: the checker writes the case's drive file, the editor runs
# it (a dialog that freezes the editor fails the run when its time is up), then
# the checker reads the saves, the captures and the control trees left in
# ARTIFACTS/CASE.
#   waiting_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS CASE
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4/$5 case=$5
# Every case ends within a few seconds; a frozen dialog never does.
seconds=60
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/*.png "$artifacts"/*.txt
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" icons=0 objects_directory="$base" texture_directory="$base"
"$checker" drive "$case" "$base/case.drive" "$base" || { echo "the drive file of $case cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
timeout -k 5 "$seconds" env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl \
  LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$base/case.drive" VELMORA_EDITOR_CAPTURES="$artifacts" \
  VELMORA_EDITOR_LOG="$base/log.txt" LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
  echo "$case: the editor did not end within $seconds s: the dialog froze it"
  tail -n 20 "$base/out.txt"
  exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$case" "$base/log.txt" "$base" "$artifacts"
