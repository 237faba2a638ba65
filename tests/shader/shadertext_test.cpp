// Text helpers of the shader compiler: operand scanning, literals, pools and the
// render-state vocabulary.
#include <gtest/gtest.h>

#include <string.h>

#include "shader/renderstate.h"
#include "shader/shadertext.h"

TEST(ShaderText, LastCharSkipsRegisterPrefixesAndBrackets) {
  struct Case {
    const char* operand;
    int expected;
  } cases[] = {
      {"i.normal", -1}, {"i.x", 1},         {"-o.pos.x", 6}, {"float4(a,b,c,d).xy", 15},
      {"c[a.x].y", 6},  {"pixel.t0", 5},    {"pixel.t0.xy", 8}, {"r0.xyz", 2},
      {"-r2.x", 3},     {"indexed.v0", -1}, {"", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(str_last_char(c.operand, '.'), c.expected) << c.operand;
  EXPECT_EQ(str_last_char("-a", '-'), 0);
}

TEST(ShaderText, VectorsAndMatricesReadCommaFields) {
  float* v = str_get_vector("1,2");
  EXPECT_FLOAT_EQ(v[0], 1);
  EXPECT_FLOAT_EQ(v[1], 2);
  EXPECT_FLOAT_EQ(v[2], 0);
  EXPECT_FLOAT_EQ(v[3], 0);
  v = str_get_vector("1,,3,4,5");
  EXPECT_FLOAT_EQ(v[0], 1);
  EXPECT_FLOAT_EQ(v[1], 0);
  EXPECT_FLOAT_EQ(v[2], 3);
  EXPECT_FLOAT_EQ(v[3], 4);
  float* m = str_get_matrix("1,0,0,0,0,1,0,0,0,0,1,0,5,6,7,1,99");
  EXPECT_FLOAT_EQ(m[12], 5);
  EXPECT_FLOAT_EQ(m[15], 1);
  std::string wide(300, '1');  // a field over 256 characters stops the reading
  v = str_get_vector(("2," + wide + ",3").c_str());
  EXPECT_FLOAT_EQ(v[0], 2);
  EXPECT_FLOAT_EQ(v[1], 0);
}

TEST(ShaderText, TranslateFormatSplitsIndexedOperands) {
  char out[64];
  int index = -7;
  ASSERT_TRUE(str_translate_format("c[12]", out, sizeof out, &index));
  EXPECT_STREQ(out, "c[");
  EXPECT_EQ(index, 12);
  ASSERT_TRUE(str_translate_format("c[a0.x+3]", out, sizeof out, &index));
  EXPECT_STREQ(out, "c[A0.x+");
  EXPECT_EQ(index, 0);
  index = 5;
  ASSERT_TRUE(str_translate_format("c", out, sizeof out, &index));
  EXPECT_STREQ(out, "c[");
  EXPECT_EQ(index, 0);
  std::string long_name(100, 'm');
  EXPECT_FALSE(str_translate_format(long_name.c_str(), out, sizeof out, &index));
  EXPECT_LT(strlen(out), sizeof out);
}

TEST(ShaderText, NumbersAndSimpleOperands) {
  struct Case {
    const char* text;
    int number;
    int simple;
  } cases[] = {
      {"1.5f", 1, 1}, {"f", 0, 1},    {"1f2", 0, 1},     {"-", 1, 1},   {"", 1, 1},        {"-a", 0, 1},
      {"a*b", 0, 0},  {"1-x", 0, 1},  {"1-x+y", 0, 0},   {"sin(a)", 0, 0}, {"-0.5", 1, 1},   {"a-b", 0, 0},
      {"c[a.x].y", 0, 1}, {"a|b", 0, 0}, {"a^b", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numb(c.text), c.number) << c.text;
    EXPECT_EQ(str_simple(c.text), c.simple) << c.text;
  }
  EXPECT_EQ(numb(nullptr), 0);
  EXPECT_EQ(str_simple(nullptr), 1);
  EXPECT_EQ(chiffre('.'), 1);
  EXPECT_EQ(chiffre('a'), 0);
}

TEST(ShaderText, StateValuesAndHexadecimal) {
  EXPECT_EQ(str_int_value("0X1F"), 31);
  EXPECT_EQ(str_int_value("0x1F"), -1);
  EXPECT_EQ(str_int_value("TRUE"), 508);
  EXPECT_EQ(str_int_value("12.5f"), 12);
  EXPECT_EQ(str_int_value("-"), -1);
  EXPECT_EQ(str_int_value(".5"), -1);
  EXPECT_EQ(str_int_value(""), -1);
  EXPECT_STREQ(str_get_int_value_name(10), "0x0A");
  EXPECT_STREQ(str_get_int_value_name(526), "INVDSTCOLOR");
  EXPECT_EQ(str_get_int_value_name(9999), nullptr);
  EXPECT_STREQ(str_convert_dec_to_hex(0x1AB), "0xAB");
  EXPECT_EQ(hexa_char(11), 'B');
  EXPECT_EQ(char_hexa('0'), 0);
  EXPECT_EQ(char_hexa('a'), 0);
  EXPECT_EQ(char_hexa('F'), 15);
}

TEST(ShaderText, RenderStateLookups) {
  EXPECT_EQ(str_ptr_to_var("CULL"), &RS.cull);
  EXPECT_EQ(str_ptr_to_var("MAG[3]"), &RS.mag_filter[3]);
  EXPECT_EQ(str_ptr_to_var("NOPE"), nullptr);
  EXPECT_STREQ(str_get_ptr_to_var_name(&RS.address_v[2]), "ADDRESSV[2]");
  EXPECT_STREQ(str_d3d_translate_op("CULL"), "CullMode");
  EXPECT_EQ(str_d3d_translate_op("STENCIL"), nullptr);
  EXPECT_EQ(str_d3d_translate_op3("MIN[0]"), nullptr) << "filter states are not written for high-level text";
  EXPECT_STREQ(str_d3d_translate_op3("ZBIAS"), "Zbias");
  EXPECT_STREQ(str_d3d_translate_value("REPEAT"), "Wrap");
  EXPECT_STREQ(str_d3d_translate_value("UNDEFINED"), "");
}

TEST(ShaderText, PoolsHandOutSlotsAndNeverOverrun) {
  nstrings = 0;
  strings_exhausted = 0;
  char* first = newString();
  EXPECT_EQ(first, strings[0]);
  EXPECT_EQ(nstrings, 1);
  nstrings = STRING_SLOTS;
  char* spare = newString();
  EXPECT_EQ(strings_exhausted, 1);
  EXPECT_TRUE(spare < strings[0] || spare >= strings[0] + sizeof strings) << "a spare slot, not past the pool";
  nstrings = 0;
  strings_exhausted = 0;
  nstrings2 = STRING_SLOTS - 1;
  EXPECT_EQ(newString2(), strings2[STRING_SLOTS - 1]);
  EXPECT_EQ(newString2(), strings2[0]) << "the second pool wraps round";
}
