#!/usr/bin/env bash
# The world sample played in the editor on the GL device under Xvfb, its script
# compiled for one executor, 230 frames of a 60th of a second: the walker at
# frame 64, standing at B with the lamp's shadow at 200 and without it at 225.
# Fails unless the editor exits 0 without a run-time error, the lines the
# script printed equal EXPECTED (when given) and sample_world_check.py passes;
# with SCENE_ONLY=1 only the scene line (object counts, light 0) is compared
# and the checks are left out. Captures and the printed lines go to
# ARTIFACTS/MODE.
#   sample_world_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS [EXPECTED]
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2 expected=${6:-}
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/world_*.png
cp "$sample" "$base/world.qel"
# F2 first: the panel column goes, so that the 3D view fills the window.
cat >"$base/play.drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 64 capture world_walk
frame 200 capture world_shadow
frame 225 capture world_plain
frame 230 key F3
frame 234 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/world.qel" VELMORA_EDITOR_STEPS=1 VELMORA_SCRIPT_MODE="$mode" || exit 1
# The script's debug lines, without their counters.
sed -n 's/^[0-9][0-9]*: //p' "$base/out.txt" >"$artifacts/lines.txt"
if [ "${SCENE_ONLY:-0}" = 1 ]; then
  want=$(grep '^scene ' "$expected") got=$(grep '^scene ' "$artifacts/lines.txt")
  [ -n "$want" ] && [ "$want" = "$got" ] && exit 0
  echo "the scene line is \"$got\", not \"$want\""
  exit 1
fi
if [ -n "$expected" ] && ! diff -q "$expected" "$artifacts/lines.txt" >/dev/null; then
  echo "the printed lines differ from $expected:"
  diff "$expected" "$artifacts/lines.txt" | head -n 20
  exit 1
fi
exec /usr/bin/python3 "$here/sample_world_check.py" "$artifacts/lines.txt" "$artifacts"
