#!/usr/bin/env bash
# A scene script's sound in the editor on the GL device under Xvfb, with the
# script compiled for one executor and OpenAL Soft's wave writer standing in for
# the sound card: the scene of script_sound_scene.py plays its 1 kHz tone while
# the editor plays. Fails unless the editor exits 0 without a run-time error and
# script_sound_check.py finds the tone in the recording, kept in ARTIFACTS/MODE.
#   script_sound_e2e.sh EDITOR MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 suppressions=$3 artifacts=$4/$2
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$artifacts" "$base/home"
rm -f "$artifacts/played.wav"
/usr/bin/python3 "$here/script_sound_scene.py" "$base/scene.qel" || { echo "no scene"; exit 1; }
printf '[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n[wave]\nfile = %s\n' \
  "$artifacts/played.wav" >"$base/alsoft.conf"
. "$here/gl_play.sh"
{
  echo "frame 6 key F3"
  echo "frame 160 key F3"
  echo "frame 164 close"
} >"$base/drive"
run_gl_play "$editor" "$base/home" "$base/drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" VELMORA_SCRIPT_MODE="$mode" ALSOFT_DRIVERS=wave ALSOFT_CONF="$base/alsoft.conf" || exit 1
[ -s "$artifacts/played.wav" ] || { echo "no recording"; grep -i "sound" "$base/log.txt" | head; exit 1; }
exec /usr/bin/python3 "$here/script_sound_check.py" "$artifacts/played.wav" "$base/tone.wav"
