// Operand translation: registers, constants, literals, predefined words, inputs,
// outputs, indices and new locals, for each target.
#include <gtest/gtest.h>

#include "shader/emulator.h"
#include "shader_fixture.h"

TEST(ShaderOperands, SpellingOfEachTarget) {
  struct Case {
    Target target;
    const char* operand;
    const char* expected;
  } cases[] = {
      {Target::Assembly, "-k", "-c5"},
      {Target::Hlsl, "-k", "-k"},
      {Target::Glsl, "k.xy", "k.xy"},
      {Target::Assembly, "-r2.x", "-r2.x"},
      {Target::Glsl, "1-r2", "1 - r2"},
      {Target::Hlsl, "3", "3.0f"},
      {Target::Duzod, "3", "3.0f"},
      {Target::Glsl, "3", "3.0"},
      {Target::Arb, "3", "3.0"},
      {Target::Emulator, "3", "3.0"},
      {Target::Hlsl, "-0.5", "-0.5f"},
      {Target::Glsl, "-0.5", "-0.5"},
      // A trailing f is dropped before the literal is spelled.
      {Target::Hlsl, "2f", "2.0f"},
      {Target::Hlsl, "0.5f", "0.5f"},
      {Target::Glsl, "2f", "2.0"},
      {Target::Glsl, "0.5f", "0.5"},
      {Target::Emulator, "2f", "2.0"},
      {Target::Hlsl, "", ""},
      {Target::Glsl, "", ".0"},
      {Target::Emulator, "", ".0"},
      {Target::Hlsl, "SCALAR_PI", "trigo_cst.w"},
      {Target::Hlsl, "-SCALAR_HALF", "-trigo_cst2.w"},
      {Target::Glsl, "ZSCALE", "0.00002"},
      {Target::Hlsl, "ZSCALE", "0.00002f"},
      {Target::Glsl, "-ZSCALE", "-0.00002"},
      {Target::Hlsl, "-SPRITEZVALUE", "-0.00002f"},
      {Target::Assembly, "r20", "r2"},
      {Target::Glsl, "r12.x", "r12.x"},
      {Target::Assembly, "r12.x", "r1.x"},
      {Target::Hlsl, "r31", "r31"},
      {Target::Duzod, "oPos", "o.p0"},
      {Target::Duzod, "Tex3.xy", "pixel.t3.xy"},
      {Target::Duzod, "iNorm.xyz", "v3.xyz"},
      {Target::Glsl, "oTexture1.xy", "gl_TexCoord[1].xy"},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(c.target);
    vp->new_constant("pad", 1);
    vp->new_constant("pad2", 2);
    vp->new_constant("k", 2);  // register 5
    for (const char* b : {"trigo_cst", "trigo_cst2"}) vp->new_constant(b, 2);
    if (c.target == Target::Duzod) vp->setIO(0x1000000);
    if (c.target == Target::Glsl) vp->setIO(1);
    EXPECT_STREQ(vp->var(c.operand, 0), c.expected) << TargetName(c.target) << " " << c.operand;
    EXPECT_EQ(vp->syntax_error, 0) << TargetName(c.target) << " " << c.operand;
  }
}

TEST(ShaderOperands, PredefinedWordsMarkTheirConstants) {
  auto vp = MakeProgram(Target::Hlsl);
  vp->pass = 2;
  vp->var("SCALAR_PI", 0);
  EXPECT_EQ(vp->builtin_uses[2][1], 1);
  vp->var("zerocinq", 0);
  EXPECT_EQ(vp->builtin_uses[2][5], 1);
  EXPECT_EQ(vp->builtin_uses[2][0], 0);
  vp->var("SCALAR_PI.x", 1);
  EXPECT_EQ(vp->builtin_uses[2][3], 0);
  EXPECT_STREQ(vp->variables.Last->data.name, "SCALAR_PI") << "with a swizzle it is an ordinary name";
}

TEST(ShaderOperands, NamesAreBoundOnceAndAnsweredFromBindings) {
  auto vp = MakeProgram(Target::Hlsl);
  vp->new_constant("a", 2);
  vp->new_constant("m", 1);
  EXPECT_STREQ(vp->var("m", 0), "m");
  EXPECT_EQ(vp->constant_end, 5);
  vp->constant_end = 99;
  EXPECT_STREQ(vp->var("m.x", 0), "m.x");
  EXPECT_EQ(vp->constant_end, 99) << "a second use comes from the bindings";
  EXPECT_STREQ(vp->var("col", 1), "r0");
  EXPECT_EQ(vp->syntax_error, 0);
  EXPECT_EQ(vp->temp_base, 1);
  EXPECT_STREQ(vp->var("col.xy", 0), "r0.xy");
  EXPECT_STREQ(vp->var("other", 0), "r1");
  EXPECT_EQ(vp->syntax_error, 1) << "an unknown name read outside a function";
  EXPECT_EQ(vp->register_used[1], 1);
  EXPECT_STREQ(vp->var("pixel.t0.xy", 1), "r2.t0.xy") << "no case of its own: the name before the first dot";
}

TEST(ShaderOperands, UndefinedNamesInExpressions) {
  auto vp = MakeProgram(Target::Glsl);
  vp->setIO(1);
  vp->expression_mode = 1;
  vp->var("iPos", 0);
  EXPECT_EQ(vp->undefined_error, 0);
  vp->var("-ghost.x", 0);
  EXPECT_EQ(vp->undefined_error, 1);
  EXPECT_STREQ(vp->error_detail, "ghost.x");
  vp->var("phantom", 0);
  EXPECT_STREQ(vp->error_detail, "ghost.x") << "the first one is kept";
}

TEST(ShaderOperands, LocalsAndPixelNamesStayUnchanged) {
  auto vp = MakeProgram(Target::Glsl);
  strcpy(*vp->declared_names.At(0), "s");
  vp->declared_name_count = 1;
  strcpy(*vp->local_names.At(0), "M");
  vp->local_name_count = 1;
  EXPECT_STREQ(vp->var("s", 0), "s");
  EXPECT_STREQ(vp->var("-s", 0), "-s");
  EXPECT_STREQ(vp->var("M[2].x", 0), "M[2].x");
  vp->count_texld = 1;
  vp->new_psvector("tint");
  EXPECT_STREQ(vp->var("tint.xyz", 0), "tint.xyz");
  vp->new_ps_constant("p");
  vp->new_ps_constant("p");
  auto as = MakeProgram(Target::Assembly);
  as->count_texld = 1;
  as->new_ps_constant("p");
  as->new_ps_constant("p");
  EXPECT_STREQ(as->var("p.w", 0), "c1.w") << "the later pixel constant";
  EXPECT_EQ(as->ps_constant_end, 2);
}

TEST(ShaderOperands, ConstantAndComputedIndices) {
  struct Case {
    Target target;
    const char* operand;
    const char* expected;
    const char* line;  // line appended for a computed index, if any
  } cases[] = {
      {Target::Hlsl, "bones[3].xyz", "bones[3].xyz", nullptr},
      {Target::Glsl, "bones[3].xyz", "bones[3].xyz", nullptr},
      {Target::Arb, "bones[3].xyz", "bones[3].xyz", nullptr},
      {Target::Assembly, "bones[1]", "c6", nullptr},
      {Target::Glsl, "bones[r1.x].xy", "bones[r1.x].xy", nullptr},
      {Target::Hlsl, "bones[r1.x]", "bones[r1.x]", nullptr},
      {Target::Arb, "bones[r1.x].xy", "bones[A0.x].xy", "ARL A0.x,r1.x"},
      {Target::Assembly, "bones[r1.x].xy", "c[1+a0.x].xy", "mov a0.x,r1.x"},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(c.target);
    vp->new_constant("v", 2);
    vp->new_constant("bones0", 1, 1);  // the assembly spelling of the array's rows
    vp->constant_count = 6;
    vp->new_constant("bones1", 2);
    vp->new_constant("bones", 1, 8);
    vp->current_list = &vp->vs_lines[0];
    EXPECT_STREQ(vp->var(c.operand, 0), c.expected) << TargetName(c.target) << " " << c.operand;
    auto lines = Lines(vp->vs_lines[0]);
    if (c.line) {
      ASSERT_EQ(lines.size(), 1u) << TargetName(c.target);
      EXPECT_EQ(lines[0], c.line);
    } else {
      EXPECT_TRUE(lines.empty()) << TargetName(c.target);
    }
  }
  auto emu = MakeProgram(Target::Emulator);
  CEmulatedVertexProgram program;
  emu->emulator = &program;
  emu->new_constant("bones0", 1);
  EXPECT_STREQ(emu->var("bones[r2.x]", 0), "c[0+a0.x]");
  ASSERT_EQ(program.instructions.Count(), 1);
  EXPECT_EQ(program.instructions.First->data.operation, EMU_MOV);
  EXPECT_STREQ(program.instructions.First->data.destination, "a0.x");
  EXPECT_STREQ(program.instructions.First->data.source1, "r2.x");
}

TEST(ShaderOperands, FunctionBodiesTakeTemporariesForUnknownNames) {
  auto vp = MakeProgram(Target::Glsl);
  vp->in_function = 1;
  EXPECT_STREQ(vp->var("tmp.x", 0), "r0.x");
  EXPECT_EQ(vp->syntax_error, 0);
  EXPECT_EQ(vp->temp_base, 0);
  EXPECT_EQ(vp->ps_variables.Count(), 1);
  EXPECT_STREQ(vp->var("tmp", 0), "r0");
  vp->var("r3", 0);
  EXPECT_EQ(vp->register_used[3], 0) << "low registers read in a function are not held";
  EXPECT_EQ(vp->register_touched[3], 1);
}

TEST(ShaderOperands, OverlongTextsAreRefused) {
  auto vp = MakeProgram(Target::Hlsl);
  std::string wide(200, 'n');
  vp->var(wide.c_str(), 1);
  EXPECT_EQ(vp->syntax_error, 1);
  vp = MakeProgram(Target::Hlsl);
  std::string name(70, 'm');
  vp->new_constant(name.c_str(), 2);
  const char* t = vp->var(name.c_str(), 0);
  EXPECT_LT(strlen(t), 64u);
  EXPECT_EQ(vp->syntax_error, 1) << "a result longer than a slot";
  vp = MakeProgram(Target::Hlsl);
  for (int i = 0; i < 40; ++i) {
    char n[16];
    snprintf(n, sizeof n, "v%d", i);
    vp->var(n, 1);
  }
  EXPECT_EQ(vp->syntax_error, 1) << "more locals than registers";
  EXPECT_STREQ(vp->error_detail, "too many registers");
  for (int i = 0; i < 32; ++i) EXPECT_EQ(vp->register_used[i], 1);
}

TEST(ShaderOperands, SmallQuestions) {
  auto vp = MakeProgram(Target::Glsl);
  vp->setIO(1);
  strcpy(*vp->defined_names.At(0), "col");
  vp->defined_name_count = 1;
  strcpy(*vp->declared_names.At(0), "s");
  vp->declared_name_count = 1;
  EXPECT_EQ(vp->isdefined("col.xy"), 0);
  EXPECT_EQ(vp->isdefined("1.5f"), 666);
  EXPECT_EQ(vp->isdefined("iPos.x"), 666);
  EXPECT_EQ(vp->isdefined("Out"), 666);
  EXPECT_EQ(vp->isdefined("SCALAR_ONE"), 666);
  EXPECT_EQ(vp->isdefined("r7.xy"), 666);
  EXPECT_EQ(vp->isdefined("s"), -1) << "float locals are not consulted";
  EXPECT_EQ(vp->isdefined("nothing"), -1);
  EXPECT_EQ(vp->isfloat("s"), 1);
  EXPECT_EQ(vp->isfloat("1"), 0);
  EXPECT_EQ(vp->nametype("vec3pos"), 1);
  EXPECT_EQ(vp->nametype("pos"), 0);
  EXPECT_STREQ(vp->signedvar("a", 2), "1-a");
  EXPECT_STREQ(vp->signedvar("a", 1), "-a");
  EXPECT_EQ(vp->nummodifiers("r0.xyz"), 3);
  EXPECT_EQ(vp->nummodifiers("c[a.x].xy"), 0);
  EXPECT_EQ(vp->nummodifiers("r0"), 0);
}
