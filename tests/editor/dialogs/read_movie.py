#!/usr/bin/python3
"""Reads a ".movie" file on its own: the "MOVIE" tag, the little-endian frame
count, then each frame's little-endian byte count and JP2 stream, decoded with
OpenJPEG's opj_decompress.

Prints one line for the header, "frames N", then one line per frame,
"frame K W H C R G B A" (size, component count, the pixel at the given
point; A is 255 without alpha). Exits 1 with a reason on stderr when the file
is malformed or a frame does not decode.

usage: read_movie.py FILE [X Y]
"""
import os
import struct
import subprocess
import sys
import tempfile

JP2_SIGNATURE = b"\x00\x00\x00\x0cjP  \r\n\x87\n"


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def read_pnm(path):
    """P5, P6 or P7 (PAM) with 8-bit samples: width, height, depth, pixels."""
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"P7\n"):
        end = data.find(b"ENDHDR\n")
        if end < 0:
            fail("PAM header without its end")
        fields = {}
        for line in data[3:end].decode("ascii").splitlines():
            parts = line.split()
            if len(parts) >= 2:
                fields[parts[0]] = parts[1]
        w, h, d, maxval = (int(fields[k]) for k in ("WIDTH", "HEIGHT", "DEPTH", "MAXVAL"))
        pixels = data[end + 7:]
    elif data[:2] in (b"P5", b"P6"):
        d = 1 if data[:2] == b"P5" else 3
        words, at = [], 2
        while len(words) < 3:
            while data[at:at + 1].isspace():
                at += 1
            if data[at:at + 1] == b"#":
                at = data.index(b"\n", at) + 1
                continue
            start = at
            while not data[at:at + 1].isspace():
                at += 1
            words.append(int(data[start:at]))
        w, h, maxval = words
        pixels = data[at + 1:]
    else:
        fail("not a PNM picture")
    if maxval != 255:
        fail("not an 8-bit picture")
    if len(pixels) != w * h * d:
        fail("picture samples cut short")
    return w, h, d, pixels


def decode_frame(stream, folder, k):
    name = os.path.join(folder, "frame%d" % k)
    with open(name + ".jp2", "wb") as f:
        f.write(stream)
    run = subprocess.run(["opj_decompress", "-i", name + ".jp2", "-o", name + ".pnm"],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    if run.returncode != 0 or not os.path.exists(name + ".pnm"):
        fail("frame %d does not decode: %s" % (k, run.stderr.decode(errors="replace").strip()))
    return read_pnm(name + ".pnm")


def main():
    if len(sys.argv) not in (2, 4):
        fail(__doc__.strip().splitlines()[-1])
    x = int(sys.argv[2]) if len(sys.argv) == 4 else 0
    y = int(sys.argv[3]) if len(sys.argv) == 4 else 0
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    if len(data) < 9 or data[:5] != b"MOVIE":
        fail("no MOVIE header")
    (count,) = struct.unpack_from("<i", data, 5)
    if count < 0:
        fail("negative frame count")
    print("frames %d" % count)
    at = 9
    with tempfile.TemporaryDirectory() as folder:
        for k in range(count):
            if at + 4 > len(data):
                fail("frame %d: no byte count" % k)
            (n,) = struct.unpack_from("<I", data, at)
            at += 4
            if n > len(data) - at:
                fail("frame %d: %d bytes promised, %d left" % (k, n, len(data) - at))
            stream = data[at:at + n]
            at += n
            if not stream.startswith(JP2_SIGNATURE):
                fail("frame %d: not a JP2 stream" % k)
            w, h, d, pixels = decode_frame(stream, folder, k)
            if not (0 <= x < w and 0 <= y < h):
                fail("frame %d: point outside the picture" % k)
            p = pixels[(y * w + x) * d:(y * w + x + 1) * d]
            if d >= 3:
                rgba = [p[0], p[1], p[2], p[3] if d == 4 else 255]
            else:
                rgba = [p[0], p[0], p[0], p[1] if d == 2 else 255]
            print("frame %d %d %d %d %d %d %d %d" % (k, w, h, d, rgba[0], rgba[1], rgba[2], rgba[3]))
    if at != len(data):
        fail("%d bytes after the last frame" % (len(data) - at))


main()
