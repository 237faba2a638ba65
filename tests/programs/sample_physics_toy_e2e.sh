#!/usr/bin/env bash
# The physics toy sample (samples/physics_toy.qel) played in the editor on the
# GL device under Xvfb, its script compiled for one executor, every frame a
# 60th of a second: a capture two passes into play and one after 200, then the
# stop. Fails unless the editor exits 0 with no run-time error, the script's
# log lines equal tests/programs/sample_physics_toy.expected (the same in every
# executor), and sample_physics_toy_check.py finds the bodies at rest where
# Bullet puts them and drawn where the camera projects them. Captures go to
# ARTIFACTS/MODE.
#   sample_physics_toy_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/toy_*.png
cp "$sample" "$base/physics_toy.qel"
# F2 first: the panel column goes, so that the 3D view fills the window.
cat >"$base/play.drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 7 capture toy_start
frame 205 capture toy_rest
frame 207 key F3
frame 211 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/physics_toy.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 || exit 1
# The script's lines ("toy FRAME ..."), without the debug counter before them.
sed -n 's/^[0-9]*: \(toy .*\)$/\1/p' "$base/out.txt" >"$artifacts/toy_log.txt"
if ! diff -u "$here/sample_physics_toy.expected" "$artifacts/toy_log.txt" >"$base/diff.txt"; then
  echo "the log differs from sample_physics_toy.expected:"
  head -n 40 "$base/diff.txt"
  exit 1
fi
exec /usr/bin/python3 "$here/sample_physics_toy_check.py" "$artifacts" "$here/sample_physics_toy.bullet" \
  "$here/../fixtures/physics_toy_scene.txt"
