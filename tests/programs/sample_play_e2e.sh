#!/usr/bin/env bash
# The sample scene played in the editor on the GL device under Xvfb, its script
# compiled for one executor: the view before play, two frames of play two
# passes apart, the view after the stop. Fails unless the editor exits 0, its
# log shows no run-time error, the turning cube is all that changes between the
# two frames of play, its silhouette spans the columns the play view projects
# it to, and the scene is back after the stop. Captures go to
# ARTIFACTS/MODE.
#   sample_play_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/*.png
cp "$sample" "$base/welcome.qel"
# F2 first: the panel column goes, so that the 3D view fills the window.
cat >"$base/play.drive" <<DRIVE
frame 1 key F2
frame 4 capture sample_before
frame 5 key F3
frame 9 capture sample_play_a
frame 11 capture sample_play_b
frame 13 key F3
frame 17 capture sample_after
frame 19 close
DRIVE
. "$(dirname "$0")/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/welcome.qel" VELMORA_SCRIPT_MODE="$mode" || exit 1
/usr/bin/python3 "$(dirname "$0")/sample_play_check.py" "$artifacts"
