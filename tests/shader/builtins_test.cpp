// The built-in functions of the statement compiler: one case table of (built-in,
// target) -> lines per family, the built-ins refused where a target has no form, the
// GLSL lines through glslangValidator, and the emulator forms run against
// double-precision maths.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <functional>

#include "glsl_validator.h"
#include "compiler_fixture.h"
#include "shader/emulator.h"
#include "shader/renderstate.h"

namespace {

using L = std::vector<std::string>;

// The names every row can use: a, b, c, d (c0 to c3 on assembly), M (c4), WorldView
// (c8), trigo_cst (c12), then trigo_mod, trigo_cst2, trigo_cst3, trigo_cst4 (c13 to c16);
// the texture Tex bound to stage 0; stage 3 left without a texture.
void Declare(CVertexProgram* vp) {
  DeclareNames(vp);
  for (const char* n : {"trigo_mod", "trigo_cst2", "trigo_cst3", "trigo_cst4"}) vp->new_constant(n, 2);
  RS_Reset(&RS);
  RS.textures[0] = strdup("Tex");
}

// Compiles one expression as compile_code does (the destination read through var
// first), semicolons as given.
StatementOutcome Compile(Target t, const char* expression, const char* destination, const Prepare& setup = {},
                         int semicolons = 0) {
  return CompileStatement(t, expression, destination, semicolons, Declare, setup);
}

void Check(const StatementRow& c, const Prepare& setup = {}) {
  ExpectRow(c, Compile(c.target, c.expression, c.destination, setup));
}

void ArbFragment(CVertexProgram* vp) {
  vp->count_texld = 1;
  for (const char* n : {"a", "b", "c", "d"}) vp->new_ps_constant(n);
}

const StatementRow kProducts[] = {
    {Target::Glsl, "dot(a,b)", "r0", {"r0.x = dot( a.xyz , b.xyz )", "r0 = r0.xxxx"}, "r0"},
    {Target::Glsl, "dot(a.zyx,b)", "r0.x", {"r0.x = dot( a.zyx , b.xyz )"}, "r0.x"},
    {Target::Hlsl, "dot4(a,b)", "r0", {"r0.x = dot( a , b )", "r0 = r0.xxxx"}, "r0"},
    {Target::Assembly, "dot(a,b)", "r0", {"dp3 r0,c0,c1"}, "r0"},
    {Target::Arb, "dot4(a,b)", "r0", {"DP4 r0,a,b"}, "r0"},
    {Target::Assembly, "mul(a*b,c*d)", "r2.xyz", {"mul r0.xyz,c0,c1", "mul r1.xyz,c2,c3", "mul r2.xyz,r0.xyz,r1.xyz"}, "r2.xyz"},
    {Target::Glsl, "mul(a,b)", "r0", {"r0 = a * b"}, "r0"},
    {Target::Hlsl, "mul_x4(a,b)", "r0", {"r0 = 4.0 * a * b"}, "r0"},
    {Target::Glsl, "mul_sat(a,b)", "r0", {"r0 = clamp( a * b , 0.0, 1.0)"}, "r0"},
    {Target::Assembly, "mul_x2(a,b)", "r0", {"mul_x2 r0,c0,c1"}, "r0"},
    {Target::Glsl, "rcp(a)", "r0.x", {"r0.x = 1.0 / a.w"}, "r0.x"},
    {Target::Assembly, "reciprocal(a)", "r0", {"rcp r0,c0.w"}, "r0"},
    {Target::Glsl, "dot_sat(a,b)", "r0", {"r0.x = clamp( dot( a.xyz , b.xyz ) , 0.0, 1.0 )", "r0 = r0.xxxx"}, "r0"},
    {Target::Hlsl, "dotbx2(a,b)", "r2",
     {"r0.xyz = a.xyz - float3( 0.5f, 0.5f, 0.5f)", "r1.xyz = b.xyz - float3( 0.5f, 0.5f, 0.5f)",
      "r2.x = dot( r0.xyz , r1.xyz )", "r2 = 4.0f * r2.xxxx"},
     "r2"},
    {Target::Assembly, "dotofbx2(a,b)", "r0", {"dp3_x2 r0,c0_bias,-c1_bias"}, "r0"},
    {Target::Emulator, "mul(r1,r2)", "r3", {"MUL r3,r1,r2"}, "r3"},
    {Target::Emulator, "dot(r1,r2)", "r3", {"DP3 r3,r1,r2"}, "r3"},
    {Target::Emulator, "dot4(r1,r2)", "r3", {"MUL r0,r1,r2", "DP3 r3,r1,r2", "ADD r3,r3,r0.w"}, "r3"},
    {Target::Emulator, "rcp(r1)", "r3", {"RCP r3,r1"}, "r3"},
    {Target::Glsl, "mul(a)", "r0", {}, "", 1},
    {Target::Glsl, "dot()", "r0", {}, "", 1},
};

TEST(ShaderBuiltins, MultiplyAndDot) {
  for (const StatementRow& c : kProducts) Check(c);
  // ARB fragment programs keep the saturated forms.
  Check({Target::Arb, "mul_x2(a,b)", "r0", {"ADD_SAT a,a,a", "MUL_SAT r0,a,b"}, "r0"}, ArbFragment);
  Check({Target::Arb, "dotbx2(a,b)", "r2", {"SUB r0,a,zerocinq", "SUB r1,b,zerocinq", "DP3_SAT r2,r0,r1"}, "r2"},
        ArbFragment);
}

const StatementRow kLoadFractionCompare[] = {
    {Target::Glsl, "load(a)", "r0", {"r0.xyz = a.xyz", "r0.w = 1.0"}, "r0"},
    {Target::Hlsl, "load(a)", "r0", {"r0.xyz = a.xyz", "r0.w = 1.0f"}, "r0"},
    {Target::Assembly, "frc(r1.xy)", "r1.xy", {"frc r1.xy,r1.xy"}, "r1.xy"},
    {Target::Glsl, "fractionnal(r1.xy)", "r1.xy", {"r1.xy = r1.xy"}, "r1.xy"},
    {Target::Hlsl, "frac(r1.xy)", "r2", {"r2.xy = frac( r1.xy )"}, "r2.xy"},
    {Target::Arb, "fract(a)", "r2", {"FRC r2,a"}, "r2"},
    {Target::Glsl, "cmp(r1,a,b)", "r0",
     {"r0.x = ( r1.x >= 0.0 ) ? a.x : b.x", "r0.y = ( r1.y >= 0.0 ) ? a.y : b.y", "r0.z = ( r1.z >= 0.0 ) ? a.z : b.z",
      "r0.w = ( r1.w >= 0.0 ) ? a.w : b.w"},
     "r0"},
    {Target::Glsl, "compare(r1.x,a.x,b.x)", "r0.x", {"r0.x = ( r1.x >= 0.0 ) ? a.x : b.x"}, "r0.x"},
    {Target::Hlsl, "cmp(r1,a,b)", "r0", {"r0 = ( r1 >= 0.0f ) ? a : b"}, "r0"},
    {Target::Assembly, "cmp(r1,a,b)", "r0", {"cmp r0,r1,c0,c1"}, "r0"},
    {Target::Glsl, "cmp(a)", "r0", {}, "", 1},
};

TEST(ShaderBuiltins, LoadFractionAndCompare) {
  for (const StatementRow& c : kLoadFractionCompare) Check(c);
  Check({Target::Arb, "cmp(r1,a,b)", "r0", {"CMP r0,r1,b,a"}, "r0"}, ArbFragment);
  // Duzod and HLSL of Direct3D 10 copy, as GLSL does.
  Check({Target::Duzod, "frc(r1.xy)", "r2.xy", {"r2.xy = r1.xy"}, "r2.xy"});
}

const StatementRow kBlends[] = {
    {Target::Glsl, "lerp(a,b)", "r0", {"r0 =  mix( a , b , b  )"}, "r0"},
    {Target::Hlsl, "lerp(a,b,c)", "r0", {"r0 = lerp( a , b , c)"}, "r0"},
    {Target::Duzod, "mix(a,b,c)", "r0", {"r0 =  mix( a , b , c  )"}, "r0"},
    {Target::Assembly, "mix(a,b,c)", "r0", {"lrp r0,c2,c0,c1"}, "r0"},
    {Target::Duzod, "mix_sat(a,b,c)", "r0", {"r0 = saturate( mix( a , b , c) )"}, "r0"},
    {Target::Hlsl, "lerp_sat(a,b,c)", "r0", {"r0 = saturate( lerp( a , b , c) )"}, "r0"},
    {Target::Glsl, "mix_sat(a,b,c)", "r0", {"r0 =  clamp( mix( a , b , c  ), 0.0, 1.0 )"}, "r0"},
    {Target::Glsl, "smoothstep(a,b,c)", "r0", {"r0 = smoothstep( a , b , c )"}, "r0"},
    {Target::Glsl, "refract(a.xyz,b.xyz,c.x)", "r0.xyz", {"r0.xyz = refract( a.xyz , b.xyz , c.x)"}, "r0.xyz"},
    {Target::Glsl, "mix(a*b,c,d*a)", "r2",
     {"r0 = a * b", "r1 = d * a", "r2 =  mix( r0 , c , r1  )"}, "r2"},
    {Target::Emulator, "lerp(r1,r2,r3)", "r4", {"SUB r0,r1,r2", "MUL r0,r0,r3", "ADD r4,r2,r0"}, "r4"},
    {Target::Glsl, "mix((a,b))", "r0", {}, "", 1},
};

TEST(ShaderBuiltins, BlendAndRefraction) {
  for (const StatementRow& c : kBlends) Check(c);
  Check({Target::Arb, "mix(a,b,c)", "r0", {"LRP r0,c,a,b"}, "r0"}, ArbFragment);
  // Arguments are kept whole up to the statement's length.
  std::string sum = "a";
  while (sum.size() < 80) sum += "+b";
  std::string wide = "mix(" + sum + ",b,c)";
  StatementOutcome r = Compile(Target::Glsl, wide.c_str(), "r2");
  EXPECT_EQ(r.syntax_error, 0) << r.detail;
  ASSERT_FALSE(r.lines.empty());
  EXPECT_EQ(r.lines.back(), "r2 =  mix( r0 , b , c  )");
}

const StatementRow kLengths[] = {
    {Target::Assembly, "normalize(r2)", "r1", {"dp3 r0,r2,r2", "rsq r0,r0.w", "mul r1,r2,r0"}, "r1"},
    {Target::Arb, "normalise(r2)", "r1", {"DP3 r0,r2,r2", "RSQ r0,r0.w", "MUL r1,r2,r0"}, "r1"},
    {Target::Hlsl, "normalize(r2)", "r1", {"r1.xyz = normalize( r2.xyz )", "r1.w = 0.0f"}, "r1"},
    {Target::Glsl, "normalize(r2)", "r1", {"r1.xyz = normalize( r2.xyz )", "r1.w = 0.0"}, "r1"},
    {Target::Emulator, "normalize(r2)", "r1", {"DP3 r0,r2,r2", "RSQ r0,r0", "MUL r1,r2,r0"}, "r1"},
    {Target::Emulator, "norme(r2)", "r1", {"DP3 r0,r2,r2", "RSQ r0,r0", "RCP r1,r0"}, "r1"},
    {Target::Assembly, "norm(r2)", "r1", {"dp3 r0,r2,r2", "rsq r0,r0.w", "rcp r1,r0.w"}, "r1"},
    {Target::Glsl, "norm(r2)", "r1.x", {"r1.x = length( r2 )"}, "r1.x"},
    {Target::Assembly, "normalize(a+b)", "r1", {"add r0,c0,c1", "dp3 r2,r0,r0", "rsq r2,r2.w", "mul r1,r0,r2"}, "r1"},
    {Target::Assembly, "inv(r2)", "r5", {"dp3 r1,r2,r2", "rsq r5,r1.w"}, "r5"},
    {Target::Emulator, "inv(r2)", "r5", {"DP3 r1,r2,r2", "RSQ r5,r1"}, "r5"},
    {Target::Glsl, "inv(r2)", "r5.x", {"r5.x = 1.0 / length(r2.xyz)"}, "r5.x"},
    {Target::Glsl, "normecarree(a)", "r0.x", {"r0.x = a.x*a.x + a.y*a.y + a.z*a.z "}, "r0.x"},
    // A float written to a wider destination is widened, as GLSL asks.
    {Target::Glsl, "inv(r2)", "r5", {"r5 = vec4(1.0 / length(r2.xyz))"}, "r5"},
    {Target::Glsl, "norm(r2)", "r1.xy", {"r1.xy = vec2(length( r2 ))"}, "r1.xy"},
    {Target::Glsl, "normecarree(a)", "r0.xyz", {"r0.xyz = vec3(a.x*a.x + a.y*a.y + a.z*a.z)"}, "r0.xyz"},
    {Target::Hlsl, "inv(r2)", "r5", {"r5 = 1.0f / length(r2.xyz)"}, "r5"},
    {Target::Assembly, "normecarree(a)", "r0", {"dp3 r0,c0,c0"}, "r0"},
    {Target::Emulator, "normecarree(r1)", "r0", {"DP3 r0,r1,r1"}, "r0"},
    {Target::Glsl, "coord(r1)", "r0", {"r0 = r1"}, "r0"},
    {Target::Arb, "coord(r1)", "r0", {"MOV r0,r1"}, "r0"},
    {Target::Emulator, "coord(r1)", "r0", {"MOV r0,r1"}, "r0"},
    {Target::Assembly, "coord(r1)", "r0", {"texcrd r0.rgb,r1"}, "r0"},
    {Target::Assembly, "coord(r1)", "r0.xy", {"texcrd r0.xy,r1"}, "r0.xy"},
};

TEST(ShaderBuiltins, NormalisationAndLength) {
  for (const StatementRow& c : kLengths) Check(c);
  Check({Target::Assembly, "coord(r1)", "r0", {"mov r0,r1"}, "r0"}, [](CVertexProgram* vp) { vp->pixel_model = 1; });
  // The returned text is a copy in a slot of the call, not the caller's buffer.
  auto vp = MakeProgram(Target::Assembly);
  Declare(vp.get());
  char dest[STRING_SLOT_SIZE] = "r1";
  char* r = vp->compile("normalize(r2)", dest, &vp->vs_lines[0]);
  EXPECT_STREQ(r, "r1");
  EXPECT_NE(r, dest);
  RS_Reset(&RS);
}

const StatementRow kLighting[] = {
    {Target::Glsl, "log2(a.xy)", "r1", {"r1.xy = log2( a.xy )"}, "r1.xy"},
    {Target::Glsl, "log2(a)", "r1", {"r1 = log2( a )"}, "r1"},
    {Target::Glsl, "exp2(a.x)", "r1.x", {"r1.x = exp2( a.x )"}, "r1.x"},
    {Target::Hlsl, "log(a.x)", "r1.x", {"r1.x = log( a.x )"}, "r1.x"},
    {Target::Glsl, "abs(a)", "r1", {"r1 = abs( a )"}, "r1"},
    {Target::Assembly, "abs(a)", "r1", {"max r1,c0,-c0"}, "r1"},
    {Target::Arb, "abs(a)", "r1", {"MAX r1,a,-a"}, "r1"},
    {Target::Emulator, "abs(r2)", "r1", {"ABS r1,r2"}, "r1"},
    {Target::Assembly, "log2(a.x)", "r1", {"log r1,c0.x"}, "r1"},
    {Target::Arb, "log2(a)", "r1", {"LG2 r1,a.x"}, "r1"},
    {Target::Arb, "exp2(a.y)", "r1", {"EX2 r1,a.y"}, "r1"},
    {Target::Emulator, "log2(r2)", "r5", {"MOV r1,r2.x", "LOG r5,r1"}, "r5"},
    {Target::Emulator, "exp2(r2.y)", "r5", {"MOV r1,r2.y", "EXP r5,r1"}, "r5"},
    {Target::Assembly, "bx2(a)", "r0", {"mov r0,c0_bx2"}, "r0"},
    {Target::Hlsl, "bx2(a.xyz)", "r0.xyz", {"r0.xyz = 2.0f * (a.xyz - float3(0.5f,0.5f,0.5f))"}, "r0.xyz"},
    {Target::Glsl, "bx2(a)", "r0", {"r0 = 2.0 * (a - vec4(0.5,0.5,0.5,0.5))"}, "r0"},
    {Target::Glsl, "lit(a)", "r1", {"r1 = a"}, "r1"},
    {Target::Assembly, "lit(a)", "r1", {"lit r1,c0"}, "r1"},
    {Target::Emulator, "lit(r2)", "r1", {"LIT r1,r2"}, "r1"},
    {Target::Assembly, "tgt(a,b)", "r0", {"dp3 r0,c0,c1", "mad r0,r0,c1,c0"}, "r0"},
    {Target::Emulator, "tangent(r1,r2)", "r0", {"TGT r0,r1,r2"}, "r0"},
    {Target::Hlsl, "tgt(a,b)", "r1",
     {"r1.xyz = cross( -a.xyz, b.xyz )", "r0.xyz = cross( float3(0.0f,a.z,a.y), b.xyz )",
      "if ( length(r1.xyz) < length(r0.xyz) ) r1.xyz=r0.xyz", "r1.w = 0.0f"},
     "r1"},
    {Target::Glsl, "tgt(a,b)", "r1",
     {"r1.xyz = cross( -a.xyz, b.xyz )", "r0.xyz = cross( vec3(0.0,a.z,a.y), b.xyz )",
      "if ( length(r1.xyz) < length(r0.xyz) )", "{", "r1.xyz=r0.xyz", "}", "r1.w = 0.0"},
     "r1"},
    {Target::Glsl, "tgt(a)", "r1", {}, "", 1},
    {Target::Glsl, "log2(a.xy)", "r1.", {}, "r1.", 2},
    {Target::Glsl, "abs(a.xyz)", "r1.xy", {"r1.xy = abs( a.xyz )"}, "r1.xy", 2},
};

TEST(ShaderBuiltins, LightingLogarithmExponentialAbsoluteAndTangent) {
  for (const StatementRow& c : kLighting) Check(c);
  // Arguments are kept whole up to the statement's length.
  std::string wide = "tgt(" + std::string(40, 'a') + "+b," + std::string(40, 'c') + "*d)";
  StatementOutcome r = Compile(Target::Assembly, wide.c_str(), "r1",
                  [](CVertexProgram* vp) { vp->new_constant(std::string(40, 'a').c_str(), 2), vp->new_constant(std::string(40, 'c').c_str(), 2); });
  EXPECT_EQ(r.lines, (L{"add r0,c17,c1", "mul r2,c18,c3", "dp3 r1,r0,r2", "mad r1,r1,r2,r0"}));
  EXPECT_EQ(r.syntax_error, 0) << r.detail;
}

const StatementRow kTwoOperands[] = {
    {Target::Assembly, "max(r1,r2)", "r0", {"max r0,r1,r2"}, "r0"},
    {Target::Arb, "max(r1,r2)", "r0", {"MAX r0,r1,r2"}, "r0"},
    {Target::Emulator, "max(r1,r2)", "r0", {"MAX r0,r1,r2"}, "r0"},
    {Target::Emulator, "min(r1,r2)", "r0", {"MIN r0,r1,r2"}, "r0"},
    {Target::Glsl, "max(a.xyz,b.xyz)", "r0", {"r0.xyz = max( a.xyz , b.xyz )"}, "r0.xyz"},
    {Target::Glsl, "max(a*b,c*d)", "r2", {"r0 = a * b", "r1 = c * d", "r2 = max( r0 , r1 )"}, "r2"},
    {Target::Glsl, "sge(a,b)", "r0",
     {"r0.x = ( a.x >= b.x ) ? 1.0 : 0.0", "r0.y = ( a.y >= b.y ) ? 1.0 : 0.0", "r0.z = ( a.z >= b.z ) ? 1.0 : 0.0",
      "r0.w = ( a.w >= b.w ) ? 1.0 : 0.0"},
     "r0"},
    {Target::Duzod, "slt(a,b)", "r0",
     {"r0.x = ( a.x < b.x ) ? 1.0f : 0.0f", "r0.y = ( a.y < b.y ) ? 1.0f : 0.0f", "r0.z = ( a.z < b.z ) ? 1.0f : 0.0f",
      "r0.w = ( a.w < b.w ) ? 1.0f : 0.0f"},
     "r0"},
    {Target::Hlsl, "sge(a,b)", "r0", {"r0 = ( a >= b ) ? 1.0f : 0.0f"}, "r0"},
    {Target::Glsl, "slt(a.x,b.x)", "r11.y", {"r11.y = ( a.x < b.x ) ? 1.0 : 0.0"}, "r11.y"},
    {Target::Emulator, "sge(r1,r2)", "r0", {"SGE r0,r1,r2"}, "r0"},
    {Target::Arb, "slt(a,b)", "r0", {"SLT r0,a,b"}, "r0"},
    {Target::Glsl, "pow(a.xyz,2)", "r0",
     {"r0.x = pow( a.x , 2.0 )", "r0.y = pow( a.y , 2.0 )", "r0.z = pow( a.z , 2.0 )"}, "r0"},
    {Target::Glsl, "pow(a.zw,2)", "r0.xy", {"r0.z = pow( a.z , 2.0 )", "r0.w = pow( a.w , 2.0 )"}, "r0.xy"},
    {Target::Glsl, "pow(a,b)", "r0", {"r0 = pow( abs(a) , b )"}, "r0"},
    {Target::Assembly, "equation(a,b)", "r0", {"dp3 r0,c0,-c1"}, "r0"},
    {Target::Glsl, "equation(a.x,b.x)", "r0.x", {"r0.x = -dot( a.x , b.x )"}, "r0.x"},
    {Target::Assembly, "plane(a,b)", "r5", {"mov r0,c0", "mov r0.w,c12.z", "dp4 r5,r0,c1"}, "r5"},
    {Target::Emulator, "plane(r1,r2)", "r5", {"PLANE r5,r1,r2"}, "r5"},
    {Target::Emulator, "equation(r1,r2)", "r5", {"EQPLANE r5,r1,r2"}, "r5"},
    {Target::Assembly, "equation(a*b,c)", "r5", {"mul r0,c0,c1", "dp3 r0,r0,-c2"}, "r0"},
    {Target::Glsl, "max(a)", "r0", {}, "", 1},
};

TEST(ShaderBuiltins, TwoOperands) {
  for (const StatementRow& c : kTwoOperands) Check(c);
}

void Textures(CVertexProgram* vp) {
  vp->texture_names[0] = strdup("A");
  vp->texture_names[1] = strdup("B");
  vp->texture_count = 2;
  free(RS.textures[0]);
  RS.textures[0] = strdup("B");
  RS.textures[1] = strdup("C");
}

const StatementRow kSampling[] = {
    {Target::Glsl, "sample(0,a.xy)", "r0", {"r0 = texture2D(Tex, vec2(a.xy))"}, "r0"},
    {Target::Glsl, "sample(16,a.xy)", "r0", {"r0 = texture2D(Tex, vec2(a.xy))"}, "r0", 1},
    {Target::Glsl, "sample(-1,a.xy)", "r0", {"r0 = texture2D(Tex, vec2(a.xy))"}, "r0", 1},
    {Target::Glsl, "sample(0,a.xyz)", "r0", {"r0 = texture2D(Tex, vec2(a.xyz))"}, "r0", 2},
    {Target::Glsl, "sample(0,a.x)", "r0", {"r0 = texture2D(Tex, vec2(a.x))"}, "r0", 2},
    {Target::Glsl, "sample(0,a)", "r0", {"r0 = texture2D(Tex, vec2(a))"}, "r0"},
    {Target::Glsl, "sample(0)", "r0", {}, "", 1},
    {Target::Glsl, "sample()", "r0", {}, "", 1},
    {Target::Glsl, "sample(x,a.xy)", "r0", {}, "r0", 1},
    {Target::Glsl, "sample(3,a.xy)", "r0", {}, "r0", 1},
    {Target::Duzod, "sample(3,a.xy)", "r0", {}, "r0", 1},
    {Target::Glsl, "sampleLOD(0,a.xy)", "r0", {"r0 = texture2D(Tex, vec2(a.xy))"}, "r0"},
    {Target::Duzod, "sampleLOD(0,a.xy)", "r0", {"r0 = float4(Tex.sample(s1, a.xy))"}, "r0"},
    {Target::Duzod, "sample(0,a.xy)", "r0", {"r0 = float4(Tex.sample(s0, a.xy))"}, "r0"},
    {Target::Duzod, "sample(0,a)", "r0", {"r0 = float4(Tex.sample(s0, a.xy))"}, "r0"},
    {Target::Glsl, "samplehalf(0,a.xy)", "r0",
     {"r0 = texture2D(Tex, vec2(a.xy))", "r0.xyz = 2.0 * r0.xyz - vec3(1.0,1.0,1.0)"}, "r0"},
    {Target::Hlsl, "samplehalf16(0,a.xy)", "r0",
     {"r0 = tex2D(s0, a.xy)", "r0.x = 2.0f * r0.x - 1.0f", "r0.y = 2.0f*(255.0f * r0.z + r0.y)/255.0f - 1.0f",
      "r0.zw = float2(0.0f,0.0f)"},
     "r0"},
    {Target::Glsl, "samplesecondary(0,a.xy)", "r1",
     {"r0.xy = a.xy", "r0.y = 1.0 - r0.y", "r1 = texture2D(Tex, r0.xy)"}, "r1"},
    {Target::Glsl, "samplesecondaryhalf(0,a)", "r1",
     {"r0.xy = a.xy", "r0.y = 1.0 - r0.y", "r1 = texture2D(Tex, r0.xy)", "r1 = 2.0 * r1.xyzw - vec4(1.0,1.0,1.0,1.0)"},
     "r1"},
    {Target::Glsl, "samplehalf.xyzw(0,a.xy)", "r0",
     {"r0 = texture2D(Tex, vec2(a.xy))", "r0.xyzw = 2.0 * r0.xyzw - vec4(1.0,1.0,1.0,1.0)"}, "r0"},
    {Target::Glsl, "samplehalf.x(0,a.xy)", "r0",
     {"r0 = texture2D(Tex, vec2(a.xy))", "r0.x = 2.0 * r0.x - 1.0"}, "r0"},
    {Target::Glsl, "samplehalf.xyzwx(0,a.xy)", "r0", {"r0 = texture2D(Tex, vec2(a.xy))"}, "r0"},
    {Target::Glsl, "sample.xyz(0,a.xy)", "r1", {"r0 = texture2D(Tex, vec2(a.xy))"}, "r0.xyz"},
};

TEST(ShaderBuiltins, TextureSampling) {
  for (const StatementRow& c : kSampling) Check(c);
  auto glsl = [](CVertexProgram* vp) { vp->pixel_model = 1; };
  // Model 2 assembly, and HLSL with sampler registers: stage 0 names B, declared second.
  Check({Target::Assembly, "sample(0,a.xy)", "r0", {"texld r0,c0.xy,s0"}, "r0"}, glsl);
  Check({Target::Hlsl, "sample(0,a.xy)", "r0", {"r0 = tex2D(s1, a.xy)"}, "r0"}, Textures);
  Check({Target::Hlsl, "sample(1,a)", "r0", {"r0 = tex2D(s0, a.xy)"}, "r0"}, Textures);
  Check({Target::Hlsl, "sample(0,a.xy)", "r0", {"r0 = tex2Dlod(s1, float4(a.xy,0,0))"}, "r0"},
        [](CVertexProgram* vp) { Textures(vp), vp->loop_depth = 1; });
  Check({Target::Hlsl, "sample(0,a.xy)", "r0", {"r0 = B.SampleLevel(smp, a.xy,0)"}, "r0"},
        [](CVertexProgram* vp) { Textures(vp), vp->loop_depth = 1, vp->force_model3 = 1; });
  Check({Target::Hlsl, "sample(0,a.xy)", "r0", {"r0 = B.Sample(smp, a.xy)"}, "r0"},
        [](CVertexProgram* vp) { Textures(vp), vp->force_model3 = 1; });
  Check({Target::Duzod, "sample(0,a.xy)", "r0", {"r0 = float4(Tex.sample(s1, a.xy))"}, "r0"},
        [](CVertexProgram*) { RS.mip_filter[0] = 572; });
  // Shader model 1 and ARB (no MODEL2X): only "sample".
  Check({Target::Assembly, "sample(2,a)", "r0", {"texld r2,c0"}, "r2"});
  Check({Target::Assembly, "sample(7,a)", "r5", {"texld r0,c0"}, "r0"});
  Check({Target::Assembly, "sample(1,r0)", "r5", {"phase", "texld r1,r0"}, "r1"});
  Check({Target::Assembly, "sample(1,r0)", "r5", {"texld r1,r0"}, "r1"}, [](CVertexProgram* vp) { vp->phase_seen = 1; });
  Check({Target::Arb, "sample(3,a)", "r0", {"TEX r0,a,texture[3],2D"}, "r0"});
  // The swizzled read on model 2 assembly and Duzod reads the texel into its temporary.
  Check({Target::Assembly, "sample.xyz(0,a.xy)", "r1", {"texld r0,c0.xy,s0"}, "r0.xyz"}, glsl);
  Check({Target::Duzod, "sample.xy(0,a.xy)", "r1", {"r0 = float4(Tex.sample(s0, a.xy))"}, "r0.xy"});
  StatementOutcome r = Compile(Target::Glsl, "sample(x,a.xy)", "r0");
  EXPECT_NE(r.detail.find("\"x\""), std::string::npos) << r.detail;
  r = Compile(Target::Glsl, "sample(3,a.xy)", "r0");
  EXPECT_NE(r.detail.find("stage 3"), std::string::npos) << r.detail;
}

const StatementRow kTrigonometry[] = {
    {Target::Assembly, "sin(r1.x)", "r2",
     {"add r4.x,r1.x,c13.x", "mul r4.x,r4.x,c13.y", "expp r3.y,r4.x", "mad r4.w,r3.y,c13.z,-c13.x",
      "sge r4.x,r4.w,c12.x", "add r3.y,c12.z,-r4.x", "mul r3.x,r4.w,r4.x", "mad r3.x,-r4.w,r3.y,r3.x",
      "sge r3.y,r3.x,c12.y", "add r3.z,c12.w,-r3.x", "add r3.w,c12.z,-r3.y", "mul r4.y,r3.x,r3.w",
      "mad r4.y,r3.z,r3.y,r4.y", "slt r4.z,r4.w,c12.x", "add r4.x,r4.x,-r4.z", "mul r3.x,r4.y,r4.y",
      "mul r3.y,r3.x,r4.y", "mul r3.z,r3.x,r3.y", "mad r3.x,-r3.y,c14.x,r4.y", "mad r3.x,r3.z,c14.y,r3.x",
      "mul r2.x,r4.x,r3.x", "mov r2.yzw,r2.x"},
     "r2"},
    {Target::Arb, "atan(a)", "r2",
     {"MOV r1.x,a.x", "MUL r1.y,r1.x,r1.x", "MUL r1.z,r1.y,r1.x", "MUL r1.w,r1.z,r1.y", "MUL r1.y,r1.w,r1.y",
      "MAD r1.x,trigo_cst4.x,r1.z,r1.x", "MAD r1.x,trigo_cst4.y,r1.w,r1.x", "MAD r2.x,trigo_cst4.z,r1.y,r1.x",
      "MOV r2.yzw,r2.x"},
     "r2"},
    {Target::Arb, "acos(a.x)", "r2.x",
     {"MOV r1.x,a.x", "MUL r1.y,r1.x,r1.x", "MUL r1.z,r1.y,r1.x", "MUL r1.w,r1.z,r1.y", "MUL r1.y,r1.w,r1.y",
      "MAD r1.x,trigo_cst2.x,r1.z,r1.x", "MAD r1.x,trigo_cst2.y,r1.w,r1.x", "MAD r1.x,trigo_cst2.z,r1.y,r1.x",
      "ADD r2.x,trigo_cst.y,-r1.x"},
     "r2.x"},
    {Target::Hlsl, "atan(a.x)", "r0.x", {"r0.x = atan( a.x )"}, "r0.x"},
    {Target::Glsl, "atan(a.x)", "r0", {"r0.x = atan( a.x , 1.0 )"}, "r0.x"},
    {Target::Glsl, "sin(a.x)", "r0", {"r0.x = sin( a.x )"}, "r0.x"},
    {Target::Duzod, "cos(a.xy)", "r0.xy", {"r0.xy = cos( a.xy )"}, "r0.xy"},
    {Target::Emulator, "sin(r1.x)", "r2", {"SIN r2,r1.x"}, "r2"},
    {Target::Emulator, "acos(r1)", "r2.y", {"ACOS r2.y,r1"}, "r2.y", 2},
    {Target::Glsl, "sin(a+b)", "r2.x", {"r0.x = a.x + b.x", "r2.x = sin( r0.x )"}, "r2.x"},
    {Target::Glsl, "sin(a.x)", "r2.xyzwx", {}, "r2.xyzwx", 2},
    {Target::Assembly, "cos(a.x)", "r2.", {}, "r2.", 2},
};

TEST(ShaderBuiltins, Trigonometry) {
  for (const StatementRow& c : kTrigonometry) Check(c);
  StatementOutcome r = Compile(Target::Assembly, "sin(r1.x)", "r2.x");
  EXPECT_EQ(r.lines.size(), 21u);
  EXPECT_EQ(r.lines.back(), "mul r2.x,r4.x,r3.x");
  // Pixel shaders of model 2 take sincos.
  Check({Target::Assembly, "sin(r1.x)", "r2", {"sincos r3.y,r1.x,c0,c1", "mov r2,r3.y"}, "r2"},
        [](CVertexProgram* vp) {
          vp->pixel_model = vp->count_texld = 1;
          vp->new_ps_constant("sc1"), vp->new_ps_constant("sc2");
        });
}

const StatementRow kInterpolations[] = {
    {Target::Arb, "normal_interpolation(a,b,c,d,WorldView)", "r1",
     {"MUL r0.xyz,a,c", "MAD r0.xyz,b,d,r0", "DP3 r1.x,r0,WorldView[0]", "DP3 r1.y,r0,WorldView[1]",
      "DP3 r1.z,r0,WorldView[2]", "MOV r1.w,trigo_cst.x"},
     "r1"},
    {Target::Arb, "interpolation(a,b,c,d,M[4])", "r1",
     {"MUL r0,a,c", "MAD r0,b,d,r0", "DP4 r1.x,r0,M[4]", "DP4 r1.y,r0,M[5]", "DP4 r1.z,r0,M[6]", "DP4 r1.w,r0,M[7]"},
     "r1"},
    {Target::Glsl, "normal_interpolation(a,b,c,d,M)", "r1",
     {"r0.xyz = a.xyz * c.xyz", "r0.xyz = b.xyz * d.xyz + r0.xyz", "r1.x = dot( M[0].xyz , r0.xyz )",
      "r1.y = dot( M[1].xyz , r0.xyz )", "r1.z = dot( M[2].xyz , r0.xyz )", "r1.w = 0.0"},
     "r1"},
    {Target::Hlsl, "interpolation(a,b,c,d,M)", "r1",
     {"r0.xyz = a.xyz * c.xyz", "r0.xyz = b.xyz * d.xyz + r0.xyz", "r0.w = 1.0f", "r1 = mul( r0 ,  M )"}, "r1"},
    {Target::Assembly, "normal_interpolate_base(a,b,c)", "r1",
     {"mov r0.xyz,c1", "sub r0.xyz,r0,c0", "mad r1.xyz,r0,c2,c0", "mov r1.w,c12.x"}, "r1"},
    {Target::Arb, "normal_interpolate_base(a,b,c)", "r1",
     {"SUB r0.xyz,b,a", "MAD r1.xyz,r0,c,a", "MOV r1.w,trigo_cst.x"}, "r1"},
    {Target::Emulator, "normal_interpolation(r1,r2,r3,r4,M)", "r5",
     {"MUL r0,r1,r3", "MUL r5,r2,r4", "ADD r0,r0,r5", "M3X3 r5,r0,c4"}, "r5"},
    {Target::Emulator, "interpolate(r1,r2,r3,M)", "r5",
     {"SUB r0,r2,r1", "MUL r5,r0,r3", "ADD r0,r1,r5", "M4X4 r5,r0,c4"}, "r5"},
    {Target::Arb, "interpolate(a,b,c,M)", "r1",
     {"SUB r0,b,a", "MAD r0,r0,c,a", "DP4 r1.x,r0,M[0]", "DP4 r1.y,r0,M[1]", "DP4 r1.z,r0,M[2]", "DP4 r1.w,r0,M[3]"},
     "r1"},
    {Target::Assembly, "normal_interpolate(a,b,c,M)", "r1",
     {"mov r0.xyz,c1", "sub r0.xyz,r0,c0", "mad r0.xyz,r0,c2,c0", "m3x3 r1.xyz,r0,c4", "mov r1.w,c12.x"}, "r1"},
    {Target::Glsl, "interpolate(a,b,c,M)", "r1",
     {"r0.xyz = b.xyz - a.xyz", "r0.xyz = c.xyz * r0.xyz + a.xyz", "r0.w = 1.0", "r1 = M * r0"}, "r1"},
    {Target::Duzod, "normal_interpolate(a,b,c,M)", "r1",
     {"r0.xyz = b.xyz - a.xyz", "r0.xyz = r0.xyz * c.xyz + a.xyz", "r0.w = 0.0f", "r1 = M * r0"}, "r1"},
    {Target::Glsl, "interpolate_base(a,b,c)", "r1",
     {"r0.xyz = b.xyz - a.xyz", "r1.xyz = c.xyz * r0.xyz + a.xyz", "r1.w = 1.0"}, "r1"},
    {Target::Emulator, "interpolate_base(r1,r2,r3)", "r5", {"SUB r0,r2,r1", "MUL r5,r0,r3", "ADD r5,r1,r5"}, "r5"},
    {Target::Glsl, "interpolate(a,b,c)", "r1", {}, "", 3},
    {Target::Glsl, "normal_interpolation(a,b,c,d)", "r1", {}, "", 3},
    {Target::Glsl, "normal_interpolation(a,b,c,d,M,M)", "r1", {}, "", 3},
};

TEST(ShaderBuiltins, WeightedInterpolationAndInterpolationWithTransform) {
  for (const StatementRow& c : kInterpolations) Check(c);
  // The first failing statement is kept.
  auto vp = MakeProgram(Target::Glsl);
  Declare(vp.get());
  char dest[STRING_SLOT_SIZE] = "r1";
  vp->compile("interpolate(a,b)", dest, &vp->vs_lines[0]);
  vp->compile("normal_interpolation(a)", dest, &vp->vs_lines[0]);
  EXPECT_STREQ(vp->parameters_statement, "interpolate(a,b)");
  RS_Reset(&RS);
}

void Impostors(CVertexProgram* vp) {
  vp->new_input_register("iTexture1", "t1");
  vp->new_input_register("iTexture2", "t2");
}

const StatementRow kClamping[] = {
    {Target::Glsl, "ConvertClipZ(a)", "r0", {"r0 = 0.5 - (0.5 * a)"}, "r0"},
    {Target::Hlsl, "ConvertClipZ(a)", "r0", {"r0 = a"}, "r0"},
    {Target::Hlsl, "saturate(a.xy)", "r0", {"r0.xy = saturate( a.xy )"}, "r0.xy"},
    {Target::Hlsl, "sat(a.xy)", "r0", {"r0.xy = saturate( a.xy )"}, "r0.xy"},
    {Target::Glsl, "sat(a)", "r0", {"r0 = clamp( a, 0.0, 1.0 )"}, "r0"},
    {Target::Glsl, "borderize(whatever)", "r0", {"r0 = clamp( r0 , 0.0001, 0.9999 )"}, "r0"},
    {Target::Duzod, "borderize()", "r0", {"r0 = clamp( r0 , 0.0001f, 0.9999f )"}, "r0"},
    {Target::Glsl, "clamp(a.xy,b.xy,c.xy)", "r0", {"r0.xy = clamp( a.xy , b.xy , c.xy )"}, "r0.xy"},
    {Target::Assembly, "clamp(a,b,c)", "r0", {"max r0,c0,c1", "min r0,r0,c2"}, "r0"},
    {Target::Emulator, "clamp(r1,r2,r3)", "r0", {"MAX r0,r1,r2", "MIN r0,r0,r3"}, "r0"},
    {Target::Glsl, "clamp(a,b)", "r0", {}, "", 1},
    {Target::Glsl, "getImpostorRadius()", "r0.x", {}, "", 1},
};

TEST(ShaderBuiltins, ImpostorsClampingSaturationAndClipDepth) {
  for (const StatementRow& c : kClamping) Check(c);
  Check({Target::Glsl, "getImpostorPosition(ignored)", "r0", {"r0.xy = t1.xy", "r0.z = t2.x", "r0.w = 1.0"}, "r0"},
        Impostors);
  Check({Target::Hlsl, "getImpostorRadius()", "r0", {"r0 = float4(t2.y,0.0f,0.0f,0.0f)"}, "r0"}, Impostors);
}

// Every built-in without a form on a target is refused with a message naming both.
TEST(ShaderBuiltins, BuiltinsWithoutAFormAreRefused) {
  struct Refusal {
    Target target;
    const char* expression;
    const char* name;
    const char* where;
  } cases[] = {
      {Target::Emulator, "mul_x2(r1,r2)", "mul_x2", "the emulator"},
      {Target::Emulator, "mul_sat(r1,r2)", "mul_sat", "the emulator"},
      {Target::Emulator, "dot_sat(r1,r2)", "dot_sat", "the emulator"},
      {Target::Emulator, "dotbx2(r1,r2)", "dotbx2", "the emulator"},
      {Target::Emulator, "load(r1)", "load", "the emulator"},
      {Target::Emulator, "frc(r1)", "frc", "the emulator"},
      {Target::Emulator, "cmp(r1,r2,r3)", "cmp", "the emulator"},
      {Target::Emulator, "mix_sat(r1,r2,r3)", "mix_sat", "the emulator"},
      {Target::Emulator, "refract(r1,r2,r3)", "refract", "the emulator"},
      {Target::Emulator, "smoothstep(r1,r2,r3)", "smoothstep", "the emulator"},
      {Target::Emulator, "log(r1)", "log", "the emulator"},
      {Target::Emulator, "exp(r1)", "exp", "the emulator"},
      {Target::Emulator, "bx2(r1)", "bx2", "the emulator"},
      {Target::Emulator, "sample(0,r1)", "sample", "the emulator"},
      {Target::Emulator, "pow(r1,r2)", "pow", "the emulator"},
      {Target::Emulator, "saturate(r1)", "saturate", "the emulator"},
      {Target::Emulator, "borderize()", "borderize", "the emulator"},
      {Target::Emulator, "getImpostorRadius()", "getImpostorRadius", "the emulator"},
      {Target::Emulator, "ConvertClipZ(r1)", "ConvertClipZ", "the emulator"},
      {Target::Arb, "mul_x4(a,b)", "mul_x4", "ARB vertex programs"},
      {Target::Arb, "mul_sat(a,b)", "mul_sat", "ARB vertex programs"},
      {Target::Arb, "dot_sat(a,b)", "dot_sat", "ARB vertex programs"},
      {Target::Arb, "dotofbx2(a,b)", "dotofbx2", "ARB vertex programs"},
      {Target::Arb, "compare(a,b,c)", "compare", "ARB vertex programs"},
      {Target::Arb, "lerp(a,b,c)", "lerp", "ARB vertex programs"},
      {Target::Arb, "lerp_sat(a,b,c)", "lerp_sat", "ARB vertex programs"},
      {Target::Arb, "load(a)", "load", "ARB vertex programs"},
      {Target::Arb, "exp(a)", "exp", "ARB vertex programs"},
      {Target::Arb, "bx2(a)", "bx2", "ARB vertex programs"},
      {Target::Arb, "pow(a,b)", "pow", "ARB vertex programs"},
      {Target::Arb, "smoothstep(a,b,c)", "smoothstep", "ARB vertex programs"},
      {Target::Arb, "getImpostorPosition()", "getImpostorPosition", "ARB vertex programs"},
      {Target::Assembly, "load(a)", "load", "Direct3D assembly"},
      {Target::Assembly, "refract(a,b,c)", "refract", "Direct3D assembly"},
      {Target::Assembly, "log(a)", "log", "Direct3D assembly"},
      {Target::Assembly, "pow(a,b)", "pow", "Direct3D assembly"},
      {Target::Assembly, "sat(a)", "sat", "Direct3D assembly"},
      {Target::Assembly, "ConvertClipZ(a)", "ConvertClipZ", "Direct3D assembly"},
  };
  for (const Refusal& c : cases) {
    StatementOutcome r = Compile(c.target, c.expression, "r0");
    std::string where = std::string(TargetName(c.target)) + " " + c.expression;
    EXPECT_EQ(r.syntax_error, 1) << where;
    EXPECT_EQ(r.detail, std::string(c.name) + " has no form for " + c.where) << where;
    EXPECT_TRUE(r.lines.empty()) << where;
  }
}

// Malformed calls of every built-in on every target end as texts and error marks.
TEST(ShaderBuiltins, MalformedCallsAreMarksNeverOverruns) {
  static const char* const names[] = {
      "sample", "sampleLOD", "samplehalf", "samplehalf16", "samplesecondary", "samplesecondaryhalf",
      "samplesecondaryhalf16", "sample.xyz", "samplehalf.xy", "mul", "mul_x2", "mul_x4", "mul_sat", "rcp", "dot",
      "dot4", "dot_sat", "dotbx2", "load", "frc", "cmp", "refract", "mix", "lerp_sat", "smoothstep", "coord",
      "normalize", "norm", "normecarree", "inv", "lit", "bx2", "log2", "log", "exp2", "exp", "abs", "tgt", "sin",
      "cos", "tan", "asin", "acos", "atan", "normal_interpolation", "interpolation", "normal_interpolate_base",
      "normal_interpolate", "interpolate_base", "interpolate", "getImpostorPosition", "getImpostorRadius", "clamp",
      "borderize", "sat", "saturate", "ConvertClipZ", "max", "min", "sge", "slt", "pow", "equation", "plane"};
  const std::string wide(60, 'q');
  const std::string shapes[] = {"()", "(", "(,)", "(,,,,,,)", "(99999999999,a)", "(a,(b,c)", "(" + wide + "+" + wide + ")",
                                "(a.xyzwxyzw,b[r1.x],-c)", "(1-a,b,c,d,M[4],x)"};
  for (Target t : {Target::Duzod, Target::Hlsl, Target::Assembly, Target::Glsl, Target::Arb, Target::Emulator}) {
    auto vp = MakeProgram(t);
    Declare(vp.get());
    CEmulatedVertexProgram program;
    vp->emulator = &program;
    for (int model = 0; model < 2; ++model) {
      vp->pixel_model = static_cast<unsigned char>(model || t == Target::Glsl);
      if (t == Target::Arb) vp->pixel_model = 0;
      for (const char* n : names) {
        for (const std::string& shape : shapes) {
          std::string statement = std::string(n) + shape;
          nstrings = 0;
          char dest[STRING_SLOT_SIZE] = "r0";
          const char* result = vp->compile(statement.c_str(), dest, &vp->vs_lines[0]);
          ASSERT_NE(result, nullptr) << statement;
          EXPECT_LT(strlen(result), static_cast<size_t>(STRING_SLOT_SIZE)) << statement;
          vp->close_temp_register();
          vp->vs_lines[0].Free();
          program.Free();
          strings_exhausted = 0;  // as compile_script clears it after each statement
        }
      }
    }
  }
  RS_Reset(&RS);
}

// Emulator constants are spelled by register, so that the emulator resolves them.
TEST(ShaderBuiltins, EmulatorConstantsAreSpelledByRegister) {
  StatementOutcome r = Compile(Target::Emulator, "dot(a,b)", "r0");
  EXPECT_EQ(r.lines, (L{"DP3 r0,c0,c1"}));
  r = Compile(Target::Emulator, "a*b", "r0");
  EXPECT_EQ(r.lines, (L{"MUL r0,c0,c1"}));
}

// Emulator rows: the built-in compiled for the emulator into r5, run once on the inputs
// r1 to r4 (and the constant a, the matrix M), compared with the same built-in in
// double precision.
struct Inputs {
  double r[5][4];  // r1 to r4 in rows 1 to 4
  double a[4];
  double m[16];  // M, applied to a row vector on its left
};

using Reference = std::function<void(const Inputs&, double*)>;

double Dot3(const double* p, const double* q) { return p[0] * q[0] + p[1] * q[1] + p[2] * q[2]; }

void Transform(const Inputs& in, const double* v, int rows, double* out) {
  for (int j = 0; j < 4; ++j) {
    out[j] = 0;
    if (rows == 3 && j == 3) continue;
    for (int i = 0; i < rows; ++i) out[j] += v[i] * in.m[4 * i + j];
  }
}

void Each(double* out, const std::function<double(int)>& f) {
  for (int i = 0; i < 4; ++i) out[i] = f(i);
}

TEST(ShaderBuiltins, EmulatorFormsAgreeWithDoublePrecision) {
  const float r[5][4] = {{0, 0, 0, 0},
                         {0.3f, -0.7f, 0.5f, 2.0f},
                         {-0.4f, 0.9f, 0.25f, 0.5f},
                         {0.6f, 0.2f, -0.3f, 1.5f},
                         {0.5f, 0.25f, 0.0f, 2.0f}};
  const float a[4] = {1.5f, -2.0f, 0.75f, 3.0f};
  // A rotation about z by 30 degrees, scaled by 2, then moved by (1, 2, 3).
  const float cs = 0.8660254f, sn = 0.5f;
  const float m[16] = {2 * cs, 2 * sn, 0, 0, -2 * sn, 2 * cs, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  Inputs in;
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k) in.r[i][k] = r[i][k];
  for (int k = 0; k < 4; ++k) in.a[k] = a[k];
  for (int k = 0; k < 16; ++k) in.m[k] = m[k];
  const double* r1 = in.r[1];
  const double* r2 = in.r[2];
  const double* r3 = in.r[3];
  const double* r4 = in.r[4];

  struct EmulatorRow {
    const char* expression;
    Reference reference;
  } rows[] = {
      {"normalize(r1)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] / sqrt(Dot3(r1, r1)); }); }},
      {"norm(r1)", [&](const Inputs&, double* o) { Each(o, [&](int) { return sqrt(Dot3(r1, r1)); }); }},
      {"inv(r1)", [&](const Inputs&, double* o) { Each(o, [&](int) { return 1 / sqrt(Dot3(r1, r1)); }); }},
      {"normecarree(r1)", [&](const Inputs&, double* o) { Each(o, [&](int) { return Dot3(r1, r1); }); }},
      {"dot(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int) { return Dot3(r1, r2); }); }},
      {"dot(a,r2)", [&](const Inputs& v, double* o) { Each(o, [&](int) { return Dot3(v.a, r2); }); }},
      {"dot4(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int) { return Dot3(r1, r2) + r1[3] * r2[3]; }); }},
      {"mul(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] * r2[i]; }); }},
      {"rcp(r1)", [&](const Inputs&, double* o) { Each(o, [&](int) { return 1 / r1[3]; }); }},
      {"max(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] > r2[i] ? r1[i] : r2[i]; }); }},
      {"min(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] < r2[i] ? r1[i] : r2[i]; }); }},
      {"sge(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] >= r2[i] ? 1.0 : 0.0; }); }},
      {"slt(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] < r2[i] ? 1.0 : 0.0; }); }},
      {"abs(r1)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return fabs(r1[i]); }); }},
      {"exp2(r1.y)", [&](const Inputs&, double* o) { Each(o, [&](int) { return exp2(r1[1]); }); }},
      {"exp2(r3)", [&](const Inputs&, double* o) { Each(o, [&](int) { return exp2(r3[0]); }); }},
      {"log2(r3.z)", [&](const Inputs&, double* o) { Each(o, [&](int) { return log2(fabs(r3[2])); }); }},
      {"log2(r1.w)", [&](const Inputs&, double* o) { Each(o, [&](int) { return log2(r1[3]); }); }},
      {"lit(r4)", [&](const Inputs&, double* o) { o[0] = 1, o[1] = r4[0], o[2] = pow(r4[1], r4[3]), o[3] = 1; }},
      {"sin(r1.x)", [&](const Inputs&, double* o) { Each(o, [&](int) { return sin(r1[0]); }); }},
      {"cos(r1.y)", [&](const Inputs&, double* o) { Each(o, [&](int) { return cos(r1[1]); }); }},
      {"tan(r2.x)", [&](const Inputs&, double* o) { Each(o, [&](int) { return tan(r2[0]); }); }},
      {"asin(r2.z)", [&](const Inputs&, double* o) { Each(o, [&](int) { return asin(r2[2]); }); }},
      {"acos(r3.x)", [&](const Inputs&, double* o) { Each(o, [&](int) { return acos(r3[0]); }); }},
      {"atan(r1.w)", [&](const Inputs&, double* o) { Each(o, [&](int) { return atan(r1[3]); }); }},
      {"lerp(r1,r2,r3)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r3[i] * r1[i] + (1 - r3[i]) * r2[i]; }); }},
      {"clamp(r1,r2,r3)",
       [&](const Inputs&, double* o) { Each(o, [&](int i) { return fmin(fmax(r1[i], r2[i]), r3[i]); }); }},
      {"plane(r1,r2)", [&](const Inputs&, double* o) { Each(o, [&](int) { return Dot3(r1, r2) + r2[3]; }); }},
      {"equation(r1,r2)", [&](const Inputs&, double* o) { o[0] = r1[0], o[1] = r1[1], o[2] = r1[2], o[3] = -Dot3(r1, r2); }},
      {"tgt(r1,r2)",
       [&](const Inputs&, double* o) {
         double t = Dot3(r1, r2);
         for (int i = 0; i < 3; ++i) o[i] = r1[i] - r2[i] * t;
         o[3] = 0;
       }},
      {"coord(r1)", [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i]; }); }},
      {"interpolate_base(r1,r2,r3)",
       [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] + r3[i] * (r2[i] - r1[i]); }); }},
      {"normal_interpolate_base(r1,r2,r3)",
       [&](const Inputs&, double* o) { Each(o, [&](int i) { return r1[i] + r3[i] * (r2[i] - r1[i]); }); }},
      {"interpolate(r1,r2,r3,M)",
       [&](const Inputs& v, double* o) {
         double b[4];
         Each(b, [&](int i) { return r1[i] + r3[i] * (r2[i] - r1[i]); });
         Transform(v, b, 4, o);
       }},
      {"normal_interpolate(r1,r2,r3,M)",
       [&](const Inputs& v, double* o) {
         double b[4];
         Each(b, [&](int i) { return r1[i] + r3[i] * (r2[i] - r1[i]); });
         Transform(v, b, 3, o);
       }},
      {"interpolation(r1,r2,r3,r4,M)",
       [&](const Inputs& v, double* o) {
         double b[4];
         Each(b, [&](int i) { return r1[i] * r3[i] + r2[i] * r4[i]; });
         Transform(v, b, 4, o);
       }},
      {"normal_interpolation(r1,r2,r3,r4,M)",
       [&](const Inputs& v, double* o) {
         double b[4];
         Each(b, [&](int i) { return r1[i] * r3[i] + r2[i] * r4[i]; });
         Transform(v, b, 3, o);
       }},
  };
  for (const EmulatorRow& row : rows) {
    auto vp = MakeProgram(Target::Emulator);
    Declare(vp.get());
    CEmulatedVertexProgram program;
    ASSERT_EQ(program.Init(), 1);
    program.Set(0, a[0], a[1], a[2], a[3]);
    CMatrix matrix;
    memcpy(matrix.m, m, sizeof m);
    program.Set(4, matrix);
    vp->emulator = &program;
    nstrings = 0;
    strings_exhausted = 0;
    vp->var("r5", 1);
    char dest[STRING_SLOT_SIZE] = "r5";
    const char* result = vp->compile(row.expression, dest, &vp->vs_lines[0]);
    RS_Reset(&RS);
    EXPECT_STREQ(result, "r5") << row.expression;
    EXPECT_EQ(vp->syntax_error, 0) << row.expression << " " << vp->error_detail;
    ASSERT_EQ(program.valid, 1) << row.expression << " " << program.error;
    for (int i = 1; i <= 4; ++i) program.temporaries[i] = CVector4{r[i][0], r[i][1], r[i][2], r[i][3]};
    ASSERT_EQ(program.Exec(1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 0, nullptr,
                           nullptr, 0),
              1)
        << row.expression;
    double want[4];
    row.reference(in, want);
    const CVector4& got = program.temporaries[5];
    const float lanes[4] = {got.x, got.y, got.z, got.w};
    for (int i = 0; i < 4; ++i)
      EXPECT_NEAR(lanes[i], want[i], 1e-5 * (1 + fabs(want[i]))) << row.expression << " lane " << "xyzw"[i];
  }
}

// The GLSL rows of the tables, each in a block of its own in a fragment-shader skeleton.
TEST(ShaderBuiltins, GlslLinesPassTheReferenceCompiler) {
  std::string body;
  int rows = 0;
  auto add = [&](const StatementRow* begin, const StatementRow* end, const Prepare& setup) {
    for (const StatementRow* c = begin; c != end; ++c) {
      if (c->target != Target::Glsl || c->error) continue;
      StatementOutcome r = Compile(Target::Glsl, c->expression, c->destination, setup, 1);
      body += "{ // " + std::string(c->expression) + "\n";
      for (const std::string& l : r.lines) body += l + "\n";
      body += "}\n";
      ++rows;
    }
  };
  add(std::begin(kProducts), std::end(kProducts), {});
  add(std::begin(kLoadFractionCompare), std::end(kLoadFractionCompare), {});
  add(std::begin(kBlends), std::end(kBlends), {});
  add(std::begin(kLengths), std::end(kLengths), {});
  add(std::begin(kLighting), std::end(kLighting), {});
  add(std::begin(kTwoOperands), std::end(kTwoOperands), {});
  add(std::begin(kSampling), std::end(kSampling), {});
  add(std::begin(kTrigonometry), std::end(kTrigonometry), {});
  add(std::begin(kInterpolations), std::end(kInterpolations), {});
  add(std::begin(kClamping), std::end(kClamping), {});
  ASSERT_GT(rows, 50);
  if (!HaveGlslValidator()) GTEST_SKIP() << "glslangValidator is not installed";
  std::string text =
      "uniform vec4 a, b, c, d, trigo_cst, trigo_mod, trigo_cst2, trigo_cst3, trigo_cst4;\n"
      "uniform mat4 M, WorldView;\nuniform sampler2D Tex;\nvoid main()\n{\n";
  for (int i = 0; i <= 16; ++i) text += "vec4 r" + std::to_string(i) + " = vec4(0.0);\n";
  text += body + "gl_FragColor = r0 + r1 + r2 + r5 + r11;\n}\n";
  EXPECT_EQ(ValidateGlsl(text, "frag"), "");
}

}  // namespace
