// Operation lists: appending the statements of the function being read, the
// splitter of for headers and two text copies.
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen(), strstr(), memcpy(), strchr()

#include <new>          // Required for: placement new
#include <type_traits>  // Required for: std::is_trivially_destructible

#include "script/numeric.h"  // Required for: all_digits()
#include "script/program.h"
#include "script/scriptlog.h"

// Staging and local tables are bare storage released with delete[].
static_assert(std::is_trivially_destructible<OperationScaned>::value, "records are never destroyed one by one");
static_assert(std::is_trivially_destructible<Variable>::value, "records are never destroyed one by one");

namespace {

char* text_256(const char* src, int n) {
  if (n < 0 || n > LINE_CAPACITY - 1) return nullptr;
  char* t = static_cast<char*>(calloc(LINE_CAPACITY, 1));
  if (t && n) memcpy(t, src, size_t(n));
  return t;
}

}  // namespace

void Fonction::AddOperation(unsigned char kind, char* op1, char* op2, char* op3) {
  AddOperation2(kind, op1, op2, op3, nullptr);
}

void Fonction::AddOperation2(unsigned char kind, char* op1, char* op2, char* op3, char* op4) {
  if (nops >= MAX_OPERATIONS || !program || !program->scratch_ops) {
    AddDebug("Maximum number of lines in a function reached.", op3 ? op3 : "");
    // The texts are not taken over; the readers hand in texts of their own.
    free(op1);
    free(op2);
    free(op3);
    free(op4);
    return;
  }
  // Records past the highest one written since the last clearing may be
  // bare storage.
  if (nops >= program->scratch_high) new (&program->scratch_ops[nops]) OperationScaned();
  OperationScaned& o = program->scratch_ops[nops];
  o.line = position_in_script_debug;
  o.op1 = op1;
  o.op3 = op3;
  o.op2 = op2;
  o.op4 = op4;
  o.kind = kind;
  nops++;
  if (nops > program->scratch_high) program->scratch_high = nops;
}

char* Fonction::NewStringP(const char* text) {
  char* at = string_pool + string_pool_used;
  size_t n = strlen(text);
  memcpy(at, text, n + 1);
  string_pool_used += int32_t(n + 1);
  return at;
}

char* NewString(const char* text) {
  size_t n = strlen(text);
  return text_256(text, n > LINE_CAPACITY - 1 ? LINE_CAPACITY - 1 : int(n));
}

char* getopfor(RSScript* r, const char* text) {
  const char* a = strstr(text, "+=");
  const char* b = strstr(text, "-=");
  const char* f = (a && (!b || a < b)) ? a : b;
  if (!f || !r->work_text[4]) return nullptr;
  r->work_text[4][0] = f[0];
  r->work_text[4][1] = '=';
  r->work_text[4][2] = f[2];
  r->work_text[4][3] = 0;
  return r->work_text[4];
}

bool rs_scan_fornext(char* header, char** variable, char** start, char** condition, char** step) {
  RSScript::rs_str_clean(header);
  if (!header[0]) return false;
  const char* eq = strchr(header, '=');
  if (!eq) return false;
  const char* semi1 = strchr(eq, ';');
  if (!semi1) return false;
  const char* semi2 = strchr(semi1 + 1, ';');
  if (!semi2) return false;
  *variable = text_256(header, int(eq - header));
  *start = text_256(eq + 1, int(semi1 - eq - 1));
  *condition = text_256(semi1 + 1, int(semi2 - semi1 - 1));
  if (!*variable || !*start || !*condition) return false;
  // The step is the third part: ++ or -- around the variable, or += / -=
  // followed by a whole unsigned number. Any other form is refused.
  const char* third = semi2 + 1;
  size_t n = strlen(third);
  const char* kind = nullptr;
  const char* number = "";
  if (n >= 2 && (!strncmp(third, "++", 2) || !strncmp(third + n - 2, "++", 2))) kind = "++";
  else if (n >= 2 && (!strncmp(third, "--", 2) || !strncmp(third + n - 2, "--", 2))) kind = "--";
  else {
    const char* plus = strstr(third, "+=");
    const char* minus = strstr(third, "-=");
    const char* op = plus ? plus : minus;
    if (op && all_digits(op + 2)) {
      kind = op == plus ? "+=" : "-=";
      number = op + 2;
    }
  }
  if (!kind) {
    *step = nullptr;
    return false;
  }
  char text[LINE_CAPACITY];
  size_t k = strlen(number);
  if (k > LINE_CAPACITY - 3) return false;
  memcpy(text, kind, 2);
  memcpy(text + 2, number, k + 1);
  *step = text_256(text, int(strlen(text)));
  return *step != nullptr;
}
