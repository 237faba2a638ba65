#!/usr/bin/python3
# Seeds of the panel script fuzz harness (fuzz/panel_script.cpp): a click code
# byte, then the text of a .panel script: the panel fixtures of the tests, an
# empty one, one that loops in OPEN, one in LOOP, and one that queues lines.
import glob
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "panel_script")
os.makedirs(OUT, exist_ok=True)
PANELS = os.path.join(HERE, "..", "tests", "fixtures", "panels")

seeds = {}
for path in sorted(glob.glob(os.path.join(PANELS, "**", "*.panel"), recursive=True)):
    if not os.path.isfile(path):
        continue
    text = open(path, "rb").read()
    if len(text) <= 4095:
        seeds[os.path.basename(path)[: -len(".panel")]] = b"\x00" + text
seeds["empty"] = b"\x01"
seeds["loop_in_loop"] = b"\x07" + b"""void OPEN()
{
\tinit("Spin");
\tadd("Run", PROP_BUTTON, PANEL_VOID);
}

void LOOP()
{
\tint k;
\twhile (k < 1) { k = 0; }
}

void CLOSE()
{
}
"""
seeds["queue_lines"] = b"\x00" + b"""void OPEN()
{
\tint i;
\tinit("Queue");
\tfor (i = 0; i < 600; i++) { add("Item", PROP_BUTTON, PANEL_VOID); }
}

void LOOP()
{
\tint i;
\tfor (i = 0; i < 600; i++) { GenScriptAdd("ADD CUBE 1 1 1"); }
\tGenScriptDo();
}

void CLOSE()
{
}
"""
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
print(len(seeds), "seeds")
