#!/usr/bin/env bash
# samples/two_player.qel played by two editors at once on the GL device under
# the one Xvfb, their scripts compiled for one executor: one presses H and
# hosts, the other presses J, finds the host by the discovery built-ins and
# joins; both then step together for 200 frames, each sending its cube's place
# and drawing the other's cube where it was sent. Fails unless both editors exit
# 0 without a run-time error and sample_two_player_check.py accepts their
# printed lines and captures. With remake, the sample is first made again in a
# temp folder from tests/fixtures/make_two_player_scene.py and
# samples/two_player_make.drive, and the remade scene is played. Captures go to
# ARTIFACTS/MODE.
#   sample_two_player_e2e.sh EDITOR MODE SAMPLE LSAN_SUPPRESSIONS ARTIFACTS EXPECTED [remake]
set -u
editor=$1 mode=$2 sample=$3 suppressions=$4 artifacts=$5/$2 expected=$6 remake=${7:-}
here=$(dirname "$0")
source_dir=$here/../..
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
. "$here/gl_play.sh"
if [ "$remake" = remake ]; then
  artifacts=$5/remake
  mkdir -p "$base/make/home"
  /usr/bin/python3 "$source_dir/tests/fixtures/make_two_player_scene.py" "$base/make/two_player.qel" >/dev/null ||
    { echo "no skeleton"; exit 1; }
  run_gl_play "$editor" "$base/make/home" "$source_dir/samples/two_player_make.drive" "$base/make" \
    "$base/make/log.txt" "$base/make/out.txt" "$suppressions" "$base/make/two_player.qel" VELMORA_EDITOR_STEPS=1 ||
    exit 1
  sample=$base/make/two_player.qel
fi
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
# F2 first: the panel column goes. The key of the role at frame 8: the LOOP
# of that frame hosts or joins, the exchange's frame 0 is drawn at frame 9.
pids=()
for side in host join; do
  key=h
  [ $side = join ] && key=j
  mkdir -p "$base/$side/home"
  cp "$sample" "$base/$side/two_player.qel"
  cat >"$base/$side/play.drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 8 key $key
frame 60 capture ${side}_a
frame 160 capture ${side}_b
frame 215 key F3
frame 219 close
DRIVE
  run_gl_play "$editor" "$base/$side/home" "$base/$side/play.drive" "$artifacts" "$base/$side/log.txt" \
    "$base/$side/out.txt" "$suppressions" "$base/$side/two_player.qel" VELMORA_SCRIPT_MODE="$mode" \
    VELMORA_EDITOR_STEPS=1 >"$base/$side/status.txt" 2>&1 &
  pids+=($!)
done
status=0
for i in 0 1; do
  wait "${pids[$i]}" || status=1
done
for side in host join; do
  if [ -s "$base/$side/status.txt" ]; then
    echo "$side:"
    cat "$base/$side/status.txt"
  fi
  cp "$base/$side/out.txt" "$artifacts/${side}_out.txt"
done
[ $status -eq 0 ] || exit 1
/usr/bin/python3 "$here/sample_two_player_check.py" "$artifacts" "$expected" "$base/host/out.txt" "$base/join/out.txt"
