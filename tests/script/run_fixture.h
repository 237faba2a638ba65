// Shared set-up of the script run tests: a program read, prepared and
// compiled from a text, with an API table whose built-ins record what a
// script emits, raise run-time errors and return fixed floats.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "differential.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

namespace run_test {

// What the scripts emitted, in order, as printed by "%d" and "%.6g".
inline std::vector<std::string> emitted;
inline int calls_of_count = 0;
// Set while ScriptModes runs a program: floats are written with a leading
// '~' so that a comparison can tell them from ints.
inline bool mark_floats = false;

inline int Emit(Variable* args) {
  emitted.push_back(std::to_string(args[0].ival));
  return 0;
}
inline int EmitF(Variable* args) {
  char text[64];
  snprintf(text, sizeof text, "%s%.6g", mark_floats ? "~" : "", double(args[0].fval));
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
// A variable-list built-in: counts its calls, keeps its first two arguments,
// returns the first as an int.
inline int count_args_first = 0;
inline float count_args_second = 0;
inline int CountArgs(Variable* args) {
  ++calls_of_count;
  count_args_first = args[0].ival;
  count_args_second = args[1].fval;
  return args[0].ival;
}

// Emits how deep below OPEN, LOOP or CLOSE the calling run is.
inline int Depth(Variable*, Program* program) {
  emitted.push_back("depth " + std::to_string(program->call_depth));
  return 0;
}

inline int int_constant = 5;
inline float float_constant = 2.5f;
// An int table of the API: its elements are checked against no count.
inline int32_t api_table[16];

inline const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "FIVE", &int_constant, nullptr, nullptr, nullptr, nullptr},
    {TR_FLOAT_CONSTANT, "HALF5", nullptr, &float_constant, nullptr, nullptr, nullptr},
    {TR_ARRAY_CONSTANT, "TABLE", api_table, nullptr, nullptr, nullptr, nullptr},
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
    count_args_first = 0;
    count_args_second = 0;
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
  ::testing::AssertionResult Load(std::string text, const TranslationClass* classes = kClasses,
                                  int mode = SCRIPT_COMPILE_TREE) {
    if (text.find("void OPEN()") == std::string::npos) text += "\nvoid OPEN()\n{\n}\n";
    if (text.find("void CLOSE()") == std::string::npos) text += "\nvoid CLOSE()\n{\n}\n";
    CleanDebug();
    prog = std::make_unique<Program>();
    prog->compile_mode = uint8_t(mode);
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

// A float as text; the signs of NaN and zero are left out.
inline std::string Num(float v) {
  if (v != v) return "nan";
  if (v == 0) return "0";
  std::ostringstream s;
  s << v;
  return s.str();
}

// A float of an outcome, marked while a program is run in each mode.
inline std::string FloatText(float v) { return (mark_floats ? "~" : "") + Num(v); }

// Native code keeps intermediates at the x87 unit's precision: its floats may
// differ from the other executors' by two units in the last place of the
// largest intermediate, which the six digits of an outcome show as a relative
// 2e-5, with values below 1 measured against 1 (cancellation). Ints, errors
// and everything else agree exactly. A wider margin may be asked for.
inline ::testing::AssertionResult NativeAgrees(const std::string& native, const std::string& other,
                                               double margin = 2e-5) {
  return DifferentialAgrees(native, other, margin);
}

// The same program compiled in each mode and run alike: OPEN, then LOOP twice.
class ScriptModes : public ScriptRun {
 protected:
  ::testing::AssertionResult LoadIn(const std::string& text, int mode) { return Load(text, kClasses, mode); }

  // Everything a run leaves behind: emitted values, the globals (arrays and
  // structures word by word), and the error with its function.
  std::string Outcome() {
    std::ostringstream s;
    s << Emitted();
    for (int g = 0; g < prog->nglobals; g++) {
      const Variable& v = prog->globals[g];
      s << "G" << g << " " << v.ival << " " << FloatText(v.fval);
      if (v.idata && v.size > 0) {
        int words = v.type == VAR_STRUCT ? v.size / 4 : v.size * (v.dim2 > 0 ? v.dim2 : 1);
        for (int i = 0; i < words; i++) {
          if (v.type == VAR_FLOAT_ARRAY) s << " " << FloatText(v.fdata[i]);
          else s << " " << v.idata[i];
        }
      } else if (v.fdata && v.size > 0) {
        for (int i = 0; i < v.size; i++) s << " " << FloatText(v.fdata[i]);
      }
      s << "\n";
    }
    // Locals keep what the last run of their function left.
    for (Fonction* f = prog->functions; f; f = f->next) {
      s << (f->name ? f->name : "") << ":";
      for (int l = 0; l < f->nvars && f->vars; l++) {
        const Variable& v = f->vars[l];
        s << " " << v.ival << "/" << FloatText(v.fval);
        if (v.type == VAR_INT_ARRAY && v.idata)
          for (int i = 0; i < v.size; i++) s << "," << v.idata[i];
        if (v.type == VAR_FLOAT_ARRAY && v.fdata)
          for (int i = 0; i < v.size; i++) s << "," << FloatText(v.fdata[i]);
      }
      s << "\n";
    }
    s << "error: " << (SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "") << " in "
      << (SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : "") << "\n";
    return s.str();
  }

  // OPEN, then LOOP twice.
  std::string RunIn(const std::string& text, int mode) {
    emitted.clear();
    calls_of_count = 0;
    count_args_first = 0;
    count_args_second = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    if (!LoadIn(text, mode)) {
      ADD_FAILURE() << "refused in mode " << mode << ":\n" << AllMessages() << text;
      return "";
    }
    mark_floats = true;
    testing::internal::CaptureStdout();
    prog->open->intExecute(nullptr, nullptr);
    prog->loop->intExecute(nullptr, nullptr);
    prog->loop->intExecute(nullptr, nullptr);
    // The walk's error line names the function and the operation index.
    std::string printed = testing::internal::GetCapturedStdout();
    std::string outcome = Outcome() + printed;
    mark_floats = false;
    return outcome;
  }
};

}  // namespace run_test
