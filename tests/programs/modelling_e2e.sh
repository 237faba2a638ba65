#!/usr/bin/env bash
# The artist-mesh stroke in the real editor under Xvfb: the stroke armed, a
# press, four moves of 60 pixels and the release run the bundle's basic.mesh,
# which adds one world object; Ctrl+Z takes it back. The checker reads the
# scenes saved after the stroke and after the undo.
#   modelling_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS
set -u
editor=$1 checker=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home/data/RQT/Velmora"
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" icons=0
cat >"$base/stroke.drive" <<DRIVE
frame 2 act 46 $base/before.qel
frame 4 command 490
frame 6 press 200 240
frame 8 move 260 240
frame 10 move 320 240
frame 12 move 380 240
frame 14 move 440 240
frame 16 release 440 240
frame 20 act 46 $base/stroke.qel
frame 22 key CtrlLeft
frame 22 key z
frame 24 act 46 $base/undone.qel
frame 28 close
DRIVE
run_editor "$editor" "$home" "$base/stroke.drive" "$base/captures" "$base/log.txt" "$base/out.txt" "$suppressions" ||
  exit 1
"$checker" check "$base/before.qel" "$base/stroke.qel" "$base/undone.qel"
