#!/usr/bin/python3
"""Fails unless the script of script_dialogs_scene.py, which the editor plays
under Xvfb, calls every built-in of the interface families: each line of
tests/scriptapi/media/lines.txt whose function the family headers below
declare, by its name with its number of arguments (two lines of one name
differ by their counts), outside comments and string literals.
  script_dialogs_lines.py SOURCE_ROOT"""
import os
import re
import sys

# The families the scene works: dialogs and their controls, menus, the
# toolbar, message boxes with the memory and path built-ins, texts, the mouse,
# immediate mode, random, clipboard and time, progress.
HEADERS = ("windowing", "controls", "menus", "toolbar", "messagebox", "memory", "text", "mouse", "immediate",
           "clipboard", "progress")


def arguments(text, start):
    """The number of arguments of the call whose "(" is at start, strings
    skipped; None when the parenthesis does not close."""
    depth, count, empty, i = 0, 0, True, start
    while i < len(text):
        c = text[i]
        if c == '"':
            i = text.index('"', i + 1)
            empty = False
        elif c == "(":
            depth += 1
            if depth > 1:
                empty = False
        elif c == ")":
            depth -= 1
            if depth == 0:
                return 0 if empty else count + 1
        elif c == "," and depth == 1:
            count += 1
        elif not c.isspace():
            empty = False
        i += 1
    return None


def calls(script):
    """{(name, argument count)} of the calls in a script, comments dropped and
    the insides of string literals blanked."""
    script = re.sub(r"//[^\n]*", "", script)
    script = re.sub(r'"[^"\n]*"', '""', script)
    found = set()
    for m in re.finditer(r"\b([A-Za-z_]\w*)\s*\(", script):
        n = arguments(script, m.end() - 1)
        if n is not None:
            found.add((m.group(1), n))
    return found


def family_lines(root):
    """(entry, name, argument count, signature) of the lines of lines.txt
    bound to functions of the family headers."""
    declared = set()
    for name in HEADERS:
        with open(os.path.join(root, "scriptapi", "media", name + ".h")) as f:
            declared |= set(re.findall(r"\b(script_\w+)\s*\(", f.read()))
    with open(os.path.join(root, "script", "registry_functions.def")) as f:
        rows = {int(m.group(1)): (m.group(2), m.group(3))
                for m in re.finditer(r'REG_FN\((\d+),\s*\w+,\s*"([^"]*)",\s*(\w+),', f.read())}
    with open(os.path.join(root, "tests", "scriptapi", "media", "lines.txt")) as f:
        entries = [int(line) for line in f if line.strip() and not line.startswith("#")]
    out = []
    for entry in entries:
        signature, function = rows[entry]
        if function not in declared:
            continue
        m = re.match(r"\s*\w+[\s*]+(\w+)\s*\((.*)\)\s*$", signature)
        params = m.group(2).strip()
        out.append((entry, m.group(1), 0 if params in ("", "void") else params.count(",") + 1, signature))
    return out


def main():
    root = sys.argv[1]
    sys.path.insert(0, os.path.join(root, "tests", "programs"))
    sys.path.insert(0, os.path.join(root, "tests", "fixtures"))
    import script_dialogs_scene  # noqa: E402

    made = calls(script_dialogs_scene.SCRIPT)
    lines = family_lines(root)
    missing = [(e, s) for e, name, n, s in lines if (name, n) not in made]
    if not lines:
        print("no line of the families in lines.txt")
        return 1
    for entry, signature in missing:
        print("line %d, %s, is not called by the scene" % (entry, signature))
    if missing:
        return 1
    print("the scene calls all %d lines of the families" % len(lines))
    return 0


if __name__ == "__main__":
    sys.exit(main())
