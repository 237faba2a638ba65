#!/usr/bin/python3
# Seeds of the animation file harnesses: the text, single-object and binary
# files of tests/fixtures/make_anim_files.py and small damaged variants of each.
# Run: /usr/bin/python3 make_anim_corpus.py
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "fixtures"))
import make_anim_files as anim  # noqa: E402


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    with open(os.path.join(HERE, "corpus", folder, name), "wb") as f:
        f.write(data)


def main():
    text = anim.text_file().encode()
    write("anim_text", "whole.anim", text)
    write("anim_text", "single_saved.anim", anim.single_saved().encode())
    write("anim_text", "single_ten.anim", anim.single_ten().encode())
    write("anim_text", "cut.anim", text[: len(text) // 2])
    write("anim_text", "tags_altered.anim", text.replace(b"<TAG>", b"<X>").replace(b"255", b"300"))
    write("anim_text", "long_line.anim", text.replace(b"<STARTZOOM>", b"<STARTZOOM>" + b"7" * 700))
    write("anim_text", "big_counts.anim", text.replace(b"<NBWORLD>1<", b"<NBWORLD>8192<"))
    write("anim_text", "no_keys.anim", text.replace(b"<NBFRAMES>2<", b"<NBFRAMES>0<"))
    binary = anim.binary_file()
    write("anim_binary", "whole.anm", binary)
    write("anim_binary", "cut.anm", binary[: len(binary) - 50])
    write("anim_binary", "head_only.anm", binary[:8228])
    many = bytearray(binary)
    struct.pack_into("<i", many, 16, 63)
    write("anim_binary", "more_keys.anm", bytes(many))
    counts = bytearray(binary)
    struct.pack_into("<ii", counts, 8220, 8192, 0)
    write("anim_binary", "big_counts.anm", bytes(counts))


if __name__ == "__main__":
    main()
