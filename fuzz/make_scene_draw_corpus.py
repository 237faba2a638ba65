#!/usr/bin/python3
# Seeds of scene_draw: the 4-byte head (clone count, low-render flag, the pass
# switches, camera),
# the clone records, then a scene file built by tests/fixtures/make_scene_files.py
# (objects, lights, keys, links) or copied from its fixtures.
# Run: /usr/bin/python3 make_scene_draw_corpus.py
import gzip
import importlib.util
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "..", "tests", "fixtures")
OUT = os.path.join(HERE, "corpus", "scene_draw")

spec = importlib.util.spec_from_file_location("scene_files", os.path.join(FIXTURES, "make_scene_files.py"))
files = importlib.util.module_from_spec(spec)
spec.loader.exec_module(files)

WORLD_TREE, WORLD_MORPH, ADDED, ADDED_MORPH = 0, 1, 2, 3


def clone(kind, source, pos=(0, 0, 0), rot=(0, 0, 0), scale=(32, 32, 32), flags=1, keys=(0, 1, 0, 0),
          interpolation=128, pivots=0, shader=-1, shadow_shader=-1, tag=-1, force=0, radius=-16, height=12,
          extra=0):
    # The harness's record: kind, flags (cast shadow, two animations, pivots mode x2,
    # only shadow, cube occlusion, environment, ground), source, four keys, three
    # interpolations, palette length, shaders, tag, forced draw, position / 16,
    # rotation / 3, scale / 32, occlusion radius / 16, height / 8, extra bits.
    out = struct.pack("<BBh4h3BB", kind, flags, source, *keys, interpolation, 0, 0, pivots)
    out += struct.pack("<4h", shader, shadow_shader, tag, force)
    out += struct.pack("<3h", *(int(v * 16) for v in pos))
    out += struct.pack("<3b", *(int(v / 3) for v in rot))
    out += struct.pack("<3B", *scale)
    out += struct.pack("<hBB", radius, height, extra)
    assert len(out) == 40
    return out


REFLECTIONS, SHADOWS, HIGH_SHADOWS, STENCIL_LIGHTS = 0x10, 0x20, 0x40, 0x80


def head(clones, camera=(0, 2, -5), low=False, passes=0):
    return bytes([len(clones) | (8 if low else 0) | passes]) + struct.pack("<3b", *camera) + b"".join(clones)


LIGHTS = [((0, 2, 0), (1, 0.5, 0.25), 0.5, 20.0, 1, 0.125, 1),
          ((3, 1, -2), (0.25, 1, 0.5), 1.0, 10.0, 0, 0.25, 0),
          ((-2, 4, 1), (1, 1, 1), 0.25, 40.0, 1, 0.042, 2)]


FULL_TABLE = [((i % 32 - 16, 1, i // 32 - 16), (1, 1, 1), 0.5, 20.0, 1, 0.1, 1) for i in range(1024)]


def with_lights(scene, lights, trees=None):
    # The light table (layout 5) goes right after the physics-shape table, a
    # bone-tree block (layout 9, from the bone fixtures) right after it.
    table = files.props(1024)
    at = scene.find(table)
    assert at > 0
    at += len(table)
    out = bytearray(scene[:at])
    struct.pack_into("<i", out, 268, 5)
    out += struct.pack("<i", len(lights))
    for p, c, att, rng, shadow, falloff, lod in lights:
        out += struct.pack("<8fifi", *p, *c, att, rng, shadow, falloff, lod)
    if trees:
        struct.pack_into("<i", out, 296, 9)
        with gzip.open(os.path.join(FIXTURES, "scene", trees), "rb") as f:
            out += f.read()
    return bytes(out) + scene[at:]


def with_precalc(scene):
    # An empty world precalculation section (layout 3, a count per record) marks
    # the scene as lit: the load then builds the objects' drawing buffers.
    out = bytearray(scene[:360])
    struct.pack_into("<i", out, 300, 3)
    settings = files.settings_3()
    assert scene[360:360 + len(settings)] == settings
    return bytes(out) + settings + struct.pack("<i", 0) + scene[360 + len(settings):]


def fixture(name):
    with open(os.path.join(FIXTURES, "scene", name), "rb") as f:
        return f.read()


def main():
    os.makedirs(OUT, exist_ok=True)
    objects = files.obj_file("full", 3, 2, 0)  # a world triangle, three added objects
    lit = with_precalc(with_lights(objects, LIGHTS))
    seeds = {
        "objects_lights.bin": head([]) + lit,
        "objects_lights_clones.bin": head([clone(ADDED, 1, pos=(1, 0, 2)), clone(ADDED, 2, pos=(-2, 0, 1), force=1),
                                           clone(ADDED_MORPH, 0, keys=(0, 1, 0, 0), force=888),
                                           clone(WORLD_MORPH, 0, pos=(0, 1, 0), force=2)]) + lit,
        "clones_low_render.bin": head([clone(ADDED, 0, force=666, shader=0), clone(WORLD_TREE, 0, pivots=3, flags=1 | 4)],
                                      camera=(4, 3, -8), low=True) + lit,
        "clones_out_of_range.bin": head([clone(ADDED, 99), clone(7, 0), clone(ADDED, 1, tag=5, force=-1),
                                         clone(ADDED_MORPH, 2, keys=(-1, 300, 9, -9))]) + lit,
        "bone_tree_clones.bin": head([clone(WORLD_TREE, 0, pivots=3, flags=1 | 4), clone(WORLD_TREE, 0, keys=(1, 0, 0, 0)),
                                      clone(WORLD_TREE, 0, pivots=8, flags=1 | 8, force=888), clone(ADDED, 0)])
                                + with_precalc(with_lights(objects, LIGHTS, "bones_trees_l9.bin.gz")),
        # The renderer's whole table of 1024 lights: a clone's day light finds no slot.
        "full_light_table.bin": head([clone(ADDED, i % 3, pos=(i, 0, 1)) for i in range(7)])
                                + with_precalc(with_lights(objects, FULL_TABLE)),
        "objects_no_lights.bin": head([clone(ADDED, 1)]) + with_precalc(objects),
        "written_objects.bin": head([clone(WORLD_MORPH, 0), clone(WORLD_TREE, 0, pivots=8, flags=8)])
                               + fixture("written_objects.qel"),
        "lights_5.bin": head([]) + fixture("lights_5.qel"),
        "precalc_packed.bin": head([clone(WORLD_MORPH, 1), clone(WORLD_TREE, 0, force=1)]) + fixture("precalc_packed.qel"),
        "keys_v8.bin": head([clone(ADDED_MORPH, 0, keys=(0, 1, 1, 0))]) + fixture("keys_v8.qel"),
        "opening_links.bin": head([clone(ADDED, 0)]) + fixture("written_opening.qel"),
        "empty.bin": head([]),
        # The same scenes with the shadow stages, reflections and the stencil lights on.
        "objects_lights_shadows.bin": head([], passes=SHADOWS | REFLECTIONS) + lit,
        "objects_lights_high_shadows.bin": head([clone(ADDED, 1, pos=(1, 0, 2))],
                                                passes=SHADOWS | HIGH_SHADOWS | STENCIL_LIGHTS) + lit,
        "full_light_table_shadows.bin": head([clone(ADDED, i % 3, pos=(i, 0, 1)) for i in range(7)],
                                             passes=SHADOWS | HIGH_SHADOWS | REFLECTIONS | STENCIL_LIGHTS)
                                        + with_precalc(with_lights(objects, FULL_TABLE)),
        "lights_5_shadows.bin": head([], passes=SHADOWS | STENCIL_LIGHTS) + fixture("lights_5.qel"),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
        print(name, len(data), "bytes")


if __name__ == "__main__":
    main()
