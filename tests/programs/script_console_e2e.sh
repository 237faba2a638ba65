#!/usr/bin/env bash
# The scripts' text console drawn over the view in the editor on the GL device
# under Xvfb, with the script compiled for one executor: the scene of
# script_console_scene.py played with every frame a 60th of a second, captured
# every 4 frames over 64 frames (so the cursor's 50-frame blink shows both ways),
# play stopped. Fails unless the editor exits 0 without a run-time error, the
# script's getGFLOPS gives a score on the GL device and script_console_check.py
# finds each cell's ink and background where the console's box puts it. Captures
# go to ARTIFACTS/MODE.
#   script_console_e2e.sh EDITOR MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 suppressions=$3 artifacts=$4/$2
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/console_*.png
/usr/bin/python3 "$here/script_console_scene.py" "$base/console.qel" || { echo "no scene"; exit 1; }
shots=()
{
  echo "frame 1 key F2"
  echo "frame 5 key F3"
  for ((f = 12; f < 76; f += 4)); do
    echo "frame $f capture console_$f"
  done
  echo "frame 78 key F3"
  echo "frame 82 close"
} >"$base/console.drive"
for ((f = 12; f < 76; f += 4)); do shots+=("$artifacts/console_$f.png"); done
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/console.drive" "$artifacts" "$base/log.txt" "$base/out.txt" \
  "$suppressions" "$base/console.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 || exit 1
# getGFLOPS measured on the GL device: a score above 0.
if ! grep -q '^[0-9]*: gflops [1-9]' "$base/out.txt"; then
  echo "getGFLOPS gave no score on the GL device:"
  grep 'gflops' "$base/out.txt"
  exit 1
fi
/usr/bin/python3 "$here/script_console_check.py" "${shots[@]}"
