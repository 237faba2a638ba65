// One built-in call of an extremes test: every argument at its default but
// argument `at`, which takes extreme `which` of its kind ('i', 'f', 'v', 'm'
// or 's', as SignatureTypes reads them): an int of the given list, NaN or an
// infinity, a vector or matrix record without data, short or a literal's, a
// text that is a literal's, without room or null.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "script/program.h"
#include "script/registry.h"
#include "script/translation.h"
#include "signature_bits.h"

struct ExtremeCall {
  Variable args[MAX_PARAMETERS];
  float floats[MAX_PARAMETERS][16];
  char texts[MAX_PARAMETERS][64];

  // False when the kind has no extreme `which`.
  bool Fill(const std::string& types, int at, int which, const std::vector<int>& ints) {
    for (size_t i = 0; i < types.size(); i++) {
      Variable& a = args[i];
      a.owns = 0;
      const bool x = int(i) == at;
      switch (types[i]) {
        case 'i':
          if (x && which >= int(ints.size())) return false;
          a.ival = x ? ints[size_t(which)] : 0;
          break;
        case 'f': {
          const float extremes[] = {NAN, INFINITY, -INFINITY};
          if (x && which >= 3) return false;
          a.fval = x ? extremes[which] : 0.5f;
          break;
        }
        case 'v':
        case 'm':
          if (x && which >= 3) return false;
          for (int k = 0; k < 16; k++) floats[i][k] = k % 5 == 0 ? 1.0f : 0.25f * float(k);
          a.type = VAR_STRUCT;
          a.fdata = x && which == 0 ? nullptr : floats[i];
          a.size = types[i] == 'v' ? 12 : 64;
          if (x && which == 1) a.size -= 4;
          a.literal = x && which == 2;
          break;
        default:
          if (x && which >= 3) return false;
          snprintf(texts[i], sizeof texts[i], "start");
          a.type = VAR_STRING;
          a.text = x && which == 2 ? nullptr : texts[i];
          a.size = x && which == 1 ? 0 : int(sizeof texts[i]);
          a.literal = x && which == 0;
          break;
      }
    }
    return true;
  }
  // The bits of the records a refusal must leave as they were.
  std::vector<uint32_t> Records(const std::string& types) const {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < types.size(); i++) {
      if (types[i] == 'v' || types[i] == 'm')
        for (int k = 0; k < 16; k++) PutBits(&out, floats[i][k]);
      if (types[i] == 's')
        for (char c : texts[i]) out.push_back(uint32_t((unsigned char)c));
    }
    return out;
  }
};

// Calls row with each argument in turn at each of its extremes, each call on a
// scene fresh from build; a call that refuses must name row's function and
// leave state() and its records as they were. Counts the calls and refusals.
template <class Build, class State>
void SweepExtremes(const TranslationVars& row, const std::vector<int>& ints, Program* program, Build build,
                   State state, int* calls, int* refusals) {
  const std::string text = row.text;
  const std::string name = text.substr(text.find(' ') + 1, text.find('(') - text.find(' ') - 1);
  const std::string types = SignatureTypes(row.text, true);
  for (int at = 0; at < int(types.size()); at++)
    for (int which = 0;; which++) {
      ExtremeCall c;
      if (!c.Fill(types, at, which, ints)) break;
      build();
      const std::vector<uint32_t> before = state(), records = c.Records(types);
      if (row.int_function)
        row.int_function(c.args);
      else if (row.float_function)
        row.float_function(c.args);
      else
        row.program_function(c.args, program);
      ++*calls;
      if (!SCRIPT_RUNTIME_ERROR) continue;
      ++*refusals;
      const std::string what = text + " argument " + std::to_string(at) + " extreme " + std::to_string(which) +
                               ": " + SCRIPT_RUNTIME_ERROR;
      EXPECT_EQ(std::string(SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""), name) << what;
      EXPECT_TRUE(state() == before) << what << " changed the state";
      EXPECT_TRUE(c.Records(types) == records) << what << " wrote into its records";
    }
}
