// The high-level-only built-ins: value packing into colour channels, the quarter
// interpolations, Quarter, RelativeToNormal, NormalReflection, ScaleToSecondary,
// SecondarySign and the shadow-map family. Case tables of (built-in, target) -> lines,
// the refusals of the other targets, the count and mask failures, the GLSL lines
// through glslangValidator and whole effects using each family through read_shader.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compiler_fixture.h"
#include "fixture.h"
#include "glsl_validator.h"
#include "shader/emulator.h"
#include "shader/renderstate.h"

namespace {

using L = std::vector<std::string>;

// Vector constants a, b, c, d, the texture Tex bound to stage 0; the destination read
// through var first, as the statement reader does.
StatementOutcome Compile(Target t, const char* expression, const char* destination, int semicolons = 0,
                         const Prepare& setup = {}) {
  auto declare = [](CVertexProgram* vp) {
    DeclareNames(vp);
    RS_Reset(&RS);
    RS.textures[0] = strdup("Tex");
  };
  return CompileStatement(t, expression, destination, semicolons, declare, {}, setup);
}

void Check(const StatementRow& c) { ExpectRow(c, Compile(c.target, c.expression, c.destination)); }

const StatementRow kPacking[] = {
    {Target::Glsl, "SignedValue16ToRGB(a.x)", "r1",
     {"r0.x =  0.5 * (1.0 + a.x)", "r1.x = fract( 255.0 * r0.x )", "r1.y = floor( 255.0 * r0.x) / 255.0",
      "r1.zw = vec2(0.0,0.0)"},
     "r1"},
    {Target::Hlsl, "SignedValue16ToRGB(a.x)", "r1",
     {"r0.x =  0.5f * (1.0f + a.x)", "r1.x = frac( 255.0f * r0.x )", "r1.y = floor( 255.0f * r0.x) / 255.0f",
      "r1.zw = float2(0.0f,0.0f)"},
     "r1"},
    {Target::Duzod, "SignedValue16ToRGB(a.x)", "r1",
     {"r0.x =  0.5f * (1.0f + a.x)", "r1.x = fract( 255.0f * r0.x )", "r1.y = floor( 255.0f * r0.x) / 255.0f",
      "r1.zw = float2(0.0f,0.0f)"},
     "r1"},
    {Target::Glsl, "RGBToSignedValue16(c)", "r1",
     {"r1.x = (255.0 * c.g + c.r)/255.0", "r1.x = 2.0 * r1.x - 1.0", "r1 = r1.xxxx"}, "r1"},
    {Target::Hlsl, "RGBToSignedValue16(c)", "r1",
     {"r1.x = (255.0f * c.g + c.r)/255.0f", "r1.x = 2.0f * r1.x - 1.0f", "r1 = r1.xxxx"}, "r1"},
    // An operand without a component mask is read through x; one with a mask keeps it.
    {Target::Glsl, "Value16ToRGB(a)", "r1",
     {"r1.x = fract( 255.0 * a.x )", "r1.y = floor( 255.0 * a.x) / 255.0", "r1.zw = vec2(0.0,0.0)"}, "r1"},
    {Target::Duzod, "Value16ToRGB(a.y)", "r1",
     {"r1.x = fract( 255.0f * a.y )", "r1.y = floor( 255.0f * a.y) / 255.0f", "r1.zw = float2(0.0f,0.0f)"}, "r1"},
    {Target::Glsl, "Value16ToRGB(a+b)", "r1",
     {"r0 = a + b", "r1.x = fract( 255.0 * r0.x )", "r1.y = floor( 255.0 * r0.x) / 255.0", "r1.zw = vec2(0.0,0.0)"},
     "r1"},
    // The masked forms: the fine part into the first letter, the coarse into the second.
    {Target::Glsl, "Value16ToRGB.zw(a.x)", "r1", {"r1.z = fract( 255.0 * a.x )", "r1.w = floor( 255.0 * a.x) / 255.0"},
     "r1"},
    {Target::Hlsl, "Value16ToRGB.yx(a.x)", "r1", {"r1.y = frac( 255.0f * a.x )", "r1.x = floor( 255.0f * a.x) / 255.0f"},
     "r1"},
    {Target::Glsl, "RGBToValue16(c)", "r1", {"r1.x = (255.0 * c.g + c.r)/255.0", "r1 = r1.xxxx"}, "r1"},
    {Target::Glsl, "RGBToValue16.zw(c)", "r1", {"r1.x = (255.0 * c.w + c.z)/255.0", "r1 = r1.xxxx"}, "r1"},
    {Target::Duzod, "RGBToValue16.yz(c)", "r1", {"r1.x = (255.0f * c.z + c.y)/255.0f", "r1 = r1.xxxx"}, "r1"},
    {Target::Glsl, "TwoValue16ToRGB(a.x,b.y)", "r1",
     {"r1.x = 0.5 + 0.5 * (a.x)", "r1.w = 0.5 + 0.5 * (b.y)", "r1.y = floor( 255.0 * r1.x ) / 255.0",
      "r1.x = fract( 255.0 * r1.x )", "r1.z = fract( 255.0 * r1.w )", "r1.w = floor( 255.0 * r1.w ) / 255.0"},
     "r1"},
    {Target::Hlsl, "TwoValue16ToRGB(a.x,b.y)", "r1",
     {"r1.x = 0.5f + 0.5f * (a.x)", "r1.w = 0.5f + 0.5f * (b.y)", "r1.y = floor( 255.0f * r1.x ) / 255.0f",
      "r1.x = frac( 255.0f * r1.x )", "r1.z = frac( 255.0f * r1.w )", "r1.w = floor( 255.0f * r1.w ) / 255.0f"},
     "r1"},
    {Target::Glsl, "RGBToTwoValue16(c)", "r1",
     {"r1.x = (255.0 * c.g + c.r)/255.0", "r1.x = 2.0 * r1.x - 1.0", "r1.y = (255.0 * c.a + c.b)/255.0",
      "r1.y = 2.0 * r1.y - 1.0", "r1.zw = vec2(0.0,0.0)"},
     "r1"},
    {Target::Glsl, "halfValue16ToRGB(a.x,b.x)", "r1",
     {"r1.x = 0.5 + 0.5 * (a.x)", "r1.w = 0.5 + 0.5 * (b.x)", "r1.y = fract( 255.0 * r1.w )",
      "r1.z = floor( 255.0 * r1.w ) / 255.0", "r1.w = 1.0"},
     "r1"},
    {Target::Duzod, "halfValue16ToRGB(a.x,b.x)", "r1",
     {"r1.x = 0.5f + 0.5f * (a.x)", "r1.w = 0.5f + 0.5f * (b.x)", "r1.y = fract( 255.0f * r1.w )",
      "r1.z = floor( 255.0f * r1.w ) / 255.0f", "r1.w = 1.0f"},
     "r1"},
    {Target::Glsl, "SignedValueToRGB(a.x)", "r1",
     {"r0.x =  0.5 * (1.0 + a.x)", "r1 = fract(r0.x * vec4(256.0*256.0*256.0, 256.0*256.0, 256.0, 1.0))",
      "r1.yzw -= r1.xyz * vec3(1.0/256.0, 1.0/256.0, 1.0/256.0)"},
     "r1"},
    {Target::Hlsl, "SignedValueToRGB(a.x)", "r1",
     {"r0.x =  0.5f * (1.0f + a.x)",
      "r1 = frac(r0.x * float4(256.0f*256.0f*256.0f, 256.0f*256.0f, 256.0f, 1.0f))",
      "r1.yzw -= r1.xyz * float3(1.0f/256.0f, 1.0f/256.0f, 1.0f/256.0f)"},
     "r1"},
    {Target::Glsl, "RGBToSignedValue(c)", "r1",
     {"r1.x = dot(c , vec4(1.0/(256.0*256.0*256.0), 1.0/(256.0*256.0), 1.0/256.0, 1.0))", "r1.x = 2.0 * r1.x - 1.0",
      "r1 = r1.xxxx"},
     "r1"},
    {Target::Duzod, "ValueToRGB(a.z)", "r1",
     {"r1 = fract(a.z * float4(256.0f*256.0f*256.0f, 256.0f*256.0f, 256.0f, 1.0f))",
      "r1.yzw -= r1.xyz * float3(1.0f/256.0f, 1.0f/256.0f, 1.0f/256.0f)"},
     "r1"},
    {Target::Glsl, "ValueToRGB(a)", "r1",
     {"r1 = fract(a.x * vec4(256.0*256.0*256.0, 256.0*256.0, 256.0, 1.0))",
      "r1.yzw -= r1.xyz * vec3(1.0/256.0, 1.0/256.0, 1.0/256.0)"},
     "r1"},
    {Target::Hlsl, "RGBToValue(c)", "r1",
     {"r1.x = dot(c , float4(1.0f/(256.0f*256.0f*256.0f), 1.0f/(256.0f*256.0f), 1.0f/256.0f, 1.0f))", "r1 = r1.xxxx"},
     "r1"},
    // Failures: a two-value writer without its comma, an empty argument, masks that do
    // not name two components.
    {Target::Glsl, "TwoValue16ToRGB(a.x)", "r1", {}, "", 1},
    {Target::Hlsl, "halfValue16ToRGB()", "r1", {}, "", 1},
    {Target::Glsl, "Value16ToRGB()", "r1", {}, "", 1},
    {Target::Glsl, "Value16ToRGB.z(a.x)", "r1", {}, "r1", 2},
    {Target::Glsl, "RGBToValue16.zq(c)", "r1", {}, "r1", 2},
};

TEST(ShaderHighLevelBuiltins, ValuePacking) {
  for (const StatementRow& c : kPacking) Check(c);
}

// The first column block of the first row block, and the last one, spelt out.
TEST(ShaderHighLevelBuiltins, QuarterInterpolation) {
  StatementOutcome r = Compile(Target::Glsl, "QuarterInterpolate(r2.x,r2.y,a,b,c,d)", "r1.x");
  EXPECT_EQ(r.syntax_error + r.statement_error, 0) << r.detail;
  EXPECT_EQ(r.result, "r1.x");
  ASSERT_EQ(r.lines.size(), 75u);
  EXPECT_EQ(L(r.lines.begin(), r.lines.begin() + 16),
            (L{"if (r2.y < 0.333)", "{", "r0.y = (r2.y)/0.333", "if (r2.x < 0.333)", "{", "r0.x = (r2.x)/0.333",
               "r0.z = a.x + r0.y*(b.x - a.x)", "r0.w = a.y + r0.y*(b.y - a.y)", "r1.x = r0.z + r0.x*(r0.w - r0.z)", "}",
               "if ((r2.x >= 0.333)&&(r2.x < 0.666))", "{", "r0.x = (r2.x-0.333)/0.333", "r0.z = a.y + r0.y*(b.y - a.y)",
               "r0.w = a.z + r0.y*(b.z - a.z)", "r1.x = r0.z + r0.x*(r0.w - r0.z)"}));
  EXPECT_EQ(r.lines[25], "if ((r2.y >= 0.333)&&(r2.y < 0.666))");
  EXPECT_EQ(r.lines[27], "r0.y = (r2.y-0.333)/0.333");
  EXPECT_EQ(L(r.lines.begin() + 50, r.lines.begin() + 53), (L{"if (r2.y >= 0.666)", "{", "r0.y = (r2.y-0.666)/0.334"}));
  EXPECT_EQ(L(r.lines.end() - 8, r.lines.end()),
            (L{"if (r2.x >= 0.666)", "{", "r0.x = (r2.x-0.666)/0.334", "r0.z = c.z + r0.y*(d.z - c.z)",
               "r0.w = c.w + r0.y*(d.w - c.w)", "r1.x = r0.z + r0.x*(r0.w - r0.z)", "}", "}"}));

  // The sine form bends each local parameter; HLSL control lines take no terminator.
  r = Compile(Target::Hlsl, "QuarterInterpolateSin(r2.x,r2.y,a.w,a,b,c,d)", "r1.x", 1);
  EXPECT_EQ(r.syntax_error + r.statement_error, 0) << r.detail;
  ASSERT_EQ(r.lines.size(), 87u);
  EXPECT_EQ(L(r.lines.begin(), r.lines.begin() + 8),
            (L{"if (r2.y < 0.333f)", "{", "r0.y = (r2.y)/0.333f;", "r0.y = r0.y - a.w*sin(r0.y * 6.2831853f);",
               "if (r2.x < 0.333f)", "{", "r0.x = (r2.x)/0.333f;", "r0.x = r0.x - a.w*sin(r0.x * 6.2831853f);"}));
  EXPECT_EQ(r.lines.back(), "}");
  r = Compile(Target::Glsl, "QuarterInterpolateSin(r2.x,r2.y,a.w,a,b,c,d)", "r1.x");
  ASSERT_EQ(r.lines.size(), 87u);
  EXPECT_EQ(r.lines[3], "r0.y = r0.y - a.w*sin(r0.y * 6.2831853)");

  const StatementRow failures[] = {
      // The result is one scalar: a destination without component mask is refused.
      {Target::Glsl, "QuarterInterpolate(r2.x,r2.y,a,b,c,d)", "r1", {}, "r1", 2},
      {Target::Duzod, "QuarterInterpolateSin(r2.x,r2.y,a.w,a,b,c,d)", "r1", {}, "r1", 2},
      {Target::Glsl, "QuarterInterpolate(r2.x,r2.y,a,b,c)", "r1.x", {}, "", 3},
      {Target::Glsl, "QuarterInterpolate(r2.x,r2.y,a,b,c,d,a)", "r1.x", {}, "", 3},
      {Target::Glsl, "QuarterInterpolateSin(r2.x,r2.y,a,b,c,d)", "r1.x", {}, "", 3},
      {Target::Hlsl, "QuarterInterpolate()", "r1.x", {}, "", 3},
  };
  for (const StatementRow& c : failures) Check(c);
}

const StatementRow kHighLevel[] = {
    {Target::Glsl, "RelativeToNormal(a,b)", "r1",
     {"r2.xyz = vec3( b.z, 0.0, -b.x)", "r0.xyz = vec3( b.y, -b.x, 0.0)", "if ( length(r2.xyz) < length(r0.xyz) )", "{",
      "r2.xyz=r0.xyz", "}", "r2.w = 0.0", "r2 = normalize( r2 )", "r1.x = dot(a,r2)",
      "r0.xyz = cross( b.xyz , r2.xyz )", "r0.w = 0.0", "r1.y = dot(a,r0)", "r1.z = dot(a,b)", "r1.w = 0.0"},
     "r1"},
    {Target::Hlsl, "RelativeToNormal(a,b)", "r1",
     {"r2.xyz = float3( b.z, 0.0f, -b.x)", "r0.xyz = float3( b.y, -b.x, 0.0f)",
      "if ( length(r2.xyz) < length(r0.xyz) ) r2.xyz=r0.xyz", "r2.w = 0.0f", "r2 = normalize( r2 )", "r1.x = dot(a,r2)",
      "r0.xyz = cross( b.xyz , r2.xyz )", "r0.w = 0.0f", "r1.y = dot(a,r0)", "r1.z = dot(a,b)", "r1.w = 0.0f"},
     "r1"},
    {Target::Glsl, "NormalReflection(a,b,c)", "r1", {"r1 = normalize( b - a )", "r1 = normalize( 2.0 * c - r1 )"}, "r1"},
    {Target::Duzod, "NormalReflection(a,b,c)", "r1", {"r1 = normalize( b - a )", "r1 = normalize( 2.0f * c - r1 )"},
     "r1"},
    {Target::Glsl, "ScaleToSecondary(a)", "r1", {"r1.xy = vec2(0.5,0.5) + vec2(0.5,0.5) * a.xy"}, "r1"},
    {Target::Glsl, "ScaleToSecondary(a.xy)", "r1.xy", {"r1.xy = vec2(0.5,0.5) + vec2(0.5,0.5) * a.xy"}, "r1.xy"},
    {Target::Hlsl, "ScaleToSecondary(a)", "r1", {"r1.xy = float2(0.5f,0.5f) + float2(0.5f,-0.5f) * a.xy"}, "r1"},
    {Target::Duzod, "ScaleToSecondary(a.xy)", "r1.xy", {"r1.xy = float2(0.5f,0.5f) + float2(0.5f,-0.5f) * a.xy"},
     "r1.xy"},
    {Target::Glsl, "ScaleToSecondary(a+b)", "r1", {"r0 = a + b", "r1.xy = vec2(0.5,0.5) + vec2(0.5,0.5) * r0.xy"}, "r1"},
    {Target::Glsl, "SecondarySign", "r1.xy", {"r1.xy = vec2(1.0,1.0)"}, "r1.xy"},
    {Target::Hlsl, "SecondarySign", "r1.xy", {"r1.xy = float2(-1.0,-1.0)"}, "r1.xy"},
    {Target::Glsl, "SecondarySign", "r1", {"r1 = vec4(1.0,1.0,1.0,1.0)"}, "r1"},
    {Target::Hlsl, "SecondarySign()", "r1.x", {"r1.x = -1.0"}, "r1.x"},
    {Target::Duzod, "SecondarySign()", "r1.xyz", {"r1.xyz = float3(-1.0,-1.0,-1.0)"}, "r1.xyz"},
    {Target::Glsl, "SecondarySign()", "r1.z", {"r1.z = 1.0"}, "r1.z"},
    // Failures: counts, and destinations these members cannot write.
    {Target::Glsl, "RelativeToNormal(a)", "r1", {}, "", 3},
    {Target::Glsl, "NormalReflection(a,b)", "r1", {}, "", 3},
    {Target::Hlsl, "NormalReflection()", "r1", {}, "", 3},
    {Target::Glsl, "ScaleToSecondary()", "r1", {}, "", 3},
    {Target::Glsl, "Quarter(r2.x,r2.y,a,b,c)", "r1.x", {}, "", 3},
    {Target::Glsl, "Quarter(r2.x,r2.y,a,b,c,d)", "r1", {}, "r1", 2},
    {Target::Glsl, "SecondarySign", "r1.", {}, "r1.", 2},
    {Target::Hlsl, "SecondarySign()", "r1.xyzwx", {}, "r1.xyzwx", 2},
};

TEST(ShaderHighLevelBuiltins, HighLevelOnly) {
  for (const StatementRow& c : kHighLevel) Check(c);
  // Quarter: four blocks over v, each of four over u; conditions are control lines.
  StatementOutcome r = Compile(Target::Hlsl, "Quarter(r2.x,r2.y,a,b,c,d)", "r1.x", 1);
  EXPECT_EQ(r.syntax_error + r.statement_error, 0) << r.detail;
  ASSERT_EQ(r.lines.size(), 76u);
  EXPECT_EQ(L(r.lines.begin(), r.lines.begin() + 10),
            (L{"if (r2.y < 0.25f)", "{", "if (r2.x < 0.25f)", "{", "r1.x = a.x;", "}",
               "if ((r2.x >= 0.25f)&&(r2.x < 0.5f))", "{", "r1.x = a.y;", "}"}));
  EXPECT_EQ(r.lines[18], "}");
  EXPECT_EQ(r.lines[19], "if ((r2.y >= 0.25f)&&(r2.y < 0.5f))");
  EXPECT_EQ(L(r.lines.end() - 5, r.lines.end()), (L{"if (r2.x >= 0.75f)", "{", "r1.x = d.w;", "}", "}"}));
  r = Compile(Target::Glsl, "Quarter(r2.x,r2.y,a,b,c,d)", "r1.x");
  ASSERT_EQ(r.lines.size(), 76u);
  EXPECT_EQ(L(r.lines.begin() + 57, r.lines.begin() + 62), (L{"if (r2.y >= 0.75)", "{", "if (r2.x < 0.25)", "{", "r1.x = d.x"}));
}

const StatementRow kShadow[] = {
    {Target::Glsl, "ProcessShadowCoord(a)", "r1",
     {"r0.w = 1.0 / a.w", "r1.xy = a.xy * r0.ww", "r1.xy = vec2(0.5,0.5) + vec2(0.5,0.5) * r1.xy"}, "r1"},
    {Target::Hlsl, "ProcessShadowCoord(a)", "r1",
     {"r0.w = 1.0f / a.w", "r1.xy = a.xy * r0.ww", "r1.xy = float2(0.5f,0.5f) + float2(0.5f,-0.5f) * r1.xy"}, "r1"},
    {Target::Glsl, "CalculateShadowMapping(a,b.z,0)", "r1.x",
     {"r0 = texture2D(Tex, vec2(a.xy))",
      "r0.x = dot(r0 , vec4(1.0/(256.0*256.0*256.0), 1.0/(256.0*256.0), 1.0/256.0, 1.0))",
      "r0.x = ( b.z >= r0.x ) ? 1.0 : 0.0",
      "if (a.x < 0.001)", "{", "r0.x = 0.0", "}", "if (a.y < 0.001)", "{", "r0.x = 0.0", "}",
      "if (a.x > 0.999)", "{", "r0.x = 0.0", "}", "if (a.y > 0.999)", "{", "r0.x = 0.0", "}",
      "if (a.z < 0.001)", "{", "r0.x = 0.0", "}", "r1.x = r0.x"},
     "r1.x"},
    {Target::Glsl, "CalculateShadowMappingIntegrate(a,b.z,0)", "r1",
     {"r0 = texture2D(Tex, vec2(a.xy))",
      "r0.x = dot(r0 , vec4(1.0/(256.0*256.0*256.0), 1.0/(256.0*256.0), 1.0/256.0, 1.0))",
      "r0.x = ( b.z >= r0.x ) ? 0.0 : 1.0",
      "if (a.x < 0.001)", "{", "r0.x = 1.0", "}", "if (a.y < 0.001)", "{", "r0.x = 1.0", "}",
      "if (a.x > 0.999)", "{", "r0.x = 1.0", "}", "if (a.y > 0.999)", "{", "r0.x = 1.0", "}",
      "if (a.z < 0.001)", "{", "r0.x = 1.0", "}", "r1.x = r0.x"},
     "r1"},
    {Target::Hlsl, "CalculateShadowMapping(a,b.z,0)", "r1.x",
     {"r0 = tex2D(s0, a.xy)",
      "r0.x = dot(r0 , float4(1.0f/(256.0f*256.0f*256.0f), 1.0f/(256.0f*256.0f), 1.0f/256.0f, 1.0f))",
      "r0.x = ( b.z >= r0.x ) ? 1.0f : 0.0f", "if (a.x < 0.001f) r0.x = 0.0f", "if (a.y < 0.001f) r0.x = 0.0f",
      "if (a.x > 0.999f) r0.x = 0.0f", "if (a.y > 0.999f) r0.x = 0.0f", "if (a.z < 0.001f) r0.x = 0.0f", "r1.x = r0.x"},
     "r1.x"},
    {Target::Glsl, "BoundsView(a)", "r1",
     {"r1.w = 1.0", "if (a.x < 0.001)", "{", "r1.w = 0.0", "}", "if (a.y < 0.001)", "{", "r1.w = 0.0", "}",
      "if (a.x > 0.999)", "{", "r1.w = 0.0", "}", "if (a.y > 0.999)", "{", "r1.w = 0.0", "}", "if (a.z < 0.001)", "{",
      "r1.w = 0.0", "}"},
     "r1"},
    {Target::Hlsl, "BoundsView(a)", "r1.y",
     {"r1.y = 1.0f", "if (a.x < 0.001f) r1.y = 0.0f", "if (a.y < 0.001f) r1.y = 0.0f", "if (a.x > 0.999f) r1.y = 0.0f",
      "if (a.y > 0.999f) r1.y = 0.0f", "if (a.z < 0.001f) r1.y = 0.0f"},
     "r1.y"},
    {Target::Duzod, "BoundsViewIntegrate(a)", "r1.x",
     {"if (a.x < 0.001f) r1.x = 1.0f", "if (a.y < 0.001f) r1.x = 1.0f", "if (a.x > 0.999f) r1.x = 1.0f",
      "if (a.y > 0.999f) r1.x = 1.0f", "if (a.z < 0.001f) r1.x = 1.0f"},
     "r1.x"},
    {Target::Hlsl, "BoundsViewAffect(a*b)", "r1.x",
     {"r0 = a * b", "if (r0.x < 0.001f) r1.x = 0.0f", "if (r0.y < 0.001f) r1.x = 0.0f", "if (r0.x > 0.999f) r1.x = 0.0f",
      "if (r0.y > 0.999f) r1.x = 0.0f", "if (r0.z < 0.001f) r1.x = 0.0f"},
     "r1.x"},
    // Failures: counts, and the overriding forms without a component to override.
    {Target::Glsl, "CalculateShadowMapping(a,b.z)", "r1.x", {}, "", 3},
    {Target::Glsl, "CalculateShadowMapping(a,b.z,0,1)", "r1.x", {}, "", 3},
    {Target::Glsl, "CalculateShadowMapping()", "r1.x", {}, "", 3},
    {Target::Hlsl, "CalculateShadowMappingIntegrate(a)", "r1.x", {}, "", 3},
    {Target::Glsl, "ProcessShadowCoord(a,b)", "r1", {}, "", 3},
    {Target::Glsl, "BoundsView()", "r1", {}, "", 3},
    {Target::Glsl, "BoundsViewAffect(a)", "r1", {}, "r1", 2},
    {Target::Hlsl, "BoundsViewIntegrate(a)", "r1", {}, "r1", 2},
};

TEST(ShaderHighLevelBuiltins, ShadowMaps) {
  for (const StatementRow& c : kShadow) Check(c);
  // The texel of the shadow map reads through the stage's texture: an unbound stage fails.
  StatementOutcome r = Compile(Target::Glsl, "CalculateShadowMapping(a,b.z,3)", "r1.x");
  EXPECT_EQ(r.syntax_error, 1);
  // While a float local is assigned, the texel is still read whole into its register.
  r = Compile(Target::Glsl, "CalculateShadowMapping(a,b.z,0)", "r1.x", 0,
              [](CVertexProgram* vp) { vp->local_context = 1; });
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines[0], "r0 = texture2D(Tex, vec2(a.xy))");
  EXPECT_EQ(r.lines.back(), "r1.x = r0.x");
}

// Every member of the four families is refused by name on the targets without
// high-level text, and writes nothing there.
TEST(ShaderHighLevelBuiltins, TargetsWithoutHighLevelTextRefuseByName) {
  struct Call {
    const char* expression;
    const char* name;
    const char* destination;
  } calls[] = {
      {"SignedValue16ToRGB(r2.x)", "SignedValue16ToRGB", "r1"},
      {"RGBToSignedValue16(r2)", "RGBToSignedValue16", "r1"},
      {"RGBToTwoValue16(r2)", "RGBToTwoValue16", "r1"},
      {"TwoValue16ToRGB(r2.x,r3.x)", "TwoValue16ToRGB", "r1"},
      {"halfValue16ToRGB(r2.x,r3.x)", "halfValue16ToRGB", "r1"},
      {"Value16ToRGB.zw(r2.x)", "Value16ToRGB", "r1"},
      {"Value16ToRGB(r2.x)", "Value16ToRGB", "r1"},
      {"RGBToValue16.zw(r2)", "RGBToValue16", "r1"},
      {"RGBToValue16(r2)", "RGBToValue16", "r1"},
      {"SignedValueToRGB(r2.x)", "SignedValueToRGB", "r1"},
      {"RGBToSignedValue(r2)", "RGBToSignedValue", "r1"},
      {"ValueToRGB(r2.x)", "ValueToRGB", "r1"},
      {"RGBToValue(r2)", "RGBToValue", "r1"},
      {"QuarterInterpolateSin(r2.x,r2.y,r2.z,r3,r4,r5,r6)", "QuarterInterpolateSin", "r1.x"},
      {"QuarterInterpolate(r2.x,r2.y,r3,r4,r5,r6)", "QuarterInterpolate", "r1.x"},
      {"Quarter(r2.x,r2.y,r3,r4,r5,r6)", "Quarter", "r1.x"},
      {"RelativeToNormal(r2,r3)", "RelativeToNormal", "r1"},
      {"NormalReflection(r2,r3,r4)", "NormalReflection", "r1"},
      {"ProcessShadowCoord(r2)", "ProcessShadowCoord", "r1"},
      {"CalculateShadowMappingIntegrate(r2,r3.z,0)", "CalculateShadowMappingIntegrate", "r1.x"},
      {"CalculateShadowMapping(r2,r3.z,0)", "CalculateShadowMapping", "r1.x"},
      {"BoundsViewIntegrate(r2)", "BoundsViewIntegrate", "r1.x"},
      {"BoundsViewAffect(r2)", "BoundsViewAffect", "r1.x"},
      {"BoundsView(r2)", "BoundsView", "r1"},
      {"ScaleToSecondary(r2)", "ScaleToSecondary", "r1"},
      {"SecondarySign", "SecondarySign", "r1.xy"},
      {"SecondarySign()", "SecondarySign", "r1.xy"},
  };
  const struct {
    Target target;
    const char* text;
  } targets[] = {{Target::Assembly, "Direct3D assembly"}, {Target::Arb, "ARB vertex programs"},
                 {Target::Emulator, "the emulator"}};
  for (const auto& t : targets) {
    // One record per target, its marks cleared between calls (a fresh record is slow).
    auto vp = MakeProgram(t.target);
    DeclareNames(vp.get());
    CEmulatedVertexProgram program;
    vp->emulator = &program;
    for (const Call& c : calls) {
      nstrings = 0;
      vp->syntax_error = vp->statement_error = vp->parameters_error = 0;
      vp->error_detail[0] = 0;
      char dest[STRING_SLOT_SIZE];
      strcpy(dest, c.destination);
      std::string result = vp->compile(c.expression, dest, &vp->vs_lines[0]);
      std::string where = std::string(TargetName(t.target)) + " " + c.expression;
      EXPECT_EQ(vp->syntax_error, 1) << where;
      EXPECT_EQ(std::string(vp->error_detail), std::string(c.name) + " has no form for " + t.text) << where;
      EXPECT_EQ(vp->vs_lines[0].First, nullptr) << where;
      EXPECT_EQ(program.instructions.First, nullptr) << where;
      EXPECT_EQ(result, c.destination) << where;
      vp->close_temp_register();
    }
    program.Free();
  }
}

// Malformed calls on every target end as texts and error marks, never overruns.
TEST(ShaderHighLevelBuiltins, MalformedCallsAreMarksNeverOverruns) {
  static const char* const names[] = {
      "SignedValue16ToRGB", "RGBToSignedValue16", "RGBToTwoValue16",     "TwoValue16ToRGB",
      "halfValue16ToRGB",   "Value16ToRGB.zw",    "Value16ToRGB.",       "Value16ToRGB",
      "RGBToValue16.x",     "RGBToValue16",       "SignedValueToRGB",    "RGBToSignedValue",
      "ValueToRGB",         "RGBToValue",         "QuarterInterpolateSin", "QuarterInterpolate",
      "Quarter",            "RelativeToNormal",   "NormalReflection",    "ProcessShadowCoord",
      "CalculateShadowMappingIntegrate", "CalculateShadowMapping", "BoundsViewIntegrate", "BoundsViewAffect",
      "BoundsView",         "ScaleToSecondary",   "SecondarySign",       "SecondarySignX"};
  const std::string wide(60, 'q');
  const std::string shapes[] = {"",         "()",  "(", "(,)", "(,,,,,,)", "(,,,,,,,,,,,,,,)", "(99999999999,a)",
                                "(a,(b,c)", "(" + wide + "+" + wide + ")", "(" + wide + "," + wide + ",0)",
                                "(a.xyzwxyzw,b[r1.x],-c,d,a,b,c)", "(1-a,b,c,d,M[4],x)"};
  const char* const destinations[] = {"r0", "r0.x", "r0.", "r0.xyzwx"};
  for (Target t : {Target::Duzod, Target::Hlsl, Target::Assembly, Target::Glsl, Target::Arb, Target::Emulator}) {
    auto vp = MakeProgram(t);
    DeclareNames(vp.get());
    RS_Reset(&RS);
    RS.textures[0] = strdup("Tex");
    CEmulatedVertexProgram program;
    vp->emulator = &program;
    ASSERT_TRUE(CompileEveryShape(vp.get(), program, names, shapes, destinations));
    RS_Reset(&RS);
  }
}

// The shadow built-ins free what their recursions took but keep the temporaries of an
// enclosing expression: the operand after them gets a register of its own.
TEST(ShaderHighLevelBuiltins, ShadowMappingKeepsTheEnclosingTemporaries) {
  StatementOutcome r = Compile(Target::Glsl, "CalculateShadowMapping(a,b.z,0)*(c+d)", "r5");
  EXPECT_EQ(r.syntax_error + r.statement_error, 0) << r.detail;
  ASSERT_EQ(r.lines.size(), 26u);
  // The shadow value waits in r0 while c + d is summed into a register of its own.
  EXPECT_EQ(L(r.lines.end() - 3, r.lines.end()), (L{"r0.x = r1.x", "r2 = c + d", "r5 = r0 * r2"}));
}

// The GLSL rows of the tables, each in a block of its own in a fragment-shader skeleton.
TEST(ShaderHighLevelBuiltins, GlslLinesPassTheReferenceCompiler) {
  std::string body;
  int rows = 0;
  auto add = [&](const StatementRow* begin, const StatementRow* end) {
    for (const StatementRow* c = begin; c != end; ++c) {
      if (c->target != Target::Glsl || c->error) continue;
      StatementOutcome r = Compile(Target::Glsl, c->expression, c->destination, 1);
      body += "{ // " + std::string(c->expression) + "\n";
      for (const std::string& l : r.lines) body += l + "\n";
      body += "}\n";
      ++rows;
    }
  };
  add(std::begin(kPacking), std::end(kPacking));
  add(std::begin(kHighLevel), std::end(kHighLevel));
  add(std::begin(kShadow), std::end(kShadow));
  const StatementRow grids[] = {
      {Target::Glsl, "QuarterInterpolate(r2.x,r2.y,a,b,c,d)", "r1.x", {}, "r1.x"},
      {Target::Glsl, "QuarterInterpolateSin(r2.x,r2.y,a.w,a,b,c,d)", "r1.x", {}, "r1.x"},
      {Target::Glsl, "Quarter(r2.x,r2.y,a,b,c,d)", "r1.x", {}, "r1.x"},
  };
  add(std::begin(grids), std::end(grids));
  ASSERT_GT(rows, 25);
  if (!HaveGlslValidator()) GTEST_SKIP() << "glslangValidator is not installed";
  std::string text = "uniform vec4 a, b, c, d;\nuniform sampler2D Tex;\nvoid main()\n{\n";
  for (int i = 0; i <= 16; ++i) text += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  text += body + "gl_FragColor = r0 + r1 + r2;\n}\n";
  EXPECT_EQ(ValidateGlsl(text, "frag"), "");
}

// Whole effects calling every member of each family (the fuzzing seeds of the shader
// reader) compile for the viewer and the editor; the viewer's GLSL texts pass the
// reference compiler.
TEST(ShaderHighLevelBuiltins, EffectsUsingEachFamilyCompile) {
  const char* const files[] = {"builtins_packing.txt", "builtins_quarter.txt", "builtins_highlevel.txt",
                               "builtins_shadow.txt"};
  const unsigned int kViewer = 0x43801, kEditor = 0x1043800;
  bool validate = HaveGlslValidator();
  for (const char* file : files) {
    std::vector<unsigned char> bytes = ReadFixture(std::string("../../fuzz/corpus/shader_read/") + file);
    ASSERT_FALSE(bytes.empty()) << file;
    std::string text(bytes.begin(), bytes.end());
    for (unsigned int word : {kViewer, kEditor}) {
      std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
      vp->reset(-1);
      int ok = vp->read_shader(text.c_str(), word);
      char message[128] = "";
      if (!ok) ErrorManagement(vp.get(), text.c_str(), message);
      ASSERT_EQ(ok, 1) << file << ": " << message;
      if (word != kViewer || !validate) continue;
      for (int p = 0; p < vp->get_pass_count(); ++p) {
        char* vertex = vp->get_string_vsh(p);
        char* fragment = vp->get_string_psh(p);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(fragment, nullptr);
        EXPECT_EQ(ValidateGlsl(vertex, "vert"), "") << file;
        EXPECT_EQ(ValidateGlsl(fragment, "frag"), "") << file;
        free(vertex);
        free(fragment);
      }
    }
  }
}

}  // namespace
