#!/usr/bin/env bash
# The world sample remade in a temporary folder (sample_world_make.sh) and the
# remade scene played: it plays without a run-time error and holds the
# committed sample's objects and light 0 (the scene line of EXPECTED). The
# landscape's erosion draws from the clock-seeded random source, so the remade
# hill, mesh and path differ from the committed ones and are not compared.
#   sample_world_remake.sh EDITOR LSAN_SUPPRESSIONS ARTIFACTS EXPECTED
set -u
editor=$1 suppressions=$2 artifacts=$3 expected=$4
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts"
"$here/sample_world_make.sh" "$editor" "$base" "$suppressions" || exit 1
cp "$base/make/world_made.png" "$artifacts/" 2>/dev/null
SCENE_ONLY=1 exec "$here/sample_world_e2e.sh" "$editor" tree "$base/world.qel" "$suppressions" "$artifacts" "$expected"
