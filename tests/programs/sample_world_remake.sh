#!/usr/bin/env bash
# The world sample remade in a temporary folder (sample_world_make.sh) and the
# remade scene played with the sample's checks. The erosion of the landscape
# draws from the clock-seeded random source, so the remade mesh and path differ
# from the committed ones: the printed lines are not compared, the checks are.
#   sample_world_remake.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 suppressions=$2 artifacts=$3
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts"
"$here/sample_world_make.sh" "$editor" "$base" "$suppressions" || exit 1
cp "$base/make/world_made.png" "$artifacts/" 2>/dev/null
exec "$here/sample_world_e2e.sh" "$editor" tree "$base/world.qel" "$suppressions" "$artifacts"
