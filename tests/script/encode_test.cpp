// Expression encoding: operand codes, operator order, calls and argument
// lists, conditions, character constants, the compile messages and the
// refusal of pieces that would not fit their texts.
#include <string.h>

#include "tests/script/compiler_fixture.h"

namespace compiler_test {
namespace {

class ScriptEncode : public CompilerTest {
 protected:
  std::string Encode(const char* text) {
    fn->ResetTabStrings();
    return fn->RecursCompileSymbolicExpression(text);
  }
};

TEST_F(ScriptEncode, ExpressionsEncodeAsWritten) {
  struct Case {
    const char* name;
    const char* text;
    const char* code;
  } cases[] = {
      {"operators in source order", "a-b+c", "V`0`-V`1`+V`2`"},
      {"remainder becomes #", "i%4", "V`4`#4"},
      {"sum in parentheses split at *", "(a+b)*(c+i)", "(V`0`+V`1`)*(V`2`+V`4`)"},
      {"minus after * signs the factor", "a*-5", "V`0`*-5"},
      {"2*-3", "2*-3", "2*-3"},
      {"negation", "-a", "-V`0`"},
      {"local shadows global", "a", "V`0`"},
      {"global", "g+gf", "G`0`+G`1`"},
      {"indexed local", "t[i]", "V`9`:(V`4`)"},
      {"index holding an operator looks globals up first", "t[i+1]", "G`7`:(V`4`+1)"},
      {"math functions nest", "sqrt(cos(a))", "Y(Z(V`0`))"},
      {"each math letter", "cosq(a)+sinq(a)+tan(a)+abs(a)+sin(a)+cos(a)", "Q(V`0`)+R(V`0`)+S(V`0`)+U(V`0`)+W(V`0`)+Z(V`0`)"},
      {"precise and arc forms", "cosp(a)*sinp(a)*atan(a)*asin(a)*acos(a)", "q(V`0`)*r(V`0`)*s(V`0`)*w(V`0`)*z(V`0`)"},
      {"point numbers", ".5+0.5", ".5+0.5"},
      {"negative point number", "-.5", "-.5"},
      {"whole structure without field", "v", "V`11`"},
      {"vector field", "v.y", "V`11`~`1`"},
      {"field of an element, with its own index", "pairs[1].arr[2]", "G`4`:(1)~`2`:(2)"},
      {"field of a single structure", "one.name[k]", "G`5`~`3`:(V`6`)"},
      {"user function call", "sq(a)", "F`0``0`(V`0`)"},
      {"second function", "three(1,f,a)", "F`0``1`(1,V`3`,V`0`)"},
      {"variable-list built-in", "vsum(1,\"x y\",v)", "F`0``4`(1,\"x y\",V`11`)"},
      {"intrinsic", "strlen(s)", "X`8`(V`8`)"},
      {"API constant", "PI+1", "T{1}+1"},
      {"indexed API array", "TAB[2]", "T{3}:(2)"},
      {"wrapped variable loses its parentheses", "(a)", "V`0`"},
      {"wrapped number keeps them", "(5)", "(5)"},
      {"wrapped sum keeps them", "(a+b)", "(V`0`+V`1`)"},
      {"two-index global", "m[2][3]", "G`2`:(11)"},
      {"two-index global with a variable", "m[k][3]", "G`2`:((3)+4*V`6`)"},
      {"string literal", "\"a b\"", "\"a b\""},
      {"hash read alone", "h.Peek(1,2)+1", "H`1`:V`12`(1,2)"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    CleanDebug();
    EXPECT_EQ(Show(Encode(c.text)), c.code) << c.name;
    EXPECT_EQ(AllMessages(), "") << c.name;
  }
}

TEST_F(ScriptEncode, StructureModeLetsAWholeElementStand) {
  fn->ResetTabStrings();
  EXPECT_EQ(Show(fn->RecursCompileSymbolicExpressionStruct("pairs[1]")), "G`4`:(1)");
  EXPECT_EQ(fn->struct_mode, 0);
  EXPECT_EQ(AllMessages(), "");
  EXPECT_EQ(Encode("pairs[1]"), "");
  EXPECT_NE(AllMessages().find("invalid expression...structure used as single"), std::string::npos);
}

TEST_F(ScriptEncode, FaultsAreReportedAndEncodedEmpty) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"zz", "unknown operand or variable not defined..."},
      {"1e5", "unknown operand or variable not defined..."},
      {"foo(1)", "unknown use of function..."},
      {"((a))", "unknown use of function..."},
      {"v.w", "unknown field for structure..."},
      {"t", "invalid expression...array used as single"},
      {"pairs", "invalid expression...array used as single"},
      {"pairs.n", "invalid expression...array used as single"},
      {"one[1]", "invalid expression...structure used as single"},
      {"one[1].n", "invalid expression...single struct used as an array"},
      {"a[1]", "invalid expression...single used as an array"},
      {"f[0]", "invalid expression...single used as an array"},
  };
  for (const Case& c : cases) {
    CleanDebug();
    EXPECT_EQ(Encode(c.text), "") << c.text;
    EXPECT_NE(AllMessages().find(c.message), std::string::npos) << c.text << "\n" << AllMessages();
  }
  // Encoding goes on after a fault: both bad operands are reported.
  CleanDebug();
  EXPECT_EQ(Show(Encode("zz+a+yy")), "+V`0`+");
  EXPECT_EQ(Messages().size(), 2u);
}

TEST_F(ScriptEncode, ArgumentCountsAreCheckedAgainstTheCallee) {
  fn->ResetTabStrings();
  EXPECT_EQ(Show(fn->RecursCompileSymbolicExpression("three(1,2)")), "F`0``1`(1,2)");
  std::string all = AllMessages();
  EXPECT_NE(all.find("invalid call of function, invalid number of parameters..."), std::string::npos) << all;
  EXPECT_NE(all.find("three"), std::string::npos);
  CleanDebug();
  char args[RS_TOKEN] = "a , \"x, y\" ,(b,c)";
  EXPECT_EQ(Show(fn->CompileParametres(-1, args)), "V`0`,\"x, y\",");  // (b,c) is one bad piece
  CleanDebug();
  char none[RS_TOKEN] = "";
  EXPECT_STREQ(fn->CompileParametres(1, none), "");
  EXPECT_NE(AllMessages().find("invalid number of parameters"), std::string::npos);
  fn->has_intrinsic = 0;
  char one[RS_TOKEN] = "s";
  EXPECT_EQ(Show(fn->CompileParametresX(8, one)), "V`8`");
  EXPECT_EQ(fn->has_intrinsic, 1);
}

TEST_F(ScriptEncode, PiecesThatWouldNotFitAreRefused) {
  // Each v.x term encodes to four bytes: 70 of them pass 255. The piece that
  // does not fit is reported and encoded empty.
  std::string sum = "v.x";
  for (int i = 1; i < 70; i++) sum += "+v.x";
  EXPECT_LE(Encode(sum.c_str()).size(), 255u);
  EXPECT_NE(AllMessages().find("expression too long..."), std::string::npos);

  // An argument list past its 512-byte text.
  CleanDebug();
  std::string args = "v.x";
  for (int i = 1; i < 130; i++) args += ",v.x";
  char list[RS_TOKEN];
  snprintf(list, sizeof list, "%s", args.c_str());
  fn->ResetTabStrings();
  EXPECT_STREQ(fn->CompileParametresArgs(4, list), "") << AllMessages();
  EXPECT_NE(AllMessages().find("expression too long..."), std::string::npos);
  EXPECT_EQ(fn->scratch_depth, 0);

  // Calls nested past the 17 scratch levels.
  CleanDebug();
  std::string nested = "a";
  for (int i = 0; i < 18; i++) nested = "sq(" + nested + ")";
  Encode(nested.c_str());
  EXPECT_NE(AllMessages().find("expression too long..."), std::string::npos);
  EXPECT_EQ(fn->scratch_depth, 0);
  // Sixteen levels fit.
  CleanDebug();
  nested = "a";
  for (int i = 0; i < 16; i++) nested = "sq(" + nested + ")";
  EXPECT_NE(Encode(nested.c_str()), "");
  EXPECT_EQ(AllMessages(), "");
}

TEST_F(ScriptEncode, ConditionsGetComparisonLetters) {
  struct Case {
    const char* text;
    const char* code;  // null: refused
  } cases[] = {
      {"a!=b", "V`0`aV`1`"},   {"a==1", "V`0`b1"},          {"a<=b", "V`0`cV`1`"},  {"a>=b", "V`0`dV`1`"},
      {"a<b", "V`0`eV`1`"},    {"a>b", "V`0`fV`1`"},        {"a", "V`0`a0"},        {"(a<b)", "(V`0`eV`1`)"},
      {"a>=b&&c<1", "V`0`dV`1`&V`2`e1"},                    {"a&&b||c", "V`0`a0&V`1`a0|V`2`a0"},
      {"(a<1||b<2)&&c", "(V`0`e1|V`1`e2)&V`2`a0"},           {"a&b", nullptr},
      {"a-b>c*2", "V`0`-V`1`fV`2`*2"},
  };
  for (const Case& c : cases) {
    fn->ResetTabStrings();
    CleanDebug();
    char* code = fn->RecursCompileBooleanExpression(c.text);
    if (!c.code) {
      EXPECT_EQ(code, nullptr) << c.text;
      continue;
    }
    ASSERT_NE(code, nullptr) << c.text;
    EXPECT_EQ(Show(code), c.code) << c.text;
    EXPECT_EQ(AllMessages(), "") << c.text;
  }
}

TEST(ScriptCharacterConstants, BecomeDecimalCodes) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a = 'A';", "a = 65;"},
      {"'A'+1", "65+1"},
      {"c=='\\0'", "c==0"},
      {"c=='\\n'", "c==10"},
      {"c=='\\''", "c==39"},
      {"print(\"it's 'A'\")", "print(\"it's 'A'\")"},
      {"s=\"\\\"\";x='B'", "s=\"\\\"\";x=66"},
      {"x='\xc8'", "x=-56"},  // a signed byte
      {"''", "0"},
  };
  for (const Case& c : cases) {
    char text[RS_POOL_TEXT];
    snprintf(text, sizeof text, "%s", c.in);
    EXPECT_TRUE(RSScript::ConvertApostrophesToNumber(text));
    EXPECT_STREQ(text, c.out) << c.in;
  }
  // Growing past the capacity leaves the text unchanged.
  char tight[10] = "'\x80''\x80''\x80'";
  EXPECT_FALSE(RSScript::ConvertApostrophesToNumber(tight, int(sizeof tight)));
  EXPECT_STREQ(tight, "'\x80''\x80''\x80'");
}

}  // namespace
}  // namespace compiler_test
