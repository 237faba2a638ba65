// Compile errors of an effect text: the English message of a failed read with the line
// (from 0) of the text that holds the statement in error, and the line utilities of
// error reports (numbered listings of generated texts, line counts).
#include <ctype.h>   // Required for: toupper()
#include <stdarg.h>  // Required for: va_list
#include <stdio.h>   // Required for: snprintf(), sscanf(), vsnprintf()
#include <stdlib.h>  // Required for: malloc(), realloc(), free()
#include <string.h>  // Required for: strlen(), strnlen(), strchr(), strstr(), strncmp(), strcmp(), memcpy()

#include <string>  // Required for: the flattened text of the too-long search
#include <vector>  // Required for: its line numbers

#include "foundation/text.h"
#include "shader/analysis.h"
#include "shader/reader.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

char* str_vb_TemporaryString = nullptr;

namespace {

enum { MESSAGE_SIZE = 128, LINE_MAX_SEARCH = 256, KEY_SIZE = 1024 };

size_t str_vb_capacity = 0;

// A formatted text in a heap block of its own size; null without memory.
char* Message(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n < 0) return nullptr;
  char* out = static_cast<char*>(malloc(static_cast<size_t>(n) + 1));
  if (!out) return nullptr;
  va_start(args, format);
  vsnprintf(out, static_cast<size_t>(n) + 1, format, args);
  va_end(args);
  return out;
}

// A statement upper-cased into key (cut to fit).
void Key(const char* statement, char* key) {
  str_copy(key, KEY_SIZE, statement ? statement : "");
  str_upcase(key);
}

// A line as the search compares it: no blanks, upper case, cut at its first "#".
void Normalise(char* line) {
  str_clean(line);
  str_upcase(line);
  if (char* hash = strchr(line, '#')) *hash = 0;
}

bool Holds(const char* line, const char* key) { return key[0] && strstr(line, key) != nullptr; }

// The line (from 0) where the start of a statement too long to read stands: the first
// place where the text, without blanks, upper case and each line cut at its first "#",
// holds the statement's first characters, even across line ends. Lines of any length
// are read, as such a statement usually fills a long one. -1 when nothing matches.
int LineOfTooLong(const char* text, const char* statement) {
  if (!text || !statement) return -1;
  std::string key(statement, strnlen(statement, CVertexProgram::TOO_LONG_SHOWN));
  for (char& c : key) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
  if (key.empty()) return -1;
  std::string flat;
  std::vector<int> lines;
  int line = 0;
  bool comment = false;
  for (const char* c = text; *c; ++c) {
    if (*c == '\n') {
      ++line;
      comment = false;
    } else if (*c == '#') {
      comment = true;
    } else if (!comment && *c != ' ' && *c != '\t' && *c != '\r') {
      flat += static_cast<char>(toupper(static_cast<unsigned char>(*c)));
      lines.push_back(line);
    }
  }
  size_t at = flat.find(key);
  const size_t eq = key.find('=');
  if (at == std::string::npos && eq != std::string::npos && eq > 0) {
    // A compound assignment grown past the limit by its rewrite: A=A+B was A+=B. The
    // kept characters may end inside the repeated A.
    const std::string left = key.substr(0, eq), right = key.substr(eq + 1);
    const size_t common = left.size() < right.size() ? left.size() : right.size();
    if (right.compare(0, common, left, 0, common) == 0)
      for (const char* op : {"+=", "-=", "*=", "/="}) {
        const size_t a = flat.find(left + op);
        if (a < at) at = a;
      }
  }
  return at == std::string::npos ? -1 : lines[at];
}

}  // namespace

void PlusMoinsEgalCase(const char* statement, char* out) {
  const char* eq = strchr(statement, '=');
  if (!eq || eq == statement) return;
  size_t left = static_cast<size_t>(eq - statement);
  const char* right = eq + 1;
  size_t o = 0;
  while (right[o] && right[o] != '+' && right[o] != '-') ++o;
  if (!right[o] || o != left || strncmp(right, statement, left)) return;
  // left side, the operator, "=", the rest: never longer than the statement.
  size_t rest = strlen(right + o + 1);
  memmove(out, statement, left);
  out[left] = right[o];
  out[left + 1] = '=';
  memmove(out + left + 2, right + o + 1, rest + 1);
}

int LineDebugReadShader(const char* text, const char* statement) {
  VPLINEINSCRIPT = 0;
  if (!text) return -1;
  char a[KEY_SIZE], b[KEY_SIZE];
  Key(statement, a);
  memcpy(b, a, sizeof b);
  PlusMoinsEgalCase(a, b);
  char previous[LINE_MAX_SEARCH + 1] = "";
  char joined[2 * LINE_MAX_SEARCH + 2];
  int empties = 0;
  int pos = 0;
  size_t length = strlen(text);
  while (static_cast<size_t>(pos) < length) {
    char* l = str_parse_rl(text, &pos);
    if (!l) return -1;  // a line longer than 256 characters
    char line[LINE_MAX_SEARCH + 1];
    str_copy(line, sizeof line, l);
    Normalise(line);
    int current = VPLINEINSCRIPT - 1;
    if (Holds(line, a) || Holds(line, b)) return current;
    if (!line[0]) {
      ++empties;
      continue;
    }
    if (previous[0]) {
      snprintf(joined, sizeof joined, "%s%s", previous, line);
      if (Holds(joined, a)) return current - 1 - empties;
    }
    memcpy(previous, line, strlen(line) + 1);
    empties = 0;
  }
  return -1;
}

int LineDebugReadShaderXX(const char* text, const char* statement, int after) {
  VPLINEINSCRIPT = 0;
  if (!text) return -1;
  char a[KEY_SIZE], b[KEY_SIZE];
  Key(statement, a);
  memcpy(b, a, sizeof b);
  PlusMoinsEgalCase(a, b);
  int pos = 0;
  size_t length = strlen(text);
  while (static_cast<size_t>(pos) < length) {
    char* l = str_parse_rl(text, &pos);
    if (!l) return -1;
    char line[LINE_MAX_SEARCH + 1];
    str_copy(line, sizeof line, l);
    Normalise(line);
    if (VPLINEINSCRIPT > after && (Holds(line, a) || Holds(line, b))) return VPLINEINSCRIPT - 1;
  }
  return -1;
}

int LineDebugReadShader2(const char* text, const char* statement, int pass) {
  VPLINEINSCRIPT = 0;
  if (!text) return -1;
  char a[KEY_SIZE], b[KEY_SIZE];
  Key(statement, a);
  memcpy(b, a, sizeof b);
  PlusMoinsEgalCase(a, b);
  int counter = -1;
  int pos = 0;
  size_t length = strlen(text);
  while (static_cast<size_t>(pos) < length) {
    char* l = str_parse_rl(text, &pos);
    if (!l) return -1;
    char line[LINE_MAX_SEARCH + 1];
    str_copy(line, sizeof line, l);
    if (strstr(line, "PASS")) ++counter;
    Normalise(line);
    if (char* eq = strchr(line, '=')) *eq = 0;
    if (counter == pass && (Holds(line, a) || Holds(line, b))) return VPLINEINSCRIPT - 1;
  }
  return -1;
}

int GetNumberLines(const char* text) {
  if (!text) return 0;
  int pos = 0, n = 0;
  while (str_parse_rln2(text, &pos)) ++n;
  return n;
}

int GetNumberLinesFrom(const char* text, int from) {
  if (!text) return 0;
  int pos = 0, n = 0;
  while (char* l = str_parse_rln2(text, &pos)) {
    if (n >= from && strchr(l, '}')) return n + 1;
    ++n;
  }
  return n;
}

int LineBug(const char* message) {
  if (!message) return -1;
  const char* open = strchr(message, '(');
  const char* comma = strchr(message, ',');
  if (!open || !comma || comma < open) return -1;
  int line = 0;
  return sscanf(open + 1, "%d", &line) == 1 ? line : -1;
}

char* str_vb_parse(const char* text, int* pos) {
  if (!text || !pos || *pos < 0) return nullptr;
  size_t length = strlen(text);
  if (static_cast<size_t>(*pos) >= length) return nullptr;
  const char* start = text + *pos;
  const char* end = strchr(start, '\n');
  size_t n = end ? static_cast<size_t>(end - start) : strlen(start);
  if (n + 1 > str_vb_capacity) {
    size_t capacity = n + 1 < 1024 ? 1024 : n + 1;
    char* grown = static_cast<char*>(realloc(str_vb_TemporaryString, capacity));
    if (!grown) return nullptr;
    str_vb_TemporaryString = grown;
    str_vb_capacity = capacity;
  }
  memcpy(str_vb_TemporaryString, start, n);
  str_vb_TemporaryString[n] = 0;
  *pos += static_cast<int>(n) + (end ? 1 : 0);
  return str_vb_TemporaryString;
}

char* addlineinfo(const char* text, int numbering) {
  if (!text) return nullptr;
  // Room for every line with its number (up to ten digits), tab, CR and LF.
  size_t length = strlen(text), lines = 1;
  for (const char* c = text; *c; ++c)
    if (*c == '\n') ++lines;
  size_t size = length + lines * 14 + 1;
  char* out = static_cast<char*>(malloc(size));
  if (!out) return nullptr;
  size_t used = 0;
  int number = 0;
  const char* p = text;
  while (*p) {
    const char* end = strchr(p, '\n');
    size_t n = end ? static_cast<size_t>(end - p) : strlen(p);
    if (numbering) {
      ++number;
      const char* format = number < 10 ? "000%d\t" : number < 100 ? "00%d\t" : number < 1000 ? "0%d\t" : "%d\t";
      used += static_cast<size_t>(snprintf(out + used, size - used, format, number));
    }
    memcpy(out + used, p, n);
    used += n;
    out[used++] = '\r';
    out[used++] = '\n';
    p += n + (end ? 1 : 0);
  }
  out[used] = 0;
  return out;
}

char* ErrorManagementText(CVertexProgram* program, const char* text) {
  CVertexProgram* vp = program;
  char* full = nullptr;
  char shortened[KEY_SIZE];
  int line = -1;
  if (vp->syntax_error && !strcmp(vp->error_detail, CVertexProgram::TOO_LONG_DETAIL)) {
    // Reading stops at such a statement: whatever else failed follows from it.
    line = LineOfTooLong(text, vp->statement);
    const int shown = CVertexProgram::TOO_LONG_SHOWN;
    full = Message("Syntax error in line : %d : \"%.*s%s\" %s", line, shown, vp->statement,
                   strlen(vp->statement) > size_t(shown) ? "..." : "", vp->error_detail);
  } else if (vp->brace_error) {
    line = LineDebugReadShader(text, vp->statement);
    str_copy(shortened, sizeof shortened, suppressparameters(vp->statement));
    full = Message("Semi colon error in braces in line : %d : \"%s\"", line, shortened);
  } else if (vp->loop_error) {
    line = LineDebugReadShader(text, vp->loop_error_text);
    full = Message("Loop rep/endrep error in line : %d : \"%s\"", line, vp->loop_error_text);
  } else if (vp->parameters_error) {
    line = LineDebugReadShader(text, vp->parameters_statement);
    full = Message("Parameters error in line : %d : \"%s\" %s", line, vp->parameters_statement, vp->error_detail);
  } else if (vp->condition_error) {
    line = LineDebugReadShader(text, vp->statement);
    full = Message("Incorrect condition error in line : %d : %s", line, vp->statement);
  } else if (vp->render_state_error) {
    line = LineDebugReadShader(text, "RENDER_STATE");
    full = Message("Syntax error on '%s' render states in line : %d", vp->render_state_name, line);
  } else if (vp->syntax_error && vp->undefined_error) {
    line = LineDebugReadShader(text, vp->statement);
    const char* detail = vp->error_detail;
    if (strchr(detail, '(') || strchr(detail, ')')) {
      str_copy(shortened, sizeof shortened, suppressparameters(detail));
      full = Message("Undefined function in line : %d : \"%s\" unknown \"%s\"", line, vp->statement, shortened);
    } else if (strchr(detail, ',')) {
      full = Message("Problem with parameters in line : %d : \"%s\" unknown \"%s\"", line, vp->statement, detail);
    } else {
      full = Message("Variable undefined in line : %d : \"%s\" unknown \"%s\"", line, vp->statement, detail);
    }
  } else if (vp->undefined_error) {
    line = LineDebugReadShader(text, vp->statement);
    full = Message("Something undefined in line : %d : \"%s\" unknown \"%s\"", line, vp->statement, vp->error_detail);
  } else if (vp->unused_error && (STRICTSHADER || !vp->syntax_error)) {
    // Without the strict setting an unused name fails nothing, so a real failure speaks.
    line = LineDebugReadShader(text, vp->unused_name);
    str_copy(shortened, sizeof shortened, suppressparameters(vp->unused_name));
    full = Message("Deprecated unused variable in line : %d : \"%s\" obsolete : \"%s\"", line, shortened,
                   vp->error_detail);
  } else if (vp->syntax_error) {
    line = LineDebugReadShader(text, vp->statement);
    full = Message("Syntax error in line : %d : \"%s\"", line, vp->statement);
  } else {
    line = LineDebugReadShader(text, vp->statement);
    full = Message("Syntax error on modifiers in line : %d : \"%s\"", line, vp->statement);
  }
  vp->error_line = line;
  return full;
}

void ErrorManagement(CVertexProgram* program, const char* text, char* message) {
  char* full = ErrorManagementText(program, text);
  str_copy(message, MESSAGE_SIZE, full ? full : "");  // the caller's field holds 128 bytes
  free(full);
}
