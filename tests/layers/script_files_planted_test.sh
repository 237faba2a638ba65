#!/usr/bin/env bash
# The script files check on a copy of the sources it reads: clean as they are,
# and failing, naming the place, on each planted call (a stream opened by name
# in a family, a folder made in the program table, a listed place left without
# its call).
. "$(dirname "$0")/expect.sh"
copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$root" && find scriptapi mesh/volumes/scene editor/prog net -name '*.cpp' -print0 -o -name '*.h' -print0 |
    tar --null -T - -cf -) | tar -C "$work/tree" -xf -
}
copy
"$python" "$check" "$work/tree" >"$work/out" || { echo "the unchanged sources fail:"; cat "$work/out"; exit 1; }
copy
printf 'void Planted() { FILE* f = fopen("x", "rb"); }\n' >>"$work/tree/scriptapi/data/files.cpp"
expect "fopen in a family" "scriptapi/data/files.cpp:[0-9]*: fopen("
copy
printf 'void Planted() { mkdir ("x", 0700); }\n' >>"$work/tree/editor/prog/translate.cpp"
expect "mkdir in the program table" "editor/prog/translate.cpp:[0-9]*: mkdir("
copy
printf 'void Planted() { READ_PNG("x", nullptr, 0); }\n' >>"$work/tree/scriptapi/world/fonts.cpp"
expect "an image read by name" "scriptapi/world/fonts.cpp:[0-9]*: READ_PNG("
copy
sed -i 's/OpenRegularFile(/OpenedElsewhere(/' "$work/tree/scriptapi/script_render.cpp"
expect "a stale entry of the list" "scriptapi/script_render.cpp: listed for OpenRegularFile("
