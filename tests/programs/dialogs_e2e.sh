#!/usr/bin/env bash
# The file dialogs in the real editor on the GL device under Xvfb: the load
# dialog browses to a scene and loads it, the save dialog saves it, the
# overwrite window refuses and accepts, the grid dialog lays out copies of a
# cube and the text-entry dialog selects them by name. Captures go to ARTIFACTS.
#   dialogs_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts" "$base/scenes"
rm -f "$artifacts"/dialogs_*.png "$artifacts"/*.txt
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" icons=0 objects_directory="$base/scenes"
"$checker" scenes "$base/scenes" || { echo "the fixture scenes cannot be written"; exit 1; }
"$checker" drive "$base/dialogs.drive" "$base/scenes" || { echo "the drive file cannot be written"; exit 1; }
status=0
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/dialogs.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
mkdir -p "$base/scenes/captures" && cp "$artifacts"/*.txt "$base/scenes/captures/" 2>/dev/null
"$checker" check "$base/log.txt" "$base/scenes"
