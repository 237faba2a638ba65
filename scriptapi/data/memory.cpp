// Variables by number: handles, block fills and copies by index within one
// table, and by pointer across types.
#include "scriptapi/data/memory.h"

#include <type_traits>

#include "scriptapi/builtin.h"

namespace {

const char kUnknown[] = "Error access unknown variable.";
const char kDefinition[] = "Error definition variable.";
enum { INDEX_LIMIT = 128 };

// The variable of a table (locals, or globals), or null.
Variable* Entry(bool global, long long n) {
  Fonction* f = ScriptCallingFunction();
  if (!f || n < 0) return nullptr;
  if (global) return f->globals && n < f->nglobals ? &f->globals[n] : nullptr;
  return f->vars && n < f->nvars ? &f->vars[n] : nullptr;
}

// f truncated toward zero; 0 for NaN, the int limits beyond them.
int Trunc(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483647.0f) return 2147483647;
  if (f <= -2147483648.0f) return -2147483647 - 1;
  return int(f);
}

// Elements offset to offset + nb - 1 lie within count; refused otherwise.
bool BlockFits(long long offset, long long nb, long long count, const char* name) {
  if (offset >= 0 && offset + nb <= count) return true;
  ScriptRefuseOverbounds(name, offset < 0 ? offset : offset + nb - 1, count);
  return false;
}

// ---- By index ----

// The array of a table's variable nvar: null after the built-in's refusal.
Variable* IndexedArray(bool global, int nvar, bool floats, const char* name) {
  if (nvar < 0 || nvar >= INDEX_LIMIT) {
    ScriptRefuse(name, kUnknown);
    return nullptr;
  }
  Variable* v = Entry(global, nvar);
  if (!v) {
    ScriptRefuse(name, kUnknown);
    return nullptr;
  }
  const bool ok = floats ? v->type == VAR_FLOAT_ARRAY && v->fdata : v->type == VAR_INT_ARRAY && v->idata;
  if (!ok) {
    ScriptRefuse(name, kDefinition);
    return nullptr;
  }
  return v;
}

template <class T>
T* Elements(Variable* v);
template <>
int* Elements<int>(Variable* v) { return v->idata; }
template <>
float* Elements<float>(Variable* v) { return v->fdata; }

template <class T>
int SetIndexed(Variable* args, bool global, T value, const char* name) {
  const int nvar = ArgInt(args, 0), offset = ArgInt(args, 1), nb = ArgInt(args, 3);
  Variable* v = IndexedArray(global, nvar, std::is_same<T, float>::value, name);
  if (!v) return -1;
  if (nb <= 0) return 0;
  if (!BlockFits(offset, nb, ScriptVariableElements(v), name)) return -1;
  T* e = Elements<T>(v);
  for (int k = 0; k < nb; ++k) e[offset + k] = value;
  return 0;
}

template <class T>
int CopyIndexed(Variable* args, bool global, const char* name) {
  const bool floats = std::is_same<T, float>::value;
  Variable* to = IndexedArray(global, ArgInt(args, 0), floats, name);
  Variable* from = to ? IndexedArray(global, ArgInt(args, 2), floats, name) : nullptr;
  if (!to || !from) return -1;
  const int o1 = ArgInt(args, 1), o2 = ArgInt(args, 3), nb = ArgInt(args, 4);
  if (nb <= 0) return 0;
  if (!BlockFits(o1, nb, ScriptVariableElements(to), name) || !BlockFits(o2, nb, ScriptVariableElements(from), name))
    return -1;
  T* d = Elements<T>(to);
  const T* s = Elements<T>(from);
  // One by one from the first: an overlap repeats what was already copied.
  for (int k = 0; k < nb; ++k) d[o1 + k] = s[o2 + k];
  return 0;
}

// ---- By pointer ----

enum TargetKind { TARGET_NONE, TARGET_INT, TARGET_FLOAT, TARGET_TEXT, TARGET_INTS, TARGET_FLOATS };

struct Target {
  TargetKind kind = TARGET_NONE;
  Variable* v = nullptr;
  long long count = 0;  // elements (bytes of a text, 1 for a scalar)
};

Target Resolve(int pointer) {
  Target t;
  if (pointer < 0) return t;
  Variable* v = pointer < SCRIPT_GLOBAL_POINTER ? Entry(false, pointer) : Entry(true, pointer - SCRIPT_GLOBAL_POINTER);
  if (!v) return t;
  t.v = v;
  switch (v->type) {
    case VAR_INT: t.kind = TARGET_INT, t.count = 1; break;
    case VAR_FLOAT: t.kind = TARGET_FLOAT, t.count = 1; break;
    case VAR_STRING:
      if (v->text && v->size > 0 && !v->literal) t.kind = TARGET_TEXT, t.count = v->size;
      break;
    case VAR_INT_ARRAY:
      if (v->idata) t.kind = TARGET_INTS, t.count = ScriptVariableElements(v);
      break;
    case VAR_FLOAT_ARRAY:
      if (v->fdata) t.kind = TARGET_FLOATS, t.count = ScriptVariableElements(v);
      break;
    default: break;
  }
  return t;
}

bool Scalar(const Target& t) { return t.kind == TARGET_INT || t.kind == TARGET_FLOAT; }

// Element k of a target as an int and as a float, by the source rules.
struct Value {
  int i;
  float f;
  bool is_float;
};

Value Read(const Target& t, long long k) {
  switch (t.kind) {
    case TARGET_INT: return {t.v->ival, 0, false};
    case TARGET_FLOAT: return {0, t.v->fval, true};
    case TARGET_TEXT: return {(signed char)t.v->text[k], 0, false};
    case TARGET_INTS: return {t.v->idata[k], 0, false};
    case TARGET_FLOATS: return {0, t.v->fdata[k], true};
    default: return {0, 0, false};
  }
}

void Store(const Target& t, long long k, const Value& x) {
  const int as_int = x.is_float ? Trunc(x.f) : x.i;
  const float as_float = x.is_float ? x.f : float(x.i);
  switch (t.kind) {
    case TARGET_INT: t.v->ival = as_int; break;
    case TARGET_FLOAT: t.v->fval = as_float; break;
    case TARGET_TEXT: t.v->text[k] = char(as_int & 0xff); break;
    case TARGET_INTS: t.v->idata[k] = as_int; break;
    case TARGET_FLOATS: t.v->fdata[k] = as_float; break;
    default: break;
  }
}

int SetByPointer(Variable* args, const Value& value, const char* name) {
  const Target t = Resolve(ArgInt(args, 0));
  if (t.kind == TARGET_NONE) {
    ScriptRefuse(name, kUnknown);
    return -1;
  }
  const int offset = ArgInt(args, 1), nb = ArgInt(args, 3);
  if (nb <= 0) return 0;
  if (Scalar(t)) {
    Store(t, 0, value);
    return 0;
  }
  if (!BlockFits(offset, nb, t.count, name)) return -1;
  for (long long k = 0; k < nb; ++k) Store(t, offset + k, value);
  return 0;
}

}  // namespace

int script_get_var_ptr(Variable* args) {
  Fonction* f = ScriptCallingFunction();
  return f ? f->QuelleVariable(ArgText(args, 0)) : -1;
}

int script_get_varg_ptr(Variable* args) {
  Fonction* f = ScriptCallingFunction();
  return f ? f->QuelleVariableGlobale(ArgText(args, 0)) : -1;
}

int script_get_ptr(Variable* args) {
  Fonction* f = ScriptCallingFunction();
  if (!f) return -1;
  const int local = f->QuelleVariable(ArgText(args, 0));
  if (local >= 0) return local;
  const int global = f->QuelleVariableGlobale(ArgText(args, 0));
  return global >= 0 ? SCRIPT_GLOBAL_POINTER + global : -1;
}

int script_get_fn_ptr(Variable* args) {
  Fonction* f = ScriptCallingFunction();
  const int n = f ? f->QuelleFonction(ArgText(args, 0)) : -1;
  return n >= 0 ? SCRIPT_FUNCTION_REFERENCE + n : -1;
}

int script_get_fn_number(Variable* args) {
  Fonction* f = ScriptCallingFunction();
  return f ? f->QuelleFonction(ArgText(args, 0)) : -1;
}

int script_set_memory_vi(Variable* args) { return SetIndexed<int>(args, false, ArgInt(args, 2), "setMemi"); }
int script_set_memory_vf(Variable* args) { return SetIndexed<float>(args, false, ArgFloat(args, 2), "setMemf"); }
int script_set_memory_vgi(Variable* args) { return SetIndexed<int>(args, true, ArgInt(args, 2), "setgMemi"); }
int script_set_memory_vgf(Variable* args) { return SetIndexed<float>(args, true, ArgFloat(args, 2), "setgMemf"); }
int script_copy_memory_vi(Variable* args) { return CopyIndexed<int>(args, false, "copyMemi"); }
int script_copy_memory_vf(Variable* args) { return CopyIndexed<float>(args, false, "copyMemf"); }
int script_copy_memory_vgi(Variable* args) { return CopyIndexed<int>(args, true, "copygMemi"); }
int script_copy_memory_vgf(Variable* args) { return CopyIndexed<float>(args, true, "copygMemf"); }

int script_set_memory_i(Variable* args) { return SetByPointer(args, {ArgInt(args, 2), 0, false}, "setMemoryi"); }
int script_set_memory_f(Variable* args) { return SetByPointer(args, {0, ArgFloat(args, 2), true}, "setMemoryf"); }

int script_copy_memory(Variable* args) {
  static const char kName[] = "copyMemory";
  const Target to = Resolve(ArgInt(args, 0));
  if (to.kind == TARGET_NONE) {
    ScriptRefuse(kName, kUnknown);
    return -1;
  }
  const int nb = ArgInt(args, 4);
  if (nb <= 0) return 0;
  const Target from = Resolve(ArgInt(args, 2));
  if (from.kind == TARGET_NONE) {
    ScriptRefuse(kName, kUnknown);
    return -1;
  }
  // Arrays take their offsets; scalars and texts start at 0.
  const long long o1 = to.kind == TARGET_INTS || to.kind == TARGET_FLOATS ? ArgInt(args, 1) : 0;
  const long long o2 = from.kind == TARGET_INTS || from.kind == TARGET_FLOATS ? ArgInt(args, 3) : 0;
  if (!BlockFits(o1, nb, to.count, kName) || !BlockFits(o2, nb, from.count, kName)) return -1;
  for (long long k = 0; k < nb; ++k) Store(to, o1 + k, Read(from, o2 + k));
  return 0;
}
