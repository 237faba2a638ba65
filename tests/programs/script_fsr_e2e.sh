#!/usr/bin/env bash
# A scene script's sharpened quad, in the editor on the GL device under Xvfb:
# the scene of script_frames_scene.py fsr draws secondary surface 1 (320 x 240,
# lines on grey) at its size, then through quadFSR over 640 x 480. Fails unless
# the editor exits 0 without a run-time error and script_fsr_check.py finds the
# sharpened quad within 2 of its own sharpening of the first capture. Captures
# go to ARTIFACTS.
#   script_fsr_e2e.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/fsr_source.png "$artifacts"/fsr_sharp.png
/usr/bin/python3 "$here/script_frames_scene.py" "$base/fsr.qel" fsr || { echo "no scene"; exit 1; }
# F2 first: the panel column goes. The script shows the surface plainly for its
# first 20 frames, sharpened after.
cat >"$base/fsr.drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 12 capture fsr_source
frame 40 capture fsr_sharp
frame 42 key F3
frame 45 close
DRIVE
. "$here/editor_settings.sh"
run_editor "$editor" "$base/home" "$base/fsr.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/fsr.qel" || exit 1
if grep -qi "runtime error\|run-time error" "$base/log.txt"; then
  echo "the log holds a run-time error:"
  grep -i "runtime error\|run-time error" "$base/log.txt"
  exit 1
fi
/usr/bin/python3 "$here/script_fsr_check.py" "$artifacts/fsr_source.png" "$artifacts/fsr_sharp.png"
