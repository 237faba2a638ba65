#!/usr/bin/env bash
# A frame drawn by a scene script in the editor on the GL device under Xvfb:
# the scene of script_frames_scene.py KIND played, its frame captured, play
# stopped. Fails unless the editor exits 0 without a run-time error and the
# view is what the script drew: KIND clear, every pixel (51, 102, 153) within
# 1; KIND target, the scene it drew, with no red of the surface it cleared
# afterwards; KIND strokes, a red thick line, a green disc and the black X of
# the recognition's working copy in the view's top-left quarter, at their
# pixels; KIND readback, the 64 x 48 pixels it read back from surface 1
# (4 x 4 tiles from (16, 16) of the view, kept as frame_readback_pixels.png):
# red, with the green quarter at the top left, on the view's cleared colour.
# Captures go to ARTIFACTS.
#   script_frames_e2e.sh EDITOR KIND LSAN_SUPPRESSIONS ARTIFACTS
set -u
editor=$1 kind=$2 suppressions=$3 artifacts=$4
here=$(dirname "$0")
base=$(mktemp -d)
trap 'rm -rf "$base"' EXIT
mkdir -p "$base/home" "$artifacts"
rm -f "$artifacts/frame_$kind.png" "$artifacts/frame_${kind}_pixels.png"
/usr/bin/python3 "$here/script_frames_scene.py" "$base/frames.qel" "$kind" || { echo "no scene"; exit 1; }
cat >"$base/frames.drive" <<DRIVE
frame 1 key F2
frame 5 key F3
frame 10 capture frame_$kind
frame 13 key F3
frame 16 close
DRIVE
. "$here/gl_play.sh"
run_gl_play "$editor" "$base/home" "$base/frames.drive" "$artifacts" "$base/log.txt" "$base/out.txt" "$suppressions" \
  "$base/frames.qel" || exit 1
/usr/bin/python3 - "$artifacts/frame_$kind.png" "$kind" <<'PY'
import sys
import numpy as np
from PIL import Image
a = np.asarray(Image.open(sys.argv[1]).convert("RGB")).astype(int)
want = np.array([51, 102, 153])
if sys.argv[2] == "readback":
    # The view's top: the first row wholly of the cleared colour (the tiles start 16 below it).
    rows = np.nonzero((np.abs(a - want) <= 1).all(axis=2).all(axis=1))[0]
    if len(rows) == 0:
        sys.exit("no row of the view is the cleared colour")
    top = rows[0]
    x0, y0, sw, sh = 16, top + 16, 64, 48
    # The expected surface, drawn by hand: red, its top-left 32 x 24 green.
    expected = np.zeros((sh, sw, 3), dtype=int)
    expected[:, :] = (255, 0, 0)
    expected[:sh // 2, :sw // 2] = (0, 255, 0)
    view = a[top:].copy()
    tiles = a[y0:y0 + 4 * sh, x0:x0 + 4 * sw]
    if tiles.shape[:2] != (4 * sh, 4 * sw):
        sys.exit("the window is too small for the tiles")
    read = tiles[2::4, 2::4]  # each tile's centre
    Image.fromarray(read.astype(np.uint8)).save(sys.argv[1].replace(".png", "_pixels.png"))
    bad = np.argwhere((np.abs(np.repeat(np.repeat(expected, 4, 0), 4, 1) - tiles) > 1).any(axis=2))
    if len(bad):
        y, x = bad[0] // 4
        sys.exit(f"{len(bad)} tile pixels differ from the surface drawn, e.g. surface pixel ({x}, {y}) "
                 f"reads {read[y, x]}, expected {expected[y, x]}")
    # Outside the tiles the view keeps its cleared colour: the surface's red did not reach the window.
    view[16:16 + 4 * sh, 16:16 + 4 * sw] = want
    outside = np.argwhere((np.abs(view - want) > 1).any(axis=2))
    if len(outside):
        sys.exit(f"{len(outside)} view pixels outside the tiles are not the cleared colour, e.g. at {outside[0]}")
    sys.exit(0)
red = (a[:, :, 0] > 200) & (a[:, :, 1] < 40) & (a[:, :, 2] < 40)
if sys.argv[2] == "strokes":
    # The view below the strips: from the first row whose right end is the cleared colour.
    top = np.nonzero((np.abs(a[:, -1] - want) <= 1).all(axis=1))[0][0]
    view = a[top:]
    h, w, _ = view.shape
    masks = {"black": (view < 30).all(axis=2),
             "red": (view[:, :, 0] > 200) & (view[:, :, 1] < 40) & (view[:, :, 2] < 40),
             "green": (view[:, :, 1] > 200) & (view[:, :, 0] < 40) & (view[:, :, 2] < 40)}
    # Each figure within its box (x0, y0, x1, y1) and through its probe pixel.
    boxes = {"black": (0, 0, w // 2 + 6, h // 2 + 6, w // 4, h // 4),
             "red": (389, 289, 511, 311, 450, 300), "green": (469, 69, 531, 131, 500, 100)}
    failures = []
    for name, (x0, y0, x1, y1, px, py) in boxes.items():
        ys, xs = np.nonzero(masks[name])
        others = masks["black"] if name != "black" else masks["red"] | masks["green"]
        if not masks[name][py, px] and not others[py, px]:
            failures.append(f"no {name} at ({px}, {py}): {view[py, px]}")
        inside = (xs >= x0) & (xs <= x1) & (ys >= y0) & (ys <= y1)
        if len(xs) == 0 or not inside.all():
            failures.append(f"{name}: {int((~inside).sum())} of {len(xs)} pixels outside {x0, y0, x1, y1}")
    # The X of patternDrawlines spans the quarter next to the origin.
    ys, xs = np.nonzero(masks["black"])
    if len(xs) and (xs.max() < w // 2 - 6 or ys.max() < h // 2 - 6 or xs.min() > 6 or ys.min() > 6):
        failures.append(f"the black X spans {xs.min(), ys.min(), xs.max(), ys.max()}, not the quarter of {w} x {h}")
    rest = view[h // 2 + 8:, w // 2 + 8:]
    if not (np.abs(rest - want) <= 1).all():
        failures.append("the far quarter is not the cleared colour")
    print(f"view {w} x {h}: " + ", ".join(f"{k} {int(m.sum())}" for k, m in masks.items()))
    sys.exit("\n".join(failures) if failures else 0)
if red.any():
    sys.exit(f"{red.sum()} red pixels in the window")
if sys.argv[2] == "target":
    # The scene the script drew before the surface: its sky and ground, many colours.
    if len(np.unique(a[200:].reshape(-1, 3), axis=0)) < 50:
        sys.exit("the window does not show the scene")
    sys.exit(0)
# The view: below the menu and tool strips (the first row wholly of the cleared colour).
close = (np.abs(a - want) <= 1).all(axis=2)
rows = np.nonzero(close.all(axis=1))[0]
if len(rows) == 0:
    sys.exit("no row of the view is the cleared colour")
view = a[rows[0]:]
if not (np.abs(view - want) <= 1).all():
    bad = np.argwhere(~(np.abs(view - want) <= 1).all(axis=2))
    sys.exit(f"{len(bad)} pixels of the view are not (51, 102, 153), e.g. {view[tuple(bad[0])]} at {bad[0]}")
if len(rows) < 0.8 * a.shape[0]:
    sys.exit(f"only {len(rows)} rows of {a.shape[0]} are the cleared colour")
PY
