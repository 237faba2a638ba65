#!/usr/bin/env bash
# The edit log's replay end to end: one shard of the checker's table of cases,
# each a new scene of one cube, commands run by number, a save, the replay of
# the edit log and a second save, in one run of the editor; the checker
# compares the saves byte for byte and the lines the commands logged.
#   replay_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS SHARD SHARDS
set -u
editor=$1 checker=$2 suppressions=$3 shard=$4 shards=$5
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home"
"$checker" drive "$shard" "$shards" "$base/replay.drive" "$base" || { echo "the drive file cannot be written"; exit 1; }
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$base/home" XDG_DATA_HOME="$base/home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/replay.drive" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$shard" "$shards" "$base" "$base/log.txt"
