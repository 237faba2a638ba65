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
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts"
line="add cube 2 2 2"
for kind in cube mirror; do
  rm -f "$artifacts/mirror_$kind.png"
  mkdir -p "$base/$kind/home"
  /usr/bin/python3 "$here/script_frames_scene.py" "$base/$kind/scene.qel" "$kind" || { echo "no scene"; exit 1; }
  # F2 first: the panel column goes. F8 opens the command line, which takes the
  # line one key a pass.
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
    echo "frame $((f + 12)) capture mirror_$kind"
    echo "frame $((f + 14)) key F3"
    echo "frame $((f + 18)) close"
  } >"$base/$kind/drive"
  status=0
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$base/$kind/home" XDG_DATA_HOME="$base/$kind/home/data" VELMORA_GPU=gl \
    LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$base/$kind/drive" VELMORA_EDITOR_CAPTURES="$artifacts" \
    VELMORA_EDITOR_LOG="$base/$kind/log.txt" LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
    "$editor" "$base/$kind/scene.qel" >"$base/$kind/out.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$editor") exited with $status ($kind)"
    tail -n 20 "$base/$kind/out.txt"
    exit 1
  fi
  if grep -qi "runtime error\|run-time error" "$base/$kind/log.txt"; then
    echo "the log holds a run-time error ($kind):"
    grep -i "runtime error\|run-time error" "$base/$kind/log.txt"
    exit 1
  fi
  if ! grep -q "^editlog ADD CUBE 2 2 2" "$base/$kind/log.txt"; then
    echo "the command line did not add the cube ($kind)"
    exit 1
  fi
done
/usr/bin/python3 "$here/script_mirror_check.py" "$artifacts/mirror_cube.png" "$artifacts/mirror_mirror.png"
