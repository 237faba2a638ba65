#!/usr/bin/env bash
# The layering check on a copy of the tree: clean as it is, and failing, naming
# the place, on each planted fault (an include of a library not linked, a link
# cycle, a lower library linking the editor, a script family linking another or
# not the base).
. "$(dirname "$0")/expect.sh"
copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$root" && find . \( -name build -o -name .git \) -prune -o \
    \( -name CMakeLists.txt -o -name '*.h' -o -name '*.cpp' \) -print0 | tar --null -T - -cf -) |
    tar -C "$work/tree" -xf -
}
copy
"$python" "$check" "$work/tree" >"$work/out" || { echo "the unchanged tree fails:"; cat "$work/out"; exit 1; }
copy
sed -i '1a #include "editor/text/edit.h"' "$work/tree/render/api.cpp"
expect "an include of the editor from render" "render/api.cpp:2: render"
copy
sed -i '1a #include "scene/qel.h"' "$work/tree/mesh/object/object3d.h"
expect "an include in a header" "mesh/object/object3d.h:2:"
copy
echo 'target_link_libraries(foundation PUBLIC mesh)' >>"$work/tree/foundation/CMakeLists.txt"
expect "a link cycle" "link cycle: .*foundation.*mesh"
copy
echo 'target_link_libraries(scene PUBLIC editorprog)' >>"$work/tree/scene/CMakeLists.txt"
expect "scene linking the editor" "scene links the editor library editorprog"
copy
mkdir -p "$work/tree/scriptapi/world"
printf 'add_library(scriptworld STATIC)\ntarget_link_libraries(scriptworld PUBLIC scriptapi)\n' \
  >"$work/tree/scriptapi/world/CMakeLists.txt"
echo 'target_link_libraries(scriptobjects PUBLIC scriptworld)' >>"$work/tree/scriptapi/objects/CMakeLists.txt"
expect "a script family linking another" "scriptobjects links the script family library scriptworld"
copy
sed -i 's/PUBLIC scriptapi scene/PUBLIC scene/' "$work/tree/scriptapi/objects/CMakeLists.txt"
expect "a script family without the base" "scriptobjects does not link scriptapi"
echo "planted faults caught"
