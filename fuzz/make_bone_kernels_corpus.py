#!/usr/bin/python3
# Seeds of the bone_kernels harness: every tool and form (the operation byte is
# group + GROUPS x form; with source bit 6 the form of a bone panel kernel) on primitives and on object blocks, with node tables of
# a chain, a fork, a cycle and a shared child, bindings of small ids and of the
# odd values, and a tree from parent bytes. Run: /usr/bin/python3 make_bone_kernels_corpus.py
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, HERE)
from mesh_ops_corpus import CUBE, SPHERE, GRID, TORUS, args, pick  # noqa: E402

# Forms of each group, in the harness's order.
FORMS = [5, 7, 6, 9, 6, 6, 7, 3, 16, 11]
GROUPS = len(FORMS)
PANELS, PANEL_FORMS = 64, 21
OUT = os.path.join(HERE, "corpus", "bone_kernels")


def nodes(kind, count):
    """Node count byte, pivots, then (parent, child) link pairs."""
    out = bytearray([count - 1])
    for i in range(count):
        out += bytes([120 + i % 40, 120 + (i * 3) % 40, 120])
    if kind == "chain":
        pairs = [(i, i + 1) for i in range(count - 1)]
    elif kind == "fork":
        pairs = [(0, i) for i in range(1, count)]
    elif kind == "cycle":
        pairs = [(i, (i + 1) % count) for i in range(count)]
    else:  # a shared child and a self-link
        pairs = [(0, 1), (0, 2), (1, 3), (2, 3), (3, 3)] + [(i, i + 1) for i in range(3, count - 1)]
    pairs = pairs[:255]
    out += bytes([len(pairs) // 2 + len(pairs) % 2])
    if len(pairs) % 2:
        pairs.append(pairs[-1])
    for a, b in pairs:
        out += bytes([a, b])
    return bytes(out)


def binding(vertices, rng, odd):
    out = bytearray()
    for v in range(vertices):
        a = rng.randrange(0, 200) if not odd or v % 3 else 248 + v % 8
        out += bytes([a, rng.randrange(0, 200), rng.randrange(0, 256)])
    return bytes(out)


def tree(count):
    out = bytearray([count - 1])
    for i in range(count):
        out += bytes([120 + i, 120 + 2 * i, 120])
        if i:
            out += bytes([i - 1 if i % 3 else 0])
    return bytes(out)


def main():
    os.makedirs(OUT, exist_ok=True)
    rng = random.Random(74)
    shapes = [(pick(CUBE), 24), (pick(SPHERE, 2), 80), (pick(GRID, 3), 40), (pick(TORUS, 1), 120)]
    kinds = ["chain", "fork", "cycle", "shared"]
    n = 0
    for group in range(GROUPS):
        for form in range(FORMS[group]):
            op = group + GROUPS * form
            for variant in range(3):
                shape, verts = shapes[(form + variant) % len(shapes)]
                a = args(*[rng.randrange(0, 256) for _ in range(12)])
                head = bytes([op]) + a + bytes([0, shape, pick(SPHERE)])
                body = nodes(kinds[(form + variant) % 4], 3 + (form * 5 + variant * 7) % 20)
                body += binding(verts, rng, variant == 2) + tree(2 + (form + variant) % 17)
                with open(os.path.join(OUT, "op%03d_%d.bin" % (op, variant)), "wb") as f:
                    f.write(head + body)
                n += 1
    # The bone panels' kernels (source bit 6), the operation byte their form.
    for form in range(PANEL_FORMS):
        for variant in range(2):
            shape, verts = shapes[(form + variant) % len(shapes)]
            a = args(*[rng.randrange(0, 256) for _ in range(12)])
            head = bytes([form]) + a + bytes([PANELS, shape, pick(SPHERE)])
            body = nodes(kinds[(form + variant) % 4], 3 + (form * 5 + variant * 7) % 20)
            body += binding(verts, rng, variant == 1) + tree(2 + (form + variant) % 17)
            with open(os.path.join(OUT, "panel%02d_%d.bin" % (form, variant)), "wb") as f:
                f.write(head + body)
            n += 1
    print(n, "seeds in", OUT)


if __name__ == "__main__":
    main()
