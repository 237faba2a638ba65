#!/usr/bin/python3
"""Checks that glimpse's captures of a scene's four pages show its script texts
(glimpse_samples.sh): in each capture the text column's rows of ink fall on an
even grid of lines, ink on the rows of the text's non-blank lines and none on
its blank ones, and each line's ink ends where its length (tabs to stops of
three) puts it on an even grid of columns, within a character. A page whose
text is empty is only reported.
  glimpse_texts_check.py TEXTS CAPTURES (TEXTS/script_K.txt, CAPTURES/page_K.png)"""
import sys

import numpy as np
from PIL import Image

texts, captures = sys.argv[1:3]
TEXT_LEFT = 84  # right of the margin's digits and of the cursor at column 0
BAR = 20  # the scroll bars' width
failures = []


def expand(line):
    out = ""
    for ch in line:
        out += " " * (3 - len(out) % 3) if ch == "\t" else ch
    return out.rstrip()


def ink(im, left, right):
    """Pixels of columns left to right unlike their row's most common colour (the line's background)."""
    column = im[:, left:right]
    mask = np.zeros(column.shape[:2], dtype=bool)
    for y in range(im.shape[0]):
        colours, counts = np.unique(column[y], axis=0, return_counts=True)
        mask[y] = np.abs(column[y] - colours[counts.argmax()]).sum(axis=1) > 90
    return mask


def runs(rows):
    """Start and end (past) of each run of rows with ink."""
    edges = np.diff(np.concatenate(([0], rows.astype(int), [0])))
    return list(zip(np.nonzero(edges == 1)[0], np.nonzero(edges == -1)[0]))


for k in range(4):
    with open(f"{texts}/script_{k}.txt", encoding="latin-1") as f:
        text = f.read()
    lines = [expand(line.rstrip("\r")) for line in text.split("\n")]
    if not text.strip():
        print(f"page {k}: empty text")
        continue
    im = np.asarray(Image.open(f"{captures}/page_{k}.png").convert("RGB")).astype(int)
    h, w, _ = im.shape
    # The margin's line numbers, one on every line shown, blank ones too: the grid of lines.
    numbers = runs(ink(im, 0, TEXT_LEFT - 12).any(axis=1))
    starts = [a for a, b in numbers if b - a > 4]
    if len(starts) < 3:
        failures.append(f"page {k}: {len(starts)} line numbers in the margin")
        continue
    height, top = np.polyfit(range(len(starts)), starts, 1)
    # Lines whose number fits the window whole; a line's ink lies from a fifth of a line above
    # its number's top to four fifths below.
    tall = int(np.median([b - a for a, b in numbers if b - a > 4]))
    visible = min(len(lines), int((h - tall - top) // height) + 1)
    if len(starts) != visible or np.abs(np.array(starts) - (top + height * np.arange(len(starts)))).max() > 1.5 \
            or not 10 <= height <= 60:
        failures.append(f"page {k}: {len(starts)} line numbers, not on an even grid of the text's {len(lines)} lines "
                        f"({visible} of them fit)")
        continue
    top -= 0.2 * height
    # The text column without the scroll bars at its right and bottom ends; the lines wholly above the bottom one.
    mask = ink(im[:h - BAR], TEXT_LEFT, w - BAR)
    rows = mask.any(axis=1)
    whole = min(visible, int((h - BAR - top) // height))
    wrong = [i for i in range(whole)
             if bool(rows[int(top + i * height):int(top + (i + 1) * height)].any()) != bool(lines[i])]
    if wrong:
        failures.append(f"page {k}: ink on the rows of lines {wrong} differs from the text's blank and non-blank lines")
        continue
    # Each non-blank line's last ink column against its length: x = left + width x length.
    ends, lengths = [], []
    for i in range(whole):
        band = mask[int(top + i * height):int(top + (i + 1) * height)]
        line = lines[i]
        # A section line shows its name at the right end; a long line may run out of the window.
        if not line or line.startswith("#section") or len(line) > 80:
            continue
        ends.append(TEXT_LEFT + np.nonzero(band.any(axis=0))[0].max() + 1)
        lengths.append(len(line))
    if len(set(lengths)) < 3:
        print(f"page {k}: {visible} lines as the text's; too few lengths to fit the columns")
        continue
    width, left = np.polyfit(lengths, ends, 1)
    off = np.abs(np.array(ends) - (left + width * np.array(lengths)))
    if not 5 <= width <= 30 or off.max() > width:
        worst = int(off.argmax())
        failures.append(f"page {k}: line ends do not follow the text's line lengths (a character {width:.1f} "
                        f"wide; {lengths[worst]} characters end at {ends[worst]}, {off.max():.1f} off)")
    else:
        print(f"page {k}: {visible} lines as the text's ({whole} whole), lines {height:.2f} high, "
              f"characters {width:.2f} wide, ends within {off.max():.1f}")
for f in failures:
    print(f)
sys.exit(1 if failures else 0)
