// The definitions of a program read written in one pass against the same read
// with each definition rewriting the rest of the text at once: the text, the
// messages and the program they leave are the same, on a table of cases and on
// generated scripts.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "test_rng.h"

namespace {

std::map<std::string, std::string> g_files;

char* MapLoader(const char* name, int* length) {
  auto it = g_files.find(name);
  if (it == g_files.end()) return nullptr;
  std::string t = "\r\n" + it->second;
  *length = int(t.size());
  return strdup(t.c_str());
}

// What a read leaves: the text and where the reading ended in it, the
// messages, the result, and the program's globals and functions.
struct Outcome {
  std::string text;
  int position = 0, lines = 0;
  bool ok = false;
  std::string messages, program;

  bool operator==(const Outcome& o) const {
    return text == o.text && position == o.position && lines == o.lines && ok == o.ok && messages == o.messages &&
           program == o.program;
  }
};

std::ostream& operator<<(std::ostream& out, const Outcome& o) {
  return out << "ok " << o.ok << ", position " << o.position << ", lines " << o.lines << "\n--- text\n"
             << o.text << "\n--- messages\n"
             << o.messages << "--- program\n"
             << o.program;
}

Outcome ReadScript(const std::string& script, bool each, bool viewer) {
  CleanDebug();
  SetFnDebug(nullptr);
  std::unique_ptr<Program> p(new Program());
  p->viewer_reader = viewer;
  p->replace_each_define = each;
  VirtualTextFile f;
  f.Mem(("{\n" + script + "\n}\n").c_str());
  Outcome o;
  o.ok = p->ReadProgramFromFile(&f);
  o.text.assign(f.text, size_t(f.size));
  o.position = f.position;
  o.lines = f.lines;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) o.messages += std::string(e->data) + "\n";
  for (int i = 0; i < p->nglobals; i++) {
    const Variable& v = p->globals[i];
    o.program += "global " + std::string(v.name) + " " + std::to_string(v.size) + " " + std::to_string(v.ival0) + " " +
                 (v.text ? v.text : "") + "\n";
  }
  for (Fonction* fn = p->functions; fn; fn = fn->next) {
    o.program += "function " + std::string(fn->name) + " " + std::to_string(fn->nops) + ":";
    for (int i = 0; i < fn->nops; i++)
      for (const char* t : {fn->ops[i].op1, fn->ops[i].op2, fn->ops[i].op3, fn->ops[i].op4})
        o.program += std::string(" ") + (t ? t : "");
    o.program += "\n";
  }
  f.Free();
  return o;
}

class DefineTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    methodGetDataInclude = MapLoader;
    g_files = {{"lib.h", "#define L 7\r\nint fromlib = L + A;\r\n"}, {"empty.h", ""}};
  }
  void TearDown() override {
    methodGetDataInclude = DefaultIncludeLoader;
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  }
  // The outcome of the table read, once it matches the one of each definition
  // at once.
  Outcome Same(const std::string& script, bool viewer, const std::string& name) {
    Outcome once = ReadScript(script, false, viewer);
    Outcome each = ReadScript(script, true, viewer);
    EXPECT_EQ(once, each) << name << (viewer ? " (viewer)" : "") << "\n=== script\n" << script;
    return once;
  }
};

TEST_F(DefineTableTest, SameTextAsEachDefinitionAtOnce) {
  struct Case {
    const char* name;
    const char* script;
    const char* holds;  // a text the read leaves (empty: none checked)
  };
  const Case cases[] = {
      {"a name and its uses", "#define N 10\nint a[N];\nint b = N + N_max + xN;\n", "int b = 10 + N_max + xN;"},
      {"a definition names a later one", "#define A B\n#define B 5\nint x = A;\n", "int x = 5;"},
      {"a definition names an earlier one", "#define B 5\n#define A B\nint x = A;\n", "#define A 5\r\nint x = 5;"},
      {"a chain through a value", "#define A B+C\n#define B C*2\n#define C 3\nint x = A;\n", "int x = 3*2+3;"},
      {"a redefinition", "#define A 5\n#define A 6\nint x = A;\nint y = 5;\n", "#define 5 6\r\nint x = 6;\r\nint y = 6;"},
      {"a value naming itself", "#define A A+1\nint x = A;\n", "int x = A+1;"},
      {"inside strings", "#define W 5\nstring s = \"W\";\nint x = W;\n", "string s = \"W\";\r\nint x = 5;"},
      {"a value holding a string", "#define S \"a W b\"\n#define W 9\nstring s = S;\nint w = W;\n",
       "string s = \"a W b\";\r\nint w = 9;"},
      {"in comments", "#define C 4\n// C here\nint x = C; # C there\n", "// 4 here\r\nint x = 4; # 4 there"},
      {"a commented definition", "#define A 1\n// #define A 2\nint x = A;\n", "int x = 1;"},
      {"blank lines and comments between", "#define A 1\n\n// note\n\n#define B A\nint x = B;\n", "int x = 1;"},
      {"a definition without value", "#define EMPTY\nint x EMPTY;\n", ""},
      {"without a blank after the keyword", "#defineX 3\nint x = X;\n", ""},
      {"odd quotes in the rest", "#define A 1\nint x = A;\nstring s = \"a;\n", ""},
      {"odd quotes in the value", "#define Q \"\n#define A 1\nint x = A;\n", ""},
      {"odd quotes in a comment", "#define A 1 // it's \"odd\n#define B 2\nint x = A + B;\n", ""},
      {"a name of other characters", "#define a.b 3\nint x = a.b;\n", ""},
      {"a method call", "#define K 5\nvoid f()\n{\nK.go();\nKf.go(1);\n}\n", ""},
      {"a class and its methods", "#class ball 3\n#define N 2\nvoid f()\n{\nball.move(N);\nballf.size();\n}\n", ""},
      {"a method call after a value", "#define K M.go(\n#define M 5\nvoid f()\n{\nK);\n}\n", ""},
      {"interleaved with declarations", "#define A 1\nint a = A;\n#define B A+1\nint b = B;\n#define A 9\nint c = A;\n",
       "int c = 9;"},
      {"a definition inside a function", "#define A 1\nvoid f()\n{\n#define A 2\nint x = A;\n}\nint y = A;\n", ""},
      {"an include between", "#define A 3\n#include \"lib.h\"\n#define B L\nint b = B;\n", ""},
      {"a definition of the keyword", "#define define X\n#define A 1\nint a = A;\n", ""},
      {"a definition made by a value", "#define D #define\nD Z 4\nint z = Z;\n", ""},
      {"the name last in the text", "#define A 1\nint x;\nA", ""},
      {"a structure after", "#define N 3\nstruct P\n{\nint v[N];\n}\nstruct P ps[N];\n", ""},
      {"many names", "#define A0 B1\n#define A1 B2\n#define A2 B3\n#define A3 B4\n#define A4 B5\n#define A5 B6\n"
                     "#define A6 B7\n#define A7 B8\n#define A8 B9\n#define A9 1\n#define B9 A9\nint x = A0+A1+A2+A3+A4+A5"
                     "+A6+A7+A8+A9+B1+B9;\n", ""},
      {"a value with a dot", "#define P v.x\nvector v;\nfloat f = P;\n", ""},
      {"words around", "#define A 1\nint x = A+_A+A_+A9+9A+A.+(A);\n", ""},
  };
  for (const Case& c : cases)
    for (bool viewer : {false, true}) {
      Outcome o = Same(c.script, viewer, c.name);
      if (c.holds[0] && !viewer) {
        EXPECT_NE(o.text.find(c.holds), std::string::npos) << c.name << "\n" << o;
      }
    }
}

// Past the text's cap: the definition that would pass it is refused with its
// message, and the others still act.
TEST_F(DefineTableTest, RefusalAtTheCap) {
  std::string script = "#define A " + std::string(200, 'x') + "\n#define B 1\n#define C A\nint c = B;\n";
  // The uses of A stand in comments, which the reader passes over.
  std::string line = "//";
  for (int k = 0; k < 50; k++) line += " A";
  for (int i = 0; i < VTF_MAX_TEXT / 200 / 50 + 20; i++) script += line + "\n";
  Outcome o = Same(script, false, "a text past the cap");
  EXPECT_NE(o.messages.find("[error in define]"), std::string::npos) << o.messages;
  EXPECT_NE(o.program.find("global c -1 1"), std::string::npos) << o.program;
  EXPECT_LE(o.text.size(), size_t(VTF_MAX_TEXT));
}

// Generated scripts from pieces that meet every case above: names defined
// again, names in values, strings, comments, method calls, declarations and
// functions between definitions.
std::string Piece(Rng& r, const char* const* names, int count) {
  const char* n = names[r.Below(uint32_t(count))];
  switch (r.Below(16)) {
    case 0: return std::string(n) + "+" + names[r.Below(uint32_t(count))];
    case 1: return "\"" + std::string(n) + "\"";
    case 2: return std::string(n) + ".go(";
    case 3: return std::string(n) + "f.go()";
    case 4: return std::to_string(r.Below(10));
    case 5: return r.Below(4) ? std::string(n) + "\"x\"" : "\"";
    case 6: return std::string(n) + " // " + names[r.Below(uint32_t(count))];
    case 7: return "(" + std::string(n) + ")";
    case 8: return std::string(n) + "." + names[r.Below(uint32_t(count))];
    default: return n;
  }
}

// defines: how many lines in 16 are definitions at least.
std::string Script(Rng& r, int lines, const char* const* names, int count, int defines) {
  std::string s;
  for (int i = 0; i < lines; i++) {
    const char* n = names[r.Below(uint32_t(count))];
    int kind = int(r.Below(16));
    if (kind < defines) kind = 15;
    switch (kind) {
      case 0: s += "int v" + std::to_string(i) + " = " + Piece(r, names, count) + ";\n"; break;
      case 1: s += "// " + Piece(r, names, count) + "\n"; break;
      case 2: s += "\n"; break;
      case 3: s += "void f" + std::to_string(i) + "()\n{\nint z = " + Piece(r, names, count) + ";\n" +
                   (r.Below(3) ? "" : "#define " + std::string(n) + " 3\n") + "}\n"; break;
      case 4: s += "#class " + std::string(n) + " " + std::to_string(r.Below(5)) + "\n"; break;
      case 5: s += "string t" + std::to_string(i) + " = \"" + n + "\";\n"; break;
      case 6: s += "#include \"lib.h\"\n"; break;
      case 7: s += "#define " + std::string(n) + "\n"; break;
      case 8: s += "int w" + std::to_string(i) + " = " + n + " + " + names[r.Below(uint32_t(count))] + ";\n"; break;
      default: s += "#define " + std::string(n) + " " + Piece(r, names, count) + "\n"; break;
    }
  }
  return s;
}


TEST_F(DefineTableTest, GeneratedScripts) {
  const char* const names[] = {"A", "B", "C", "Af", "N1", "x", "go", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
  Rng r{12345};
  for (int round = 0; round < 1500; round++) {
    // Few names take the search name by name, many the word by word pass.
    const int count = round % 2 ? 4 : 16;
    const bool run = round % 4 >= 2;  // long runs of definitions
    std::string script = Script(r, 4 + int(r.Below(run ? 30 : 50)), names, run ? 16 : count, run ? 12 : 0);
    Same(script, round % 3 == 0, "generated " + std::to_string(round));
    if (HasFailure()) break;
  }
  // Blocks of definitions over many names, then their uses: the word by word
  // pass.
  const char* const many[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P",
                              "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "Af", "Bf", "go", "x", "y", "z"};
  for (int round = 0; round < 300 && !HasFailure(); round++) {
    std::string script = Script(r, 10 + int(r.Below(30)), many, 32, 16);
    for (int k = 0; k < 3; k++) {
      script += "int u" + std::to_string(k) + " = ";
      for (const char* n : many) script += std::string(n) + (r.Below(2) ? "+" : "-");
      script += "0;\n";
    }
    Same(script, round % 3 == 0, "block " + std::to_string(round));
  }
}

}  // namespace
