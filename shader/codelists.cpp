// Code lists: appending generated lines (with the statement terminator where the
// target wants one), bounded line building, and the failure mark of a statement.
#include <stdarg.h>  // Required for: va_list, va_start(), va_end()
#include <stdio.h>   // Required for: vsnprintf()
#include <string.h>  // Required for: strlen(), strstr(), strncmp(), strchr(), memmove()

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

// A head line of OpenGL text: if, for or while with nothing after the parenthesis
// closing its condition, "else" alone, or a brace line.
bool ControlLine(const char* s) {
  while (*s == ' ') ++s;
  if (!strncmp(s, "[loop] ", 7)) s += 7;
  if (!strcmp(s, "{") || !strcmp(s, "}") || !strcmp(s, "else")) return true;
  const char* rest = nullptr;
  if (!strncmp(s, "if", 2)) rest = s + 2;
  else if (!strncmp(s, "for", 3)) rest = s + 3;
  else if (!strncmp(s, "while", 5)) rest = s + 5;
  if (!rest) return false;
  while (*rest == ' ') ++rest;
  if (*rest != '(') return false;
  int close = str_close_paren(rest, 0);
  if (close < 0) return false;
  for (const char* c = rest + close + 1; *c; ++c)
    if (*c != ' ') return false;
  return true;
}

namespace {

bool Component(char c) { return c == 'x' || c == 'y' || c == 'z' || c == 'w'; }

// ARB instructions take one or four swizzle letters on a source; two or three letters
// read as Direct3D reads them, the last one repeated (iTexture0.xy is iTexture0.xyyy).
void WidenArbSwizzles(char* text, size_t size) {
  const char* p = text;
  while ((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_') ++p;
  if (p == text || *p != ' ' || strchr(text, '=')) return;
  char* comma = strchr(text, ',');
  while (comma) {
    char* end = comma + 1;
    int depth = 0;
    while (*end && !(depth == 0 && (*end == ',' || *end == ';'))) {
      if (*end == '[' || *end == '{') ++depth;
      if (*end == ']' || *end == '}') --depth;
      ++end;
    }
    char* dot = end;
    while (dot > comma && *dot != '.') --dot;
    int letters = static_cast<int>(end - dot - 1);
    bool swizzle = *dot == '.' && (letters == 2 || letters == 3);
    for (int i = 1; swizzle && i <= letters; ++i) swizzle = Component(dot[i]);
    if (swizzle) {
      int grow = 4 - letters;
      size_t n = strlen(text);
      if (n + static_cast<size_t>(grow) + 1 > size) return;
      memmove(end + grow, end, n - static_cast<size_t>(end - text) + 1);
      for (int i = 0; i < grow; ++i) end[i] = end[-1];
      end += grow;
    }
    comma = *end == ',' ? end : nullptr;
  }
}

}  // namespace

void CVertexProgram::fail(const char* detail) {
  if (!error_detail[0] && detail) str_copy(error_detail, sizeof error_detail, detail);
  syntax_error = 1;
}

void CVertexProgram::fail_too_long(const char* text, size_t n) {
  if (!syntax_error && text) {
    size_t o = 0;
    for (size_t i = 0; i < n && text[i] && o + 1 < sizeof statement; ++i)
      if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') statement[o++] = text[i];
    statement[o] = 0;
  }
  fail(TOO_LONG_DETAIL);
}

void CVertexProgram::AddInst(CList<Code>* list, Code* code) {
  if (!list || !code) return;
  Code c;
  str_copy(c.text, sizeof c.text, code->text);
  if (target == 1 && !pixel_model) WidenArbSwizzles(c.text, sizeof c.text);
  if (semicolons && !(target == 1 && ControlLine(c.text))) {
    size_t n = strlen(c.text);
    if (n + 1 >= sizeof c.text) {
      fail("line too long");
    } else {
      c.text[n] = ';';
      c.text[n + 1] = 0;
    }
  }
  if (count_texld && !strstr(c.text, "texld")) ++arith_count;
  list->Add(c);
}

void CVertexProgram::AddInst2(CList<Code>* list, Code* code) {
  if (list && code) list->Add(*code);
}

void CVertexProgram::AddInst00(CList<Code>* list, Code* code) {
  if (list && code) list->Add(*code);
}

int CVertexProgram::put(char* buffer, int size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, static_cast<size_t>(size), format, args);
  va_end(args);
  if (n < 0 || n >= size) {
    fail("text too long");
    return 0;
  }
  return 1;
}

void CVertexProgram::emit(CList<Code>* list, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  if (n < 0 || n >= static_cast<int>(sizeof line.text)) fail("line too long");
  AddInst(list, &line);
}

void CVertexProgram::emit_raw(CList<Code>* list, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line.text, sizeof line.text, format, args);
  va_end(args);
  if (n < 0 || n >= static_cast<int>(sizeof line.text)) fail("line too long");
  AddInst00(list, &line);
}
