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
