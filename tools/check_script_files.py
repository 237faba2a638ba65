#!/usr/bin/env python3
"""Checks that script built-ins reach files only through the path check.

Reads the sources of the script built-ins (scriptapi/, the script sources of
net/, mesh/volumes/scene/ and editor/prog/) and fails, naming the file and line,
on a call of a file-name or folder operation (fopen, open, openat, opendir,
mkdir, unlink, rename, remove, stat, access, OpenRegularFile, ReadWholeFile,
CFileReplace, the image readers that take a file name, LoadSnd, AddMusic,
OGG_Play, PreLoadImport) outside foundation/scriptfiles and the places listed
in ALLOWED with their reason. A listed place that no longer calls one fails
too, so that the list only shrinks.

Usage: check_script_files.py [ROOT]   (ROOT: the repository, default the parent of tools/)
"""
import os
import re
import sys

FOLDERS = ["scriptapi", "mesh/volumes/scene", "editor/prog"]
NET_SCRIPT = re.compile(r"^net/netscript[^/]*\.cpp$")
CALL = re.compile(r"(?<![\w.>:])(fopen|open|openat|opendir|mkdir|unlink|rename|remove|stat|access|OpenRegularFile|"
                  r"ReadWholeFile|CFileReplace|LoadSnd|AddMusic|OGG_Play|PreLoadImport|ReadPngFile|"
                  r"READ_(?!\w*MEM)\w+)\s*\(")
# file -> names it may still call, with the reason.
ALLOWED = {
    # Writes the user's FBX export folder by descriptors, below the user data folder's own text.
    "scriptapi/world/fbxexport.cpp": {"open", "openat"},
    # The effect file the editor's own dialog names, not a script.
    "scriptapi/script_render.cpp": {"OpenRegularFile"},
    # The volume files of the volume editor, which scripts reach through volumLoad's checked bytes.
    "mesh/volumes/scene/erl.cpp": {"fopen", "rename", "remove"},
    # The memory overloads of READ_JPEG2000 (checked bytes, never a name).
    "scriptapi/media/images.cpp": {"READ_JPEG2000"},
    "scriptapi/media/detail.cpp": {"READ_JPEG2000"},
}


def strip(line):
    """The line without its comment and string literals."""
    line = re.sub(r'"(\\.|[^"\\])*"', '""', line)
    line = re.sub(r"'(\\.|[^'\\])*'", "''", line)
    return line.split("//", 1)[0]


def sources(root):
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs[:] = [d for d in dirs if d not in ("build", ".git")]
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    yield os.path.relpath(os.path.join(base, name), root)
    net = os.path.join(root, "net")
    if os.path.isdir(net):
        for name in sorted(os.listdir(net)):
            if NET_SCRIPT.match("net/" + name):
                yield "net/" + name


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems, used = [], {}
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            comment = False
            for number, line in enumerate(f, 1):
                if comment:
                    if "*/" not in line:
                        continue
                    line, comment = line.split("*/", 1)[1], False
                if "/*" in line and "*/" not in line.split("/*", 1)[1]:
                    line, comment = line.split("/*", 1)[0], True
                for m in CALL.finditer(strip(line)):
                    name = m.group(1)
                    if name in ALLOWED.get(path, set()):
                        used.setdefault(path, set()).add(name)
                        continue
                    problems.append("%s:%d: %s( outside the path check (foundation/scriptfiles.h)" %
                                    (path, number, name))
    for path, names in sorted(ALLOWED.items()):
        for name in sorted(names - used.get(path, set())):
            problems.append("%s: listed for %s( but calls none: take it off the list" % (path, name))
    for p in problems:
        print(p)
    if problems:
        return 1
    print("script files check: no problem")
    return 0


if __name__ == "__main__":
    sys.exit(main())
