// Preprocessing of effect texts: comment removal and the vertex calls written out for
// static, morphed and skinned meshes, with the refusals of unreadable calls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "shader/reader.h"

namespace {

// The preprocessed text, or "<null>" when refused.
std::string Expand(const std::string& text, int mode, const char** why = nullptr) {
  char* out = DeleteCommentsAndWarps(text.c_str(), mode, why);
  if (!out) return "<null>";
  std::string s(out);
  free(out);
  return s;
}

}  // namespace

TEST(Preprocess, CommentsRunToTheLineEnd) {
  struct Case {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"a = b; // GetPosition(x);\nc;", "a = b; \nc;", "a call inside a comment stays a comment"},
      {"#define X\nY", "\nY", "# starts a comment too"},
      {"a/b;\r\n// c\r\nd", "a/b;\r\n\r\nd", "a single / is copied, CR ends a comment"},
      {"// only\t# more", "", "a text of comments alone gives an empty text"},
      {"", "", "an empty text"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, -1), c.expected) << c.why;
}

// Each call and mode gives the replacement of its table, spacing and tabs included,
// and the line end of the source line follows it.
TEST(Preprocess, CallsExpandByDeformMode) {
  const std::string skinned_position =
      "p = iWeights.xxxx*iPos*4PALETTE[iWIndices.x] + iWeights.yyyy*iPos*4PALETTE[iWIndices.y];\n\n";
  const std::string skinned_normal =
      "n = iWeights.xxxx*iNorm*3PALETTE[iWIndices.x]  + iWeights.yyyy*iNorm*3PALETTE[iWIndices.y];\n"
      "\tn = normalise(n);\n\n";
  struct Case {
    const char* text;
    int mode;
    std::string expected;
  } cases[] = {
      {"GetPosition(p);\n", -1, "p.xyz = iPos.xyz;\n\tp.w=1.0;\n\n"},
      {"GetNormal(n);\n", 0, "n.xyz = iNorm.xyz;\n\tn.w=0.0;\n\n"},
      {"GetPositionMatrix(p, WORLD);\n", 0, "p = iPos *4  WORLD;\n\n"},
      {"GetNormalMatrix(n,WORLD);\n", 0, "n = iNorm *3 WORLD;\n\n"},
      {"GetPosition(p);\n", 1, "p = interpolate_base(iPos,iPos2,Interpolant);\n\n"},
      {"GetNormal(n);\n", 1, "n = normal_interpolate_base(iNorm,iNorm2,Interpolant);\n\tn = normalise(n);\n\n"},
      {"GetPositionMatrix(p, WORLD);\n", 1, "p = interpolate(iPos,iPos2,Interpolant, WORLD);\n\n"},
      {"GetNormalMatrix(n,WORLD);\n", 1,
       "n = normal_interpolate(iNorm,iNorm2,Interpolant,WORLD);\n\tn = normalise(n);\n\n"},
      {"GetPosition(p);\n", 2, skinned_position},
      {"GetPositionMatrix(p,WORLD);\n", 2, skinned_position},
      {"GetNormal(n);\n", 2, skinned_normal},
      {"GetNormalMatrix(n,WORLD);\n", 2, skinned_normal},
      // Modes without a form of their own expand like a static mesh.
      {"GetPosition(p);\n", 55, "p.xyz = iPos.xyz;\n\tp.w=1.0;\n\n"},
      {"GetPositionMatrix(p,WORLD);\n", 3, "p = iPos *4 WORLD;\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, c.mode), c.expected) << c.text << " mode " << c.mode;
}

TEST(Preprocess, CallLinesKeepTheirSurroundings) {
  struct Case {
    const char* text;
    const char* expected;
    const char* why;
  } cases[] = {
      {"\tGetPosition(pos);\n", "\tpos.xyz = iPos.xyz;\n\tpos.w=1.0;\n\n", "indentation stays in front"},
      {"GetPositionMatrix(p,mul(A,B));\n", "p = iPos *4 mul(A,B);\n\n", "split at the comma outside parentheses"},
      {"GetPosition(a,b);\n", "a,b.xyz = iPos.xyz;\n\ta,b.w=1.0;\n\n", "one-argument calls take the whole text"},
      {"GetPosition(p); x=1;\ny;", "p.xyz = iPos.xyz;\n\tp.w=1.0;\n\ny;", "text after the call is dropped"},
      {"GetNormal(n);\r\nz;", "n.xyz = iNorm.xyz;\n\tn.w=0.0;\n\r\nz;", "CR LF: the call line ends at the CR"},
      {"MyGetNormal(n);", "Myn.xyz = iNorm.xyz;\n\tn.w=0.0;\n", "a name inside a longer word is a call"},
      {"GetPositionMatrix(p,W);\nGetNormalMatrix(n,W);\n", "p = iPos *4 W;\n\nn = iNorm *3 W;\n\n", "two calls"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, -1), c.expected) << c.why;
}

TEST(Preprocess, UnreadableCallsAreRefused) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"GetPosition(p)", "the last character dropped is the closing parenthesis"},
      {"GetPositionMatrix(p);\n", "a matrix call without its comma"},
      {"GetNormalMatrix(n,(W);\n", "no closing parenthesis"},
      {"GetPosition();\n", "an empty argument text"},
      {"GetNormal n;\n", "no parenthesis"},
  };
  for (const Case& c : cases) {
    const char* why = "unset";
    EXPECT_EQ(Expand(c.text, 0, &why), "<null>") << c.why;
    EXPECT_EQ(why, nullptr) << "an illegal call is not an overflow: " << c.why;
  }
}

TEST(Preprocess, OverflowsAreRefusedAndNamed) {
  const char* why = nullptr;
  std::string huge(131072, 'x');
  EXPECT_EQ(Expand(huge, 0, &why), "<null>");
  EXPECT_STREQ(why, "shader text longer than 131071 characters");
  EXPECT_EQ(Expand(std::string(131071, 'x'), 0, &why).size(), 131071u) << "the largest text that fits";
  EXPECT_EQ(Expand("// " + huge + "\nx", 0, &why), "\nx") << "comments do not count";

  // Expansion that outgrows the work buffer.
  std::string calls;
  for (int i = 0; i < 4000; ++i) calls += "GetNormal(n);\n";
  EXPECT_EQ(Expand(calls, 2, &why), "<null>");
  EXPECT_STREQ(why, "shader text longer than 131071 characters");

  // A call line past the 1024-byte line buffer, and one whose replacement is.
  EXPECT_EQ(Expand("GetPosition(p);" + std::string(1010, ' ') + "\n", 0, &why), "<null>");
  EXPECT_STREQ(why, "call line longer than 1023 characters");
  EXPECT_EQ(Expand("GetNormal(" + std::string(400, 'a') + ");\n", 1, &why), "<null>");
  EXPECT_STREQ(why, "call line longer than 1023 characters");
  EXPECT_NE(Expand("GetPosition(" + std::string(400, 'a') + ");\n", 0, &why), "<null>");
}
