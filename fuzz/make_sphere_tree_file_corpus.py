#!/usr/bin/python3
# Seeds of the sphere-tree file harness: "BALLSv1" files (header, node count,
# levels, then 56 bytes a node: centre, radius, three 16-bit children, a level
# byte and 33 reserved bytes), valid ones and a few just off.
# Run: /usr/bin/python3 make_sphere_tree_file_corpus.py
import os
import random
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = os.path.join(HERE, "corpus", "sphere_tree_file")


def node(c, r, children=(-1, -1, -1), level=1):
    b = struct.pack("<4f3hb", c[0], c[1], c[2], r, *children, level)
    return b + b"\0" * (56 - len(b))


def tree(nodes, levels):
    return b"BALLSv1\0" + struct.pack("<ii", len(nodes), levels) + b"".join(nodes)


def seed(name, data):
    os.makedirs(FOLDER, exist_ok=True)
    with open(os.path.join(FOLDER, name), "wb") as f:
        f.write(data)


def binary(n, rng):
    """n leaves merged pairwise, parents after their children."""
    nodes, level = [], []
    for _ in range(n):
        c = (rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3))
        nodes.append([c, rng.uniform(0.2, 1.0), (-1, -1, -1), 1])
        level.append(len(nodes) - 1)
    depth = 2
    while len(level) > 1:
        nxt = []
        for i in range(0, len(level), 2):
            kids = level[i:i + 2]
            cs = [nodes[k][0] for k in kids]
            c = tuple(sum(v) / len(cs) for v in zip(*cs))
            r = max(sum((a - b) ** 2 for a, b in zip(nodes[k][0], c)) ** 0.5 + nodes[k][1] for k in kids)
            nodes.append([c, r, tuple(kids + [-1] * (3 - len(kids))), depth])
            nxt.append(len(nodes) - 1)
        level = nxt
        depth += 1
    nodes[-1][3] = depth
    return tree([node(*x) for x in nodes], depth)


rng = random.Random(19)
seed("one_leaf", tree([node((0, 0, 0), 1, level=-1)], 2))
seed("pair", tree([node((-1, 0, 0), 1), node((1, 0, 0), 1), node((0, 0, 0), 2, (0, 1, -1), 2)], 2))
seed("triple", tree([node((0, 0, 0), 1), node((2, 0, 0), 1), node((0, 2, 0), 1),
                     node((0.7, 0.7, 0), 2.5, (0, 1, 2), 2)], 2))
seed("binary_8", binary(8, rng))
seed("binary_32", binary(32, rng))
seed("chain_30", tree([node((0, 0, 0), 1, ((i - 1) if i else -1, -1, -1), 1 if i == 0 else 10)
                       for i in range(30)], 30))
seed("zero_radius", tree([node((0, 0, 0), 0), node((1, 0, 0), -1), node((0, 0, 0), 0, (0, 1, -1), 2)], 2))
seed("huge_values", tree([node((1e30, -1e30, 0), 1e30), node((0, 0, 0), float("inf"), (0, -1, -1), 2)], 2))
seed("nan_centre", tree([node((float("nan"), 0, 0), 1), node((0, 0, 0), 2, (0, -1, -1), 2)], 2))
seed("short_by_one", tree([node((0, 0, 0), 1)], 1)[:-1])
seed("header_only", b"BALLSv1\0" + struct.pack("<ii", 1, 1))
