#!/usr/bin/python3
"""Seeds of the script_physics_a harness: fixed-seed random runs of the physics
built-ins, and runs that make environments, bodies and copies, step them with
callbacks that delete and rebuild them, read events and break objects.

Run: /usr/bin/python3 fuzz/make_script_physics_a_corpus.py (writes fuzz/corpus/)."""
import os
import random
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def lines():
    out = []
    with open(os.path.join(ROOT, "tests", "scriptapi", "physics", "lines.txt")) as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                out.append(int(line))
    return out


def names():
    table = {}
    with open(os.path.join(ROOT, "script", "registry_functions.def")) as f:
        for line in f:
            m = re.match(r'REG_FN\((\d+), \w, "\w+ \*?(\w+)\(', line)
            if m:
                table[m.group(2)] = int(m.group(1))
    return table


def write(name, data, harness="script_physics_a"):
    path = os.path.join(HERE, "corpus", harness)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(bytes(data))


# Argument bytes: ints index (-1, 0, 1, 2, 3, 4, 5, 8191, 8192, 16384, 2^31 - 1, 6),
# floats (NaN, inf, -inf, 1e30, 1e-30, 0, 0.5, 2, -3, 1.5, 40, 0.035).
I0, I1, I2, I3, I4 = 1, 2, 3, 4, 5
F15, F40, F2 = 9, 10, 7
VEC = (6 << 2) | 2  # a whole vector of 0.5, 1, 1.5
TEXT_REBUILD, TEXT_STEP = 0, 1 << 2


def main():
    order = lines()
    table = names()
    index = {e: k for k, e in enumerate(order)}

    def call(name, *args):
        return [index[table[name]] % 256] + list(args)

    rng = random.Random(53)
    for i in range(30):
        data = []
        for _ in range(rng.randint(1, 64)):
            data += [rng.randrange(256)] + [rng.randrange(256) for _ in range(6)]
        write("calls_%02d" % i, data)
    scripted = [
        call("resetFixedObjects") + call("addFixedObject", I0) + call("createEnvPhysic", I0) +
        call("addProp", I0, I0) + call("addProp", I0, I1) + call("propDynamic", I0) +
        call("setCollisionFunctionEnvPhysic", I0, TEXT_REBUILD) + call("calculateEnvPhysic", I0, F40) +
        call("testCollisionEnv", I0) + call("getPropPosition", I0, VEC),
        call("createEnvPhysicVoid", I1) + call("addPropClone", I1, I0, I2) + call("addPropImpostor", I1, I0, I2,
                                                                                   VEC, VEC, I1) +
        call("setCollisionFunctionEnvPhysic", I1, TEXT_STEP) + call("calculateEnvPhysic", I1, F40) +
        call("delPropImpostor", I1, I0) + call("impostorsClean"),
        call("createEnvPhysicVoid", I0) + call("addAddedToEnvPhysic", I0, I0) + call("addAddedToEnvPhysic", I0, I0) +
        call("addCloneToEnvPhysic", I0, I0) + call("addObjToEnvPhysic", I0, I0) + call("deleteDuplicates") +
        call("calculateEnvPhysic", I0, F15),
        call("createEnvPhysicVoid", I0) + call("addProp", I0, I0) + call("propDynamic", I0) +
        call("destroyAdded", I0, I0) + call("destroyAdded3Parts", I0, I3) + call("calculateEnvPhysic", I0, F2) +
        call("restoreBaseAdded"),
    ]
    for i, data in enumerate(scripted):
        write("scripted_%02d" % i, data)


if __name__ == "__main__":
    main()
