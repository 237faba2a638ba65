#!/usr/bin/env bash
# The run command's unattended run (tools/editor_headless.sh) on the welcome
# sample as tests/fixtures/make_welcome_scene.py writes it, before the cube its
# script turns is added: LOOP stops at once with a run-time error (no world
# object 0), and the run must fail saying so.
#   editor_script_error.sh EDITOR SOURCE ARTIFACTS
set -u
editor=$1 source=$2 artifacts=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
/usr/bin/python3 "$source/tests/fixtures/make_welcome_scene.py" "$base/nocube.qel" >/dev/null || exit 1
status=0
"$source/tools/editor_headless.sh" "$editor" "$base/nocube.qel" "$artifacts" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  echo "the run passed though the scene's script stopped with a run-time error:"
  cat "$base/out.txt"
  exit 1
fi
if ! grep -q "stopped with an error" "$base/out.txt" || ! grep -qi "runtime error" "$base/out.txt"; then
  echo "the run failed without naming the script's run-time error:"
  cat "$base/out.txt"
  exit 1
fi
echo "the run failed as it should:"
cat "$base/out.txt"
