#!/usr/bin/python3
# Seeds of the bone_tree harness: a selector byte (0: oldest scene layout,
# 1 to 6: versions 1001 to 1006, 7: the memory form) and a record built with
# python's struct by tests/fixtures/make_bone_trees.py, small ones only.
# Run: /usr/bin/python3 make_bone_tree_corpus.py
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import make_bone_trees  # noqa: E402

OUT = os.path.join(HERE, "corpus", "bone_tree")


def write(name, selector, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([selector]) + data)


def main():
    os.makedirs(OUT, exist_ok=True)
    record = make_bone_trees.record
    write("v1001_one.bin", 1, record(1001, [[]], []))
    write("v1001_chain.bin", 1, record(1001, [[1], []], []))
    write("v1002_one.bin", 2, record(1002, [[]], []))
    write("v1004_one.bin", 4, record(1004, [[]], ["hips"]))
    write("v1006_empty.bin", 6, record(1006, [], []))
    write("memory_empty.bin", 7, record(1006, [], []))
    write("oldest_empty.bin", 0, record(1003, [], []))
    # Bone 0 lists its child twice; the second copy is dropped.
    twice = bytearray(record(1001, [[1], []], []))
    links = 32 + 2 * (12 + 12 + 16)
    struct.pack_into("<iiii", twice, links, 2, -1, 1, 1)
    write("v1001_twice.bin", 1, bytes(twice))


if __name__ == "__main__":
    main()
