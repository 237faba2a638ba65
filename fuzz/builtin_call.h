// A scene program compiled for the built-in harnesses, and the arguments of
// one built-in call read from a harness's input: one byte a
// parameter of the row's signature (0 past the input's end), each decoded by
// its type: ints through the harness's decoder, floats from its table, vector
// and matrix records missing (b & 3 == 0), short (1) or whole, filled with
// multiples of a table float ((b >> 2) indexes it), texts from the harness's
// words, without room (b & 3 == 1), with 4 bytes (2) or null (3).
#pragma once

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "editor/prog/translate.h"
#include "editor/tabs/scriptedit.h"  // Required for: ClassPlayRender
#include "script/program.h"          // Required for: Program, Variable, VAR_STRUCT, VAR_STRING
#include "script/registry.h"         // Required for: TranslationVars, MAX_PARAMETERS
#include "script/virtualtextfile.h"

// The program of text, read and prepared with the editor's built-ins (a trap when it does not compile).
inline Program* BuiltinProgram(const char* text) {
  Program* p = new Program;
  VirtualTextFile file;
  file.Mem(text);
  const bool read = p->ReadProgramFromFile(&file);
  file.Free();
  if (!read || !p->Prepare(Translate, ClassPlayRender)) __builtin_trap();
  return p;
}

struct BuiltinArgKinds {
  int (*Int)(uint8_t b);
  const float* floats;
  int nFloats;
  const char* const* words;
  int nWords;
  int textRoom;  // at most sizeof BuiltinCall::texts[0]
  // Whether a float the call reads is of plain size (null: not asked).
  bool (*Plain)(float f);
};

struct BuiltinCall {
  Variable args[MAX_PARAMETERS];
  float floats[MAX_PARAMETERS][16];
  char texts[4][160];
  bool plain = true;  // every float read passed BuiltinArgKinds::Plain

  // Reads the arguments of row from data[*p ...], advancing *p.
  void Read(const TranslationVars& row, const BuiltinArgKinds& k, const uint8_t* data, size_t size, size_t* p) {
    plain = true;
    for (Variable& a : args) a = Variable{};
    const char* s = strchr(row.text, '(');
    for (int i = 0; s && *s && *s != ')' && i < MAX_PARAMETERS; i++) {
      s++;
      while (*s == ' ') s++;
      const uint8_t b = *p < size ? data[(*p)++] : 0;
      Variable& a = args[i];
      a.owns = 0;
      if (!strncmp(s, "int", 3)) {
        a.ival = k.Int(b);
      } else if (!strncmp(s, "float", 5)) {
        a.fval = k.floats[b % k.nFloats];
        plain = plain && (!k.Plain || k.Plain(a.fval));
      } else if (!strncmp(s, "vector", 6) || !strncmp(s, "matrix", 6)) {
        const float f = k.floats[(b >> 2) % k.nFloats];
        for (int c = 0; c < 16; ++c) floats[i][c] = f * float(c % 3 + 1);
        // A vector the built-in reads counts as an argument; one it writes is overwritten.
        plain = plain && (!k.Plain || k.Plain(f * 3));
        a.fdata = (b & 3) == 0 ? nullptr : floats[i];
        a.size = (b & 3) == 1 ? 8 : (s[0] == 'v' ? 12 : 64);
        a.type = VAR_STRUCT;
      } else {
        char* t = texts[i % 4];
        snprintf(t, size_t(k.textRoom), "%s", k.words[(b >> 2) % k.nWords]);
        a.text = (b & 3) == 3 ? nullptr : t;
        a.size = (b & 3) == 1 ? 0 : (b & 3) == 2 ? 4 : k.textRoom;
        a.type = VAR_STRING;
      }
      s = strchr(s, ',');
      if (!s) break;
    }
  }
};
