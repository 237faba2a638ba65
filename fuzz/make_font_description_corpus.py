#!/usr/bin/python3
# Makes the seed corpus of the font_description harness: the hostile descriptions
# of the tests (tests/fixtures/text/hostile), the interface fonts' settings, and
# descriptions that reach the reader's other rules (two groups, comments, blanks
# in colours, quotes, values at and past their bounds, a font that exists).
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
hostile = os.path.join(here, "..", "tests", "fixtures", "text", "hostile")
out = os.path.join(here, "corpus", "font_description")

SEEDS = {
    "interface.txt": """# the interface fonts' settings
DATA
{
    BODY
    {
        NAME = "tahoma.ttf"
        SIZE = 25
        BOLD = 0
        COLOR=(255,255,255,255)
        SHADOW_X = 3
        SHADOW_Y = 3
        FORCE = 110
    }
    OUTLINE
    {
        COLOR=(180,180,180,255)
        SIZE = 0
    }
}
""",
    "two_groups_absolute_font.txt": """DATA {
 BODY
 {
  NAME = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  UP=(10,20,30,1)
  DOWN=( 60, 70, 80,255)
  SHADOW = 4
  SIZE = 20
 }
}
DATA
{
 OUTLINE
 {
  UP=(1,2,3,4)
  SIZE = 2
 }
}
""",
    "comments_and_quotes.txt": """x#DATA ignored
DATA "{" still seeking
{ # the group
 BODY:0
 {
  NAME = "a \\"b\\" c.ttf" # the name stops at the second quote
  COLOR= (9,9,9,9)
  BITMAP = "none"
  SHADOW_X = -7
  SHADOW_Y = 300
 }
}
""",
    "past_the_bounds.txt": """DATA
{
 BODY
 {
  SIZE = 4294967321
  BOLD = -1
  FORCE = 256
  COLOR=(0,nan,1e30,1)
 }
 OUTLINE
 {
  SIZE = 33
 }
}
""",
}


def main():
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(hostile)):
        shutil.copyfile(os.path.join(hostile, name), os.path.join(out, name))
    for name, text in SEEDS.items():
        with open(os.path.join(out, name), "w") as f:
            f.write(text)


main()
