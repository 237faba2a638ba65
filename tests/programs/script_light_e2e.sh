#!/usr/bin/env bash
# One red light pass of a scene script over the scene it drew, in the editor on
# the GL device under Xvfb. The editor's command line adds a grey plane of side
# 40 at the origin (world object 0, the play orbit's target); the scene of
# script_frames_scene.py is played twice, drawing the plane alone ("plane") and
# then with drawLight of colour (1, 0, 0), range 12, at (0, -3, 0) above its
# centre ("light"). Fails unless both runs exit 0 without a run-time error and
# script_light_check.py finds the light's red where it computes it. Captures go
# to ARTIFACTS.
#   script_light_e2e.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
here=$(dirname "$0")
. "$here/gl_play.sh"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts"
line="add cube 40 0.2 40"
for kind in plane light; do
  rm -f "$artifacts/light_$kind.png"
  mkdir -p "$base/$kind/home"
  /usr/bin/python3 "$here/script_frames_scene.py" "$base/$kind/scene.qel" "$kind" || { echo "no scene"; exit 1; }
  # F2 first: the panel column goes; the command line adds the plane.
  {
    typed_line_drive "$line"
    f=$TYPED_END
    echo "frame $((f + 3)) key F8"
    echo "frame $((f + 6)) key F3"
    echo "frame $((f + 12)) capture light_$kind"
    echo "frame $((f + 14)) key F3"
    echo "frame $((f + 18)) close"
  } >"$base/$kind/drive"
  run_gl_play "$editor" "$base/$kind/home" "$base/$kind/drive" "$artifacts" "$base/$kind/log.txt" \
    "$base/$kind/out.txt" "$suppressions" "$base/$kind/scene.qel" || { echo "($kind)"; exit 1; }
  if ! grep -q "^editlog ADD CUBE 40 0.2 40" "$base/$kind/log.txt"; then
    echo "the command line did not add the plane ($kind)"
    exit 1
  fi
done
/usr/bin/python3 "$here/script_light_check.py" "$artifacts/light_plane.png" "$artifacts/light_light.png"
