#!/usr/bin/env bash
# The game sample played in the editor on the GL device under Xvfb, its script
# compiled for one executor, OpenAL Soft's wave writer standing in for the
# sound card: the right arrow held from pass 10 to 50 walks the player over
# the three items, the Game menu of the menu bar is opened and its Save chosen,
# the message box's Ok is pressed. Fails unless the editor exits 0 without a
# run-time error, the play log (the script's debug lines but their times)
# equals sample_game.expected, the saved state is in the game folder of the
# user data folder, and sample_game_check.py finds the captures and the
# recording right. Captures, log and recording go to ARTIFACTS/MODE.
#   sample_game_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS [quick]
# SAMPLE is the scene; its two sounds lie beside it. With quick, each press and
# its release a pass later become one click line (both within one input read),
# and the play must give the same log and captures.
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2 quick=${6:-}
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$base/scene" "$artifacts"
rm -f "$artifacts"/*.png "$artifacts/played.wav" "$artifacts/play.log"
folder=$(dirname "$sample")
cp "$sample" "$base/scene/game.qel" && cp "$folder/game_pickup.wav" "$folder/game_music.ogg" "$base/scene/" ||
  { echo "the sample or its sounds are missing"; exit 1; }
# A view of 1176 x 924 (the settings' window size) whatever the screen's size.
. "$here/editor_settings.sh"
mkdir -p "$base/home/data/RQT/Velmora"
write_editor_settings "$base/home/data/RQT/Velmora/3d_velmora.cfg" size_window_x=1176 size_window_y=924
printf '[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = %s\n' \
  "$artifacts/played.wav" >"$base/alsoft.conf"
# F2 first: the panel column goes, so that the 3D view fills the window below
# the menu and tool strips. Pass 4's F3 runs OPEN; LOOP's frame n runs in pass
# n + 4. On the test command's screen of 1280 x 1024 (the interface's scale
# follows the screen) the menu bar's Game title is at (30, 70) of the window,
# its Save below it at (40, 118), the message box's Ok at (587, 565).
cat >"$base/play.drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 10 down Right
frame 30 capture game_pickups
frame 50 up Right
frame 56 press 30 70
frame 57 release 30 70
frame 60 capture game_menu
frame 62 press 40 118
frame 63 release 40 118
frame 66 capture game_box
frame 68 press 587 565
frame 69 release 587 565
frame 72 capture game_end
frame 76 key F3
frame 80 close
DRIVE
if [ "$quick" = quick ]; then
  sed -i -e 's/^frame \([0-9]*\) press \([0-9]* [0-9]*\)$/frame \1 click \2/' -e '/ release /d' "$base/play.drive"
  [ "$(grep -c ' click ' "$base/play.drive")" -eq 3 ] || { echo "the quick drive has not three clicks"; exit 1; }
fi
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene/game.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1 ALSOFT_DRIVERS=wave \
  ALSOFT_CONF="$base/alsoft.conf" || exit 1
# The debug lines ("N: frame ..."), their counter cut; the times differ from run to run.
sed -n 's/^[0-9]*: \(frame .*\)/\1/p' "$base/out.txt" >"$artifacts/play.log"
grep -v "^frame [0-9]* time " "$artifacts/play.log" >"$base/play.events"
if ! diff "$here/sample_game.expected" "$base/play.events" >"$base/diff.txt"; then
  echo "the play log differs from sample_game.expected:"
  head -n 20 "$base/diff.txt"
  exit 1
fi
saved="$base/home/data/RQT/Velmora/games/game/save.txt"
[ "$(cat "$saved" 2>/dev/null)" = $'score 3\r' ] || { echo "no saved state in $saved"; exit 1; }
grep "^capture game_" "$base/out.txt" >"$artifacts/captures.txt"
[ -s "$artifacts/played.wav" ] || { echo "no recording"; grep -i "sound" "$base/log.txt" | head; exit 1; }
exec /usr/bin/python3 "$here/sample_game_check.py" "$artifacts" "$folder/game_pickup.wav"
