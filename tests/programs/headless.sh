#!/usr/bin/env bash
# Runs a program on a drive file with a fresh user folder and fails unless it exits 0
# and leaves every capture the drive file asks for.
#   headless.sh PROGRAM DRIVE CAPTURE_FOLDER [ARGS...]
set -u
program=$1 drive=$2 shots=$3
shift 3
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$shots"
rm -f "$shots"/*.png
status=0
HOME=$home XDG_DATA_HOME=$home/data VELMORA_GLIMPSE_DRIVE=$drive VELMORA_EDITOR_DRIVE=$drive \
  "$program" "$@" >"$home/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$program") exited with $status"
  tail -n 20 "$home/out.txt"
  exit 1
fi
missing=0
for name in $(awk '$3 == "capture" { print $4 }' "$drive"); do
  [ -s "$shots/$name.png" ] || { echo "no capture $name"; missing=1; }
done
exit $missing
