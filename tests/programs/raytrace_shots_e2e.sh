#!/usr/bin/env bash
# The ray tracer's pictures in the real editor on the GL device under Xvfb: the
# scene of raytrace_scene_writer (a floor, a textured cube and a sphere, the
# sun, three trees) rendered through commands 565 (lit), 578 (mapping) and 579
# (unlit colour) from the export dialog at 240 x 150, and the editor's own view
# captured beside them. The PNGs stay in ARTIFACTS; raytrace_shots_check.py probes them.
#   raytrace_shots_e2e.sh EDITOR WRITER LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 writer=$2 suppressions=$3 artifacts=$4
here=$(dirname "$0")
. "$here/editor_settings.sh"
. "$here/gl_play.sh"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home/data/RQT/Velmora"
rm -f "$artifacts"/raytrace_*.png
write_editor_settings "$base/home/data/RQT/Velmora/3d_velmora.cfg" anim_tri_screen_x=240 anim_tri_screen_y=150
"$writer" "$base/scene.qel" || { echo "the scene cannot be written"; exit 1; }
cat >"$base/drive" <<DRIVE
frame 2 key F2
frame 6 capture raytrace_view
frame 8 command 565
frame 11 field export2 FileName $artifacts/raytrace_lit
frame 13 press export2 doSave
frame 18 command 578
frame 21 field export2 FileName $artifacts/raytrace_mapping
frame 23 press export2 doSave
frame 28 command 579
frame 31 field export2 FileName $artifacts/raytrace_unlit
frame 33 press export2 doSave
frame 38 close
DRIVE
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" || exit 1
/usr/bin/python3 "$here/raytrace_shots_check.py" "$artifacts/raytrace_lit.png" "$artifacts/raytrace_mapping.png" \
  "$artifacts/raytrace_unlit.png" "$artifacts/raytrace_view.png"
