#!/usr/bin/env bash
# Script dialogs worked by a drive file, in the editor on the GL device under
# Xvfb, the script compiled for one executor, one frame a 60th of a second:
# the scene of script_dialogs_scene.py, which calls every built-in of the
# interface families, plays; the drive presses the immediate-mode check box
# and button, the dialog's check box,
# slider, static text and button, picks a list row and a file control's file,
# types into its text control
# and answers the message box the button opens (press scriptbox ok); then
# clicks a tool of the toolbar, an entry of the context menu it opens and one
# of the menu bar, which opens the fonts menu over the user data folder's 17
# fonts, and picks a font two submenus down, writing the control tree and
# captures on the way; with xclip installed, the clipboard text the script puts
# is read while the editor runs. Fails unless the editor exits 0
# without a run-time error and script_dialogs_check.py finds the play log's
# events (the same in every executor), the trees' states, the dialog's body
# colour and the drawn texts and shapes. Captures, trees and
# the play log go to ARTIFACTS/MODE. The press at (18, 82) is the view's (18, 28)
# (the strips above the view are 54 points high; the check compares).
#   script_dialogs_e2e.sh EDITOR MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 suppressions=$3 artifacts=$4/$2
here=$(dirname "$0")
. "$here/gl_play.sh"
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/dialogs_*
# The user data folder's fonts, which the editor's start-up adds tahoma.ttf to.
/usr/bin/python3 "$here/script_dialogs_scene.py" "$base" "$base/home/data/RQT/Velmora/Fonts" ||
  { echo "no scene"; exit 1; }
# Presses 25 frames apart: each one past the toolkit's double-click time of
# the one before. The presses by point (the toolbar's second tool, the context
# menu's Paste, the menu bar's Edit) are at the places the trees before them
# give, which script_dialogs_check.py compares.
cat >"$base/play.drive" <<'LINES'
frame 1 key F2
frame 5 key F3
frame 12 capture dialogs_immediate
frame 14 press 18 82
frame 16 press 1064 82
frame 18 capture dialogs_immediate_ticked
frame 20 tree dialogs_open
frame 20 capture dialogs_open
frame 25 press script0 item3
frame 35 tree dialogs_checked
frame 50 press script0 item6
frame 75 row script0 item9 1
frame 100 field script0 item4 hello
frame 125 press script0 item0
frame 150 row script0 item8 1
frame 175 press script0 item2
frame 185 tree dialogs_box
frame 200 press scriptbox ok
frame 210 tree dialogs_end
frame 210 capture dialogs_gone
frame 215 tree dialogs_tools
frame 220 press 600 150
frame 225 tree dialogs_context
frame 230 press 640 215
frame 240 press 80 75
frame 247 tree dialogs_menus
frame 250 press 120 95
frame 255 tree dialogs_fonts
frame 260 press 290 320
frame 265 tree dialogs_fonts_uz
frame 270 press 290 95
frame 275 tree dialogs_fonts_ac
frame 280 press 430 185
frame 290 key F3
frame 296 close
LINES
# With xclip the clipboard the script fills is read while the editor runs.
clip_watch=
if command -v xclip >/dev/null 2>&1; then
  (for _ in $(seq 1 1200); do
    if [ "$(timeout 2 xclip -o -selection clipboard 2>/dev/null)" = "velmora clipboard" ]; then
      echo "velmora clipboard" >"$artifacts/dialogs_clip.txt"
      break
    fi
    sleep 0.1
  done) &
  clip_watch=$!
fi
run_gl_play "$editor" "$base/home" "$base/play.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" VELMORA_EDITOR_STEPS=1
status=$?
if [ -n "$clip_watch" ]; then
  kill "$clip_watch" 2>/dev/null
  wait "$clip_watch" 2>/dev/null
fi
[ "$status" -eq 0 ] || exit 1
if [ -n "$clip_watch" ] && ! [ -s "$artifacts/dialogs_clip.txt" ]; then
  echo "xclip did not read the script's clipboard text"
  exit 1
fi
grep -o "ui .*" "$base/out.txt" >"$artifacts/dialogs_log.txt"
grep "^capture dialogs_open " "$base/out.txt" >"$artifacts/dialogs_view.txt"
if grep -q "^drive: " "$base/out.txt"; then
  echo "the drive refused lines:"
  grep "^drive: " "$base/out.txt"
  exit 1
fi
/usr/bin/python3 "$here/script_dialogs_check.py" "$artifacts"
