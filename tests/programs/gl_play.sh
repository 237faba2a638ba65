# Sourced by the program tests that play a scene in the editor on the GL device
# under Xvfb.

# typed_line_drive LINE: drive lines that hide the panel column (F2), open the
# command line (F8), type LINE into it one key a pass from frame 32 and press
# Return; TYPED_END is then the frame of the Return. The caller closes the
# command line (F8) a few frames later.
typed_line_drive() {
  local line=$1 i ch
  echo "frame 1 key F2"
  echo "frame 2 key F8"
  TYPED_END=32
  for ((i = 0; i < ${#line}; ++i)); do
    ch=${line:i:1}
    [ "$ch" = " " ] && ch=Space
    echo "frame $TYPED_END key $ch"
    TYPED_END=$((TYPED_END + 1))
  done
  echo "frame $TYPED_END key Return"
}

# run_gl_play EDITOR HOME DRIVE CAPTURES LOG OUT SUPPRESSIONS SCENE [NAME=VALUE ...]:
# the editor on SCENE with the drive file, its home and user data under HOME,
# the extra environment given; returns 1, with what went wrong, when it exits
# other than 0 or its log holds a run-time error.
run_gl_play() {
  local editor=$1 home=$2 drive=$3 captures=$4 log=$5 out=$6 suppressions=$7 scene=$8 status=0
  shift 8
  # use_tls=0: LeakSanitizer does not walk the GL driver's thread-local records.
  env -u SDL_VIDEODRIVER HOME="$home" XDG_DATA_HOME="$home/data" VELMORA_GPU=gl LIBGL_ALWAYS_SOFTWARE=1 \
    VELMORA_EDITOR_DRIVE="$drive" VELMORA_EDITOR_CAPTURES="$captures" VELMORA_EDITOR_LOG="$log" \
    LSAN_OPTIONS="use_tls=0:suppressions=$suppressions" "$@" "$editor" "$scene" >"$out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "$(basename "$editor") exited with $status"
    tail -n 20 "$out"
    return 1
  fi
  if grep -qi "runtime error\|run-time error" "$log"; then
    echo "the log holds a run-time error:"
    grep -i "runtime error\|run-time error\|^script " "$log"
    return 1
  fi
}
