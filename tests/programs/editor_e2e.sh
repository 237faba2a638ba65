#!/usr/bin/env bash
# The editor end to end on a scene of one cube given on the command line: the
# view captured after three frames, a save, play and stop on F3, a new scene
# saved empty, the window closed. Fails unless the editor exits 0 and the
# checker finds what the run left as it should be.
#   editor_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS
set -u
editor=$1 checker=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
mkdir -p "$home"
"$checker" scene "$base/cube.qel" || { echo "the fixture scene cannot be written"; exit 1; }
# F2 first: the panel column goes, so that the 3D view fills the window. Play
# runs long enough for the column's width, which widens the view's projection, to
# slide to 0 (31 pixels a frame of 1/60 s): the stop then gives it back whole, and
# the view its first projection.
cat >"$base/e2e.drive" <<DRIVE
frame 1 key F2
frame 3 capture e2e_view
frame 4 act 46 $base/saved.qel
frame 5 key F3
frame 7 capture e2e_play
frame 20 key F3
frame 22 capture e2e_stopped
frame 23 act 42
frame 24 act 46 $base/empty.qel
frame 26 close
DRIVE
status=0
# use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
  VELMORA_EDITOR_DRIVE="$base/e2e.drive" VELMORA_EDITOR_CAPTURES="$base/shots" \
  LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
  "$editor" "$base/cube.qel" >"$base/out.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "$(basename "$editor") exited with $status"
  tail -n 20 "$base/out.txt"
  exit 1
fi
"$checker" check "$base/out.txt" "$base/saved.qel" "$base/empty.qel" "$home/data/RQT/Velmora/3d_velmora.cfg"
