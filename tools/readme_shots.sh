#!/usr/bin/env bash
# Remakes the README's pictures from the run command's own captures: runs
# `tools/dev.sh run` and `tools/dev.sh run glimpse` without a display (their
# drive files capture the editor's lit scene and glimpse's first text) and the
# game sample's play test on that editor (its capture with the menu open), then
# writes docs/images/editor.png, glimpse.png and game.png from
# build/release/artifacts/, scaled to 800 points wide in 256 colours.
#   tools/readme_shots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
env -u DISPLAY -u WAYLAND_DISPLAY tools/dev.sh run >/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY tools/dev.sh run glimpse >/dev/null
xvfb-run -a -s "-screen 0 1280x1024x24" env LIBGL_ALWAYS_SOFTWARE=1 tests/programs/sample_game_e2e.sh \
  build/release/editor/editor tree samples/game.qel tests/platform/lsan_opengl.supp build/release/artifacts/game \
  >/dev/null
mkdir -p docs/images
/usr/bin/python3 - build/release/artifacts docs/images <<'PY'
import os
import sys
from PIL import Image

shots, out = sys.argv[1], sys.argv[2]
for source, target in (("editor/editor_lit.png", "editor.png"), ("glimpse/welcome_text0.png", "glimpse.png"),
                       ("game/tree/game_menu.png", "game.png")):
    im = Image.open(os.path.join(shots, source)).convert("RGB")
    width = min(800, im.width)
    im = im.resize((width, round(im.height * width / im.width)), Image.LANCZOS)
    im.quantize(colors=256, method=Image.MEDIANCUT).save(os.path.join(out, target), optimize=True)
    print("%s: %dx%d, %d bytes" % (target, im.width, im.height, os.path.getsize(os.path.join(out, target))))
PY
