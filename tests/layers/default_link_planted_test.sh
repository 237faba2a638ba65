#!/usr/bin/env bash
# The default-linker check on a build of one program and two archives: clean
# when the program's archives come in the order they use each other, failing
# and naming the program and the symbol when the lower archive calls into one
# that comes before it on the link line (which mold links all the same).
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tests"
cat >"$work/build.ninja" <<'NINJA'
rule CXX_EXECUTABLE_LINKER__prog_Release
  command = : && c++ -fuse-ld=mold $in -o $out && :
build tests/prog: CXX_EXECUTABLE_LINKER__prog_Release main.o libhelper.a liblow.a
NINJA
echo 'int Low(); int main() { return Low() == 1 ? 0 : 1; }' >"$work/main.cpp"
echo 'int Helper() { return 1; }' >"$work/helper.cpp"
build() {
  for f in main helper low; do c++ -c "$work/$f.cpp" -o "$work/$f.o"; done
  for l in helper low; do rm -f "$work/lib$l.a" && ar rcs "$work/lib$l.a" "$work/$l.o"; done
}
echo 'int Low() { return 1; }' >"$work/low.cpp"
build
"$check" "$work" >"$work/out" || { echo "the clean build fails:"; cat "$work/out"; exit 1; }
grep -q "1 programs linked, 0 failed" "$work/out" || { echo "wrong report:"; cat "$work/out"; exit 1; }
echo 'int Helper(); int Low() { return Helper(); }' >"$work/low.cpp"
build
if "$check" "$work" >"$work/out"; then
  echo "not caught: liblow.a calling into libhelper.a before it"; cat "$work/out"; exit 1
fi
grep -q "tests/prog does not link with the default linker" "$work/out" && grep -q "Helper" "$work/out" ||
  { echo "wrong report:"; cat "$work/out"; exit 1; }
echo "planted link order fault caught"
