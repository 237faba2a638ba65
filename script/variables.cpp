// Variable creation in a function's locals and a program's globals, and the
// parameter lists of function heads and built-in signatures.
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen(), strcmp(), memcpy(), strncmp()

#include <new>  // Required for: placement new

#include "script/program.h"
#include "script/scriptlog.h"
#include "script/wordscan.h"

namespace {

// Appends a record to a table; a full table reports and frees the name.
Variable* append(Variable* table, int32_t* count, int capacity, char* var_name, const char* detail) {
  if (*count >= capacity) {
    AddDebug("Maximum number of variables.", detail ? detail : "");
    free(var_name);
    return nullptr;
  }
  Variable* v = new (&table[*count]) Variable();
  v->name = var_name;
  v->line = position_in_script_debug;
  (*count)++;
  return v;
}

// Fills an array record; false (record untouched) when the size is refused.
bool fill_array(Variable* v, int type, int n, int m) {
  if (n < 1 || m < 1 || int64_t(n) * m > MAX_ARRAY_ELEMENTS) return false;
  size_t count = size_t(n) * size_t(m);
  if (type == VAR_INT_ARRAY) {
    v->idata = static_cast<int32_t*>(calloc(count, 4));
    if (!v->idata) return false;
  } else {
    v->fdata = static_cast<float*>(calloc(count, 4));
    if (!v->fdata) return false;
  }
  v->type = type;
  v->size = n;
  v->dim2 = m;
  return true;
}

bool fill_struct(Variable* v, const UDStructure* structs, int index, int count, int count2) {
  if (index < 0 || count < 1) return false;
  int64_t elements = int64_t(count) * (count2 > 0 ? count2 : 1);
  int64_t bytes = elements * structs[index].size;
  if (bytes <= 0 || bytes > int64_t(MAX_ARRAY_ELEMENTS) * 4) return false;
  v->idata = static_cast<int32_t*>(calloc(size_t(bytes), 1));
  if (!v->idata) return false;
  v->fdata = reinterpret_cast<float*>(v->idata);
  v->type = VAR_STRUCT;
  v->struct_type = index;
  v->init_len = int32_t(elements);
  v->size = int32_t(bytes);
  if (count2 > 0) v->dim2 = count2;
  return true;
}

int find_struct(const UDStructure* structs, int n, const char* struct_name) {
  for (int i = 0; i < n && i < MAX_STRUCTURES; i++)
    if (structs[i].name && strcmp(structs[i].name, struct_name) == 0) return i;
  return -1;
}

char* copy_text(const char* s) {
  size_t n = strlen(s);
  char* t = static_cast<char*>(malloc(n + 1));
  if (t) memcpy(t, s, n + 1);
  return t;
}

// Undoes the append of a record whose data could not be made.
// A vector (3 floats) or matrix (16 floats) structure value in a new table entry.
Variable* float_struct(Variable* v, int struct_type, int floats) {
  if (!v) return nullptr;
  v->type = VAR_STRUCT;
  v->struct_type = struct_type;
  v->fdata = static_cast<float*>(calloc(floats, sizeof(float)));
  v->size = floats * 4;
  return v;
}

Variable* drop_last(Variable* table, int32_t* count) {
  (*count)--;
  table[*count].release();
  table[*count] = Variable();
  return nullptr;
}

}  // namespace

// ---- Locals ----

Variable* Fonction::NewVar(char* var_name, int type) {
  int cap = program ? program->max_locals : MAX_VARIABLES;
  Variable* v = append(vars, &nvars, vars ? cap : 0, var_name, name);
  if (v) v->type = type;
  return v;
}

Variable* Fonction::NewVar1(char* var_name, int type, int n, int m) {
  int cap = program ? program->max_locals : MAX_VARIABLES;
  Variable* v = append(vars, &nvars, vars ? cap : 0, var_name, var_name);
  if (v && !fill_array(v, type, n, m)) return drop_last(vars, &nvars);
  return v;
}

Variable* Fonction::NewVar2(char* var_name, int type, float f, int i, char* text) {
  int cap = program ? program->max_locals : MAX_VARIABLES;
  Variable* v = append(vars, &nvars, vars ? cap : 0, var_name, var_name);
  if (!v) return nullptr;
  v->type = type;
  v->ival = v->ival0 = i;
  v->fval = v->fval0 = f;
  v->text = text;
  return v;
}

Variable* Fonction::NewStruct(char* var_name, const char* struct_name, int count) {
  return NewStruct1(var_name, struct_name, count, 0);
}

Variable* Fonction::NewStruct1(char* var_name, const char* struct_name, int count, int count2) {
  int index = structs && nstructs ? find_struct(structs, *nstructs, struct_name) : -1;
  if (index < 0) {
    free(var_name);
    return nullptr;
  }
  int cap = program ? program->max_locals : MAX_VARIABLES;
  Variable* v = append(vars, &nvars, vars ? cap : 0, var_name, var_name);
  if (v && !fill_struct(v, structs, index, count, count2)) return drop_last(vars, &nvars);
  return v;
}

Variable* Fonction::NewVecteur(char* var_name) {
  int cap = program ? program->max_locals : MAX_VARIABLES;
  return float_struct(append(vars, &nvars, vars ? cap : 0, var_name, var_name), STRUCT_VECTOR, 3);
}

Variable* Fonction::NewMatrice(char* var_name) {
  int cap = program ? program->max_locals : MAX_VARIABLES;
  return float_struct(append(vars, &nvars, vars ? cap : 0, var_name, var_name), STRUCT_MATRIX, 16);
}

// ---- Globals ----

Variable* Program::NewVarGlobale(char* var_name, int type) {
  Variable* v = append(globals, &nglobals, max_globals, var_name, var_name);
  if (v) v->type = type;
  return v;
}

Variable* Program::NewVarGlobale1(char* var_name, int type, int n, int m) {
  Variable* v = append(globals, &nglobals, max_globals, var_name, var_name);
  if (v && !fill_array(v, type, n, m)) return drop_last(globals, &nglobals);
  return v;
}

Variable* Program::NewVarGlobale2(char* var_name, int type, float f, int i, char* text) {
  Variable* v = append(globals, &nglobals, max_globals, var_name, var_name);
  if (!v) return nullptr;
  v->type = type;
  v->ival = v->ival0 = i;
  v->fval = v->fval0 = f;
  v->text = text;
  return v;
}

Variable* Program::NewStruct(const char* var_name, const char* struct_name, int count) {
  return NewStruct1(var_name, struct_name, count, 0);
}

Variable* Program::NewStruct1(const char* var_name, const char* struct_name, int count, int count2) {
  int index = FindStruct(struct_name);
  if (index < 0) return nullptr;
  Variable* v = append(globals, &nglobals, max_globals, copy_text(var_name), var_name);
  if (v && !fill_struct(v, structs, index, count, count2 >= 1 ? count2 : 0)) return drop_last(globals, &nglobals);
  return v;
}

Variable* Program::NewVecteur(char* var_name) {
  return float_struct(append(globals, &nglobals, max_globals, var_name, var_name), STRUCT_VECTOR, 3);
}

Variable* Program::NewMatrice(char* var_name) {
  return float_struct(append(globals, &nglobals, max_globals, var_name, var_name), STRUCT_MATRIX, 16);
}

// ---- Parameter lists ----

namespace {

// The type word stands in the parameter as a word of its own on the left; the
// words carry their own right-hand character.
bool has_type(const char* param, const char* word) {
  size_t n = strlen(word);
  for (const char* f = strstr(param, word); f; f = strstr(f + 1, word))
    if (f == param || !ScriptWordChar(f[-1])) {
      if (ScriptWordChar(word[n - 1]) && ScriptWordChar(f[n])) continue;
      return true;
    }
  return false;
}

struct ParamType {
  int type;
  int struct_type;
  int size;
  int byref;
};

// The type of one parameter text; false when it is not recognised.
bool param_type(const Fonction* fn, const char* param, ParamType* out) {
  *out = ParamType{0, -1, -1, 0};
  if (has_type(param, "int ")) {
    out->type = VAR_INT;
  } else if (has_type(param, "string ") || has_type(param, "char* ") || has_type(param, "char * ") ||
             has_type(param, "char *") || has_type(param, "char*")) {
    out->type = VAR_STRING;
    out->byref = 1;
  } else if (has_type(param, "float ")) {
    out->type = VAR_FLOAT;
  } else if (has_type(param, "vector ")) {
    *out = ParamType{VAR_STRUCT, STRUCT_VECTOR, 12, 0};
  } else if (has_type(param, "pixel ")) {
    *out = ParamType{VAR_STRUCT, STRUCT_PIXEL, 8, 0};
  } else if (has_type(param, "matrix ")) {
    *out = ParamType{VAR_STRUCT, STRUCT_MATRIX, 64, 0};
  } else {
    const Program* p = fn->program;
    if (!p || p->nstructs < STRUCT_BUILTINS) return false;
    for (int i = 3; i < p->nstructs && i < MAX_STRUCTURES; i++) {
      if (!p->structs[i].name) continue;
      char word[600];
      snprintf(word, sizeof word, "struct %s ", p->structs[i].name);
      if (has_type(param, word)) {
        *out = ParamType{VAR_STRUCT, i, p->structs[i].size, 0};
        return true;
      }
    }
    return false;
  }
  return true;
}

}  // namespace

bool TraitementDefinitionDeParametres(Fonction* fn, const char* parameters) {
  // Split at the commas.
  const char* items[64];
  int lengths[64];
  int n = 0;
  for (const char* p = parameters;;) {
    const char* comma = strchr(p, ',');
    int len = comma ? int(comma - p) : int(strlen(p));
    if (n == 64) {
      n++;
      break;
    }
    items[n] = p;
    lengths[n] = len;
    n++;
    if (!comma) break;
    p = comma + 1;
  }
  if (n > MAX_PARAMETERS) {
    AddDebug("too many parameters...", fn->name ? fn->name : "");
    return false;
  }
  char param[RS_SHORT];
  ParamType types[MAX_PARAMETERS];
  int recognised = 0;
  size_t pool = 0;
  for (int i = 0; i < n; i++) {
    if (lengths[i] >= int(sizeof param)) break;
    memcpy(param, items[i], size_t(lengths[i]));
    param[lengths[i]] = 0;
    if (!param_type(fn, param, &types[i])) break;
    pool += strlen(param + RSScript::rs_str_getpos_last_string(param)) + 1;
    recognised++;
  }
  free(fn->string_pool);
  fn->string_pool = static_cast<char*>(calloc(pool + 1, 1));
  fn->string_pool_used = 0;
  fn->nparams = 0;
  for (int i = 0; i < recognised; i++) {
    memcpy(param, items[i], size_t(lengths[i]));
    param[lengths[i]] = 0;
    const char* pname = param + RSScript::rs_str_getpos_last_string(param);
    Variable& v = fn->params[i];
    v = Variable();
    v.name = fn->NewStringP(pname);
    v.owns = 0;
    v.type = types[i].type;
    v.struct_type = types[i].struct_type;
    v.size = types[i].size;
    v.byref = uint8_t(types[i].byref);
    v.line = position_in_script_debug;
    fn->nparams++;
  }
  for (int i = 0; i < fn->nparams; i++)
    if (fn->vars && fn->FindVar(fn->params[i].name) >= 0)
      AddDebug("redefinition of variable in parameters", fn->params[i].name);
  return recognised == n;
}
