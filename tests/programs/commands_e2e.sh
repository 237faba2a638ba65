#!/usr/bin/env bash
# The editor's commands end to end: an empty scene, commands run by number
# from a drive file with a save after each step, twice; the checker compares
# the saves (undo, the same command again, the replay of the edit log) and the
# two runs.
#   commands_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS
set -u
editor=$1 checker=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT

run() {
  local dir=$base/$1
  mkdir -p "$dir/home"
  # Tab after the first cube: no current and no previous object, as an undo
  # of a creation leaves them. Ctrl+Z is the undo key.
  cat >"$dir/e2e.drive" <<DRIVE
frame 2 command 40069
frame 3 key Tab
frame 4 act 46 $dir/s0.qel
frame 5 command 40069
frame 6 act 46 $dir/s1.qel
frame 7 command 40086
frame 8 act 46 $dir/s2.qel
frame 9 command 40069
frame 10 act 46 $dir/s3.qel
frame 11 command 40024
frame 12 act 46 $dir/s4.qel
frame 13 key CtrlLeft
frame 13 key z
frame 14 act 46 $dir/s5.qel
frame 15 command 40024
frame 16 act 46 $dir/s6.qel
frame 17 command 40110
frame 18 act 46 $dir/s7.qel
frame 19 command 40086
frame 20 act 46 $dir/s8.qel
frame 21 command 40213
frame 22 act 46 $dir/s9.qel
frame 24 close
DRIVE
  local status=0
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$dir/home" XDG_DATA_HOME="$dir/home/data" VELMORA_GPU=gl \
    LIBGL_ALWAYS_SOFTWARE=1 VELMORA_EDITOR_DRIVE="$dir/e2e.drive" VELMORA_EDITOR_LOG="$dir/log.txt" \
    LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" \
    "$editor" >"$dir/out.txt" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$editor") exited with $status"
    tail -n 20 "$dir/out.txt"
    exit 1
  fi
}

run first
run second
"$checker" check "$base/first" "$base/first/log.txt" "$base/second"
