# Helpers of the mesh operation corpus generators: the input layout of the
# mesh_ops harnesses (fuzz/mesh_ops_common.h), the operation byte, twelve
# argument bytes, the source byte, then two primitive picks or a 16-bit
# length and the object blocks.
import struct

BLOCKS, LEAN, SELECT, KEYS, SPOIL = 1, 2, 4, 8, 16
ONE = 136  # the number byte of 1.0
CUBE, SPHERE, TORUS, CYLINDER, GRID, BOX, CONE, PLANE = range(8)


def pick(shape, n=1):
    return shape + 8 * n


def args(*values):
    return bytes((list(values) + [0] * 12)[:12])


def prim(op, a, first, second=pick(SPHERE), select=0):
    return bytes([op]) + a + bytes([select]) + bytes([first, second])


def blocks(op, a, first, second=b"", lean=False, select=0):
    src = BLOCKS | (LEAN if lean else 0) | select
    return bytes([op]) + a + bytes([src]) + struct.pack("<H", len(first)) + first + second


def op(group, sub=0):
    return group + 16 * sub
