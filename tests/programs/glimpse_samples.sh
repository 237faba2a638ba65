#!/usr/bin/env bash
# A sample scene opened in glimpse (under Xvfb): a capture of each of its four
# pages, F1 between them, then Escape. Fails unless glimpse exits 0 and
# glimpse_texts_check.py finds on each page the script text the scene holds
# (scene_dump --scripts). Captures go to ARTIFACTS/NAME.
#   glimpse_samples.sh GLIMPSE SCENE_DUMP SCENE LSAN_SUPPRESSIONS ARTIFACTS
set -u
glimpse=$1 dump=$2 scene=$3 suppressions=$4 artifacts=$5/$(basename "$3" .qel)
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/texts" "$artifacts"
rm -f "$artifacts"/page_*.png
"$dump" --scripts "$scene" "$base/texts" || { echo "$scene does not load"; exit 1; }
cat >"$base/pages.drive" <<DRIVE
frame 3 capture page_0
frame 4 key F1
frame 16 capture page_1
frame 17 key F1
frame 30 capture page_2
frame 31 key F1
frame 44 capture page_3
frame 45 key Escape
DRIVE
status=0
env -u SDL_VIDEODRIVER HOME="$base/home" XDG_DATA_HOME="$base/home/data" LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_GLIMPSE_DRIVE="$base/pages.drive" VELMORA_GLIMPSE_CAPTURES="$artifacts" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" "$glimpse" "$scene" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "glimpse exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
for k in 0 1 2 3; do
  [ -s "$artifacts/page_$k.png" ] || { echo "no capture of page $k"; exit 1; }
done
exec /usr/bin/python3 "$here/glimpse_texts_check.py" "$base/texts" "$artifacts"
