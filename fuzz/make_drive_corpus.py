#!/usr/bin/python3
# Seeds of the drive-file fuzz harness (fuzz/drive_file.cpp): the editor's and
# glimpse's drive files, every built-in kind, the editor's kinds (command, act,
# answer), comments, blank and CRLF lines, and lines each reader must leave out
# (unknown kinds, long words, bad numbers, out-of-range values, overlong lines).
# The found_* files beside them are minimised finds of libFuzzer runs (tools/dev.sh fuzz).
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "drive_file")
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
os.makedirs(OUT, exist_ok=True)

seeds = {
    "editor": open(os.path.join(ROOT, "samples", "editor.drive"), "rb").read(),
    "glimpse": open(os.path.join(ROOT, "samples", "welcome.drive"), "rb").read(),
    "kinds": b"frame 1 key F2\nframe 1 key a\nframe 2 text hello world\nframe 3 move 10 20\n"
             b"frame 4 click 5 6 right\nframe 4 click 7 8\nframe 5 wheel -3\nframe 6 drag 1 2 3 4\n"
             b"frame 7 capture shot_1-a\nframe 9 close\n",
    "editor_kinds": b"frame 1 command 40069\nframe 2 act 46 /tmp/saved.qel\nframe 3 act 42\n"
                    b"frame 4 answer yes please\n",
    "crlf_comments": b"# a comment\r\n\r\nframe 2 key Escape\r\n   \r\nframe 3 capture x\r\n",
    "bad_lines": b"frame 0 key F1\nframe -1 close\nframe 2 keyboard F1\nframe 2 key Nope\nframe 2 wheel 0\n"
                 b"frame 2 wheel 1000\nframe 2 move 1\nframe 2 move 1 2 3\nframe 2 capture bad/name\n"
                 b"frame 2 click 1 2 left\nframe 2 abcdefghijklmnopq 1\nframe 2 command x\nframe 2 act\n"
                 b"frame 2 answer\nframe 2000000 close\nframe 2 move 200000 0\nframe\n",
    "long_line": b"frame 1 text " + b"t" * 1300 + b"\nframe 2 close\n",
    "control_lines": b"frame 1 field saveqel FileName /tmp/out dir/a.qel\nframe 1 field saveqel FileName\n"
                     b"frame 2 press overwrite doOk\nframe 2 press 10 20 right\nframe 3 row movie table 3\n"
                     b"frame 4 browse loadqel /data/sub/s.qel\nframe 5 tree gallery_1\n"
                     b"frame 6 press overwrite\nframe 6 row movie table -1\nframe 6 browse loadqel rel/x\n"
                     b"frame 6 tree ../up\nframe 6 field sa/ve FileName x\n",
    "held_lines": b"frame 1 down ShiftLeft\nframe 1 press 10 20\nframe 2 move 30 40\nframe 3 release 50 60\n"
                  b"frame 3 up ShiftLeft\nframe 4 press 1 1 right\nframe 5 release 2 2 right\nframe 5 up Nope\n"
                  b"frame 5 release 3\nframe 6 down\nframe 6 release 4 4 left\n",
    "no_newline": b"frame 5 capture end",
    "zero_byte": b"frame 1 key F1\nframe 2 te\0xt a\nframe 3 close\n",
    "empty": b"",
}
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
