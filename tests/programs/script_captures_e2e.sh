#!/usr/bin/env bash
# Two frames of a scene script captured in the editor on the GL device under
# Xvfb: the scene of script_frames_scene.py KIND changes what it draws after its
# 20th frame; captures KIND_1 before, KIND_2 after. Fails unless the editor
# exits 0 without a run-time error and the check of KIND passes:
#   fsr      secondary surface 1 (320 x 240, lines on grey) at its size, then
#            through quadFSR over 640 x 480: script_fsr_check.py finds the
#            sharpened quad within 2 of its own sharpening of the first capture;
#   ambient  an added object drawn by the scene with a script effect writing
#            (0.25, 0.5, 0.75, 1) in its ambient context, then with the scene's
#            effect after the context's reset: its pixels (64, 128, 191) within 1,
#            then none of that colour where it still stands out.
# Captures go to ARTIFACTS.
#   script_captures_e2e.sh EDITOR KIND LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 kind=$2 suppressions=$3 artifacts=$4
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts/${kind}_1.png" "$artifacts/${kind}_2.png"
/usr/bin/python3 "$here/script_frames_scene.py" "$base/scene.qel" "$kind" || { echo "no scene"; exit 1; }
# F2 first: the panel column goes.
cat >"$base/scene.drive" <<DRIVE
frame 1 key F2
frame 4 key F3
frame 12 capture ${kind}_1
frame 40 capture ${kind}_2
frame 42 key F3
frame 45 close
DRIVE
. "$here/editor_settings.sh"
run_editor "$editor" "$base/home" "$base/scene.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/scene.qel" || exit 1
if grep -qi "runtime error\|run-time error" "$base/log.txt"; then
  echo "the log holds a run-time error:"
  grep -i "runtime error\|run-time error" "$base/log.txt"
  exit 1
fi
if [ "$kind" = fsr ]; then
  exec /usr/bin/python3 "$here/script_fsr_check.py" "$artifacts/fsr_1.png" "$artifacts/fsr_2.png"
fi
/usr/bin/python3 - "$artifacts/${kind}_1.png" "$artifacts/${kind}_2.png" <<'PY'
import sys
import numpy as np
from PIL import Image
first, second = (np.asarray(Image.open(p).convert("RGB")).astype(int) for p in sys.argv[1:3])
h, w, _ = first.shape
want = np.array([64, 128, 191])
# The object at the view's centre (the orbit's target): the script colour's pixels there.
near = np.zeros((h, w), bool)
near[h // 2 - 120:h // 2 + 150, w // 2 - 150:w // 2 + 150] = True
mask = (np.abs(first - want) <= 1).all(axis=2)
failures = []
if (mask & ~near).any():
    failures.append(f"{int((mask & ~near).sum())} pixels of the script colour away from the object")
ys, xs = np.nonzero(mask & near)
print(f"script colour: {len(ys)} pixels")
if len(ys) < 500:
    failures.append("the object is not drawn with the script effect")
else:
    # The object's inside (its bounding box shrunk by 3): all of the script colour.
    core = mask[ys.min() + 3:ys.max() - 2, xs.min() + 3:xs.max() - 2]
    if core.mean() < 0.6:
        failures.append(f"only {core.mean():.2f} of the object's box is the script colour")
    # After the reset: no pixel of that colour, the object drawn by the scene's
    # effect, apart from the ground around it.
    again = (np.abs(second - want) <= 1).all(axis=2)
    if again.any():
        failures.append(f"{int(again.sum())} pixels keep the script colour after the reset")
    ring = np.zeros((h, w), bool)
    ring[ys.min() - 12:ys.max() + 13, xs.min() - 12:xs.max() + 13] = True
    ring[ys.min() - 4:ys.max() + 5, xs.min() - 4:xs.max() + 5] = False
    drawn = np.abs(second[mask].mean(axis=0) - second[ring].mean(axis=0)).sum()
    print(f"after the reset: the object's mean {second[mask].mean(axis=0).round()}, "
          f"the ground's {second[ring].mean(axis=0).round()}")
    if drawn < 30:
        failures.append("the object is not drawn after the reset")
for line in failures:
    print(line)
sys.exit(1 if failures else 0)
PY
