#!/usr/bin/env python3
"""Checks that every library links what it uses.

For each static library of the tree (as check_layers.py reads the CMake files),
every symbol it leaves undefined that one of our libraries defines must be
defined in the library itself or in a library it links (directly or through
what that links). A linker that takes archives in link order (GNU ld) fails on
a program where this does not hold; a linker that searches every archive
(mold) hides it. Symbols no library of ours defines come from the system or
from the program, and are left alone.

Usage: check_links.py ROOT BUILD   (ROOT: the repository; BUILD: a build folder)
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

DEFINED = set("TDBRVWiu")


def archives(build):
    found = {}
    for folder, dirs, files in os.walk(build):
        dirs[:] = [d for d in dirs if d != "CMakeFiles"]
        for name in files:
            if name.startswith("lib") and name.endswith(".a"):
                found.setdefault(name[3:-2], os.path.join(folder, name))
    return found


def symbols(path):
    """(defined, undefined) symbol names of an archive."""
    out = subprocess.run(["nm", "--format=posix", path], capture_output=True, text=True, check=True).stdout
    defined, undefined = set(), set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) < 2 or line.endswith(":"):
            continue
        name, kind = parts[0], parts[1]
        if kind == "U":
            undefined.add(name)
        elif kind in DEFINED or kind.upper() in DEFINED:
            defined.add(name)
    return defined, undefined - defined


def demangle(names):
    out = subprocess.run(["c++filt"], input="\n".join(names), capture_output=True, text=True, check=True).stdout
    return out.splitlines()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    root, build = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    targets = check_layers.read_targets(root)
    found = archives(build)
    libs = sorted(t.name for t in targets.values() if t.kind == "add_library" and t.name in found)
    if not libs:
        print("link check: no library of the tree is built in %s" % build)
        return 1
    table = {name: symbols(found[name]) for name in libs}
    owner = {}
    for name in libs:
        for s in table[name][0]:
            owner.setdefault(s, set()).add(name)
    problems = []
    for name in libs:
        reach = check_layers.closure(targets, name) | {name}
        missing = {}
        for s in table[name][1]:
            where = owner.get(s)
            if where and not (where & reach):
                missing.setdefault(" or ".join(sorted(where)), []).append(s)
        for where, names in sorted(missing.items()):
            shown = demangle(sorted(names)[:5])
            more = " and %d more" % (len(names) - 5) if len(names) > 5 else ""
            problems.append("%s uses %s of %s, which it does not link%s" %
                            (name, ", ".join(shown), where, more))
    for p in problems:
        print(p)
    if problems:
        print("link check: %d problem(s)" % len(problems))
        return 1
    print("link check: %d libraries, every symbol they use is linked" % len(libs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
