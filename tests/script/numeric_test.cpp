// Constant expressions in text (integer, float, boolean), the fast sine and
// cosine against a numpy transcription, and the hexadecimal helpers.
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <sstream>
#include <string>

#include "fixture.h"
#include "script/numeric.h"
#include "script/rsscript.h"

namespace {

int Int(const char* s) { return RSScript::evalueexpressionsimple(s, 0, int(strlen(s))); }

TEST(ScriptNumeric, IntegerExpressions) {
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {
      {"(2+3)*4", 20}, {"8/0", 99999999}, {"-7", -7}, {"2+x", 0}, {"", 0}, {"-", 0},
      {"10-2-3", 5}, {"10-2+3", 11}, {"((16))", 16}, {"2*8", 16},
      // Division groups left to right; a chain of * alone keeps its grouping.
      {"12/3*2", 8}, {"2*3/4", 1}, {"8/2/2", 2}, {"2*3*4", 24},
      // A minus after * or / is a sign.
      {"2*-3", -6}, {"-2*3", -6}, {"12/-4", -3}, {"2*-3+1", -5},
      {"(1)(2)", 0}, {"2147483647+1", -2147483647 - 1}, {"-2147483648/-1", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Int(c.text), c.want) << c.text;
  EXPECT_EQ(RSScript::evalueexpressionsimple("x[2*3]", 2, 3), 6);
  EXPECT_TRUE(simpleexpression("(1+2)*3/4-5"));
  EXPECT_TRUE(simpleexpression(""));
  EXPECT_FALSE(simpleexpression("1+a"));
}

TEST(ScriptNumeric, ParenthesisRemoval) {
  struct Case {
    const char* text;
    int removed, start, len;
  };
  const Case cases[] = {{"((1+2))", 1, 2, 3}, {"(1)+(2)", 0, 0, 7}, {"(a", 1, 1, 0}, {"(T)a)", 1, 1, 3}, {"x", 0, 0, 1}};
  for (const Case& c : cases) {
    int start = 0, len = int(strlen(c.text));
    EXPECT_EQ(RSScript::Evictprth(c.text, &start, &len), c.removed) << c.text;
    EXPECT_EQ(start, c.start) << c.text;
    EXPECT_EQ(len, c.len) << c.text;
  }
}

TEST(ScriptNumeric, FloatExpressions) {
  RSScript r;
  struct Case {
    const char* text;
    float want;
  };
  const Case cases[] = {
      {"2+3*4", 14.0f}, {"8/2/2", 2.0f}, {"-2.5", -2.5f}, {"-2*3", -6.0f}, {"2*-3", -6.0f},
      {"1/0", 100000000.0f}, {"7/2.5", 2.8f}, {"1/0.5", 2.0f}, {"abs(1-3)", 2.0f},
      {"cos(0)*cos(0)", 1.0f}, {"2x", 0.0f}, {"((1+2))", 3.0f}, {"(1)+(2)", 3.0f},
      {"12/3*2", 8.0f}, {"10-2-3", 5.0f}, {"0.25", 0.25f}, {"", 0.0f}, {"1/0.0", 100000000.0f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(r.evalueexpressionsimplefloat(c.text, 0, int(strlen(c.text))), c.want) << c.text;
  EXPECT_FLOAT_EQ(r.evalueexpressionsimplefloat("sin(30)", 0, 7), sinf(30.0f));
  r.angle_factor = 0.017453292f;
  EXPECT_NEAR(r.evalueexpressionsimplefloat("sin(30)", 0, 7), 0.5f, 1e-6f);
  EXPECT_NEAR(r.evalueexpressionsimplefloat("atn(1)", 0, 6), 45.0f, 1e-4f);
}

TEST(ScriptNumeric, BooleanExpressions) {
  RSScript r;
  struct Case {
    const char* text;
    int want;
  };
  const Case cases[] = {
      {"1<2", 1}, {"2.7==2.1", 1}, {"3<=3", 1}, {"(1<2)&&(3<1)", 0}, {"0", 1}, {"", 0}, {"1<2||x", 0},
      {"2!=2", 0}, {"1+1", 1}, {"!", 1}, {"2>=3", 0}, {"1+2==3", 1},
      // && binds tighter than ||: (1<0&&1<2)||2<3 is true; 1<2||... short-circuits.
      {"1<0&&1<2||2<3", 1}, {"2<3||1<0&&1<0", 1}, {"1<0||1<2&&1<0", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(r.evaluebooleanexpressionsimple(c.text, 0, int(strlen(c.text))), c.want) << c.text;
  const Case basic[] = {{"1<2&2<3", 1}, {"1=1", 1}, {"2!=2", 0}, {"1<0&1<2|2<3", 1}, {"1<0|1<2&1<0", 0}, {"3<=3", 1}};
  for (const Case& c : basic)
    EXPECT_EQ(r.evaluebooleanexpressionsimplebasic(c.text, 0, int(strlen(c.text))), c.want) << c.text;
}

TEST(ScriptNumeric, DeepTextsDoNotExhaustTheStack) {
  RSScript r;
  std::string sum;
  for (int i = 0; i < 5000; i++) sum += "1+";
  sum += "1";
  // Terms past the depth limit count as 0.
  int v = RSScript::evalueexpressionsimple(sum.c_str(), 0, int(sum.size()));
  EXPECT_GT(v, 1000);
  EXPECT_LT(v, 5001);
  EXPECT_LT(r.evalueexpressionsimplefloat(sum.c_str(), 0, int(sum.size())), 5001.0f);
  std::string nested = std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_EQ(RSScript::evalueexpressionsimple(nested.c_str(), 0, int(nested.size())), 1);
}

uint64_t Fnv(const float* v, int n) {
  uint64_t h = 0xcbf29ce484222325ull;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(v);
  for (int i = 0; i < n * 4; i++) {
    h ^= b[i];
    h *= 0x100000001b3ull;
  }
  return h;
}

TEST(ScriptNumeric, FastSineCosineMatchTranscription) {
  std::vector<unsigned char> bytes = ReadFixture("script/trig.txt");
  ASSERT_FALSE(bytes.empty());
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::map<std::string, float (*)(float)> fns = {
      {"sinfast", sinfast}, {"cosfast", cosfast}, {"sinquick", sinquick}, {"cosquick", cosquick}};
  std::map<std::string, std::vector<float>> got;
  for (auto& f : fns) {
    std::vector<float>& v = got[f.first];
    for (int i = 0; i < 10000; i++) v.push_back(f.second(float(i) * 0.0125f - 62.5f));
  }
  std::string name, key, value;
  int rows = 0;
  while (in >> name >> key >> value) {
    ASSERT_TRUE(got.count(name)) << name;
    if (key == "fnv") {
      EXPECT_EQ(Fnv(got[name].data(), 10000), std::stoull(value, nullptr, 16)) << name;
    } else {
      float f = got[name][std::stoi(key)];
      uint32_t bits;
      memcpy(&bits, &f, 4);
      EXPECT_EQ(bits, uint32_t(std::stoul(value, nullptr, 16))) << name << " " << key;
    }
    rows++;
  }
  EXPECT_EQ(rows, 4 * 41);
  EXPECT_NEAR(sinfast(1.5707964f), 1.0f, 0.001f);
  EXPECT_NEAR(sinquick(0.5235988f), 0.5556f, 0.0001f);
  EXPECT_NEAR(cosfast(0.0f), 1.0f, 1e-6f);
  EXPECT_EQ(sinfast(-0.7f), -sinfast(0.7f));
  EXPECT_TRUE(std::isfinite(sinfast(1e30f)));
}

TEST(ScriptNumeric, HexHelpers) {
  EXPECT_STREQ(hexastr(255), "000000FF");
  EXPECT_STREQ(hexac(10), "0A");
  int before = countR5;
  EXPECT_STREQ(hexastr(0xED950A00u), "FLDS S0,[R5,#0]");
  EXPECT_EQ(countR5, before + 1);
  EXPECT_STREQ(hexastr(0xE59F5ABCu), "LDR R5,=#0F0F0F0F");
  EXPECT_FLOAT_EQ(__absf(-2.0f), 2.0f);
  EXPECT_TRUE(std::signbit(__absf(-0.0f)));
  EXPECT_STREQ(getss("abcdef", 1, 3), "bcd");
  EXPECT_STREQ(getss("abc", 1, 0), "");
  std::string big(3000, 'q');
  EXPECT_EQ(strlen(getss(big.c_str(), 0, 3000)), 1023u);
  EXPECT_STREQ(getss("abc", 9, 2), "");
}

}  // namespace
