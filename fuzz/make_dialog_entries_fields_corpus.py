#!/usr/bin/python3
# Seeds of the number-field reader of the dialog entry harness
# (fuzz/dialog_entries_fields.cpp): the first byte 1 picks the reader; then up
# to 16 texts separated by newlines: grid nx, ny, nz, percentage; populate side,
# density; seed; fractal depth, branches; shaped percentage; then path points,
# three coordinates each.
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "dialog_entries")
os.makedirs(OUT, exist_ok=True)


def fields(*texts):
    return b"\x01" + b"\n".join(texts)


seeds = {
    "fields_empty": b"\x01",
    "fields_defaults": fields(b"4", b"4", b"4", b"50", b"8", b"10", b"0", b"3", b"10", b"50",
                              b"0", b"0", b"0", b"10", b"0", b"0"),
    "fields_single_copy": fields(b"0", b"0", b"0", b"0", b"1", b"100", b"0", b"1", b"0", b"0",
                                 b"0", b"0", b"0", b"2", b"0", b"0"),
    "fields_negative": fields(b"-1", b"2", b"3", b"-100", b"-3", b"-10", b"-7", b"-2", b"-5", b"-100",
                              b"1", b"1", b"1", b"-1", b"-1", b"-1"),
    "fields_huge": fields(b"2147483647", b"99999999999", b"0", b"2147483647", b"11", b"2147483647",
                          b"2147483647", b"2147483647", b"500", b"-2147483648",
                          b"3e38", b"0", b"0", b"-3e38", b"0", b"0"),
    "fields_dense": fields(b"1", b"1", b"1", b"0", b"3", b"150", b"12", b"2", b"128", b"-50",
                           b"0", b"0", b"0", b"100", b"0", b"0"),
    "fields_words": fields(b"four", b" 4x", b"+3", b"1e2", b"4.9", b"0x10", b"", b"  \t2", b"nan", b"inf",
                           b"nan", b"0", b"0", b"inf", b"0", b"0"),
    "fields_floats": fields(b"1.5", b"-0.5", b"2", b"33.3", b"2.9", b"50.5", b"65536", b"4", b"3", b"0",
                            b"-1.25", b"0.5", b"4", b"1e-30", b"7.75", b"-2"),
    "fields_long_text": fields(b"7" * 5000, b"-" + b"9" * 300, b"0", b"50"),
    "fields_bytes": fields(b"\xff\xfe1", b"\x002", b"3\r", b"\x80", b"1", b"100", b"3", b"2", b"2", b"1",
                           b"0", b"0", b"0", b"0", b"0", b"0"),
}
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
