// Operand analysis: component counts, widening, write masks, conditions and splitting.
#include <gtest/gtest.h>

#include "shader/analysis.h"
#include "shader_fixture.h"

TEST(ShaderAnalysis, ComponentCounts) {
  auto vp = MakeProgram(Target::Hlsl);
  strcpy(*vp->declared_names.At(0), "k");
  vp->declared_name_count = 1;
  strcpy(vp->parameter_names[1], "uv");
  vp->declared_param_kinds[1] = 2;
  struct Case {
    const char* operand;
    int count;
  } cases[] = {{"0.5f", 1}, {"r0", 4}, {"r0.xy", 2}, {"in.v0", 4}, {"k", 1}, {"uv", 2}, {"pixel.t0.xyz", 3}};
  for (const Case& c : cases) EXPECT_EQ(vp->numberswz(c.operand), c.count) << c.operand;
  EXPECT_EQ(vp->nb_modifiers("0.5"), 0);
  EXPECT_EQ(vp->nb_modifiers("r0.xy"), 2);
  EXPECT_EQ(vp->nb_modifiers_syntax("0.5"), -1);
  EXPECT_EQ(vp->nb_modifiers_syntax("k"), 1);
  EXPECT_EQ(vp->nb_modifiers_syntax("r0"), 0);
  EXPECT_EQ(vp->correct_modifier_texture2d("r0.xy"), 1);
  EXPECT_EQ(vp->correct_modifier_texture2d("r0.xyz"), 0);
}

TEST(ShaderAnalysis, WideningAndMasks) {
  auto vp = MakeProgram(Target::Hlsl);
  struct Case {
    const char* destination;
    const char* operand;
    const char* widened;
  } cases[] = {
      {"r0.xy", "r1", "r1.xy"},   {"r0.xy", "r1.w", "r1.ww"},     {"r0.xy", "r1.xyz", "r1.xyz"},
      {"in.v0", "r1.x", "r1.xxxx"}, {"r0", "r1.x", "r1.x"},      {"r1.xyz", "c5", "c5.xyz"},
      {"r1.xyz", "r2.y", "r2.yyy"}, {"r1.xyz", "0.5", "0.5"},
  };
  for (const Case& c : cases) {
    char operand[STRING_SLOT_SIZE];
    strcpy(operand, c.operand);
    vp->swizzle(c.destination, operand);
    EXPECT_STREQ(operand, c.widened) << c.destination << " " << c.operand;
  }
  char t[STRING_SLOT_SIZE] = "r4";
  vp->resfield("c1.zw", t);
  EXPECT_STREQ(t, "r4.xy") << "mask letters come from the start of xyz";
  vp->resfield("c1.x", t);
  EXPECT_STREQ(t, "r4.xy");
  vp->outputfield1(t, "r5", "0.5");
  EXPECT_STREQ(t, "r5.x");
  vp->outputfield2(t, "r5", "in.v0", "c.xy");
  EXPECT_STREQ(t, "r5.xyzw");
  vp->outputfield2(t, "r5", "c", "d.xyz");
  EXPECT_STREQ(t, "r5.xyz");
  vp->outputfield3(t, "r5", "a", "b", "in.v1");
  EXPECT_STREQ(t, "r5.xyzw");
  char wide[STRING_SLOT_SIZE];
  memset(wide, 'w', 62);
  wide[62] = 0;
  vp->resfield("c1.xyz", wide);
  EXPECT_EQ(strlen(wide), 62u) << "an append that does not fit is refused";
  EXPECT_EQ(vp->syntax_error, 1);
}

TEST(ShaderAnalysis, WriteMasks) {
  struct Case {
    const char* destination;
    int valid;
  } cases[] = {{"r0.xyz", 1}, {"r0.rgb", 1}, {"r0.xg", 1}, {"r0.xx", 0}, {"r0.xr", 0}, {"r0.xq", 0}, {"r0", 1}};
  for (const Case& c : cases) EXPECT_EQ(CorrectModifiers(c.destination), c.valid) << c.destination;
}

TEST(ShaderAnalysis, SplittingArgumentsAndSums) {
  nstrings = 0;
  char* v[8];
  ASSERT_EQ(multiple_argument_parse_virg("a,b", v, 8), 2);
  EXPECT_STREQ(v[1], "b");
  ASSERT_EQ(multiple_argument_parse_virg("f(a,b),c", v, 8), 2);
  EXPECT_STREQ(v[0], "f(a,b)");
  ASSERT_EQ(multiple_argument_parse_virg(",b", v, 8), 2);
  EXPECT_STREQ(v[0], "");
  EXPECT_EQ(multiple_argument_parse_virg("a,", v, 8), 1);
  EXPECT_EQ(multiple_argument_parse_virg("", v, 8), 0);
  EXPECT_EQ(multiple_argument_parse_virg("a,b,c,d", v, 2), 2) << "never more than the array holds";
  char *l, *r;
  EXPECT_EQ(str_operateur_moins("a-b", &l, &r), 1);
  EXPECT_STREQ(l, "a");
  EXPECT_STREQ(r, "b");
  EXPECT_EQ(str_operateur_moins("-a+b", &l, &r), 2);
  EXPECT_STREQ(l, "-a");
  EXPECT_EQ(str_operateur_moins("f(a-b)", &l, &r), 0);
  EXPECT_EQ(str_operateur_moins("a-b-c", &l, &r), 1);
  EXPECT_STREQ(r, "b-c");
  EXPECT_EQ(str_operateur_moins((std::string(80, 'a') + "+b").c_str(), &l, &r), -1);
  EXPECT_STREQ(suppressparameters("foo(a,b)"), "foo(...)");
  EXPECT_STREQ(suppressparameters("foo"), "foo");
  EXPECT_EQ(matchouille("pixel.t0", "pixel."), 1);
  EXPECT_EQ(matchouille("pix", "pixel."), 0);
}

TEST(ShaderAnalysis, ConditionsNamesAndSamplers) {
  auto vp = MakeProgram(Target::Assembly);
  vp->new_constant("lim", 2);
  vp->var("a", 1);
  EXPECT_STREQ(vp->result_parse_condition("a>=lim.x"), "r0>=c0.x");
  EXPECT_STREQ(vp->result_parse_condition("(a<1)&&(lim.y==a)"), "(r0<1.0f)&&(c0.y==r0)");
  vp->registerdefine("col.xyz");
  EXPECT_STREQ(vp->defined_names[0], "col");
  vp->texture_names[2] = strdup("Bump");
  EXPECT_EQ(vp->getsmp("Bump"), 2);
  EXPECT_EQ(vp->getsmp("None"), 0);
  std::string wide(200, 'x');
  vp->result_parse_condition((wide + ">1").c_str());
  EXPECT_EQ(vp->syntax_error, 1);
}
