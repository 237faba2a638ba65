#!/usr/bin/env bash
# One case of the scan fits in the real editor on the GL device under Xvfb: the
# checker writes the scene of scans and the drive file, the editor opens the
# scene, runs the command (or the FIT AFFINE line) and saves, and the checker
# reads the saves.
#   pointcloud_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS CASE
set -u
editor=$1 checker=$2 suppressions=$3 case=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings"
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" icons=0
"$checker" scene "$case" "$base/scans.qel" || { echo "the scene of $case cannot be written"; exit 1; }
"$checker" drive "$case" "$base/case.drive" "$base" || { echo "the drive file of $case cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
timeout -k 5 120 env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl \
  LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$base/case.drive" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/scans.qel" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$case" "$base"
