#!/usr/bin/python3
"""Seeds of the script_physics_b harness: fixed-seed random runs of the bone tree,
link, particle and 2D built-ins, and runs that build ragdolls of world objects
and clones on trees of 1 to 300 bones (with id gaps, a second parent, the root
as a child), step, map, push and delete them, delete joints and rebuild their
environment, read link texts, pose trees, run particles into quick balls and
run 2D worlds whose current body is deleted.

The corpus also keeps inputs the fuzzer found (removed_sphere_copy), which this
script leaves alone.

Run: /usr/bin/python3 fuzz/make_script_physics_b_corpus.py (writes fuzz/corpus/)."""
import random

from make_script_physics_a_corpus import lines, names, write

ALSO = ["createEnvPhysic", "createEnvPhysicVoid", "deleteEnvPhysic", "calculateEnvPhysic",
        "addAddedToEnvPhysic", "addProp", "delProp", "restoreBaseAdded"]


def entries():
    """The harness's entry order: the lines from setWOTreeRandom on, and the others it adds."""
    by_number = {e: name for name, e in names().items()}
    out, second = [], False
    for e in lines():
        name = by_number[e]
        second = second or name == "setWOTreeRandom"
        if second or name in ALSO:
            out.append(name)
    assert len(out) == 147 + len(ALSO), len(out)
    return out


# Argument bytes: below 128 ints b % 8 - 1; floats index (NaN, inf, -inf, 1e30, 1e-30, 0, 0.5, 2, -3, 1.5,
# 40, 0.035, 10, -1, 90, 0.25); vectors (float index << 2) | 2; texts (word index << 2).
IM1, I0, I1, I2, I3, I4, I5 = 0, 1, 2, 3, 4, 5, 6
I10, I64, I512, I1024 = 128 + 31, 128 + 6, 128 + 10, 128 + 12
F0, F05, F2, F15, F40, F10, FM1, F90, F025 = 5, 6, 7, 9, 10, 12, 13, 14, 15
VEC, VEC2, VECN = (6 << 2) | 2, (7 << 2) | 2, (0 << 2) | 2
DOOR, TEXT0, TEXT1, OPEN = 0 << 2, 2 << 2, 3 << 2, 4 << 2


def main():
    order = entries()
    index = {n: k for k, n in enumerate(order)}

    def call(name, *args):
        # A built-in without arguments still reads one argument byte.
        return [index[name]] + (list(args) or [0])

    rng = random.Random(71)
    for i in range(30):
        data = [rng.randrange(256) for _ in range(6)]
        for _ in range(rng.randint(1, 64)):
            data += [rng.randrange(len(order))] + [rng.randrange(256) for _ in range(7)]
        write("calls_%02d" % i, data, "script_physics_b")
    chains = [5, 0x10, 6, 0x20, 2, 0]  # plain trees of 6, 7 and 3 bones
    scripted = {
        "ragdolls": chains + call("setWOtoDeformable", I0, I0) + call("setWOtoDeformableSpring", I0, I1, F2) +
        call("setWOtoDeformable", I0, I0) + call("calculateEnvPhysic", I0, F40) + call("setDeformableMatrices", I0) +
        call("isStaticDeformable", I0) + call("setDeformableForce", I1, F2, F2, F2) + call("numberDeformable") +
        call("deleteDeformable", I0) + call("calculateEnvPhysic", I0, F40) + call("restoreBaseAdded"),
        "fixed_up": chains + call("setDeformablesParams", I0, I1) + call("setSizeDeformable", F2) +
        call("setWOtoDeformableFixedUp", I0, I2) + call("setWOtoDeformableSpringFixedUp", I0, I1, F05) +
        call("setDrawBonesDeformable", I0, I1) + call("deleteLinkJoint", I0, I0) + call("deleteDeformable", I1) +
        call("getNbAddedDeformable", I0) + call("getAddedDeformable", I4),
        "clones": chains + call("setCloneDeformable", I0, I0, I0) + call("setCloneDeformableSpring", I1, I1, I0, F2) +
        call("setCloneDeformableSmooth", I2, I2, I0) + call("setCloneDeformableMatrix", I1) +
        call("setCloneDeformableForceLocal", I0, F2, F2, F2, VEC) + call("setDrawCloneBonesDeformable", I1, I1) +
        call("getCloneDeformablePivot", I1, I3) + call("deleteEnvPhysic", I0) + call("createEnvPhysicVoid", I0) +
        call("deleteDeformable", I0) + call("setCloneDeformableMatrix", I0),
        "links": chains + call("setLinkJoint", I0, I0, I1, VEC, I1) + call("setLinkJoint", I0, I2, I1, VEC, I0) +
        call("setLinkFixed", I0, I3, VEC) + call("setLinkJointProp", I0, I1, I2, VEC2, I1) +
        call("startLinksJointsMerge") + call("setLinksSkelet", I1) + call("setLinksAdded", I0, I0) +
        call("setLinksBallAdded", I0, I1) + call("setLinksSpringAdded", I0, I0, F2) + call("endLinksJointsMerge") +
        call("setLinksAddedString", I0, I2, F05, TEXT0) + call("setLinksAddedString", I0, I3, F05, OPEN) +
        call("getAddedTag", DOOR, I1) + call("deleteLinkJoint", I0, I1) + call("setIterations", I5) +
        call("calculateEnvPhysic", I0, F40) + call("delProp", I0, I1) + call("addProp", I0, I1),
        "wotrees": chains + call("setWOTreeRandom", I0, I0, I10) + call("setWOTreeReset", I0, I3) +
        call("setWOTreeResetEulersOnly", I1, I0) + call("setWOTreeNodeEulers", I0, I2, F10, F90, F0) +
        call("setWOTreeNodeEulersV", I1, I1, VEC) + call("getWOTreeNodeEulersV", I1, I1, VEC) +
        call("setWOTreeStoreKey", I0, I1) + call("setWOTreeReadKey", I0, I1) + call("setWOTreeStoreKey", I0, I1024) +
        call("setWOTreeConvertToEulers", I0) + call("setWOTreeInverseCinematic", I0, I5, F05, F2, F0) +
        call("setWOTreeGetNodePosition", I0, I4, VEC) + call("getNbTreeBones", I1),
        "particles": chains + call("createEnvPhysicVoid", I1) + call("initParticles", I1, I64) +
        call("initParticlesBounds", I1, I4, I4, I4) + call("addParticle", I1, VEC, VEC2, F15, I0) +
        call("addParticle", I1, VEC2, VEC, F15, I1) + call("setWindParticles", I1, I1, VEC) +
        call("setGravityParticles", I1, I0) + call("setPushParticles", I1, I0, I5, VEC) +
        call("setInteractionParticles", I1, F05, I3) + call("setViscosityParticles", I1, F05, F2, F05) +
        call("calculateEnvPhysic", I1, F40) + call("quickballEnvPhysicAdd", I1, F05) +
        call("getParticlesTime", I1, I0) + call("setParticlesActive", I1, I1, I0) + call("resetParticles", I1) +
        call("deleteEnvPhysic", I1) + call("quickballEnvPhysicAdd", I1, F05),
        "world2d": chains + call("choose2DPhysics", I1) + call("addStatic") + call("setStaticInstance", I0) +
        call("add", F0, F0, F10, F0) + call("addDynamicBall", F05) + call("setDynamicInstance", I0) +
        call("setProp", F2, F10, F0) + call("addDynamic") + call("setDynamicInstance", I1) +
        call("addSprite", I0, F0, F0, F15, F15, I10, F2) + call("setMass", F2) + call("addJoint", I0, I1, F2, F2) +
        call("addJointFixe", I0, F2, F10) + call("setClassJoints", I1) + call("addSpring", I0, I1, F0, F0, F2) +
        call("setIter", I10) + call("setGravity", F10) + call("process", F05) + call("setDynamicInstance", I0) +
        call("delDynamic", I0) + call("getPropX") + call("getSegmentsBaseX1", I5) + call("delJointByIndex", I0) +
        call("setJointDynamicInstanceObj1", I0) + call("free2DPhysics") + call("getPropY"),
        "big_tree": [0xFF, 0x30, 0xF8, 0x57, 0x3F, 0x06] + call("setWOtoDeformable", I0, I0) +
        call("setWOtoDeformable", I0, I1) + call("setCloneDeformable", I1, I1, I0) +
        call("calculateEnvPhysic", I0, F40) + call("deleteDeformable", I0) + call("deleteLinkJoint", I0, I0) +
        call("setWOtoDeformable", I0, I2) + call("setCloneDeformable", I2, I2, I0) + call("restoreBaseAdded"),
        "links_across": chains + call("createEnvPhysicVoid", I1) + call("setLinkFixed", I1, I2, VEC) +
        call("setLinkJoint", I1, I0, I1, VEC, I1) + call("setLinkJoint", I0, I3, I1, VEC, I1) +
        call("calculateEnvPhysic", I1, F40) + call("calculateEnvPhysic", I0, F40) +
        call("calculateEnvPhysic", I1, F40) + call("delProp", I0, I1) + call("calculateEnvPhysic", I1, F40) +
        call("addProp", I0, I1) + call("calculateEnvPhysic", I1, F40) + call("deleteEnvPhysic", I0) +
        call("calculateEnvPhysic", I1, F40) + call("restoreBaseAdded") + call("calculateEnvPhysic", I1, F40),
    }
    for name, data in scripted.items():
        write("scripted_" + name, data, "script_physics_b")


if __name__ == "__main__":
    main()
