// Tree evaluation of the script executors: int and float evaluation of
// expression trees with checked element, text and structure accesses, calls
// made from inside expressions, condition trees and the stores into target
// trees.
#include <string.h>  // Required for: strlen(), memcpy()

#include <atomic>  // Required for: std::atomic

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/selfcall.h"

void PTRFAULT() {
  ScriptRuntimeError("Pointer is invalid.");
  SCRIPT_RUNTIME_ERROR_FN = "";
  SCRIPT_RUNTIME_ERROR_BOUNDS = 1;
  SaveFaultLine();
}

namespace {

// Condition node kinds.
enum { kAnd = 30, kOr = 31, kEq = 32, kGe = 33, kLe = 34, kGt = 35, kLt = 36, kNe = 37 };

// A comparison node of two float sides: == and != compare the truncated ints,
// <= and < are the negations of > and >= (a NaN side makes them true).
bool CompareAsScript(int kind, float a, float b) {
  switch (kind) {
    case kEq: return ScriptFloatToInt(a) == ScriptFloatToInt(b);
    case kNe: return ScriptFloatToInt(a) != ScriptFloatToInt(b);
    case kGe: return a >= b;
    case kGt: return a > b;
    case kLe: return !(a > b);
    default: return !(a >= b);
  }
}

int Add(int a, int b) { return int(uint32_t(a) + uint32_t(b)); }
int Sub(int a, int b) { return int(uint32_t(a) - uint32_t(b)); }
int Mul(int a, int b) { return int(uint32_t(a) * uint32_t(b)); }

// What an operand or element designates: an int, a float or a byte.
enum { DEST_NONE = 0, DEST_INT, DEST_FLOAT, DEST_BYTE };
struct Dest {
  int type = DEST_NONE;
  void* p = nullptr;
};

// The variable a node of the given kind names, or null.
Variable* Owner(Fonction* f, int kind, int index) {
  switch (kind) {
    case 6:
    case 15:
    case 20:
    case 25:
    case 38:
    case 48:
    case 49:
    case 50:
    case 51:
    case 59: return f->vars && index >= 0 && index < f->nvars ? &f->vars[index] : nullptr;
    case 7:
    case 16:
    case 21:
    case 26:
    case 39:
    case 44:
    case 45:
    case 46:
    case 47:
    case 58: return f->globals && index >= 0 && index < f->nglobals ? &f->globals[index] : nullptr;
    case 9:
    case 18:
    case 23:
    case 28:
    case 41:
    case 52:
    case 53:
    case 54:
    case 55:
    case 60: return index >= 0 && index < MAX_PARAMETERS ? &f->params[index] : nullptr;
    default: return nullptr;
  }
}

int64_t Elements(const Variable& v) { return v.size > 0 ? int64_t(v.size) * (v.dim2 > 0 ? v.dim2 : 1) : 0; }

char* StructBlock(const Variable& v) {
  return v.idata ? reinterpret_cast<char*>(v.idata) : reinterpret_cast<char*>(v.fdata);
}

// Structure field: element e, index j inside an array or text field. The byte
// range must lie inside the variable's block, e below its element count and j
// below the field's own count.
Dest FieldDest(Fonction* f, const Variable& v, int kind, int field, int e, int j) {
  Dest d;
  const int n_structs = f->nstructs ? *f->nstructs : 0;
  if (!f->structs || v.struct_type < 0 || v.struct_type >= n_structs) {
    PTRFAULT();
    return d;
  }
  const UDStructure& st = f->structs[v.struct_type];
  char* block = StructBlock(v);
  if (!block || !st.offsets || st.size <= 0) {
    PTRFAULT();
    return d;
  }
  bool chars = kind >= 58;
  bool array_field = chars || kind == 46 || kind == 47 || kind == 50 || kind == 51 || kind == 54 || kind == 55;
  if (!array_field) j = 0;
  int limit = array_field && st.counts && field >= 0 && field < st.nfields ? st.counts[field] : 1;
  int count = v.init_len > 0 ? v.init_len : 1;
  if (field < 0 || field >= st.nfields || e < 0 || e >= count || j < 0 || (array_field && j >= limit)) {
    SEGFAULT();
    return d;
  }
  int64_t word = int64_t(e) * (st.size / 4) + st.offsets[field];
  int64_t byte = chars ? 4 * word + j : 4 * (word + j);
  int64_t width = chars ? 1 : 4;
  if (byte < 0 || byte + width > v.size) {
    SEGFAULT();
    return d;
  }
  d.p = block + byte;
  bool is_float = kind == 45 || kind == 47 || kind == 49 || kind == 51 || kind == 53 || kind == 55;
  d.type = chars ? DEST_BYTE : is_float ? DEST_FLOAT : DEST_INT;
  return d;
}

const TranslationVars* ApiEntry(Fonction* f, int index) { return f->api && index >= 0 ? &f->api[index] : nullptr; }

// Where a node designates, for reads of element kinds and for every store.
// The element index (then the sub-index) is evaluated here; a fault raises the
// run-time error and designates nothing.
Dest Locate(Fonction* f, OpNode* n) {
  Dest d;
  if (n->intPtr) {
    d.type = DEST_INT;
    d.p = n->intPtr;
    return d;
  }
  if (n->floatPtr) {
    d.type = DEST_FLOAT;
    d.p = n->floatPtr;
    return d;
  }
  int kind = n->kind;
  switch (kind) {
    case 6:
    case 7:
    case 9:
    case 15:
    case 16:
    case 18: {
      Variable* v = Owner(f, kind, n->index);
      if (!v) return d;
      bool is_int = kind == 6 || kind == 7 || kind == 9;
      d.type = is_int ? DEST_INT : DEST_FLOAT;
      d.p = is_int ? static_cast<void*>(&v->ival) : static_cast<void*>(&v->fval);
      return d;
    }
    case 10:
    case 19: {
      int32_t* cells = kind == 10 ? f->class_values : f->class_current;
      if (!cells || n->index < 0 || n->index >= f->nclasses) {
        SEGFAULT();
        return d;
      }
      d.type = kind == 10 ? DEST_INT : DEST_FLOAT;
      d.p = &cells[n->index];
      return d;
    }
    case 20:
    case 21:
    case 23:
    case 38:
    case 39:
    case 41: {
      Variable* v = Owner(f, kind, n->index);
      int i = !n->sub ? 0 : n->sub->intPtr ? *n->sub->intPtr : f->IntNodeRecursEvalueSymbolicExpression(n->sub);
      bool is_int = kind <= 23;
      void* data = v ? (is_int ? static_cast<void*>(v->idata) : static_cast<void*>(v->fdata)) : nullptr;
      if (!data) {
        PTRFAULT();
        return d;
      }
      if (i < 0 || i >= Elements(*v)) {
        SEGFAULT();
        return d;
      }
      d.type = is_int ? DEST_INT : DEST_FLOAT;
      d.p = static_cast<char*>(data) + 4 * int64_t(i);
      return d;
    }
    case 22:
    case 40: {
      const TranslationVars* e = ApiEntry(f, n->index);
      int i = !n->sub ? 0 : n->sub->intPtr ? *n->sub->intPtr : f->IntNodeRecursEvalueSymbolicExpression(n->sub);
      void* data = e ? (kind == 22 ? static_cast<void*>(e->int_ptr) : static_cast<void*>(e->float_ptr)) : nullptr;
      if (!data) {
        PTRFAULT();
        return d;
      }
      // The table's arrays carry no length: only a negative index is refused.
      if (i < 0) {
        SEGFAULT();
        return d;
      }
      d.type = kind == 22 ? DEST_INT : DEST_FLOAT;
      d.p = static_cast<char*>(data) + 4 * int64_t(i);
      return d;
    }
    case 25:
    case 26:
    case 28: {
      Variable* v = Owner(f, kind, n->index);
      int i = !n->sub ? 0 : n->sub->intPtr ? *n->sub->intPtr : f->IntNodeRecursEvalueSymbolicExpression(n->sub);
      if (!v || !v->text) {
        PTRFAULT();
        return d;
      }
      int64_t bound = v->size > 0 ? v->size : int64_t(strlen(v->text)) + 1;
      if (i < 0 || i >= bound) {
        SEGFAULT();
        return d;
      }
      d.type = DEST_BYTE;
      d.p = v->text + i;
      return d;
    }
    case 44:
    case 45:
    case 46:
    case 47:
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 58:
    case 59:
    case 60: {
      Variable* v = Owner(f, kind, n->index);
      if (!v) {
        PTRFAULT();
        return d;
      }
      int e = n->sub ? f->IntNodeRecursEvalueSymbolicExpression(n->sub) : 0;
      int j = n->fieldIndex ? f->IntNodeRecursEvalueSymbolicExpression(n->fieldIndex) : 0;
      return FieldDest(f, *v, kind, n->field, e, j);
    }
    default: return d;
  }
}

// Value of a leaf: is_float tells which of the two holds it.
struct Value {
  bool is_float = false;
  int i = 0;
  float f = 0;
};

Value Load(const Dest& d) {
  Value v;
  switch (d.type) {
    case DEST_INT: memcpy(&v.i, d.p, 4); break;
    case DEST_FLOAT:
      v.is_float = true;
      memcpy(&v.f, d.p, 4);
      break;
    case DEST_BYTE: v.i = *static_cast<unsigned char*>(d.p); break;
    default: break;
  }
  return v;
}

// The common element read: an array element at a plain index inside its
// bounds; null for anything else, which the checked path reads and reports.
inline const int32_t* PlainElement(Fonction* f, const OpNode* n) {
  const OpNode* s = n->sub;
  if (!s || !s->intPtr) return nullptr;
  const Variable* var;
  int at = n->index;
  switch (n->kind) {
    case 20:
    case 38:
      if (!f->vars || at < 0 || at >= f->nvars) return nullptr;
      var = &f->vars[at];
      break;
    case 21:
    case 39:
      if (!f->globals || at < 0 || at >= f->nglobals) return nullptr;
      var = &f->globals[at];
      break;
    case 23:
    case 41:
      if (at < 0 || at >= MAX_PARAMETERS) return nullptr;
      var = &f->params[at];
      break;
    default: return nullptr;
  }
  const int32_t* data = n->kind <= 23 ? var->idata : reinterpret_cast<const int32_t*>(var->fdata);
  int i = *s->intPtr;
  if (!data || i < 0 || i >= Elements(*var)) return nullptr;
  return data + i;
}

// Leaves: variables, constants, literals, elements and fields, read in the
// evaluator's arithmetic.
Value Leaf(Fonction* f, OpNode* n) {
  Value v;
  switch (n->kind) {
    case 8:
    case 17: {
      const TranslationVars* e = ApiEntry(f, n->index);
      if (n->kind == 8 && e && e->int_ptr) v.i = *e->int_ptr;
      if (n->kind == 17 && e && e->float_ptr) {
        v.is_float = true;
        v.f = *e->float_ptr;
      }
      return v;
    }
    case 12: v.i = n->index; return v;
    case 13:
      v.is_float = true;
      v.f = n->floatValue;
      return v;
    default: return Load(Locate(f, n));
  }
}

inline float FloatLeaf(Fonction* f, OpNode* n) {
  if (const int32_t* p = PlainElement(f, n)) {
    if (n->kind <= 23) return float(*p);
    float v;
    memcpy(&v, p, 4);
    return v;
  }
  Value v = Leaf(f, n);
  return v.is_float ? v.f : float(v.i);
}

inline int IntLeaf(Fonction* f, OpNode* n) {
  if (const int32_t* p = PlainElement(f, n)) {
    if (n->kind <= 23) return *p;
    float v;
    memcpy(&v, p, 4);
    return ScriptFloatToInt(v);
  }
  Value v = Leaf(f, n);
  return v.is_float ? ScriptFloatToInt(v.f) : v.i;
}

}  // namespace

// Whether a tree's float evaluation divides two ints: such a division by zero
// gives 999999, as the int arithmetic does.
bool IsIntTree(const OpNode* n) {
  if (!n || n->intPtr) return true;
  if (n->floatPtr) return false;
  switch (n->kind) {
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 12:
    case 20:
    case 21:
    case 22:
    case 23:
    case 25:
    case 26:
    case 28:
    case 42:
    case 43:
    case 44:
    case 46:
    case 48:
    case 50:
    case 52:
    case 54:
    case 57:
    case 58:
    case 59:
    case 60: return true;
    case NODE_ADD:
    case NODE_MUL: return IsIntTree(n->left) && IsIntTree(n->right);
    case NODE_SUB: {
      if (!IsIntTree(n->left)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (!IsIntTree(p->left)) return false;
        last = p;
      }
      return IsIntTree(last->right);
    }
    case NODE_MATH: return n->text && n->text[0] == 'U' && !n->mathFunc && IsIntTree(n->sub);
    default: return false;
  }
}

namespace {

template <class R>
R RunCallee(Fonction* callee, void* block);
// A callee of one return of plain arithmetic is run directly.
inline bool PlainCallee(const Fonction* callee) {
  const OperationScaned* ops = callee->ops;
  return callee->nops == 1 && ops && (__atomic_load_n(&ops[0].run_facts, __ATOMIC_RELAXED) & SCRIPT_FACT_PLAIN_RETURN);
}
template <>
int RunCallee<int>(Fonction* callee, void* block) {
  if (PlainCallee(callee)) return ScriptRunPlainInt(callee, block);
  return callee->intExecute(block, nullptr);
}
template <>
float RunCallee<float>(Fonction* callee, void* block) {
  if (PlainCallee(callee)) return ScriptRunPlainFloat(callee, block);
  return callee->floatExecute(block, nullptr);
}

// The run hooks, installed once from here too: a tree may be evaluated
// outside any run.
inline void InstallHooks() {
  static std::atomic<bool> done{false};
  if (__builtin_expect(!done.load(std::memory_order_relaxed), 0)) {
    ScriptInstallRunHooks();
    done.store(true, std::memory_order_relaxed);
  }
}

// A built-in called from an expression: what a run of its stub does (the
// hooks, the function entered, the bounds flag), without the walk.
template <class R>
R RunBuiltin(Fonction* callee, Variable* params);
template <>
inline int RunBuiltin<int>(Fonction* c, Variable* params) {
  InstallHooks();
  SCRIPT_RUNTIME_ERROR_FN_CALLED = c->name;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  switch (c->builtin) {
    case 1: return c->call_int ? c->call_int(params) : 0;
    case 2: return c->call_float ? ScriptFloatToInt(c->call_float(params)) : 0;
    case 3: return c->call_prog ? c->call_prog(params, c->program) : 0;
    default: return 0;
  }
}
template <>
inline float RunBuiltin<float>(Fonction* c, Variable* params) {
  InstallHooks();
  SCRIPT_RUNTIME_ERROR_FN_CALLED = c->name;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  switch (c->builtin) {
    case 1: return c->call_int ? float(c->call_int(params)) : 0.0f;
    case 2: return c->call_float ? c->call_float(params) : 0.0f;
    case 3: return c->call_prog ? float(c->call_prog(params, c->program)) : 0.0f;
    default: return 0.0f;
  }
}

inline float FloatOperand(Fonction* f, OpNode* n);

// Whether every argument of the chain goes to an int or float parameter.
inline bool NumberArguments(const Fonction* callee, const OpNode* args) {
  int i = 0;
  for (; args && i < MAX_PARAMETERS; args = args->sub, i++) {
    int t = callee->params[i].type;
    if (t != VAR_INT && t != VAR_FLOAT) return false;
  }
  return !args;
}

// Besides, whether each argument is a float variable with a direct address
// going to a float parameter.
inline bool DirectFloatArguments(const Fonction* callee, const OpNode* args) {
  for (int i = 0; args; args = args->sub, i++) {
    const OpNode* v = args->right;
    if (callee->params[i].type != VAR_FLOAT || !v || v->intPtr || !v->floatPtr) return false;
  }
  return true;
}

enum { kNumberArguments = 1, kOtherArguments = 2, kDirectFloatArguments = 3 };

// The same for a call node of a callee with a fixed parameter list, found once.
inline int NumberCall(const Fonction* callee, OpNode* n) {
  uint8_t known = __atomic_load_n(&n->numbers, __ATOMIC_RELAXED);
  if (__builtin_expect(!known, 0)) {
    known = !NumberArguments(callee, n->sub)         ? kOtherArguments
            : DirectFloatArguments(callee, n->sub) ? kDirectFloatArguments
                                                   : kNumberArguments;
    __atomic_store_n(&n->numbers, known, __ATOMIC_RELAXED);
  }
  return known;
}

// The callee a call node names: the table entry, or the general lookup.
inline Fonction* Callee(Fonction* f, int index) {
  Fonction** table = f->table;
  if (__builtin_expect(table && unsigned(index) < unsigned(MAX_FUNCTIONS), 1)) return table[index];
  return ScriptCallee(f, index);
}

// A call node of the function itself: its values saved around the run.
template <class R>
__attribute__((noinline)) R CallSelfNode(Fonction* f, OpNode* n, Fonction* callee) {
  if (callee == f) {
    void* block = f->class_block;
    return ScriptCallSelf(f, n->sub, [f, block]() { return RunCallee<R>(f, block); });
  }
  if (!f->ReserveLevel()) return 0;
  f->PUSH();
  if (n->sub) AffecteValeursParametresFonctionTreeREC(f, callee, n->sub);
  R r = RunCallee<R>(callee, f->class_block);
  if (callee->has_string_param && n->sub) AffecteValeursParametresFonctionTreeReturn(f, callee, n->sub);
  f->POP();
  return r;
}

template <class R>
R CallWith(Fonction* f, OpNode* n, Fonction* callee, Variable* params);
template <class R>
R CallBuiltinNode(Fonction* f, OpNode* n, Fonction* callee);

// A call inside an expression: the arguments go into the callee's parameters,
// the callee runs once and its result is read in the caller's arithmetic.
template <class R>
R CallNode(Fonction* f, OpNode* n) {
  Fonction* callee = Callee(f, n->index);
  if (!callee) return 0;
  if (n->kind == NODE_CALL_SELF) return CallSelfNode<R>(f, n, callee);
  const bool variadic = callee->variadic;
  if (variadic && !n->sub && n->text) n->sub = RSScript::CompileNodeParamsFonctionsArgs(f, callee, n->text);
  // A built-in's arguments go into records of this call, a script
  // function's into its own parameters.
  if (callee->builtin) return CallBuiltinNode<R>(f, n, callee);
  return CallWith<R>(f, n, callee, callee->params);
}

// Apart, so that the records take stack only while a built-in is called.
template <class R>
__attribute__((noinline)) R CallBuiltinNode(Fonction* f, OpNode* n, Fonction* callee) {
  ScriptCallRecords call(callee, n->sub);
  return CallWith<R>(f, n, callee, call.records());
}

template <class R>
inline R CallWith(Fonction* f, OpNode* n, Fonction* callee, Variable* params) {
  const bool variadic = callee->variadic;
  if (n->sub) {
    const int arguments = variadic ? kOtherArguments : NumberCall(callee, n);
    if (arguments == kDirectFloatArguments) {
      Variable* p = params;
      for (OpNode* a = n->sub; a; a = a->sub, p++) p->fval = *a->right->floatPtr;
    } else if (arguments == kNumberArguments) {
      // Ints and floats only, each parameter set as its argument is read.
      Variable* p = params;
      for (OpNode* a = n->sub; a; a = a->sub, p++) {
        if (p->type == VAR_FLOAT)
          p->fval = FloatOperand(f, a->right);
        else
          p->ival = ScriptFloatToInt(FloatOperand(f, a->right));
      }
    } else {
      AffecteValeursParametresFonctionTree(f, callee, n->sub, params);
    }
  }
  R r = callee->builtin ? RunBuiltin<R>(callee, params) : RunCallee<R>(callee, f->class_block);
  if (callee->has_string_param && n->sub) AffecteValeursParametresFonctionTreeReturn(f, callee, n->sub, params);
  return r;
}

float (*MathOf(const OpNode* n))(float) {
  if (n->mathFunc) return n->mathFunc;
  return n->text ? ScriptMathFunction(n->text[0]) : nullptr;
}

int Shift(const OpNode* n) {
  const OpNode* r = n->right;
  return (r ? (r->intPtr ? *r->intPtr : r->index) : 0) & 31;
}

// Operands read in place when they have a direct address: most operands
// of an operator are plain variables or literals.
inline int IntOf(Fonction* f, OpNode* n) {
  if (n && n->intPtr) return *n->intPtr;
  return f->IntNodeRecursEvalueSymbolicExpression(n);
}
inline float FloatOf(Fonction* f, OpNode* n) {
  if (n) {
    if (n->intPtr) return float(*n->intPtr);
    if (n->floatPtr) return *n->floatPtr;
  }
  return f->FloatNodeRecursEvalueSymbolicExpression(n);
}

}  // namespace

Fonction* ScriptCallee(Fonction* f, int index) {
  if (!f || index < 0) return nullptr;
  if (f->table) return index < MAX_FUNCTIONS ? f->table[index] : nullptr;
  Fonction* c = f->list_head;
  for (int i = 0; c && i < index; i++) c = c->next;
  return c;
}

namespace {

inline float FloatBinary(int kind, float a, float b, const OpNode* l, const OpNode* r);

float FloatOperandRest(Fonction* f, OpNode* n);

// A call node of the function itself, run from here: one native frame less a
// level. Another callee takes the general call.
__attribute__((noinline)) float FloatCallSelf(Fonction* f, OpNode* n) {
  if (Callee(f, n->index) == f) {
    void* block = f->class_block;
    return ScriptCallSelf(f, n->sub, [f, block]() { return f->floatExecute(block, nullptr); });
  }
  return CallNode<float>(f, n);
}

// Operand of an operator: a direct address, a call, an operator of two
// direct operands, a plain array element, or else its own evaluation. The
// common first three are read here; the rest, with its larger frame, apart.
inline float FloatOperand(Fonction* f, OpNode* n) {
  if (n->intPtr) return float(*n->intPtr);
  if (n->floatPtr) return *n->floatPtr;
  if (n->kind == NODE_CALL) return CallNode<float>(f, n);
  if (n->kind == NODE_CALL_SELF) return FloatCallSelf(f, n);
  // An operator of two direct operands, as the tree evaluation reads it.
  const OpNode* l = n->left;
  const OpNode* r = n->right;
  if (n->kind >= NODE_ADD && n->kind <= NODE_MOD && !n->sub && l && r && (l->intPtr || l->floatPtr) &&
      (r->intPtr || r->floatPtr)) {
    float a = l->intPtr ? float(*l->intPtr) : *l->floatPtr;
    float b = r->intPtr ? float(*r->intPtr) : *r->floatPtr;
    return FloatBinary(n->kind, a, b, l, r);
  }
  return FloatOperandRest(f, n);
}

__attribute__((noinline)) float FloatOperandRest(Fonction* f, OpNode* n) {
  if (n->kind == NODE_CALL_SELF) return FloatCallSelf(f, n);
  if (n->kind == NODE_CALL) return CallNode<float>(f, n);
  if (const int32_t* p = n->sub ? PlainElement(f, n) : nullptr) {
    if (n->kind <= 23) return float(*p);
    float v;
    memcpy(&v, p, 4);
    return v;
  }
  return f->FloatNodeRecursEvalueSymbolicExpression(n);
}

// The general walks; sums run as a loop along their right side.
__attribute__((noinline)) int IntWalk(Fonction* f, OpNode* n) {
  int sum = 0;
  while (n) {
    if (n->intPtr) return Add(sum, *n->intPtr);
    if (n->floatPtr) return Add(sum, ScriptFloatToInt(*n->floatPtr));
    switch (n->kind) {
      case NODE_ADD:
        sum = Add(sum, IntOf(f, n->left));
        n = n->right;
        continue;
      case NODE_SUB: {
        int v = IntOf(f, n->left);
        OpNode* last = n;
        for (OpNode* p = n->sub; p; p = p->sub) {
          v = Sub(v, IntOf(f, p->left));
          last = p;
        }
        int r = IntOf(f, last->right);
        return Add(sum, last->kind == NODE_ADD ? Add(v, r) : Sub(v, r));
      }
      case NODE_MUL: {
        int a = IntOf(f, n->left);
        return Add(sum, Mul(a, IntOf(f, n->right)));
      }
      case NODE_DIV: {
        int a = IntOf(f, n->left);
        return Add(sum, ScriptIntDiv(a, IntOf(f, n->right), 999999));
      }
      case NODE_MOD: {
        int a = IntOf(f, n->left);
        return Add(sum, ScriptIntMod(a, IntOf(f, n->right)));
      }
      case NODE_CALL:
      case NODE_CALL_SELF: return Add(sum, CallNode<int>(f, n));
      case NODE_MATH: {
        if (n->text && n->text[0] == 'H') return Add(sum, f->IntEvalueSymbolicExpression(n->text));
        if (!n->mathFunc && n->text && n->text[0] == 'U') {
          int v = f->IntNodeRecursEvalueSymbolicExpression(n->sub);
          return Add(sum, v < 0 ? int(0u - uint32_t(v)) : v);
        }
        float (*fn)(float) = MathOf(n);
        return Add(sum, fn ? ScriptFloatToInt(fn(f->FloatNodeRecursEvalueSymbolicExpression(n->sub))) : 0);
      }
      case 42: return Add(sum, int(uint32_t(f->IntNodeRecursEvalueSymbolicExpression(n->left)) << Shift(n)));
      case 43: return Add(sum, f->IntNodeRecursEvalueSymbolicExpression(n->left) >> Shift(n));
      case NODE_INTRINSIC: return Add(sum, ScriptNodeIntrinsic(f, n));
      default: return Add(sum, IntLeaf(f, n));
    }
  }
  return sum;
}

__attribute__((noinline)) float FloatWalk(Fonction* f, OpNode* n) {
  float sum = 0;
  bool first = true;
  auto done = [&](float v) { return first ? v : sum + v; };
  while (n) {
    if (n->intPtr) return done(float(*n->intPtr));
    if (n->floatPtr) return done(*n->floatPtr);
    switch (n->kind) {
      case NODE_ADD: {
        float v = FloatOf(f, n->left);
        sum = first ? v : sum + v;
        first = false;
        n = n->right;
        continue;
      }
      case NODE_SUB: {
        float v = FloatOf(f, n->left);
        OpNode* last = n;
        for (OpNode* p = n->sub; p; p = p->sub) {
          v -= FloatOf(f, p->left);
          last = p;
        }
        float r = FloatOf(f, last->right);
        return done(last->kind == NODE_ADD ? v + r : v - r);
      }
      case NODE_MUL: {
        float a = FloatOf(f, n->left);
        return done(a * FloatOf(f, n->right));
      }
      case NODE_DIV: {
        float a = FloatOf(f, n->left);
        float b = FloatOf(f, n->right);
        if (b == 0 && IsIntTree(n->left) && IsIntTree(n->right)) return done(999999.0f);
        return done(a / b);
      }
      case NODE_MOD: {
        float a = FloatOf(f, n->left);
        float b = FloatOf(f, n->right);
        return done(float(ScriptIntMod(ScriptFloatToInt(a), ScriptFloatToInt(b))));
      }
      case NODE_CALL:
      case NODE_CALL_SELF: return done(CallNode<float>(f, n));
      case NODE_MATH: {
        if (n->text && n->text[0] == 'H') return done(float(f->IntEvalueSymbolicExpression(n->text)));
        float (*fn)(float) = MathOf(n);
        return done(fn ? fn(f->FloatNodeRecursEvalueSymbolicExpression(n->sub)) : 0.0f);
      }
      case 42:
      case 43: return done(float(f->IntNodeRecursEvalueSymbolicExpression(n)));
      case NODE_INTRINSIC: return done(float(ScriptNodeIntrinsic(f, n)));
      default: return done(FloatLeaf(f, n));
    }
  }
  return first ? 0.0f : sum;
}

}  // namespace

namespace {

inline int IntBinary(int kind, int a, int b) {
  switch (kind) {
    case NODE_ADD: return Add(a, b);
    case NODE_SUB: return Sub(a, b);
    case NODE_MUL: return Mul(a, b);
    case NODE_DIV: return ScriptIntDiv(a, b, 999999);
    default: return ScriptIntMod(a, b);
  }
}

// A quotient by zero: 999999 for two int trees.
__attribute__((noinline)) float ZeroQuotient(float a, float b, const OpNode* l, const OpNode* r) {
  if (IsIntTree(l) && IsIntTree(r)) return 999999.0f;
  return a / b;
}

inline float FloatBinary(int kind, float a, float b, const OpNode* l, const OpNode* r) {
  switch (kind) {
    case NODE_ADD: return a + b;
    case NODE_SUB: return a - b;
    case NODE_MUL: return a * b;
    case NODE_DIV: return b == 0 ? ZeroQuotient(a, b, l, r) : a / b;
    default: return float(ScriptIntMod(ScriptFloatToInt(a), ScriptFloatToInt(b)));
  }
}

// An operator whose operands need evaluating, the left one first.
__attribute__((noinline)) int IntOperator(Fonction* f, OpNode* n) {
  OpNode* l = n->left;
  OpNode* r = n->right;
  int a = l->intPtr ? *l->intPtr : f->IntNodeRecursEvalueSymbolicExpression(l);
  int b = r->intPtr ? *r->intPtr : f->IntNodeRecursEvalueSymbolicExpression(r);
  return IntBinary(n->kind, a, b);
}


}  // namespace

int Fonction::IntNodeRecursEvalueSymbolicExpression(OpNode* n) {
  if (!n) return 0;
  if (n->intPtr) return *n->intPtr;
  // An operator of two operands (not a longer subtraction chain); two int
  // operands with direct addresses are read here.
  OpNode* l = n->left;
  OpNode* r = n->right;
  int kind = n->kind;
  if (kind >= NODE_ADD && kind <= NODE_MOD && l && r && !n->sub && !n->floatPtr) {
    if (l->intPtr && r->intPtr) return IntBinary(kind, *l->intPtr, *r->intPtr);
    return IntOperator(this, n);
  }
  if (kind == NODE_CALL || kind == NODE_CALL_SELF) return CallNode<int>(this, n);
  return IntWalk(this, n);
}

float Fonction::FloatNodeRecursEvalueSymbolicExpression(OpNode* n) {
  if (!n) return 0.0f;
  if (n->intPtr) return float(*n->intPtr);
  if (n->floatPtr) return *n->floatPtr;
  return FloatNodeOperator(n);
}

float Fonction::FloatNodeOperator(OpNode* n) {
  // An operator of two operands (not a longer subtraction chain, nor a sum
  // continued on its right, which adds from left to right); operands with
  // direct addresses are read here.
  OpNode* l = n->left;
  OpNode* r = n->right;
  int kind = n->kind;
  if (kind >= NODE_ADD && kind <= NODE_MOD && l && r && !n->sub &&
      !(kind == NODE_ADD && r->kind == NODE_ADD && !r->intPtr && !r->floatPtr)) {
    float a = FloatOperand(this, l);
    float b = FloatOperand(this, r);
    return FloatBinary(kind, a, b, l, r);
  }
  if (kind == NODE_CALL || kind == NODE_CALL_SELF) return CallNode<float>(this, n);
  return FloatWalk(this, n);
}

namespace {

// FloatBinary over the operators of plain arithmetic.
inline float PlainBinary(int kind, float a, float b, const OpNode* l, const OpNode* r) {
  if (kind == NODE_ADD) return a + b;
  if (kind == NODE_MUL) return a * b;
  if (kind == NODE_SUB) return a - b;
  return b == 0 ? ZeroQuotient(a, b, l, r) : a / b;
}

float PlainOperator(Fonction* f, OpNode* n);

// A direct operand, an operator of two direct operands (read here, as
// FloatOperand reads it), or a deeper operator.
inline float PlainOperand(Fonction* f, OpNode* n) {
  if (n->intPtr) return float(*n->intPtr);
  if (n->floatPtr) return *n->floatPtr;
  const OpNode* l = n->left;
  const OpNode* r = n->right;
  if (!n->sub && l && r && (l->intPtr || l->floatPtr) && (r->intPtr || r->floatPtr)) {
    float a = l->intPtr ? float(*l->intPtr) : *l->floatPtr;
    float b = r->intPtr ? float(*r->intPtr) : *r->floatPtr;
    return PlainBinary(n->kind, a, b, l, r);
  }
  return PlainOperator(f, n);
}

// As the general evaluation: two operands, or else the walk (a sum continued
// on its right, a subtraction chain).
__attribute__((noinline)) float PlainOperator(Fonction* f, OpNode* n) {
  OpNode* l = n->left;
  OpNode* r = n->right;
  const int kind = n->kind;
  if (!l || !r || n->sub || (kind == NODE_ADD && r->kind == NODE_ADD && !r->intPtr && !r->floatPtr))
    return FloatWalk(f, n);
  float a = PlainOperand(f, l);
  float b = PlainOperand(f, r);
  return PlainBinary(kind, a, b, l, r);
}

// The common shallow trees without a call: a direct operand's value, or
// that of an operator of two direct operands; false for anything else and
// for a quotient by zero, which the general steps give.
inline bool DirectValue(const OpNode* n, float* v) {
  if (n->intPtr) {
    *v = float(*n->intPtr);
    return true;
  }
  if (n->floatPtr) {
    *v = *n->floatPtr;
    return true;
  }
  return false;
}

inline bool QuickBinary(int kind, float a, float b, float* v) {
  if (kind == NODE_ADD)
    *v = a + b;
  else if (kind == NODE_MUL)
    *v = a * b;
  else if (kind == NODE_SUB)
    *v = a - b;
  else if (b != 0)
    *v = a / b;
  else
    return false;
  return true;
}

inline bool ShallowValue(const OpNode* n, float* v) {
  if (DirectValue(n, v)) return true;
  const OpNode* l = n->left;
  const OpNode* r = n->right;
  float a, b;
  return !n->sub && l && r && DirectValue(l, &a) && DirectValue(r, &b) && QuickBinary(n->kind, a, b, v);
}

}  // namespace

float ScriptPlainFloat(Fonction* f, OpNode* n) {
  const OpNode* l = n->left;
  const OpNode* r = n->right;
  const int kind = n->kind;
  float a, b, v;
  if (l && r && !n->sub && !(kind == NODE_ADD && r->kind == NODE_ADD && !r->intPtr && !r->floatPtr) &&
      ShallowValue(l, &a) && ShallowValue(r, &b) && QuickBinary(kind, a, b, &v))
    return v;
  return PlainOperator(f, n);
}

bool Fonction::EvalueOpTreeBoolean(OpNode* n) {
  if (!n) return false;
  switch (n->kind) {
    case kAnd: return EvalueOpTreeBoolean(n->left) && EvalueOpTreeBoolean(n->right);
    case kOr: return EvalueOpTreeBoolean(n->left) || EvalueOpTreeBoolean(n->right);
    case kEq:
    case kNe:
    case kGe:
    case kLe:
    case kGt:
    case kLt: {
      float a = FloatOf(this, n->left);
      float b = FloatOf(this, n->right);
      return CompareAsScript(n->kind, a, b);
    }
    // A bare value is true when it truncates to a non-zero int.
    default: return ScriptFloatToInt(FloatNodeRecursEvalueSymbolicExpression(n)) != 0;
  }
}

bool Fonction::EvalueOpTreeBooleanQuickF(OpNode* n) {
  if (!n) return false;
  if (n->kind < kEq || n->kind > kNe) return true;
  if (!n->left || !n->right || !n->left->floatPtr || !n->right->floatPtr) return EvalueOpTreeBoolean(n);
  float a = *n->left->floatPtr, b = *n->right->floatPtr;
  return CompareAsScript(n->kind, a, b);
}

namespace {

// Stores of one converted value; conversions: float to int through the one
// helper, a byte keeps the low 8 bits.
void StoreInt(const Dest& d, int value) {
  switch (d.type) {
    case DEST_INT: memcpy(d.p, &value, 4); break;
    case DEST_FLOAT: {
      float f = float(value);
      memcpy(d.p, &f, 4);
      break;
    }
    case DEST_BYTE: *static_cast<unsigned char*>(d.p) = (unsigned char)(uint32_t(value) & 255u); break;
    default: break;
  }
}

void StoreFloat(const Dest& d, float value) {
  if (d.type == DEST_FLOAT)
    memcpy(d.p, &value, 4);
  else
    StoreInt(d, ScriptFloatToInt(value));
}

void AddStore(const Dest& d, float amount) {
  Value old = Load(d);
  switch (d.type) {
    case DEST_INT: StoreInt(d, ScriptFloatToInt(float(old.i) + amount)); break;
    case DEST_FLOAT: StoreFloat(d, old.f + amount); break;
    case DEST_BYTE: StoreInt(d, Add(old.i, ScriptFloatToInt(amount))); break;
    default: break;
  }
}

bool IsCharField(int kind) { return kind == 58 || kind == 59 || kind == 60; }

}  // namespace

void Fonction::AffectationIntN2(int value, OpNode* target) {
  if (target) StoreInt(Locate(this, target), value);
}

void Fonction::AffectationFloatN2(float value, OpNode* target) {
  if (target) StoreFloat(Locate(this, target), value);
}

void Fonction::AffectationAddIntN2(float amount, OpNode* target) {
  // Char fields of structures take their operators through the char form.
  if (target && (target->intPtr || target->floatPtr || !IsCharField(target->kind)))
    AddStore(Locate(this, target), amount);
}

void Fonction::AffectationAddFloatN2(float amount, OpNode* target) { AffectationAddIntN2(amount, target); }

void Fonction::AffectationFloatStructureChar(float value, const char* op, OpNode* target) {
  if (!target) return;
  if (target->intPtr || target->floatPtr || !IsCharField(target->kind)) {
    AffectationFloatN2(value, target);
    return;
  }
  Dest d = Locate(this, target);
  if (d.type != DEST_BYTE || !op) return;
  int v = ScriptFloatToInt(value);
  int old = *static_cast<unsigned char*>(d.p);
  if (op[0] == '=')
    StoreInt(d, v);
  else if (op[0] == '+')
    StoreInt(d, Add(old, v));
  else if (op[0] == '-')
    StoreInt(d, Sub(old, v));
}
