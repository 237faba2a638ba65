#!/usr/bin/python3
# Seeds of the dialog entry harness's edit-log text reader (fuzz/dialog_entries_log.cpp):
# byte 0 is 2 (the reader), the rest the text put into the window and loaded.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "dialog_entries")
os.makedirs(OUT, exist_ok=True)

SEEDS = {
    "log_empty": b"",
    "log_three_crlf": b"ADD CUBE 1 1 1\r\nROT X 90\r\nSETNAMES Door\r\n",
    "log_no_last_feed": b"SCENEDISPLACE 1.000 0.000 0.000 TAG 0 0\nFLATTEN 0.500",
    "log_long_lines": b"A\n" + b"x" * 257 + b"\n" + b"y" * 5000 + b"\r\nB",
    "log_undo_and_blanks": b"UNDO\n\n\r\nUNDO\r\nUNDO\nX\n\n",
    "log_only_feeds": b"\n" * 300,
    "log_high_bytes": bytes(range(1, 256)) + b"\n\xb0\xe9\n",
    "log_zero_inside": b"KEPT\nLINE\x00DROPPED\nAFTER\n",
}
for name, text in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"\x02" + text)
print(len(SEEDS), "seeds")
