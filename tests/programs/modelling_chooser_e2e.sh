#!/usr/bin/env bash
# The mesh-script chooser in the real editor under Xvfb: a bundle beside a copy
# of the editor holds basic.mesh, tall.mesh and broken.mesh. The chooser picks
# tall.mesh, and the next stroke builds its object; then it picks broken.mesh,
# which does not compile: the information window shows the messages, and the
# next stroke still builds tall.mesh's object. The checker reads the scenes
# saved before the strokes and after each of them.
#   modelling_chooser_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS
set -u
editor=$1 checker=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home/data/RQT/Velmora" "$base/bin" "$base/share/velmora/Scripts"
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" icons=0
# The editor finds its bundle at ../share/velmora beside its own folder.
resources=$(cd "$(dirname "$editor")/../share/velmora" && pwd) || { echo "no bundle beside $editor"; exit 1; }
cp "$editor" "$base/bin/editor"
for entry in "$resources"/*; do
  [ "$(basename "$entry")" = Scripts ] || ln -s "$entry" "$base/share/velmora/"
done
scripts=$base/share/velmora/Scripts
cp "$resources/Scripts/basic.mesh" "$scripts/"
printf 'Cube(1.0, 3.0, 1.0);\r\nSetName("Tall mesh");\r\nCalculateNormals();\r\n' >"$scripts/tall.mesh"
printf 'Cube(1.0, 1.0;\r\n' >"$scripts/broken.mesh"
# The chooser lists the folder in the order the directory gives its names.
row() {
  /usr/bin/python3 -c 'import os, sys
names = [n for n in os.listdir(sys.argv[1]) if ".mesh" in n]
print(names.index(sys.argv[2]))' "$scripts" "$1"
}
tall=$(row tall.mesh) broken=$(row broken.mesh)
stroke() {  # stroke FIRST_FRAME: armed, pressed, four moves of 60 pixels, released
  local f=$1
  echo "frame $f command 490"
  echo "frame $((f + 2)) press 200 240"
  echo "frame $((f + 4)) move 260 240"
  echo "frame $((f + 6)) move 320 240"
  echo "frame $((f + 8)) move 380 240"
  echo "frame $((f + 10)) move 440 240"
  echo "frame $((f + 12)) release 440 240"
}
{
  echo "frame 2 act 46 $base/before.qel"
  echo "frame 4 command 492"
  echo "frame 6 row llist table $tall"
  echo "frame 8 press llist doOk"
  stroke 10
  echo "frame 26 act 46 $base/tall.qel"
  echo "frame 28 command 492"
  echo "frame 30 row llist table $broken"
  echo "frame 32 press llist doOk"
  # The information window holds the frames until Return closes it.
  echo "frame 36 key Return"
  stroke 40
  echo "frame 56 act 46 $base/kept.qel"
  echo "frame 60 close"
} >"$base/chooser.drive"
run_editor "$base/bin/editor" "$home" "$base/chooser.drive" "$base/captures" "$base/log.txt" "$base/out.txt" \
  "$suppressions" || exit 1
status=0
grep -q "^infos ERROR" "$base/log.txt" || {
  echo "modelling_chooser_e2e: the refused script's messages were not shown"
  status=1
}
"$checker" chosen "$base/before.qel" "$base/tall.qel" "$base/kept.qel" || status=1
exit $status
