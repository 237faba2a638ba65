#!/usr/bin/env bash
# The welcome sample played in the editor on the GL device under Xvfb, one frame
# a 60th of a second, its script compiled for one executor: the view before
# play, 60 frames of play with two captures two frames apart, the view after
# the stop. Fails unless the editor exits 0 and its log shows no run-time error,
# the lines the script prints equal sample_welcome.expected, and
# sample_welcome_check.py finds the turned cube where the angles put it.
# Captures go to ARTIFACTS/MODE.
#   sample_welcome_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2
here=$(dirname "$0")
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
frame 40 capture sample_play_a
frame 42 capture sample_play_b
frame 65 key F3
frame 69 capture sample_after
frame 71 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/welcome.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 || exit 1
cp "$base/out.txt" "$artifacts/out.txt"
exec /usr/bin/python3 "$here/sample_welcome_check.py" "$artifacts" "$base/out.txt" "$here/sample_welcome.expected"
