// More built-in functions of the statement compiler: vertex-texture reads, texel
// gathers, scale and fall-off, the two-argument built-ins and the loop counter, floor,
// truncation, angle conversion and roots. A case table of (built-in, target) -> lines
// per family, the refusals where a target has no form, the GLSL lines through
// glslangValidator, and the emulator forms run against double-precision maths.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <functional>

#include "compiler_fixture.h"
#include "glsl_validator.h"
#include "shader/emulator.h"
#include "shader/renderstate.h"

namespace {

using L = std::vector<std::string>;

// a, b, c, d (c0 to c3 on assembly), M, WorldView, trigo_cst; pixel stage 0 bound to Tex,
// vertex stage 0 to H; stage 3 of either kind left without a texture.
void Declare(CVertexProgram* vp) {
  DeclareNames(vp);
  RS_Reset(&RS);
  RS.textures[0] = strdup("Tex");
  RS.textures[16] = strdup("H");
}

StatementOutcome Compile(Target t, const char* expression, const char* destination, const Prepare& setup = {},
                         int semicolons = 0) {
  return CompileStatement(t, expression, destination, semicolons, Declare, setup);
}

void Check(const StatementRow& c, const Prepare& setup = {}) {
  ExpectRow(c, Compile(c.target, c.expression, c.destination, setup));
}

// Model 2 and later on the Direct3D family.
void Model2(CVertexProgram* vp) { vp->pixel_model = 1; }

// Vertex textures A and B declared in that order, vertex stage 0 naming B; pixel textures
// likewise, pixel stage 0 naming B.
void Samplers(CVertexProgram* vp) {
  vp->vs_texture_names[0] = strdup("A");
  vp->vs_texture_names[1] = strdup("B");
  vp->vs_texture_count = 2;
  vp->texture_names[0] = strdup("A");
  vp->texture_names[1] = strdup("B");
  vp->texture_count = 2;
  free(RS.textures[16]);
  RS.textures[16] = strdup("B");
  free(RS.textures[0]);
  RS.textures[0] = strdup("B");
}

void TextureObjects(CVertexProgram* vp) {
  Samplers(vp);
  vp->force_model3 = 1;
}

const StatementRow kVertexSampling[] = {
    {Target::Glsl, "sampleVS(0,a.xy)", "r0", {"r0 = texture2DLod(H, vec2(a.xy),0.0)"}, "r0"},
    {Target::Duzod, "sampleVS(0,a.xy)", "r0", {"r0 = float4(H.sample(s0, a.xy))"}, "r0"},
    {Target::Duzod, "sampleVS(0,a)", "r0", {"r0 = float4(H.sample(s0, a.xy))"}, "r0"},
    {Target::Glsl, "sampleVShalf(0,a.xy)", "r0",
     {"r0 = texture2DLod(H, vec2(a.xy),0.0)", "r0 = 2.0 * r0.xyzw - vec4(1.0,1.0,1.0,1.0)"}, "r0"},
    {Target::Duzod, "sampleVShalf(0,a.xy)", "r0",
     {"r0 = float4(H.sample(s0, a.xy))", "r0 = 2.0f * r0 - float4(1.0f,1.0f,1.0f,1.0f)"}, "r0"},
    {Target::Glsl, "sampleVShalf16(0,a.zw)", "r0",
     {"r0 = texture2DLod(H, vec2(a.zw),0.0)", "r0.x = 2.0 * r0.x - 1.0",
      "r0.y = 2.0*(255.0 * r0.z + r0.y)/255.0 - 1.0", "r0.zw = vec2(0.0,0.0)"},
     "r0"},
    {Target::Glsl, "samplesecondaryVS(0,a.xy)", "r1",
     {"r0.xy = a.xy", "r0.y = 1.0 - r0.y", "r1 = texture2DLod(H, vec2(r0.xy),0.0)"}, "r1"},
    {Target::Glsl, "samplesecondaryVShalf(0,a)", "r1",
     {"r0.xy = a.xy", "r0.y = 1.0 - r0.y", "r1 = texture2DLod(H, vec2(r0.xy),0.0)",
      "r1 = 2.0 * r1.xyzw - vec4(1.0,1.0,1.0,1.0)"},
     "r1"},
    {Target::Glsl, "samplesecondaryVShalf16(0,a.xy)", "r1",
     {"r0.xy = a.xy", "r0.y = 1.0 - r0.y", "r1 = texture2DLod(H, vec2(r0.xy),0.0)", "r1.x = 2.0 * r1.x - 1.0",
      "r1.y = 2.0*(255.0 * r1.z + r1.y)/255.0 - 1.0", "r1.zw = vec2(0.0,0.0)"},
     "r1"},
    {Target::Duzod, "samplesecondaryVS(0,a.xy)", "r1", {"r1 = float4(H.sample(s0, a.xy))"}, "r1"},
    {Target::Glsl, "sampleVShalf.xyz(0,a)", "r0",
     {"r0 = texture2DLod(H, vec2(a),0.0)", "r0.xyz = 2.0 * r0.xyz - vec3(1.0,1.0,1.0)"}, "r0"},
    {Target::Duzod, "sampleVShalf.x(0,a.xy)", "r0",
     {"r0 = float4(H.sample(s0, a.xy))", "r0.x = 2.0f * r0.x - 1.0f"}, "r0"},
    {Target::Glsl, "sampleVShalf.xyzwx(0,a.xy)", "r0", {"r0 = texture2DLod(H, vec2(a.xy),0.0)"}, "r0"},
    {Target::Glsl, "sampleVSOffset(0,a.xy,b.zw)", "r1",
     {"r0.xy = (a.xy+vec2(0.5,0.5)) * b.zw", "r1 = texture2DLod(H, r0.xy,0.0)"}, "r1"},
    {Target::Glsl, "sampleVSOffsetClamp(0,a.xy,b.zw)", "r1",
     {"r0.xy = (a.xy+vec2(0.5,0.5)) * b.zw", "r0.x = clamp(r0.x, 0.0, 1.0)", "r0.y = clamp(r0.y, 0.0, 1.0)",
      "r1 = texture2DLod(H, r0.xy,0.0)"},
     "r1"},
    {Target::Duzod, "sampleVSOffsetClamp(0,a.xy,b.zw)", "r1",
     {"r0.xy = a.xy * b.zw", "r0.x = clamp(r0.x, 0.0f, 1.0f)", "r0.y = clamp(r0.y, 0.0f, 1.0f)",
      "r1 = float4(H.sample(s0, r0.xy))"},
     "r1"},
    // A bare coordinate or scale, or no scale at all, is a parameters error.
    {Target::Glsl, "sampleVSOffset(0,a,b.zw)", "r1", {}, "", 3},
    {Target::Glsl, "sampleVSOffsetClamp(0,a.xy,b)", "r1", {}, "", 3},
    {Target::Glsl, "sampleVSOffset(0,a.xy)", "r1", {}, "", 3},
    {Target::Duzod, "sampleVSOffset(0,a.xy,b)", "r1", {"r0.xy = a.xy * b"}, "", 3},
    // The common failures of the sampling forms.
    {Target::Glsl, "sampleVS(0)", "r0", {}, "", 1},
    {Target::Glsl, "sampleVS(16,a.xy)", "r0", {"r0 = texture2DLod(H, vec2(a.xy),0.0)"}, "r0", 1},
    {Target::Glsl, "sampleVS(0,a.xyz)", "r0", {"r0 = texture2DLod(H, vec2(a.xyz),0.0)"}, "r0", 2},
    {Target::Glsl, "sampleVS(3,a.xy)", "r0", {}, "r0", 1},
};

TEST(ShaderBuiltinsMore, VertexTextureSampling) {
  for (const StatementRow& c : kVertexSampling) Check(c);
  // HLSL with sampler registers reads svs1 for B, the second vertex texture declared.
  Check({Target::Hlsl, "sampleVS(0,a.xy)", "r0", {"r0 = tex2Dlod(svs1, float4(a.xy,0,0))"}, "r0"}, Samplers);
  Check({Target::Hlsl, "sampleVS(0,a)", "r0", {"r0 = tex2Dlod(svs0, float4(a.xy,0,0))"}, "r0"});
  Check({Target::Hlsl, "sampleVS(0,a.xy)", "r0", {"r0 = B.SampleLevel(smpvs, a.xy,0)"}, "r0"}, TextureObjects);
  Check({Target::Hlsl, "sampleVSOffset(0,a.xy,b.zw)", "r1",
         {"r0.xy = (a.xy+float2(0.5f,0.5f)) * b.zw", "r1 = tex2Dlod(svs1, float4(r0.xy,0,0))"}, "r1"},
        Samplers);
  Check({Target::Hlsl, "sampleVSOffset(0,a.xy,b.zw)", "r1",
         {"r0.xy = (a.xy+float2(0.5f,0.5f)) * b.zw", "r1 = B.SampleLevel(smpvs, r0.xy,0)"}, "r1"},
        TextureObjects);
  Check({Target::Hlsl, "sampleVShalf16(0,a.xy)", "r0",
         {"r0 = tex2Dlod(svs0, float4(a.xy,0,0))", "r0.x = 2.0f * r0.x - 1.0f",
          "r0.y = 2.0f*(255.0f * r0.z + r0.y)/255.0f - 1.0f", "r0.zw = float2(0.0f,0.0f)"},
         "r0"});
  Check({Target::Hlsl, "samplesecondaryVShalf(0,a.xy)", "r0",
         {"r0 = tex2Dlod(svs0, float4(a.xy,0,0))", "r0 = 2.0f * r0 - float4(1.0f,1.0f,1.0f,1.0f)"}, "r0"});
  // Duzod reads through s0 even for a point-filtered stage.
  Check({Target::Duzod, "sampleVS(0,a.xy)", "r0", {"r0 = float4(H.sample(s0, a.xy))"}, "r0"},
        [](CVertexProgram*) { RS.mip_filter[0] = 572; });
  // Model 2 assembly: the one texld line for every member; the offset forms check nothing.
  Check({Target::Assembly, "sampleVShalf16(0,a.xy)", "r0", {"texld r0,c0.xy,s0"}, "r0"}, Model2);
  Check({Target::Assembly, "samplesecondaryVS(2,a)", "r0", {"texld r0,c0,s2"}, "r0"}, Model2);
  Check({Target::Assembly, "sampleVSOffset(0,a,b)", "r0", {"texld r0,c0,s0"}, "r0"}, Model2);
  // The stage without a texture is named in the message; the first parameters error is kept.
  StatementOutcome r = Compile(Target::Glsl, "sampleVS(3,a.xy)", "r0");
  EXPECT_NE(r.detail.find("vertex texture stage 3"), std::string::npos) << r.detail;
  r = Compile(Target::Glsl, "sampleVSOffset(0,a.xy)", "r0");
  EXPECT_EQ(r.parameters_statement, "sampleVSOffset(0,a.xy)");
}

const StatementRow kGathers[] = {
    {Target::Glsl, "gatherGreen(0,a.xy)", "r0",
     {"vec4 gth", "gth.xy = floor(a.xy.xy * SIZETEX.xy) + vec2(-0.5,0.5)", "r0.x = texture2D(Tex, gth.xy * SIZETEX.zw).g",
      "gth.xy = floor(a.xy.xy * SIZETEX.xy) + vec2(0.5,0.5)", "r0.y = texture2D(Tex, gth.xy * SIZETEX.zw).g",
      "gth.xy = floor(a.xy.xy * SIZETEX.xy) + vec2(0.5,-0.5)", "r0.z = texture2D(Tex, gth.xy * SIZETEX.zw).g",
      "gth.xy = floor(a.xy.xy * SIZETEX.xy) + vec2(-0.5,-0.5)", "r0.w = texture2D(Tex, gth.xy * SIZETEX.zw).g"},
     "r0"},
    {Target::Duzod, "gatherRed(0,a.zw)", "r0",
     {"float4 gth", "gth.xy = floor(a.zw.xy * SIZETEX.xy) + float2(-0.5,0.5)",
      "r0.x = Tex.sample(s1, gth.xy * SIZETEX.zw).r", "gth.xy = floor(a.zw.xy * SIZETEX.xy) + float2(0.5,0.5)",
      "r0.y = Tex.sample(s1, gth.xy * SIZETEX.zw).r", "gth.xy = floor(a.zw.xy * SIZETEX.xy) + float2(0.5,-0.5)",
      "r0.z = Tex.sample(s1, gth.xy * SIZETEX.zw).r", "gth.xy = floor(a.zw.xy * SIZETEX.xy) + float2(-0.5,-0.5)",
      "r0.w = Tex.sample(s1, gth.xy * SIZETEX.zw).r"},
     "r0"},
    {Target::Glsl, "gatherBlue(0)", "r0", {}, "", 1},
    {Target::Glsl, "gatherBlue(0,a.xyz)", "r0", {}, "r0", 2},
    {Target::Glsl, "gatherBlue(3,a.xy)", "r0", {}, "r0", 1},
};

TEST(ShaderBuiltinsMore, TexelGathers) {
  for (const StatementRow& c : kGathers) {
    if (c.error != 2) {
      Check(c);
      continue;
    }
    // A coordinate of three letters is marked; the nine lines are still written.
    StatementOutcome r = Compile(c.target, c.expression, c.destination);
    EXPECT_EQ(r.statement_error, 1);
    EXPECT_EQ(r.lines.size(), 9u);
  }
  StatementOutcome r = Compile(Target::Glsl, "gatherBlue(0,a.xy)", "r0");
  ASSERT_EQ(r.lines.size(), 9u);
  EXPECT_EQ(r.lines.back(), "r0.w = texture2D(Tex, gth.xy * SIZETEX.zw).b");
  r = Compile(Target::Hlsl, "gatherRed(0,a.xy)", "r0", Samplers);
  EXPECT_EQ(r.lines, (L{"float4 gth", "gth.x = floor(a.xy.x * SIZETEX.x) - 0.5", "gth.y = floor(a.xy.y * SIZETEX.y) + 0.5",
                        "r0.x = tex2D(s1, gth.xy * SIZETEX.zw).r", "gth.x = floor(a.xy.x * SIZETEX.x) + 0.5",
                        "gth.y = floor(a.xy.y * SIZETEX.y) + 0.5", "r0.y = tex2D(s1, gth.xy * SIZETEX.zw).r",
                        "gth.x = floor(a.xy.x * SIZETEX.x) + 0.5", "gth.y = floor(a.xy.y * SIZETEX.y) - 0.5",
                        "r0.z = tex2D(s1, gth.xy * SIZETEX.zw).r", "gth.x = floor(a.xy.x * SIZETEX.x) - 0.5",
                        "gth.y = floor(a.xy.y * SIZETEX.y) - 0.5", "r0.w = tex2D(s1, gth.xy * SIZETEX.zw).r"}));
  r = Compile(Target::Hlsl, "gatherGreen(0,a.xy)", "r0", TextureObjects);
  ASSERT_EQ(r.lines.size(), 9u);
  EXPECT_EQ(r.lines[1], "gth.xy = floor(a.xy.xy * SIZETEX.xy) +float2(-0.5,0.5)");
  EXPECT_EQ(r.lines[2], "r0.x = B.Sample(smp, gth.xy * SIZETEX.zw).g");
}

const L kFallOffGlsl = {"if (r1.w < b.y)", "{", "r1.z = 1.0", "}", "else", "{", "if (r1.w > b.x)", "{",
                        "r1.z = 0.0", "}", "else", "{", "r1.z = ( b.x - r1.w ) * b.z", "}", "}"};

const StatementRow kFallOff[] = {
    {Target::Glsl, "FallOffRange(b)", "r1", kFallOffGlsl, "r1"},
    {Target::Hlsl, "FallOffRange(b)", "r1",
     {"if (r1.w < b.y)", "{", "r1.z = 1.0f", "}", "else", "{", "if (r1.w > b.x)", "{", "r1.z = 0.0f", "}", "else",
      "{", "r1.z = ( b.x - r1.w ) * b.z", "}", "}"},
     "r1"},
    {Target::Glsl, "FallOffRangeValue(c.x,b)", "r1",
     {"if (c.x < b.y)", "{", "r1.z = 1.0", "}", "else", "{", "if (c.x > b.x)", "{", "r1.z = 0.0", "}", "else", "{",
      "r1.z = ( b.x - c.x ) * b.z", "}", "}"},
     "r1"},
    {Target::Glsl, "CompleteFallOffRangeValue(c.x,b,d.y)", "r1",
     {"if (c.x > b.y)", "{", "if (c.x > b.x)", "{", "d.y = 0.0", "}", "else", "{", "d.y *= ( b.x - c.x ) * b.z", "}",
      "}"},
     "r1"},
    {Target::Duzod, "CompleteFallOffRange(b,d.y)", "r1",
     {"if (r1.w > b.y)", "{", "if (r1.w > b.x)", "{", "d.y = 0.0f", "}", "else", "{",
      "d.y *= ( b.x - r1.w ) * b.z", "}", "}"},
     "r1"},
    {Target::Glsl, "CompleteFallOffRange(b,d.xyz)", "r1",
     {"if (r1.w > b.y)", "{", "if (r1.w > b.x)", "{", "d.xyz = vec3(0.0)", "}", "else", "{",
      "d.xyz *= ( b.x - r1.w ) * b.z", "}", "}"},
     "r1"},
    {Target::Glsl, "HalfScale(a)", "r1", {"r1.xyz = a.xyz * 2.0 - vec3(1.0,1.0,1.0)", "r1.w = 0.0"}, "r1"},
    {Target::Duzod, "HalfScale(a)", "r1", {"r1.xyz = a.xyz * 2.0f - float3(1.0f,1.0f,1.0f)", "r1.w = 0.0f"}, "r1"},
    {Target::Glsl, "HalfScaleNorm(a)", "r1",
     {"r1.xyz = a.xyz - vec3(0.5,0.5,0.5)", "r1.xyz = normalize( r1.xyz )", "r1.w = 0.0"}, "r1"},
    {Target::Hlsl, "HalfScaleNormalize(a)", "r1",
     {"r1.xyz = a.xyz - float3(0.5f,0.5f,0.5f)", "r1.xyz = normalize( r1.xyz )", "r1.w = 0.0f"}, "r1"},
    {Target::Glsl, "scale(a,b.x)", "r1", {"r1.xyz = a.xyz * b.x", "r1.w = 1.0"}, "r1"},
    {Target::Duzod, "scale(a,b.x)", "r1", {"r1.xyz = a.xyz * b.x", "r1.w = 1.0"}, "r1"},
    {Target::Hlsl, "scale(a,b.x*c.x)", "r1", {"r0.x = b.x * c.x", "r0 = r0.xxxx", "r1.xyz = a.xyz * r0.x", "r1.w = 1.0f"}, "r1"},
    {Target::Glsl, "scale(a)", "r1", {}, "", 1},
    // Empty texts, wrong counts and a last argument without a component fail as
    // parameters errors, writing nothing.
    {Target::Glsl, "FallOffRange()", "r1", {}, "", 3},
    {Target::Glsl, "HalfScaleNorm()", "r1", {}, "", 3},
    {Target::Glsl, "FallOffRangeValue(b)", "r1", {}, "", 3},
    {Target::Glsl, "CompleteFallOffRangeValue(c.x,b)", "r1", {}, "", 3},
    {Target::Glsl, "CompleteFallOffRange(b,d)", "r1", {}, "", 3},
};

TEST(ShaderBuiltinsMore, ScaleAndFallOff) {
  for (const StatementRow& c : kFallOff) Check(c);
  // The fifteen lines of FallOffRange of Range into val.
  StatementOutcome v =
      Compile(Target::Glsl, "FallOffRange(Range)", "val", [](CVertexProgram* vp) { vp->new_constant("Range", 2); });
  EXPECT_EQ(v.lines.size(), 15u);
  EXPECT_EQ(v.lines.front(), "if (val.w < Range.y)");
  EXPECT_EQ(v.lines[12], "val.z = ( Range.x - val.w ) * Range.z");
  // The norm into w first, then the block.
  StatementOutcome r = Compile(Target::Glsl, "FallOffRangeNorm(b)", "r1");
  L want = {"r1.w = length( r1.xyz )"};
  want.insert(want.end(), kFallOffGlsl.begin(), kFallOffGlsl.end());
  EXPECT_EQ(r.lines, want);
  // An expression operand is compiled first into its own temporary.
  r = Compile(Target::Glsl, "FallOffRange(b*c)", "r1");
  ASSERT_EQ(r.lines.size(), 16u);
  EXPECT_EQ(r.lines[0], "r0 = b * c");
  EXPECT_EQ(r.lines[13], "r1.z = ( r0.x - r1.w ) * r0.z");
  // scale is not taken with a suffixed destination or an expression first argument: the
  // statement goes on down the chain and no scale line is written.
  for (const char* e : {"scale(a,b.x)", "scale(a*b,c.x)"}) {
    r = Compile(Target::Glsl, e, strcmp(e, "scale(a,b.x)") ? "r1" : "r1.xyz");
    for (const std::string& l : r.lines) EXPECT_EQ(l.find("* b.x"), std::string::npos) << e << ": " << l;
    for (const std::string& l : r.lines) EXPECT_EQ(l.find(".w = 1.0"), std::string::npos) << e << ": " << l;
  }
}

const StatementRow kTwoArguments[] = {
    {Target::Hlsl, "mod(a,b)", "r0", {"r0 = fmod( a , b )"}, "r0"},
    {Target::Duzod, "mod(a,b)", "r0", {"r0 = fmod( a , b )"}, "r0"},
    {Target::Glsl, "mod(a,b)", "r0", {"r0 = mod( a , b )"}, "r0"},
    {Target::Duzod, "atan2(a.x,b.x)", "r0.x", {"r0.x = atan2( a.x, b.x )"}, "r0.x"},
    {Target::Glsl, "atan2(a.x,b.x)", "r0.x", {"r0.x = atan( a.x , b.x )"}, "r0.x"},
    {Target::Glsl, "reflect(a,b)", "r0", {"r0 = reflect( a , b )"}, "r0"},
    {Target::Glsl, "mod(a,max(b,c))", "r1", {"r0 = max( b , c )", "r1 = mod( a , r0 )"}, "r1"},
    {Target::Glsl, "mod(a*b,c*d)", "r2", {"r0 = a * b", "r1 = c * d", "r2 = mod( r0 , r1 )"}, "r2"},
    {Target::Glsl, "mod(a*b,c.zw)", "r2.xy", {"r0.xy = a.xy * b.xy", "r2.xy = mod( r0.xy , c.zw )"}, "r2.xy"},
    {Target::Glsl, "mod(a)", "r0", {}, "", 1},
    {Target::Glsl, "atan2()", "r0", {}, "", 1},
    {Target::Hlsl, "iter(0)", "r3.y", {"r3.y = (float) a0"}, "r3.y"},
    {Target::Glsl, "iter(2)", "r3", {"r3.x = float(c2)"}, "r3.x"},
    {Target::Duzod, "iter(3)", "r3.z", {"r3.z = (float) d3"}, "r3.z"},
    {Target::Glsl, "iter(4)", "r3", {}, "r3", 1},
    {Target::Glsl, "iter(-1)", "r3", {}, "r3", 1},
    {Target::Glsl, "iter(x)", "r3", {}, "r3", 1},
    {Target::Glsl, "iter()", "r3", {}, "r3", 1},
};

TEST(ShaderBuiltinsMore, TwoArgumentsAndTheLoopCounter) {
  for (const StatementRow& c : kTwoArguments) Check(c);
  StatementOutcome r = Compile(Target::Glsl, "iter(12)", "r3");
  EXPECT_NE(r.detail.find("\"12\""), std::string::npos) << r.detail;
}

// Temporaries: the one-argument preamble's first, then T.
const StatementRow kRoots[] = {
    {Target::Assembly, "floor(r1)", "r0",
     {"expp r2.y,r1.x", "add r0.x,-r2.y,r1.x", "expp r2.y,r1.y", "add r0.y,-r2.y,r1.y", "expp r2.y,r1.z",
      "add r0.z,-r2.y,r1.z", "expp r2.y,r1.w", "add r0.w,-r2.y,r1.w"},
     "r0"},
    // A masked destination writes its own components only; a swizzled operand is read
    // by position in the mask, as the high-level line reads it.
    {Target::Arb, "floor(r1.xz)", "r0.xz", {"EXP r2.y,r1.x", "ADD r0.x,-r2.y,r1.x", "EXP r2.y,r1.z", "ADD r0.z,-r2.y,r1.z"},
     "r0.xz"},
    {Target::Assembly, "floor(r1.zw)", "r0.xy",
     {"expp r2.y,r1.z", "add r0.x,-r2.y,r1.z", "expp r2.y,r1.w", "add r0.y,-r2.y,r1.w"}, "r0.xy"},
    {Target::Arb, "floor(r1.y)", "r0.w", {"EXP r2.y,r1.y", "ADD r0.w,-r2.y,r1.y"}, "r0.w"},
    {Target::Hlsl, "floor(a.xyz)", "r0", {"r0.xyz = floor( a.xyz )"}, "r0.xyz"},
    {Target::Glsl, "floor(a)", "r0", {"r0 = floor( a )"}, "r0"},
    {Target::Glsl, "trunc(a)", "r0", {"r0 = sign(a)*floor(abs(a))"}, "r0"},
    {Target::Glsl, "round(a.xy)", "r0", {"r0.xy = sign(a.xy)*floor(abs(a.xy)+0.5)"}, "r0.xy"},
    {Target::Hlsl, "trunc(a)", "r0", {"r0 = trunc( a )"}, "r0"},
    {Target::Duzod, "round(a)", "r0", {"r0 = round( a )"}, "r0"},
    {Target::Glsl, "degrees(a.x)", "r0.x", {"r0.x = degrees( a.x )"}, "r0.x"},
    {Target::Glsl, "radians(a)", "r0", {"r0 = radians( a )"}, "r0"},
    {Target::Glsl, "sqrt(a.y)", "r0", {"r0.x = sqrt( a.y )"}, "r0.x"},
    {Target::Glsl, "rsqrt(a)", "r0", {"r0 = inversesqrt( a )"}, "r0"},
    {Target::Hlsl, "rsqrt(a)", "r0", {"r0 = rsqrt( a )"}, "r0"},
    {Target::Assembly, "rsq(a)", "r0", {"rsq r2,c0.w"}, "r2"},
    {Target::Arb, "rsq(r1.y)", "r0", {"RSQ r2,r1.y"}, "r2"},
    {Target::Hlsl, "rsq(a.xyz)", "r0", {"r2.xyz = 1.0f / sqrt( a.xyz )"}, "r2.xyz"},
    {Target::Glsl, "rsq(a)", "r0", {"r2 = 1.0 / sqrt( a )"}, "r2"},
    {Target::Glsl, "floor(a+b)", "r0.xy", {"r1.xy = a.xy + b.xy", "r0.xy = floor( r1.xy )"}, "r0.xy"},
    {Target::Emulator, "floor(r1)", "r0", {"FLOOR r2,r1", "SLT r3,r1,r2", "SUB r0,r2,r3"}, "r0"},
    {Target::Emulator, "rsq(r1)", "r0", {"RSQ r2,r1"}, "r2"},
    {Target::Emulator, "rsqrt(r1.x)", "r0", {"MOV r2,r1.x", "RSQ r0,r2"}, "r0"},
    {Target::Emulator, "rsqrt(r1.zw)", "r0.xy", {"MOV r2,r1.z", "RSQ r0.x,r2", "MOV r2,r1.w", "RSQ r0.y,r2"}, "r0.xy"},
    // Wider operands than the destination are marked; a bad destination suffix too.
    {Target::Glsl, "sqrt(a.xyz)", "r0.xy", {"r0.xy = sqrt( a.xyz )"}, "r0.xy", 2},
    {Target::Glsl, "floor(a.x)", "r0.", {}, "r0.", 2},
};

// A destination whose component part is empty or too long cannot be written: the
// statement is marked and no line is written.
TEST(ShaderBuiltinsMore, UnwritableDestinationsAreMarked) {
  for (const char* e : {"sampleVS(0,a.xy)", "sampleVSOffset(0,a.xy,b.zw)", "gatherRed(0,a.xy)", "FallOffRange(b)",
                        "CompleteFallOffRange(b,d.y)", "HalfScale(a)", "mod(a,b)", "atan2(a.x,b.x)", "iter(1)",
                        "floor(a)", "rsqrt(a)"}) {
    for (const char* d : {"r0.", "r0.xyzwx"}) {
      StatementOutcome r = Compile(Target::Glsl, e, d);
      EXPECT_EQ(r.statement_error, 1) << e << " -> " << d;
      EXPECT_TRUE(r.lines.empty()) << e << " -> " << d;
    }
  }
  StatementOutcome r = Compile(Target::Arb, "floor(r1.x)", "r0.");
  EXPECT_EQ(r.statement_error, 1);
  EXPECT_TRUE(r.lines.empty());
}

TEST(ShaderBuiltinsMore, FloorTruncationAngleConversionAndRoots) {
  for (const StatementRow& c : kRoots) Check(c);
  // ARB fragment programs have FLR (and no EXP).
  Check({Target::Arb, "floor(r1.zw)", "r0.xy", {"FLR r0.xy,r1.zwww"}, "r0.xy"},
        [](CVertexProgram* vp) { vp->count_texld = 1; });
}

// Every built-in of these families without a form on a target is refused with a message
// naming both, and writes nothing.
TEST(ShaderBuiltinsMore, BuiltinsWithoutAFormAreRefused) {
  struct Refusal {
    Target target;
    const char* expression;
    const char* name;
    const char* where;
    Prepare setup;
  } cases[] = {
      {Target::Arb, "sampleVS(0,a.xy)", "sampleVS", "ARB vertex programs", {}},
      {Target::Emulator, "sampleVShalf(0,r1.xy)", "sampleVShalf", "the emulator", Model2},
      {Target::Emulator, "sampleVSOffset(0,r1.xy,r2.zw)", "sampleVSOffset", "the emulator", Model2},
      {Target::Assembly, "samplesecondaryVS(0,a.xy)", "samplesecondaryVS", "Direct3D assembly", {}},
      {Target::Arb, "sampleVShalf.xy(0,a.xy)", "sampleVShalf.xy", "ARB vertex programs", {}},
      {Target::Assembly, "gatherRed(0,a.xy)", "gatherRed", "Direct3D assembly", Model2},
      {Target::Emulator, "gatherGreen(0,r1.xy)", "gatherGreen", "the emulator", Model2},
      {Target::Arb, "gatherBlue(0,a.xy)", "gatherBlue", "ARB vertex programs", {}},
      {Target::Assembly, "FallOffRange(a)", "FallOffRange", "Direct3D assembly", {}},
      {Target::Arb, "FallOffRangeNorm(a)", "FallOffRangeNorm", "ARB vertex programs", {}},
      {Target::Emulator, "FallOffRangeValue(r1.x,r2)", "FallOffRangeValue", "the emulator", {}},
      {Target::Assembly, "CompleteFallOffRange(a,b.x)", "CompleteFallOffRange", "Direct3D assembly", {}},
      {Target::Emulator, "CompleteFallOffRangeValue(r1.x,r2,r3.y)", "CompleteFallOffRangeValue", "the emulator", {}},
      {Target::Arb, "HalfScale(a)", "HalfScale", "ARB vertex programs", {}},
      {Target::Emulator, "HalfScaleNormalize(r1)", "HalfScaleNormalize", "the emulator", {}},
      {Target::Assembly, "HalfScaleNorm(a)", "HalfScaleNorm", "Direct3D assembly", {}},
      {Target::Assembly, "scale(a,b.x)", "scale", "Direct3D assembly", {}},
      {Target::Arb, "scale(a,b.x)", "scale", "ARB vertex programs", {}},
      {Target::Emulator, "scale(r1,r2.x)", "scale", "the emulator", {}},
      {Target::Assembly, "reflect(a,b)", "reflect", "Direct3D assembly", {}},
      {Target::Arb, "mod(a,b)", "mod", "ARB vertex programs", {}},
      {Target::Emulator, "atan2(r1.x,r2.x)", "atan2", "the emulator", {}},
      {Target::Emulator, "iter(0)", "iter", "the emulator", {}},
      {Target::Assembly, "trunc(a)", "trunc", "Direct3D assembly", {}},
      {Target::Arb, "round(a)", "round", "ARB vertex programs", {}},
      {Target::Assembly, "degrees(a)", "degrees", "Direct3D assembly", {}},
      {Target::Arb, "radians(a)", "radians", "ARB vertex programs", {}},
      {Target::Assembly, "sqrt(a)", "sqrt", "Direct3D assembly", {}},
      {Target::Arb, "rsqrt(a)", "rsqrt", "ARB vertex programs", {}},
      {Target::Emulator, "trunc(r1)", "trunc", "the emulator", {}},
      {Target::Emulator, "round(r1)", "round", "the emulator", {}},
      {Target::Emulator, "degrees(r1)", "degrees", "the emulator", {}},
      {Target::Emulator, "radians(r1)", "radians", "the emulator", {}},
      {Target::Emulator, "sqrt(r1)", "sqrt", "the emulator", {}},
  };
  for (const Refusal& c : cases) {
    StatementOutcome r = Compile(c.target, c.expression, "r0", c.setup);
    std::string where = std::string(TargetName(c.target)) + " " + c.expression;
    EXPECT_EQ(r.syntax_error, 1) << where;
    EXPECT_EQ(r.detail, std::string(c.name) + " has no form for " + c.where) << where;
    EXPECT_TRUE(r.lines.empty()) << where;
  }
  // ARB fragment programs are named as such.
  StatementOutcome r = Compile(Target::Arb, "sqrt(a)", "r0", [](CVertexProgram* vp) { vp->count_texld = 1; });
  EXPECT_EQ(r.detail, "sqrt has no form for ARB fragment programs");
}

// Malformed calls of every built-in of these families on every target end as texts and
// error marks, never overruns.
TEST(ShaderBuiltinsMore, MalformedCallsAreMarksNeverOverruns) {
  static const char* const names[] = {
      "sampleVS", "sampleVShalf", "sampleVShalf16", "samplesecondaryVS", "samplesecondaryVShalf",
      "samplesecondaryVShalf16", "sampleVSOffset", "sampleVSOffsetClamp", "sampleVShalf.xyz", "gatherRed",
      "gatherGreen", "gatherBlue", "scale", "HalfScale", "HalfScaleNormalize", "HalfScaleNorm", "FallOffRangeNorm",
      "FallOffRangeValue", "FallOffRange", "CompleteFallOffRangeValue", "CompleteFallOffRange", "reflect", "mod",
      "iter", "floor", "trunc", "round", "degrees", "radians", "rsq", "rsqrt", "sqrt", "atan2"};
  const std::string wide(60, 'q');
  const std::string shapes[] = {"()", "(", "(,)", "(,,,,,,)", "(99999999999,a)", "(a,(b,c)", "(" + wide + "+" + wide + ")",
                                "(a.xyzwxyzw,b[r1.x],-c)", "(1-a,b,c,d,M[4],x)", "(0,a.xy,b.zw,c)"};
  const char* const destinations[] = {"r0", "r0.zy", "r0.xyzwx"};
  for (Target t : {Target::Duzod, Target::Hlsl, Target::Assembly, Target::Glsl, Target::Arb, Target::Emulator}) {
    for (int model = 0; model < 2; ++model) {
      auto vp = MakeProgram(t);
      Declare(vp.get());
      CEmulatedVertexProgram program;
      vp->emulator = &program;
      vp->pixel_model = static_cast<unsigned char>(model || t == Target::Glsl);
      if (t == Target::Arb) vp->pixel_model = 0;
      ASSERT_TRUE(CompileEveryShape(vp.get(), program, names, shapes, destinations));
      RS_Reset(&RS);
    }
  }
}

// The emulator forms of floor, rsq and rsqrt run on values of both signs, against
// double precision: the emulator's FLOOR rounds toward zero, the built-in does not.
TEST(ShaderBuiltinsMore, EmulatorFormsAgreeWithDoublePrecision) {
  const float r1[4] = {-1.5f, -0.25f, 2.75f, -3.0f};
  const float r2[4] = {0.3f, 7.0f, -0.0f, 4.0f};
  struct EmulatorRow {
    const char* expression;
    const char* destination;
    std::function<double(int)> want;
    int lanes;  // the lanes written, from x
  } rows[] = {
      {"floor(r1)", "r5", [&](int i) { return floor(r1[i]); }, 4},
      {"floor(r2)", "r5", [&](int i) { return floor(r2[i]); }, 4},
      {"floor(r1.zwxy)", "r5", [&](int i) { return floor(r1[(i + 2) % 4]); }, 4},
      {"floor(r1.y)", "r5", [&](int) { return floor(r1[1]); }, 4},
      {"rsq(r2)", "r5", [&](int) { return 1 / sqrt(r2[3]); }, 4},
      {"rsq(r2.y)", "r5", [&](int) { return 1 / sqrt(r2[1]); }, 4},
      {"rsqrt(r2.x)", "r5", [&](int) { return 1 / sqrt(r2[0]); }, 4},
      {"rsqrt(r2.yx)", "r5.xy", [&](int i) { return 1 / sqrt(r2[1 - i]); }, 2},
      {"rsqrt(r2)", "r5", [&](int i) { return i == 2 ? INFINITY : 1 / sqrt(r2[i]); }, 2},
  };
  for (const EmulatorRow& row : rows) {
    auto vp = MakeProgram(Target::Emulator);
    Declare(vp.get());
    CEmulatedVertexProgram program;
    ASSERT_EQ(program.Init(), 1);
    vp->emulator = &program;
    nstrings = 0;
    strings_exhausted = 0;
    vp->var(row.destination, 1);
    char dest[STRING_SLOT_SIZE];
    strcpy(dest, row.destination);
    const char* result = vp->compile(row.expression, dest, &vp->vs_lines[0]);
    RS_Reset(&RS);
    if (strcmp(result, dest)) vp->emulate(EMU_MOV, dest, result, "");
    EXPECT_EQ(vp->syntax_error + vp->statement_error, 0) << row.expression << " " << vp->error_detail;
    ASSERT_EQ(program.valid, 1) << row.expression << " " << program.error;
    program.temporaries[1] = CVector4{r1[0], r1[1], r1[2], r1[3]};
    program.temporaries[2] = CVector4{r2[0], r2[1], r2[2], r2[3]};
    ASSERT_EQ(program.Exec(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                           nullptr, 0),
              1)
        << row.expression;
    const CVector4& got = program.temporaries[5];
    const float lanes[4] = {got.x, got.y, got.z, got.w};
    for (int i = 0; i < row.lanes; ++i) {
      double want = row.want(i);
      // The emulator's reciprocal root is an estimate refined once.
      EXPECT_NEAR(lanes[i], want, 2e-6 * (1 + fabs(want))) << row.expression << " lane " << "xyzw"[i];
    }
  }
}

// The GLSL rows of the tables, each in a block of its own: the vertex-texture reads in a
// vertex-shader skeleton (texture2DLod is a vertex-shader function in GLSL 1.10), the
// rest in a fragment-shader skeleton.
TEST(ShaderBuiltinsMore, GlslLinesPassTheReferenceCompiler) {
  auto bodies = [](const StatementRow* begin, const StatementRow* end, int* rows) {
    std::string body;
    for (const StatementRow* c = begin; c != end; ++c) {
      if (c->target != Target::Glsl || c->error) continue;
      StatementOutcome r = Compile(Target::Glsl, c->expression, c->destination, {}, 1);
      body += "{ // " + std::string(c->expression) + "\n";
      for (const std::string& l : r.lines) body += l + "\n";
      body += "}\n";
      ++*rows;
    }
    return body;
  };
  int rows = 0;
  std::string vertex = bodies(std::begin(kVertexSampling), std::end(kVertexSampling), &rows);
  std::string fragment = bodies(std::begin(kGathers), std::end(kGathers), &rows) +
                         bodies(std::begin(kFallOff), std::end(kFallOff), &rows) +
                         bodies(std::begin(kTwoArguments), std::end(kTwoArguments), &rows) +
                         bodies(std::begin(kRoots), std::end(kRoots), &rows);
  ASSERT_GT(rows, 30);
  if (!HaveGlslValidator()) GTEST_SKIP() << "glslangValidator is not installed";
  std::string head =
      "uniform vec4 a, b, c, SIZETEX;\nuniform mat4 M;\nuniform sampler2D Tex, H;\nvoid main()\n{\n"
      "vec4 d = vec4(0.0);\nint a0 = 0, b1 = 1, c2 = 2, d3 = 3;\n";
  for (int i = 0; i <= 4; ++i) head += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  // GLSL 1.10 gives vertex shaders texture2DLod; the reference compiler asks for the
  // extension that brings it to fragment shaders all the same.
  EXPECT_EQ(ValidateGlsl("#extension GL_ARB_shader_texture_lod : enable\n" + head + vertex + "gl_Position = r0 + r1;\n}\n",
                         "vert"),
            "");
  EXPECT_EQ(ValidateGlsl(head + fragment + "gl_FragColor = r0 + r1 + r2 + r3 + d;\n}\n", "frag"), "");
}

}  // namespace
