#include "scriptapi/builtin.h"

#include <string.h>  // Required for: strlen(), memcpy()

#include "foundation/matrix.h"
#include "scene/qel.h"
#include "script/execute.h"  // Required for: function_in_execution

float* ArgData(Variable* args, int i, int bytes, const char* name) {
  Variable& v = args[i];
  if (v.literal || !v.fdata || v.size < bytes) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return nullptr;
  }
  return v.fdata;
}

int ArgTextCapacity(const Variable* args, int i) {
  const Variable& v = args[i];
  if (v.literal || !v.text) return 0;
  return v.size > 0 ? v.size : 0;
}

bool ArgWriteText(Variable* args, int i, const char* text, const char* name) {
  const int capacity = ArgTextCapacity(args, i);
  if (capacity <= 0) {
    ScriptRefuse(name, kScriptPointerInvalid);
    return false;
  }
  size_t n = text ? strlen(text) : 0;
  if (n > size_t(capacity) - 1) n = size_t(capacity) - 1;
  if (n) memmove(args[i].text, text, n);
  args[i].text[n] = 0;
  return true;
}

void ScriptMatrixFromCMatrix(float* script, const CMatrix& m) {
  for (int k = 0; k < 16; k++) script[k] = m.m[4 * (k % 4) + k / 4];
}

void CMatrixFromScriptMatrix(CMatrix* m, const float* script) {
  for (int k = 0; k < 16; k++) m->m[4 * (k % 4) + k / 4] = script[k];
}

Fonction* ScriptCallingFunction() { return function_in_execution; }

Fonction* ScriptCallingFunction(Program* program) {
  return program ? static_cast<Fonction*>(program->running) : nullptr;
}

namespace {

// Built-in entries of the list take argument records: none is run as a script function.
Fonction* ScriptFunctionOnly(Fonction* f) { return f && !f->builtin ? f : nullptr; }

}  // namespace

Fonction* ScriptFunctionByName(const char* name) {
  Fonction* f = ScriptCallingFunction();
  if (!f || !name) return nullptr;
  const int n = f->QuelleFonction(name);
  return ScriptFunctionOnly(n < 0 ? nullptr : ScriptCallee(f, n));
}

Fonction* ScriptFunctionByReference(int reference) {
  Fonction* f = ScriptCallingFunction();
  if (!f || reference < SCRIPT_FUNCTION_REFERENCE) return nullptr;
  const int index = reference - SCRIPT_FUNCTION_REFERENCE;
  int count = 0;
  for (const Fonction* g = f->list_head; g && count <= index; g = g->next) ++count;
  return ScriptFunctionOnly(index < count ? ScriptCallee(f, index) : nullptr);
}

bool ScriptFunctionTakes(const Fonction* f, const ScriptBound* values, int count) {
  if (!f || f->builtin || count < 0 || count > MAX_PARAMETERS || f->nparams != count) return false;
  for (int k = 0; k < count; ++k) {
    const Variable& p = f->params[k];
    switch (values[k].shape) {
      case SCRIPT_SHAPE_INT:
        if (p.type != VAR_INT) return false;
        break;
      case SCRIPT_SHAPE_FLOAT:
        if (p.type != VAR_FLOAT) return false;
        break;
      case SCRIPT_SHAPE_VECTOR:
        if (p.type != VAR_STRUCT || p.struct_type != STRUCT_VECTOR || !values[k].data) return false;
        break;
      case SCRIPT_SHAPE_MATRIX:
        if (p.type != VAR_STRUCT || p.struct_type != STRUCT_MATRIX || !values[k].data) return false;
        break;
      default:
        return false;
    }
  }
  return true;
}

bool ScriptCallBound(Fonction* f, const ScriptBound* values, int count, int* intResult) {
  if (!ScriptFunctionTakes(f, values, count)) return false;
  Variable saved[MAX_PARAMETERS];
  memcpy(static_cast<void*>(saved), static_cast<const void*>(f->params), sizeof(Variable) * size_t(count));
  for (int k = 0; k < count; ++k) {
    Variable& p = f->params[k];
    const ScriptBound& v = values[k];
    if (v.shape == SCRIPT_SHAPE_INT || v.shape == SCRIPT_SHAPE_FLOAT) {
      p.ival = v.shape == SCRIPT_SHAPE_INT ? v.ival : (int)v.fval;
      p.fval = v.shape == SCRIPT_SHAPE_INT ? (float)v.ival : v.fval;
      continue;
    }
    p.idata = reinterpret_cast<int32_t*>(v.data);
    p.fdata = v.data;
    p.size = v.shape == SCRIPT_SHAPE_VECTOR ? SCRIPT_VECTOR_BYTES : SCRIPT_MATRIX_BYTES;
    p.init_len = 1;
    p.owns = 0;
    p.literal = 0;
  }
  if (intResult) *intResult = f->intExecute(nullptr, nullptr);
  else f->floatExecute(nullptr, nullptr);
  memcpy(static_cast<void*>(f->params), static_cast<const void*>(saved), sizeof(Variable) * size_t(count));
  return true;
}

Variable* ScriptVariableByName(Fonction* f, const char* name, int type) {
  if (!f || !name || !name[0]) return nullptr;
  Variable* v = f->QuelleVar(name);
  return v && v->type == type ? v : nullptr;
}

int ScriptVariableElements(const Variable* v) {
  if (!v || v->size <= 0) return 0;
  if (v->type == VAR_INT_ARRAY && !v->idata) return 0;
  if (v->type == VAR_FLOAT_ARRAY && !v->fdata) return 0;
  const long long n = (long long)v->size * (v->dim2 > 1 ? v->dim2 : 1);
  return n > 0x7fffffff ? 0x7fffffff : int(n);
}

CObject3D* ScriptWorldObject(int n, const char* name) {
  if (!WorldIndexOk(ActualScene, n, name)) return nullptr;
  CObject3D* o = ActualScene->World[n];
  if (!o) ScriptRefuse(name, kScriptWorldOverpassed);
  return o;
}

CObject3D* ScriptAddedObject(int n, const char* name) {
  if (!AddedIndexOk(ActualScene, n, name)) return nullptr;
  CObject3D* o = ActualScene->Added[n];
  if (!o) ScriptRefuse(name, kScriptAddedOverpassed);
  return o;
}
