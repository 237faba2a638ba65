#!/usr/bin/python3
# Seeds of the texture_script harness: a script file, then (from its PNG
# signature on) the mask picture "m.png" made with PIL. Scripts use every
# statement and option; masks are grey of the script's size, of another size,
# colour, and damaged; some scripts pass the reader's limits.
# Run: /usr/bin/python3 make_texture_script_corpus.py
import io
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "texture_script")


def png(mode, w, h, value=None):
    im = Image.new(mode, (w, h))
    if value is None:
        px = [((x * 37 + y * 11) // 32) * 32 % 256 for y in range(h) for x in range(w)]
        im.putdata(px if mode == "L" else [(p, p, p) for p in px])
    else:
        im.putdata([value] * (w * h))
    f = io.BytesIO()
    im.save(f, "PNG")
    return f.getvalue()


def write(name, script, mask=b""):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(script.encode() + mask)


FULL = """TEX m.png
FORMAT (32,32)
IMAGE 2 BOIS
IMAGE 3 RANDOM 64
IMAGE 3 SMOOTH
IMAGE 2 IMAGE 3 MUL
IMAGE 4 RAIN 200 12
IMAGE 4 RAINX 150 6
IMAGE 2 IMAGE 4 ADD
GRADIANT 1 DEGRADE (20,40,10) (200,180,90)
GRADIANT 2 DEGRADE (0,0,0) (255,255,255)
GRADIANT 2 RANDOMIZE
MASK x 1
RESULT x 0 x 2 x 1 SHADOW BEVEL
RESULT x 64 x 3 x 2 SHADOW2 BEVEL2 SHADOW
RESULT x 128 x 4 x 1 BEVEL BEVEL2
END
"""


def main():
    os.makedirs(OUT, exist_ok=True)
    write("full_grey_mask.txt", FULL, png("L", 32, 32))
    write("full_other_size_mask.txt", FULL, png("L", 20, 32))
    write("full_colour_mask.txt", FULL, png("RGB", 32, 32))
    write("full_no_mask.txt", FULL)
    write("full_damaged_mask.txt", FULL, png("L", 32, 32)[:60])
    write("end_first.txt", "END m.png\nFORMAT (8,8)\nEND\n")
    write("no_end.txt", "T m.png\nFORMAT (8,8)\nMASK x 1\nRESULT x 0 x 1 x 1", png("L", 8, 8, 0))
    write("crlf_tabs.txt", "T m.png\r\nFORMAT\t (6,5)\r\nIMAGE 1 RANDOM 3\r\nMASK x 1\r\n"
          "GRADIANT 3 DEGRADE (1,2,3) (4,5,6)\r\nRESULT x 1 x 1 x 3\r\nEND\r\n")
    write("refused_lines.txt", "T m.png\nIMAGE 1 BOIS\nRESULT x 0 x 1 x 1\nFORMAT (0,4)\nFORMAT (-3,2)\n"
          "FORMAT (99999,99999)\nFORMAT (4,4)\nRESULT x 0 x 1 x 1\nMASK x 9\nIMAGE 0 BOIS\n"
          "IMAGE 1 RANDOM 0\nIMAGE 1 RAIN -1 3\nIMAGE 1 RAINX 5 -4\nIMAGE  1 RANDOM 2\n"
          "GRADIANT 0 RANDOMIZE\nGRADIANT 9 DEGRADE (1,1,1) (2,2,2)\nGRADIANT 1 DEGRADE (999,-5,7) (x)\n"
          "MASK x 1\nRESULT x 0 x 7 x 1\nRESULT x 0 x 1 x 12\nEND\n")
    write("second_format.txt", "T m.png\nFORMAT (16,16)\nIMAGE 2 BOIS\nMASK x 2\n"
          "GRADIANT 1 DEGRADE (0,0,0) (255,0,0)\nRESULT x 0 x 2 x 1\nFORMAT (3,7)\nIMAGE 2 SMOOTH\nEND\n",
          png("L", 16, 16))
    write("long_lines.txt", "T m.png\nFORMAT (4,4)\n" + "x" * 300 + "\nFORMAT (5,5)\n" + "y" * 700 + "\nEND\n")
    write("long_words.txt", "T m.png\nFORMAT (4,4)\nIMAGE " + "1" * 80 + " BOIS\n"
          + " ".join(["w"] * 30) + "\nRESULT x 0 x 1 x 1 SHADOW SHADOW SHADOW BEVEL\nEND\n")
    write("long_body.txt", "T m.png\nFORMAT (8,8)\n" + "# comment line\n" * 800 + "MASK x 1\nEND\n")
    write("long_mask_name.txt", "T " + "n" * 600 + ".png\nFORMAT (4,4)\nEND\n")
    write("one_word.txt", "TEX")
    write("big_format.txt", "T m.png\nFORMAT (256,256)\nIMAGE 1 RANDOM 256\nIMAGE 2 BOIS\nMASK x 1\n"
          "RESULT x 3 x 2 x 1 SHADOW SHADOW2 BEVEL BEVEL2\nEND\n", png("L", 256, 256))
    write("thin.txt", "T m.png\nFORMAT (1,1)\nIMAGE 1 RAIN 9 5\nIMAGE 1 RAINX 9 5\nIMAGE 1 SMOOTH\nMASK x 1\n"
          "RESULT x 0 x 1 x 1 SHADOW SHADOW2 BEVEL\nFORMAT (1,40)\nMASK x 3\nRESULT x 0 x 3 x 2 SHADOW\nEND\n")


if __name__ == "__main__":
    main()
