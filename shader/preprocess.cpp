// Preprocessing of an effect text: comments out, and the four vertex calls GetPosition,
// GetNormal, GetPositionMatrix and GetNormalMatrix written out as the statements of a
// static, morphed or skinned mesh.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: strlen(), strncmp(), memcpy()

#include "shader/reader.h"

namespace {

enum {
  WORK_SIZE = 131072,  // each pass's result, terminator included
  LINE_SIZE = 1024,    // a call line and its replacement, terminator included
};

// A bounded output text; Put fails once the text would not fit with its terminator.
struct Work {
  char* text;
  size_t used;
  bool Put(const char* s, size_t n) {
    if (used + n >= WORK_SIZE) return false;
    memcpy(text + used, s, n);
    used += n;
    return true;
  }
};

bool LineEnd(char c) { return c == '\r' || c == '\n'; }

enum Call { POSITION, NORMAL, POSITION_MATRIX, NORMAL_MATRIX };

struct CallName {
  const char* name;
  size_t length;
  Call call;
};

// Longest first, so that GetPositionMatrix is not read as GetPosition.
const CallName kCalls[] = {
    {"GetPositionMatrix", 17, POSITION_MATRIX},
    {"GetNormalMatrix", 15, NORMAL_MATRIX},
    {"GetPosition", 11, POSITION},
    {"GetNormal", 9, NORMAL},
};

const char kSkinnedPosition[] =
    "%s = iWeights.xxxx*iPos*4PALETTE[iWIndices.x] + iWeights.yyyy*iPos*4PALETTE[iWIndices.y];\n";
const char kSkinnedNormal[] =
    "%s = iWeights.xxxx*iNorm*3PALETTE[iWIndices.x]  + iWeights.yyyy*iNorm*3PALETTE[iWIndices.y];\n"
    "\t%s = normalise(%s);\n";

// The statements that replace a call with destination a and matrix m; the length, or
// -1 when they do not fit the line buffer.
int Replacement(Call call, int mode, const char* a, const char* m, char* out) {
  int n = -1;
  if (mode == 1) {
    switch (call) {
      case POSITION:
        n = snprintf(out, LINE_SIZE, "%s = interpolate_base(iPos,iPos2,Interpolant);\n", a);
        break;
      case NORMAL:
        n = snprintf(out, LINE_SIZE, "%s = normal_interpolate_base(iNorm,iNorm2,Interpolant);\n\t%s = normalise(%s);\n",
                     a, a, a);
        break;
      case POSITION_MATRIX:
        n = snprintf(out, LINE_SIZE, "%s = interpolate(iPos,iPos2,Interpolant,%s);\n", a, m);
        break;
      case NORMAL_MATRIX:
        n = snprintf(out, LINE_SIZE, "%s = normal_interpolate(iNorm,iNorm2,Interpolant,%s);\n\t%s = normalise(%s);\n",
                     a, m, a, a);
        break;
    }
  } else if (mode == 2) {
    if (call == POSITION || call == POSITION_MATRIX)
      n = snprintf(out, LINE_SIZE, kSkinnedPosition, a);
    else
      n = snprintf(out, LINE_SIZE, kSkinnedNormal, a, a, a);
  } else {
    // Static meshes, and every mode without a form of its own (55 among them).
    switch (call) {
      case POSITION:
        n = snprintf(out, LINE_SIZE, "%s.xyz = iPos.xyz;\n\t%s.w=1.0;\n", a, a);
        break;
      case NORMAL:
        n = snprintf(out, LINE_SIZE, "%s.xyz = iNorm.xyz;\n\t%s.w=0.0;\n", a, a);
        break;
      case POSITION_MATRIX:
        n = snprintf(out, LINE_SIZE, "%s = iPos *4 %s;\n", a, m);
        break;
      case NORMAL_MATRIX:
        n = snprintf(out, LINE_SIZE, "%s = iNorm *3 %s;\n", a, m);
        break;
    }
  }
  return n >= 0 && n < LINE_SIZE ? n : -1;
}

enum Outcome { DONE, ILLEGAL, LINE_OVERFLOW };

// Expands the call line (without its last character) into out; *length receives the
// replacement's length.
Outcome ExpandCall(Call call, int mode, const char* line, size_t n, char* out, int* length) {
  size_t open = 0;
  while (open < n && line[open] != '(') ++open;
  if (open == n) return ILLEGAL;
  size_t close = open + 1;
  int depth = 1;
  for (; close < n; ++close) {
    if (line[close] == '(') ++depth;
    if (line[close] == ')' && --depth == 0) break;
  }
  if (close >= n || close == open + 1) return ILLEGAL;
  // The arguments fit: the call line itself is shorter than the line buffer.
  char args[LINE_SIZE];
  size_t count = close - open - 1;
  memcpy(args, line + open + 1, count);
  args[count] = 0;
  const char* m = "";
  if (call == POSITION_MATRIX || call == NORMAL_MATRIX) {
    int level = 0;
    size_t comma = 0;
    for (; comma < count; ++comma) {
      if (args[comma] == '(') ++level;
      if (args[comma] == ')') --level;
      if (args[comma] == ',' && level == 0) break;
    }
    if (comma == count) return ILLEGAL;
    args[comma] = 0;
    m = args + comma + 1;
  }
  *length = Replacement(call, mode, args, m, out);
  return *length < 0 ? LINE_OVERFLOW : DONE;
}

// Pass 1: "//" and "#" run to the line end, which stays.
bool StripComments(const char* text, Work* out) {
  size_t n = strlen(text);
  for (size_t i = 0; i < n;) {
    if (text[i] == '#' || (text[i] == '/' && i + 1 < n && text[i + 1] == '/')) {
      while (i < n && !LineEnd(text[i])) ++i;
      continue;
    }
    size_t run = i;
    while (run < n && text[run] != '#' && !(text[run] == '/' && run + 1 < n && text[run + 1] == '/')) ++run;
    if (!out->Put(text + i, run - i)) return false;
    i = run;
  }
  out->text[out->used] = 0;
  return true;
}

}  // namespace

char* DeleteCommentsAndWarps(const char* text, int deform_mode, const char** overflow) {
  if (overflow) *overflow = nullptr;
  if (!text) return nullptr;
  Work clean{static_cast<char*>(malloc(WORK_SIZE)), 0};
  Work out{static_cast<char*>(malloc(WORK_SIZE)), 0};
  char* result = nullptr;
  const char* why = nullptr;
  if (!clean.text || !out.text) {
    why = "shader text: out of memory";
  } else if (!StripComments(text, &clean)) {
    why = "shader text longer than 131071 characters";
  } else {
    const char* s = clean.text;
    size_t n = clean.used;
    bool ok = true;
    for (size_t i = 0; i < n && ok;) {
      const CallName* found = nullptr;
      for (const CallName& c : kCalls) {
        if (n - i >= c.length && !strncmp(s + i, c.name, c.length)) {
          found = &c;
          break;
        }
      }
      if (!found) {
        size_t run = i + 1;
        while (run < n && s[run] != 'G') ++run;
        ok = out.Put(s + i, run - i);
        if (!ok) why = "shader text longer than 131071 characters";
        i = run;
        continue;
      }
      size_t end = i;
      while (end < n && !LineEnd(s[end])) ++end;
      size_t line = end - i;
      if (line > LINE_SIZE - 1) {
        ok = false;
        why = "call line longer than 1023 characters";
        break;
      }
      char replaced[LINE_SIZE];
      int length = 0;
      Outcome o = ExpandCall(found->call, deform_mode, s + i, line > 0 ? line - 1 : 0, replaced, &length);
      if (o != DONE) {
        ok = false;
        if (o == LINE_OVERFLOW) why = "call line longer than 1023 characters";
        break;
      }
      ok = out.Put(replaced, static_cast<size_t>(length));
      if (!ok) why = "shader text longer than 131071 characters";
      i = end;
    }
    if (ok) {
      result = static_cast<char*>(malloc(out.used + 1));
      if (result) {
        memcpy(result, out.text, out.used);
        result[out.used] = 0;
      } else {
        why = "shader text: out of memory";
      }
    }
  }
  free(clean.text);
  free(out.text);
  if (!result && overflow) *overflow = why;
  return result;
}
