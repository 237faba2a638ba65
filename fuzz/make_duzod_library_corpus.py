#!/usr/bin/env python3
"""Seeds for the duzod_library harness: the built-in effect texts (copied from the
shader_read corpus) and a few Duzod library texts, one of them unbalanced, three in
the shapes the shader compiler writes (plain entry functions, a morph with two
vertex streams, the class form with macros and reference parameters)."""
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
        "#include <duzod_stdlib>\nusing namespace metal;\n"
        "struct VS_INPUT { packed_float3 pos; };\n"
        "vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT *vertex_array[[buffer(0)]],\n"
        "  constant constants_t& c [[buffer(1)]], uint vid [[vertex_id]])\n{\n  VS_OUTPUT0 o;\n  return o;\n}\n"
        "fragment float4 RenderPassPS0(VS_OUTPUT0 in [[stage_in]])\n{\n  return float4(1.0);\n}\n"
        "vertex VS_OUTPUT1 RenderPassVS1(const device VS_INPUT *vertex_array[[buffer(0)]])\n{\n}\n"
        "fragment float4 RenderPassPS1(VS_OUTPUT1 in [[stage_in]])\n{\n}\n"),
    "library_unbalanced.txt": "struct A {\n  float4 x;\n}}\nvertex V RenderPassVS0(\n",
    "library_empty.txt": "\n",
    "library_plain.txt": (
        "#include <duzod_stdlib>\nusing namespace metal;\n"
        "struct constants_t\n{\n  simd::float4x4 M;\n  simd::float4 A[3];\n};\n"
        "struct constants_ps\n{\n  simd::float4 Tint;\n};\n"
        "constant float4 K = { 0.5, 2 };\n"
        "typedef struct\n{\n  float4 Out[[color(0)]];\n  float Depth[[depth(less)]];\n} PS_OUTPUT;\n"
        "typedef struct\n{\n  float4 p0 [[position]];\n  float4 t0;\n} VS_OUTPUT0;\n"
        "typedef struct\n{\n  packed_float3 v0;\n  packed_float2 v7;\n} VS_INPUT;\n"
        "vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT *vertex_array[[buffer(0)]],\n"
        "  constant constants_t& constants[[ buffer(1) ]],\n  texture2d<float> H[[texture(0)]],\n"
        "  sampler s0[[sampler(0)]],\n  unsigned int vid[[ vertex_id ]])\n{\n"
        "  #define indexed vertex_array[vid]\n  VS_OUTPUT0 o;\n  float4 r0;\n"
        "  r0 = constants.M * float4(float3(indexed.v0),1.0);\n  r0.x = r0.x + H.sample(s0, float2(indexed.v7)).x;\n"
        "  o.p0 = r0 + constants.A[2] * K;\n  o.t0 = saturate(fmod(r0, K)) + atan2(r0.x, 1.0f) + rsqrt(2.0f);\n"
        "  return o;\n}\n"
        "fragment PS_OUTPUT RenderPassPS0(VS_OUTPUT0 pixel [[stage_in]],\n"
        "  constant constants_ps& constants[[ buffer(0) ]],\n  texture2d<float> Tex[[texture(1)]],\n"
        "  sampler s0[[sampler(0)]],\n  sampler s1[[sampler(1)]])\n{\n  PS_OUTPUT o;\n"
        "  float4 r0 = float4(Tex.sample(s1, pixel.t0.xy));\n  if (r0.w < 0.5)\n  {\n    discard_fragment();\n  }\n"
        "  o.Out = r0 * constants.Tint;\n  o.Depth = pixel.p0.z;\n  return o;\n}\n"),
    "library_morph.txt": (
        "struct constants_t\n{\n  simd::float4x4 WORLD;\n  simd::float4 Interpolant;\n};\n"
        "typedef struct\n{\n  float4 Out[[color(0)]];\n} PS_OUTPUT;\n"
        "typedef struct\n{\n  float4 p0 [[position]];\n  float4 v0;\n} VS_OUTPUT0;\n"
        "typedef struct\n{\n  packed_float3 v0;\n  packed_float3 v3;\n  packed_float2 v7;\n} VS_INPUT1;\n"
        "typedef struct\n{\n  packed_float3 v1;\n  packed_float3 v4;\n  packed_float2 v8;\n} VS_INPUT2;\n"
        "vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT1 *vertex_array[[buffer(0)]],\n"
        "  const device VS_INPUT2 *vertex_array2[[ buffer(1) ]],\n  constant constants_t& constants[[ buffer(2) ]],\n"
        "  unsigned int vid[[ vertex_id ]])\n{\n  #define indexed vertex_array[vid]\n  #define indexed2 vertex_array2[vid]\n"
        "  #define WORLD constants.WORLD\n  VS_OUTPUT0 o;\n  float4 r0;\n"
        "  r0.xyz = float3(indexed2.v1) - float3(indexed.v0);\n  r0.w = 1.0f;\n  o.p0 = WORLD * r0;\n"
        "  o.v0 = 1.0f / length(r0.xyz);\n  return o;\n}\n"
        "fragment float4 RenderPassPS0(VS_OUTPUT0 pixel[[stage_in]])\n{\n  PS_OUTPUT o;\n"
        "  o.Out = pixel.v0;\n  return float4(o.Out);\n}\n"),
    "library_class.txt": (
        "struct constants_t\n{\n  simd::float4x4 WORLD;\n};\n"
        "struct constants_ps\n{\n  simd::float4 SIZE;\n};\n"
        "typedef struct\n{\n  float4 Out[[color(0)]];\n} PS_OUTPUT;\n"
        "typedef struct\n{\n  float4 p0 [[position]];\n  float4 t0;\n} VS_OUTPUT0;\n"
        "typedef struct\n{\n  packed_float3 v0;\n  packed_float2 v7;\n} VS_INPUT;\n"
        "struct VertexShader0\n{\n  constant constants_t &cb;\n  sampler s0;\n  #define WORLD cb.WORLD\n"
        "  thread VS_INPUT &indexed;\n  VertexShader0(thread VS_INPUT &v,constant constants_t& c) :\n"
        "  indexed(v),\n  cb(c)\n  {\n  };\n  float4 place(float4 v)\n  {\n    return WORLD * v;\n  }\n"
        "  VS_OUTPUT0 main()\n  {\n    VS_OUTPUT0 o;\n    o.p0 = place(float4(float3(indexed.v0),1.0));\n"
        "    o.t0.xy = float2(indexed.v7).xy;\n    return o;\n  }\n};\n"
        "vertex VS_OUTPUT0 RenderPassVS0(const device VS_INPUT *vertex_array[[buffer(0)]],\n"
        "  constant constants_t& constants[[ buffer(1) ]],\n  unsigned int vid[[ vertex_id ]])\n{\n"
        "  VS_INPUT vert(vertex_array[vid]);\n  VertexShader0 vs(vert,constants);\n  return vs.main();\n}\n"
        "struct PixelShader0\n{\n  thread VS_OUTPUT0 &pixel;\n  constant constants_ps& ps;\n  texture2d<float> Tex;\n"
        "  #define SIZE ps.SIZE\n  #define AU1_AF1(x) as_type<uint>(float(x))\n  #define INOUT thread\n"
        "  sampler s0;\n  sampler s1;\n  uint4 con;\n"
        "  PixelShader0(thread VS_OUTPUT0& in,\n  constant constants_ps& c,\n  thread texture2d<float>& tex0,\n"
        "  thread sampler& smp0,\n  thread sampler& smp1) :\n  pixel(in),\n  ps(c),\n  Tex(tex0),\n  s0(smp0),\n"
        "  s1(smp1)\n  {\n  };\n  void Add(INOUT float3 &a, float3 b){a+=b;}\n"
        "  PS_OUTPUT main()\n  {\n    PS_OUTPUT o;\n    float3 c = float3(0.0);\n"
        "    Add(c, Tex.sample(s1, pixel.t0.xy * SIZE.zw).rgb);\n    con.x = AU1_AF1(c.x);\n"
        "    o.Out = float4(c, as_type<float>(con.x));\n    return o;\n  }\n};\n"
        "fragment float4 RenderPassPS0(VS_OUTPUT0 in [[stage_in]],\n  constant constants_ps& constants[[ buffer(0) ]],\n"
        "  texture2d<float> Tex[[texture(0)]],\n  sampler texsampler0[[sampler(0)]],\n  sampler texsampler1[[sampler(1)]])\n"
        "{\n  PixelShader0 ps(in,\n  constants,\n  Tex,\n  texsampler0,texsampler1);\n  PS_OUTPUT o=ps.main();\n"
        "  return float4(o.Out);\n}\n"),
}
for name, text in libraries.items():
    with open(os.path.join(out, name), "w") as f:
        f.write(text)
