#!/usr/bin/env bash
# What the editor keeps, in the real editor on the GL device under Xvfb: play
# and stop with and without key frames, refused command lines, two pastes of
# one copy, a picture that does not decode, and a failed load followed by the
# Save command; the checker compares the files the run saved.
#   kept_e2e.sh EDITOR CHECKER LSAN_SUPPRESSIONS
set -u
editor=$1 checker=$2 suppressions=$3
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
home=$base/home
settings=$home/data/RQT/Velmora
mkdir -p "$settings" "$base/good" "$base/bad" "$base/captures"
. "$(dirname "$0")/editor_settings.sh"
write_editor_settings "$settings/3d_velmora.cfg" icons=0 objects_directory="$base/good" \
  texture_directory="$base"
# The pictures, by an independent writer: a plain green one, and a PNG of
# noise cut to its first 60 bytes (the header and the start of its data).
/usr/bin/python3 - "$base" <<'PY' || { echo "the pictures cannot be written"; exit 1; }
import random, sys
from PIL import Image
Image.new("RGB", (64, 64), (40, 200, 60)).save(sys.argv[1] + "/green.png")
random.seed(7)
noise = Image.new("RGB", (128, 128))
noise.putdata([(random.randrange(256), random.randrange(256), random.randrange(256)) for _ in range(128 * 128)])
noise.save(sys.argv[1] + "/whole.png")
with open(sys.argv[1] + "/whole.png", "rb") as f:
    data = f.read()
with open(sys.argv[1] + "/cut.png", "wb") as f:
    f.write(data[:60])
PY
"$checker" fixtures "$base" || { echo "the fixture scenes cannot be written"; exit 1; }
cp "$base/bad/damaged.qel" "$base/damaged_pristine.qel"
"$checker" drive "$base/kept.drive" "$base" || { echo "the drive file cannot be written"; exit 1; }
run_editor "$editor" "$home" "$base/kept.drive" "$base/captures" "$base/log.txt" "$base/out.txt" "$suppressions" ||
  exit 1
"$checker" check "$base/log.txt" "$base"
