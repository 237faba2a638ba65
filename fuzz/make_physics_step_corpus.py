#!/usr/bin/python3
"""Seeds for the physics step fuzzer: a head (body and plane counts,
iterations, flags, interval, gravity, 4 spare bytes) and 44-byte bodies
(kind, flags, 2 spare bytes, mass, three sizes, position, velocity)."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else "fuzz/work/physics_step"
os.makedirs(out, exist_ok=True)


def head(bodies, planes, iterations, flags, interval, gravity):
    return struct.pack("<4B2f4x", bodies, planes, iterations, flags, interval, gravity)


def body(kind, flags, mass, a, b, c, p, v):
    return struct.pack("<2B2x4f3f3f", kind, flags, mass, a, b, c, *p, *v)


seeds = {
    # every kind falling on a floor plane, events on
    "kinds": head(7, 1, 10, 1, 1 / 60, 9.81)
    + b"".join(body(k, 8, 1.0, 0.5, 0.5, 0.5, (3.0 * k - 9, 5.0, 0), (0, 1, 0)) for k in range(7)),
    # a stack on a box of planes, mesh floor and water
    "stack": head(4, 4, 10, 1 | 2 | 4, 1 / 60, 9.81)
    + b"".join(body(2, 8, 1.0, 0.5, 0, 0, (0, 7.0 - 1.0 * i, 0), (0, 0, 0)) for i in range(4)),
    # fast balls through the collision mesh
    "fast": head(3, 0, 5, 4, 0.1, 9.81)
    + b"".join(body(2, 8, 1.0, 0.25, 0, 0, (i, 0, 0), (0, 200.0, 0)) for i in range(3)),
    # bad numbers: zero interval, zero and negative masses, huge sizes
    "bad": head(4, 2, 0, 0, 0.0, 9.81)
    + body(1, 8, 0.0, 1, 1, 1, (0, 0, 0), (0, 0, 0))
    + body(3, 8, -1.0, 1e30, 0, 1, (0, 1, 0), (1, 0, 0))
    + body(6, 24, 1.0, 1, 1, 1, (0, 2, 0), (0, 0, 0))
    + body(4, 9, 1.0, 0, 0, 0, (0, 3, 0), (0, 0, 0)),
    # fluid bodies and resting ones
    "fluid": head(5, 1, 4, 0, 1 / 30, 9.81)
    + b"".join(body(2, 2 | 8 | (i & 1), 1.0, 0.5, 0, 0, (1.2 * i, 6, 0), (0, 0, 0)) for i in range(5)),
}


def particles(count, flags, repeats, grid, seed, radius, mul, mx, dt, mass, spread, visc):
    return b"P" + struct.pack("<4B3hH7f", count, flags, repeats, 0, *grid, seed, radius, mul, mx, dt, mass, spread, visc)


# particles poured on the floor and the bodies: interaction with cohesion,
# winds, pushes, replacing adds; then a grid too large, a bad mass, a zero
# time factor
seeds["particles"] = (
    head(3, 2, 6, 1 | 4, 1 / 60, 9.81)
    + b"".join(body(k, 8, 1.0, 0.6, 0.5, 0.5, (2.0 * k - 2, 6.0, 0), (0, 0, 0)) for k in (2, 3, 5))
    + particles(48, 1 | 2 | 16, 3, (6, 6, 6), 99, 0.4, 1.5, 2.0, 1.0, 0.5, 6.0, 0.999)
)
seeds["particles_odd"] = head(1, 1, 3, 0, 1 / 30, 9.81) + body(6, 8, 1.0, 1, 1, 1, (0, 5, 0), (0, 0, 0)) + particles(
    20, 4 | 8, 2, (300, 0, -2), 7, 1.0, -1.0, 5.0, 0.0, -1.0, 3.0, 1.0
)
seeds["particles_mass"] = head(0, 1, 2, 0, 0.1, 9.81) + particles(10, 0, 1, (1, 1, 1), 3, 0.5, 1.2, 3.0, 2.0, 0.2, 2.0, 0.9)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
