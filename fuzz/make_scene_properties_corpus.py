#!/usr/bin/python3
# Makes fuzz/corpus/scene_properties: property texts of added objects as the
# editor, its tools and users write them (one text a file).
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "scene_properties")
os.makedirs(out, exist_ok=True)

seeds = [
    "DRAWLAST", "DRAW FIRST\nDRAWLAST", "DRAWFLATAFTER", "NOCOLLIDE\nONLYSHADOW", "NO LOD DRAW",
    "LOD:.5", "LOD 0.5\nNOLODDRAW", "LOD:-2", "X:DRAWLAST", "DRAWLAST:",
    "IMPOSTORNAME \"Rock\"", "IMPOSTORNAME \"Lamp \\\"2\\\"\"", "IMPOSTOR 3", "IMPOSTOR:2", " IMPOSTOR 1",
    "IMPOSTORNAME \"Tree\"\nNOIMPOSTORBASED\nINIT : LIGHT BOTTOM 1 1 1",
    "INIT : SPOTMAP BOTTOM 1.00 0.50 0.25 RANGE 20.00 ATT 0.900 NT 511 RAD 2.000 LOWD PENUMBRA3",
    "INIT : SPOTLIGHT TOP 1 0 0 ATT 0.7 DISTANT NOTTHIS\nINIT : LIGHT SELFLIGHT 0 1 0 ATT 0.3\nINIT : LIGHT 0 0 1",
    "INIT : LIGHT COORD (1 2 3) 0.5 0.5 0.5 RANGE 4 PENUMBRA5",
    "INIT : LIGHT COORD (1 2 0.5 NO SHADOW", "INIT : SPOTLIGHT CENTER SELF 0.2 SCALE 3 HIGHD",
    "INIT : LIGHT 0.2", "INIT SPOTLIGHT 1 1 1", "INIT : ",
    "TEXTURE AND BUMP COMPRESSED\nNO PEEK", "UNPOKABLE\n\n\nTEAM RED",
    "\n\n\n", "A\n\nB", "LOD " + "9" * 300, "DRAWLAST\n\n" + "y" * 300 + "\nNOCOLLIDE\n",
    "INIT : LIGHT " + "(" * 40 + " COORD 1 2 3", "IMPOSTORNAME \"" + "R" * 200 + "\"",
    "INIT : SPOTMAP NT -5 RAD -1e39 RANGE nan ATT inf",
]
for i, text in enumerate(seeds):
    with open(os.path.join(out, "seed_%02d.txt" % i), "wb") as f:
        f.write(text.encode("latin-1"))
