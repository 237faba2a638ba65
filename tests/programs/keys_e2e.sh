#!/usr/bin/env bash
# Keys as fast as a user types, in the real editor under Xvfb: a command line
# typed and run within one pass (a burst of key taps, each key let go before the
# next read), a text of several characters, a key and a Ctrl+C right after F8
# closes the line, a key held from then until after F8 opens it again, then the
# script editor's End, Home and Delete and F3 on the edited script (refused
# while it does not compile). The checker reads the log and the scene saved at
# the end.
#   keys_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS
set -u
editor=$1 checker=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home/data/RQT/Velmora"
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$home/data/RQT/Velmora/3d_velmora.cfg" icons=0 size_window_x=640 size_window_y=480
# The command line fades in and out over 9 passes; the text and the burst go
# one character a pass. The information window of the refused play pauses the
# frames until Return closes it.
{
  echo "frame 1 key F2"
  echo "frame 2 key F8"
  for k in a d d Space c u b e Space 2 Space 2 Space 2 Return; do echo "frame 14 tap $k"; done
  cat <<DRIVE
frame 32 text ADD CUBE 3 3 3
frame 33 tap Return
frame 50 key F8
frame 51 key w
frame 52 down CtrlLeft
frame 53 key c
frame 54 up CtrlLeft
frame 56 down q
frame 62 key F8
frame 64 up q
frame 72 text ADD CUBE 1 1 1
frame 73 key Return
frame 90 key F8
frame 100 key F6
frame 106 text // abc
frame 114 key End
frame 115 key x
frame 116 key Home
frame 117 key Delete
frame 118 key y
frame 120 key F6
frame 122 key F3
frame 125 key Return
frame 128 key F6
frame 132 key Home
frame 133 key Delete
frame 134 key /
frame 136 key F6
frame 138 key F3
frame 142 key F3
frame 144 act 46 $base/keys.qel
frame 148 close
DRIVE
} >"$base/keys.drive"
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_STEPS=1 VELMORA_EDITOR_DRIVE="$base/keys.drive" VELMORA_EDITOR_LOG="$base/log.txt" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$base/log.txt" "$base/keys.qel"
