// The [RENDER_STATE] section of an effect text: keyword and value pairs read into the
// render-state record RS, texture names bound to samplers, and the default blend.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strcmp(), strstr(), strlen(), memcpy()

#include "foundation/text.h"
#include "shader/reader.h"
#include "shader/renderstate.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

char s_tmp_error[257];

namespace {

enum { WORD_SIZE = 257 };

// The next word at *pos with its blanks removed (folded to upper case when asked);
// false at the end of the text. *before receives the position before it.
bool NextWord(const char* text, int* pos, char* word, int* before, bool fold) {
  *before = *pos;
  char* w = str_parse(text, pos);
  if (!w) return false;
  str_clean(w);
  if (fold) str_upcase(w);
  memcpy(word, w, strlen(w) + 1);
  return true;
}

struct Reading {
  const char* text;
  int* pos;
  int ok = 1;
  void Reject(const char* word) {
    if (ok) str_copy(s_tmp_error, sizeof s_tmp_error, word);
    ok = 0;
  }
  // The value word of a pair; false (the pair rejected on its keyword) when the text
  // ends or a heading follows, which is left for the section reader.
  bool Value(const char* keyword, char* value, bool fold) {
    int before = 0;
    bool got;
    while ((got = NextWord(text, pos, value, &before, fold)) && !value[0]) {
    }
    if (!got || value[0] == '[') {
      if (got) *pos = before;
      Reject(keyword);
      return false;
    }
    return true;
  }
};

// TEXTURE[n] or TEXTUREVS[n]: the sampler index 0 to 15, or -1.
int SamplerIndex(const char* keyword, const char* prefix) {
  char expected[32];
  for (int n = 0; n < 16; ++n) {
    snprintf(expected, sizeof expected, "%s[%d]", prefix, n);
    if (!strcmp(keyword, expected)) return n;
  }
  return -1;
}

char* CopyName(const char* s) {
  size_t n = strlen(s);
  char* c = static_cast<char*>(malloc(n + 1));
  if (c) memcpy(c, s, n + 1);
  return c;
}

}  // namespace

int str_get_RS(const char* text, int* pos, CVertexProgram* program) {
  s_tmp_error[0] = 0;
  Reading r{text, pos};
  char keyword[WORD_SIZE], value[WORD_SIZE];
  int before = 0;
  while (NextWord(text, pos, keyword, &before, true)) {
    if (!keyword[0]) continue;
    if (keyword[0] == '[') {
      *pos = before;
      break;
    }
    bool vertex = strstr(keyword, "TEXTUREVS[") != nullptr;
    if (vertex || strstr(keyword, "TEXTURE[")) {
      int n = SamplerIndex(keyword, vertex ? "TEXTUREVS" : "TEXTURE");
      if (n < 0) {
        r.Reject(keyword);
        continue;
      }
      if (!r.Value(keyword, value, false)) continue;
      char** names = vertex ? program->vs_texture_names : program->texture_names;
      int found = -1;
      for (int i = 0; i < CVertexProgram::MAX_TEXTURES; ++i)
        if (names[i] && !strcmp(names[i], value)) found = i;
      if (found < 0) {
        r.Reject(value);
        continue;
      }
      char*& slot = RS.textures[(vertex ? 16 : 0) + n];
      free(slot);
      slot = CopyName(names[found]);
      continue;
    }
    const RSKeyword* row = nullptr;
    for (const RSKeyword* k = vars; k->name && !row; ++k)
      if (!strcmp(k->name, keyword)) row = k;
    if (!row) {
      r.Reject(keyword);
      continue;
    }
    if (!r.Value(keyword, value, true)) continue;
    int code = str_int_value(value);
    if (code == -1) {
      r.Reject(value);
      continue;
    }
    *row->state = code;
  }
  if (RS.alpha_blend != RS_UNDEFINED && RS.src_blend == RS_UNDEFINED) {
    RS.src_blend = 519;  // SRCALPHA
    RS.dst_blend = 520;  // INVSRCALPHA
  }
  return r.ok;
}
