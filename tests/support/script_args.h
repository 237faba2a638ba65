// Argument records of a built-in script function, built in place for tests
// that call built-ins directly: up to 12 ints, floats, texts (with the
// capacity a test gives them) and vectors or matrices with storage of their
// own (script matrices, 16 floats).
#pragma once

#include <stdio.h>
#include <string.h>

#include <string>

#include "foundation/vector.h"
#include "script/program.h"

class ScriptArgs {
 public:
  ScriptArgs() {
    for (Variable& r : v_) r.owns = 0;
  }
  ScriptArgs(const ScriptArgs&) = delete;
  ScriptArgs& operator=(const ScriptArgs&) = delete;
  ScriptArgs& I(int x) {
    v_[n_++].ival = x;
    return *this;
  }
  ScriptArgs& F(float x) {
    v_[n_++].fval = x;
    return *this;
  }
  // A text in a record of capacity bytes (at most 4,096).
  ScriptArgs& S(const char* text, int capacity = 256) {
    snprintf(text_[n_], sizeof text_[n_], "%s", text);
    v_[n_].text = text_[n_];
    v_[n_].size = capacity;
    ++n_;
    return *this;
  }
  ScriptArgs& V(float x, float y, float z) {
    const float xyz[3] = {x, y, z};
    return Data(xyz, 3);
  }
  ScriptArgs& M(const float* script) { return Data(script, 16); }
  // Room for a vector or matrix written by the call.
  ScriptArgs& Out(int floats = 16) {
    const float zero[16] = {};
    return Data(zero, floats);
  }
  float* D(int k) { return data_[k]; }
  CVector Vec(int k) const { return CVector{data_[k][0], data_[k][1], data_[k][2]}; }
  std::string Text(int k) const { return text_[k]; }
  operator Variable*() { return v_; }

 private:
  ScriptArgs& Data(const float* f, int n) {
    memcpy(data_[n_], f, sizeof(float) * n);
    v_[n_].fdata = data_[n_];
    v_[n_].size = 4 * n;
    ++n_;
    return *this;
  }
  Variable v_[12];
  float data_[12][16] = {};
  char text_[12][4097] = {};
  int n_ = 0;
};
