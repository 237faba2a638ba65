// Shared set-up of the script run tests: a program read, prepared and
// compiled from a text, with an API table whose built-ins record what a
// script emits, raise run-time errors and return fixed floats.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace run_test {

// What the scripts emitted, in order, as printed by "%d" and "%.6g".
inline std::vector<std::string> emitted;
inline int calls_of_count = 0;

inline int Emit(Variable* args) {
  emitted.push_back(std::to_string(args[0].ival));
  return 0;
}
inline int EmitF(Variable* args) {
  char text[64];
  snprintf(text, sizeof text, "%.6g", double(args[0].fval));
  emitted.push_back(text);
  return 0;
}
inline int EmitS(Variable* args) {
  emitted.push_back(args[0].text ? args[0].text : "(null)");
  return 0;
}
inline int Fail(Variable*) {
  ScriptRuntimeError("Faces index error.");
  return -1;
}
inline float Float29(Variable* args) { return args[0].ival < 0 ? -2.9f : 2.9f; }
inline int Count(Variable*) { return ++calls_of_count; }
// A variable-list built-in: counts its calls, returns its first int argument.
inline int CountArgs(Variable* args) {
  ++calls_of_count;
  return args[0].ival;
}

// Emits how deep below OPEN, LOOP or CLOSE the calling run is.
inline int Depth(Variable*, Program* program) {
  emitted.push_back("depth " + std::to_string(program->call_depth));
  return 0;
}

inline int int_constant = 5;
inline float float_constant = 2.5f;

inline const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "FIVE", &int_constant, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "HALF5", nullptr, &float_constant, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int emit(int v)", nullptr, nullptr, Emit, nullptr, nullptr},
    {TR_FUNCTION, "int emitf(float v)", nullptr, nullptr, EmitF, nullptr, nullptr},
    {TR_FUNCTION, "int emits(string s)", nullptr, nullptr, EmitS, nullptr, nullptr},
    {TR_FUNCTION, "int fail()", nullptr, nullptr, Fail, nullptr, nullptr},
    {TR_FUNCTION, "float frac29(int sign)", nullptr, nullptr, nullptr, Float29, nullptr},
    {TR_FUNCTION, "int count()", nullptr, nullptr, Count, nullptr, nullptr},
    {TR_FUNCTION, "int countargs(...)", nullptr, nullptr, CountArgs, nullptr, nullptr},
    {TR_FUNCTION, "int depth()", nullptr, nullptr, nullptr, nullptr, Depth},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
inline const TranslationClass kClasses[] = {{-1, 0, nullptr}};

inline std::string AllMessages() {
  std::string s;
  for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) s += std::string(e->data) + "\n";
  return s;
}

class ScriptRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ActiveDebug(DEBUG_LIST);
    SetDebugFileName("");
    emitted.clear();
    calls_of_count = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  }
  void TearDown() override {
    prog.reset();
    ActiveDebug(DEBUG_OFF);
    CleanDebug();
    SetFnDebug(nullptr);
    SCRIPT_RUNTIME_ERROR = nullptr;
  }
  // Reads, prepares and compiles a program (OPEN and CLOSE are added when the
  // text has none); false, with the messages, when it is refused.
  ::testing::AssertionResult Load(std::string text, const TranslationClass* classes = kClasses) {
    if (text.find("void OPEN()") == std::string::npos) text += "\nvoid OPEN()\n{\n}\n";
    if (text.find("void CLOSE()") == std::string::npos) text += "\nvoid CLOSE()\n{\n}\n";
    CleanDebug();
    prog = std::make_unique<Program>();
    VirtualTextFile file;
    file.Mem((std::string("{\n") + text + "\n}\n").c_str());
    bool ok = prog->ReadProgramFromFile(&file);
    file.Free();
    if (ok) ok = prog->Prepare(kApi, classes);
    if (!ok || list_debug_strings.First) return ::testing::AssertionFailure() << AllMessages();
    return ::testing::AssertionSuccess();
  }
  Fonction* Function(const char* name) {
    for (Fonction* f = prog->functions; f; f = f->next)
      if (f->name && strcmp(f->name, name) == 0) return f;
    if (prog->loop && strcmp(name, "LOOP") == 0) return prog->loop;
    return nullptr;
  }
  // Runs LOOP once; what it printed on standard output in *out.
  int RunLoop(std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    int r = prog->loop->intExecute(nullptr, nullptr);
    std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return r;
  }
  std::string Emitted() const {
    std::string s;
    for (const std::string& e : emitted) s += e + "\n";
    return s;
  }
  std::unique_ptr<Program> prog;
};

}  // namespace run_test
