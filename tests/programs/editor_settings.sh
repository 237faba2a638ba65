# Sourced by the editor's program tests: writes the editor's settings file with
# a window of 1024 x 768 not maximised and every other line at its default,
# except the KEY=VALUE pairs given; and runs the editor on a drive file.
#   write_editor_settings FILE [KEY=VALUE ...]
write_editor_settings() {
  local file=$1 key pair value
  shift
  {
    for key in texture_directory objects_directory high_precision backups_frequency economic_mode \
      panels_color_r panels_color_g panels_color_b recent_file_1 recent_file_2 recent_file_3 recent_file_4 \
      recent_file_5 recent_file_6 recent_file_7 recent_file_8 recent_file_9 recent_file_10 shadows_in_lightmap \
      tree_shadows anim_tri_screen_x anim_tri_screen_y size_window_x size_window_y advises icons \
      alternate_pixel_center wallpaper maximized rightmenu editor disablewebupdate dayofthemonth retina delay; do
      value=
      case $key in
        size_window_x) value=1024 ;;
        size_window_y) value=768 ;;
        maximized) value=off ;;
      esac
      for pair in "$@"; do
        [ "${pair%%=*}" = "$key" ] && value=${pair#*=}
      done
      if [ -n "$value" ]; then echo "$key = [$value]"; else echo "$key ="; fi
    done
  } >"$file"
}

# The wallpaper the screenshot tests show, written by an independent writer:
# its left quarter (150, 60, 170), the rest (90, 90, 90).
#   write_wallpaper FILE
write_wallpaper() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from PIL import Image
im = Image.new("RGB", (64, 64), (90, 90, 90))
for y in range(64):
    for x in range(16):
        im.putpixel((x, y), (150, 60, 170))
im.save(sys.argv[1])
PY
}

# Runs the editor on the GL device (Mesa's software renderer; EDITOR_GPU=record
# for the recording device) under the home folder with a drive file; its
# captures and tree files go to CAPTURES, its messages to LOG, its output to
# OUT. A failed exit is told with the output's last lines, and the function
# returns 1.
#   run_editor EDITOR HOME DRIVE CAPTURES LOG OUT LSAN_SUPPRESSIONS [ARGUMENT ...]
run_editor() {
  local editor=$1 home=$2 drive=$3 captures=$4 log=$5 out=$6 suppressions=$7 status=0
  shift 7
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU="${EDITOR_GPU:-gl}" \
    LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$drive" VELMORA_EDITOR_CAPTURES="$captures" \
    VELMORA_EDITOR_LOG="$log" LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
    "$editor" "$@" >"$out" 2>&1 || status=$?
  [ "$status" -eq 0 ] && return 0
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$out"
  return 1
}
