#!/usr/bin/env python3
"""Checks CONTRIBUTING.md's folder table against the tree.

Every top-level folder and every folder holding a CMakeLists.txt (outside tests/,
bench/ and fuzz/) needs a row whose first cell names it (or, for a top-level
folder, a folder below it); every path a row names must be there. Paths are the
back-quoted words of the first cell; a folder's ends with "/".

Usage: check_folders.py [ROOT]   (ROOT: the repository, default the parent of tools/)
"""
import os
import re
import sys

# Build output and local work, never committed (.gitignore).
SKIP_TOP = re.compile(r"^(\.|build$|build-|out$|__pycache__$)")
# Folders whose subfolders are described by their own row.
GROUPED = ("tests", "bench", "fuzz")
CELL_PATH = re.compile(r"`([^`]+)`")


def table_paths(text):
    """The paths each row of the Layout section's table names, as (line, [paths])."""
    rows, inside = [], False
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("## "):
            inside = line.strip() == "## Layout"
            continue
        if not inside or not line.startswith("|") or line.startswith("|---"):
            continue
        first = line.split("|")[1]
        paths = CELL_PATH.findall(first)
        if paths:
            rows.append((number, paths))
    return rows


def needed_folders(root):
    """Top-level folders and the folders below them that hold a CMakeLists.txt."""
    needed = set()
    for name in sorted(os.listdir(root)):
        if SKIP_TOP.match(name) or not os.path.isdir(os.path.join(root, name)):
            continue
        needed.add(name + "/")
        if name in GROUPED:
            continue
        for folder, dirs, files in os.walk(os.path.join(root, name)):
            dirs[:] = [d for d in dirs if not d.startswith(".") and d != "__pycache__"]
            rel = os.path.relpath(folder, root).replace(os.sep, "/")
            if "CMakeLists.txt" in files and rel != name:
                needed.add(rel + "/")
    return needed


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    contributing = os.path.join(root, "CONTRIBUTING.md")
    try:
        with open(contributing, encoding="utf-8") as f:
            rows = table_paths(f.read())
    except OSError as e:
        print("CONTRIBUTING.md: cannot be read (%s)" % e.strerror)
        return 1
    problems = []
    named = set()
    for number, paths in rows:
        for path in paths:
            named.add(path if path.endswith("/") else path.rstrip("/"))
            on_disk = os.path.join(root, path.rstrip("/"))
            there = os.path.isdir(on_disk) if path.endswith("/") else os.path.isfile(on_disk)
            if not there:
                problems.append("CONTRIBUTING.md:%d: the row names %s, which is not in the tree" % (number, path))
    for folder in sorted(needed_folders(root)):
        top = folder.count("/") == 1
        covered = folder in named or (top and any(n.startswith(folder) for n in named))
        if not covered:
            problems.append("CONTRIBUTING.md: no row for the folder %s" % folder)
    if not rows:
        problems.append("CONTRIBUTING.md: no folder table under \"## Layout\"")
    for p in problems:
        print(p)
    if problems:
        print("folder check: %d problem(s)" % len(problems))
        return 1
    print("folder check: %d rows, no problem" % len(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
