#!/usr/bin/env bash
# Links again, with the platform's default linker, the programs a build linked
# with mold: GNU ld takes archives in link order and fails on a library that
# does not link what it uses, which mold hides. Each program is linked into a
# scratch folder without its line tables (the built programs stay as they are).
# Fails naming each program that does not link.
#   tools/default_link.sh BUILD [SHARD COUNT [PREFIX]]
# SHARD of COUNT: every COUNT-th program from the SHARD-th (from 0), in name
# order; PREFIX: only programs whose path in BUILD starts with it.
set -euo pipefail
usage="usage: tools/default_link.sh BUILD [SHARD COUNT [PREFIX]]"
build=${1:?"$usage"}
shard=${2:-0}
count=${3:-1}
prefix=${4:-}
[ -f "$build/build.ninja" ] || { echo "no build.ninja in $build" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mapfile -t programs < <(sed -n 's/^build \([^:$ ]*\): CXX_EXECUTABLE_LINKER.*/\1/p' "$build/build.ninja" |
  { grep "^$prefix" || true; } | sort)
linked=0 failed=0 i=0
for program in "${programs[@]}"; do
  i=$((i + 1))
  [ $(((i - 1) % count)) -eq "$shard" ] || continue
  command=$(cd "$build" && ninja -t commands -s "$program")
  case "$command" in
    *-fuse-ld=mold*) ;;
    *) continue ;;
  esac
  command=${command//-fuse-ld=mold/-Wl,--strip-debug}
  command=${command//-Wl,--compress-debug-sections=zlib/}
  command=${command// -o $program / -o $work/program }
  if [[ $command != *" -o $work/program "* ]]; then
    echo "$program: its link command names no output to redirect"
    failed=$((failed + 1))
    continue
  fi
  if ! (cd "$build" && bash -c "$command") >"$work/log" 2>&1; then
    echo "$program does not link with the default linker:"
    { grep -E "undefined reference|error" "$work/log" || true; } | head -n 10 | sed 's/^/  /'
    failed=$((failed + 1))
  fi
  rm -f "$work/program"
  linked=$((linked + 1))
done
echo "default linker: $linked programs linked, $failed failed"
[ "$failed" -eq 0 ]
