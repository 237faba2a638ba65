#!/usr/bin/python3
# Seeds of the web.cfg fuzz harness (fuzz/web_config.cpp): a plain host line,
# one among other lines, CRLF, blanks around the sign, names with characters a
# host cannot hold, an overlong value and a line longer than the reader keeps.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "web_config")
os.makedirs(OUT, exist_ok=True)
SEEDS = {
    "plain": b"webhost = [www.example.org]\n",
    "among_others": b"# lobby\nproxy = [none]\nwebhost=[lobby-2.example.net]\nwebhost = [second]\n",
    "crlf": b"webhost = [host.example]\r\n",
    "empty_value": b"webhost = []\n",
    "not_plain": b"webhost = [evil.example/path?x=1]\nwebhost = [a b]\n",
    "overlong_value": b"webhost = [" + b"a" * 300 + b"]\n",
    "overlong_line": b"x" * 1500 + b"\nwebhost = [after.long]\n",
    "no_close": b"webhost = [open",
    "nul": b"webhost = [a\x00b]\n",
}
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(len(SEEDS), "seeds")
