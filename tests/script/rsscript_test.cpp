// Script text helpers: cleaners, finders, extractors, operator pickers, range
// scanners, the balance check and the pool.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>

#include "script/rsscript.h"

namespace {

struct CleanCase {
  const char* name;
  void (*clean)(char*);
  const char* in;
  const char* out;
};

TEST(ScriptText, CleanersRewriteInPlace) {
  const CleanCase cases[] = {
      {"clean drops blanks outside quotes", RSScript::rs_str_clean, "a = \"b c\" ;\r\n", "a=\"b c\";"},
      {"clean keeps blanks in literal", RSScript::rs_str_clean, "x = ' ' ;", "x=' ';"},
      {"clean escape n", RSScript::rs_str_clean, "s=\"a\\nb\";", "s=\"a\r\nb\";"},
      {"clean escaped quote toggles nothing", RSScript::rs_str_clean, "s=\"a\\\" b\";", "s=\"a\\\" b\";"},
      {"clean_gui keeps tab in string", RSScript::rs_str_clean_gui, "a\t= \"x\ty\"", "a=\"x\ty\""},
      {"clean2 tab to blank, line end dropped", RSScript::rs_str_clean2, "a\tb\r\n", "a b"},
      {"clean21 leading tabs dropped", RSScript::rs_str_clean21, "\t\tif(a)\tb\n", "if(a) b"},
      {"clean00 blanks after equals", RSScript::rs_str_clean00, "int a = b + \"c d\";", "int a =b+\"c d\";"},
      {"upcase", RSScript::rs_str_upcase, "abc_Z9", "ABC_Z9"},
  };
  for (const CleanCase& c : cases) {
    char buf[128];
    snprintf(buf, sizeof buf, "%s", c.in);
    c.clean(buf);
    EXPECT_STREQ(buf, c.out) << c.name;
  }
  char p[16] = "a+b";
  EXPECT_STREQ(RSScript::rs_str_add_parentheses(p), "(a+b)");
}

TEST(ScriptText, Finders) {
  struct Case {
    const char* name;
    int got;
    int want;
  };
  char back[] = "f(a,(b,c)),d";
  const Case cases[] = {
      {"char", RSScript::rs_str_char("abc", 'c'), 2},
      {"char absent", RSScript::rs_str_char("abc", 'z'), -1},
      {"count", RSScript::rs_str_char_count("a,b,c", ','), 2},
      {"from scans back", RSScript::rs_str_char_from("a,b,c", 3, ','), 3},
      {"gui skips string", RSScript::rs_str_char_gui("s=\"a=b\"; t=1", '='), 1},
      {"gui first equals in string", RSScript::rs_str_char_gui("p(\"a=b\")=1", '='), 8},
      {"gui2 skips braces", RSScript::rs_str_char_gui2("{a;b};c", ';'), 5},
      {"prths second comma", RSScript::rs_str_char_prths("f(a,b),c", ','), 6},
      {"prths_guil skips string", RSScript::rs_str_char_prths_guil("\",\"+(a,b),c", ','), 9},
      {"prths_from back at level zero", RSScript::rs_str_char_prths_from(back, 11, ','), 10},
      {"fn_left of call", RSScript::rs_str_char_fn_left("x=f(g(a));"), 3},
      {"fn_left no semicolon", RSScript::rs_str_char_fn_left("f(a)"), -1},
      {"ptr_left_char", RSScript::rs_str_return_ptr_left_char("int *name[3]", '['), 5},
      {"ptr_left_char none", RSScript::rs_str_return_ptr_left_char("abc", '['), 0},
      {"ptr_left_char_nostar", RSScript::rs_str_return_ptr_left_char_nostar("int *name[3]", '['), 4},
      {"last string", RSScript::rs_str_getpos_last_string("char *name"), 6},
      {"i_match", RSScript::rs_i_str_match("abcabc", "ca"), 2},
      {"i_match empty text", RSScript::rs_i_str_match("", "a"), -1},
      {"i_match empty word", RSScript::rs_i_str_match("a", ""), 0},
      {"end_ptr nested", RSScript::rs_str_interval_get_end_ptr("a[b[1]].x", 1), 6},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  struct Interval {
    const char* text;
    int a, b;
  } intervals[] = {{"a[i]", 1, -1}, {"abc", -1, -1}, {"a.x", -1, 1}, {"a[i].x", 1, 4}, {"a[i]", 1, -1}};
  for (const Interval& iv : intervals) {
    int a = 99, b = 99;
    RSScript::rs_str_interval_get(iv.text, &a, &b);
    EXPECT_EQ(a, iv.a) << iv.text;
    EXPECT_EQ(b, iv.b) << iv.text;
  }
}

TEST(ScriptText, Tests) {
  struct Case {
    const char* name;
    int got;
    int want;
  };
  const Case cases[] = {
      {"match later in line", RSScript::rs_str_match("   x #include \"a\"", "#include"), 1},
      {"match empty word", RSScript::rs_str_match("a", ""), 1},
      {"match empty text", RSScript::rs_str_match("", ""), 0},
      {"matchg in string", RSScript::rs_str_matchg("\"if\"", "if"), 0},
      {"matchg outside", RSScript::rs_str_matchg("\"a\"if", "if"), 1},
      {"matchtab", RSScript::rs_str_matchtab("key\tvalue", "key"), 1},
      {"matchtab no tab", RSScript::rs_str_matchtab("key value", "key"), 0},
      {"word inside name", RSScript::rs_str_match_word("point=3;", "int"), 0},
      {"word at start", RSScript::rs_str_match_word("int a;", "int"), 1},
      {"word before parenthesis", RSScript::rs_str_match_word("if(a<b)", "if"), 1},
      {"word with underscore", RSScript::rs_str_match_word("my_if=1;", "if"), 0},
      {"begin", RSScript::rs_str_is_begin("  {"), 1},
      {"begin in string", RSScript::rs_str_is_begin("\"{\""), 0},
      {"end", RSScript::rs_str_is_end("}"), 1},
      {"englobant", RSScript::rs_str_is_parentheses_englobant("(a+(b))"), 1},
      {"not englobant", RSScript::rs_str_is_parentheses_englobant("(a)+(b)"), 0},
      {"englobant never closed", RSScript::rs_str_is_parentheses_englobant("(a"), 1},
      {"valid", RSScript::rs_str_test_if_valid("a[(1)]"), 1},
      {"invalid", RSScript::rs_str_test_if_valid("a[(1]"), 0},
      {"isnumb", RSScript::isnumb("-1.5"), 1},
      {"isnumb empty", RSScript::isnumb(""), 1},
      {"isnumb letter", RSScript::isnumb("1e5"), 0},
      {"void", RSScript::rs_str_text_void(" \t\n"), 1},
      {"carriage return not void", RSScript::rs_str_text_void("\r"), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(ScriptText, Extractors) {
  RSScript r;
  struct Case {
    const char* name;
    const char* got;
    const char* want;  // null: absent
  };
  // Each result is compared before the next helper overwrites it.
  auto check = [](const Case& c) {
    if (!c.want) EXPECT_EQ(c.got, nullptr) << c.name;
    else {
      ASSERT_NE(c.got, nullptr) << c.name;
      EXPECT_STREQ(c.got, c.want) << c.name;
    }
  };
  check({"parentheses", r.rs_str_return_parentheses("f(a,(b),c)"), "a,(b),c"});
  check({"parentheses open", r.rs_str_return_parentheses("f(a"), nullptr});
  check({"parentheses skip string", r.rs_str_return_parentheses("f(\")\",a)"), "\")\",a"});
  check({"str2", r.rs_str_parentheses_return_str2("g(x(y))z"), "x(y)"});
  check({"str3 semicolon", r.rs_str_parentheses_return_str3("g(x;y)"), nullptr});
  check({"crochets", r.rs_str_return_crochets("a[b[1]]"), "b[1]"});
  check({"dim2", r.rs_str_return_crochets_dim2("a[i][j+1]"), "j+1"});
  check({"dim2 absent", r.rs_str_return_crochets_dim2("a[i]"), nullptr});
  check({"guillemet", r.rs_str_return_guillemet("p(\"a\\tb\\n\\\"c\")"), "a\tb\r\n\\\"c"});
  check({"guillemet open", r.rs_str_return_guillemet("p(\"abc"), nullptr});
  check({"apostrophes", r.rs_str_apostrophes_return_str("\"a\\\"b\\q"), "a\"b\\q"});
  check({"apostrophes none", r.rs_str_apostrophes_return_str("abc"), nullptr});
  check({"char", r.rs_str_return_char("c='A';"), "A"});
  check({"char open", r.rs_str_return_char("c='A"), nullptr});

  char out[16];
  RSScript::rs_str_cut("abcdef", 2, 3, out);
  EXPECT_STREQ(out, "cde");
  RSScript::rs_str_cut("abc", 2, 9, out);
  EXPECT_STREQ(out, "c");

  RSVector* v = r.rs_str_get_vector("1.5,-2");
  EXPECT_FLOAT_EQ(v->x, 1.5f);
  EXPECT_FLOAT_EQ(v->y, -2.0f);
  EXPECT_FLOAT_EQ(v->z, 0.0f);
  v = r.rs_str_get_pixel("3,4,5");
  EXPECT_FLOAT_EQ(v->x, 3.0f);
  EXPECT_FLOAT_EQ(v->z, 0.0f);

  // A text longer than its result buffer is refused rather than cut.
  std::string big = "(" + std::string(600, 'x') + ")";
  EXPECT_EQ(r.rs_str_parentheses_return_str2(big.c_str()), nullptr);
}

TEST(ScriptText, Operators) {
  struct Case {
    const char* text;
    int want;
  };
  const Case ops[] = {{"a=1", -1}, {"a=1;", OP_ASSIGN}, {"a++;", OP_INC}, {"a-=b;", OP_SUB},
                      {"a*=2;", OP_MUL}, {"a~b;", OP_TILDE}, {"f(a);", -1}};
  for (const Case& c : ops) EXPECT_EQ(RSScript::rs_str_return_operator(c.text), c.want) << c.text;
  EXPECT_EQ(RSScript::rs_str_test_operateur("print(\"a=b\");"), -1);
  EXPECT_EQ(RSScript::rs_str_test_operateur("s=\"a\\\"++\";"), OP_ASSIGN);

  const Case ifs[] = {{"a<b==c", 1}, {"a<=b", 2}, {"a>=b", 3}, {"a<b", 4}, {"a>b", 5}, {"a!=b", 0}, {"a", -1}};
  for (const Case& c : ifs) EXPECT_EQ(RSScript::rs_str_return_operator_if(c.text), c.want) << c.text;

  struct Sides {
    char* (*fn)(const char*);
    const char* text;
    const char* want;
  };
  const Sides sides[] = {
      {RSScript::rs_str_return_operator_left, "  \ta[i] += 3;", "a[i] "},
      {RSScript::rs_str_return_operator_left, "i++;", "i"},
      {RSScript::rs_str_return_operator_left, "f(a);", ""},
      {RSScript::rs_str_return_operator_right, "a==b+1;x", "b+1"},
      {RSScript::rs_str_return_operator_right, "abc", ""},
      {RSScript::rs_str_return_operator_left2, "s==\"<\"", "s"},
      {RSScript::rs_str_return_operator_right2, "a!=b;", "b"},
      {RSScript::rs_str_return_operator_right2, "a<=b;", "b"},
  };
  for (const Sides& s : sides) {
    char* t = s.fn(s.text);
    EXPECT_STREQ(t, s.want) << s.text;
    free(t);
  }
}

TEST(ScriptText, EncodedRanges) {
  // "T" is followed by one byte that is never looked at, here a '(' and a ','.
  const char* e = "aT(b,(c,d)),T,e";
  int n = int(strlen(e));
  EXPECT_EQ(RSScript::poslenrs_str_char(e, 0, n, '('), 5);
  EXPECT_EQ(RSScript::poslenrs_str_char(e, 0, n, ','), 4);
  EXPECT_EQ(RSScript::poslenrs_str_char2(e, 0, n, 'x', ','), 4 - 10000);
  EXPECT_EQ(RSScript::poslenrs_str_char2("(a,b),c", 0, 7, ',', ';'), 5);
  EXPECT_EQ(RSScript::poslenrs_str_char_prths("f(a(b))c", 0, 8), 6);
  EXPECT_EQ(RSScript::poslenrs_str_charX("(a)+b", 0, 5, '('), -1);
  EXPECT_EQ(RSScript::poslenrs_str_charX("(a)+b", 0, 5, '+'), 3);
  EXPECT_EQ(RSScript::poslenrs_str_chartutu("(a)+b", 0, 5, '('), 0);
  EXPECT_EQ(RSScript::poslenrs_str_char(e, 6, 3, 'e'), -1);
  EXPECT_EQ(RSScript::rs_str_charprthsgui_e("\"(\"+b", '+'), -1);
  // Inside a string a T is plain, so its quote still closes the string; a
  // parenthesis inside a string is counted.
  EXPECT_EQ(RSScript::rs_str_charprthsgui_e("\"T\"+b", '+'), 3);
  EXPECT_EQ(RSScript::rs_str_charprthsgui_e("f(\")\")+b", '+'), -1);
}

TEST(ScriptText, BalanceCheck) {
  struct Case {
    const char* line;
    int want;
    const char* message;
  };
  const Case cases[] = {
      {"f(a[1]);", 0, nullptr},
      {"a[1;", -1, "hooks missing ???"},
      {"f(\"abc;", -2, "quote missing ???"},
      {"c='a;", -3, "apostrophe missing ???"},
      {"f((a);", -4, "bracket missing ???"},
      {"f(\")\");", 0, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RSScript::BadUseFunction(c.line), c.want) << c.line;
    const char* m = RSScript::BadUseMessage(c.want);
    if (c.message) EXPECT_STREQ(m, c.message);
    else EXPECT_EQ(m, nullptr);
  }
}

TEST(ScriptText, PoolIsBounded) {
  RSScript r;
  char* t = r.rs_str_add("ab", "cd");
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t, "abcd");
  EXPECT_EQ(r.rs_str_add(std::string(200, 'a').c_str(), std::string(56, 'b').c_str()), nullptr);
  EXPECT_NE(r.rs_str_add(std::string(200, 'a').c_str(), std::string(55, 'b').c_str()), nullptr);
  while (r.tab_strings_count < RS_POOL) ASSERT_NE(r.memstring(), nullptr);
  EXPECT_EQ(r.memstring(), nullptr);
  EXPECT_EQ(r.rs_str_add("a", "b"), nullptr);
  r.ResetTabStrings();
  EXPECT_EQ(r.tab_strings_count, 0);
  EXPECT_NE(r.memstring(), nullptr);
}

TEST(ScriptText, GlobalHelpersArePerThread) {
  const char* mine = RSS.rs_str_return_guillemet("\"main\"");
  ASSERT_NE(mine, nullptr);
  std::thread other([] { RSS.rs_str_return_guillemet("\"worker\""); });
  other.join();
  EXPECT_STREQ(mine, "main");
}

}  // namespace
