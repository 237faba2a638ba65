#!/usr/bin/python3
"""Seeds of the script_world_calls harness: every line of the family called in
turn (ten a file, the harness's list in order), then fixed-seed random calls,
each with random flags and argument bytes.

Run: /usr/bin/python3 fuzz/make_script_world_calls_corpus.py (writes fuzz/corpus/)."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
LINES = os.path.join(HERE, "..", "tests", "scriptapi", "world", "lines.txt")


def write(name, data):
    path = os.path.join(HERE, "corpus", "script_world_calls")
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(bytes(data))


def call(rng, index):
    return [index >> 8, index & 255, rng.randrange(256)] + [rng.randrange(256) for _ in range(12)]


def main():
    rng = random.Random(82)
    with open(LINES) as f:
        count = sum(1 for line in f if line.strip() and not line.startswith("#"))
    for first in range(0, count, 10):
        data = []
        for index in range(first, min(first + 10, count)):
            data += call(rng, index)
        write("lines_%03d" % first, data)
    for i in range(24):
        data = []
        for _ in range(rng.randint(1, 20)):
            data += call(rng, rng.randrange(65536))
        write("calls_%02d" % i, data)


if __name__ == "__main__":
    main()
