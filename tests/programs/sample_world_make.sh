#!/usr/bin/env bash
# Makes the world sample in FOLDER: tests/fixtures/make_world_scene.py writes the
# skeleton scene and its pictures there, then the editor builds the rest with
# samples/world_make.drive (@DIR@ read as FOLDER, FOLDER its texture folder) and
# saves FOLDER/world.qel. Its captures and messages stay in FOLDER/make.
#   sample_world_make.sh EDITOR FOLDER [LSAN_SUPPRESSIONS]
set -u
editor=$1 folder=$(cd "$2" && pwd) suppressions=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$here/../..
. "$here/editor_settings.sh"
mkdir -p "$folder/make/home/data/RQT/Velmora"
/usr/bin/python3 "$source_dir/tests/fixtures/make_world_scene.py" "$folder" || { echo "no skeleton"; exit 1; }
# A small window: fewer pixels to draw each frame.
write_editor_settings "$folder/make/home/data/RQT/Velmora/3d_velmora.cfg" texture_directory="$folder" \
  size_window_x=640 size_window_y=480
sed "s#@DIR@#$folder#g" "$source_dir/samples/world_make.drive" >"$folder/make/world.drive"
# Every frame a 60th of a second: the same frames each run.
export VELMORA_EDITOR_STEPS=1
run_editor "$editor" "$folder/make/home" "$folder/make/world.drive" "$folder/make" "$folder/make/log.txt" \
  "$folder/make/out.txt" "$suppressions" "$folder/world.qel" || exit 1
if grep -q "^drive: " "$folder/make/out.txt"; then
  echo "the drive file went wrong:"
  grep "^drive: " "$folder/make/out.txt"
  exit 1
fi
