#!/usr/bin/env bash
# Collision queries of a scene script, in the editor on the GL device under
# Xvfb with the script compiled for one executor. The command line adds a cube
# of side 2 (world object 0) and a ground box (world object 1) that the scene of
# script_collision_scene.py KIND places and queries; the frame is captured as
# collision_KIND.png. Fails unless the editor exits 0 without a run-time error
# and script_collision_check.py finds what the queries gave. Captures go to
# ARTIFACTS/MODE.
#   script_collision_e2e.sh EDITOR KIND MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 kind=$2 mode=$3 suppressions=$4 artifacts=$5/$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home"
rm -f "$artifacts/collision_$kind.png"
/usr/bin/python3 "$here/script_collision_scene.py" "$base/scene.qel" "$kind" || { echo "no scene"; exit 1; }
. "$here/gl_play.sh"
# F2 first: the panel column goes; the command line adds the cube, then the ground.
{
  f=32
  echo "frame 1 key F2"
  echo "frame 2 key F8"
  for line in "add cube 2 2 2" "add cube 40 0.2 40"; do
    for ((i = 0; i < ${#line}; ++i)); do
      ch=${line:i:1}
      [ "$ch" = " " ] && ch=Space
      echo "frame $f key $ch"
      f=$((f + 1))
    done
    echo "frame $f key Return"
    f=$((f + 4))
  done
  echo "frame $((f + 3)) key F8"
  echo "frame $((f + 6)) key F3"
  echo "frame $((f + 16)) capture collision_$kind"
  echo "frame $((f + 18)) key F3"
  echo "frame $((f + 22)) close"
} >"$base/drive"
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" || exit 1
added=$(grep -c "^editlog ADD CUBE" "$base/log.txt" 2>/dev/null || true)
if [ "${added:-0}" -ne 2 ]; then
  echo "the command line did not add the cube and the ground"
  grep "^editlog" "$base/log.txt" | head
  exit 1
fi
exec /usr/bin/python3 "$here/script_collision_check.py" "$kind" "$artifacts/collision_$kind.png"
