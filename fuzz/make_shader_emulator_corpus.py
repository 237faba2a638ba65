#!/usr/bin/python3
# Makes the hand-written seeds of the emulated vertex program harness (fuzz/shader_emulator.cpp):
# one instruction a line, the opcode as its byte less 'A' (A MOV, B ADD, ..., I M4X4) and the
# operands after it. The found_* files beside them are minimised libFuzzer finds.
import os

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "shader_emulator")
os.makedirs(here, exist_ok=True)

seeds = {
    'transform_normalise.txt': b'IoPos,v0,c4\nJr0,v3,c4\nNr1.w,r0,r0\nFr1,r1.w\nDoD0,r0,r1\n',
    'skin.txt': b'Aa0.x,v2.x\nIr2,v0,c[16+a0.x]\nDr2,v1.x,r2\nAa0.x,v2.y\nIr3,v0,c[16+a0.x]\nDr3,v1.y,r3\nBoPos,r2,r3\n',
    'morph.txt': b'Cr0,v1,v0\nDr1,r0,c2.x\nBoPos,v0,r1\nAoD0,v5\nAoD1,v6\nAoT0,v7\nAoT1,v8\n',
    'functions.txt': b'Or0,c0.yz\nPr1.y,c0\nQr2,c0.rgb\nRr3,c1\nSr4,c0.x\nTr5,-c0.w\nUr6,c2\nVr7.x,c1\nWr8,c0,c3\nXr9,c1\nYr10,c2\nZr11,c0,c3\n[oPos,c3,c0\n\\oD0,-c1\n',
    'relative_edges.txt': b'Aa0.x,c1.x\nAr0,c[0+a0.x]\nAa0.x,c0.w\nIoPos,v0,c[2044+a0.x]\nAa0.x,c1.z\nJoD0,c[2047+a0.x],c[4+a0.x]\nAa0.x,c1.w\nAr1,c[2047+a0.x].xy\n',
    'prefixes.txt': b'Ar0,1 - c0\nAr1,1-c2.y\nBr2,-r0,1-r1\nEr3,c0.x\nFr4,c3\nGr5,r0,r1\nHr6.xz,r1,r0\nKr7,r0,r1\nLr8,r0,-c1\nMr9,r0,1 - c1.w\n',
    'refusals.txt': b'Ar12,r0\nAr0,c2048\nAoT3,r0\nAr0,WORLD\nA-r0,r1\nBr0,r1\nIr0,v0,r1\nIr0,v0,-c4\nAr0,c[x+a0.x]\nAr0,r[1+a0.x]\n]r0,r1\n@r0,r1\nAr0,c7\n',
    'odd_texts.txt': b'Ar0,c[12+a0.x\nAr0.,c0.\nAabc,c0\nAa0.x,r0.xyzwxyzw\n,,,\nA\nA,\nAr0,,\nA r1 , c0 \n',
    'names.txt': b'AoPos\x00,v0\nAoD0,v9\nAr0,v10\nAoD1,oT2\nAoT2,oPosition\n',
    "full_program.txt": b"".join(b"Br%d,r%d,c0\n" % (i % 12, (i + 1) % 12) for i in range(140)),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
