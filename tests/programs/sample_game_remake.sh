#!/usr/bin/env bash
# Remakes the game sample in a temporary folder by its own recipe: the skeleton
# and sounds of tests/fixtures/make_game_scene.py, then samples/game_make.drive
# run from that folder (its save path is relative), and plays the remade scene
# through sample_game_e2e.sh in the tree executor: the recipe makes a scene that
# plays as the committed one does.
#   sample_game_remake.sh EDITOR SOURCE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 source=$2 suppressions=$3 artifacts=$4
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/samples"
/usr/bin/python3 "$source/tests/fixtures/make_game_scene.py" "$base/samples" || { echo "no skeleton"; exit 1; }
skeleton=$(stat -c %s "$base/samples/game.qel")
status=0
(cd "$base" && env -u SDL_VIDEODRIVER HOME="$base/home" XDG_DATA_HOME="$base/home/data" VELMORA_GPU=gl \
  LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$source/samples/game_make.drive" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" "$editor" samples/game.qel >"$base/out.txt" 2>&1) || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
added=$(grep -c "^editlog ADD CUBE" "$base/log.txt" || true)
if [ "${added:-0}" -ne 5 ] || grep -q "^infos scene not saved" "$base/log.txt" ||
  [ "$(stat -c %s "$base/samples/game.qel")" -le "$skeleton" ]; then
  echo "the recipe did not add the five objects and save the scene"
  grep "^editlog\|^infos" "$base/log.txt" | head
  exit 1
fi
exec "$(dirname "$0")/sample_game_e2e.sh" "$editor" tree "$base/samples/game.qel" "$suppressions" "$artifacts/remake"
