#!/usr/bin/env bash
# A scene script's reflection plane, in the editor on the GL device under Xvfb.
# The editor's command line adds a cube of side 2 (world object 0, the play
# orbit's target) that the scene of script_frames_scene.py puts 3 above the
# plane y = 0; the scene is played twice, drawing the cube plainly ("cube") and
# mirrored about that plane with the culling turned over ("mirror"). Fails
# unless both runs exit 0 without a run-time error and script_mirror_check.py
# finds both cubes where it projects them. Captures go to ARTIFACTS.
#   script_mirror_e2e.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
here=$(dirname "$0")
. "$here/gl_play.sh"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts"
line="add cube 2 2 2"
for kind in cube mirror; do
  rm -f "$artifacts/mirror_$kind.png"
  mkdir -p "$base/$kind/home"
  /usr/bin/python3 "$here/script_frames_scene.py" "$base/$kind/scene.qel" "$kind" || { echo "no scene"; exit 1; }
  # F2 first: the panel column goes; the command line adds the cube.
  {
    typed_line_drive "$line"
    f=$TYPED_END
    echo "frame $((f + 3)) key F8"
    echo "frame $((f + 6)) key F3"
    echo "frame $((f + 12)) capture mirror_$kind"
    echo "frame $((f + 14)) key F3"
    echo "frame $((f + 18)) close"
  } >"$base/$kind/drive"
  run_gl_play "$editor" "$base/$kind/home" "$base/$kind/drive" "$artifacts" "$base/$kind/log.txt" \
    "$base/$kind/out.txt" "$suppressions" "$base/$kind/scene.qel" || { echo "($kind)"; exit 1; }
  if ! grep -q "^editlog ADD CUBE 2 2 2" "$base/$kind/log.txt"; then
    echo "the command line did not add the cube ($kind)"
    exit 1
  fi
done
/usr/bin/python3 "$here/script_mirror_check.py" "$artifacts/mirror_cube.png" "$artifacts/mirror_mirror.png"
