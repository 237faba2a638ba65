#!/usr/bin/python3
"""Fails when a script block (a ```c fence) of the README or docs/*.md lacks the
"<!-- script example NAME: expect ... -->" line before it, through which
script_examples.sh plays it: every script example of the documents is played.
  examples_marked.py SOURCE"""
import glob
import os
import re
import sys

source = sys.argv[1]
unmarked = []
for path in [os.path.join(source, "README.md")] + sorted(glob.glob(os.path.join(source, "docs", "*.md"))):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    inside = False
    for i, line in enumerate(lines):
        if line.startswith("```"):
            if not inside and line.strip() == "```c":
                before = next((lines[j] for j in range(i - 1, -1, -1) if lines[j].strip()), "")
                if not re.match(r"^<!-- script example [a-z0-9_-]+: expect ", before):
                    unmarked.append(f"{os.path.relpath(path, source)}:{i + 1}")
            inside = not inside
for place in unmarked:
    print(f"{place}: a script block without a \"<!-- script example NAME: expect ... -->\" line before it")
sys.exit(1 if unmarked else 0)
