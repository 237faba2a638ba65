// The script-text functions of the glimpse text editor beside the editor's: the
// word classifier, the API name lookup, the inner-function names, the clipboard
// filter and the small string family, run as one table with a program column.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>

#include "editor/text/edit.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "editor/text/viewertext.h"
#include "script/rsscript.h"
#include "script/translation.h"

extern std::string TestClipboard;
extern char innerfn[32][33];

namespace {

const int ED = EDIT_VARIANT_EDITOR, GL = EDIT_VARIANT_GLIMPSE;

// A small API table: its constants (the first one unnamed), then its functions.
const TranslationVars API[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "PI", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "KEY_F1", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int resetTIMEDT()", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "char* newstr(int n)", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "float getTime(int a)", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};

enum Fn {
  DEF,        // classes of each character of `b` at its first place in line `a`
  TYPEVARS,   // TypeVars(a)
  GETCLIP,    // the clipboard holding a, filtered
  CLEAN,      // rs_str_clean(a)
  CLEAN2,     // rs_str_clean2(a)
  NAMESTART,  // rs_str_return_ptr_left_char(a, b[0])
  CHAR,       // rs_str_char(a, b[0])
  MATCH,      // rs_str_match(a, b)
  IMATCH,     // rs_i_str_match(a, b)
  MATCHG,     // rs_str_matchg(a, b)
  BASIC,      // rs_str_matchbasic(a, b)  (glimpse only)
  MATCHING,   // rs_str_matching(a, b)    (glimpse only)
  BEGIN_END,  // rs_str_is_begin(a), rs_str_is_end(a)
};

struct Row {
  const char* what;
  Fn fn;
  int variant;
  const char* a;
  const char* b;
  const char* expected;
};

struct GlimpseText : ::testing::Test {
  std::unique_ptr<Edit> ed{new Edit};
  void TearDown() override {
    SetEditVariant(EDIT_VARIANT_EDITOR);
    InstallEditHooks(nullptr);
  }

  // The text's first line that holds `at`.
  std::string Classes(const char* text, const char* at) {
    ed->setText(text);
    const char* l = nullptr;
    const char* p = nullptr;
    for (int i = 0; i < ed->lineCount && !p; ++i) p = strstr(l = ed->getLine(i), at);
    if (!p) return "missing";
    std::string out;
    for (size_t k = 0; k < strlen(at); ++k) {
      if (k) out += ",";
      out += std::to_string(ed->def(l, (int)(p - l) + (int)k));
    }
    return out;
  }

  // The editor's helpers are the script reader's; glimpse has its own family.
  std::string Run(const Row& r) {
    SetEditVariant(r.variant);
    ed->ConvertInner();
    ed->apiTable = API;
    const bool g = r.variant == GL;
    char buf[2048];
    snprintf(buf, sizeof buf, "%s", r.a);
    switch (r.fn) {
      case DEF: return Classes(r.a, r.b);
      case TYPEVARS: return std::to_string(ed->TypeVars(r.a));
      case GETCLIP: {
        TestClipboard = r.a;
        int n = GetClip(buf, sizeof buf);
        return std::to_string(n) + ":" + buf;
      }
      case CLEAN: g ? rs_str_clean(buf) : RSScript::rs_str_clean(buf); return buf;
      case CLEAN2: g ? rs_str_clean2(buf) : RSScript::rs_str_clean2(buf); return buf;
      case NAMESTART:
        return std::to_string(g ? rs_str_return_ptr_left_char(r.a, r.b[0])
                                : RSScript::rs_str_return_ptr_left_char(r.a, r.b[0]));
      case CHAR: return std::to_string(g ? rs_str_char(r.a, r.b[0]) : RSScript::rs_str_char(r.a, r.b[0]));
      case MATCH: return std::to_string(g ? rs_str_match(r.a, r.b) : RSScript::rs_str_match(r.a, r.b));
      case IMATCH: return std::to_string(g ? rs_i_str_match(r.a, r.b) : RSScript::rs_i_str_match(r.a, r.b));
      case MATCHG: return std::to_string(g ? rs_str_matchg(r.a, r.b) : RSScript::rs_str_matchg(r.a, r.b));
      case BASIC: return std::to_string(rs_str_matchbasic(r.a, r.b));
      case MATCHING: return std::to_string(rs_str_matching(r.a, r.b));
      case BEGIN_END:
        return std::to_string(g ? rs_str_is_begin(r.a) : RSScript::rs_str_is_begin(r.a)) +
               std::to_string(g ? rs_str_is_end(r.a) : RSScript::rs_str_is_end(r.a));
    }
    return "?";
  }
};

TEST_F(GlimpseText, EdgeCasesByProgram) {
  const Row rows[] = {
      // The classifier.
      {"control word, every letter", DEF, GL, "while (x) x++;", "while", "2,2,2,2,2"},
      {"control word, every letter", DEF, ED, "while (x) x++;", "while", "2,2,2,2,2"},
      {"digits ending a name", DEF, GL, "x = a12;", "a12", "0,0,0"},
      {"digits ending a name", DEF, ED, "x = a12;", "a12", "0,0,0"},
      {"a number after a blank", DEF, GL, "x = 12;", "12", "4,4"},
      {"a number at the line start", DEF, GL, "12;", "12", "4,4"},
      {"a method after a dot", DEF, GL, "m.Translation(1,2,3);", "Translation", "11,11,11,11,11,11,11,11,11,11,11"},
      {"a method after a dot", DEF, ED, "m.Translation(1,2,3);", "Translation", "11,11,11,11,11,11,11,11,11,11,11"},
      {"method name by its letters", DEF, GL, "m.Translation2(1);", "T", "11"},
      {"method name with its digits", DEF, ED, "m.Translation2(1);", "T", "0"},
      {"quaternion is a type word", DEF, ED, "quaternion q;", "quat", "1,1,1,1"},
      {"quaternion is plain", DEF, GL, "quaternion q;", "quat", "0,0,0,0"},
      {"sizeof is a control word", DEF, ED, "{\nn = sizeof(x);\n}", "sizeof", "2,2,2,2,2,2"},
      {"sizeof is plain", DEF, GL, "{\nn = sizeof(x);\n}", "sizeof", "0,0,0,0,0,0"},
      {"abs is a function", DEF, ED, "{\ny = abs(x);\n}", "abs", "11,11,11"},
      {"abs is plain", DEF, GL, "{\ny = abs(x);\n}", "abs", "0,0,0"},
      {"the 32nd inner function", DEF, ED, "{\nstrcpyofs(a,b,1);\n}", "s", "11"},
      {"no 32nd inner function", DEF, GL, "{\nstrcpyofs(a,b,1);\n}", "s", "0"},
      {"an inner function", DEF, GL, "sprintf(s,\"%d\",1);", "sprintf", "11,11,11,11,11,11,11"},
      {"case before a colon", DEF, GL, "case 3:", "case", "2,2,2,2"},
      {"API function and constant", DEF, GL, "resetTIMEDT(PI);", "resetTIMEDT(PI", "11,11,11,11,11,11,11,11,11,11,11,3,10,10"},
      {"operators, quotes, dollar, accents", DEF, GL, "a=\"b\"|$?\xe9", "\"|$?\xe9", "9,5,12,0,0"},
      {"a declared function", DEF, GL, "void work(int a)\nwork(1);", "work", "11,11,11,11"},
      {"a call at depth 0 declares its name", DEF, GL, "n = sizeof(x);", "sizeof", "11,11,11,11,11,11"},
      {"a define name before a dot", DEF, GL, "#define N 3", "N", "6"},
      {"a structure name", DEF, GL, "struct Point", "Point", "1,1,1,1,1"},
      // The API name lookup.
      {"a constant", TYPEVARS, GL, "PI", "", "1"},
      {"a function", TYPEVARS, GL, "resetTIMEDT", "", "2"},
      {"a function returning a pointer", TYPEVARS, GL, "newstr", "", "2"},
      {"the empty word", TYPEVARS, GL, "", "", "0"},
      {"not in the table", TYPEVARS, GL, "resetTIME", "", "0"},
      {"a constant", TYPEVARS, ED, "KEY_F1", "", "1"},
      // The clipboard filter.
      {"carriage returns, outside bytes, accents as they are", GETCLIP, GL, "a\r\nb~`\xe9\xc8\tc", "", "7:a\nb\xe9\xc8\tc"},
      {"every high byte kept as it is", GETCLIP, ED, "a\r\nb~`\xe9\xc8\tc", "", "7:a\nb\xe9\xc8\tc"},
      {"letters kept, the rest of 128 to 191 and the signs dropped", GETCLIP, GL, "\xb8\xd2\x1a\xd7\xf7\xa9", "", "1:\xd2"},
      {"letters and the bytes 178 and 194 kept", GETCLIP, GL, "\xfc\xc0x\xb2\xc2", "", "5:\xfc\xc0x\xb2\xc2"},
      {"every high byte kept", GETCLIP, ED, "\xfc\xc0x\xb8\xd7", "", "5:\xfc\xc0x\xb8\xd7"},
      {"controls dropped", GETCLIP, GL, "a\x01\x7f" "b", "", "2:ab"},
      // The cleaners.
      {"blanks outside double quotes", CLEAN, GL, "int  x = \"a b\";\r\n", "", "intx=\"a b\";"},
      {"blanks outside double quotes", CLEAN, ED, "int  x = \"a b\";\r\n", "", "intx=\"a b\";"},
      {"single quotes protect nothing", CLEAN, GL, "a ' b ' c", "", "a'b'c"},
      {"single quotes protect blanks", CLEAN, ED, "a ' b ' c", "", "a' b 'c"},
      {"escapes", CLEAN, GL, "p(\"x\\ny\\t\") \\\"a b\\\" \\q z", "", "p(\"x\r\ny\t\")\\\"ab\\\"\\qz"},
      {"blanks kept, tabs to blanks", CLEAN2, GL, "a b\tc\r\n\\t", "", "a b c\t"},
      {"blanks kept, tabs to blanks", CLEAN2, ED, "a b\tc\r\n\\t", "", "a b c\t"},
      // Finders and matchers.
      {"name start after a blank", NAMESTART, GL, "float acos(float val)", "(", "6"},
      {"name start of a method", NAMESTART, GL, " Init(float x,float y,float z)", "(", "1"},
      {"name start after a star", NAMESTART, GL, "char* alloc(int size)", "(", "6"},
      {"name start without separator", NAMESTART, GL, "f(x)", "(", "0"},
      {"first character", CHAR, GL, "a(b(c", "(", "1"},
      {"in an empty text", CHAR, GL, "", "(", "-1"},
      {"occurs", MATCH, GL, "abcabc", "ca", "1"},
      {"empty word", MATCH, GL, "abc", "", "1"},
      {"empty text", MATCH, GL, "", "", "0"},
      {"first occurrence", IMATCH, GL, "abcabc", "ca", "2"},
      {"first occurrence", IMATCH, ED, "abcabc", "ca", "2"},
      {"empty word", IMATCH, GL, "abc", "", "0"},
      {"empty text", IMATCH, GL, "", "a", "-1"},
      {"only inside double quotes", MATCHG, GL, "say \"x\" y", "x", "0"},
      {"outside after the quotes", MATCHG, GL, "\"x\" x", "x", "1"},
      {"single quotes do not hide", MATCHG, GL, "'x' y", "x", "1"},
      {"single quotes hide", MATCHG, ED, "'x' y", "x", "0"},
      {"empty word, no place outside", MATCHG, GL, "\"ab\"", "", "0"},
      {"empty text", MATCHG, GL, "", "", "0"},
      {"starts with", BASIC, GL, "abc", "ab", "1"},
      {"later", BASIC, GL, "abc", "bc", "0"},
      {"empty word", BASIC, GL, "abc", "", "1"},
      {"blanks removed first", MATCHING, GL, " in t\tx\r\n= 1", "intx=1", "1"},
      {"empty word", MATCHING, GL, "abc", "", "1"},
      {"braces", BEGIN_END, GL, "if (a) {", "", "10"},
      {"braces", BEGIN_END, GL, "} else", "", "01"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(Run(r), std::string(r.expected)) << r.what << (r.variant == GL ? " (glimpse)" : " (editor)");
}

// glimpse names the first 31 inner functions; the editor has strcpyofs too.
TEST_F(GlimpseText, InnerFunctionNames) {
  static const char* const NAMES[31] = {
      "acos",     "asin",   "sinp",     "cosp",      "sinq",           "cosq",          "sin",
      "cos",      "sqrt",   "alloc",    "malloc",    "stralloc",       "newstring",     "memset",
      "memcpy",   "free",   "strlen",   "strcpy",    "strcmp",         "strmatch",      "strconcat",
      "strncpy",  "sprintf", "sprint",  "sscan",     "sscanf",         "strchar",       "strparentheses",
      "strguillemets", "strapostrophes", "strcrochets"};
  SetEditVariant(GL);
  ed->ConvertInner();
  for (int i = 0; i < 31; ++i) {
    EXPECT_STREQ(innerfn[i], NAMES[i]) << i;
    EXPECT_EQ(ed->numinnerfn(NAMES[i]), i) << NAMES[i];
  }
  EXPECT_EQ(innerfn[31][0], 0);
  EXPECT_EQ(ed->numinnerfn("strcpyofs"), -1);
  EXPECT_EQ(ed->numinnerfn(""), -1);
  SetEditVariant(ED);
  ed->ConvertInner();
  EXPECT_EQ(ed->numinnerfn("strcpyofs"), 31);
}

// Tables larger than the name slots: names past 4,096 and names of 64
// characters or more are not found, and nothing is written past a slot.
TEST_F(GlimpseText, ApiTableBeyondTheNameSlots) {
  const int n = 4100;
  std::unique_ptr<std::string[]> names(new std::string[n + 1]);
  std::unique_ptr<TranslationVars[]> table(new TranslationVars[n + 5]());
  for (int i = 0; i < n; ++i) {
    names[i] = "c" + std::to_string(i);
    table[i] = {TR_INT_CONSTANT, names[i].c_str(), nullptr, nullptr, nullptr, nullptr, nullptr};
  }
  names[n] = "int " + std::string(70, 'f') + "()";
  table[n] = {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  table[n + 1] = {TR_FUNCTION, "int ok()", nullptr, nullptr, nullptr, nullptr, nullptr};
  table[n + 2] = {TR_FUNCTION, names[n].c_str(), nullptr, nullptr, nullptr, nullptr, nullptr};
  table[n + 3] = {TR_FUNCTION, "no parenthesis", nullptr, nullptr, nullptr, nullptr, nullptr};
  table[n + 4] = {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  SetEditVariant(GL);
  ed->apiTable = table.get();
  EXPECT_EQ(ed->TypeVars("c4095"), 1);
  EXPECT_EQ(ed->TypeVars("c4096"), 0);
  EXPECT_EQ(ed->TypeVars("ok"), 2);
  EXPECT_EQ(ed->TypeVars(std::string(70, 'f').c_str()), 0);
}

// Without a table (glimpse until the registry exists) the program's hook answers.
TEST_F(GlimpseText, NoTableAsksTheHook) {
  EditHooks hooks = {};
  hooks.ScriptApiName = [](const char* w, int) { return strcmp(w, "PI") ? 0 : 1; };
  InstallEditHooks(&hooks);
  SetEditVariant(GL);
  EXPECT_EQ(ed->TypeVars("PI"), 1);
  EXPECT_EQ(ed->TypeVars("resetTIMEDT"), 0);
}

}  // namespace
