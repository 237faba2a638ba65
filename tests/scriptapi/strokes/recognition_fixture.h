// The recognition tests' calling function: two global vector arrays "st" and
// "en" (and a local pair "lst"/"len" when asked) holding the stroke, the
// recognition state reset before and after each case.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "script/execute.h"  // Required for: function_in_execution
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/refuse.h"
#include "scriptapi/strokes/characters.h"
#include "scriptapi/strokes/segments.h"
#include "scriptapi/strokes/shapes.h"
#include "stroke_lines.h"

namespace recg_test {

class Recognition : public ::testing::Test {
 protected:
  static constexpr int kRoom = 300;
  Fonction f;
  Variable globals[3], locals[2];
  float data[5][3 * kRoom] = {};
  Fonction* kept = nullptr;
  bool keptProba = true;

  void SetUp() override {
    kept = function_in_execution;
    keptProba = proba_nominal_active;
    const char* names[5] = {"st", "en", "flat", "lst", "len"};
    Variable* records[5] = {&globals[0], &globals[1], &globals[2], &locals[0], &locals[1]};
    for (int k = 0; k < 5; ++k) {
      Variable& v = *records[k];
      v.name = const_cast<char*>(names[k]);
      v.type = k == 2 ? VAR_FLOAT_ARRAY : VAR_STRUCT;
      v.struct_type = k == 2 ? -1 : STRUCT_VECTOR;
      v.fdata = data[k];
      v.size = k == 2 ? 3 * kRoom : 12 * kRoom;
      v.owns = 0;
    }
    f.globals = globals;
    f.nglobals = 3;
    f.vars = locals;
    f.nvars = 0;
    function_in_execution = &f;
    Clear();
  }
  void TearDown() override {
    Clear();
    proba_nominal_active = keptProba;
    function_in_execution = kept;
    f.globals = nullptr, f.nglobals = 0;
    f.vars = nullptr, f.nvars = 0;
    for (Variable& v : globals) v.name = nullptr, v.fdata = nullptr;
    for (Variable& v : locals) v.name = nullptr, v.fdata = nullptr;
  }
  void Clear() {
    RecgReset();
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
    ScriptMarkScriptThread(false);
  }
  // The stroke into arrays k and k + 1 (0: st/en, 3: lst/len), each sized count vectors.
  void Put(const Stroke& s, int k = 0, int count = kRoom) {
    for (int j = 0; j < 2; ++j) {
      const std::vector<CVector>& p = j == 0 ? s.starts : s.ends;
      float* d = data[k + j];
      for (size_t i = 0; i < p.size(); ++i) d[3 * i] = p[i].x, d[3 * i + 1] = p[i].y, d[3 * i + 2] = p[i].z;
      Variable& v = k == 0 ? globals[j] : locals[j];
      v.size = 12 * count;
    }
  }
};

}  // namespace recg_test
