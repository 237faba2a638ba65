#!/usr/bin/python3
# Seeds of the bone_panels harness: every command value of both panels on a
# scene whose first object has a tree (with a second object and tree) and on one
# whose first object has temporary nodes, and a few runs of several commands.
# Run: /usr/bin/python3 make_bone_panels_corpus.py
import os
import random
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from mesh_ops_corpus import CUBE, SPHERE, GRID, args, pick  # noqa: E402
from make_bone_kernels_corpus import binding, nodes, tree  # noqa: E402

OUT = os.path.join(HERE, "corpus", "bone_panels")


def values(name):
    """The harness's table of command values."""
    text = open(os.path.join(HERE, "bone_panels.cpp")).read()
    body = re.search(r"const unsigned int %s\[\] = \{([^}]*)\}" % name, text).group(1)
    return [int(v) for v in re.findall(r"\d+", body)]


def state(rng, flags, key, start, end, held):
    """Sixteen editor bytes: flags, focus, pivots, temp node, key, range, Ang, Frms, x10, keys, play, banks, links."""
    return bytes([flags, 0x10, 1, 0, 1, key, start, end, 30, 24, 0, held, 1, 0b0011, 0, 0])


def command(panel, index):
    return bytes([(panel << 7) | (index >> 8), index & 255])


def seed(rng, layout, cmds, held=0, flags=0, shape=(pick(CUBE), 24)):
    a = args(*([layout] + [rng.randrange(0, 256) for _ in range(11)]))
    head = bytes([0]) + a + bytes([0, shape[0], pick(CUBE)])
    body = nodes("chain" if layout & 1 == 0 else "fork", 6)
    body += binding(shape[1], rng, False) + binding(24, rng, False)
    body += tree(7) + tree(4)
    body += state(rng, flags, 20, 10, 40, held)
    for panel, index in cmds:
        body += command(panel, index)
    return head + body


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(75)
    edit, props = values("kEditValues"), values("kPropsValues")
    n = 0
    for panel, table in ((0, edit), (1, props)):
        for i in range(len(table)):
            for layout, name in ((1 | 4 | 8, "tree"), (4, "nodes")):
                flags = 0x40 if i % 3 == 0 else 0x80 if i % 3 == 1 else 0
                data = seed(rng, layout, [(panel, i)], held=i % 32, flags=flags)
                with open(os.path.join(OUT, "p%d_%03d_%s.bin" % (panel, i, name)), "wb") as f:
                    f.write(data)
                n += 1
    # Runs of several commands, some in multiple selection or added mode.
    for run in range(24):
        cmds = [(rng.randrange(2), rng.randrange(len(edit))) for _ in range(4 + run % 28)]
        cmds = [(p, i % (len(props) if p else len(edit))) for p, i in cmds]
        flags = (0x10 if run % 5 == 0 else 0) | (0x20 if run % 7 == 0 else 0) | (0x40 if run % 2 else 0)
        data = seed(rng, [1 | 4 | 8, 4, 3, 1][run % 4], cmds, held=run, flags=flags,
                    shape=[(pick(CUBE), 24), (pick(SPHERE, 2), 80), (pick(GRID, 3), 40)][run % 3])
        with open(os.path.join(OUT, "run%02d.bin" % run), "wb") as f:
            f.write(data)
        n += 1
    print(n, "seeds in", OUT)


if __name__ == "__main__":
    main()
