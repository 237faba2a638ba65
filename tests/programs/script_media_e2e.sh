#!/usr/bin/env bash
# Media a scene script shows on a cube, in the editor on the GL device under
# Xvfb, the script compiled for one executor, one frame a 60th of a second: the
# command line adds a cube of side 2 (world object 0, textured by slot 0), the
# scene of script_media_scene.py KIND plays, and its frames are captured a few
# LOOP runs apart (media_KIND_0, _1, ...). Fails unless the editor exits 0
# without a run-time error and script_media_check.py finds, at the cube's faces
# projected by hand, the colour the play log's run count gives. Captures and the
# play log go to ARTIFACTS/MODE.
#   script_media_e2e.sh EDITOR KIND MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 kind=$2 mode=$3 suppressions=$4 artifacts=$5/$3
here=$(dirname "$0")
. "$here/gl_play.sh"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/media_"$kind"_*.png
/usr/bin/python3 "$here/script_media_scene.py" "$base" "$kind" || { echo "no scene"; exit 1; }
# The LOOP runs at which the frames are captured: mid-way through the frames shown.
case $kind in
  video) runs="5 15 25 35" ;;
  gif) runs="3 12 27 42 51" ;;
  poke) runs="5" ;;
esac
{
  typed_line_drive "add cube 2 2 2"
  f=$TYPED_END
  echo "frame $((f + 3)) key F8"
  start=$((f + 6))
  echo "frame $start key F3"
  k=0
  for r in $runs; do
    echo "frame $((start + r)) capture media_${kind}_$k"
    k=$((k + 1))
    last=$((start + r))
  done
  echo "frame $((last + 4)) key F3"
  echo "frame $((last + 8)) close"
} >"$base/play.drive"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 || exit 1
if ! grep -q "^editlog ADD CUBE 2 2 2" "$base/log.txt"; then
  echo "the command line did not add the cube"
  exit 1
fi
grep "media $kind frame" "$base/out.txt" >"$artifacts/media_${kind}_log.txt"
/usr/bin/python3 "$here/script_media_check.py" "$kind" "$base/out.txt" "$artifacts"
