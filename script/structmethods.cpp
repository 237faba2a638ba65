// Structure typing of assignment sides and object methods of scripts: the
// tests that send an assignment to structure values, the resolver that turns
// object.Method(arguments) into a method text, and the runs of the matrix,
// pixel and texture methods.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strlen(), strchr(), strrchr(), strpbrk(), strcmp(), memcpy(), memmove()

#include <initializer_list>

#include "foundation/matrix.h"
#include "script/execute.h"
#include "script/exprscan.h"
#include "script/expression.h"
#include "script/generic.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/texaccess.h"

const char* const matrix_methods[19] = {"Id",
                                        "Rotation",
                                        "Translation",
                                        "Scaling",
                                        "DirectionX",
                                        "DirectionY",
                                        "DirectionZ",
                                        "RotationDegrees",
                                        "Transform",
                                        "TransformDegrees",
                                        "TransformDirectionX",
                                        "TransformDirectionY",
                                        "TransformDirectionZ",
                                        "MulRotation",
                                        "MulRotationDegrees",
                                        "MulTranslation",
                                        "MulScaling",
                                        "Reflection",
                                        "Projection"};
const char* const vector_methods[2] = {"Zero", "Init"};
const char* const hash_methods[5] = {"Load", "Peek", "Poke", "Set", "Blt"};

namespace {

int Lookup(const char* const* table, int n, const char* name) {
  for (int i = 0; i < n; i++)
    if (strcmp(table[i], name) == 0) return i;
  return -1;
}

// Whether a source text designates a whole structure value (vm: one other
// than vector, matrix and pixel). A sum is cut at its first balanced sign,
// then a product; the left side is tested first, the right side goes round
// the loop.
bool HasStructVariable(const Variable* table, int count) {
  for (int i = 0; table && i < count; i++)
    if (table[i].type == VAR_STRUCT && table[i].struct_type >= 0) return true;
  return false;
}

bool StructTest(Fonction* f, const char* text, bool vm, int depth) {
  if (!text || !text[0] || depth > 64) return false;
  // Only a structure local, parameter or global can make the answer true.
  if (depth == 0 && !HasStructVariable(f->vars, f->nvars) && !HasStructVariable(f->params, f->nparams) &&
      !HasStructVariable(f->globals, f->nglobals))
    return false;
  char s[LINE_CAPACITY];
  ScriptCopyText(s, sizeof s, text);
  int n = int(strlen(s));
  for (;;) {
    if (n >= 2 && s[0] == '(') {
      int start = 0, len = n;
      if (RSScript::Evictprth(s, &start, &len) && start == 1 && len == n - 2) {
        memmove(s, s + 1, size_t(n - 2));
        s[n - 2] = 0;
        n -= 2;
      }
    }
    if (!n) return false;
    if (!strpbrk(s, "^|+-*/%")) break;
    int cut = -1;
    for (const char* ops : {"+-", "%*/^|"}) {
      for (int i = 0; i < n && cut < 0; i++)
        if (strchr(ops, s[i]) && BalancedAround(s, i)) cut = i;
      if (cut >= 0) break;
    }
    if (cut < 0) {
      if (!strchr(s, '[')) return false;
      break;
    }
    char left[LINE_CAPACITY];
    snprintf(left, sizeof left, "%.*s", cut, s);
    if (StructTest(f, left, vm, depth + 1)) return true;
    memmove(s, s + cut + 1, size_t(n - cut));
    n -= cut + 1;
  }
  int a, b;
  RSScript::rs_str_interval_get(s, &a, &b);
  int end = a >= 0 ? a : b >= 0 ? b : n;
  char name[LINE_CAPACITY];
  snprintf(name, sizeof name, "%.*s", end, s);
  if (!name[0] || f->QuelleTranslation(name) >= 0 || f->QuelleTranslationClass(name) >= 0 ||
      f->QuelleFonction(name) >= 0)
    return false;
  const Variable* v = nullptr;
  if (int l = f->QuelleVariable(name); l >= 0) v = &f->vars[l];
  else if (int p = f->QuelParametre(name); p >= 0) v = &f->params[p];
  else if (int g = f->QuelleVariableGlobale(name); g >= 0) v = &f->globals[g];
  if (!v || v->type != VAR_STRUCT || v->struct_type < 0) return false;
  const int types = f->nstructs ? *f->nstructs : 0;
  if (vm && v->struct_type <= STRUCT_PIXEL) return false;
  if (b < 0) return true;
  char field[LINE_CAPACITY];
  ScriptCopyText(field, sizeof field, s + b + 1);
  if (char* bracket = strchr(field, '[')) *bracket = 0;
  int k = f->structs && v->struct_type < types ? f->structs[v->struct_type].GetPtr(field) : -1;
  if (k < 0) return vm;
  int type = f->structs[v->struct_type].types[k];
  if (vm) return type >= 128 + STRUCT_QUATERNION;
  return type >= 128 && !strchr(field, '.');
}

// Where an encoded method object points: variable, element and field.
struct ObjectRef {
  Variable* var = nullptr;
  int element = 0;
  int field = -1;
};

ObjectRef ParseObject(Fonction* f, const char* s, int from, int end) {
  ObjectRef r;
  if (end - from < 2) return r;
  char c = s[from];
  int index = (unsigned char)s[from + 1] - 128;
  if (c == 'V' && f->vars && index >= 0 && index < f->nvars) r.var = &f->vars[index];
  if (c == 'G' && f->globals && index >= 0 && index < f->nglobals) r.var = &f->globals[index];
  if (c == 'P' && index >= 0 && index < MAX_PARAMETERS) r.var = &f->params[index];
  int p = from + 2;
  if (p + 1 < end && s[p] == ':' && s[p + 1] == '(') {
    int close = TopClosing(s, p + 1, end);
    if (close < 0) {
      r.var = nullptr;
      return r;
    }
    r.element = f->IntRecursEvalueSymbolicExpression(s, p + 1, close - p);
    p = close + 1;
  }
  if (p + 1 < end && (s[p] == '~' || s[p] == '@'))
    r.field = s[p] == '~' ? (unsigned char)s[p + 1] - 128 : (unsigned char)s[p + 1];
  return r;
}

// The floats of a method object: count floats from the object's element and
// (marker) field. Null after a fault or when the object is no structure.
float* ObjectFloats(Fonction* f, const ObjectRef& r, int count) {
  if (!r.var || r.var->type != VAR_STRUCT) return nullptr;
  int types = f->nstructs ? *f->nstructs : 0;
  if (!f->structs || r.var->struct_type < 0 || r.var->struct_type >= types) {
    PTRFAULT();
    return nullptr;
  }
  const UDStructure& st = f->structs[r.var->struct_type];
  float* block = r.var->fdata ? r.var->fdata : reinterpret_cast<float*>(r.var->idata);
  if (!block || st.size <= 0 || !st.offsets) {
    PTRFAULT();
    return nullptr;
  }
  int elements = r.var->init_len > 0 ? r.var->init_len : 1;
  if (r.element < 0 || r.element >= elements || r.field >= st.nfields) {
    SEGFAULT();
    return nullptr;
  }
  int64_t word = int64_t(st.size / 4) * r.element + (r.field >= 0 ? st.offsets[r.field] : 0);
  if ((word + count) * 4 > int64_t(r.var->size)) {
    SEGFAULT();
    return nullptr;
  }
  return block + word;
}

// Script order (a11 a21 a31 a41 a12 ...) to and from a CMatrix (row by row).
CMatrix FromScript(const float* s) {
  CMatrix m;
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) m.m[4 * r + c] = s[4 * c + r];
  return m;
}
void ToScript(const CMatrix& m, float* s) {
  for (int r = 0; r < 4; r++)
    for (int c = 0; c < 4; c++) s[4 * c + r] = m.m[4 * r + c];
}

CMatrix MatrixMethod(int method, const CMatrix& current, const float* a) {
  CMatrix R;
  R.Id();
  const CVector origin{0, 0, 0};
  switch (method) {
    case 0: break;
    case 1: R.Rotation(a[0], a[1], a[2]); break;
    case 2: R.Translation(a[0], a[1], a[2]); break;
    case 3: R.Scaling(a[0], a[1], a[2]); break;
    case 4: R.Orientation_x(origin, CVector{a[0], a[1], a[2]}); break;
    case 5: R.Orientation_y(origin, CVector{a[0], a[1], a[2]}); break;
    case 6: R.Orientation_z(origin, CVector{a[0], a[1], a[2]}); break;
    case 7: R.RotationDegre(a[0], a[1], a[2]); break;
    case 8:
      R.Rotation(a[0], a[1], a[2]);
      R.Translation(a[3], a[4], a[5]);
      break;
    case 9:
      R.RotationDegre(a[0], a[1], a[2]);
      R.Translation(a[3], a[4], a[5]);
      break;
    case 10: R.Orientation_x(CVector{a[0], a[1], a[2]}, CVector{a[3], a[4], a[5]}); break;
    case 11: R.Orientation_y(CVector{a[0], a[1], a[2]}, CVector{a[3], a[4], a[5]}); break;
    case 12: R.Orientation_z(CVector{a[0], a[1], a[2]}, CVector{a[3], a[4], a[5]}); break;
    case 13:
    case 14:
    case 15:
    case 16: {
      CMatrix T;
      T.Id();
      if (method == 13) T.Rotation(a[0], a[1], a[2]);
      else if (method == 14) T.RotationDegre(a[0], a[1], a[2]);
      else if (method == 15) T.Translation(a[0], a[1], a[2]);
      else T.Scaling(a[0], a[1], a[2]);
      R = current * T;
      break;
    }
    case 17: R.Reflection(a[0], a[1], a[2], a[3]); break;
    case 18: {
      CVector4 light{a[0], a[1], a[2], a[3]};
      CPlane plane{a[4], a[5], a[6], a[7]};
      R.ShadowProjection(light, plane);
      break;
    }
    default: break;
  }
  return R;
}

// The '(' that opens a method text's argument list: the first at depth 0 that
// is no index (not after ':').
int ArgumentsOpen(const char* s, int from, int end) {
  int found = -1;
  ScanTopLevel(s, from, end, [&](int i, char prev) {
    if (s[i] == '(' && prev != ':') {
      found = i;
      return false;
    }
    return true;
  });
  return found;
}

void RunMethod(Fonction* f, OperationScaned* op) {
  const char* s = op->op2;
  int n = s ? int(strlen(s)) : 0;
  if (n < 4 || s[2] != ':') return;
  char kind = s[0];
  int method = (unsigned char)s[1] - 128;
  int open = ArgumentsOpen(s, 3, n);
  if (open < 0) return;
  int close = TopClosing(s, open, n);
  if (close < 0) return;
  char args[RS_SCRATCH_TEXT];
  snprintf(args, sizeof args, "%.*s", close - open - 1, s + open + 1);
  ObjectRef r = ParseObject(f, s, 3, open);
  if (kind == 'H') {
    int values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    MethodesParametresFonction2(f, values, 7, args);
    if (!r.var) return;
    if (method == 0) r.var->ival0 = values[0];
    else if (method >= 1 && method <= 4)
      HashMap(r.var, values[0], values[1], values[2], values[3], values[4], values[5], values[6], method);
    return;
  }
  float a[16] = {};
  MethodesParametresFonction(f, a, 16, args);
  if (SCRIPT_RUNTIME_ERROR) return;
  if (kind == 'M') {
    float* at = ObjectFloats(f, r, 16);
    if (!at) return;
    ToScript(MatrixMethod(method, FromScript(at), a), at);
  } else if (kind == 'L') {
    if (method == 0) a[0] = a[1] = 0;
    // The pixel's own x and y: field 0, or the fields after a marker field.
    ObjectRef xy = r;
    xy.field = r.field < 0 ? 0 : r.field + 1;
    float* at = ObjectFloats(f, xy, 2);
    if (!at) return;
    at[0] = a[0];
    at[1] = a[1];
  }
}

thread_local char method_text[512];

}  // namespace

bool Fonction::TypeVariableStructure(const char* text) { return StructTest(this, text, false, 0); }

bool Fonction::TypeVariableStructureVM(const char* text) { return StructTest(this, text, true, 0); }

char* Fonction::GetOOMethod(const char* text) {
  if (!text) return nullptr;
  const char* open = strchr(text, '(');
  if (!open || !strchr(text, '.')) return nullptr;
  int point = -1;
  for (const char* p = text; p < open; p++)
    if (*p == '.') point = int(p - text);
  if (point < 0) return nullptr;
  char name[RS_TOKEN], object[RS_TOKEN];
  snprintf(name, sizeof name, "%.*s", int(open - text) - point - 1, text + point + 1);
  snprintf(object, sizeof object, "%.*s", point, text);
  int m = Lookup(matrix_methods, 19, name);
  int v = Lookup(vector_methods, 2, name);
  int h = Lookup(hash_methods, 5, name);
  if (m < 0 && v < 0 && h < 0) return nullptr;
  rs_str_clean(object);
  char code[RS_TOKEN];
  ScriptCopyText(code, sizeof code, RecursCompileSymbolicExpressionStruct(object));
  int s = -1;
  if (code[0] == 'V' || code[0] == 'P' || code[0] == 'G') {
    int index = (unsigned char)code[1] - 128;
    const Variable* var = nullptr;
    if (code[0] == 'V' && vars && index >= 0 && index < nvars) var = &vars[index];
    if (code[0] == 'G' && globals && index >= 0 && index < nglobals) var = &globals[index];
    if (code[0] == 'P' && index >= 0 && index < MAX_PARAMETERS) var = &params[index];
    if (var && var->type == VAR_STRUCT) s = var->struct_type;
  }
  char letter = 0;
  int number = -1;
  if (s < 0) {
    if (m >= 0) letter = 'M', number = m;
    else if (h >= 0) letter = 'H', number = h;
  } else if (s == STRUCT_VECTOR) {
    if (v >= 0) letter = 'N', number = v;
  } else if (s == STRUCT_MATRIX) {
    if (m >= 0) letter = 'M', number = m;
  } else if (s == STRUCT_PIXEL) {
    if (v >= 0) letter = 'L', number = v;
    else if (h >= 0) letter = 'H', number = h;
  } else {
    // A declared structure: the object must select an embedded structure field.
    const char* dot = strrchr(object, '.');
    int types = nstructs ? *nstructs : 0;
    int k = dot && structs && s < types ? structs[s].GetPtr(dot + 1) : -1;
    int w = k >= 0 ? structs[s].types[k] : 0;
    if (m >= 0 && w == 128 + STRUCT_MATRIX) letter = 'M', number = m;
    else if (v >= 0 && w == 128 + STRUCT_VECTOR) letter = 'N', number = v;
    else if (v >= 0 && w == 128 + STRUCT_PIXEL) letter = 'L', number = v;
  }
  if (!letter) return nullptr;
  // The argument list: from the first '(' to the ')' closing it.
  int from = int(open - text);
  int depth = 0, end = -1;
  for (int i = from; text[i]; i++) {
    if (text[i] == '(') depth++;
    else if (text[i] == ')' && --depth == 0) {
      end = i;
      break;
    }
  }
  if (end < 0) return nullptr;
  char args[RS_SCRATCH_TEXT];
  snprintf(args, sizeof args, "%.*s", end - from - 1, text + from + 1);
  char list[RS_SCRATCH_TEXT] = "";
  if (args[0]) ScriptCopyText(list, sizeof list, CompileParametresArgs(-1, args));
  int written = snprintf(method_text, sizeof method_text, "%c%c:%s(%s)", letter, char(number + 128), code, list);
  if (written < 0 || written >= int(sizeof method_text)) return nullptr;
  return method_text;
}

bool ScriptCompileMethod(Fonction* f, int k) {
  OperationScaned& op = f->ops[k];
  char* r = f->GetOOMethod(op.op2);
  if (!r) return false;
  ScriptRunMethod = RunMethod;
  if (strlen(r) > LINE_CAPACITY - 1) {
    AddDebug("expression too long...", op.op2);
    f->compile_stopped = 1;
    op.op2[0] = 0;
    return true;
  }
  if (r[0] != 'N') {
    memcpy(op.op2, r, strlen(r) + 1);
    return true;
  }
  // A vector method: three float arguments bound like a call's.
  int n = int(strlen(r));
  int open = ArgumentsOpen(r, 3, n);
  int close = open >= 0 ? TopClosing(r, open, n) : -1;
  if (close < 0) return false;
  char args[RS_SCRATCH_TEXT];
  snprintf(args, sizeof args, "%.*s", close - open - 1, r + open + 1);
  Fonction scratch;
  scratch.nparams = 3;
  for (int i = 0; i < 3; i++) scratch.params[i].type = VAR_FLOAT;
  scratch.program = f->program;
  scratch.globals = f->globals;
  scratch.nglobals = f->nglobals;
  FreeOpNode(op.tree);
  op.tree = nullptr;
  if ((unsigned char)r[1] == 128) op.tree = RSScript::CompileNodeParamsFonctions(f, &scratch, "0,0,0");
  else if (args[0]) op.tree = RSScript::CompileNodeParamsFonctions(f, &scratch, args);
  op.kind = TYPE_VECINIT;
  snprintf(op.op2, LINE_CAPACITY, "%.*s", open - 3, r + 3);
  return true;
}
