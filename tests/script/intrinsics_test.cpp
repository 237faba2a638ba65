// The memory and string intrinsics run by scripts (answers of the string
// functions computed by python3 in make_intrinsics.py), their writes checked
// against the destination's size, and stores, copies and addresses through
// encoded operand texts.
#include <fstream>
#include <random>
#include <sstream>

#include "tests/script/run_fixture.h"

namespace run_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class Intrinsics : public ScriptRun {
 protected:
  // Loads text in the given compile mode and runs LOOP once; the emitted lines.
  std::string RunIn(const std::string& text, int mode) {
    emitted.clear();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    std::string full = text;
    full += "\nvoid OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n";
    CleanDebug();
    prog = std::make_unique<Program>();
    prog->compile_mode = uint8_t(mode);
    VirtualTextFile file;
    file.Mem(("{\n" + full + "\n}\n").c_str());
    bool ok = prog->ReadProgramFromFile(&file);
    file.Free();
    if (ok) ok = prog->Prepare(kApi, kClasses);
    if (!ok || list_debug_strings.First) {
      ADD_FAILURE() << "refused:\n" << AllMessages() << text;
      return "";
    }
    std::string out;
    RunLoop(&out);
    return Emitted();
  }
  std::string Error() const { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
  const char* GlobalText(int g) const { return prog->globals[g].text ? prog->globals[g].text : "(null)"; }
};

TEST_F(Intrinsics, StringFunctionsGiveWhatPythonComputes) {
  std::string base = std::string(VELMORA_FIXTURES) + "/script_lib/intrinsics";
  std::string text = ReadFile(base + ".script");
  std::string answers = ReadFile(base + ".answers");
  ASSERT_FALSE(text.empty());
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE}) {
    EXPECT_EQ(RunIn(text, mode), answers) << "mode " << mode;
    EXPECT_EQ(Error(), "");
  }
}

TEST_F(Intrinsics, FormatAndScanKnownAnswers) {
  const char* text =
      "char s[64];\nchar t[64];\nchar u[16];\nint n;\nint k;\nfloat x;\nvector v;\nvoid LOOP()\n{\n"
      "sprintf(s, \"%d-%c\", 12, 0);\nemits(s);\n"
      "sprintf(s, \"%.2f\", 3.14159);\nemits(s);\n"
      "v.x = 1;\nv.y = 2;\nv.z = 3;\nsprintf(s, \"%v\", v);\nemits(s);\n"
      "strcpy(t, \"x=12 y\");\nsscanf(t, \"x=%d\", n);\nemit(n);\n"
      "strcpy(t, \"ab cd\");\nsscanf(t, \"%s\", s);\nemits(s);\n"
      // Float conversions take flags, width and precision only; the rest is text.
      "sprintf(s, \"%5.1f|%x%nf\", 2.5);\nemits(s);\n"
      // Missing arguments count as 0.
      "sprintf(s, \"%d|%.1f|%s|%c|\", 7);\nemits(s);\n"
      // Escapes and the double-quoted text between them.
      "sprintf(t, \"x\\\"in\\\"y\");\nemits(t);\nstrguillemets(u, t);\nemits(u);\n"
      // A conversion without digits stores 0; %d then f reads an int and a float.
      "n = 5;\nstrcpy(t, \"ab\");\nsscanf(t, \"%d\", n);\nemit(n);\n"
      "strcpy(t, \"12.5\");\nsscanf(t, \"%df\", n, x);\nemit(n);\nemitf(x);\n"
      "strcpy(t, \"Az\");\nsscanf(t, \"%c%c\", n, k);\nemit(n);\nemit(k);\n"
      // Intrinsics as values of float and int expressions, and memset.
      "x = strlen(\"abc\") * 1.5;\nemitf(x);\nemit(strchar(\"abc\", 0));\n"
      "strcpy(u, \"zzzz\");\nmemset(u, 66, 3);\nemits(u);\n"
      "memcpy(u, \"ab\", 2);\nemits(u);\n"
      "if (strcmp(t, \"Az\") == 0)\n{\nemit(1);\n}\n"
      "}\n";
  const char* expected =
      "12-\n3.14\n(1.0000,2.0000,3.0000)\n12\nab\n  2.5|%x%nf\n7|0.0|||\nx\"in\"y\nin\n0\n12\n0.5\n65\n122\n"
      "4.5\n-1\nBBBz\nabBz\n1\n";
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE}) {
    EXPECT_EQ(RunIn(text, mode), expected) << "mode " << mode;
    EXPECT_EQ(Error(), "");
  }
}

// An argument list is split once and kept for the calls after: the same
// list in two functions reads each caller's own locals, a list whose
// argument calls back into the same list (a recursion) gets a split of its
// own, and a copy onto itself leaves the text as it was.
TEST_F(Intrinsics, KeptArgumentListsReadEachCallsOwnOperands) {
  const char* text =
      "char t[32];\nint one()\n{\nchar x[8];\nstrcpy(x, \"abc\");\nreturn strlen(x);\n}\n"
      "int two()\n{\nchar y[8];\nstrcpy(y, \"hello\");\nreturn strlen(y);\n}\n"
      "int g;\nint depth()\n{\ng = g - 1;\nif (g < 0) return 7;\nsprintf(t, \"%d|%d\", g, depth());\nreturn strlen(t);\n}\n"
      "void LOOP()\n{\nint k;\nfor (k=0;k<3;k++)\n{\nemit(one());\nemit(two());\n}\ng = 3;\nemit(depth());\nemits(t);\n"
      "strcpy(t, \"same\");\nstrcpy(t, t);\nemits(t);\nemit(strcmp(t, t));\n}\n";
  const char* expected = "3\n5\n3\n5\n3\n5\n3\n2|3\nsame\n0\n";
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
    EXPECT_EQ(RunIn(text, mode), expected) << "mode " << mode;
    EXPECT_EQ(Error(), "");
  }
}

// A call site's list is split once, but each call reads its operands as they
// are then: a text whose block was replaced since the last call, a char
// field of the record the index names now, a literal and a missing argument.
TEST_F(Intrinsics, SplitListsReadTheOperandsOfEachCall) {
  const char* text =
      "struct P\n{\nint n;\nchar name[8];\n}\nstruct P p[2];\nchar s[4];\nint k;\nvoid LOOP()\n{\n"
      "strcpy(s, \"ab\");\nstrcpy(p[1].name, \"abcdef\");\nfor (k=0;k<2;k++)\n{\n"
      "emit(strlen(s));\nif (strcmp(s, \"ab\") == 0) emit(1);\nelse emit(0);\n"
      "emit(strlen(p[k].name) + 10 * strcmp(p[1].name, \"abcdef\"));\n"
      "emit(strlen(\"xyz\") + 10 * strcmp(s));\nalloc(s, 20);\nstrcpy(s, \"0123456789\");\n}\n}\n";
  const char* expected = "2\n1\n0\n13\n10\n0\n6\n13\n";
  for (int mode : {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE}) {
    EXPECT_EQ(RunIn(text, mode), expected) << "mode " << mode;
    EXPECT_EQ(Error(), "");
  }
}

// Every write that would pass the end of its destination is refused whole,
// with the error naming the intrinsic, the function, the last byte it would
// touch (or the negative count) and the last byte there is.
TEST_F(Intrinsics, WritesBeyondTheDestinationAreRefused) {
  struct Row {
    const char* body;
    const char* error;
  } rows[] = {
      {"strcpy(s, \"abcd\");", "Overbounds (strcpy in LOOP) 4 of [0..3]"},
      {"memset(s, 65, 5);", "Overbounds (memset in LOOP) 4 of [0..3]"},
      {"n = 0 - 1;\nmemset(s, 65, n);", "Overbounds (memset in LOOP) -1 of [0..3]"},
      {"memcpy(s, t, 5);", "Overbounds (memcpy in LOOP) 4 of [0..3]"},
      {"memcpy(s, \"ab\", 4);", "Overbounds (memcpy in LOOP) 3 of [0..2]"},
      {"strncpy(s, \"ab\", 2, \"cd\", 2);", "Overbounds (strncpy in LOOP) 4 of [0..3]"},
      {"n = 0 - 1;\nstrncpy(s, \"ab\", n, \"cd\", 1);", "Overbounds (strncpy in LOOP) -1 of [0..3]"},
      {"strconcat(s, \"abcdef\", 9);", "Overbounds (strconcat in LOOP) 8 of [0..3]"},
      {"strcpyofs(s, \"abcdef\", 1);", "Overbounds (strcpyofs in LOOP) 5 of [0..3]"},
      {"sprintf(s, \"%d\", 12345);", "Overbounds (sprintf in LOOP) 5 of [0..3]"},
      {"strparentheses(s, \"(abcd)\");", "Overbounds (strparentheses in LOOP) 4 of [0..3]"},
      {"strcpy(t, \"abcdef\");\nsscanf(t, \"%s\", s);", "Overbounds (sscanf in LOOP) 6 of [0..3]"},
      {"n = 0 - 1;\nalloc(s, n);", "Overbounds (alloc in LOOP) -1 of [0..16777215]"},
  };
  for (const Row& row : rows) {
    std::string text = std::string("char s[4];\nchar t[16];\nint n;\nvoid LOOP()\n{\nstrcpy(s, \"ab\");\n") + row.body +
                       "\nemit(1);\n}\n";
    EXPECT_EQ(RunIn(text, SCRIPT_COMPILE_TREE), "") << row.body;
    EXPECT_EQ(Error(), row.error) << row.body;
    EXPECT_STREQ(GlobalText(0), "ab") << row.body;
  }
}

TEST_F(Intrinsics, FreeAllocAndOutOfRangeNumbers) {
  RunIn("char s[4];\nchar t[8];\nint n;\nvoid LOOP()\n{\nfree(s);\nn = strlen(s);\nemit(n);\nalloc(t, 20);\n"
        "strcpy(t, \"0123456789\");\nemits(t);\n}\n",
        SCRIPT_COMPILE_TREE);
  EXPECT_EQ(Emitted(), "0\n0123456789\n");
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(prog->globals[0].text, nullptr);
  EXPECT_EQ(prog->globals[0].size, 0);
  EXPECT_EQ(prog->globals[1].size, 20);
  EXPECT_EQ(prog->loop->DoXFunction(18, "()"), 0);
  EXPECT_EQ(prog->loop->DoXFunction(8, "(\"abc\""), 0);  // no closing parenthesis
  EXPECT_EQ(prog->loop->DoXFunction(8, "(\"abc\")"), 3);
}

// Stores, copies and addresses through encoded operand texts.
class NamedAccess : public Intrinsics {
 protected:
  void SetUp() override {
    Intrinsics::SetUp();
    RunIn("struct P\n{\nint n;\nfloat w;\nchar name[8];\nint k[3];\n}\nstruct P p[2];\nint i;\nfloat f;\nint t[3];\n"
          "char s[4];\nvector v;\nvoid g(int s)\n{\n}\nvoid LOOP()\n{\n}\n",
          SCRIPT_COMPILE_TREE);
    f = prog->loop;
  }
  static std::string G(int g, const std::string& rest = "") { return std::string("G") + char(128 + g) + rest; }
  static std::string F(int field) { return std::string("~") + char(128 + field); }
  int32_t* Record(int r) { return prog->globals[0].idata + r * (prog->structs[prog->globals[0].struct_type].size / 4); }
  Fonction* f = nullptr;
};

TEST_F(NamedAccess, StoresConvertAndReachFieldsAndElements) {
  f->AffectationFloat(G(1).c_str(), 2.9f);
  EXPECT_EQ(prog->globals[1].ival, 2);
  f->AffectationFloat(G(1).c_str(), -2.9f);
  EXPECT_EQ(prog->globals[1].ival, -2);
  f->AffectationInt(G(2).c_str(), 7);
  EXPECT_EQ(prog->globals[2].fval, 7.0f);
  f->AffectationInt(G(0, ":(1)" + F(0)).c_str(), 5);
  f->AffectationFloat(G(0, ":(1)" + F(1)).c_str(), 1.5f);
  f->AffectationInt(G(0, ":(1)" + F(3) + ":(2)").c_str(), 9);
  f->AffectationInt(G(3, ":((1*(1+1)))").c_str(), 4);
  f->AffectationInt(G(4, ":(1)").c_str(), 'x');
  int32_t* r1 = Record(1);
  float w;
  memcpy(&w, &r1[1], 4);
  EXPECT_EQ(r1[0], 5);
  EXPECT_EQ(w, 1.5f);
  EXPECT_EQ(r1[4 + 2], 9);
  EXPECT_EQ(prog->globals[3].idata[2], 4);
  EXPECT_EQ(prog->globals[4].text[1], 'x');
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  // The address of a char field and what may be written there.
  int capacity = 0;
  char* name = f->CharPtr(G(0, ":(1)" + F(2)).c_str(), &capacity);
  EXPECT_EQ(name, reinterpret_cast<char*>(r1 + 2));
  EXPECT_EQ(capacity, 8);
  EXPECT_TRUE(f->TypeVariableChar2("s"));  // the global, though g's parameter s is an int
  EXPECT_FALSE(f->TypeVariableChar2("i"));
  float xyz[3] = {1, 2, 3}, back[3] = {0, 0, 0};
  f->AffectationFloats(G(5).c_str(), xyz, 3);
  f->VariableFloatsRead(G(5).c_str(), back, 3);
  EXPECT_EQ(back[2], 3.0f);
}

TEST_F(NamedAccess, IndexesOutsideTheStorageFaultAndChangeNothing) {
  const std::string cases[] = {
      G(0, ":(2)" + F(0)),        // record past the last
      G(0, ":(-1)" + F(0)),       // negative record
      G(0, ":(0)" + F(3) + ":(3)"),  // sub-index past the field
      G(3, ":(3)"),               // plain array
      G(4, ":(4)"),               // char string
  };
  std::vector<char> before(size_t(prog->globals[0].size));
  memcpy(before.data(), prog->globals[0].idata, before.size());
  for (const std::string& text : cases) {
    SCRIPT_RUNTIME_ERROR = nullptr;
    f->AffectationInt(text.c_str(), 77);
    EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.") << text;
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  float xyz[3] = {1, 2, 3};
  f->AffectationFloats(G(0, ":(2)").c_str(), xyz, 3);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Indices are overpassing array boundary.");
  EXPECT_EQ(memcmp(before.data(), prog->globals[0].idata, before.size()), 0);
  EXPECT_EQ(prog->globals[3].idata[2], 0);
  EXPECT_EQ(prog->globals[4].text[3], 0);
}

// Every intrinsic on random mixes of strings, fields, numbers, literals and
// formats: nothing is read or written outside its storage (the sanitizers
// watch), and a refused write raises an error rather than being cut short.
TEST_F(NamedAccess, HostileArgumentListsStayInsideTheirStorage) {
  const std::string pieces[] = {
      G(4), G(0, ":(1)" + F(2)), G(0, ":(5)" + F(2)), G(0, ":(0)" + F(3)), G(1), G(5), G(3, ":(9)"), "0", "-1", "3",
      "7", "40", "2147483647", "-2147483648", "", "\"\"", "\"abc\"",
      "\"%d%s%c%v%f%.3f%99.99f%-5.2f%n%x%%\"", "\"\\\"q\\\" (a(b)c) [d[e]] 'z'\"", "\"%s%s%s%s%s\"",
      "\"%d%d%c%lf%df%s\"", "\"12.5 ab\\tcd 99\""};
  const int n = int(sizeof pieces / sizeof pieces[0]);
  std::mt19937 random(1);
  for (int i = 0; i < 6000; i++) {
    std::string list = "(";
    int count = 1 + int(random() % 6);
    for (int k = 0; k < count; k++) list += (k ? "," : "") + pieces[random() % n];
    list += ")";
    SCRIPT_RUNTIME_ERROR = nullptr;
    f->DoXFunction(int(random() % 19), list.c_str());
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
}

}  // namespace
}  // namespace run_test
