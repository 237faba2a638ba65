// Records of the script API tables: one entry of a table of constants and
// built-in functions, and the class table entries handed beside it.
#pragma once

#include <stdint.h>

struct Variable;
class Program;

// Kinds of TranslationVars entries.
enum {
  TR_INT_CONSTANT = 1,
  TR_FLOAT_CONSTANT = 2,
  TR_ARRAY_CONSTANT = 4,
  TR_FUNCTION = 5,
  TR_END = -1,
};

typedef int (*TRIntFunction)(Variable* args);
typedef float (*TRFloatFunction)(Variable* args);
typedef int (*TRProgramFunction)(Variable* args, Program* program);

// A table holds its constants up to the first TR_END entry and its built-in
// functions after it, up to the next one.
struct TranslationVars {
  int kind;
  const char* text;  // constant name, or a built-in's signature "int f(float a)"
  int* int_ptr;      // kind 4: the int array
  float* float_ptr;  // kind 4: the float array
  TRIntFunction int_function;
  TRFloatFunction float_function;
  TRProgramFunction program_function;
};

// The entries of a table's variable section, before its first end mark (0 for
// no table).
inline int ApiCount(const TranslationVars* api) {
  int n = 0;
  if (api)
    while (api[n].kind != TR_END) n++;
  return n;
}

// 16 bytes; a table ends at the entry whose id is -1.
struct TranslationClass {
  int32_t id;
  int32_t reserved;
  const char* name;
};

// True when an entry before the first end mark is named exactly name.
bool TRconstants(const TranslationVars* table, const char* name);
