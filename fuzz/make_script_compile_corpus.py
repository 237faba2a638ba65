#!/usr/bin/python3
# Makes the seed corpus of the script_compile harness. A first byte that is
# even marks a script text (the whole-program fixtures of the run tests and a
# few texts that reach the compiler's refusals); an odd first byte marks bytes
# that drive the program generator.
import os
import random

here = os.path.dirname(os.path.abspath(__file__))
fixtures = os.path.join(here, "..", "tests", "fixtures", "scripts")
out = os.path.join(here, "corpus", "script_compile")
os.makedirs(out, exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


for name in sorted(os.listdir(fixtures)):
    if name.endswith(".script"):
        with open(os.path.join(fixtures, name), "rb") as f:
            write("text_" + name[:-7], b"\x00" + f.read())

texts = {
    "operators": "void LOOP()\n{\nint a;\nfloat f;\nint t[4];\na++;\na -= 2;\na *= 3;\nf /= 2;\nt[a%4] = 2*-3;\n"
                 "f = sqrt(abs(f))+sin(f)*cosq(f)/atan(1.5);\na = 7/2*3%5;\n}\n",
    "conditions": "void LOOP()\n{\nint a;\nint b;\nfloat x;\nif ((a<b)&&(b>1)||!a)\n{\na=1;\n}\nelse\n{\nb=2;\n}\n"
                  "while (x==a&&b!=2)\n{\nx=x+1;\n}\nif (a)\n{\n}\n}\n",
    "loops": "void LOOP()\n{\nint i;\nint n;\nfloat m;\nfor (i=0;i<n;i+=12)\n{\nbreak;\n}\nfor (i=n;i<n;i--)\n{\n}\n"
             "for (i=0;i<=m;i++)\n{\nswitch (i)\n{\ncase 1:\nbreak;\ncase 2:\n}\n}\n}\n",
    "nested": "void LOOP()\n{\nint i;\n" + "while (i<1)\n{\n" * 17 + "i++;\n" + "}\n" * 17 + "}\n",
    "refused": "struct P\n{\nint k;\n}\nvoid LOOP()\n{\nstruct P p;\nvector v;\nhash h;\nstring s;\n"
               "v.Init(1,2,3);\nh.Poke(1,2,3);\nstrcpy(s,\"a\");\np = p;\nunknown(1);\n}\n",
    "calls": "int f(int a, float b)\n{\nreturn f(a-1, b)+1;\n}\nvoid g(string s, vector v)\n{\n}\n"
             "void LOOP()\n{\nstring s;\nvector v;\nf(1);\ng(s, v);\ng(\"x\", v+v);\nf(f(1,2),f(3,4));\n}\n",
    "long": "void LOOP()\n{\nint a;\na = " + "+".join(["(a*a-a/3)"] * 20) + ";\n}\n",
}
for name, text in texts.items():
    write("text_" + name, b"\x00" + text.encode())

rng = random.Random(31)
for k in range(8):
    write("generated_%d" % k, bytes([1]) + bytes(rng.randrange(256) for _ in range(64 + 32 * k)))
