#!/usr/bin/python3
# Seeds of the edit-log replay harness (fuzz/edit_log_replay.cpp): byte 0 the
# mode (0 the lines are the log, 1 they run through the command line first, 2
# they are repeated into a log of 8,400 lines), then the lines, the edit-log
# lines the editor's commands write.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "edit_log_replay")
os.makedirs(OUT, exist_ok=True)

ADDITIONS = ["ADD CUBE 4.000 4.000 4.000", "SELECTED 0", "ADD SPHERE 8 4.000 4.000 4.000", "SELECTED 1",
             "ADD TORE 8 4.000 4.000 4.000 8", "SELECTED 2"]
SEEDS = {
    "additions": (0, ADDITIONS),
    "additions_command_line": (1, ADDITIONS),
    "undo_pairs": (0, ["ROT X 90", "UNDO", "ADD CUBE 1.000 1.000 1.000", "A", "B", "UNDO", "UNDO"]),
    "transforms": (0, ["ADD CUBE 2 2 2", "ROT Y -45", "ROT W 90", "SCALE DIV 2", "SCALE MUL 0.25",
                       "TPOSX 1.000", "RPOSY 2.000", "SPOSZ 3.000"]),
    "tables_and_modes": (0, ["ADD CUBE 1 1 1", "CONVERT TO ADDED", "TOGGLE ADDED", "SETSEL WORLD",
                             "CONVERT TO WORLD", "XCHG", "ALLEXTERIOR", "GHOST", "FULLBOOL",
                             "BOOLEAN ADD", "FACES SELECT", "VERTICES SELECT"]),
    "links_and_tags": (0, ["ADD CUBE 1 1 1", "ADD CUBE 1 1 1", "LINK OBJS 0 1 VECTOR 0.000 1.000 0.000",
                           "UNLINK OBJS 0 1", "CREATETAG", "SEARCH box", "WOS 0 1", "ALLWORLD",
                           "ALLADDED", "INVSELECTION", "DELETE"]),
    "words": (0, ["ADD  CUBE", "ADD CUBE ", "ADD (1 2 3) (4 5 6)", "bevel", "ADD OBJ3", "ADD ENVIRO 1 1 1",
                  "STAIRS1 8 4 4 4 8 2", "STAIRS2 8 4 4 4 8 2", "TUNNEL 9 4 4 4", "TUNNEL 9 4 4 4 1"]),
    "hostile": (0, ["", " ", "\t\t", "X" * 1500, "ADD " + "1 " * 3000, "\xff\xfe ADD CUBE", "%s%n%d",
                    "((((((((((", "))))", "ADD CUBE nan inf -inf", "ADD CUBE 1e38 1e38 1e38"]),
    "hostile_command_line": (1, ["UNDO", "UNDO", "ADD CUBE 1 1 1", "%s%n", "X" * 1100, "DELETE", "UNDO"]),
    "empty": (0, []),
    "many_additions": (0, ["ADD CUBE 1 1 1", "SELECTED 0"] * 120),
    "past_capacity": (2, ["ADD CUBE 1 1 1"]),
}
for name, (mode, lines) in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes([mode]) + "\n".join(lines).encode("latin-1"))
