#!/usr/bin/env bash
# Scene tabs end to end in the real editor on the GL device (Mesa's software
# renderer, under Xvfb): two scenes in two tabs, switched, played, copied from
# one to the other and closed, driven by clicks on the tab bar. The captures
# are kept in ARTIFACTS; the checker probes them and reads the saved scenes.
#   tabs_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 checker=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts"/tabs_e2e_*.png
# A window of 1024 x 768 not maximised, the first icon family (theme 0); the
# other lines take their defaults.
. "$(dirname "$0")/../../../programs/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" icons=0
"$checker" scenes "$base" || { echo "the fixture scenes cannot be written"; exit 1; }
cp "$base/a.qel" "$base/a_pristine.qel"
"$checker" drive "$base/tabs.drive" "$base" || { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/tabs.drive" VELMORA_EDITOR_CAPTURES="$artifacts" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 30 "$base/out.txt"
  exit 1
fi
"$checker" check "$base/log.txt" "$base"
