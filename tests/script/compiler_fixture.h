// Shared set-up of the compiler tests: one small program read and prepared
// with an API table of its own, and a notation for encoded texts.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace compiler_test {

inline int pi_value = 3;
inline float e_value = 2.71f;
inline int tab_values[4] = {10, 11, 12, 13};

inline int IntCall(Variable*) { return 1; }
inline float FloatCall(Variable*) { return 2.0f; }

// Entry 0 is a blank, as in the real tables (its index byte would be 0).
inline const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "PI", &pi_value, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "E", nullptr, &e_value, nullptr, nullptr, nullptr},
    {TR_ARRAY_CONSTANT, "TAB", tab_values, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "float getTime()", nullptr, nullptr, nullptr, FloatCall, nullptr},
    {TR_FUNCTION, "int vsum(...)", nullptr, nullptr, IntCall, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
inline const TranslationClass kClasses[] = {{-1, 0, nullptr}};

// Globals: g 0, gf 1, m 2 (3 x 4), a 3, pairs 4, one 5, gv 6, t 7.
// Locals of LOOP: a 0, b 1, c 2, f 3, i 4, j 5, k 6, mm 7, s 8, t 9, ft 10, v 11, h 12, mx 13.
// Functions: sq 0, three 1, named 2, getTime 3, vsum 4.
inline const char kScript[] =
    "struct Pair\n{\nint n;\nfloat w;\nint arr[4];\nchar name[8];\n}\n"
    "int g = 7;\nfloat gf;\nint m[3][4];\nint ga;\nstruct Pair pairs[2];\nstruct Pair one;\nvector gv;\nint gt[6];\n"
    "int sq(int x)\n{\nreturn x;\n}\n"
    "int three(int p, float q, int r)\n{\nreturn p;\n}\n"
    "int named(string s, vector w, float x)\n{\nreturn 1;\n}\n"
    "void LOOP()\n{\nint a;\nint b;\nint c;\nfloat f;\nint i;\nint j;\nint k;\nint mm;\nstring s;\nint t[4];\n"
    "float ft[4];\nvector v;\nhash h;\nmatrix mx;\n}\n"
    "void OPEN()\n{\n}\nvoid CLOSE()\n{\n}\n";

// Encoded text from a readable form: `n` is the index byte n + 128, {n} the raw byte n.
inline std::string Enc(const std::string& pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); i++) {
    char c = pattern[i];
    if (c == '`' || c == '{') {
      char close = c == '`' ? '`' : '}';
      size_t e = pattern.find(close, i + 1);
      int n = std::stoi(pattern.substr(i + 1, e - i - 1));
      out += char(c == '`' ? n + 128 : n);
      i = e;
    } else {
      out += c;
    }
  }
  return out;
}

// Encoded text back in the readable form, for failure messages.
inline std::string Show(const std::string& s) {
  std::string out;
  for (unsigned char c : s)
    out += c >= 128 ? "`" + std::to_string(c - 128) + "`" : c < 32 ? "{" + std::to_string(c) + "}" : std::string(1, char(c));
  return out;
}

inline std::vector<std::string> Messages() {
  std::vector<std::string> out;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) out.push_back(e->data);
  return out;
}

inline std::string AllMessages() {
  std::string s;
  for (const std::string& m : Messages()) s += m + "\n";
  return s;
}

class CompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    prog = std::make_unique<Program>();
    VirtualTextFile file;
    file.Mem((std::string("{\n") + kScript + "\n}\n").c_str());
    ASSERT_TRUE(prog->ReadProgramFromFile(&file)) << AllMessages();
    file.Free();
    ASSERT_TRUE(prog->Prepare(kApi, kClasses));
    ASSERT_EQ(Messages().size(), 0u) << AllMessages();
    // The reader refuses a local named like a global: make two by renaming.
    Rename(prog->globals[3], "a");
    Rename(prog->globals[7], "t");
    fn = prog->loop;
    ASSERT_EQ(fn->nvars, 14);
    ASSERT_EQ(prog->nglobals, 8);
  }
  void TearDown() override {
    // The encoder's texts come from the pool the function counts for itself.
    if (fn) fn->ResetTabStrings();
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
  }
  static void Rename(Variable& v, const char* name) {
    free(v.name);
    v.name = strdup(name);
  }
  Fonction* Function(const char* name) {
    for (Fonction* f = prog->functions; f; f = f->next)
      if (strcmp(f->name, name) == 0) return f;
    return nullptr;
  }
  std::unique_ptr<Program> prog;
  Fonction* fn = nullptr;
};

}  // namespace compiler_test
