#!/usr/bin/env bash
# One of the README's first steps end to end: the real editor on the GL device
# (Mesa's software renderer) under Xvfb, started without a scene in a fresh user
# folder, runs the step's drive file; then the step's "# expect" lines are
# checked against what the run left. Lines of a drive file this runner reads:
#   # window W H         the editor's window (default 1024 768)
#   # screen WxH         a virtual screen of its own, for a window wider than the caller's
#   # glimpse FILE       then glimpse opens FILE, captures its view and quits
#   # expect FILE: LINE  LINE is a line of FILE as read back: a scene (.qel) through
#                        scene_dump, a model (.obj) as "obj vertices V faces F", the
#                        editor's message log for "log", glimpse's for "glimpse"
# @DIR@ in the drive file (and its expect lines) stands for the run's folder, which holds a 64 x 64
# checker picture (checker.png, written by PIL) and a square pyramid (pyramid.obj).
# Captures go to ARTIFACTS.
#   first_steps.sh EDITOR GLIMPSE SCENE_DUMP LSAN_SUPPRESSIONS DRIVE ARTIFACTS
set -u
editor=$1 glimpse=$2 dump=$3 suppressions=$4 drive=$5 artifacts=$6
step=$(basename "$drive" .drive)
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$artifacts"
rm -f "$artifacts/$step"_*.png
. "$(dirname "$0")/../editor_settings.sh"

directive() { sed -n "s/^# $1 //p" "$drive"; }
read -r width height <<<"$(directive window)"
write_editor_settings "$settings/3d_velmora.cfg" size_window_x="${width:-1024}" size_window_y="${height:-768}"

/usr/bin/python3 - "$base/checker.png" <<'PY' || { echo "the checker picture cannot be written"; exit 1; }
import sys
from PIL import Image
im = Image.new("RGB", (64, 64), (200, 40, 40))
for y in range(64):
    for x in range(64):
        if (x // 8 + y // 8) % 2:
            im.putpixel((x, y), (240, 220, 60))
im.save(sys.argv[1])
PY
cat >"$base/pyramid.obj" <<'OBJ'
# a square pyramid, its apex up
o pyramid
v -1 0 -1
v 1 0 -1
v 1 0 1
v -1 0 1
v 0 2 0
f 1 2 3
f 1 3 4
f 1 5 2
f 2 5 3
f 3 5 4
f 4 5 1
OBJ
sed "s|@DIR@|$base|g" "$drive" >"$base/run.drive"

# A virtual screen of its own when the step asks for one (the caller's may be narrower).
screen=$(directive screen)
runner=(run_editor)
[ -n "$screen" ] && runner=(xvfb-run -a -s "-screen 0 ${screen}x24" bash -c '. "$0"; run_editor "$@"'
  "$(dirname "$0")/../editor_settings.sh")
"${runner[@]}" "$editor" "$home" "$base/run.drive" "$artifacts" "$base/log" "$base/out.txt" "$suppressions" || exit 1
status=0

scene=$(directive glimpse)
if [ -n "$scene" ]; then
  printf 'frame 3 capture %s_glimpse\nframe 4 key Escape\n' "$step" >"$base/glimpse.drive"
  env HOME="$home" XDG_DATA_HOME="$home/data" LIBGL_ALWAYS_SOFTWARE=1 VELMORA_GLIMPSE_DRIVE="$base/glimpse.drive" \
    VELMORA_GLIMPSE_CAPTURES="$artifacts" "$glimpse" "$base/$scene" >"$base/glimpse" 2>&1 || status=$?
  if [ "$status" -ne 0 ] || [ ! -s "$artifacts/${step}_glimpse.png" ]; then
    echo "glimpse on $scene: exit $status, capture ${step}_glimpse.png $([ -s "$artifacts/${step}_glimpse.png" ] ||
      echo missing)"
    tail -n 20 "$base/glimpse"
    exit 1
  fi
fi

# What a file reads back as, one fact a line.
facts() {
  case $1 in
    log) cat "$base/log" ;;
    glimpse) cat "$base/glimpse" ;;
    *.qel) "$dump" "$base/$1" ;;
    *.obj) awk '$1 == "v" { v++ } $1 == "f" { f++ } END { printf "obj vertices %d faces %d\n", v, f }' "$base/$1" ;;
    *) echo "no reader for $1" ;;
  esac
}
failed=0
while IFS= read -r expect; do
  file=${expect%%: *} line=${expect#*: }
  line=${line//@DIR@/$base}
  if ! facts "$file" | grep -qxF -- "$line"; then
    echo "$step: $file has no line \"$line\"; it reads:"
    facts "$file" | sed 's/^/  /' | head -n 40
    failed=1
  fi
done < <(directive expect)
[ -n "$(directive expect)" ] || { echo "$step: the drive file expects nothing"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "$step: $(directive expect | wc -l) checks passed"
