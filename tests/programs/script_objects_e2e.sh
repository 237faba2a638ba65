#!/usr/bin/env bash
# Objects a scene script hides and makes, in the editor on the GL device under
# Xvfb with the script compiled for one executor. The editor's command line adds
# a cube of side 2 (world object 0, the play orbit's target) that the scenes of
# script_frames_scene.py keep at the origin. KIND visibility: the cube shown,
# hidden by toggleWorldVisible, then the sphere of radius 2 that
# createSurfaceAdded makes about it, a second sphere in group 2 beside it, and
# that group hidden by groupAddedVisible (captures shown, hidden, surface,
# grouped, grouphidden). KIND
# text: the cube hidden, then the 3D text "I" that gen3DTextToAdded makes
# (captures before, after). Fails unless the editor exits 0 without a run-time
# error and script_objects_check.py finds each where it projects. Captures go
# to ARTIFACTS/MODE.
#   script_objects_e2e.sh EDITOR KIND MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 kind=$2 mode=$3 suppressions=$4 artifacts=$5/$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home"
rm -f "$artifacts"/"$kind"_*.png
line="add cube 2 2 2"
case $kind in
  visibility) shots=(shown hidden surface grouped grouphidden) ;;
  text) shots=(before after) ;;
  *) echo "unknown kind $kind"; exit 2 ;;
esac
/usr/bin/python3 "$here/script_frames_scene.py" "$base/scene.qel" "$kind" || { echo "no scene"; exit 1; }
# F2 first: the panel column goes. F8 opens the command line, which takes the
# line one key a pass. The LOOP runs once a frame from F3 on.
{
  echo "frame 1 key F2"
  echo "frame 2 key F8"
  f=32
  for ((i = 0; i < ${#line}; ++i)); do
    ch=${line:i:1}
    [ "$ch" = " " ] && ch=Space
    echo "frame $f key $ch"
    f=$((f + 1))
  done
  echo "frame $f key Return"
  echo "frame $((f + 3)) key F8"
  echo "frame $((f + 6)) key F3"
  # The LOOP's fifth, fifteenth, ... runs, about.
  offsets=(11 21 31 41 51)
  for ((i = 0; i < ${#shots[@]}; ++i)); do
    echo "frame $((f + offsets[i])) capture ${kind}_${shots[i]}"
  done
  echo "frame $((f + 53)) key F3"
  echo "frame $((f + 57)) close"
} >"$base/drive"
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$base/home" XDG_DATA_HOME="$base/home/data" VELMORA_GPU=gl VELMORA_SCRIPT_MODE="$mode" \
  LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$base/drive" VELMORA_EDITOR_CAPTURES="$artifacts" \
  VELMORA_EDITOR_LOG="$base/log.txt" LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/scene.qel" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
if grep -qi "runtime error\|run-time error" "$base/log.txt"; then
  echo "the log holds a run-time error:"
  grep -i "runtime error\|run-time error" "$base/log.txt"
  exit 1
fi
if ! grep -q "^editlog ADD CUBE 2 2 2" "$base/log.txt"; then
  echo "the command line did not add the cube"
  exit 1
fi
files=()
for s in "${shots[@]}"; do files+=("$artifacts/${kind}_$s.png"); done
/usr/bin/python3 "$here/script_objects_check.py" "$kind" "${files[@]}"
