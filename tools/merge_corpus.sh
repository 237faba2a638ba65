#!/usr/bin/env bash
# Shrinks a harness's committed corpus to the inputs that add coverage (edges, not
# their hit counts): libFuzzer's merge of fuzz/corpus/NAME into an empty folder as
# the test suite replays it, then again into that folder in large mode
# (VELMORA_FUZZ_LARGE, the harness's big-picture limits), whole inputs both times.
# The merge is -set_cover_merge=1, -merge=1 with a smallest set of inputs for the
# same edges (-merge=1 keeps every input that adds an edge in size order: twice as
# many). What the folder holds stays under the inputs' own names, and so does every
# file fuzz/keep.txt names for the harness (found faults' inputs, files tests read).
#   tools/merge_corpus.sh FUZZER NAME     (FUZZER: the harness built with libFuzzer)
# tools/dev.sh fuzz-merge builds the harnesses and runs this for each.
set -euo pipefail
cd "$(dirname "$0")/.."
fuzzer=$(realpath "$1")
name=$2
corpus=fuzz/corpus/$name
[ -d "$corpus" ] || { echo "no corpus folder $corpus" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/kept"
# A slow or crashing input is left out of the merge and named in its log.
options=(-set_cover_merge=1 -use_counters=0 -max_len=1048576 -rss_limit_mb=2048 -timeout=120)
status=0
"$fuzzer" "${options[@]}" "$work/kept" "$corpus" >"$work/plain.log" 2>&1 || status=$?
if [ "$status" -eq 0 ]; then
  VELMORA_FUZZ_LARGE=1 "$fuzzer" "${options[@]}" "$work/kept" "$corpus" >"$work/large.log" 2>&1 || status=$?
fi
if [ "$status" -ne 0 ]; then
  echo "$name: the merge failed ($status)" >&2
  tail -n 20 "$work"/*.log >&2
  exit 1
fi

# libFuzzer names what it keeps by the SHA-1 of its bytes: the corpus files with
# those sums stay (the first name of equal files), with the kept list's own.
ls "$work/kept" >"$work/sums"
bytes() { find "$1" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }'; }
before=$(find "$corpus" -type f | wc -l)
before_bytes=$(bytes "$corpus")
declare -A seen=()
for file in "$corpus"/*; do
  base=${file##*/}
  sum=$(sha1sum <"$file" | cut -d' ' -f1)
  if grep -qxF "$name/$base" fuzz/keep.txt; then
    seen[$sum]=1
    continue
  fi
  if grep -qxF "$sum" "$work/sums" && [ -z "${seen[$sum]:-}" ]; then
    seen[$sum]=1
    continue
  fi
  rm "$file"
done
after=$(find "$corpus" -type f | wc -l)
echo "$name: $before files ($before_bytes bytes) -> $after files ($(bytes "$corpus") bytes)"
grep -hE "^(==[0-9]+==ERROR|MERGE-OUTER: .* (crash|timeout|oom))" "$work"/*.log | sed "s/^/  $name: /" || true
