// Script editor language services: the word classifier, block comments, the
// function holding the cursor, sections, declared functions, the matchers,
// completion entries with their tutorial descriptions, and go-to-declaration.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/text/edit.h"
#include "editor/text/edittextfns.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "script/translation.h"
#include "temp_dir.h"
#include "test_rng.h"

namespace {

int ApiNames(const char* word, int) {
  if (!strcmp(word, "getTime")) return 2;
  if (!strcmp(word, "PI")) return 1;
  return 0;
}

struct LanguageTest : ::testing::Test {
  std::unique_ptr<Edit> ed{new Edit};
  void SetUp() override { ed->ConvertInner(); }
  void TearDown() override {
    SetEditVariant(EDIT_VARIANT_EDITOR);
    InstallEditHooks(nullptr);
  }
  // Class of the character at the first occurrence of `at` (plus skip) in line n.
  int Class(int line, const char* at, int skip = 0) {
    std::string l = ed->getLine(line);
    size_t p = l.find(at);
    EXPECT_NE(p, std::string::npos) << at;
    return ed->def(l.c_str(), (int)p + skip);
  }
};

TEST_F(LanguageTest, WordClasses) {
  EditHooks hooks = {};
  hooks.ScriptApiName = ApiNames;
  InstallEditHooks(&hooks);
  ed->setText(
      "int2 x = 12; _1 ?\n"                          // 0
      "case 3: a = b.c; \"s\" $v\n"                  // 1
      "#define N 3\n"                                // 2
      "N.x = N + Nf.y;\n"                            // 3
      "struct Point p; Point q;\n"                   // 4
      "float f = sqrt(2.5) + abs(PI) + getTime();\n" // 5
      "void work(int a) { m.Translation(1,2,3); work(1); }\n"  // 6
      "#class Thing\n"                               // 7
      "Thing t; while (1) break;\n"                  // 8
      "struct Point\n"                               // 9
      "Point q; sizeof(Point);\n");                  // 10
  struct Case {
    int line;
    const char* at;
    int skip, cls;
  };
  const Case cases[] = {
      {0, "int2", 0, 1},  {0, "int2", 3, 0},  {0, "12", 0, 4},  {0, "12", 1, 4},    {0, "_1", 1, 4},
      {0, "?", 0, 0},     {0, "=", 0, 5},     {0, ";", 0, 3},   {1, "case", 0, 2},  {1, "3:", 0, 4},
      {1, "\"", 0, 9},    {1, "$", 0, 12},    {3, "N.x", 0, 12}, {3, "N +", 0, 6},  {3, "Nf", 0, 12},
      {4, "Point p", 0, 1}, {4, "Point q", 0, 0}, {10, "Point q", 0, 1}, {10, "Point)", 0, 1}, {5, "float", 0, 1}, {5, "sqrt", 0, 11}, {5, "2.5", 0, 4}, {5, "2.5", 2, 4},
      {5, "abs", 0, 11},  {5, "PI", 0, 10},   {5, "getTime", 0, 11}, {6, "work(1)", 0, 11},
      {6, "Translation", 0, 11}, {7, "Thing", 0, 12}, {8, "Thing t", 0, 12}, {8, "while", 0, 2},
      {8, "break", 0, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Class(c.line, c.at, c.skip), c.cls) << "line " << c.line << " at " << c.at << "+" << c.skip;
  // glimpse: "#define" names are class 6 even before ".", and "#class" is unknown.
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  ed->formatText();
  EXPECT_EQ(Class(3, "N.x"), 6);
  EXPECT_EQ(Class(8, "Thing t"), 0);
}

// colourLine against def character by character, and its called flags against
// the frame's rule (the name-character word around a letter or digit names a
// completion entry of kind 1 or 2), on a table of lines and generated ones, in
// both variants, with the API names from the hook and from a table.
TEST_F(LanguageTest, ColourLineGivesDefsClasses) {
  static const TranslationVars api[] = {
      {TR_INT_CONSTANT, "PI", nullptr, nullptr, nullptr, nullptr, nullptr},
      {TR_INT_CONSTANT, "N", nullptr, nullptr, nullptr, nullptr, nullptr},
      {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
      {TR_FUNCTION, "float getTime()", nullptr, nullptr, nullptr, nullptr, nullptr},
      {TR_FUNCTION, "int work(int a)", nullptr, nullptr, nullptr, nullptr, nullptr},
      {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
  };
  EditHooks hooks = {};
  hooks.ScriptApiName = ApiNames;
  InstallEditHooks(&hooks);
  const std::string script =
      "#define N 3\n#define Nf_ 4\n#class Thing 2\n#define A1 x\nstruct Point\n{\nint v;\n}\n"
      "void work(int a)\n{\n}\nint calc_2(float q)\n{\n}\n";
  const std::vector<std::string> lines = {
      "int2 x = 12; _1 ? case 3: a = b.c; \"s\" $v$ 'c'",
      "N.x = N + Nf.y + Nf_.z + Nf_ + A1 + A1.q + a1 + A12;",
      "struct Point p; Point q; struct  Point r; struct\tPoint s; xstruct Point t;",
      "Point at the start, sizeof(Point) later",
      "float f = sqrt(2.5) + abs(PI) + getTime() + absx + sqrt2;",
      "work(1); calc_2(2); calc_2x; Thing t; Thingf.go(); Thing.go();",
      "m.Translation(1,2,3); Translation2; xTranslation; Id(); Zero9",
      "xcase _case case( ca(se case1 Case caseA (case) 9case",
      "x12 _12 1.5e3 0x1F a_1_b 12ab ab12 __ 7",
      "\xe9t\xe9 \xe0 ? \xf1 caf\xe9 na\xefve",
      "while (1) break; for if else return switch struct quaternion matrix auto pixel vector",
      "tabs\tand\t\tspaces   !%&*+-/<=>| (),.;[]{}",
      "before\nafter the newline N",
      std::string(1500, 'N') + " N " + std::string(1100, 'b') + "1 work",
      "",
  };
  Rng r{2024};
  const char* const words[] = {"N", "Nf", "Nf_", "A1", "Point", "struct", "sizeof", "Thing", "Thingf", "work",
                               "calc_2", "getTime", "PI", "case", "abs", "sqrt", "Translation", "Id", "int", "while",
                               "x", "_", "1", "12", "q9"};
  const char* const marks[] = {" ", ".", "(", ")", "\t", ";", "\"", "'", "$", "_", "", "+", "\xe9", "?", "#"};
  std::vector<std::string> all = lines;
  for (int n = 0; n < 300; ++n) {
    std::string l;
    for (int k = 0, m = 1 + (int)r.Below(24); k < m; ++k) l += std::string(words[r.Below(25)]) + marks[r.Below(15)];
    all.push_back(l);
  }
  for (int variant : {EDIT_VARIANT_EDITOR, EDIT_VARIANT_GLIMPSE})
    for (const TranslationVars* table : {(const TranslationVars*)nullptr, api}) {
      SetEditVariant(variant);
      ed->ConvertInner();
      ed->apiTable = table;
      ed->apiFunctionNames->count = ed->apiConstantNames->count = 0;
      ed->setText(script.c_str());
      ed->functionList.Free();
      for (const char* name : {"work", "Point", "helper", "A12"}) {
        CompletionEntry* e = ed->functionList.InsertLast();
        memset(e, 0, sizeof *e);
        snprintf(e->name, sizeof e->name, "%s", name);
        e->kind = strcmp(name, "helper") ? 1 : 2;
      }
      ed->functionList.InsertLast()->kind = 0;
      snprintf(ed->functionList.Last->data.name, sizeof ed->functionList.Last->data.name, "calc_2");
      ed->beginColouring();
      for (const std::string& l : all) {
        std::vector<unsigned char> classes(l.size() + 1, 99), called(l.size() + 1, 99);
        ed->colourLine(l.c_str(), classes.data(), called.data());
        const int len = strlen2(l.c_str());
        for (int i = 0; i < len; ++i) {
          ASSERT_EQ(classes[(size_t)i], ed->def(l.c_str(), i)) << variant << " " << (table != nullptr) << " at " << i << ": " << l;
          const unsigned char c = (unsigned char)l[(size_t)i];
          bool fn = false;
          if (isalnum(c))
            for (CElement<CompletionEntry>* e = ed->functionList.First; e && !fn; e = e->next)
              fn = (e->data.kind == 1 || e->data.kind == 2) && !strcmp(e->data.name, wordstr2b(l.c_str(), i));
          ASSERT_EQ(called[(size_t)i] != 0, fn) << variant << " at " << i << ": " << l;
        }
      }
    }
  ed->apiTable = nullptr;
}

TEST_F(LanguageTest, BlockCommentsAndTheCurrentFunction) {
  ed->setText(
      "/* a */\n"             // 0: opens and closes
      "x\n"                   // 1: outside
      "//* not a comment\n"   // 2
      "y\n"                   // 3: outside
      "/* open\n"             // 4
      "void fake()\n"         // 5: inside
      "*/\n"                  // 6: outside
      "void LOOP()\n"         // 7
      "{\n"                   // 8
      "  z;\n"                // 9
      "}\n"                   // 10
      "void g() {\n"          // 11: brace on the header line
      "  w;\n"                // 12
      "}\n");
  const int inside[] = {0, 0, 0, 0, 0, 1, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ed->lineInComment[i], inside[i]) << i;
  ed->cursorOffset = (int)(ed->lineStart[9] - ed->text) + 2;
  ed->formatText();
  EXPECT_STREQ(ed->currentFunction, "void LOOP()");
  ed->cursorOffset = (int)(ed->lineStart[12] - ed->text) + 2;
  ed->formatText();
  EXPECT_STREQ(ed->currentFunction, "void LOOP()");  // g's header raised the depth
  EXPECT_EQ(ed->isBEGIN("a { # }"), 1);
  EXPECT_EQ(ed->isEND("a // }"), 0);
  EXPECT_EQ(ed->isFUNC("x = \"int (\""), nullptr);
}

TEST_F(LanguageTest, SectionsByVariant) {
  const char* text = "void OPEN()\n#section A\n#section B\n#end\n#end\nvoid LOOP() { }\n";
  ed->setText(text);
  ASSERT_EQ(ed->sectionCount, 4);
  EXPECT_STREQ(ed->sectionLabels[0], "[OPEN]");
  EXPECT_STREQ(ed->sectionLabels[1], "[LOOP]");
  EXPECT_STREQ(ed->sectionLabels[2], " A");
  EXPECT_EQ(ed->sectionDepths[2], 0);
  EXPECT_EQ(ed->sectionLines[2], 1);
  EXPECT_STREQ(ed->sectionLabels[3], " - B");
  EXPECT_EQ(ed->sectionDepths[3], 1);
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  ed->formatText();
  ASSERT_EQ(ed->sectionCount, 2);
  EXPECT_STREQ(ed->sectionLabels[1], " B");
  EXPECT_EQ(ed->sectionDepths[1], 0);
}

TEST_F(LanguageTest, DeclaredFunctionsAndCompletion) {
  ed->setText("int add(int a, int b)\n{\n  call(x);\n}\nfloat addTwice(float v)\n{\n}\nvoid adder()\n");
  ASSERT_EQ(ed->functionNameCount, 3);
  EXPECT_STREQ(ed->functionNames[0], "add");
  EXPECT_STREQ(ed->functionParams[0], "(int a, int b)");
  EXPECT_STREQ(ed->CompletionFunc("ad"), "add");
  EXPECT_STREQ(ed->CompletionFuncParams("add"), "()");  // adder: shorter than addTwice
  EXPECT_EQ(ed->CompletionFunc("adder"), nullptr);
  EXPECT_STREQ(ed->ReturnVarsMethods("Tr"), "Translation(float x,float y,float z)");
  SetEditVariant(EDIT_VARIANT_GLIMPSE);
  ed->formatText();
  EXPECT_EQ(ed->functionParams[0], nullptr);
}

TEST_F(LanguageTest, Matchers) {
  struct Case {
    const char* name;
    int got, want;
  };
  const Case cases[] = {
      {"second: 5-character prefix", str_match_second("abcdefg", "xxabcdezz"), 1},
      {"second: 4 characters tested whole", str_match_second("abcz", "xxabcyy"), 0},
      {"second: whole", str_match_second("abc", "xabcx"), 1},
      {"start", str_match_start("ab", "abc"), 1},
      {"start empty", str_match_start("", "abc"), 1},
      {"secondz empty", str_match_secondz("", "abc"), 1},
      {"outside quotes", _str_match("\"int \" int x", "int "), 11},
      {"only in quotes", _str_match("\"int \"", "int "), -1},
      {"lessy upper before lower", lessy('Z', 'a'), 1},
      {"lessy outside first", lessy('-', 'A'), 1},
      {"prefix first", iss1lesss2("ab", "abc"), 1},
      {"order", iss1lesss2("b", "Ab"), 0},
      {"heading", isafunction("<P>float sin(float a)</P>"), 1},
      {"no heading", isafunction("<P>float sin(float a) </P>"), 0},
      {"offsetaccolade nested", offsetaccolade("x{a{b}c}d", 0, 9), 7},
      {"offsetaccolade none", offsetaccolade("x}", 0, 2), -1},
      {"numbonly", numbonly("1.5"), 1},
      {"ab", ab("  -x", 'X'), 1},
      {"strlen2", strlen2("ab\ncd"), 2},
      {"delcar past the end", [] { char t[4] = "abc"; return delcar(t, 3, 7); }(), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
  char out[64];
  underscore(out, "int get_x(int a_b)", sizeof out);
  EXPECT_STREQ(out, "int get_x(int ab)");
  int s, e;
  EXPECT_STREQ(wordstrXpos("  v.x = 3", 0, 4, &s, &e), "v.");  // the word up to the column
  EXPECT_EQ(s, 2);
  EXPECT_EQ(e, 4);
  EXPECT_STREQ(wordstrX("  v.x = 3", 0, 5), "x");
  EXPECT_EQ(wordstrX("a # bc", 0, 5), nullptr);
  EXPECT_STREQ(wordstr00("switch case(x", 9), "case(x");
  EXPECT_STREQ(wordstr00("case:", 1), "case");
}

TEST_F(LanguageTest, TutorialDescriptions) {
  TempDir dir;
  char saved[VELMORA_PATH_SIZE];
  strcpy(saved, ExecutablePath);
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
  mkdir(dir.File("Tutorials").c_str(), 0700);
  auto description = [&](const char* name) -> std::string {
    for (CElement<CompletionEntry>* e = ed->functionList.First; e; e = e->next)
      if (!strcmp(e->data.name, name)) return e->data.description;
    return "<none>";
  };
  struct Case {
    const char* name;
    const char* page;  // null: no page
    const char* sqrt, *Init;
  };
  const Case cases[] = {
      {"no page", nullptr, "float sqrt(float val)", ""},
      {"shipped page", "", "Square root of val.", ""},
      {"no end line, unknown heading skipped",
       "<P>float nothere(int a)</P>\n<P><i>x</i></P>\n<P> Init(float x)</P>\n<P>\n<P><i>Sets it.</i>", "float sqrt(float val)",
       "Sets it."},
  };
  for (const Case& c : cases) {
    if (c.page && c.page[0]) {
      WriteBytes(dir.File("Tutorials/tutorial9.html"), std::vector<unsigned char>(c.page, c.page + strlen(c.page)));
    } else if (c.page) {
      WriteBytes(dir.File("Tutorials/tutorial9.html"),
                 ReadBytes(std::string(VELMORA_RESOURCES) + "/Tutorials/tutorial9.html"));
    }
    ed->Seer();
    EXPECT_EQ(ed->builtinCount, 58) << c.name;
    EXPECT_EQ(description("sqrt"), c.sqrt) << c.name;
    EXPECT_EQ(description("Init"), c.Init) << c.name;
    unlink(dir.File("Tutorials/tutorial9.html").c_str());
  }
  // Sorted by name in the completion order.
  EXPECT_STREQ(ed->functionList.First->data.name, "Blt");
  EXPECT_STREQ(ed->functionList.Last->data.name, "strparentheses");
  rmdir(dir.File("Tutorials").c_str());
  strcpy(ExecutablePath, saved);
}

TEST_F(LanguageTest, GoToDeclaration) {
  const char* text = "void helper(int a)\n{\n}\nint x;\n\n\nvoid OPEN()\n{\n  helper(2);\n}\n";
  ed->setText(text);
  ed->cursorOffset = (int)(strstr(ed->text, "helper(2)") - ed->text);
  ed->formatText();
  strcpy(ed->pickedWord, "helper");
  EXPECT_EQ(ed->Okish("helper"), 1);
  EXPECT_EQ(ed->Okish("sqrt"), 0);  // a built-in entry's name
  ed->Seer();
  EXPECT_EQ(ed->Okish("sqrt"), 0);
  ed->GotoDecl();  // only before the cursor: found by the second search
  EXPECT_EQ(ed->cursorLine, 0);
  EXPECT_EQ(ed->cursorOffset, 0);
  EXPECT_EQ(ed->firstLine, 0);
  EXPECT_EQ(ed->positionRing[0][0], (int)(strstr(ed->text, "helper(2)") - ed->text));
  strcpy(ed->pickedWord, "absent");
  ed->GotoDecl();
  EXPECT_EQ(ed->cursorOffset, 0);
}

}  // namespace
