#!/usr/bin/python3
"""Seeds for the 2D world fuzzer: a head (body count, sub-steps, flags, spare
byte, interval, gravity, rest level), 28-byte bodies (kind, segment count,
flags, spare byte, position, size, mass, velocity) and 16-byte operations
(kind, two body indices, group, x, y, value)."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/work/physics2d"
os.makedirs(out, exist_ok=True)


def head(bodies, substeps, flags, dt, gravity, rest=0.001):
    return struct.pack("<4B3f", bodies, substeps, flags, 0, dt, gravity, rest)


def body(kind, segments, flags, x, y, size, mass=0.1, vx=0.0, vy=0.0):
    # kind % 3: 0 ball, 1 dynamic outline, 2 static outline
    return struct.pack("<4B6f", kind, segments, flags, 0, x, y, size, mass, vx, vy)


def op(kind, a, b, group, x=0.0, y=0.0, value=0.0):
    # kind % 10: 0 fixed, 1 link, 2 limited link, 3 pivot, 4 spring, 5 delete
    # dynamic, 6 delete static, 7 delete joint, 8 force, 9 process
    return struct.pack("<3Bb3f", kind, a, b, group, x, y, value)


box = body(2, 4, 2 | 8, 0, 5, 8)  # static square wound inwards
seeds = {
    "rain": head(12, 8, 0, 1 / 60, 10)
    + box
    + b"".join(body(0, 0, 0, -4 + 0.8 * i, 2 + 0.5 * i, 0.3) for i in range(10))
    + body(1, 4, 8, 3, 6, 0.6),
    "chain": head(6, 4, 0, 1 / 30, 10)
    + b"".join(body(0, 0, 16, i, 8, 0.2) for i in range(5))
    + box
    + op(0, 0, 0, 0, -0.5, 8)
    + b"".join(op(1, i, i + 1, 0, i + 0.5, 8) for i in range(4))
    + op(9, 0, 0, 0) + op(5, 4, 0, 0) + op(9, 0, 0, 0),
    "groups": head(5, 2, 1, 0.05, 10, 0.01)
    + b"".join(body(0, 0, 0, 2 * i, 0, 0.5) for i in range(4))
    + body(1, 8, 4, 0, 3, 1)
    + op(4, 0, 1, 5, 1, 0, 3) + op(3, 1, 2, 63, 3, 0, 10) + op(2, 2, 3, 64, 5, 0, 10)
    + op(0, 4, 0, -1, 0, 3, 5) + op(2, 0, 4, 7, 1, 1, 900)
    + op(7, 0, 1, 5) + op(7, 0, 2, 5) + op(6, 2, 0, 0) + op(8, 0, 1, 0, 5, -5),
    "bad": head(5, 3, 0, 0.1, 10)
    + body(0, 0, 0, 0, 0, 0.0)
    + body(0, 0, 0, 0, 0, 1.0, 0.0)
    + body(0, 0, 0, 0, 0, 1.0)
    + body(1, 0, 0, 1, 1, 0.0)
    + body(2, 1, 0, 0, -1, 2.0)
    + op(0, 1, 0, 0) + op(0, 1, 0, 0) + op(4, 2, 2, 0, 0, 0, 1) + op(1, 3, 4, 0),
}

for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
