#!/usr/bin/env bash
# The sample samples/secondary_video.qel played in the editor on the GL device
# under Xvfb, its script compiled for one executor, one frame a 60th of a
# second: the view before the room is drawn (bare), then five frames ten LOOP
# runs apart (gif0 to gif4). Fails unless the editor exits 0 without a run-time
# error, the play log (the script's debug lines) equals
# sample_secondary_video.expected, and sample_secondary_video_check.py finds the
# GIF frame the run count gives on the board and the room's cube where it
# projects. Captures go to ARTIFACTS/MODE.
#   sample_secondary_video_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/secondary_video_*.png
cp "$sample" "$base/secondary_video.qel"
# F2 first: the panel column goes. The LOOP runs once a frame from F3 on.
cat >"$base/play.drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 8 capture secondary_video_bare
frame 10 capture secondary_video_gif0
frame 20 capture secondary_video_gif1
frame 30 capture secondary_video_gif2
frame 40 capture secondary_video_gif3
frame 50 capture secondary_video_gif4
frame 56 key F3
frame 60 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/secondary_video.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 || exit 1
grep "secondary_video frame" "$base/out.txt" >"$artifacts/secondary_video_log.txt"
if ! diff "$here/sample_secondary_video.expected" "$artifacts/secondary_video_log.txt" >"$base/diff.txt"; then
  echo "the play log differs from sample_secondary_video.expected:"
  head -n 20 "$base/diff.txt"
  exit 1
fi
/usr/bin/python3 "$here/sample_secondary_video_check.py" "$base/out.txt" "$artifacts"
