// Code lists: appending generated lines (with the statement terminator where the
// target wants one), bounded line building, and the failure mark of a statement.
#include <stdarg.h>  // Required for: va_list, va_start(), va_end()
#include <stdio.h>   // Required for: vsnprintf()
#include <string.h>  // Required for: strlen(), strstr(), strncmp()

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

void CVertexProgram::fail(const char* detail) {
  if (!error_detail[0] && detail) str_copy(error_detail, sizeof error_detail, detail);
  syntax_error = 1;
}

void CVertexProgram::AddInst(CList<Code>* list, Code* code) {
  if (!list || !code) return;
  Code c;
  str_copy(c.text, sizeof c.text, code->text);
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
