#!/usr/bin/env bash
# Remakes the welcome sample in a folder of its own as its header comments say
# (tests/fixtures/make_welcome_scene.py, then the editor on
# samples/welcome_cube.drive), and fails unless the remade scene reads back as
# the committed one does (scene_dump) and plays as sample_welcome_e2e.sh checks.
#   sample_welcome_remake.sh EDITOR SCENE_DUMP SOURCE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 dump=$2 source=$3 suppressions=$4 artifacts=$5
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
/usr/bin/python3 "$source/tests/fixtures/make_welcome_scene.py" "$base/welcome.qel" >/dev/null || exit 1
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$source/samples/welcome_cube.drive" "$artifacts" "$base/log.txt" "$base/out.txt" \
  "$suppressions" "$base/welcome.qel" || exit 1
"$dump" "$source/samples/welcome.qel" >"$base/committed.txt" || exit 1
"$dump" "$base/welcome.qel" >"$base/remade.txt" || { echo "the remade sample does not load"; exit 1; }
if ! diff "$base/committed.txt" "$base/remade.txt"; then
  echo "the remade sample differs from samples/welcome.qel (remake it: samples/welcome_cube.drive)"
  exit 1
fi
"$here/sample_welcome_e2e.sh" "$editor" tree "$base/welcome.qel" "$suppressions" "$artifacts"
