#!/usr/bin/python3
"""Seeds of the builtin_args and rule_lines harnesses: fixed-seed random calls
of the built-ins (those of the modelling and mesh families with small int
bytes mostly), and rule texts with conditions, actions and tests.

Run: /usr/bin/python3 fuzz/make_builtin_args_corpus.py (writes fuzz/corpus/)."""
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(bytes(data))


def main():
    rng = random.Random(37)
    for i in range(40):
        calls = []
        for _ in range(rng.randint(1, 24)):
            calls += [rng.randrange(256), rng.randrange(256)]
            calls += [rng.randrange(256) for _ in range(6)]
        write("builtin_args", "calls_%02d" % i, calls)
    fam = random.Random(81)
    for i in range(40):
        calls = []
        for _ in range(fam.randint(4, 16)):
            calls += [fam.randrange(256), fam.randrange(256)]
            calls += [fam.randrange(128) if fam.random() < 0.8 else fam.randrange(128, 256) for _ in range(8)]
        write("builtin_args", "families_%02d" % i, calls)
    texts = [b"KEY NEAR : OPEN\n[start]\nINIT : CLOSE\n", b"a\r\nb\tc\r\n" + b"x" * 300 + b"\n",
             b"no colon\n: OPEN\n KEY  : JUMP\n", b""]
    for i in range(32):
        t = texts[i % len(texts)]
        t = t[: (len(t) // 4) * 4] or b""
        ops = []
        for _ in range(rng.randint(1, 40)):
            word = rng.choice([b"KEY", b"NEAR", b"OPEN", b"start", b"INIT", b"", b"x" * 39])
            ops += [rng.randrange(17), len(word)] + list(word) + [rng.randrange(256), rng.randrange(256),
                                                                  rng.randrange(256)]
        write("rule_lines", "rules_%02d" % i, [len(t) // 4] + list(t) + [min(len(ops), 255)] + ops)


if __name__ == "__main__":
    main()
