#!/usr/bin/env python3
"""Seeds for the duzod_library harness: the built-in effect texts (copied from the
shader_read corpus) and a few Duzod library texts, one of them unbalanced."""
import os
import shutil

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "corpus", "duzod_library")
os.makedirs(out, exist_ok=True)
src = os.path.join(here, "corpus", "shader_read")
for name in sorted(os.listdir(src)):
    if name.startswith("builtin_"):
        shutil.copy(os.path.join(src, name), os.path.join(out, name))

libraries = {
    "library_two_passes.txt": (
        "#include <metal_stdlib>\nusing namespace metal;\n"
        "struct VS_INPUT { packed_float3 pos; };\n"
        "vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT *vertex_array[[buffer(0)]],\n"
        "  constant constants_t& c [[buffer(1)]], uint vid [[vertex_id]])\n{\n  VS_OUTPUT0 o;\n  return o;\n}\n"
        "fragment float4 RenderPassPS0(VS_OUTPUT0 in [[stage_in]])\n{\n  return float4(1.0);\n}\n"
        "vertex VS_OUTPUT1 RenderPassVS1(const device VS_INPUT *vertex_array[[buffer(0)]])\n{\n}\n"
        "fragment float4 RenderPassPS1(VS_OUTPUT1 in [[stage_in]])\n{\n}\n"),
    "library_unbalanced.txt": "struct A {\n  float4 x;\n}}\nvertex V RenderPassVS0(\n",
    "library_empty.txt": "\n",
}
for name, text in libraries.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
