#!/usr/bin/env bash
# Remakes samples/secondary_video.qel in a temporary folder, as the
# fixture make_secondary_video_scene.py and samples/secondary_video_make.drive
# tell, and plays the remade scene's check (sample_secondary_video_e2e.sh) in
# the tree walk: the recipe keeps giving a scene that plays the same.
#   sample_secondary_video_remake.sh EDITOR SOURCE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 source=$2 suppressions=$3 artifacts=$4
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
work=$base/work
parts=$work/secondary_video_parts
mkdir -p "$artifacts"
/usr/bin/python3 "$source/tests/fixtures/make_secondary_video_scene.py" "$parts" || { echo "no parts"; exit 1; }
. "$here/gl_play.sh"
# The drive's paths are taken from the folder the editor starts in.
(cd "$work" && run_gl_play "$editor" "$base/home" "$source/samples/secondary_video_make.drive" "$artifacts" \
  "$base/log.txt" "$base/out.txt" "$suppressions" "$parts/secondary_video_room.qel") || exit 1
if ! grep -q "^infos 2 Files Included in QEL File." "$base/log.txt"; then
  echo "the room and the GIF were not stored in the sample:"
  grep "^infos\|^editlog" "$base/log.txt"
  exit 1
fi
bash "$here/sample_secondary_video_e2e.sh" "$editor" tree "$parts/secondary_video.qel" "$suppressions" "$artifacts"
