#!/usr/bin/env bash
# The folder check on a copy of the tree's folders, CMake files and
# CONTRIBUTING.md: clean as it is, and failing, naming the place, on each planted
# fault (a new library folder without a row, a row whose folder went, a new
# top-level folder without a row).
. "$(dirname "$0")/expect.sh"
skipped=(\( -path './build*' -o -path './.?*' -o -path ./fuzz/corpus -o -path ./fuzz/work \) -prune -o)
copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree"
  (cd "$root" && find . "${skipped[@]}" -type d -print0 | (cd "$work/tree" && xargs -0 mkdir -p))
  (cd "$root" && find . "${skipped[@]}" \( -name CMakeLists.txt -o -path ./CONTRIBUTING.md -o -path ./tools/dev.sh \) \
    -print0 | tar --null -T - -cf -) | tar -C "$work/tree" -xf -
}
copy
"$python" "$check" "$work/tree" >"$work/out" || { echo "the unchanged tree fails:"; cat "$work/out"; exit 1; }
copy
mkdir -p "$work/tree/editor/planted"
echo 'add_library(planted STATIC a.cpp)' >"$work/tree/editor/planted/CMakeLists.txt"
expect "a library folder without a row" "no row for the folder editor/planted/"
copy
rm -rf "$work/tree/world"
expect "a row whose folder went" "CONTRIBUTING.md:[0-9]*: the row names world/, which is not in the tree"
copy
mkdir -p "$work/tree/planted"
expect "a top-level folder without a row" "no row for the folder planted/"
echo "planted faults caught"
