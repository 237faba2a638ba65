// Name resolution of the script compiler: lookups over locals, parameters,
// globals, the API and class tables and the function list; intrinsic names;
// the numeric-literal test; two-index array rewriting; structure field
// addresses from encoded operands.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy()

#include "script/expression.h"
#include "script/numeric.h"
#include "script/program.h"

namespace {

int find_in(const Variable* table, int n, const char* name) {
  if (!table || !name) return -1;
  for (int i = 0; i < n; i++)
    if (table[i].name && strcmp(table[i].name, name) == 0) return i;
  return -1;
}

// Intrinsic code of each script name; codes 12 and 13 have none.
struct Intrinsic {
  const char* name;
  int code;
};
const Intrinsic kIntrinsics[] = {
    {"memset", 0},         {"memcpy", 1},      {"free", 2},      {"alloc", 3},     {"malloc", 3},
    {"newstring", 3},      {"stralloc", 3},    {"strcmp", 4},    {"strcpy", 5},    {"strmatch", 6},
    {"sprintf", 7},        {"sprint", 7},      {"strlen", 8},    {"strncpy", 9},   {"strconcat", 10},
    {"strchar", 11},       {"strparentheses", 12}, {"strguillemets", 13}, {"strapostrophes", 14},
    {"strcrochets", 15},   {"sscanf", 16},     {"sscan", 16},    {"strcpyofs", 17},
};

}  // namespace

int Fonction::QuelleVariable(const char* var_name) const { return find_in(vars, nvars, var_name); }

int Fonction::QuelParametre(const char* var_name) const { return find_in(params, nparams, var_name); }

int Fonction::QuelleVariableGlobale(const char* var_name) const { return find_in(globals, nglobals, var_name); }

Variable* Fonction::QuelleVar(const char* var_name) {
  int i = QuelleVariable(var_name);
  if (i >= 0) return &vars[i];
  i = QuelleVariableGlobale(var_name);
  if (i >= 0) return &globals[i];
  i = QuelParametre(var_name);
  return i >= 0 ? &params[i] : nullptr;
}

int Fonction::QuelleVarIndex(const char* var_name) const {
  int i = QuelleVariable(var_name);
  if (i < 0) i = QuelleVariableGlobale(var_name);
  if (i < 0) i = QuelParametre(var_name);
  return i;
}

int Fonction::QuelleTranslation(const char* text) const {
  if (!api || !text) return -1;
  for (int i = 0; api[i].kind != TR_END; i++)
    if (api[i].text && strcmp(api[i].text, text) == 0) return i;
  return -1;
}

int Fonction::QuelleTranslationClass(const char* text) const {
  if (!classes || !text) return -1;
  for (int i = 0; classes[i].id != -1; i++)
    if (classes[i].name && strcmp(classes[i].name, text) == 0) return i;
  return -1;
}

int Fonction::QuelleFonction(const char* fn_name) const {
  if (!fn_name) return -1;
  int n = 0;
  for (const Fonction* f = list_head; f; f = f->next, n++)
    if (f->name && f->name[0] == fn_name[0] && strcmp(f->name, fn_name) == 0) return n;
  return -1;
}

int Fonction::QuelleFonctionUtilisateur(const char* fn_name) const { return QuelleFonction(fn_name); }

int Fonction::QuelleFonctionCall(const char* fn_name, int nargs) const {
  if (!fn_name) return -1;
  int first = -1, n = 0;
  for (const Fonction* f = list_head; f; f = f->next, n++) {
    if (!f->name || f->name[0] != fn_name[0] || strcmp(f->name, fn_name) != 0) continue;
    if (!f->builtin) return n;
    if (first < 0) first = n;
  }
  if (first < 0) return -1;
  n = 0;
  for (const Fonction* f = list_head; f; f = f->next, n++) {
    if (n < first || !f->builtin || strcmp(f->name, fn_name) != 0) continue;
    if (f->variadic || f->nparams == nargs) return n;
  }
  return first;
}

int ScriptArgumentCount(const char* args) {
  if (!args) return 0;
  int count = 0, depth = 0;
  bool quoted = false, any = false;
  for (int i = 0; args[i]; i++) {
    const char c = args[i];
    if (quoted) {
      if (c == '\\' && args[i + 1]) i++;
      else if (c == '"') quoted = false;
      continue;
    }
    if (c == ' ' || c == '\t') continue;
    any = true;
    if (c == '"') quoted = true;
    else if (c == '(' || c == '[') depth++;
    else if (c == ')' || c == ']') depth--;
    else if (c == ',' && depth == 0) count++;
  }
  return any ? count + 1 : 0;
}

int Fonction::QuelleFonctionFromPtr(const Fonction* fn) const {
  int n = 0;
  for (const Fonction* f = list_head; f; f = f->next, n++)
    if (f == fn) return n;
  return -1;
}

int Fonction::QuelleCharPtrFonction(const char* fn_name) {
  if (!fn_name) return -1;
  char clean[RS_TOKEN];
  if (strlen(fn_name) >= sizeof clean) return -1;
  snprintf(clean, sizeof clean, "%s", fn_name);
  rs_str_clean(clean);
  for (const Intrinsic& x : kIntrinsics)
    if (strcmp(clean, x.name) == 0) return x.code;
  return -1;
}

bool RSScript::str_is_value(const char* s) {
  if (!s[0]) return true;
  if (s[0] == '-') s++;
  for (; *s; s++)
    if (!((*s >= '0' && *s <= '9') || *s == '.')) return false;
  return true;
}

bool Fonction::IndexageTableauDim2(char* text, int capacity) {
  // Two bracket groups at depth 0, the second opening right where the first closes.
  int depth = 0, closed = 0, open1 = -1, close1 = -1, open2 = -1, close2 = -1;
  for (int i = 0; text[i] && closed < 2; i++) {
    char c = text[i];
    if (c == '[') {
      if (depth == 0) {
        if (closed == 1 && i != close1 + 1) return true;
        (closed == 0 ? open1 : open2) = i;
      }
      depth++;
    } else if (c == ']') {
      if (depth == 0) return true;
      if (--depth == 0) {
        (closed == 0 ? close1 : close2) = i;
        closed++;
      }
    } else if (depth == 0 && closed == 1) {
      return true;
    }
  }
  if (closed < 2) return true;
  char name[RS_TOKEN], i_text[RS_TOKEN], j_text[RS_TOKEN];
  int n_name = open1, n_i = close1 - open1 - 1, n_j = close2 - open2 - 1;
  if (n_name >= RS_TOKEN || n_i >= RS_TOKEN || n_j >= RS_TOKEN || n_i <= 0 || n_j <= 0) return true;
  memcpy(name, text, size_t(n_name));
  name[n_name] = 0;
  memcpy(i_text, text + open1 + 1, size_t(n_i));
  i_text[n_i] = 0;
  memcpy(j_text, text + open2 + 1, size_t(n_j));
  j_text[n_j] = 0;
  const Variable* v = nullptr;
  int g = QuelleVariableGlobale(name);
  if (g >= 0) v = &globals[g];
  else if (int l = QuelleVariable(name); l >= 0) v = &vars[l];
  if (!v) return true;
  const char* rest = text + close2 + 1;
  char index[3 * RS_TOKEN];
  snprintf(index, sizeof index, "(%s)+%d*(%s)", j_text, v->dim2, i_text);
  char out[4 * RS_TOKEN];
  int n;
  if (simpleexpression(index))
    n = snprintf(out, sizeof out, "%s[%d]%s", name, evalueexpressionsimple(index, 0, int(strlen(index))), rest);
  else
    n = snprintf(out, sizeof out, "%s[(%s)+%d*(%s)]%s", name, j_text, v->dim2, i_text, rest);
  if (n < 0 || n >= capacity || n >= int(sizeof out)) return false;
  memcpy(text, out, size_t(n) + 1);
  return true;
}

void* RSScript::PointerToFIeldStructure(const char* s, Fonction* fn) {
  if (!s || !fn || !s[0] || !s[1]) return nullptr;
  int index = (unsigned char)s[1] - 128;
  const Variable* v = nullptr;
  if (s[0] == 'V' && index >= 0 && index < fn->nvars) v = &fn->vars[index];
  else if (s[0] == 'P' && index >= 0 && index < fn->nparams) v = &fn->params[index];
  else if (s[0] == 'G' && index >= 0 && index < fn->nglobals) v = &fn->globals[index];
  if (!v || v->type != VAR_STRUCT || !v->fdata || !fn->structs || !fn->nstructs) return nullptr;
  if (v->struct_type < 0 || v->struct_type >= *fn->nstructs) return nullptr;
  int e = 0;
  int len = int(strlen(s));
  if (s[2] == ':' && s[3] == '(') {
    int close = RSScript::poslenrs_str_char_prths(s, 3, len - 3);
    if (close < 0) return nullptr;
    e = fn->IntRecursEvalueSymbolicExpression(s, 3, close - 3 + 1);
  }
  int field = -1;
  for (int i = 2; i + 1 < len; i++) {
    if (IsTCode(s[i])) {
      i++;
      continue;
    }
    if (s[i] == '~') {
      field = (unsigned char)s[i + 1] - 128;
      break;
    }
    if (s[i] == '@') {
      field = (unsigned char)s[i + 1];
      break;
    }
  }
  const UDStructure& st = fn->structs[v->struct_type];
  if (field < 0 || field >= st.nfields || !st.offsets || st.size < 4) return nullptr;
  int64_t word = int64_t(e) * (st.size / 4) + st.offsets[field];
  if (e < 0 || word < 0 || (word + 1) * 4 > v->size) return nullptr;
  return reinterpret_cast<char*>(v->fdata) + 4 * word;
}
