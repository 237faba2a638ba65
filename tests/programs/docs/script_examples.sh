#!/usr/bin/env bash
# One script example of a document in play mode: the block that follows the line
# "<!-- script example NAME: expect PARAMETERk = V, ... -->" becomes the scene
# script of a one-cube scene (script_scene), the real editor opens it (loading
# compiles it), F3 plays for a few frames and F3 stops; it must compile and run
# without a run-time error, and the scene saved then must hold the scene
# parameters the line expects (scene_dump).
#   script_examples.sh EDITOR SCRIPT_SCENE SCENE_DUMP LSAN_SUPPRESSIONS DOCUMENT NAME ARTIFACTS
set -u
editor=$1 writer=$2 dump=$3 suppressions=$4 document=$5 name=$6 artifacts=$7
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home/data/RQT/Velmora" "$artifacts"
. "$(dirname "$0")/../editor_settings.sh"
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" size_window_x=640 size_window_y=480

mark="<!-- script example $name: "
expect=$(grep -F -- "$mark" "$document" | head -n 1)
[ -n "$expect" ] || { echo "$document has no example $name"; exit 1; }
awk -v mark="$mark" 'index($0, mark) == 1 { found = 1; next }
  found && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$document" >"$base/example.script"
"$writer" "$base/example.script" "$base/example.qel" || exit 1
cat >"$base/run.drive" <<DRIVE
frame 3 key F3
frame 10 capture example_${name}_play
frame 12 key F3
frame 16 act 46 $base/played.qel
frame 19 close
DRIVE
run_editor "$editor" "$home" "$base/run.drive" "$artifacts" "$base/log" "$base/out.txt" "$suppressions" \
  "$base/example.qel" || exit 1
failed=0
# Loading compiles the script: a compile error, a refused play or a run-time error fails the example.
if grep -qi "errors\? found in script\|error(s) in script\|script is corrupted or unworking" "$base/log"; then
  echo "$name: the example does not compile:"
  failed=1
elif grep -qi "runtime error\|run-time error" "$base/log"; then
  echo "$name: the example stopped with a run-time error:"
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  grep -E "^infos" "$base/log" | sed 's/^/  /'
  grep -E "^(OPEN|LOOP|CLOSE)\[[0-9]+\]: |^In line" "$base/out.txt" | head -n 5 | sed 's/^/  /'
  exit 1
fi
read -r -a got <<<"$("$dump" "$base/played.qel" | sed -n 's/^parameters //p')"
# "expect PARAMETER1 = 120, PARAMETER3 = 3 -->": each pair against the saved parameters.
pairs=${expect#*expect }
pairs=${pairs% -->}
IFS=',' read -r -a wanted <<<"$pairs"
for pair in "${wanted[@]}"; do
  read -r parameter equals value <<<"$pair"
  k=${parameter#PARAMETER}
  if [ "$equals" != "=" ] || [ "$k" -lt 1 ] || [ "$k" -gt 4 ]; then
    echo "$name: cannot read \"$pair\""
    failed=1
  elif [ "${got[$((k - 1))]:-none}" != "$value" ]; then
    echo "$name: $parameter is ${got[$((k - 1))]:-not saved}, the example expects $value"
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  grep -E "^infos" "$base/log" | sed 's/^/  /'
  exit 1
fi
echo "$name: ${#wanted[@]} parameters as expected"
