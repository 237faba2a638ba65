#!/usr/bin/env bash
# The triangle drawing exports end to end: a cube made by command, then commands
# 508 (TRI) and 510 (SWF) through the export dialog; both files are read back by
# tests/fixtures/drawings/read_drawings.py: the header at the capture size, one
# frame, the cube's faces turned to the camera and no reading error.
#   drawings_e2e.sh EDITOR READER LSAN_SUPPRESSIONS
set -u
editor=$1 reader=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
. "$(dirname "$0")/editor_settings.sh"
home=$base/home
mkdir -p "$home/data/RQT/Velmora"
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" size_window_x=1024 size_window_y=768
cat >"$base/run.drive" <<DRIVE
frame 2 command 40069
frame 4 command 508
frame 7 field export2 FileName $base/cube.tri
frame 9 press export2 doSave
frame 12 command 510
frame 15 field export2 FileName $base/cube.swf
frame 17 press export2 doSave
frame 22 close
DRIVE
run_editor "$editor" "$home" "$base/run.drive" "$base" "$base/log" "$base/out.txt" "$suppressions" || exit 1
status=0
for kind in tri swf; do
  if ! /usr/bin/python3 "$reader" "$kind" "$base/cube.$kind" >"$base/$kind.txt"; then
    echo "cube.$kind does not read back:"
    head -n 20 "$base/$kind.txt"
    status=1
  fi
done
[ "$status" -eq 0 ] || exit 1
check() {  # check FILE WHAT PATTERN: a line of FILE matches PATTERN
  grep -qE "$3" "$base/$1" && return 0
  echo "$1: no $2 (/$3/); it reads:"
  head -n 20 "$base/$1"
  status=1
}
check tri.txt "header at 320 x 200" '^header 1 320 200$'
check tri.txt "frame of triangles" '^frame [1-9][0-9]*$'
check swf.txt "header at 320 x 200 twips" '^header 5 [0-9]+ 0 6400 0 4000 12800 1$'
check swf.txt "filled triangle" '^edge '
[ "$(grep -c '^tag 1 0$' "$base/swf.txt")" -eq 1 ] || { echo "swf: not one ShowFrame"; status=1; }
[ "$status" -eq 0 ] && echo "drawings: both exports read back"
exit "$status"
