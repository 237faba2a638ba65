// Script readers: statements to operation kinds and operand texts, blocks and
// their closings, declarations, the top level (defines, includes, structures,
// headers) and their messages.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/globals.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "temp_dir.h"

namespace {

std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) out.push_back(e->data);
  return out;
}

std::string Join(const std::vector<std::string>& v) {
  std::string s;
  for (const std::string& x : v) s += x + "\n";
  return s;
}

// One operation as "KIND op1|op2|op3|op4" (missing texts empty), with the kind
// name without its TYPE_ prefix; an end of if shows its single flag.
std::string Describe(const OperationScaned& o) {
  std::string s = std::string(types_op[o.kind]).substr(5);
  if (o.kind == TYPE_FINCONDITION) s += o.single_statement ? "1" : "0";
  const char* t[4] = {o.op1, o.op2, o.op3, o.op4};
  bool any = false;
  for (const char* x : t) any = any || (x && x[0]);
  if (!any) return s;
  s += " ";
  for (int i = 0; i < 4; i++) s += std::string(i ? "|" : "") + (t[i] ? t[i] : "");
  return s;
}

std::vector<std::string> Ops(const Fonction* f) {
  std::vector<std::string> out;
  for (int i = 0; f && i < f->nops; i++) out.push_back(Describe(f->ops[i]));
  return out;
}

class ScriptReader : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    prog = std::make_unique<Program>();
  }
  void TearDown() override {
    prog.reset();
    methodGetDataInclude = DefaultIncludeLoader;
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  }
  // Reads a script wrapped between brace lines, as the hosts do.
  bool Read(const std::string& script) {
    VirtualTextFile f;
    f.Mem(("{\n" + script + "\n}\n").c_str());
    bool ok = prog->ReadProgramFromFile(&f);
    f.Free();
    return ok;
  }
  // Reads a function body given as its statements.
  std::vector<std::string> Body(const std::string& statements) {
    prog = std::make_unique<Program>();
    CleanDebug();
    Read(prefix + "void f()\n{\n" + statements + "\n}\n");
    Fonction* f = prog->functions;
    return Ops(f);
  }
  Fonction* Find(const char* name) {
    for (Fonction* f = prog->functions; f; f = f->next)
      if (!strcmp(f->name, name)) return f;
    return nullptr;
  }
  std::unique_ptr<Program> prog;
  std::string prefix;  // top-level text before the function of Body
};

TEST_F(ScriptReader, StatementsToOperations) {
  struct Case {
    const char* name;
    const char* body;
    std::vector<std::string> ops;
  };
  const Case cases[] = {
      {"assignment", "a = b + 1;", {"OPERATION a|=|b+1|"}},
      {"increment", "i++;", {"OPERATION i|++||"}},
      {"compound", "x[2] *= 3;", {"OPERATION x[2]|*=|3|"}},
      {"tilde produces nothing", "a ~ b;", {}},
      {"character literal", "c = 'A';", {"OPERATION c|=|65|"}},
      {"literal in string kept", "print(\"'A'\");", {"ACTION |print(\"'A'\");||"}},
      {"call", "print(1, 2);", {"ACTION |print(1, 2);||"}},
      {"call over two lines", "print(1,\n 2);", {"ACTION |print(1,\r\n 2);||"}},
      {"two statements on a line", "a=1; b=2;", {"OPERATION a|=|1|", "OPERATION b|=|2|"}},
      {"braceless if", "if (a<b) a=1;", {"CONDITION |a<b||", "OPERATION a|=|1|", "FINCONDITION1"}},
      {"braceless if on two lines", "if (a<b)\n  a=1;\nb=2;",
       {"CONDITION |a<b||", "OPERATION a|=|1|", "FINCONDITION1", "OPERATION b|=|2|"}},
      {"braced if", "if (a<b)\n{\na=1;\n}", {"CONDITION |a<b||", "OPERATION a|=|1|", "FINCONDITION0"}},
      {"if without blank", "if(a<b) a=1;", {"CONDITION |a<b||", "OPERATION a|=|1|", "FINCONDITION1"}},
      {"else after nested braceless ifs", "if (a<1)\n if (b<1)\n  x=1;\nelse\n  x=2;",
       {"CONDITION |a<1||", "CONDITION |b<1||", "OPERATION x|=|1|", "ELSE", "OPERATION x|=|2|", "FINCONDITION1",
        "FINCONDITION1"}},
      {"closing brace then else", "if (a<1)\n{\nx=1;\n} else {\nx=2;\n}",
       {"CONDITION |a<1||", "OPERATION x|=|1|", "ELSE", "OPERATION x|=|2|", "FINCONDITION0"}},
      {"braceless break", "while (a<1)\n{\nif (a<0)\n  break;\na++;\n}",
       {"WHILE |a<1||", "CONDITION |a<0||", "BREAK", "FINCONDITION1", "OPERATION a|++||", "ENDWHILE |a<1||"}},
      {"switch", "switch (x)\n{\ncase 1:\n y=1;\n break;\ncase 'B':\n y=2;\n}",
       {"SWITCH |x||", "CASE |1||", "OPERATION y|=|1|", "BREAK", "CASE |66||", "OPERATION y|=|2|", "ENDSWITCH"}},
      {"case keeps its last word", "switch(x)\n{\ncase 1 + 2:\n}", {"SWITCH |x||", "CASE |2||", "ENDSWITCH"}},
      {"for with whole step", "for (i=0; i<100; i+=10)\n{\nx=x+i;\n}",
       {"FOR +=10|i|0|i<100", "OPERATION x|=|x+i|", "NEXT |i||"}},
      {"braceless for", "for (i=0;i<3;i++) x++;", {"FOR ++|i|0|i<3", "OPERATION x|++||", "NEXT |i||"}},
      {"return", "return x + 1;", {"RETOUR ||x+1|"}},
      {"bare return", "return;", {"RETOUR"}},
      {"return with parenthesis", "return(x);", {"RETOUR ||(x)|"}},
      // Keywords are whole words: these are plain names.
      {"point is a name", "point = 3;", {"OPERATION point|=|3|"}},
      {"format is a call", "format(x);", {"ACTION |format(x);||"}},
      {"mint is a name", "mint = 1;", {"OPERATION mint|=|1|"}},
      {"iffy is a name", "iffy = 1;", {"OPERATION iffy|=|1|"}},
      {"keywords in a string", "print(\"if (x) return\");", {"ACTION |print(\"if (x) return\");||"}},
      {"comment cut", "a = 1; // b = 2;", {"OPERATION a|=|1|"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(c.body), c.ops) << c.name << "\n" << Join(Messages());
    EXPECT_TRUE(Messages().empty()) << c.name << "\n" << Join(Messages());
  }
}

TEST_F(ScriptReader, BodyErrors) {
  struct Case {
    const char* body;
    const char* message;
  };
  const Case cases[] = {
      {"else x=1;", "[no if matching else...]"},
      {"for (i=0;i<10;i=i+2) x++;", "[invalid for step...]"},
      {"for (i=0;i<10;i+=n) x++;", "[invalid for step...]"},
      {"for (i=0) x++;", "[syntax error...]"},
      {"if x<1 y=1;", "[syntax error...]"},
      {"print(1)", "[missing semicolon...]"},
      {"a = 1);", "[bracket missing ???]"},
      {"s = \"abc;", "[quote missing ???]"},
      {"x = 1 2 3 +;\nfoo bar;", "[definition syntax error...]"},
      {"struct S v", "[structure definition inside function...]"},
      {"struct S v[n];", "[error defining struct array...]"},
      {"struct S v;\nint v;", "[redefinition of variable]"},
      {"switch x;", "[bad argument...]"},
      {"x = 1;\nvoid g()", "[brace missing ???]"},
  };
  prefix = "struct S\n{\nint k;\n}\n";
  for (const Case& c : cases) {
    Body(c.body);
    std::string all = Join(Messages());
    EXPECT_NE(all.find(c.message), std::string::npos) << c.body << "\n" << all;
  }
  // Blocks nest 31 deep; the 32nd is refused.
  std::string deep;
  for (int i = 0; i < 32; i++) deep += "if (a<1)\n{\n";
  Body(deep);
  EXPECT_NE(Join(Messages()).find("[too many nested blocks...]"), std::string::npos);
  std::string ok;
  for (int i = 0; i < 31; i++) ok += "if (a<1)\n{\n";
  ok += "a=1;\n";
  for (int i = 0; i < 31; i++) ok += "}\n";
  EXPECT_EQ(Body(ok).size(), 63u);
  EXPECT_TRUE(Messages().empty()) << Join(Messages());
  // A statement of 256 characters or more.
  Body("x = " + std::string(300, '1') + ";");
  EXPECT_NE(Join(Messages()).find("[statement too long...]"), std::string::npos);
}

TEST_F(ScriptReader, LocalDeclarations) {
  ASSERT_TRUE(Read("void f()\n{\nint a[auto] = {4, 5, 6};\nint b[2*8];\nint c[2*8][2];\n"
                   "int e, g = 3, h;\nfloat fl = 2.5;\nfloat fa = 'A';\nfloat fx = g * 2;\nint k = b[2];\n"
                   "char s[8];\nchar t;\nstring u = \"hi\";\nvector v = {1, 2, 3};\nfloat mint = 1.5;\n}\n"))
      << Join(Messages());
  Fonction* f = prog->functions;
  ASSERT_NE(f, nullptr);
  struct Want {
    const char* name;
    int type, size, dim2;
  } want[] = {{"a", VAR_INT_ARRAY, 3, 1},   {"b", VAR_INT_ARRAY, 16, 1}, {"c", VAR_INT_ARRAY, 2, 2},
              {"e", VAR_INT, -1, 0},        {"g", VAR_INT, -1, 0},
              {"h", VAR_INT, -1, 0},        {"fl", VAR_FLOAT, -1, 0},    {"fa", VAR_FLOAT, -1, 0},
              {"fx", VAR_FLOAT, -1, 0},     {"k", VAR_INT, -1, 0},       {"s", VAR_STRING, 8, 0},
              {"u", VAR_STRING, 3, 0},      {"v", VAR_STRUCT, 12, 0},    {"mint", VAR_FLOAT, -1, 0}};
  ASSERT_EQ(f->nvars, int(sizeof want / sizeof want[0]));
  for (int i = 0; i < f->nvars; i++) {
    EXPECT_STREQ(f->vars[i].name, want[i].name);
    EXPECT_EQ(f->vars[i].type, want[i].type) << want[i].name;
    EXPECT_EQ(f->vars[i].size, want[i].size) << want[i].name;
    if (want[i].type == VAR_INT_ARRAY) {
      EXPECT_EQ(f->vars[i].dim2, want[i].dim2) << want[i].name;
    }
  }
  const int* init = static_cast<const int*>(f->vars[0].init_data);
  ASSERT_NE(init, nullptr);
  EXPECT_EQ(f->vars[0].init_len, 12);
  EXPECT_EQ(init[0], 4);
  EXPECT_EQ(init[2], 6);
  EXPECT_EQ(f->vars[4].ival0, 3);
  EXPECT_FLOAT_EQ(f->vars[6].fval0, 2.5f);
  EXPECT_FLOAT_EQ(f->vars[7].fval0, 65.0f);
  for (int i = 0; i < 8; i++) EXPECT_EQ(f->vars[10].text[i], 0);  // a char array starts cleared
  EXPECT_STREQ(f->vars[11].text, "hi");
  EXPECT_FLOAT_EQ(f->vars[12].fdata[2], 3.0f);
  EXPECT_EQ(Ops(f), (std::vector<std::string>{"OPERATION fx|=|g*2|", "OPERATION k|=|b[2]|"}));
}

TEST_F(ScriptReader, DeclarationErrors) {
  struct Case {
    const char* decl;
    const char* message;
  };
  const Case cases[] = {
      {"int a[auto];", "[error defining array, 'auto' needs values...]"},
      {"int a[x];", "[error defining array...]"},
      {"int a[0];", "[error defining array...]"},
      {"int a[99999999];", "[error defining array...]"},
      {"float *p;", "['float' pointer unsupported]"},
      {"int a[3] = {1, 2};", "[number of data do not match definition...]"},
      {"int a[2] = {1, 2, 3, 4};", "[wrong sized array]"},
      {"int a[2] = {1, 2, 3};", "[number of data do not match definition...]"},
      {"vector v, w = 2;", "[impossible initialisation of variable]"},
      {"int a;\nint a;", "[redefinition of variable]"},
      {"int q;", "[redefinition of variable (conflict)]"},
      {"string s;\nstring t = 5;", "[problem in initialisation...]"},
  };
  for (const Case& c : cases) {
    prog = std::make_unique<Program>();
    CleanDebug();
    Read(std::string("int q;\nvoid f()\n{\n") + c.decl + "\n}\n");
    std::string all = Join(Messages());
    EXPECT_NE(all.find(c.message), std::string::npos) << c.decl << "\n" << all;
    Fonction* f = prog->functions;
    ASSERT_NE(f, nullptr) << c.decl;
    for (int i = 0; i < f->nvars; i++)
      if (f->vars[i].type == VAR_INT_ARRAY && f->vars[i].init_data) {
        EXPECT_LE(f->vars[i].init_len, f->vars[i].size * 4);
      }
  }
}

TEST_F(ScriptReader, GlobalsAndDefines) {
  ASSERT_TRUE(Read("#define N 10\nint a[N];\nint b[N + 2];\nint LEN = 4;\nint N_max;\nfloat g[3] = {1.5, 2*3, 7/2};\n"
                   "int c[2] = {1, 2};\nvector v = {1, 2, 3};\nint i = 'A';\n#define M 20\nint m[M];\n"))
      << Join(Messages());
  struct Want {
    const char* name;
    int size;
  } want[] = {{"a", 10}, {"b", 12}, {"LEN", -1}, {"N_max", -1}, {"g", 3}, {"c", 2}, {"v", 12}, {"i", -1}, {"m", 20}};
  ASSERT_EQ(prog->nglobals, 9);
  for (int i = 0; i < 9; i++) {
    EXPECT_STREQ(prog->globals[i].name, want[i].name);
    EXPECT_EQ(prog->globals[i].size, want[i].size) << want[i].name;
  }
  EXPECT_FLOAT_EQ(prog->globals[4].fdata[1], 6.0f);
  EXPECT_FLOAT_EQ(prog->globals[4].fdata[2], 3.5f);
  EXPECT_EQ(prog->globals[7].ival0, 65);
  // A definition after a declaration does not change it.
  prog = std::make_unique<Program>();
  ASSERT_TRUE(Read("int a[N];\n#define N 10\n") == false);
  CleanDebug();
  // A define without a value reports and replaces with nothing.
  prog = std::make_unique<Program>();
  Read("#define EMPTY\nint x EMPTY;\n");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"In line 0, In function main code, \"\" -> [error in define]"}));
  EXPECT_EQ(prog->nglobals, 1);
}

TEST_F(ScriptReader, ContinuationErrorsMoveOn) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"float f[3] = {5, 2*3,oops\n{\n}\nint after;", "[missing semi-colon or erronous array content definition]"},
      {"void g()\n{\nint a[3] = {1,\nx};\nint after;\n}\n", "[missing semi-colon or erronous array content definition]"},
      {"string s = \"a\"\nnope;\nint after;", "[missing semi-colon or erronous string content definition]"},
  };
  for (const Case& c : cases) {
    prog = std::make_unique<Program>();
    CleanDebug();
    EXPECT_FALSE(Read(c.script));
    EXPECT_NE(Join(Messages()).find(c.message), std::string::npos) << c.script << "\n" << Join(Messages());
  }
}

TEST_F(ScriptReader, StructuresAndHeaders) {
  ASSERT_TRUE(Read("struct Point\n{\nfloat x;\nfloat y;\n}\nstruct Point pts[3];\nstruct vector v;\n"
                   "parallel worker()\n{\n}\nint calc(int a, float b)\n{\nreturn a;\n}\nvoid OPEN(int z)\n{\n}\n"))
      << Join(Messages());
  EXPECT_EQ(prog->nstructs, 5);
  EXPECT_STREQ(prog->structs[4].name, "Point");
  ASSERT_EQ(prog->nglobals, 2);
  EXPECT_EQ(prog->globals[0].struct_type, 4);
  EXPECT_EQ(prog->globals[0].init_len, 3);
  EXPECT_EQ(prog->globals[0].size, 24);
  Fonction* w = Find("worker");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parallel, 1);
  EXPECT_EQ(w->return_type, 0);
  Fonction* c = Find("calc");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->nparams, 2);
  EXPECT_EQ(c->returns_value, 1);
  EXPECT_EQ(c->return_type, 1);
  ASSERT_NE(prog->open, nullptr);
  EXPECT_EQ(prog->open->nparams, 0);
  EXPECT_EQ(prog->nfunctions, 2);

  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"Point f()\n{\n}\n", "[error definition function...]"},
      {"struct vector arr[0];", "[error defining struct array...]"},
      {"struct vector a;\nstruct vector a;", "[redefinition of global variable]"},
      {"parallel p(int a)\n{\n}\n", "[parallels can not have parameters...]"},
      {"x y z", "[definition syntax error...]"},
      {"int s = sizeof x;", "[you can not use 'sizeof' here...]"},
      {"void g(long a)\n{\n}\n", "[error defining function...]"},
  };
  for (const Case& k : cases) {
    prog = std::make_unique<Program>();
    CleanDebug();
    EXPECT_FALSE(Read(k.script)) << k.script;
    std::string all = Join(Messages());
    EXPECT_NE(all.find(k.message), std::string::npos) << k.script << "\n" << all;
  }
}

TEST_F(ScriptReader, StructureTableIsBounded) {
  std::string s;
  for (int i = 0; i < 61; i++) s += "struct S" + std::to_string(i) + "\n{\nint a;\n}\n";
  s += "int after;\n";
  EXPECT_FALSE(Read(s));
  EXPECT_EQ(prog->nstructs, MAX_STRUCTURES);
  EXPECT_EQ(prog->nglobals, 1);
  EXPECT_NE(Join(Messages()).find("too many structures..."), std::string::npos);
}

std::map<std::string, std::string> g_files;

char* MapLoader(const char* name, int* length) {
  if (!strcmp(name, "big.h")) {
    // A text that would take the script past its cap.
    char* big = static_cast<char*>(malloc(MAX_SCRIPT_TEXT + 1));
    memset(big, ' ', MAX_SCRIPT_TEXT);
    big[MAX_SCRIPT_TEXT] = 0;
    *length = MAX_SCRIPT_TEXT;
    return big;
  }
  auto it = g_files.find(name);
  if (it == g_files.end()) return nullptr;
  std::string t = "\r\n" + it->second;
  *length = int(t.size());
  return strdup(t.c_str());
}

TEST_F(ScriptReader, Includes) {
  methodGetDataInclude = MapLoader;
  g_files = {{"lib.h", "int fromlib;\r\nint two;\r\n"}, {"self.h", "#include \"self.h\"\r\n"}};
  EXPECT_FALSE(Read("#include \"lib.h\"\nint after;\nx y;"));
  ASSERT_EQ(prog->nglobals, 3);
  EXPECT_STREQ(prog->globals[0].name, "fromlib");
  EXPECT_STREQ(prog->globals[2].name, "after");
  // The message of the line after the include counts the included lines.
  EXPECT_EQ(Messages(), (std::vector<std::string>{"In line 5, \"x y;\" -> [definition syntax error...]"}));

  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"#include \"missing.h\"", "\"missing.h\" -> [Error include file]"},
      {"#include \"self.h\"", "\"self.h\" -> [Error include file]"},
      {"#include \"big.h\"", "\"big.h\" -> [Error include file]"},
  };
  for (const Case& c : cases) {
    prog = std::make_unique<Program>();
    CleanDebug();
    EXPECT_FALSE(Read(c.script));
    EXPECT_NE(Join(Messages()).find(c.message), std::string::npos) << Join(Messages());
  }
  // An include whose text leaves an odd number of quotes is not expanded and
  // its line is not read again.
  prog = std::make_unique<Program>();
  CleanDebug();
  Read("#include \"lib.h\"\n// it's \"odd\nint z;");
  EXPECT_EQ(prog->nglobals, 1);
  EXPECT_EQ(prog->FindGlobal("z"), 0);
}

TEST_F(ScriptReader, ViewerReaderKnowsOnlyDefines) {
  methodGetDataInclude = MapLoader;
  g_files = {{"lib.h", "int fromlib;\r\n"}};
  struct Case {
    int viewer;
    int globals;
    const char* call;
  } cases[] = {{0, 2, "ACTION |secondarySceneExecuteMethod(5,\"go\");||"}, {1, 1, "ACTION |5.go();||"}};
  for (const Case& c : cases) {
    prog = std::make_unique<Program>();
    prog->viewer_reader = uint8_t(c.viewer);
    CleanDebug();
    Read("#include \"lib.h\"\n#define K 5\nint k = K;\nvoid f()\n{\nK.go();\n}\n");
    EXPECT_EQ(prog->nglobals, c.globals) << c.viewer;
    EXPECT_EQ(prog->globals[c.globals - 1].ival0, 5);
    EXPECT_EQ(Ops(prog->functions), std::vector<std::string>{c.call}) << c.viewer;
  }
}

TEST_F(ScriptReader, DefaultIncludeLoaderReadsBesideTheScene) {
  TempDir dir;
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  FILE* f = fopen((dir.path + "/inc.h").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("string s = $a$;\r\nint n = '$';\r\n", f);
  fclose(f);
  ASSERT_TRUE(Read("#include \"inc.h\"\nint after;")) << Join(Messages());
  ASSERT_EQ(prog->nglobals, 3);
  EXPECT_STREQ(prog->globals[0].text, "a");
  EXPECT_EQ(prog->globals[1].ival0, '$');
  int length = 0;
  EXPECT_EQ(DefaultIncludeLoader("missing.h", &length), nullptr);
  current_path[0] = 0;
}

// The default loader takes regular files under the script's folder alone.
TEST_F(ScriptReader, DefaultIncludeLoaderStaysInTheFolder) {
  TempDir dir, outside;
  auto write = [](const std::string& path) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("int x;\r\n", f);
    fclose(f);
  };
  ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0700), 0);
  write(dir.File("a.h"));
  write(dir.File("sub/b.h"));
  write(outside.File("c.h"));
  ASSERT_EQ(symlink(outside.File("c.h").c_str(), dir.File("link.h").c_str()), 0);
  ASSERT_EQ(symlink(outside.path.c_str(), dir.File("away").c_str()), 0);
  ASSERT_EQ(mkfifo(dir.File("pipe.h").c_str(), 0600), 0);
  snprintf(current_path, sizeof current_path, "%s", dir.path.c_str());
  const std::string up = "../" + outside.path.substr(outside.path.rfind('/') + 1) + "/c.h";
  struct Case {
    std::string name;
    bool read;
  } cases[] = {
      {"a.h", true},          {"sub/b.h", true},        {"./sub//b.h", true},    {"sub\\b.h", true},
      {up, false},            {"sub/../a.h", false},    {"..\\a.h", false},     {dir.File("a.h"), false},
      {"", false},            {"sub", false},           {"sub/", false},         {"link.h", false},
      {"away/c.h", false},    {"pipe.h", false},        {"missing.h", false},
  };
  for (const Case& c : cases) {
    int length = 0;
    char* text = DefaultIncludeLoader(c.name.c_str(), &length);
    EXPECT_EQ(text != nullptr, c.read) << c.name;
    if (text) {
      EXPECT_STREQ(text, "\r\nint x;\r\n") << c.name;
    }
    free(text);
  }
  unlink(dir.File("link.h").c_str());
  unlink(dir.File("away").c_str());
  unlink(dir.File("pipe.h").c_str());
  unlink(dir.File("sub/b.h").c_str());
  rmdir(dir.File("sub").c_str());
  current_path[0] = 0;
}

TEST_F(ScriptReader, ReadingStopsAtTheProgramEnd) {
  EXPECT_TRUE(Read(""));
  VirtualTextFile f;
  f.Mem("int ignored;\nno brace at all\n");
  EXPECT_TRUE(prog->ReadProgramFromFile(&f));
  EXPECT_EQ(prog->nglobals, 0);
  f.Free();
  f.Mem("int before;\n{\nint inside;\n}\nint afterwards;\n");
  EXPECT_TRUE(prog->ReadProgramFromFile(&f));
  EXPECT_EQ(prog->nglobals, 1);
  EXPECT_STREQ(prog->globals[0].name, "inside");
  f.Free();
}

}  // namespace
