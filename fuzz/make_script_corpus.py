#!/usr/bin/python3
# Makes the seed corpora of the script harnesses: script texts for script_read,
# plain and packed text files for script_textfile (packed with python's zlib
# module), keyword-group files for script_keywords.
import os
import struct
import zlib

here = os.path.dirname(os.path.abspath(__file__))


def folder(name):
    path = os.path.join(here, "corpus", name)
    os.makedirs(path, exist_ok=True)
    return path


def write(path, name, data):
    with open(os.path.join(path, name), "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


scripts = {
    "entries": "int g = 3;\nfloat f[3] = {1, 2*3, 7/2};\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\ng++;\n}\nvoid CLOSE()\n{\n}\n",
    "blocks": "void f(int a, float b)\n{\nint i;\nfor (i=0;i<10;i+=2)\n{\nif (a<b) a=1;\nelse\n{\nwhile (a<3) a++;\n}\n}\n"
              "switch (a)\n{\ncase 'A':\n b=2;\n break;\n}\nreturn a*f(a-1);\n}\n",
    "nested_else": "void g()\n{\nif (a<1)\n if (b<1)\n  x=1;\nelse\n  x=2;\n} else {\n}\n}\n",
    "structs": "struct P\n{\nint k;\nvector v;\nchar t[5];\nfloat a[3];\n}\nstruct Q\n{\nP p;\npixel px;\n}\n"
               "struct Q qs[2];\nvoid h()\n{\nstruct P loc[3];\nP.k = 1;\n}\n",
    "defines": "#define N 4\n#class C 7\nint a[N];\nvoid LOOP()\n{\nC.go(1);\nCf.size();\na[N-1] = N;\n}\n",
    "define_runs": "#define A B+1\n#define B C*2\n\n// B and \"A\"\n#define C 3\n#define A 9\nint x = A + B;\n"
                   "#define S \"A B\"\nstring s = S;\n#define K 5\nvoid f()\n{\nK.go();\n#define K 6\n}\nint k = K;\n",
    "includes": "#include \"lib.h\"\n#include \"self.h\"\n#include \"missing.h\"\n#include \"input.h\"\nint after;\n",
    "declarations": "void d()\n{\nint a[auto] = {4, 5, 6};\nint b, c = 3, e;\nstring s = \"x\"\n \"y\";\nchar buf[8] = {'a', 66};\n"
                    "vector v = {1, 2, 3};\nfloat *p;\nint z[2] = {1, 2, 3};\nhash h;\n}\n",
    "errors": "void e()\n{\nx = (1;\nprint(\"a);\nelse y=1;\nfor (i=0;i<3;i=i+1) x++;\n}\nvoid ff(long q)\n{\n}\n",
    "parallel": "parallel worker()\n{\nreturn 1;\n}\nPoint pf()\n{\n}\nint s = sizeof x;\n",
}
path = folder("script_read")
for name, text in scripts.items():
    write(path, name, text)


def raw(data):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def wave(s):
    n = len(s)
    e = bytearray(s)
    for i in range(2, n):
        e[i] = (s[i] - s[i - 2]) & 255
    h = n // 2
    d = bytearray(n)
    for k in range(h):
        d[k] = e[2 * k]
        d[h + k] = e[2 * k + 1]
    if n % 2:
        d[n - 1] = e[n - 1]
    return bytes(d)


text = scripts["blocks"].replace("\n", "\r\n").encode()
path = folder("script_textfile")
write(path, "plain", text)
write(path, "zzz", b"zzz\0" + struct.pack("<II", len(text), len(raw(text))) + raw(text))
write(path, "zzw", b"zzw\0" + struct.pack("<II", len(text), len(raw(wave(text)))) + raw(wave(text)))
write(path, "zzz_long_claim", b"zzz\0" + struct.pack("<II", 100000, len(raw(text))) + raw(text))
write(path, "zzw_short", b"zzw\0" + struct.pack("<II", 50, 4000) + raw(text)[:20])
write(path, "quotes", b"N.move(a);\r\n\"N\r\nNf.x()N_a N\r\n")

groups = {
    "style": "# font style\r\nDATA\r\n{\r\n NAME = \"Sans\"\r\n SIZE = 12\r\n REGION=(1,2),(3,4)\r\n BODY:1\r\n {\r\n"
             "  COLOR=(0.5,0.25,1,1)\r\n  BOLD=1\r\n  LIST=1,2,3\r\n  FOUR=(1,2,3,4)\r\n }\r\n}\r\nOUTLINE {\r\nSIZE=3\r\n}\r\n",
    "hostile": "DATA\r\n{\r\n BODY:99999\r\n {\r\n BOLD=1\r\n }\r\n BODY:-5\r\n {\r\n BOLD=2\r\n }\r\n LIST=" +
               ",".join(str(i) for i in range(80)) + "\r\n NAME=\"x\r\n}\r\n",
    "unclosed": "DATA { # }\r\nSIZE=1\r\nBODY\r\n",
}
path = folder("script_keywords")
for name, text in groups.items():
    write(path, name, text)
data = groups["style"].encode()
write(path, "style_zzz", b"zzz\0" + struct.pack("<II", len(data), len(raw(data))) + raw(data))
