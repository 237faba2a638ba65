#!/usr/bin/python3
# Seeds of the interface-file fuzz harness (fuzz/ui_file.cpp): the editor's own
# interface file cut at its controllers, with the classes renamed to the two
# the harness registers (Tools, which has a toolbar, and Any) and the outlets
# to a, b and c, and the test fixture the same way.
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "ui_file")
os.makedirs(OUT, exist_ok=True)
ROOT = os.path.join(HERE, "..")


def renamed(text):
    count = [0]

    def controller(m):
        count[0] += 1
        return b"controller %s %s" % (b"Tools" if count[0] % 2 else b"Any", b"abc"[count[0] % 3:][:1])

    text = re.sub(rb"^delegate \S+", b"delegate Any", text, flags=re.M)
    return re.sub(rb"^controller \S+ \S+", controller, text, flags=re.M)


seeds = {"fixture": renamed(open(os.path.join(ROOT, "tests", "fixtures", "kit", "test.ui"), "rb").read())}
whole = renamed(open(os.path.join(ROOT, "editor", "bundle", "Velmora.ui"), "rb").read())
blocks = re.split(rb"\n(?=controller )", whole)
head = blocks[0]
for i, block in enumerate(blocks[1:]):
    seed = head + b"\n" + block + b"\n"
    if len(seed) <= 4096:
        seeds["editor_%02d" % i] = seed
seeds["malformed"] = b"delegate Any\ncontroller Tools a\nwindow \"T\" 0 0 10\ncontrol button b 0 0 1 1 \"\\\"\" act\n"
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(len(seeds), "seeds")
