#!/usr/bin/env bash
# The run command's unattended editor run (under a display Xvfb gives): the
# editor on a copy of SCENE in a user folder of its own, driven by
# samples/editor.drive, which captures into SHOTS, plays and stops the scene,
# saves a copy beside it (kept as SHOTS/editor_saved.qel) and closes the window.
# Fails, saying why, when the editor exits other than 0, when the scene's
# script stopped with an error or did not compile, or when a capture is missing;
# prints the paths of the captures and of the saved scene.
#   tools/editor_headless.sh EDITOR SCENE SHOTS
set -u
editor=$1 scene=$2 shots=$3
drive=$(cd "$(dirname "$0")/.." && pwd)/samples/editor.drive
mkdir -p "$shots"
rm -f "$shots"/editor_*.png "$shots"/editor_saved.qel
# The scene opens from a copy, so that its bare-named save lands beside the
# copy and not in the scene's own folder.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp "$scene" "$home/scene.qel" || exit 1
status=0
HOME=$home XDG_DATA_HOME=$home/data VELMORA_EDITOR_DRIVE=$drive VELMORA_EDITOR_CAPTURES=$shots \
  VELMORA_EDITOR_LOG=$home/log.txt LIBGL_ALWAYS_SOFTWARE=1 "$editor" "$home/scene.qel" >"$home/out.txt" 2>&1 ||
  status=$?
[ -f "$home/editor_saved.qel" ] && cp "$home/editor_saved.qel" "$shots"/
echo "Screenshots:"
ls "$(cd "$shots" && pwd)"/editor_*.png 2>/dev/null | sed 's/^/  /'
if [ -f "$shots"/editor_saved.qel ]; then
  echo "Saved scene:"
  echo "  $(cd "$shots" && pwd)/editor_saved.qel"
fi
if [ "$status" -ne 0 ]; then
  echo "The editor exited with $status:" >&2
  tail -n 20 "$home/out.txt" >&2
  exit 1
fi
failed=0
# The editor's messages for a script that stopped with an error, does not compile
# (when loaded, or in the script editor) or was refused by play.
errors="runtime error\|errors\? found in script\|error(s) in script\|script is corrupted or unworking"
if grep -qi "$errors" "$home/log.txt"; then
  echo "The scene's script stopped with an error or did not compile:" >&2
  grep -i "$errors" "$home/log.txt" |
    sed 's/^/  /' >&2
  # The failing entry point and line with the message, as the editor prints them.
  grep -E "^(OPEN|LOOP|CLOSE)\[[0-9]+\]: " "$home/out.txt" | head -n 5 | sed 's/^/  /' >&2
  failed=1
fi
for name in $(awk '$3 == "capture" { print $4 }' "$drive"); do
  [ -s "$shots/$name.png" ] || { echo "No capture $name." >&2; failed=1; }
done
exit $failed
