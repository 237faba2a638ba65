#!/usr/bin/env python3
"""Checks that the folders stay layered.

Reads every CMakeLists.txt of the tree (build folders left out): each library or
program, its sources and what it links. Fails, naming the file and line, when a
source includes a header of a library that its own target does not link
(directly or through what that links), when the links form a cycle, or when a
library outside editor/ links an editor library (glimpse and the libraries below
the editor never reach up into it; the shells that host the text editors and
the toolkit are the exception, listed in HOSTS).

Usage: check_layers.py [ROOT]   (ROOT: the repository, default the parent of tools/)
"""
import os
import re
import sys

# Folders whose CMake files and sources are not part of the layering.
SKIP_DIRS = {"build", ".git", "fuzz/work"}
# Editor libraries that lower folders may link: the in-view toolkit and text
# editors, which both programs' shells host.
EDITOR_SHARED = {"edittext"}
# The script built-in families: one library each in a folder under scriptapi/,
# above the base library scriptapi. A family links the base and lower
# libraries, never another family; the base links none of them.
SCRIPT_FAMILIES = {"scriptapi/objects": "scriptobjects", "scriptapi/modelling": "scriptmodelling",
                   "scriptapi/meshes": "scriptmeshes", "scriptapi/world": "scriptworld",
                   "scriptapi/physics": "scriptphysics", "scriptapi/physics/collision": "scriptcollision",
                   "scriptapi/data": "scriptdata",
                   "scriptapi/media": "scriptmedia", "scriptapi/strokes": "scriptstrokes"}

COMMAND = re.compile(r"\b(add_library|add_executable|target_link_libraries|target_sources|velmora_add_test|"
                     r"velmora_add_fuzzer)\s*\(", re.I)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def strip_comments(text):
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def commands(text):
    """Yields (name, arguments) of the commands the check reads, in order."""
    text = strip_comments(text)
    for m in COMMAND.finditer(text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            if text[i] == "(":
                depth += 1
            elif text[i] == ")":
                depth -= 1
            i += 1
        args = text[m.end():i - 1].replace("\n", " ").split()
        yield m.group(1).lower(), args


KEYWORDS = {"STATIC", "SHARED", "OBJECT", "INTERFACE", "PUBLIC", "PRIVATE", "EXCLUDE_FROM_ALL", "WIN32",
            "MACOSX_BUNDLE", "IMPORTED", "GLOBAL", "ALIAS"}


class Target:
    def __init__(self, name, folder, kind):
        self.name, self.folder, self.kind = name, folder, kind
        self.sources = []  # paths relative to the root
        self.links = set()


def read_targets(root):
    targets = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel
        dirs[:] = [d for d in dirs if os.path.join(rel, d) not in SKIP_DIRS and d not in SKIP_DIRS]
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8") as f:
            text = f.read()
        for name, args in commands(text):
            if not args or "$" in args[0]:
                continue
            if name in ("add_library", "add_executable"):
                # An object library (a unit compiled once for several programs) owns
                # no headers.
                kind = "object" if name == "add_library" and args[1:2] == ["OBJECT"] else name
                t = targets.setdefault(args[0], Target(args[0], rel, kind))
                t.folder, t.kind = rel, kind
                add_sources(t, rel, args[1:], root)
            elif name == "target_sources" and args[0] in targets:
                add_sources(targets[args[0]], rel, args[1:], root)
            elif name in ("velmora_add_test", "velmora_add_fuzzer"):
                # velmora_add_test(NAME SOURCES files... LIBS libs...); the fuzzer's
                # source is NAME.cpp.
                target = args[0] if name == "velmora_add_test" else "fuzz_" + args[0]
                t = targets.setdefault(target, Target(target, rel, "add_executable"))
                t.folder, t.kind = rel, "add_executable"
                part, sources = None, ([args[0] + ".cpp"] if name == "velmora_add_fuzzer" else [])
                for a in args[1:]:
                    if a in ("SOURCES", "LIBS"):
                        part = a
                    elif part == "SOURCES":
                        sources.append(a)
                    elif part == "LIBS" and a not in KEYWORDS and "::" not in a and "$" not in a:
                        t.links.add(a)
                add_sources(t, rel, sources, root)
            elif name == "target_link_libraries":
                t = targets.setdefault(args[0], Target(args[0], rel, "unknown"))
                t.links.update(a for a in args[1:] if a not in KEYWORDS and "::" not in a and "$" not in a)
    return targets


def add_sources(target, folder, args, root):
    for a in args:
        if a in KEYWORDS or "$" in a:
            continue
        path = os.path.normpath(os.path.join(folder, a))
        if os.path.isfile(os.path.join(root, path)):
            target.sources.append(path)


def owners(targets, root):
    """Maps each header to the libraries of the nearest folder above it that holds one."""
    by_folder = {}
    for t in targets.values():
        if t.kind == "add_library":
            by_folder.setdefault(t.folder, set()).add(t.name)
    # A folder's libraries own its sources' headers: where a folder holds several,
    # the library listing a source of the same stem owns the header.
    stems = {}
    for t in targets.values():
        if t.kind == "add_library":
            for s in t.sources:
                stems.setdefault(os.path.splitext(s)[0], set()).add(t.name)

    def owner(header):
        stem = os.path.splitext(header)[0]
        if stem in stems:
            return stems[stem]
        folder = os.path.dirname(header)
        while True:
            if folder in by_folder:
                return by_folder[folder]
            if not folder:
                return None
            folder = os.path.dirname(folder)

    return owner


def closure(targets, name, seen=None):
    seen = set() if seen is None else seen
    for l in targets[name].links if name in targets else ():
        if l not in seen:
            seen.add(l)
            closure(targets, l, seen)
    return seen


def cycles(targets):
    """The first cycle of the link graph found, as a list of names, or None."""
    state = {}

    def visit(n, path):
        state[n] = 1
        for l in sorted(targets[n].links if n in targets else ()):
            if l not in targets:
                continue
            if state.get(l) == 1:
                return path[path.index(l):] + [l]
            if l not in state:
                found = visit(l, path + [l])
                if found:
                    return found
        state[n] = 2
        return None

    for n in sorted(targets):
        if n not in state:
            found = visit(n, [n])
            if found:
                return found
    return None


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    targets = read_targets(root)
    owner = owners(targets, root)
    problems = []
    cycle = cycles(targets)
    if cycle:
        problems.append("link cycle: " + " -> ".join(cycle))
    editor_libs = {t.name for t in targets.values() if t.kind == "add_library" and
                   (t.folder == "editor" or t.folder.startswith("editor/"))}
    families = set(SCRIPT_FAMILIES.values())
    for folder, name in sorted(SCRIPT_FAMILIES.items()):
        t = targets.get(name)
        if t and t.kind == "add_library":
            if t.folder != folder:
                problems.append("%s/CMakeLists.txt: the family library %s belongs in %s" % (t.folder, name, folder))
            if "scriptapi" not in t.links:
                problems.append("%s/CMakeLists.txt: the family library %s does not link scriptapi" % (t.folder, name))
    for t in sorted(targets.values(), key=lambda t: t.name):
        if t.kind == "add_library" and (t.name in families or t.name == "scriptapi"):
            for l in sorted(t.links & (families - {t.name})):
                problems.append("%s/CMakeLists.txt: %s links the script family library %s" % (t.folder, t.name, l))
    for t in sorted(targets.values(), key=lambda t: t.name):
        inside_editor = t.folder == "editor" or t.folder.startswith("editor/")
        if not inside_editor and t.folder.split("/")[0] not in ("tests", "bench", "fuzz"):
            for l in sorted(t.links & (editor_libs - EDITOR_SHARED)):
                problems.append("%s/CMakeLists.txt: %s links the editor library %s" % (t.folder, t.name, l))
        reach = closure(targets, t.name) | {t.name}
        for source in sorted(set(t.sources)):
            with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    header = os.path.normpath(m.group(1))
                    if not os.path.isfile(os.path.join(root, header)):
                        continue  # a header beside the source, or a generated one
                    libs = owner(header)
                    if libs and not (libs & reach):
                        problems.append("%s:%d: %s (%s) includes %s of %s, which it does not link" %
                                        (source, number, t.name, t.folder, header, "/".join(sorted(libs))))
    # Headers: each is checked against the library that owns it.
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        rel = "" if rel == "." else rel
        dirs[:] = [d for d in dirs if os.path.join(rel, d) not in SKIP_DIRS and d not in SKIP_DIRS]
        if rel.split("/")[0] in ("tests", "bench", "fuzz", ""):
            continue
        for name in files:
            if not name.endswith(".h"):
                continue
            header = os.path.join(rel, name)
            libs = owner(header)
            if not libs:
                continue
            reach = set(libs)
            for l in libs:
                reach |= closure(targets, l)
            with open(os.path.join(root, header), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    included = os.path.normpath(m.group(1))
                    if not os.path.isfile(os.path.join(root, included)):
                        continue
                    other = owner(included)
                    if other and not (other & reach):
                        problems.append("%s:%d: %s includes %s of %s, which %s does not link" %
                                        (header, number, header, included, "/".join(sorted(other)),
                                         "/".join(sorted(libs))))
    for p in problems:
        print(p)
    if problems:
        print("layering check: %d problem(s)" % len(problems))
        return 1
    print("layering check: %d targets, no problem" % len(targets))
    return 0


if __name__ == "__main__":
    sys.exit(main())
