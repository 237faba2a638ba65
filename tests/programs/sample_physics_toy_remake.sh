#!/usr/bin/env bash
# The physics toy remade from its recipe in a folder of its own: the fixture
# script writes the skeleton, the drive file and the scene table (the last two
# must equal the committed ones), the editor under Xvfb builds the objects
# through its command line and saves the scene, which must equal the committed
# sample, or else play as sample_physics_toy_e2e.sh plays the committed one
# (tree executor).
#   sample_physics_toy_remake.sh EDITOR SOURCE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 source=$2 suppressions=$3 artifacts=$4/remake
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/tree/samples" "$base/tree/tests/fixtures" "$artifacts"
cp "$source/tests/fixtures/make_physics_toy_scene.py" "$source/tests/fixtures/make_welcome_scene.py" \
  "$base/tree/tests/fixtures/"
/usr/bin/python3 "$base/tree/tests/fixtures/make_physics_toy_scene.py" >/dev/null || { echo "no skeleton"; exit 1; }
for f in samples/physics_toy_make.drive tests/fixtures/physics_toy_scene.txt; do
  if ! cmp -s "$base/tree/$f" "$source/$f"; then
    echo "the fixture script writes another $f than the committed one"
    exit 1
  fi
done
. "$here/gl_play.sh"
. "$here/editor_settings.sh"
# A small window: fewer pixels to draw each frame.
mkdir -p "$base/home/data/RQT/Velmora"
write_editor_settings "$base/home/data/RQT/Velmora/3d_velmora.cfg" size_window_x=640 size_window_y=480
run_gl_play "$editor" "$base/home" "$base/tree/samples/physics_toy_make.drive" "$artifacts" "$base/log.txt" \
  "$base/out.txt" "$suppressions" "$base/tree/samples/physics_toy.qel" || exit 1
# Three world objects and seven added objects made, and none refused.
for kind in "ADD CUBE" "ADD SPHERE" "CONVERT TO ADDED"; do
  echo "$kind $(grep -c "^editlog $kind" "$base/log.txt")"
done >"$base/counts.txt"
printf 'ADD CUBE 7\nADD SPHERE 3\nCONVERT TO ADDED 7\n' | diff -u - "$base/counts.txt" || exit 1
if grep -q "^refused\|not saved" "$base/log.txt"; then
  grep "^refused\|not saved" "$base/log.txt"
  exit 1
fi
# The same bytes as the committed sample play the same; other bytes (another
# renderer's thumbnail, say) must give the same play.
cmp -s "$base/tree/samples/physics_toy.qel" "$source/samples/physics_toy.qel" && exit 0
echo "the remade sample differs from the committed one in its bytes: played"
exec "$here/sample_physics_toy_e2e.sh" "$editor" tree "$base/tree/samples/physics_toy.qel" "$suppressions" "$artifacts"
