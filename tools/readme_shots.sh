#!/usr/bin/env bash
# Remakes the README's two pictures from the run command's own captures: runs
# `tools/dev.sh run` and `tools/dev.sh run glimpse` without a display (their
# drive files capture the editor's lit scene and glimpse's first text), then
# writes docs/images/editor.png and docs/images/glimpse.png from
# build/release/artifacts/, scaled to 800 points wide in 256 colours.
#   tools/readme_shots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
env -u DISPLAY -u WAYLAND_DISPLAY tools/dev.sh run >/dev/null
env -u DISPLAY -u WAYLAND_DISPLAY tools/dev.sh run glimpse >/dev/null
mkdir -p docs/images
/usr/bin/python3 - build/release/artifacts docs/images <<'PY'
import os
import sys
from PIL import Image

shots, out = sys.argv[1], sys.argv[2]
for source, target in (("editor/editor_lit.png", "editor.png"), ("glimpse/welcome_text0.png", "glimpse.png")):
    im = Image.open(os.path.join(shots, source)).convert("RGB")
    width = min(800, im.width)
    im = im.resize((width, round(im.height * width / im.width)), Image.LANCZOS)
    im.quantize(colors=256, method=Image.MEDIANCUT).save(os.path.join(out, target), optimize=True)
    print("%s: %dx%d, %d bytes" % (target, im.width, im.height, os.path.getsize(os.path.join(out, target))))
PY
