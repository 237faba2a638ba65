#!/usr/bin/env python3
"""Seeds of the native-code fuzzer: script texts compiled natively (first
byte 0), generator inputs run by tree walk and natively (odd) and picks of
statement shapes run alike (2)."""
import os
import random

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "script_native")
os.makedirs(out, exist_ok=True)

texts = {
    "text_arith": "int i;\nint j;\nfloat x;\nfloat y;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\ni = 7;\nj = 0;\n"
                  "x = i / j;\ni = i % 3 + j * 2 - 1;\ny = x * 0.5 - i / 4.0;\ni += 3;\nx -= y;\n}\n"
                  "void CLOSE()\n{\n}\n",
    "text_arrays": "int t[4];\nfloat u[3];\nint r;\nfloat x;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nint i = 5;\n"
                   "r = t[i - 2] + t[i];\nx = u[i % 3] * 2 + TAB[1];\nr += t[0 - 1];\n}\nvoid CLOSE()\n{\n}\n",
    "text_loop": "float s;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nint i;\nint n;\nn = 100;\nfor (i=0;i<n;i++)\n{\n"
                 "s = s * 0.999 + 1.5;\nn = n - 1;\n}\n}\nvoid CLOSE()\n{\n}\n",
    "text_math": "float x;\nfloat y;\nint i;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\ni = 2;\nx = sinp(i) + cosp(x + 1) * tan(0.5);\n"
                 "y = sqrt(abs(x - 3)) + tan(i) - sinp(0 - 1.5);\ni = cosp(y) * 1000;\n}\nvoid CLOSE()\n{\n}\n",
    "text_targets": "int r;\nvector w;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nchar a[8];\nint i = 2;\nint k = 16777217;\n"
                    "float x = 1.5;\na[i] = x * 40 + 5;\na[i + 1] += x * 2;\nr += k % 7;\nr -= i % 0;\n"
                    "w.Init(1,2,3);\nr = setPos(w, x) + a[i];\na[9] = x;\n}\nvoid CLOSE()\n{\n}\n",
    "text_indexed": "struct P\n{\nint n;\nfloat w;\n}\nstruct P p[2];\nfloat u[3];\nfloat x;\nvoid OPEN()\n{\n}\n"
                    "void LOOP()\n{\nchar a[8];\nint i = 1;\nint k = 300;\nx = (x * 2 + u[i + 1]) * p[i].w - u[i];\n"
                    "a[i + 1] = k;\na[i * 2] -= x * 3;\na[i - 2] += x;\n}\nvoid CLOSE()\n{\n}\n",
    "text_conditions": "int n;\nint a;\nint b;\nfloat x;\nfloat y;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\na = 5;\n"
                       "b = 0 - 1;\nif (a > b)\n{\nn = n + 1;\n}\nif (a <= 5)\n{\nn = n + 2;\n}\nif (b != a)\n{\n"
                       "n = n + 4;\n}\nx = 0;\ny = x / x;\nif (x >= y)\n{\nn = n + 8;\n}\nif (x == y)\n{\nn = n + 16;\n}\n"
                       "if (sin(x) < cosq(y))\n{\nn = n + 32;\n}\n}\nvoid CLOSE()\n{\n}\n",
    "text_stores": "int t[4];\nfloat u[3];\nint r;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nchar s[8];\nstring w;\nint i = 2;\n"
                   "int k = 300;\nfloat h = 0.5;\ns[i] = k;\ns[i + 1] += h * 3;\ns[0] -= k;\nw[i] = 1;\nt[i] += k;\n"
                   "t[i - 1] -= h;\nu[i] += k;\nu[i - 2] -= h * 2;\nt[i * 2] += 1;\ns[9] = h;\n}\nvoid CLOSE()\n{\n}\n",
    "text_sines": "float x;\nfloat y;\nint i;\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\nx = 123456.7;\ny = sin(x) + cos(x) * 2;\n"
                  "i = sinq(y * 3) * 1000 + cosq(i);\nx = 1 / 0.0;\ny = cos(x) - sin(0 - x);\n}\nvoid CLOSE()\n{\n}\n",
}
for name, text in texts.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(b"\x00" + text.encode())
rng = random.Random(33)
for k in range(6):
    with open(os.path.join(out, "generated_%d" % k), "wb") as f:
        f.write(bytes([1]) + bytes(rng.randrange(256) for _ in range(64 + 32 * k)))
# Statement shapes of the benchmarks' set (2 modulo 4): one seed a shape,
# every other one starting near 2^24 with the remainders' divisor 0 or -1.
shape_count = 36
for k in range(shape_count):
    near = k % 2 == 1
    first = 16777200 if near else 0
    total, d = (9, 2 if k % 4 == 1 else 0) if near else (0, 4)
    picks = [total, d, 3, 1, 0, 1, 2]
    with open(os.path.join(out, "shape_%02d" % k), "wb") as f:
        f.write(bytes([2, 0, k, 40]) + first.to_bytes(4, "big") + bytes(picks))
with open(os.path.join(out, "shapes_mixed"), "wb") as f:
    f.write(bytes([2, 3, 0, 13, 32, 35, 63]) + (16777210).to_bytes(4, "big") + bytes([201, 0, 0, 0, 7, 203, 1, 1, 2]))
# A three-term int sum (total + i % 5 + i % 3) from just below 2^24: each
# step rounds, so only the walk's grouping gives its ints.
with open(os.path.join(out, "shapes_sum_near"), "wb") as f:
    f.write(bytes([2, 0, 8, 40]) + (0).to_bytes(4, "big") + bytes([9, 2, 3, 1, 0, 1, 2]))
