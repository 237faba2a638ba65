// Native code of assignments: memory-form expression code (every node one
// template writing a cell), the per-operation pieces joined into runs, the
// gathering into the function's block and the run hook.
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include "script/compiler.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/native.h"
#include "script/nativeinternal.h"
#include "script/program.h"

namespace {

// Room kept free in the work buffer for the largest template.
const int kLargestTemplate = 128;

// Set while one function is generated when a limit would be passed.
thread_local const char* limit_reason = nullptr;

bool IsCell(const OpNode* n) { return n && (n->intPtr || n->floatPtr); }
// A float variable or literal, read in place by the float templates.
const float* FloatCell(const OpNode* n) { return n && !n->intPtr ? n->floatPtr : nullptr; }

// A plain int or float array of a local or global, read through its record.
Variable* ArrayOf(Fonction* f, const OpNode* n) {
  int i = n->index;
  switch (n->kind) {
    case NODE_INT_ARRAY_LOCAL:
    case NODE_FLOAT_ARRAY_LOCAL: return f->vars && i >= 0 && i < f->nvars ? &f->vars[i] : nullptr;
    case NODE_INT_ARRAY_GLOBAL:
    case NODE_FLOAT_ARRAY_GLOBAL: return f->globals && i >= 0 && i < f->nglobals ? &f->globals[i] : nullptr;
    default: return nullptr;
  }
}

bool IsElement(const OpNode* n) {
  return n->kind == NODE_INT_ARRAY_LOCAL || n->kind == NODE_INT_ARRAY_GLOBAL || n->kind == NODE_FLOAT_ARRAY_LOCAL ||
         n->kind == NODE_FLOAT_ARRAY_GLOBAL;
}

bool AcceptsInt(Fonction* f, const OpNode* n);
bool AcceptsFloat(Fonction* f, const OpNode* n);

// sqrt and abs of a float, as the tree walk's functions compute them: 'Y'
// or 'U', or 0.
char MathLetter(const OpNode* n) {
  if (n->kind != NODE_MATH || !n->text || !n->sub) return 0;
  char c = n->text[0];
  if (c != 'Y' && c != 'U') return 0;
  if (n->mathFunc && n->mathFunc != ScriptMathFunction(c)) return 0;
  return c;
}

// An int or float field of an element of a local or global structure array.
struct FieldAccess {
  Variable* var = nullptr;
  void* const* data_cell = nullptr;
  int offset = 0;  // words
  int stride = 0;  // words
  bool is_int = false;
};

// Whether the code can reach the field with one check of the element index
// against the element count: every element the count allows lies in the block.
bool FieldOf(Fonction* f, const OpNode* n, FieldAccess* a) {
  const int kind = n->kind;
  if (kind != NODE_FIELD_INT_GLOBAL && kind != NODE_FIELD_FLOAT_GLOBAL && kind != NODE_FIELD_INT_LOCAL &&
      kind != NODE_FIELD_FLOAT_LOCAL)
    return false;
  if (!n->sub || n->fieldIndex) return false;
  const bool global = kind == NODE_FIELD_INT_GLOBAL || kind == NODE_FIELD_FLOAT_GLOBAL;
  const int i = n->index;
  Variable* v = global ? (f->globals && i >= 0 && i < f->nglobals ? &f->globals[i] : nullptr)
                       : (f->vars && i >= 0 && i < f->nvars ? &f->vars[i] : nullptr);
  const int n_structs = f->nstructs ? *f->nstructs : 0;
  if (!v || !f->structs || v->struct_type < 0 || v->struct_type >= n_structs || v->init_len <= 0) return false;
  const UDStructure& st = f->structs[v->struct_type];
  if (!st.offsets || st.size <= 0 || n->field < 0 || n->field >= st.nfields) return false;
  if (v->idata)
    a->data_cell = reinterpret_cast<void* const*>(&v->idata);
  else if (v->fdata)
    a->data_cell = reinterpret_cast<void* const*>(&v->fdata);
  else
    return false;
  a->var = v;
  a->stride = st.size / 4;
  a->offset = st.offsets[n->field];
  a->is_int = kind == NODE_FIELD_INT_GLOBAL || kind == NODE_FIELD_INT_LOCAL;
  const int64_t last = 4 * (int64_t(v->init_len - 1) * a->stride + a->offset) + 4;
  return a->offset >= 0 && a->stride > 0 && last <= v->size;
}

// A built-in with an int or float result whose parameters are all ints and
// floats, each argument an expression of the float generator.
Fonction* AcceptedCallee(Fonction* f, const OpNode* n) {
  if (!n || n->kind != NODE_CALL) return nullptr;
  Fonction* c = ScriptCallee(f, n->index);
  if (!c || c->variadic || c->has_string_param || c->parallel) return nullptr;
  if (!((c->builtin == 1 && c->call_int) || (c->builtin == 2 && c->call_float))) return nullptr;
  int i = 0;
  for (const OpNode* a = n->sub; a; a = a->sub, i++) {
    if (i >= c->nparams || i >= MAX_PARAMETERS) return nullptr;
    if (c->params[i].type != VAR_INT && c->params[i].type != VAR_FLOAT) return nullptr;
    if (!AcceptsFloat(f, a->right)) return nullptr;
  }
  return c;
}

// An element whose storage the code can reach and check: one-dimensional,
// with data, its index an int expression.
bool AcceptsElement(Fonction* f, const OpNode* n) {
  Variable* v = ArrayOf(f, n);
  if (!v || v->dim2 > 1 || v->size <= 0) return false;
  bool is_int = n->kind == NODE_INT_ARRAY_LOCAL || n->kind == NODE_INT_ARRAY_GLOBAL;
  if (is_int ? !v->idata : !v->fdata) return false;
  return n->sub && AcceptsInt(f, n->sub);
}

// Int generator: int arithmetic as the tree walk's int evaluation does it
// (every leaf truncated on its own).
bool AcceptsInt(Fonction* f, const OpNode* n) {
  if (!n) return false;
  if (IsCell(n)) return true;
  switch (n->kind) {
    case NODE_ADD:
    case NODE_MUL:
    case NODE_DIV:
    case NODE_MOD: return AcceptsInt(f, n->left) && AcceptsInt(f, n->right);
    case NODE_SUB: {
      if (!AcceptsInt(f, n->left)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (!AcceptsInt(f, p->left)) return false;
        last = p;
      }
      return AcceptsInt(f, last->right);
    }
    case NODE_CALL: return AcceptedCallee(f, n) != nullptr;
    default: return IsElement(n) && AcceptsElement(f, n);
  }
}

// What can raise an error and go on: a remainder, a built-in. Nothing may
// follow it in its run, since the walk stops after the operation.
bool Joinless(const OpNode* n) {
  if (!n) return false;
  return n->kind == NODE_MOD || n->kind == NODE_CALL || Joinless(n->left) || Joinless(n->right) || Joinless(n->sub);
}
bool HoldsCall(const OpNode* n) {
  if (!n) return false;
  return n->kind == NODE_CALL || n->kind == NODE_CALL_SELF || HoldsCall(n->left) || HoldsCall(n->right) ||
         HoldsCall(n->sub) || HoldsCall(n->fieldIndex);
}

// Float generator.
bool AcceptsFloat(Fonction* f, const OpNode* n) {
  if (!n) return false;
  if (IsCell(n)) return true;
  switch (n->kind) {
    case NODE_ADD:
    case NODE_MUL:
    case NODE_MOD: return AcceptsFloat(f, n->left) && AcceptsFloat(f, n->right);
    case NODE_DIV:
      // Two int trees that are not both cells would divide in float cells:
      // their zero divisor must still give 999999.
      if (IsIntTree(n->left) && IsIntTree(n->right) && !(n->left->intPtr && n->right->intPtr)) return false;
      return AcceptsFloat(f, n->left) && AcceptsFloat(f, n->right);
    case NODE_SUB: {
      if (!AcceptsFloat(f, n->left)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (!AcceptsFloat(f, p->left)) return false;
        last = p;
      }
      return AcceptsFloat(f, last->right);
    }
    case NODE_CALL: return AcceptedCallee(f, n) != nullptr;
    case NODE_MATH: return MathLetter(n) && AcceptsFloat(f, n->sub);
    default: {
      FieldAccess a;
      if (FieldOf(f, n, &a)) return AcceptsInt(f, n->sub);
      return IsElement(n) && AcceptsElement(f, n);
    }
  }
}

class Gen {
 public:
  explicit Gen(Fonction* f) : f_(f) {}

  // Room for one more template at count.
  bool Room(int count) {
    if (count < 0) return false;
    if (count + kLargestTemplate > NATIVE_WORK_BUFFER) {
      limit_reason = "the work buffer of one operation is full";
      return false;
    }
    return true;
  }
  float* FloatTemp(int k) {
    if (k < 0 || k >= NATIVE_TEMPORARIES) {
      limit_reason = "more than 128 float temporaries";
      return nullptr;
    }
    return &f_->float_temps[k];
  }
  int* IntTemp(int j) {
    if (j < 0 || j >= NATIVE_TEMPORARIES) {
      limit_reason = "more than 128 int temporaries";
      return nullptr;
    }
    return &f_->int_temps[j];
  }

  int Float(OperationScaned* op, uint8_t* b, int count, OpNode* n);
  int Int(uint8_t* b, int count, OpNode* n);
  int Assign(OperationScaned* op, uint8_t* b, int count, OpNode* v);
  // target += v or target -= v, formed in float as the tree executors do.
  int AddAssign(OpNode* t, bool subtract, uint8_t* b, OpNode* v);
  // An element target: the value, then the index, then the checked store.
  int Store(OpNode* t, char op, uint8_t* b, OpNode* v);
  int FieldStore(OpNode* t, const FieldAccess& field, char op, uint8_t* b, OpNode* v);
  // The arguments of a call into the callee's parameter records, in order.
  int Args(uint8_t* b, int count, Fonction* callee, OpNode* args);

 private:
  int FloatLeaf(uint8_t* b, int count, OpNode* n, float* d);
  int FloatElement(uint8_t* b, int count, OpNode* n, float* d);
  int IntElement(uint8_t* b, int count, OpNode* n, int* d);
  int IndexCell(uint8_t* b, int count, OpNode* index, const int** cell);
  Fonction* f_;
};

int Gen::FloatLeaf(uint8_t* b, int count, OpNode* n, float* d) {
  if (!Room(count)) return -1;
  uint8_t* o = b + count;
  if (n->intPtr)
    return count + (n->intPtr == &n->index ? code_floatintptrstatic(f_, o, d, n->intPtr) : code_floatintptr(f_, o, d, n->intPtr));
  return count + (n->floatPtr == &n->floatValue ? code_floatfloatptrstatic(f_, o, d, n->floatPtr)
                                                : code_floatfloatptr(f_, o, d, n->floatPtr));
}

// The index of an element: its int cell, or computed into int temporary j.
int Gen::IndexCell(uint8_t* b, int count, OpNode* index, const int** cell) {
  if (index->intPtr) {
    *cell = index->intPtr;
    return count;
  }
  int j = f_->n_int_temps;
  count = Int(b, count, index);
  if (count < 0) return -1;
  *cell = IntTemp(j);
  f_->n_int_temps = int16_t(j);
  return *cell ? count : -1;
}

int Gen::FloatElement(uint8_t* b, int count, OpNode* n, float* d) {
  Variable* v = ArrayOf(f_, n);
  const int* index = nullptr;
  count = IndexCell(b, count, n->sub, &index);
  if (count < 0 || !Room(count)) return -1;
  bool is_int = n->kind == NODE_INT_ARRAY_LOCAL || n->kind == NODE_INT_ARRAY_GLOBAL;
  uint8_t* o = b + count;
  return count + (is_int ? code_tabfloatintptr(f_, o, d, &v->idata, &v->size, index)
                         : code_tabfloatfloatptr(f_, o, d, &v->fdata, &v->size, index));
}

int Gen::IntElement(uint8_t* b, int count, OpNode* n, int* d) {
  Variable* v = ArrayOf(f_, n);
  const int* index = nullptr;
  count = IndexCell(b, count, n->sub, &index);
  if (count < 0 || !Room(count)) return -1;
  bool is_int = n->kind == NODE_INT_ARRAY_LOCAL || n->kind == NODE_INT_ARRAY_GLOBAL;
  uint8_t* o = b + count;
  return count + (is_int ? code_tabintintptr(f_, o, d, &v->idata, &v->size, index)
                         : code_tabintfloatptr(f_, o, d, &v->fdata, &v->size, index));
}

int Gen::Float(OperationScaned* op, uint8_t* b, int count, OpNode* n) {
  if (!n || count < 0) return -1;
  const int k = f_->n_float_temps;
  float* target = op && op->tree_target ? op->tree_target->floatPtr : nullptr;
  if (IsCell(n)) {
    float* d = FloatTemp(k);
    if (!d) return -1;
    f_->n_float_temps = int16_t(k + 1);
    return FloatLeaf(b, count, n, d);
  }
  OpNode* l = n->left;
  OpNode* r = n->right;
  // A sum whose right side is a sum again is added from the left, term by
  // term, as the tree walk adds along the right spine.
  if (n->kind == NODE_ADD && r && !IsCell(r) && r->kind == NODE_ADD) {
    float* d = target;
    if (!d) {
      d = FloatTemp(k);
      if (!d) return -1;
      f_->n_float_temps = int16_t(k + 1);
    }
    const int acc_slot = f_->n_float_temps;
    float* acc = FloatTemp(acc_slot);
    if (!acc) return -1;
    f_->n_float_temps = int16_t(acc_slot + 1);
    // The value of one term: a float cell in place, else a temporary.
    auto term = [&](OpNode* x, const float** cell) {
      *cell = FloatCell(x);
      if (*cell) return;
      const int m = f_->n_float_temps;
      count = Float(nullptr, b, count, x);
      *cell = FloatTemp(m);
      f_->n_float_temps = int16_t(acc_slot + 1);
    };
    // The first term is computed into the running sum's own temporary.
    const float* sum = FloatCell(l);
    if (!sum) {
      f_->n_float_temps = int16_t(acc_slot);
      count = Float(nullptr, b, count, l);
      sum = acc;
      f_->n_float_temps = int16_t(acc_slot + 1);
    }
    OpNode* p = r;
    while (count >= 0 && sum) {
      const bool more = !IsCell(p) && p->kind == NODE_ADD;
      const float* v = nullptr;
      term(more ? p->left : p, &v);
      if (count < 0 || !v || !Room(count)) return -1;
      float* into = more ? acc : d;
      count += code_floatfloatadd(f_, b + count, into, sum, v);
      if (!more) break;
      sum = acc;
      p = p->right;
    }
    if (count < 0 || !sum) return -1;
    f_->n_float_temps = int16_t(target ? k : k + 1);
    return count;
  }
  switch (n->kind) {
    case NODE_ADD:
    case NODE_MUL:
    case NODE_DIV: {
      float* d = target;
      if (!d) {
        d = FloatTemp(k);
        if (!d) return -1;
        f_->n_float_temps = int16_t(k + 1);
      }
      const int kind = n->kind;
      // Float cells are read in place; ints become floats in temporaries
      // first, so every operation rounds as the tree walk's does.
      const int k2 = f_->n_float_temps;
      const float* lf = FloatCell(l);
      if (!lf) {
        count = Float(nullptr, b, count, l);
        lf = FloatTemp(k2);
      }
      const int m = f_->n_float_temps;
      const float* rf = FloatCell(r);
      if (!rf) {
        count = Float(nullptr, b, count, r);
        rf = FloatTemp(m);
      }
      if (count < 0 || !lf || !rf || !Room(count)) return -1;
      uint8_t* o = b + count;
      int w;
      if (kind == NODE_ADD)
        w = code_floatfloatadd(f_, o, d, lf, rf);
      else if (kind == NODE_MUL)
        w = code_floatfloatmul(f_, o, d, lf, rf);
      else if (IsIntTree(l) && IsIntTree(r))
        w = code_floatfloatdivzero(f_, o, d, lf, rf);
      else
        w = code_floatfloatdiv(f_, o, d, lf, rf);
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count + w;
    }
    case NODE_SUB: {
      count = Float(nullptr, b, count, l);
      float* tk = FloatTemp(k);
      if (count < 0 || !tk) return -1;
      f_->n_float_temps = int16_t(k + 1);
      auto step = [&](OpNode* x, bool add) {
        if (count < 0 || !Room(count)) {
          count = -1;
          return;
        }
        if (const float* c = FloatCell(x)) {
          count += add ? code_floatfloatadd(f_, b + count, tk, tk, c) : code_floatfloatsub(f_, b + count, tk, tk, c);
          return;
        }
        count = Float(nullptr, b, count, x);
        float* t1 = FloatTemp(k + 1);
        if (count < 0 || !t1 || !Room(count)) {
          count = -1;
          return;
        }
        f_->n_float_temps = int16_t(k + 1);
        count += add ? code_floatfloatadd(f_, b + count, tk, tk, t1) : code_floatfloatsub(f_, b + count, tk, tk, t1);
      };
      OpNode* last = n;
      for (OpNode* p = n->sub; p; p = p->sub) {
        step(p->left, false);
        last = p;
      }
      step(last->right, last->kind == NODE_ADD);
      if (count < 0) return -1;
      f_->n_float_temps = int16_t(k + 1);
      if (target) {
        if (!Room(count)) return -1;
        count += code_floatfloatptr(f_, b + count, target, tk);
        f_->n_float_temps = int16_t(k);
      }
      return count;
    }
    case NODE_MOD: {
      const int j = f_->n_int_temps;
      f_->n_int_temps = int16_t(j + 1);
      count = Float(nullptr, b, count, l);
      count = Float(nullptr, b, count, r);
      float* t0 = FloatTemp(k);
      float* t1 = FloatTemp(k + 1);
      int* i0 = IntTemp(j);
      int* i1 = IntTemp(j + 1);
      int* i2 = IntTemp(j + 2);
      if (count < 0 || !t0 || !t1 || !i0 || !i1 || !i2 || !Room(count)) return -1;
      count += code_intfloatptr(f_, b + count, i1, t0);
      count += code_intfloatptr(f_, b + count, i2, t1);
      count += code_intintmodulo(f_, b + count, i0, i1, i2);
      f_->n_int_temps = int16_t(j);
      if (!Room(count)) return -1;
      if (target) {
        count += code_floatintptr(f_, b + count, target, i0);
        f_->n_float_temps = int16_t(k);
      } else {
        count += code_floatintptr(f_, b + count, t0, i0);
        f_->n_float_temps = int16_t(k + 1);
      }
      return count;
    }
    case NODE_MATH: {
      const char letter = MathLetter(n);
      float* d = target;
      if (!d) {
        d = FloatTemp(k);
        if (!d) return -1;
        f_->n_float_temps = int16_t(k + 1);
      }
      const int m = f_->n_float_temps;
      const float* a = FloatCell(n->sub);
      if (!a) {
        count = Float(nullptr, b, count, n->sub);
        a = FloatTemp(m);
      }
      if (!letter || count < 0 || !a || !Room(count)) return -1;
      count += letter == 'Y' ? code_floatsqrt(f_, b + count, d, a) : code_floatabs(f_, b + count, d, a);
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count;
    }
    case NODE_CALL: {
      Fonction* callee = AcceptedCallee(f_, n);
      float* d = target;
      if (!d) {
        d = FloatTemp(k);
        if (!d) return -1;
        f_->n_float_temps = int16_t(k + 1);
      }
      if (!callee) return -1;
      count = Args(b, count, callee, n->sub);
      if (count < 0 || !Room(count)) return -1;
      count += code_callfloat(f_, b + count, callee, d);
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count;
    }
    default: {
      FieldAccess field;
      const bool is_field = FieldOf(f_, n, &field);
      if (!is_field && !IsElement(n)) return -1;
      float* d = target;
      if (!d) {
        d = FloatTemp(k);
        if (!d) return -1;
        f_->n_float_temps = int16_t(k + 1);
      }
      const int j = f_->n_int_temps;
      if (is_field) {
        const int* index = nullptr;
        count = IndexCell(b, count, n->sub, &index);
        if (count < 0 || !index || !Room(count)) return -1;
        count += field.is_int ? code_floatstructvalueint(f_, b + count, d, field.data_cell, field.offset, index, field.stride,
                                                         &field.var->init_len)
                              : code_floatstructvaluefloat(f_, b + count, d, field.data_cell, field.offset, index,
                                                           field.stride, &field.var->init_len);
        f_->n_int_temps = int16_t(j);
        f_->n_float_temps = int16_t(target ? k : k + 1);
        return count;
      }
      count = FloatElement(b, count, n, d);
      f_->n_int_temps = int16_t(j);
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count;
    }
  }
}

int Gen::Int(uint8_t* b, int count, OpNode* n) {
  if (!n || count < 0) return -1;
  const int j = f_->n_int_temps;
  int* d = IntTemp(j);
  if (!d || !Room(count)) return -1;
  f_->n_int_temps = int16_t(j + 1);
  uint8_t* o = b + count;
  if (n->intPtr)
    return count + (n->intPtr == &n->index ? code_intintptrstatic(f_, o, d, n->intPtr) : code_intintptr(f_, o, d, n->intPtr));
  if (n->floatPtr)
    return count + (n->floatPtr == &n->floatValue ? code_intfloatptrstatic(f_, o, d, n->floatPtr)
                                                  : code_intfloatptr(f_, o, d, n->floatPtr));
  OpNode* l = n->left;
  OpNode* r = n->right;
  // Operands into j + 1 and j + 2 (int cells are used in place).
  auto operands = [&](const int** lc, const int** rc) {
    f_->n_int_temps = int16_t(j + 1);
    if (l && l->intPtr) {
      *lc = l->intPtr;
      f_->n_int_temps = int16_t(j + 2);
    } else {
      count = Int(b, count, l);
      *lc = IntTemp(j + 1);
    }
    const int m = f_->n_int_temps;
    if (r && r->intPtr) {
      *rc = r->intPtr;
    } else {
      count = Int(b, count, r);
      *rc = IntTemp(m);
    }
    f_->n_int_temps = int16_t(j + 1);
    return count >= 0 && *lc && *rc && Room(count);
  };
  switch (n->kind) {
    case NODE_ADD:
    case NODE_MUL:
    case NODE_DIV:
    case NODE_MOD: {
      const int* lc = nullptr;
      const int* rc = nullptr;
      if (!operands(&lc, &rc)) return -1;
      o = b + count;
      switch (n->kind) {
        case NODE_ADD: return count + code_intintadd(f_, o, d, lc, rc);
        case NODE_MUL: return count + code_intintmul(f_, o, d, lc, rc);
        case NODE_DIV: return count + code_intintdiv(f_, o, d, lc, rc);
        default: return count + code_intintmodulo(f_, o, d, lc, rc);
      }
    }
    case NODE_SUB: {
      // The running value lives in temporary j.
      f_->n_int_temps = int16_t(j);
      count = Int(b, count, l);
      if (count < 0) return -1;
      f_->n_int_temps = int16_t(j + 1);
      auto step = [&](OpNode* x, bool add) {
        if (count < 0) return;
        const int* c = x && x->intPtr ? x->intPtr : nullptr;
        if (!c) {
          count = Int(b, count, x);
          c = IntTemp(j + 1);
          f_->n_int_temps = int16_t(j + 1);
        }
        if (count < 0 || !c || !Room(count)) {
          count = -1;
          return;
        }
        count += add ? code_intintadd(f_, b + count, d, d, c) : code_intintsub(f_, b + count, d, d, c);
      };
      OpNode* last = n;
      for (OpNode* p = n->sub; p; p = p->sub) {
        step(p->left, false);
        last = p;
      }
      step(last->right, last->kind == NODE_ADD);
      return count;
    }
    case NODE_CALL: {
      Fonction* callee = AcceptedCallee(f_, n);
      if (!callee) return -1;
      count = Args(b, count, callee, n->sub);
      if (count < 0 || !Room(count)) return -1;
      f_->n_int_temps = int16_t(j + 1);
      return count + code_callint(f_, b + count, callee, d);
    }
    default: {
      if (!IsElement(n)) return -1;
      count = IntElement(b, count, n, d);
      f_->n_int_temps = int16_t(j + 1);
      return count;
    }
  }
}

int Gen::Assign(OperationScaned* op, uint8_t* b, int count, OpNode* v) {
  if (!op) return Float(nullptr, b, count, v);
  OpNode* t = op->tree_target;
  if (!Room(count)) return -1;
  uint8_t* o = b + count;
  if (t->intPtr && IsCell(v)) {
    // An int value passes through a float, as the tree executors store it.
    if (v->intPtr == &v->index) {
      const float rounded = float(v->index);
      return count + code_intfloatptrstatic(f_, o, t->intPtr, &rounded);
    }
    if (v->intPtr) {
      float* t0 = FloatTemp(0);
      if (!t0) return -1;
      count += code_floatintptr(f_, o, t0, v->intPtr);
      return count + code_intfloatptr(f_, b + count, t->intPtr, t0);
    }
    return count + (v->floatPtr == &v->floatValue ? code_intfloatptrstatic(f_, o, t->intPtr, v->floatPtr)
                                                  : code_intfloatptr(f_, o, t->intPtr, v->floatPtr));
  }
  if (t->floatPtr && IsCell(v)) {
    if (v->intPtr)
      return count + (v->intPtr == &v->index ? code_floatintptrstatic(f_, o, t->floatPtr, v->intPtr)
                                             : code_floatintptr(f_, o, t->floatPtr, v->intPtr));
    return count + (v->floatPtr == &v->floatValue ? code_floatfloatptrstatic(f_, o, t->floatPtr, v->floatPtr)
                                                  : code_floatfloatptr(f_, o, t->floatPtr, v->floatPtr));
  }
  const int k = f_->n_float_temps;
  int n = Float(op, b, count, v);
  if (n == -1) return -1;
  if (t->intPtr) {
    if (n < 0) return ~n;
    float* tk = FloatTemp(k);
    if (!tk || !Room(n)) return -1;
    n += code_intfloatptr(f_, b + n, t->intPtr, tk);
  }
  return n;
}

int Gen::AddAssign(OpNode* t, bool subtract, uint8_t* b, OpNode* v) {
  const float* value = FloatCell(v);
  int count = 0;
  if (!value) {
    count = Float(nullptr, b, 0, v);
    value = FloatTemp(0);
  }
  if (count < 0 || !value || !Room(count)) return -1;
  if (t->floatPtr && !t->intPtr) {
    float* d = t->floatPtr;
    return count + (subtract ? code_floatfloatsub(f_, b + count, d, d, value) : code_floatfloatadd(f_, b + count, d, d, value));
  }
  // An int target: its value as a float, the sum, truncated back.
  float* sum = FloatTemp(1);
  if (!sum) return -1;
  count += code_floatintptr(f_, b + count, sum, t->intPtr);
  count += subtract ? code_floatfloatsub(f_, b + count, sum, sum, value) : code_floatfloatadd(f_, b + count, sum, sum, value);
  return count + code_intfloatptr(f_, b + count, t->intPtr, sum);
}

int Gen::Args(uint8_t* b, int count, Fonction* callee, OpNode* args) {
  int i = 0;
  for (OpNode* a = args; a && count >= 0; a = a->sub, i++) {
    Variable& p = callee->params[i];
    const int m = f_->n_float_temps;
    const float* v = FloatCell(a->right);
    if (!v) {
      count = Float(nullptr, b, count, a->right);
      v = FloatTemp(m);
    }
    if (count < 0 || !v || !Room(count)) return -1;
    count += p.type == VAR_INT ? code_intfloatptr(f_, b + count, &p.ival, v) : code_floatfloatptr(f_, b + count, &p.fval, v);
    f_->n_float_temps = int16_t(m);
  }
  return count;
}

int Gen::FieldStore(OpNode* t, const FieldAccess& field, char op, uint8_t* b, OpNode* v) {
  const float* value = FloatCell(v);
  int count = 0;
  if (!value) {
    count = Float(nullptr, b, 0, v);
    value = FloatTemp(0);
  }
  const int* index = nullptr;
  count = IndexCell(b, count, t->sub, &index);
  if (count < 0 || !value || !index || !Room(count)) return -1;
  const int32_t* elements = &field.var->init_len;
  if (op != '=') {
    float* sum = FloatTemp(f_->n_float_temps);
    if (!sum) return -1;
    count += field.is_int ? code_floatstructvalueint(f_, b + count, sum, field.data_cell, field.offset, index, field.stride,
                                                     elements)
                          : code_floatstructvaluefloat(f_, b + count, sum, field.data_cell, field.offset, index,
                                                       field.stride, elements);
    count += op == '-' ? code_floatfloatsub(f_, b + count, sum, sum, value) : code_floatfloatadd(f_, b + count, sum, sum, value);
    value = sum;
    if (!Room(count)) return -1;
  }
  return count + (field.is_int ? code_storeintstructf(f_, b + count, field.data_cell, field.offset, index, field.stride,
                                                      elements, value)
                               : code_storefloatstructf(f_, b + count, field.data_cell, field.offset, index, field.stride,
                                                        elements, value));
}

int Gen::Store(OpNode* t, char op, uint8_t* b, OpNode* v) {
  FieldAccess field;
  if (FieldOf(f_, t, &field)) return FieldStore(t, field, op, b, v);
  Variable* var = ArrayOf(f_, t);
  if (!var) return -1;
  const bool is_int = t->kind == NODE_INT_ARRAY_LOCAL || t->kind == NODE_INT_ARRAY_GLOBAL;
  const float* value = FloatCell(v);
  int count = 0;
  if (!value) {
    count = Float(nullptr, b, 0, v);
    value = FloatTemp(0);
  }
  const int* index = nullptr;
  count = IndexCell(b, count, t->sub, &index);
  if (count < 0 || !value || !index || !Room(count)) return -1;
  if (op != '=') {
    // The element as a float, the sum, stored back as the tree walk does.
    float* sum = FloatTemp(f_->n_float_temps);
    if (!sum) return -1;
    count += is_int ? code_tabfloatintptr(f_, b + count, sum, &var->idata, &var->size, index)
                    : code_tabfloatfloatptr(f_, b + count, sum, &var->fdata, &var->size, index);
    count += op == '-' ? code_floatfloatsub(f_, b + count, sum, sum, value) : code_floatfloatadd(f_, b + count, sum, sum, value);
    value = sum;
    if (!Room(count)) return -1;
  }
  return count + (is_int ? code_storeintdif(f_, b + count, &var->idata, &var->size, index, value)
                         : code_storefloatdif(f_, b + count, &var->fdata, &var->size, index, value));
}

void EndRun(Fonction* f) { f->bc_last = f->bc_head = -1; }

// Appends n bytes of complete code for operation k: a new run, or the
// continuation of the run that ends just before it.
bool InstallRun(Fonction* f, int k, const uint8_t* code, int n) {
  OperationScaned& op = f->ops[k];
  if (f->bc_last == k - 1 && f->bc_head >= 0 && k > 0) {
    OperationScaned& h = f->ops[f->bc_head];
    int old = h.code_a - 1;
    if (old + n + 1 > NATIVE_PIECE_MAX) {
      limit_reason = "a run of code is longer than 32767 bytes";
      return false;
    }
    uint8_t* p = static_cast<uint8_t*>(malloc(size_t(old + n + 1)));
    if (!p) {
      limit_reason = "a code piece could not be allocated";
      return false;
    }
    memcpy(p, reinterpret_cast<void*>(h.code), size_t(old));
    memcpy(p + old, code, size_t(n));
    p[old + n] = 0xC3;
    free(reinterpret_cast<void*>(h.code));
    h.code = reinterpret_cast<void (*)()>(p);
    h.code_a = int16_t(old + n + 1);
    h.jump = k + 1;
    op.kind = TYPE_MERGED;
    op.code = nullptr;
    // Where this member starts in the head's piece.
    op.code_a = int16_t(old);
    f->bc_last = int16_t(k);
    return true;
  }
  if (n + 1 > NATIVE_PIECE_MAX || !InitAsmCode(f, &op, n + 1)) {
    limit_reason = "a code piece could not be allocated";
    return false;
  }
  uint8_t* p = reinterpret_cast<uint8_t*>(op.code);
  memcpy(p, code, size_t(n));
  p[n] = 0xC3;
  op.jump = k + 1;
  op.kind = TYPE_OPGENERATED;
  f->bc_last = f->bc_head = int16_t(k);
  return true;
}

// Removes every piece: operations go back to their tree executors.
void Revert(Fonction* f) {
  for (int k = 0; k < f->nops && f->ops; k++) {
    OperationScaned& op = f->ops[k];
    if (op.kind == TYPE_OPGENERATED || op.kind == TYPE_MERGED || op.kind == TYPE_CONDITIONCODE) {
      if (op.code && !f->native_code) free(reinterpret_cast<void*>(op.code));
      if (op.kind == TYPE_CONDITIONCODE) {
        op.kind = TYPE_CONDITION;
      } else {
        op.kind = TYPE_OPERATION;
        op.jump = k + 1;
      }
    }
    op.code = nullptr;
    op.code_a = 0;
  }
  EndRun(f);
}

// The member of the run headed by op that holds offset, finished by its tree
// executor as the tree walk would have done it.
void FinishFaultedMember(Fonction* f, OperationScaned* head, int offset) {
  int h = int(head - f->ops);
  int member = h;
  for (int m = h + 1; m < head->jump && m < f->nops; m++)
    if (f->ops[m].kind == TYPE_MERGED && f->ops[m].code_a < offset) member = m;
  OperationScaned& op = f->ops[member];
  op.owner = f;
  const OpNode* t = op.tree_target;
  // A call in it would run twice.
  if (HoldsCall(op.tree) || HoldsCall(op.tree_target)) t = nullptr;
  const char c = op.op2 ? op.op2[0] : 0;
  const int by = t && t->intPtr ? 0 : t && t->floatPtr ? 1 : 2;
  if (t && op.tree) array_fnops_tree[c == '+' ? 3 + by : c == '-' ? 6 + by : by](&op);
  ScriptCodeResume = member + 1;
}

RunCodeHook previous_run = nullptr;

float NativeRunCode(Fonction* f, OperationScaned* op) {
  if (!op->code || !f->native_code) return previous_run ? previous_run(f, op) : 0.0f;
  int offset = 0, result = 0;
  if (NativeRun(f, reinterpret_cast<const void*>(op->code), &offset, &result)) return float(result);
  // After a fault the tree decides, reading 0 for what could not be read.
  if (op->kind == TYPE_CONDITIONCODE) return f->EvalueOpTreeBoolean(op->tree) ? 1.0f : 0.0f;
  if (op->kind == TYPE_OPGENERATED && f->ops) FinishFaultedMember(f, op, offset);
  return 0.0f;
}

}  // namespace

int CodeFloatNodeRecursEvalueSymbolicExpression(Fonction* f, OperationScaned* op, uint8_t* buffer, int count, OpNode* n) {
  if (!AcceptsFloat(f, n)) return -1;
  Gen g(f);
  int r = g.Float(op, buffer, count, n);
  return r < -1 ? ~r : r;
}

int CodeIntNodeRecursEvalueSymbolicExpression(Fonction* f, uint8_t* buffer, int count, OpNode* n) {
  if (!AcceptsInt(f, n)) return -1;
  Gen g(f);
  return g.Int(buffer, count, n);
}

int CodeOpGenFloatNodeRecursEvalueSymbolicExpression(Fonction* f, OperationScaned* op, uint8_t* buffer, int count, OpNode* v) {
  if (!AcceptsFloat(f, v)) return -1;
  Gen g(f);
  return g.Assign(op, buffer, count, v);
}

void NativeBegin(Fonction* f) {
  limit_reason = nullptr;
  if (f->native_code) {
    NativeUnmapBlock(f->native_code, f->native_size);
    f->native_code = nullptr;
    f->native_size = 0;
    for (int k = 0; k < f->nops && f->ops; k++) {
      OperationScaned& op = f->ops[k];
      op.code = nullptr;
      op.code_next = nullptr;
      op.code_a = op.code_b = 0;
      if (op.kind == TYPE_OPGENERATED || op.kind == TYPE_MERGED) {
        op.kind = TYPE_OPERATION;
        op.jump = k + 1;
      } else if (op.kind == TYPE_CONDITIONCODE) {
        op.kind = TYPE_CONDITION;
      }
    }
  }
}

void NativeAssignment(Fonction* f, int k, int target_class, int gen_kind) {
  OperationScaned& op = f->ops[k];
  const char c = op.op2 ? op.op2[0] : 0;
  OpNode* t = op.tree_target;
  if (limit_reason || op.kind != TYPE_OPERATION || op.is_generic || !op.tree || !t || gen_kind <= 0 ||
      (c != '=' && c != '+' && c != '-') || (c != '=' && op.op2[1] != '=') || !AcceptsFloat(f, op.tree)) {
    return;
  }
  // A plain int or float cell, a checked element of an int or float array,
  // or a checked field of a structure array element.
  FieldAccess field;
  const bool is_field = target_class == 66 && FieldOf(f, t, &field) && AcceptsInt(f, t->sub);
  const bool element = is_field || ((target_class == 3 || target_class == 4) && IsElement(t) && AcceptsElement(f, t));
  if (!element && (target_class >= 2 || !(t->intPtr || t->floatPtr))) return;
  static thread_local uint8_t work[NATIVE_WORK_BUFFER];
  InitGenCode(f);
  Gen g(f);
  int n = element    ? g.Store(t, c, work, op.tree)
          : c == '=' ? g.Assign(&op, work, 0, op.tree)
                     : g.AddAssign(t, c == '-', work, op.tree);
  InitGenCode(f);
  if (n <= 0) return;
  if (!InstallRun(f, k, work, n)) return;
  // A remainder by zero raises an error and the walk stops after this
  // operation: nothing may follow it in its run.
  if (Joinless(op.tree) || Joinless(t)) EndRun(f);
}

void NativeCall(Fonction* f, int k, Fonction* callee) {
  OperationScaned& op = f->ops[k];
  OpNode* node = op.tree;
  if (limit_reason || op.kind != TYPE_ACTION || !node || node->kind != NODE_CALL || !callee ||
      AcceptedCallee(f, node) != callee) {
    return;
  }
  static thread_local uint8_t work[NATIVE_WORK_BUFFER];
  InitGenCode(f);
  Gen g(f);
  int n = g.Args(work, 0, callee, node->sub);
  float* result = g.FloatTemp(0);
  if (n < 0 || !result || !g.Room(n)) {
    InitGenCode(f);
    return;
  }
  n += code_callfloat(f, work + n, callee, result);
  InitGenCode(f);
  if (!InstallRun(f, k, work, n)) return;
  // A failing built-in stops the walk after it.
  EndRun(f);
}

void NativeCondition(Fonction* f, int k, int gen_kind, int call_count) {
  OperationScaned& op = f->ops[k];
  OpNode* t = op.tree;
  if (limit_reason || op.kind != TYPE_CONDITION || !t || gen_kind <= 0 || call_count != 0) return;
  // && and || keep the tree walk, which stops at the first side that decides.
  if (t->kind < NATIVE_EQ || t->kind > NATIVE_NE || !t->left || !t->right) return;
  OpNode* l = t->left;
  OpNode* r = t->right;
  // Two plain ints or two plain floats get the quick forms.
  if ((l->intPtr && r->intPtr) || (FloatCell(l) && FloatCell(r))) return;
  if (!AcceptsFloat(f, l) || !AcceptsFloat(f, r)) return;
  static thread_local uint8_t work[NATIVE_WORK_BUFFER];
  InitGenCode(f);
  Gen g(f);
  const float* lf = FloatCell(l);
  const float* rf = FloatCell(r);
  int n = 0;
  if (!lf) {
    const int m = f->n_float_temps;
    n = g.Float(nullptr, work, n, l);
    lf = g.FloatTemp(m);
  }
  if (!rf) {
    const int m = f->n_float_temps;
    n = g.Float(nullptr, work, n, r);
    rf = g.FloatTemp(m);
  }
  if (n < 0 || !lf || !rf || !g.Room(n)) {
    InitGenCode(f);
    return;
  }
  uint8_t* flag = &f->bool_temps[0];
  if (t->kind == NATIVE_EQ || t->kind == NATIVE_NE) {
    // == and != compare the values truncated to ints.
    int* a = g.IntTemp(0);
    int* b = g.IntTemp(1);
    n += code_intfloatptr(f, work + n, a, lf);
    n += code_intfloatptr(f, work + n, b, rf);
    n += t->kind == NATIVE_EQ ? code_equal(f, work + n, flag, a, b) : code_notequal(f, work + n, flag, a, b);
  } else {
    n += code_fcompare(f, work + n, t->kind, flag, lf, rf);
  }
  n += code_setjump(f, work + n, flag);
  InitGenCode(f);
  if (!InitAsmCode(f, &op, n + 1)) {
    limit_reason = "a code piece could not be allocated";
    return;
  }
  uint8_t* p = reinterpret_cast<uint8_t*>(op.code);
  memcpy(p, work, size_t(n));
  p[n] = 0xC3;
  op.kind = TYPE_CONDITIONCODE;
}

bool NativeFinish(Fonction* f) {
  const char* name = f->name ? f->name : "";
  if (limit_reason) {
    NativeLog("native code: %s: %s; compiled in tree mode", name, limit_reason);
    Revert(f);
    limit_reason = nullptr;
    return false;
  }
  size_t total = 0;
  for (int k = 0; k < f->nops && f->ops; k++)
    if (f->ops[k].code && f->ops[k].code_a > 0) total += size_t(f->ops[k].code_a);
  if (total == 0) return true;
  uint8_t* block = NativeMapBlock(total);
  if (!block) {
    NativeLog("native code: %s: the code block could not be mapped; compiled in tree mode", name);
    Revert(f);
    return false;
  }
  size_t used = 0;
  for (int k = 0; k < f->nops; k++) {
    OperationScaned& op = f->ops[k];
    if (!op.code || op.code_a <= 0) continue;
    memcpy(block + used, reinterpret_cast<void*>(op.code), size_t(op.code_a));
    free(reinterpret_cast<void*>(op.code));
    op.code = reinterpret_cast<void (*)()>(block + used);
    used += size_t(op.code_a);
  }
  if (!NativeProtectBlock(block, total)) {
    NativeUnmapBlock(block, total);
    for (int k = 0; k < f->nops; k++) f->ops[k].code = nullptr;
    NativeLog("native code: %s: the code block could not be made executable; compiled in tree mode", name);
    Revert(f);
    return false;
  }
  f->native_code = block;
  f->native_size = uint32_t(total);
  return true;
}

void NativeRelease(Fonction* f) {
  if (f->ops && !f->native_code) {
    for (int k = 0; k < f->nops; k++) {
      OperationScaned& op = f->ops[k];
      if ((op.kind == TYPE_OPGENERATED || op.kind == TYPE_CONDITIONCODE) && op.code) free(reinterpret_cast<void*>(op.code));
      op.code = nullptr;
    }
  }
  NativeUnmapBlock(f->native_code, f->native_size);
  f->native_code = nullptr;
  f->native_size = 0;
}

void NativeInstallRun() {
  if (ScriptRunCode == NativeRunCode) return;
  previous_run = ScriptRunCode;
  ScriptRunCode = NativeRunCode;
}
