#!/usr/bin/env bash
# One shard of the undo table: the checker writes the cube scenes and the drive
# file, the editor runs it (on the recording device: nothing here is drawn for
# a check), and the checker compares the saves.
#   undo_table.sh EDITOR CHECKER LSAN_SUPPRESSIONS SHARD SHARDS
# With UNDO_TABLE_ANSWER=ok the commands' dialogs are answered by their
# default button instead of cancelled.
set -u
editor=$1 checker=$2 suppressions=$3 shard=$4 shards=$5
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/saves"
"$checker" scenes "$base/saves" || { echo "the fixture scenes cannot be written"; exit 1; }
"$checker" drive "$base/saves" "$shard" "$shards" || { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$base/home" XDG_DATA_HOME="$base/home/data" VELMORA_GPU=record \
  VELMORA_EDITOR_DRIVE="$base/saves/undo.drive" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$base/saves" "$shard" "$shards"
