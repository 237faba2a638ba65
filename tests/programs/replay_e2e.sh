#!/usr/bin/env bash
# The edit log's replay end to end: one shard of the checker's table of cases,
# each a new scene of one cube, commands run by number, a save, the replay of
# the edit log and a second save, in one run of the editor; the checker
# compares the saves byte for byte and the lines the commands logged. On the
# recording device: nothing here is drawn for a check.
#   replay_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS SHARD SHARDS
set -u
editor=$1 checker=$2 suppressions=$3 shard=$4 shards=$5
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/captures"
"$checker" drive "$shard" "$shards" "$base/replay.drive" "$base" || { echo "the drive file cannot be written"; exit 1; }
. "$(dirname "$0")/editor_settings.sh"
EDITOR_GPU=record run_editor "$editor" "$base/home" "$base/replay.drive" "$base/captures" "$base/log.txt" "$base/out.txt" \
  "$suppressions" || exit 1
"$checker" check "$shard" "$shards" "$base" "$base/log.txt"
