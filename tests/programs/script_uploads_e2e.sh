#!/usr/bin/env bash
# Objects a scene script uploads, played in the editor on the GL device under
# Xvfb with the script compiled for one executor: the scene of
# script_frames_scene.py uploads, whose LOOP uploads a volume at the origin
# (the orbit's target, the view's centre) on its fifth run and a metaball mesh
# 6 above it on its twentieth. Captures of play before the first upload, between
# them and after both. Fails unless the editor exits 0 without a run-time
# error, the volume alone changes the view (around its centre) and then the
# metaballs alone (above the centre). Captures go to ARTIFACTS/MODE.
#   script_uploads_e2e.sh EDITOR MODE LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 mode=$2 suppressions=$3 artifacts=$4/$2
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts"/uploads_*.png
/usr/bin/python3 "$here/script_frames_scene.py" "$base/uploads.qel" uploads || { echo "no scene"; exit 1; }
# F2 first: the panel column goes, so that the 3D view fills the window.
cat >"$base/uploads.drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 5 capture uploads_before
frame 15 capture uploads_volume
frame 40 capture uploads_both
frame 42 key F3
frame 45 close
DRIVE
. "$here/editor_settings.sh"
export VELMORA_SCRIPT_MODE="$mode"
run_editor "$editor" "$base/home" "$base/uploads.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/uploads.qel" || exit 1
if grep -qi "runtime error\|run-time error" "$base/log.txt"; then
  echo "the log holds a run-time error:"
  grep -i "runtime error\|run-time error" "$base/log.txt"
  exit 1
fi
/usr/bin/python3 - "$artifacts" <<'PY'
import sys
import numpy as np
from PIL import Image
folder = sys.argv[1]
def shot(name):
    return np.asarray(Image.open(f"{folder}/uploads_{name}.png").convert("RGB")).astype(int)
before, volume, both = shot("before"), shot("volume"), shot("both")
h, w, _ = before.shape
# The view below the menu and tool strips (which change with the objects made),
# the orbit's target at its centre.
top = 56
cx, cy = w // 2, top + (h - top) // 2
def changed(a, b):
    c = np.abs(a - b).sum(axis=2) > 30
    c[:top] = False
    c[:top + 80, :200] = False  # the play label
    return c
failures = []
# The fifth LOOP's volume: around the view's centre, nothing far from it.
ys, xs = np.nonzero(changed(before, volume))
if len(ys) < 50:
    failures.append(f"the volume changes only {len(ys)} pixels")
elif not (abs(xs.mean() - cx) < 20 and abs(ys.mean() - cy) < 20 and np.abs(xs - cx).max() < 80
          and np.abs(ys - cy).max() < 80):
    failures.append(f"the volume's pixels lie around {(xs.mean(), ys.mean())}, not the centre {(cx, cy)}")
# The twentieth's metaballs: in the centre's column, above the volume.
ys, xs = np.nonzero(changed(volume, both))
if len(ys) < 50:
    failures.append(f"the metaballs change only {len(ys)} pixels")
else:
    if not abs(xs.mean() - cx) < 20:
        failures.append(f"the metaballs' pixels lie around column {xs.mean()}, not the centre's {cx}")
    if not (ys < cy - 80).all():
        failures.append(f"the metaballs are not above the volume: rows {ys.min()} to {ys.max()}, centre {cy}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
PY
