#!/usr/bin/env bash
# The link check on a tree of two small libraries: clean when the lower one
# uses only itself, failing and naming the symbol when it calls the one above,
# which links it (a use GNU ld would not resolve).
set -euo pipefail
python=$1 check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tree/low" "$work/tree/high" "$work/build/low" "$work/build/high"
echo 'add_library(low STATIC low.cpp)' >"$work/tree/low/CMakeLists.txt"
printf 'add_library(high STATIC high.cpp)\ntarget_link_libraries(high PUBLIC low)\n' >"$work/tree/high/CMakeLists.txt"
echo 'int Low() { return 1; } int External(); int UsesExternal() { return External(); }' >"$work/tree/low/low.cpp"
echo 'int Low(); int High() { return Low() + 1; }' >"$work/tree/high/high.cpp"
build() {
  for l in low high; do
    c++ -c "$work/tree/$l/$l.cpp" -o "$work/build/$l/$l.o"
    rm -f "$work/build/$l/lib$l.a" && ar rcs "$work/build/$l/lib$l.a" "$work/build/$l/$l.o"
  done
}
build
"$python" "$check" "$work/tree" "$work/build" >"$work/out" || { echo "the clean tree fails:"; cat "$work/out"; exit 1; }
echo 'int High(); int CallsUp() { return High(); }' >>"$work/tree/low/low.cpp"
build
if "$python" "$check" "$work/tree" "$work/build" >"$work/out"; then
  echo "not caught: low calling high"; cat "$work/out"; exit 1
fi
grep -q "low uses High() of high, which it does not link" "$work/out" ||
  { echo "wrong report:"; cat "$work/out"; exit 1; }
echo "planted link fault caught"
