// The statement compiler: entry and dispatch, operators and constructors, per target.
#include <gtest/gtest.h>

#include "compiler_fixture.h"

using L = std::vector<std::string>;

TEST(ShaderCompiler, OperatorsAndConstructorsOnEachTarget) {
  struct Case {
    Target target;
    const char* expression;
    const char* destination;
    L lines;
    const char* result;
  } cases[] = {
      // Addition and subtraction.
      {Target::Hlsl, "a+b", "r2", {"r2 = a + b"}, "r2"},
      {Target::Assembly, "a+b", "r2", {"add r2,c0,c1"}, "r2"},
      {Target::Arb, "a-b", "r2", {"SUB r2,a,b"}, "r2"},
      {Target::Emulator, "a+b", "r2", {"ADD r2,c0,c1"}, "r2"},
      {Target::Glsl, "a-b-c", "r2", {"r2 = a", "r2 = r2 - b", "r2 = r2 - c"}, "r2"},
      {Target::Glsl, "-a+b", "r2", {"r2 = -a + b"}, "r2"},
      {Target::Glsl, "a+(b-c)", "r2", {"r2 = a", "r0 = b - c", "r2 = r2 + r0"}, "r2"},
      {Target::Glsl, "a*b+c", "r2", {"r0 = a * b", "r2 = r0 + c"}, "r2"},
      {Target::Glsl, "a.xy+b.xy", "r2", {"r2.xy = a.xy + b.xy"}, "r2.xy"},
      // Multiplication, division, dot and cross products.
      {Target::Hlsl, "r1*4", "r2", {"r2 = r1 * 4.0f"}, "r2"},
      {Target::Hlsl, "r0.x*a.x", "r2", {"r2.x = r0.x * a.x", "r2 = r2.xxxx"}, "r2.x"},
      {Target::Assembly, "r0.x*a.x", "r2", {"mul r2.x,r0.x,c0.x"}, "r2.x"},
      // A Duzod pixel input member such as pixel.v0 is a whole register, never a mask.
      {Target::Duzod, "Diffuse*a.x", "r2", {"r2 = pixel.v0 * a.x"}, "r2"},
      {Target::Duzod, "a.x*Diffuse", "r2", {"r2 = a.x * pixel.v0"}, "r2"},
      {Target::Duzod, "Diffuse*Tex0.z", "r2", {"r2 = pixel.v0 * pixel.t0.z"}, "r2"},
      {Target::Duzod, "Diffuse.xyz*a.x", "r2", {"r2.xyz = pixel.v0.xyz * a.x"}, "r2.xyz"},
      {Target::Hlsl, "a/b*c", "r2", {"r0.x = b.x * c.x", "r2 = a / r0.x"}, "r2"},
      {Target::Assembly, "a/b*c", "r2", {"mul r0.w,c1,c2", "rcp r1,r0.w", "mul r2,c0,r1"}, "r2"},
      {Target::Assembly, "a/(b+c)", "r2", {"add r0.w,c1,c2", "rcp r1,r0.w", "mul r2,c0,r1"}, "r2"},
      {Target::Arb, "a/b.x", "r2", {"RCP r0,b.x", "MUL r2,a,r0"}, "r2"},
      {Target::Arb, "a/b", "r2", {"RCP r0,b.w", "MUL r2,a,r0"}, "r2"},
      {Target::Emulator, "a/b.x", "r2", {"MOV r0,c1.x", "RCP r0,r0", "MUL r2,c0,r0"}, "r2"},
      {Target::Emulator, "a/(b+c)", "r2", {"ADD r0.w,c1,c2", "RCP r1,r0.w", "MUL r2,c0,r1"}, "r2"},
      {Target::Glsl, "r0|r1", "r5", {"r2.x = dot(r0.xyz,r1.xyz)", "r5 = r2.xxxx"}, "r5"},
      {Target::Assembly, "r0|r1", "r5", {"dp3 r5,r0,r1"}, "r5"},
      {Target::Hlsl, "r1^r2", "r1", {"r1.xyz = cross( r1.xyz , r2.xyz )", "r1.w = 0.0"}, "r1"},
      {Target::Assembly, "r1^r2", "r1", {"mul r3,r1.yzxw,r2.zxyw", "mad r0,-r1.zxyw,r2.yzxw,r3"}, "r0"},
      {Target::Emulator, "r1^r2", "r3", {"CROSS r3,r1,r2"}, "r3"},
      // Transforms.
      {Target::Hlsl, "r1*4WorldView", "r2", {"r2 = mul(r1,WorldView)"}, "r2"},
      {Target::Duzod, "r1*4WorldView", "r2", {"r2 = WorldView * r1"}, "r2"},
      {Target::Duzod, "iPos*4WorldView", "r2", {"r2 = WorldView * v0"}, "r2"},
      {Target::Glsl, "r1*4WorldView", "r2", {"r2 = WorldView * r1"}, "r2"},
      {Target::Assembly, "r1*4WorldView", "r2", {"m4x4 r2,r1,c8"}, "r2"},
      {Target::Arb, "r1*4M", "r2", {"DP4 r2.x,r1,M[0]", "DP4 r2.y,r1,M[1]", "DP4 r2.z,r1,M[2]", "DP4 r2.w,r1,M[3]"}, "r2"},
      {Target::Emulator, "r1*4M", "r2", {"M4X4 r2,r1,c4"}, "r2"},
      {Target::Glsl, "r1*3M", "r2", {"r2 = vec4(r1.xyz,0.0)", "r2 = M  * r2", "r2.w = 0.0"}, "r2"},
      {Target::Assembly, "r1*3M", "r2", {"m3x3 r2.xyz,r1,c4", "mov r2.w,c12.x"}, "r2"},
      {Target::Hlsl, "r1*3M", "r2", {"r2 = float4( r1.xyz , 0.0f)", "r2 = mul(r2,M)", "r2.w = 0.0f"}, "r2"},
      {Target::Duzod, "r1*2M", "r2", {"r0.xy = r1.xy", "r0.zw = float2(0.0f,0.0f)", "r2 = M * r0", "r2.zw = float2(0.0f,0.0f)"}, "r2"},
      {Target::Hlsl, "r1*2M", "r2", {"r0.xy = r1.xy", "r0.zw = float2(0.0f,0.0f)", "r2 = mul(r0,M)", "r2.zw = float2(0.0f,0.0f)"}, "r2"},
      {Target::Assembly, "r1*2M", "r2", {}, "r2"},
      {Target::Hlsl, "r2*4M", "r2", {"r0 = mul(r2,M)"}, "r0"},
      // Constructors.
      {Target::Glsl, "vec2(a,b)", "r1", {"r1.xy = vec2( a, b )"}, "r1.xy"},
      {Target::Glsl, "vec2(a,b)", "r1.zw", {"r1.zw = vec2( a, b )"}, "r1.zw"},
      // The low-level targets have no constructor instruction: one move a component.
      {Target::Assembly, "vec2(a,b)", "r1", {"mov r1.x,c0.x", "mov r1.y,c1.x"}, "r1.xy"},
      {Target::Arb, "vec3(a.y,b)", "r2", {"MOV r2.x,a.y", "MOV r2.y,b.x", "MOV r2.z,b.x"}, "r2.xyz"},
      {Target::Emulator, "vec4(a,b,c,d)", "r2",
       {"MOV r2.x,c0.x", "MOV r2.y,c1.x", "MOV r2.z,c2.x", "MOV r2.w,c3.x"}, "r2"},
      // An argument reading the register written goes through a temporary.
      {Target::Assembly, "vec2(r1.y,r1.x)", "r1", {"mov r0.x,r1.y", "mov r0.y,r1.x", "mov r1.xy,r0"}, "r1.xy"},
      {Target::Glsl, "vec2(a+b,c*d)", "r2", {"r0.x = a.x + b.x", "r1.x = c.x * d.x", "r2.xy = vec2( r0.x, r1.x )"}, "r2.xy"},
      {Target::Glsl, "vec3(a,b)", "r2", {"r2.xyz = vec3( a, b, b )"}, "r2.xyz"},
      {Target::Hlsl, "vector3(a,b,c)", "r2", {"r2.xyz = float3( a, b, c )"}, "r2.xyz"},
      {Target::Glsl, "vec4(a,b)", "r2", {"r2 = vec4( a, b, b,b )"}, "r2"},
      {Target::Duzod, "vec4(a,b,c,d)", "r2", {"r2 = float4( a, b, c, d )"}, "r2"},
      {Target::Hlsl, "mat4(a,b,c,d)", "m",
       {"float4x4 m = float4x4( a, b, c, d, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f )"}, "m"},
      {Target::Glsl, "matrix()", "m",
       {"mat4 m = mat4( 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0 )"}, "m"},
      {Target::Hlsl, "float(a*b)", "r2", {"r0 = a * b", "r2 = float( r0 )"}, "r2"},
      {Target::Assembly, "float(a.x)", "r2", {"mov r2,c0.x"}, "r2"},
      {Target::Arb, "float(a)", "r2", {"MOV r2,a.x"}, "r2"},
      // Plain operands: the caller writes the move.
      {Target::Hlsl, "3", "r2", {}, "3.0f"},
      {Target::Glsl, "3", "r2", {}, "3.0"},
      {Target::Glsl, "(r1)", "r2", {}, "r1"},
      {Target::Glsl, "(a)*(b)", "r2", {"r2 = a * b"}, "r2"},
      {Target::Glsl, "", "r2", {}, "null"},
  };
  for (const Case& c : cases) {
    Compiled got = CompileFor(c.target, c.expression, c.destination);
    EXPECT_EQ(got.lines, c.lines) << TargetName(c.target) << " " << c.expression;
    EXPECT_EQ(got.result, c.result) << TargetName(c.target) << " " << c.expression;
    EXPECT_EQ(got.syntax_error, 0) << TargetName(c.target) << " " << c.expression;
  }
}

TEST(ShaderCompiler, EntryChecksOnTheDestination) {
  auto vp = MakeProgram(Target::Glsl);
  DeclareNames(vp.get());
  char dest[STRING_SLOT_SIZE] = "r4";
  vp->local_context = 1;
  vp->compile("a.x", dest, &vp->vs_lines[0]);
  EXPECT_STREQ(dest, "r4.x");
  strcpy(dest, "r4.xy");
  vp->compile("a.xy", dest, &vp->vs_lines[0]);
  EXPECT_STREQ(dest, "r4.xy");
  vp->local_context = 0;
  EXPECT_EQ(vp->statement_error, 0);
  strcpy(dest, "o.v0");
  vp->compile("a", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->statement_error, 0) << "a member, not components";
  strcpy(dest, "r1.xyzwx");
  vp->compile("a", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->statement_error, 1);
  vp = MakeProgram(Target::Glsl);
  DeclareNames(vp.get());
  strcpy(dest, "r1.x");
  vp->compile("a", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->statement_error, 1) << "four components into one";
  vp->statement_error = 0;
  vp->output_statement = 1;
  vp->compile("a", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->statement_error, 0);
  vp->compile("a=b", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->syntax_error, 1);
}

TEST(ShaderCompiler, ChainsIntoOutputsAccumulateInATemporary) {
  Compiled c = CompileFor(Target::Assembly, "a+b-c", "oPos", [](CVertexProgram* vp) { vp->dest_conflict = 1; });
  EXPECT_EQ(c.lines, (L{"mov r1,c0", "add r1,r1,c1", "sub oPos,r1,c2"}));
  auto pixel = [](CVertexProgram* vp) {
    vp->count_texld = 1;
    for (const char* n : {"a", "b", "c"}) vp->new_ps_constant(n);
  };
  c = CompileFor(Target::Arb, "a+b-c", "r2", pixel);
  EXPECT_EQ(c.lines, (L{"MOV r2,a", "ADD r2,r2,b", "SUB_SAT r2,r2,c"}));
  c = CompileFor(Target::Arb, "a+b", "r2", pixel);
  EXPECT_EQ(c.lines, (L{"ADD_SAT r2,a,b"}));
}

TEST(ShaderCompiler, ErrorsAreMarksNeverOverruns) {
  Compiled c = CompileFor(Target::Glsl, "vec4(a)", "r2");
  EXPECT_EQ(c.syntax_error, 1);
  EXPECT_EQ(c.result, "");
  // A matrix local has no place in a low-level program: refused, never dropped.
  for (Target t : {Target::Arb, Target::Assembly, Target::Emulator}) {
    c = CompileFor(t, "mat4(a,b)", "m");
    EXPECT_EQ(c.syntax_error, 1) << TargetName(t);
    EXPECT_TRUE(c.lines.empty()) << TargetName(t);
  }
  c = CompileFor(Target::Glsl, "nosuch(a)", "r2");
  EXPECT_TRUE(c.lines.empty()) << "an unknown call appends nothing";
  std::string wide = std::string(150, 'a') + "+" + std::string(150, 'b');
  c = CompileFor(Target::Glsl, wide.c_str(), "r2");
  EXPECT_EQ(c.syntax_error, 1);
  c = CompileFor(Target::Hlsl, "a+b", "r2", [](CVertexProgram*) { nstrings = STRING_SLOTS - 2; });
  EXPECT_EQ(c.syntax_error, 1) << "no room left in the pool";
  // A deep nesting of parentheses uses the pool up, never more.
  std::string deep;
  for (int i = 0; i < 120; ++i) deep += "a+(";
  deep += "b";
  deep += std::string(120, ')');
  c = CompileFor(Target::Glsl, deep.c_str(), "r2");
  EXPECT_EQ(c.syntax_error, 1);
  c = CompileFor(Target::Assembly, "a*b+c*d+a*c+b*d+a*a+b*b+c*c+d*d+a*d+b*c+c*a+d*b+a", "r2");
  EXPECT_EQ(c.syntax_error, 0) << "temporaries are released between the terms";
}

TEST(ShaderCompiler, UserFunctionCalls) {
  auto with_function = [](CVertexProgram* vp) {
    Macro& f = *vp->vs_functions.At(0);
    strcpy(f.name, "shade");
    strcpy(f.params, "p");
    f.param_kinds[0] = 4;
    f.return_width = 3;
    vp->vs_function_count = 1;
  };
  Compiled c = CompileFor(Target::Glsl, "shade(a)", "r2", with_function);
  EXPECT_EQ(c.lines, L{"r2.xyz = shade(a)"});
  EXPECT_EQ(c.result, "r2");
  c = CompileFor(Target::Glsl, "shade(a)", "r2.xy", with_function);
  EXPECT_EQ(c.lines, L{"r2.xy = shade(a)"});
  c = CompileFor(Target::Glsl, "shade(a+b)", "r2", with_function);
  EXPECT_EQ(c.lines, (L{"r0 = a + b", "r2.xyz = shade(r0)"}));
  c = CompileFor(Target::Assembly, "shade(a)", "r2", [&](CVertexProgram* vp) {
    with_function(vp);
    vp->pixel_model = 1;
  });
  EXPECT_EQ(c.lines, (L{"mov r0,c0", "call l0"}));
  EXPECT_EQ(c.result, "r11");
  auto vp = MakeProgram(Target::Glsl);
  DeclareNames(vp.get());
  with_function(vp.get());
  char dest[STRING_SLOT_SIZE] = "r2";
  vp->compile("shade()", dest, &vp->vs_lines[0]);
  EXPECT_EQ(vp->parameters_error, 1);
  EXPECT_STREQ(vp->error_detail, "forgetten : \"p\"");
  EXPECT_STREQ(vp->parameters_statement, "shade()");
  vp->parameters_error = 0;
  vp->compile("shade(ghost)", dest, &vp->vs_lines[0]);
  EXPECT_STREQ(vp->error_detail, "unknown : \"ghost\"");
}
