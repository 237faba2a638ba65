// The compiler record: construction, reset, release and the code-list appends.
#include <gtest/gtest.h>

#include "shader_fixture.h"

TEST(ShaderRecord, FreshRecordIsEmpty) {
  std::unique_ptr<CVertexProgram> vp(new CVertexProgram());
  EXPECT_EQ(vp->syntax_error + vp->statement_error + vp->undefined_error + vp->loop_error, 0);
  EXPECT_EQ(vp->result_width, 4);
  EXPECT_EQ(vp->flow_control, 1);
  EXPECT_EQ(vp->deform_mode, -1);
  EXPECT_EQ(vp->output_lines.Count() + vp->vs_lines[0].Count() + vp->gl_ps_lines[7].Count(), 0);
  ASSERT_NE(vp->register_var, nullptr);
  EXPECT_EQ(vp->register_var->kind, 1);
  EXPECT_STREQ(vp->register_var->name, "");
  EXPECT_EQ(vp->render_states[15].cull, 500);
}

TEST(ShaderRecord, RegisterNamesAlwaysFindTheRegisterRecord) {
  auto vp = MakeProgram(Target::Glsl);
  ShaderVar* v = vp->variables.InsertLast();
  strcpy(v->name, "pos");
  strcpy(v->value, "r3");
  EXPECT_EQ(vp->Translate("r3"), vp->register_var);
  EXPECT_EQ(vp->Translate("rubbish"), vp->register_var);
  strcpy(v->value, "c4");
  EXPECT_EQ(vp->Translate("c4"), v);
  EXPECT_EQ(vp->Translate("c5"), nullptr);
}

TEST(ShaderRecord, ResetStoresTheModeAndEmptiesTheTables) {
  auto vp = MakeProgram(Target::Hlsl);
  vp->new_constant("m", 1);
  vp->new_temp_register();
  vp->variables.InsertLast();
  vp->syntax_error = vp->loop_error = 1;
  vp->emit(&vp->vs_lines[3], "r0 = r1");
  RS.cull = 514;
  vp->reset(2);
  EXPECT_EQ(vp->deform_mode, 2);
  EXPECT_EQ(vp->syntax_error + vp->loop_error, 0);
  EXPECT_EQ(vp->new_temp_register(), 0);
  EXPECT_EQ(vp->is_constant("m"), nullptr);
  EXPECT_EQ(vp->variables.Count(), 0);
  EXPECT_EQ(vp->vs_lines[3].Count(), 0);
  for (int i = 0; i < RS_STATE_COUNT; ++i) ASSERT_EQ(*RS.State(i), 500) << i;
  for (int i = 0; i < RS_TEXTURE_COUNT; ++i) ASSERT_EQ(RS.textures[i], nullptr);
  EXPECT_EQ(vp->target, 0) << "the target fields survive a reset";
  EXPECT_EQ(vp->model3, 1);
  vp->reset();
  EXPECT_EQ(vp->deform_mode, -1);
}

TEST(ShaderRecord, ValueCoefNeedsAnUntranslatedNameAndNoRange) {
  struct Case {
    const char* vector;
    const char* constant;
    const char* translation;
    int expected;
  } cases[] = {
      {"value_coef", nullptr, nullptr, 1},
      {nullptr, "value_coef", nullptr, 1},
      {"value_coef", "Range", nullptr, 0},
      {nullptr, "value_coef", "0.5", 0},
      {"Range", "value_coef", nullptr, 0},
      {nullptr, "coef", nullptr, 0},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(Target::Duzod);
    if (c.vector) vp->new_psvector(c.vector);
    if (c.constant) vp->new_constant(c.constant, 2);
    if (c.translation) vp->set_translate_constant(c.constant, c.translation);
    EXPECT_EQ(vp->isValueCoef(), c.expected) << (c.vector ? c.vector : "-") << " " << (c.constant ? c.constant : "-");
  }
}

TEST(ShaderRecord, AddInstEndsStatementsButNotControlLines) {
  struct Case {
    Target target;
    const char* line;
    const char* expected;
  } cases[] = {
      {Target::Hlsl, "if (a>b)", "if (a>b);"},  // Direct3D control lines go through AddInst2
      {Target::Hlsl, "r0 = r1", "r0 = r1;"},
      {Target::Glsl, "}", "}"},
      {Target::Glsl, "else", "else"},
      {Target::Glsl, "{", "{"},
      {Target::Glsl, "for (int a0=0;a0<3;a0++)", "for (int a0=0;a0<3;a0++)"},
      {Target::Glsl, "while (r0.x<r1.x)", "while (r0.x<r1.x)"},
      {Target::Glsl, "if (r0.x>r1.x)", "if (r0.x>r1.x)"},
      {Target::Glsl, "r0 = r1", "r0 = r1;"},
      // Names that merely hold the words still end with ";".
      {Target::Glsl, "r0 = Diffuse", "r0 = Diffuse;"},
      {Target::Glsl, "r1 = transform * r0", "r1 = transform * r0;"},
      {Target::Glsl, "elsewhere = r1", "elsewhere = r1;"},
      // A one-line jump is a statement.
      {Target::Glsl, "if (a<b) discard", "if (a<b) discard;"},
      {Target::Emulator, "r0 = r1", "r0 = r1;"},
  };
  for (const Case& c : cases) {
    auto vp = MakeProgram(c.target);
    vp->semicolons = 1;
    vp->emit(&vp->vs_lines[0], "%s", c.line);
    ASSERT_EQ(vp->vs_lines[0].Count(), 1);
    EXPECT_STREQ(vp->vs_lines[0].First->data.text, c.expected) << TargetName(c.target);
  }
}

TEST(ShaderRecord, AppendsKeepOrderAndCountArithmetic) {
  auto vp = MakeProgram(Target::Glsl);
  CList<Code> list;
  vp->emit(&list, "a");
  EXPECT_EQ(list.First, list.Last);
  EXPECT_EQ(list.Count(), 1);
  vp->count_texld = 1;
  vp->emit(&list, "texld r0, t0");
  vp->emit_raw(&list, "b");
  vp->emit(&list, "c");
  EXPECT_EQ(vp->arith_count, 1) << "only AddInst counts, and never texld lines";
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "texld r0, t0", "b", "c"}));
}

TEST(ShaderRecord, OverlongLinesAreRefused) {
  auto vp = MakeProgram(Target::Hlsl);
  vp->semicolons = 1;
  std::string wide(255, 'x');
  vp->emit(&vp->vs_lines[0], "%s", wide.c_str());
  EXPECT_EQ(vp->syntax_error, 1) << "no room for the terminator";
  EXPECT_EQ(strlen(vp->vs_lines[0].First->data.text), 255u);
  auto vp2 = MakeProgram(Target::Hlsl);
  std::string wider(300, 'y');
  vp2->emit(&vp2->vs_lines[0], "%s", wider.c_str());
  EXPECT_EQ(vp2->syntax_error, 1);
}

TEST(ShaderRecord, TablesGrowAsTheyFillUpToTheirCapacity) {
  GrowTable<char[8], 100> names;
  EXPECT_EQ(names.Allocated(), 0);
  EXPECT_STREQ(names[5], "") << "an entry never written reads as zero";
  ASSERT_NE(names.At(0), nullptr);
  strcpy(*names.At(0), "first");
  ASSERT_NE(names.At(40), nullptr);
  EXPECT_GE(names.Allocated(), 41);
  EXPECT_LE(names.Allocated(), 100);
  EXPECT_STREQ(names[0], "first") << "growing keeps the entries";
  EXPECT_STREQ(names[39], "");
  ASSERT_NE(names.At(99), nullptr);
  EXPECT_EQ(names.Allocated(), 100);
  EXPECT_EQ(names.At(100), nullptr) << "past the capacity";
  EXPECT_EQ(names.At(-1), nullptr);
  EXPECT_STREQ(names[100], "");
  EXPECT_STREQ(names[-1], "");
  names.Release();
  EXPECT_STREQ(names[0], "");

  // The compiler's tables: a fresh record allocates none of them, a compile only what
  // it writes, and the capacity stays the limit.
  auto vp = MakeProgram(Target::Glsl);
  EXPECT_EQ(vp->constant_names.Allocated() + vp->local_names.Allocated() + vp->vs_functions.Allocated(), 0);
  EXPECT_LT(sizeof(CVertexProgram), 64u * 1024u);
  for (int i = 0; i < CVertexProgram::MAX_CONSTANTS; ++i)
    ASSERT_EQ(vp->new_ps_constant(("k" + std::to_string(i)).c_str()), i + 1);
  EXPECT_EQ(vp->syntax_error, 0);
  EXPECT_EQ(vp->new_ps_constant("over"), CVertexProgram::MAX_CONSTANTS);
  EXPECT_EQ(vp->syntax_error, 1);
  EXPECT_STREQ(vp->ps_constant_names[CVertexProgram::MAX_CONSTANTS - 1], "k2047");
  EXPECT_EQ(vp->ps_constant_names.Allocated(), CVertexProgram::MAX_CONSTANTS);
}
