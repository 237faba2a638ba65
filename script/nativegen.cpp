// Native code of assignments: expression code in the memory form (every
// node one template writing a cell) and in the register form (values kept on
// the x87 stack), the per-operation pieces joined into runs, the value and
// index pieces of elements the walk stores, the gathering of a program's
// pieces into one executable block, and the run hook.
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::find()
#include <atomic>     // Required for: the register form switch
#include <map>        // Required for: the mappings by base
#include <memory>     // Required for: std::unique_ptr
#include <mutex>      // Required for: the mappings' lock
#include <vector>     // Required for: the functions waiting for a mapping

#include "script/compiler.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/native.h"
#include "script/nativeinternal.h"
#include "script/program.h"
#include "script/stop.h"

namespace {

// The generator's work buffers of NATIVE_WORK_BUFFER bytes, one for each
// writer that may hold one while another is in use, made on a thread's first
// use: in the heap rather than in every thread's static storage, which a
// thread with a small stack must find room for.
enum WorkSlot { kWorkRest, kWorkInlined, kWorkAssignment, kWorkCall, kWorkCondition, kWorkSwitch, kWorkSlots };
uint8_t* WorkBuffer(WorkSlot k) {
  static thread_local std::unique_ptr<uint8_t[]> buffers[kWorkSlots];
  if (!buffers[k]) buffers[k].reset(new uint8_t[NATIVE_WORK_BUFFER]);
  return buffers[k].get();
}

// Room kept free in the work buffer for the largest template.
const int kLargestTemplate = 256;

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

// The string variable whose byte a node reads: a local, a global or a
// parameter; its text and size are read when the code runs.
Variable* StringOf(Fonction* f, const OpNode* n) {
  const int i = n->index;
  switch (n->kind) {
    case NODE_CHAR_LOCAL: return f->vars && i >= 0 && i < f->nvars ? &f->vars[i] : nullptr;
    case NODE_CHAR_GLOBAL: return f->globals && i >= 0 && i < f->nglobals ? &f->globals[i] : nullptr;
    case NODE_STRING_PARAM: return i >= 0 && i < MAX_PARAMETERS ? &f->params[i] : nullptr;
    default: return nullptr;
  }
}
bool AcceptsStringByte(Fonction* f, const OpNode* n) { return StringOf(f, n) && n->sub && AcceptsInt(f, n->sub); }

// The parabola sines and cosines "sin", "cos", "sinq" and "cosq": single-
// precision code of the walk's steps, in the memory form only.
bool Parabola(char c) { return c == 'W' || c == 'Z' || c == 'R' || c == 'Q'; }

// Maths the tree walk computes as the processor does: sqrt and abs ('Y',
// 'U'), "sinp", "cosp" and "tan" ('r', 'q', 'S'), and the parabola sines;
// 0 for the others.
char MathLetter(const OpNode* n) {
  if (n->kind != NODE_MATH || !n->text || !n->sub) return 0;
  char c = n->text[0];
  if (c != 'Y' && c != 'U' && c != 'r' && c != 'q' && c != 'S' && !Parabola(c)) return 0;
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

// A whole structure variable of the caller named by an argument's text ("G"
// or "V" and its index byte), with its data: the binding the walk makes of
// it cannot fail.
Variable* StructArgument(Fonction* f, const OpNode* link) {
  const char* t = link->text;
  if (!t || (t[0] != 'G' && t[0] != 'V') || !t[1] || t[2]) return nullptr;
  const int i = (unsigned char)t[1] - 128;
  Variable* v = t[0] == 'G' ? (f->globals && i >= 0 && i < f->nglobals ? &f->globals[i] : nullptr)
                            : (f->vars && i >= 0 && i < f->nvars ? &f->vars[i] : nullptr);
  const int n_structs = f->nstructs ? *f->nstructs : 0;
  if (!v || v->type != VAR_STRUCT || v->struct_type < 0 || v->struct_type >= n_structs || !f->structs) return nullptr;
  if (f->structs[v->struct_type].size <= 0 || v->size <= 0 || (!v->idata && !v->fdata)) return nullptr;
  return v;
}

// A built-in with an int or float result whose parameters are ints, floats
// (each argument an expression of the float generator) and whole structure
// variables.
Fonction* AcceptedCallee(Fonction* f, const OpNode* n) {
  if (!n || n->kind != NODE_CALL) return nullptr;
  Fonction* c = ScriptCallee(f, n->index);
  if (!c || c->variadic || c->has_string_param || c->parallel) return nullptr;
  if (!((c->builtin == 1 && c->call_int) || (c->builtin == 2 && c->call_float))) return nullptr;
  int i = 0;
  for (const OpNode* a = n->sub; a; a = a->sub, i++) {
    if (i >= c->nparams || i >= MAX_PARAMETERS) return nullptr;
    const int type = c->params[i].type;
    if (type == VAR_STRUCT && StructArgument(f, a)) continue;
    if (type != VAR_INT && type != VAR_FLOAT) return nullptr;
    if (!AcceptsFloat(f, a->right)) return nullptr;
  }
  return c;
}

bool CannotFault(const OpNode* n, int depth);
bool HoldsCall(const OpNode* n);
void PutRel32(uint8_t* at, int32_t v);

// A leaf of a callee's tree that reads a literal or one of its int or float
// parameters.
bool ParameterLeaf(const Fonction* c, const OpNode* n) {
  if (n->intPtr == &n->index || (!n->intPtr && n->floatPtr == &n->floatValue)) return true;
  for (int i = 0; i < c->nparams && i < MAX_PARAMETERS; i++)
    if (n->intPtr ? n->intPtr == &c->params[i].ival : n->floatPtr == &c->params[i].fval) return true;
  return false;
}
bool ReadsOnlyParameters(const Fonction* c, const OpNode* n, int depth) {
  if (!n) return true;
  if (n->intPtr || n->floatPtr) return ParameterLeaf(c, n);
  return depth < 64 && ReadsOnlyParameters(c, n->left, depth + 1) && ReadsOnlyParameters(c, n->right, depth + 1) &&
         ReadsOnlyParameters(c, n->sub, depth + 1);
}

// A script function other than the caller whose float run is the walk's
// one return of plain arithmetic, or its int test choosing between two
// such returns, reading only its parameters and literals; every argument
// goes to an int or float parameter. Native code computes its value in
// place: it cannot call, fail or store anything but its own records.
Fonction* InlinedCallee(Fonction* f, const OpNode* n) {
  if (!n || n->kind != NODE_CALL) return nullptr;
  Fonction* c = ScriptCallee(f, n->index);
  if (!c || c == f || c->builtin || c->variadic || c->has_string_param || c->parallel || c->compile_stopped ||
      !ScriptPlainCallee(c))
    return nullptr;
  int i = 0;
  for (const OpNode* a = n->sub; a; a = a->sub, i++) {
    if (i >= c->nparams || i >= MAX_PARAMETERS || !a->right) return nullptr;
    const int type = c->params[i].type;
    if (type != VAR_INT && type != VAR_FLOAT) return nullptr;
  }
  const OperationScaned* ops = c->ops;
  if (c->nops == 1) return ReadsOnlyParameters(c, ops[0].tree, 0) ? c : nullptr;
  const OpNode* t = ops[0].tree;
  const bool guard = t && t->kind >= NATIVE_EQ && t->kind <= NATIVE_NE && t->left && t->right &&
                     ParameterLeaf(c, t->left) && ParameterLeaf(c, t->right);
  return guard && ReadsOnlyParameters(c, ops[1].tree, 0) && ReadsOnlyParameters(c, ops[ops[0].jump].tree, 0) ? c
                                                                                                           : nullptr;
}

bool HoldsInlinedCall(Fonction* f, const OpNode* n, int depth) {
  if (!n || depth > 64) return false;
  return InlinedCallee(f, n) || HoldsInlinedCall(f, n->left, depth + 1) || HoldsInlinedCall(f, n->right, depth + 1) ||
         HoldsInlinedCall(f, n->sub, depth + 1);
}

// A float value of the generator holding calls of inlined callees, nothing
// in which can fault or raise an error: sums, differences, products and
// quotients of such calls and of what cannot fault, the calls' arguments
// alike.
bool InlineAccepts(Fonction* f, const OpNode* n, int depth) {
  if (!n || depth > 32) return false;
  if (!HoldsCall(n)) return AcceptsFloat(f, n) && CannotFault(n, 0);
  if (n->kind == NODE_CALL) {
    if (!InlinedCallee(f, n)) return false;
    for (const OpNode* a = n->sub; a; a = a->sub)
      if (!InlineAccepts(f, a->right, depth + 1)) return false;
    return true;
  }
  switch (n->kind) {
    case NODE_DIV:
      if (IsIntTree(n->left) && IsIntTree(n->right)) return false;
      return InlineAccepts(f, n->left, depth + 1) && InlineAccepts(f, n->right, depth + 1) && !n->sub;
    case NODE_ADD:
    case NODE_MUL: return !n->sub && InlineAccepts(f, n->left, depth + 1) && InlineAccepts(f, n->right, depth + 1);
    case NODE_SUB: {
      if (!InlineAccepts(f, n->left, depth + 1)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (!InlineAccepts(f, p->left, depth + 1)) return false;
        last = p;
      }
      return InlineAccepts(f, last->right, depth + 1);
    }
    default: return false;
  }
}

bool SseAccepts(const OpNode* n, int* budget);

// The single-precision form of a value that InlineAccepts takes: calls in
// it run in the walk's order, so that the first operand of an operator,
// which that form computes after the others, holds a call only when the
// others hold none.
bool InlineSseAccepts(Fonction* f, const OpNode* n, int* budget) {
  if (!n || --*budget < 0) return false;
  if (!HoldsCall(n)) return SseAccepts(n, budget);
  if (n->kind == NODE_CALL) {
    Fonction* c = InlinedCallee(f, n);
    if (!c) return false;
    for (const OpNode* a = n->sub; a; a = a->sub)
      if (!InlineSseAccepts(f, a->right, budget)) return false;
    const OperationScaned* ops = c->ops;
    return c->nops == 1 ? SseAccepts(ops[0].tree, budget)
                        : SseAccepts(ops[1].tree, budget) && SseAccepts(ops[ops[0].jump].tree, budget);
  }
  bool others_call = false;
  const OpNode* last = n;
  switch (n->kind) {
    case NODE_ADD:
      for (const OpNode* p = n->right;; p = p->right) {
        const bool more = p && !IsCell(p) && p->kind == NODE_ADD;
        const OpNode* x = more ? p->left : p;
        if (!InlineSseAccepts(f, x, budget)) return false;
        others_call = others_call || HoldsCall(x);
        if (!more) break;
      }
      break;
    case NODE_SUB:
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if ((p->kind != NODE_SUB && p->kind != NODE_ADD) || !InlineSseAccepts(f, p->left, budget)) return false;
        others_call = others_call || HoldsCall(p->left);
        last = p;
      }
      if (!InlineSseAccepts(f, last->right, budget)) return false;
      others_call = others_call || HoldsCall(last->right);
      break;
    case NODE_MUL:
    case NODE_DIV:
      if (n->sub || !InlineSseAccepts(f, n->right, budget)) return false;
      others_call = HoldsCall(n->right);
      break;
    default: return false;
  }
  return InlineSseAccepts(f, n->left, budget) && !(others_call && HoldsCall(n->left));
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
    case NODE_INTRINSIC: return ScriptIntrinsicOnlyReads(f, n);
    default: return (IsElement(n) && AcceptsElement(f, n)) || AcceptsStringByte(f, n);
  }
}

bool SseElement(const OpNode* n);

// What can raise an error and go on: a remainder, a built-in. Nothing may
// follow it in its run, since the walk stops after the operation.
bool Joinless(const OpNode* n) {
  if (!n) return false;
  return n->kind == NODE_MOD || n->kind == NODE_CALL || Joinless(n->left) || Joinless(n->right) || Joinless(n->sub);
}
bool HoldsElement(const OpNode* n) {
  if (!n || IsCell(n)) return false;
  return SseElement(n) || HoldsElement(n->left) || HoldsElement(n->right) || HoldsElement(n->sub);
}
// A call out of the code (which takes the registers): a built-in, a script
// function or an intrinsic.
bool HoldsCall(const OpNode* n) {
  if (!n) return false;
  return n->kind == NODE_CALL || n->kind == NODE_CALL_SELF || n->kind == NODE_INTRINSIC || HoldsCall(n->left) ||
         HoldsCall(n->right) || HoldsCall(n->sub) || HoldsCall(n->fieldIndex);
}
// A call that must not run twice: a built-in or a script function (the
// intrinsics the code calls only read).
bool HoldsEffect(const OpNode* n) {
  if (!n) return false;
  return n->kind == NODE_CALL || n->kind == NODE_CALL_SELF || HoldsEffect(n->left) || HoldsEffect(n->right) ||
         HoldsEffect(n->sub) || HoldsEffect(n->fieldIndex);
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
      // their zero divisor must still give 999999. A non-zero literal
      // divisor is never zero.
      if (IsIntTree(n->left) && IsIntTree(n->right) && !(n->left->intPtr && n->right->intPtr) &&
          !(n->right->intPtr == &n->right->index && n->right->index != 0))
        return false;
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
    case NODE_INTRINSIC: return ScriptIntrinsicOnlyReads(f, n);
    case NODE_MATH: return MathLetter(n) && AcceptsFloat(f, n->sub);
    default: {
      FieldAccess a;
      if (FieldOf(f, n, &a)) return AcceptsInt(f, n->sub);
      return (IsElement(n) && AcceptsElement(f, n)) || AcceptsStringByte(f, n);
    }
  }
}

// Register form: what it takes of a float value, which leaves every
// intermediate on the x87 stack. No call and no remainder anywhere, index
// trees included (their call-outs need the x87 stack empty), no division of
// two int trees (its zero divisor gives 999999), no node at depth 6 or more
// (at most seven values on the stack with an index's conversion), and
// elements only where their checked loads reach them.
std::atomic<bool> register_form{true};
std::atomic<bool> sse_form{true};

bool RegIndex(Fonction* f, const OpNode* index) { return index && AcceptsInt(f, index) && !Joinless(index) && !HoldsCall(index); }

// An int sum, difference or product: the tree walk rounds each of its
// steps to a float, so the register form takes it from the memory form.
bool IntOperation(const OpNode* n) {
  return !IsCell(n) && (n->kind == NODE_ADD || n->kind == NODE_SUB || n->kind == NODE_MUL) && IsIntTree(n);
}

// A float element of a global or local array with an int cell or literal as
// its index: read by the checked element code into a temporary, whose
// float the single-precision form then takes as it is.
bool SseElement(const OpNode* n) {
  return (n->kind == NODE_FLOAT_ARRAY_LOCAL || n->kind == NODE_FLOAT_ARRAY_GLOBAL) && n->sub && n->sub->intPtr;
}

// Single-precision form: a float value of +, -, * and / over int and float
// cells and float elements, at most 32 nodes (a quotient of two int trees by
// zero giving 999999, as the walk's). Each step rounds to a float as
// the tree walk's does, ints converted as it converts them.
bool SseAccepts(const OpNode* n, int* budget) {
  if (!n || --*budget < 0) return false;
  if (IsCell(n) || SseElement(n)) return true;
  switch (n->kind) {
    // A remainder: its int computed as the walk computes it, then taken as
    // a float (the whole tree was accepted by the float generator).
    case NODE_MOD: return n->left && n->right && !n->sub;
    // sqrt: sqrtss rounds as sqrtf, the walk's, does.
    case NODE_MATH: return MathLetter(n) == 'Y' && SseAccepts(n->sub, budget);
    case NODE_ADD:
    case NODE_MUL:
    case NODE_DIV: return SseAccepts(n->left, budget) && SseAccepts(n->right, budget);
    case NODE_SUB: {
      if (!SseAccepts(n->left, budget)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (p->kind != NODE_SUB && p->kind != NODE_ADD) return false;
        if (!SseAccepts(p->left, budget)) return false;
        last = p;
      }
      return SseAccepts(last->right, budget);
    }
    default: return false;
  }
}
bool SseAccepts(const OpNode* n) {
  int budget = 32;
  return sse_form.load() && n && !IsCell(n) && !SseElement(n) && SseAccepts(n, &budget);
}

bool RegAccepts(Fonction* f, const OpNode* n, int depth) {
  if (!n || depth >= 6) return false;
  if (IsCell(n)) return true;
  if (IntOperation(n)) return AcceptsFloat(f, n);
  switch (n->kind) {
    case NODE_ADD:
    case NODE_MUL: return RegAccepts(f, n->left, depth + 1) && RegAccepts(f, n->right, depth + 1);
    case NODE_DIV:
      if (IsIntTree(n->left) && IsIntTree(n->right)) return false;
      return RegAccepts(f, n->left, depth + 1) && RegAccepts(f, n->right, depth + 1);
    case NODE_SUB: {
      if (!RegAccepts(f, n->left, depth + 1)) return false;
      const OpNode* last = n;
      for (const OpNode* p = n->sub; p; p = p->sub) {
        if (p->kind != NODE_SUB && p->kind != NODE_ADD) return false;
        if (!RegAccepts(f, p->left, depth + 1)) return false;
        last = p;
      }
      return RegAccepts(f, last->right, depth + 1);
    }
    case NODE_MATH: {
      const char letter = MathLetter(n);
      return letter && letter != 'S' && !Parabola(letter) && RegAccepts(f, n->sub, depth + 1);
    }
    default: {
      FieldAccess a;
      if (FieldOf(f, n, &a)) return RegIndex(f, n->sub);
      return IsElement(n) && AcceptsElement(f, n) && RegIndex(f, n->sub);
    }
  }
}

// Element targets whose store stays with the walk: API tables' elements,
// parameters' arrays, and string bytes the store code does not reach.
bool IndexedTarget(const OpNode* t) {
  switch (t->kind) {
    case NODE_INT_ARRAY_CONST:
    case NODE_FLOAT_ARRAY_CONST:
    case NODE_INT_ARRAY_PARAM:
    case NODE_FLOAT_ARRAY_PARAM:
    case NODE_CHAR_LOCAL:
    case NODE_CHAR_GLOBAL:
    case NODE_STRING_PARAM: return t->sub != nullptr;
    default: return false;
  }
}
// An index worth code of its own: no int cell, and nothing that raises and
// goes on (after a fault the walk does the operation again).
bool IndexCoded(Fonction* f, const OpNode* index) {
  return index && !index->intPtr && AcceptsInt(f, index) && !HoldsCall(index) && !Joinless(index);
}

// A piece of n bytes and the end byte; null (the limit noted) when it
// cannot be allocated.
uint8_t* NewPiece(const uint8_t* bytes, int n) {
  if (n + 1 > NATIVE_PIECE_MAX) {
    limit_reason = "a code piece is longer than 32767 bytes";
    return nullptr;
  }
  uint8_t* p = static_cast<uint8_t*>(malloc(size_t(n + 1)));
  if (!p) {
    limit_reason = "a code piece could not be allocated";
    return nullptr;
  }
  memcpy(p, bytes, size_t(n));
  p[n] = 0xC3;
  return p;
}

// Exact integer code: a tree of +, -, * and % over int cells, evaluated in
// 64-bit registers beside a bound of each value's magnitude (the sum or the
// product of its operands' bounds, a remainder's its dividend's); a bound
// past 2^24 leaves for the slow code. Values and bounds in register pairs,
// one pair a level; r11 addresses cells; rax and rdx divide.
const int kExactDepth = 3;
const uint8_t kExactValue[kExactDepth] = {1, 7, 9};  // rcx, rdi, r9
const uint8_t kExactBound[kExactDepth] = {6, 8, 10};  // rsi, r8, r10
const int32_t kExactLimit = 1 << 24;

// The terms after a node's first, as Sse takes them; the order in which the
// walk adds a chain matters not, the bound covering every order.
int ExactTerms(OpNode* n, char* ops, OpNode** xs, int max) {
  int nt = 0;
  if (n->kind == NODE_ADD) {
    OpNode* p = n->right;
    while (p && !IsCell(p) && p->kind == NODE_ADD && nt < max - 1) {
      ops[nt] = '+';
      xs[nt++] = p->left;
      p = p->right;
    }
    ops[nt] = '+';
    xs[nt++] = p;
  } else if (n->kind == NODE_SUB) {
    OpNode* last = n;
    for (OpNode* p = n->sub; p && nt < max - 1; p = p->sub) {
      ops[nt] = '-';
      xs[nt++] = p->left;
      last = p;
    }
    ops[nt] = last->kind == NODE_ADD ? '+' : '-';
    xs[nt++] = last->right;
  } else if (n->kind == NODE_MUL || n->kind == NODE_MOD) {
    ops[nt] = n->kind == NODE_MUL ? '*' : '%';
    xs[nt++] = n->right;
  }
  return nt;
}

bool ExactElement(Fonction* f, const OpNode* n) {
  return (n->kind == NODE_INT_ARRAY_LOCAL || n->kind == NODE_INT_ARRAY_GLOBAL) && AcceptsElement(f, n) &&
         !StringOf(f, n) && ArrayOf(f, n);
}

// The length of a char string variable, read in place: its variable, else null.
Variable* TextLengthOf(Fonction* f, const OpNode* n) {
  ScriptTextRead read;
  if (n->kind != NODE_INTRINSIC || !ScriptTextReadInPlace(f, n, &read) || read.literal) return nullptr;
  return read.var;
}

bool ExactAccepts(Fonction* f, OpNode* n, int depth, int* budget) {
  if (!n || depth >= kExactDepth || --*budget < 0) return false;
  if (n->intPtr) return n->intPtr != &n->index || (n->index >= -kExactLimit && n->index <= kExactLimit);
  if (n->floatPtr) return false;
  if (TextLengthOf(f, n)) return true;
  // An int element: its index at the same level, then the checked read.
  if (IsElement(n)) return ExactElement(f, n) && ExactAccepts(f, n->sub, depth, budget);
  if (n->kind != NODE_ADD && n->kind != NODE_SUB && n->kind != NODE_MUL && n->kind != NODE_MOD) return false;
  char ops[34];
  OpNode* xs[34];
  const int nt = ExactTerms(n, ops, xs, 34);
  if (nt == 0 || nt >= 33 || !ExactAccepts(f, n->left, depth, budget)) return false;
  for (int i = 0; i < nt; i++)
    if (!ExactAccepts(f, xs[i], depth + 1, budget)) return false;
  return true;
}

struct Emit {
  uint8_t* o;
  Fonction* f = nullptr;  // whose arrays elements are read from
  int n = 0;
  std::vector<int> to_slow;  // rel32 fields jumping to the slow code
  void B(uint8_t x) { o[n++] = x; }
  void D(int32_t x) {
    memcpy(o + n, &x, 4);
    n += 4;
  }
  void Q(uint64_t x) {
    memcpy(o + n, &x, 8);
    n += 8;
  }
  // reg/reg forms: REX.W, opcode bytes, modrm with reg field r and rm field m.
  void RR(std::initializer_list<uint8_t> opcode, int r, int m) {
    B(uint8_t(0x48 | ((r >> 3) << 2) | (m >> 3)));
    for (uint8_t x : opcode) B(x);
    B(uint8_t(0xC0 | ((r & 7) << 3) | (m & 7)));
  }
  void Address(const void* p) {
    B(0x49);
    B(0xBB);
    Q(uint64_t(uintptr_t(p)));
  }
  void JumpSlow(uint8_t cc) {  // 0F 8x rel32
    B(0x0F);
    B(cc);
    to_slow.push_back(n);
    D(0);
  }
  // bound > 2^24: to the slow code.
  void Check(int bound) {
    B(uint8_t(0x48 | (bound >> 3)));
    B(0x81);
    B(uint8_t(0xC0 | (7 << 3) | (bound & 7)));
    D(kExactLimit);
    JumpSlow(0x87);
  }
  // The int target's current value, as a leaf at level 0.
  void TargetLeaf(int* target) {
    OpNode self;
    self.intPtr = target;
    Leaf(&self, 0);
    self.intPtr = nullptr;
  }
  void Leaf(OpNode* x, int level) {
    const int v = kExactValue[level], bd = kExactBound[level];
    if (x->intPtr == &x->index) {
      RR({0xC7}, 0, v);
      D(x->index);
      RR({0xC7}, 0, bd);
      D(x->index < 0 ? -x->index : x->index);
      return;
    }
    Address(x->intPtr);
    B(uint8_t(0x48 | ((v >> 3) << 2) | 1));  // movsxd v, [r11]
    B(0x63);
    B(uint8_t(((v & 7) << 3) | 3));
    RR({0x89}, v, bd);        // mov bd, v
    RR({0xF7}, 3, bd);        // neg bd
    RR({0x0F, 0x48}, bd, v);  // cmovs bd, v
    Check(bd);
  }
  // An index outside the count leaves for the slow code, which faults.
  void Element(OpNode* x, int level) {
    Variable* a = ArrayOf(f, x);
    const int v = kExactValue[level], bd = kExactBound[level];
    Tree(x->sub, level);
    Address(&a->size);
    B(uint8_t(0x41 | ((v >> 3) << 2)));  // cmp v (32 bits), [r11]
    B(0x3B);
    B(uint8_t(((v & 7) << 3) | 3));
    JumpSlow(0x83);  // jae
    Address(&a->idata);
    for (uint8_t c : {0x4D, 0x8B, 0x1B}) B(c);  // mov r11, [r11]
    B(uint8_t(0x48 | ((v >> 3) << 2) | ((v >> 3) << 1) | 1));  // movsxd v, [r11 + v * 4]
    B(0x63);
    B(uint8_t(((v & 7) << 3) | 4));
    B(uint8_t(0x80 | ((v & 7) << 3) | 3));
    RR({0x89}, v, bd);
    RR({0xF7}, 3, bd);
    RR({0x0F, 0x48}, bd, v);
    Check(bd);
  }
  // A text's length (rax, -1 while the host's hook is another): its own
  // bound, past 2^24 to the slow code.
  void TextLength(OpNode* x, int level) {
    Variable* s = TextLengthOf(f, x);
    const int v = kExactValue[level], bd = kExactBound[level];
    n += code_exacttextlength(f, o + n, &s->text, &s->size);
    RR({0x89}, 0, v);   // mov v, rax
    RR({0x89}, 0, bd);  // mov bd, rax
    Check(bd);
  }
  void Tree(OpNode* x, int level) {
    if (x->intPtr) {
      Leaf(x, level);
      return;
    }
    if (x->kind == NODE_INTRINSIC) {
      TextLength(x, level);
      return;
    }
    if (IsElement(x)) {
      Element(x, level);
      return;
    }
    char ops[34];
    OpNode* xs[34];
    const int nt = ExactTerms(x, ops, xs, 34);
    Tree(x->left, level);
    const int v = kExactValue[level], bd = kExactBound[level];
    const int v1 = kExactValue[level + 1], b1 = kExactBound[level + 1];
    for (int i = 0; i < nt; i++) {
      Tree(xs[i], level + 1);
      Combine(ops[i], v, bd, v1, b1);
    }
  }
  void Combine(char op, int v, int bd, int v1, int b1) {
    if (op == '+' || op == '-') {
      RR({uint8_t(op == '+' ? 0x01 : 0x29)}, v1, v);  // add/sub v, v1
      RR({0x01}, b1, bd);                             // add bd, b1
      Check(bd);
    } else if (op == '*') {
      RR({0x0F, 0xAF}, v, v1);   // imul v, v1
      RR({0x0F, 0xAF}, bd, b1);  // imul bd, b1
      Check(bd);
    } else {
      // A divisor of 0 or -1 leaves for the slow code (its error, its sign).
      RR({0x83}, 7, v1);
      B(0x00);
      JumpSlow(0x84);
      RR({0x83}, 7, v1);
      B(0xFF);
      JumpSlow(0x84);
      B(uint8_t(0x40 | ((v >> 3) << 2)));  // mov eax, v (32 bits)
      B(0x89);
      B(uint8_t(0xC0 | ((v & 7) << 3)));
      B(0x99);  // cdq
      B(uint8_t(0x40 | (v1 >> 3)));  // idiv v1 (32 bits)
      B(0xF7);
      B(uint8_t(0xC0 | (7 << 3) | (v1 & 7)));
      RR({0x63}, v, 2);  // movsxd v, edx; the dividend's bound stays
    }
  }
};

// xmm0 divided by a float cell, an int cell converted or (cell null) x's
// own cell; with ints, a zero divisor gives 999999 as the walk's quotient of
// two int trees.
// 2^-k: a quotient by the literal 2^k is the product by it, bit for bit.
const float kPowersOfHalf[31] = {
    0x1p-0f,  0x1p-1f,  0x1p-2f,  0x1p-3f,  0x1p-4f,  0x1p-5f,  0x1p-6f,  0x1p-7f,  0x1p-8f,  0x1p-9f,  0x1p-10f,
    0x1p-11f, 0x1p-12f, 0x1p-13f, 0x1p-14f, 0x1p-15f, 0x1p-16f, 0x1p-17f, 0x1p-18f, 0x1p-19f, 0x1p-20f, 0x1p-21f,
    0x1p-22f, 0x1p-23f, 0x1p-24f, 0x1p-25f, 0x1p-26f, 0x1p-27f, 0x1p-28f, 0x1p-29f, 0x1p-30f};

int SseDivide(uint8_t* out, const float* cell, const OpNode* x, bool ints) {
  Emit e{out, nullptr, 0, {}};
  if (!cell && x->intPtr == &x->index && x->index > 0 && (x->index & (x->index - 1)) == 0) {
    int k = 0;
    while ((1 << k) < x->index) k++;
    e.Address(&kPowersOfHalf[k]);
    for (uint8_t c : {0xF3, 0x41, 0x0F, 0x10, 0x0B, 0xF3, 0x0F, 0x59, 0xC1}) e.B(c);  // movss xmm1, [r11]; mulss
    return e.n;
  }
  const bool convert = !cell && x->intPtr;
  e.Address(cell ? static_cast<const void*>(cell) : convert ? static_cast<const void*>(x->intPtr) : x->floatPtr);
  for (int c : {0xF3, 0x41, 0x0F, convert ? 0x2A : 0x10, 0x0B}) e.B(uint8_t(c));  // cvtsi2ss / movss xmm1, [r11]
  // A non-zero literal divisor needs no test.
  if (ints && !(!cell && x->intPtr == &x->index && x->index != 0)) {
    // xorps xmm2, xmm2; ucomiss xmm1, xmm2; jne / jp past the quotient's
    // 999999 (mov eax, bits; movd xmm0, eax; jmp past the division).
    for (uint8_t c : {0x0F, 0x57, 0xD2, 0x0F, 0x2E, 0xCA, 0x75, 0x0D, 0x7A, 0x0B, 0xB8}) e.B(c);
    const float big = 999999.0f;
    uint32_t bits;
    memcpy(&bits, &big, 4);
    e.D(int32_t(bits));
    for (uint8_t c : {0x66, 0x0F, 0x6E, 0xC0, 0xEB, 0x04}) e.B(c);
  }
  for (uint8_t c : {0xF3, 0x0F, 0x5E, 0xC1}) e.B(c);  // divss xmm0, xmm1
  return e.n;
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
  // Register form: n's value pushed on the x87 stack.
  int Reg(uint8_t* b, int count, OpNode* n);
  // Single-precision form: n's value in xmm0 (SseAccepts).
  int Sse(uint8_t* b, int count, OpNode* n);
  // With divisor given and a literal divisor other than 0 and -1 within
  // 2^24: the left side alone, its cell in *result, the literal in *divisor.
  int Remainder(uint8_t* b, int count, OpNode* n, const int** result, int32_t* divisor = nullptr);
  int Int(uint8_t* b, int count, OpNode* n);
  // A text intrinsic's int into *d: read in place when it can be, else by a
  // call of the intrinsic.
  int TextIntrinsic(uint8_t* b, int count, OpNode* n, int* d);
  int Assign(OperationScaned* op, uint8_t* b, int count, OpNode* v);
  // for_int: the value ends in an int, truncated as the tree walk truncates
  // it, so it takes the memory form.
  int ValueCell(uint8_t* b, int count, OpNode* v, const float** cell, bool for_int);
  // target += v or target -= v, formed in float as the tree executors do.
  int AddAssign(OpNode* t, bool subtract, uint8_t* b, OpNode* v);
  // An int target given v (with op '+' or '-', target op v) by exact integer
  // code when every value it meets lies within 2^24 of zero, which single
  // precision holds exactly, so that the walk's float steps change nothing;
  // else by the code that slow() writes. -1 when v is not such a tree.
  template <typename Slow>
  int ExactInt(uint8_t* b, int count, int* target, char op, OpNode* v, Slow slow);
  // Ends fast code written by e at b + count: a jump past the code that
  // slow() writes next, which e's exits to the slow code reach.
  template <typename Slow>
  int WithSlow(Emit& e, uint8_t* b, int count, Slow slow);
  // The same for a value with one quotient of int trees at its top (the
  // quotient, or a sum or difference of it and an exact tree; with op, the
  // quotient alone), where the walk's rounded quotient and sum truncate as
  // the exact rational does (see QuotientForm).
  template <typename Slow>
  int ExactQuotient(uint8_t* b, int count, int* target, char op, OpNode* v, Slow slow);
  // An element target: the value, then the index, then the checked store.
  int Store(OpNode* t, char op, uint8_t* b, OpNode* v);
  int FieldStore(OpNode* t, const FieldAccess& field, char op, uint8_t* b, OpNode* v);
  // The arguments of a call into the callee's parameter records, in order.
  // The arguments' stores into records of a new call site of callee.
  int Args(uint8_t* b, int count, ScriptCallSite* site, OpNode* args);
  // An int or float parameter record given value through a float, as the
  // walk's call sets it (truncated for an int parameter).
  int ParamFromFloat(uint8_t* b, int count, OpNode* value, Variable* p);
  // Some code written calls a built-in.
  bool calls() const { return calls_; }
  // Whether v takes the single-precision form.
  bool SseValue(const OpNode* v) {
    int budget = 48;
    return inline_calls_ ? sse_form.load() && InlineSseAccepts(f_, v, &budget) : SseAccepts(v);
  }
  // Calls of inlined callees (InlinedCallee) are taken in the values of
  // the operation on line.
  void InlineCalls(int line) {
    inline_calls_ = true;
    inline_line_ = line;
  }

 private:
  int RegCombine(uint8_t* b, int count, OpNode* r, char op);
  int FloatLeaf(uint8_t* b, int count, OpNode* n, float* d);
  int FloatElement(uint8_t* b, int count, OpNode* n, float* d);
  int IntElement(uint8_t* b, int count, OpNode* n, int* d);
  int IndexCell(uint8_t* b, int count, OpNode* index, const int** cell);
  // A call of an inlined callee into d.
  int InlineCall(uint8_t* b, int count, OpNode* n, float* d);
  // The callee's return tree into d, as its run computes it.
  int InlineReturn(uint8_t* b, int count, OpNode* tree, float* d);
  // An int parameter given a remainder by a literal within 2^24 (not 0 or
  // -1): the int remainder stored as it is, which its passage through a
  // float leaves unchanged; -1 for any other argument.
  int RemainderArgument(uint8_t* b, int count, OpNode* x, int* param);
  Fonction* f_;
  bool calls_ = false;
  bool inline_calls_ = false;
  int inline_line_ = -1;  // until the operation's first inlined call is written
  bool exact_inside_ = false;  // writing the slow code of ExactInt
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
  if (Variable* s = StringOf(f_, n)) return count + code_strbytefloat(f_, b + count, d, &s->text, &s->size, index);
  if (!v) return -1;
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
  if (Variable* s = StringOf(f_, n)) return count + code_strbyteint(f_, b + count, d, &s->text, &s->size, index);
  if (!v) return -1;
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
      float* t0 = FloatTemp(k);
      f_->n_float_temps = int16_t(k);
      const int* rem = nullptr;
      count = Remainder(b, count, n, &rem);
      if (count < 0 || !t0 || !rem || !Room(count)) return -1;
      if (target) {
        count += code_floatintptr(f_, b + count, target, rem);
        f_->n_float_temps = int16_t(k);
      } else {
        count += code_floatintptr(f_, b + count, t0, rem);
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
      if (!letter || !Room(count)) return -1;
      // An int cell enters the processor's sine, cosine or tangent exactly.
      if (const int* i = n->sub->intPtr; i && letter != 'Y' && letter != 'U' && !Parabola(letter)) {
        count += letter == 'r' ? code_floatintsin(f_, b + count, d, i)
                 : letter == 'q' ? code_floatintcos(f_, b + count, d, i)
                                 : code_floatinttan(f_, b + count, d, i);
        f_->n_float_temps = int16_t(target ? k : k + 1);
        return count;
      }
      const int m = f_->n_float_temps;
      const float* a = FloatCell(n->sub);
      if (!a) {
        count = Float(nullptr, b, count, n->sub);
        a = FloatTemp(m);
      }
      if (count < 0 || !a || !Room(count)) return -1;
      switch (letter) {
        case 'Y': count += code_floatfloatsqrt(f_, b + count, d, a); break;
        case 'U': count += code_floatfloatabs(f_, b + count, d, a); break;
        case 'r': count += code_floatfloatsinp(f_, b + count, d, a); break;
        case 'q': count += code_floatfloatcosp(f_, b + count, d, a); break;
        case 'W': count += code_ssesin(f_, b + count, d, a); break;
        case 'R': count += code_ssesinquick(f_, b + count, d, a); break;
        case 'Z': count += code_ssecos(f_, b + count, d, a); break;
        case 'Q': count += code_ssecosquick(f_, b + count, d, a); break;
        default: count += code_floatfloattan(f_, b + count, d, a); break;
      }
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count;
    }
    case NODE_CALL: {
      Fonction* callee = AcceptedCallee(f_, n);
      if (!callee && inline_calls_) {
        // Computed into a temporary, then stored to the target.
        float* t = FloatTemp(k);
        if (!t) return -1;
        f_->n_float_temps = int16_t(k + 1);
        count = InlineCall(b, count, n, t);
        if (count < 0 || !Room(count)) return -1;
        if (target) count += code_floatfloatptr(f_, b + count, target, t);
        f_->n_float_temps = int16_t(target ? k : k + 1);
        return count;
      }
      float* d = target;
      if (!d) {
        d = FloatTemp(k);
        if (!d) return -1;
        f_->n_float_temps = int16_t(k + 1);
      }
      if (!callee) return -1;
      ScriptCallSite* site = f_->CallSite(callee, true);
      count = Args(b, count, site, n->sub);
      if (count < 0 || !Room(count)) return -1;
      count += code_callfloat(f_, b + count, site, d);
      calls_ = true;
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count;
    }
    case NODE_INTRINSIC: {
      float* d = target;
      if (!d) {
        d = FloatTemp(k);
        if (!d) return -1;
        f_->n_float_temps = int16_t(k + 1);
      }
      if (!ScriptIntrinsicOnlyReads(f_, n) || !Room(count)) return -1;
      ScriptTextRead read;
      if (ScriptTextReadInPlace(f_, n, &read)) {
        // Read in place into int temporary j, then converted as the walk's
        // float(int).
        const int j = f_->n_int_temps;
        int* t = IntTemp(j);
        if (!t) return -1;
        count = TextIntrinsic(b, count, n, t);
        if (count < 0 || !Room(count)) return -1;
        count += code_floatintptr(f_, b + count, d, t);
      } else {
        count += code_callintrinsicfloat(f_, b + count, f_->IntrinsicSite(n), d);
        calls_ = true;
      }
      f_->n_float_temps = int16_t(target ? k : k + 1);
      return count;
    }
    default: {
      FieldAccess field;
      const bool is_field = FieldOf(f_, n, &field);
      if (!is_field && !IsElement(n) && !StringOf(f_, n)) return -1;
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

// A remainder as the float walk takes it: each side's float value
// truncated, the int remainder into int temporary j (the cursor, left free
// again: the caller reads *result in its next template).
int Gen::Remainder(uint8_t* b, int count, OpNode* n, const int** result, int32_t* divisor) {
  const int j = f_->n_int_temps;
  const int k = f_->n_float_temps;
  f_->n_int_temps = int16_t(j + 1);
  int* i0 = IntTemp(j);
  int* i1 = IntTemp(j + 1);
  int* i2 = IntTemp(j + 2);
  if (!i0 || !i1 || !i2 || !n->left || !n->right) return -1;
  // An int variable passes through single precision in one step; a literal
  // that survives the trip is read in place.
  auto side = [&](OpNode* x, int* temp) -> const int* {
    if (count < 0 || !Room(count)) return nullptr;
    if (x->intPtr && x->intPtr == &x->index && ScriptFloatToInt(float(x->index)) == x->index) return x->intPtr;
    if (x->intPtr && x->intPtr != &x->index) {
      count += code_intintround(f_, b + count, temp, x->intPtr);
      return temp;
    }
    count = Float(nullptr, b, count, x);
    float* t = FloatTemp(k);
    f_->n_float_temps = int16_t(k);
    if (count < 0 || !t || !Room(count)) return nullptr;
    count += code_intfloatptr(f_, b + count, temp, t);
    return temp;
  };
  const int* lc = side(n->left, i1);
  const OpNode* r = n->right;
  if (divisor && lc && r->intPtr == &r->index && r->index != 0 && r->index != -1 && r->index >= -(1 << 24) &&
      r->index <= (1 << 24)) {
    f_->n_int_temps = int16_t(j);
    *divisor = r->index;
    *result = lc;
    return count;
  }
  // An int variable on the left is taken through single precision in
  // registers, right before the division, rather than through a temporary.
  const OpNode* left = n->left;
  const bool in_register = left->intPtr && left->intPtr != &left->index && lc == i1;
  if (in_register) count -= code_intintround(f_, b + count, i1, left->intPtr);
  const int* rc = lc ? side(n->right, i2) : nullptr;
  if (count < 0 || !lc || !rc || !Room(count)) return -1;
  uint8_t modulo[256];
  const int m = code_intintmodulo(f_, modulo, i0, lc, rc);
  if (in_register && m > 11 && modulo[2] == 0xA1) {
    // push rbx; push rdx; then eax from the variable, then the rest after
    // the template's load of eax (mov eax, [moffs64]).
    Emit e{b + count, nullptr, 0, {}};
    e.B(modulo[0]);
    e.B(modulo[1]);
    e.Address(left->intPtr);
    for (uint8_t c : {0xF3, 0x41, 0x0F, 0x2A, 0x0B, 0xF3, 0x0F, 0x2C, 0xC1}) e.B(c);  // cvtsi2ss, cvttss2si eax
    memcpy(b + count + e.n, modulo + 11, size_t(m - 11));
    count += e.n + m - 11;
  } else {
    if (in_register) count += code_intintround(f_, b + count, i1, left->intPtr);
    memcpy(b + count, modulo, size_t(m));
    count += m;
  }
  f_->n_int_temps = int16_t(j);
  *result = i0;
  return count;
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
      ScriptCallSite* site = f_->CallSite(callee, true);
      count = Args(b, count, site, n->sub);
      if (count < 0 || !Room(count)) return -1;
      f_->n_int_temps = int16_t(j + 1);
      calls_ = true;
      return count + code_callint(f_, b + count, site, d);
    }
    case NODE_INTRINSIC: {
      f_->n_int_temps = int16_t(j + 1);
      return TextIntrinsic(b, count, n, d);
    }
    default: {
      if (!IsElement(n) && !StringOf(f_, n)) return -1;
      count = IntElement(b, count, n, d);
      f_->n_int_temps = int16_t(j + 1);
      return count;
    }
  }
}

// The running value on top of the stack combined with operand r: a memory
// operand for a cell (a literal's own cell in its node), else r generated
// and the two combined.
int Gen::RegCombine(uint8_t* b, int count, OpNode* r, char op) {
  if (count < 0 || !Room(count)) return -1;
  uint8_t* o = b + count;
  if (const int* c = r->intPtr)
    return count + (op == '+' ? code_fiadd(f_, o, c) : op == '-' ? code_fisub(f_, o, c)
                    : op == '*' ? code_fimul(f_, o, c) : code_fidiv(f_, o, c));
  if (const float* c = r->floatPtr)
    return count + (op == '+' ? code_fadd(f_, o, c) : op == '-' ? code_fsub(f_, o, c)
                    : op == '*' ? code_fmul(f_, o, c) : code_fdiv(f_, o, c));
  count = Reg(b, count, r);
  if (count < 0 || !Room(count)) return -1;
  o = b + count;
  return count + (op == '+' ? code_faddp(f_, o) : op == '-' ? code_fsubp(f_, o)
                  : op == '*' ? code_fmulp(f_, o) : code_fdivp(f_, o));
}

int Gen::Reg(uint8_t* b, int count, OpNode* n) {
  if (!n || count < 0) return -1;
  if (IsCell(n)) {
    if (!Room(count)) return -1;
    return count + (n->intPtr ? code_fild(f_, b + count, n->intPtr) : code_fld(f_, b + count, n->floatPtr));
  }
  if (IntOperation(n)) {
    const int k = f_->n_float_temps;
    count = Float(nullptr, b, count, n);
    const float* t = FloatTemp(k);
    f_->n_float_temps = int16_t(k);
    if (count < 0 || !t || !Room(count)) return -1;
    return count + code_fld(f_, b + count, t);
  }
  switch (n->kind) {
    case NODE_ADD: return RegCombine(b, Reg(b, count, n->left), n->right, '+');
    case NODE_MUL: return RegCombine(b, Reg(b, count, n->left), n->right, '*');
    case NODE_DIV: return RegCombine(b, Reg(b, count, n->left), n->right, '/');
    case NODE_SUB: {
      count = Reg(b, count, n->left);
      OpNode* last = n;
      for (OpNode* p = n->sub; p; p = p->sub) {
        count = RegCombine(b, count, p->left, '-');
        last = p;
      }
      return RegCombine(b, count, last->right, last->kind == NODE_ADD ? '+' : '-');
    }
    case NODE_MATH: {
      const char letter = MathLetter(n);
      OpNode* a = n->sub;
      if (!Room(count)) return -1;
      if (a->intPtr && a->intPtr != &a->index) {
        uint8_t* o = b + count;
        switch (letter) {
          case 'Y': return count + code_fldintsqrt(f_, o, a->intPtr);
          case 'U': return count + code_fldintabs(f_, o, a->intPtr);
          case 'r': return count + code_fldintsin(f_, o, a->intPtr);
          case 'q': return count + code_fldintcos(f_, o, a->intPtr);
          default: return -1;
        }
      }
      count = Reg(b, count, a);
      if (count < 0 || !Room(count)) return -1;
      uint8_t* o = b + count;
      switch (letter) {
        case 'Y': return count + code_fldfloatsqrt(f_, o);
        case 'U': return count + code_fldfloatabs(f_, o);
        case 'r': return count + code_fldfloatsinp(f_, o);
        case 'q': return count + code_fldfloatcosp(f_, o);
        default: return -1;
      }
    }
    default: {
      // A checked element or field load; its index computed by int code
      // first (the stack keeps what lies below).
      FieldAccess field;
      const bool is_field = FieldOf(f_, n, &field);
      Variable* v = is_field ? nullptr : ArrayOf(f_, n);
      if (!is_field && (!v || !IsElement(n))) return -1;
      const int j = f_->n_int_temps;
      const int* index = nullptr;
      count = IndexCell(b, count, n->sub, &index);
      if (count < 0 || !index || !Room(count)) return -1;
      uint8_t* o = b + count;
      if (is_field)
        count += field.is_int ? code_fldstructvalueint_p(f_, o, field.data_cell, field.offset, index, field.stride,
                                                         &field.var->init_len)
                              : code_fldstructvaluefloat_p(f_, o, field.data_cell, field.offset, index, field.stride,
                                                           &field.var->init_len);
      else if (n->kind == NODE_INT_ARRAY_LOCAL || n->kind == NODE_INT_ARRAY_GLOBAL)
        count += code_fldtabintptr_p(f_, o, &v->idata, &v->size, index);
      else
        count += code_fldtabfloatptr_p(f_, o, &v->fdata, &v->size, index);
      f_->n_int_temps = int16_t(j);
      return count;
    }
  }
}

int Gen::Sse(uint8_t* b, int count, OpNode* n) {
  if (!n || count < 0 || !Room(count)) return -1;
  if (n->kind == NODE_CALL && inline_calls_) return InlineCall(b, count, n, nullptr);
  if (IsCell(n))
    return count + (n->intPtr ? code_sseiload(f_, b + count, n->intPtr) : code_sseload(f_, b + count, n->floatPtr));
  if (n->kind == NODE_MATH) {
    if (MathLetter(n) != 'Y') return -1;
    count = Sse(b, count, n->sub);
    if (count < 0 || !Room(count)) return -1;
    for (uint8_t c : {0xF3, 0x0F, 0x51, 0xC0}) b[count++] = c;  // sqrtss xmm0, xmm0
    return count;
  }
  if (n->kind == NODE_MOD) {
    // The remainder code leaves its value in eax too.
    const int* rem = nullptr;
    count = Remainder(b, count, n, &rem);
    if (count < 0 || !rem || !Room(count)) return -1;
    for (uint8_t c : {0xF3, 0x0F, 0x2A, 0xC0}) b[count++] = c;  // cvtsi2ss xmm0, eax
    return count;
  }
  // The operands in the walk's order: the first, then each with its
  // operator (a sum along its right side, a subtraction chain, a product).
  struct Term {
    char op;
    OpNode* x;
  };
  Term terms[34];
  int nt = 0;
  OpNode* first = n->left;
  if (n->kind == NODE_ADD) {
    OpNode* p = n->right;
    while (p && !IsCell(p) && p->kind == NODE_ADD && nt < 32) {
      terms[nt++] = {'+', p->left};
      p = p->right;
    }
    terms[nt++] = {'+', p};
  } else if (n->kind == NODE_SUB) {
    OpNode* last = n;
    for (OpNode* p = n->sub; p && nt < 32; p = p->sub) {
      terms[nt++] = {'-', p->left};
      last = p;
    }
    terms[nt++] = {last->kind == NODE_ADD ? '+' : '-', last->right};
  } else if (n->kind == NODE_MUL) {
    terms[nt++] = {'*', n->right};
  } else if (n->kind == NODE_DIV) {
    terms[nt++] = {'/', n->right};
  } else {
    return -1;
  }
  // Operands that are not cells first, each into a temporary.
  const int k = f_->n_float_temps;
  const float* cells[34];
  for (int i = 0; i < nt; i++) {
    cells[i] = nullptr;
    if (!terms[i].x) return -1;
    if (IsCell(terms[i].x)) continue;
    if (SseElement(terms[i].x)) {
      const float* cell;
      count = ValueCell(b, count, terms[i].x, &cell, false);
      if (count < 0) return -1;
      cells[i] = cell;
      continue;
    }
    count = Sse(b, count, terms[i].x);
    float* t = FloatTemp(f_->n_float_temps);
    if (count < 0 || !t || !Room(count)) return -1;
    count += code_ssestore(f_, b + count, t);
    cells[i] = t;
    f_->n_float_temps = int16_t(f_->n_float_temps + 1);
  }
  if (first && SseElement(first)) {
    const float* cell;
    count = ValueCell(b, count, first, &cell, false);
    if (count < 0 || !Room(count)) return -1;
    count += code_sseload(f_, b + count, cell);
  } else {
    count = Sse(b, count, first);
  }
  for (int i = 0; i < nt && count >= 0; i++) {
    if (!Room(count)) return -1;
    const OpNode* x = terms[i].x;
    if (terms[i].op == '/') {
      count += SseDivide(b + count, cells[i], x, IsIntTree(n->left) && IsIntTree(x));
      continue;
    }
    if (cells[i])
      count += code_sseop(f_, b + count, terms[i].op, cells[i]);
    else if (x->intPtr)
      count += code_sseiop(f_, b + count, terms[i].op, x->intPtr);
    else
      count += code_sseop(f_, b + count, terms[i].op, x->floatPtr);
  }
  f_->n_float_temps = int16_t(k);
  return count;
}

// A value as a float cell: a float cell in place; else computed into float
// temporary k (the cursor), by the register form when the optimiser and the
// tree allow it, else by the memory form; the cursor ends past it.
int Gen::ValueCell(uint8_t* b, int count, OpNode* v, const float** cell, bool for_int) {
  *cell = FloatCell(v);
  if (*cell) return count;
  const int k = f_->n_float_temps;
  float* tk = FloatTemp(k);
  if (!tk) return -1;
  if (!for_int && register_form.load() && f_->reg_form_ok && !IsCell(v) && !HoldsCall(v) && RegAccepts(f_, v, 0)) {
    count = Reg(b, count, v);
    if (count < 0 || !Room(count)) return -1;
    count += code_fstp(f_, b + count, tk);
  } else {
    count = Float(nullptr, b, count, v);
    if (count < 0) return -1;
  }
  f_->n_float_temps = int16_t(k + 1);
  *cell = tk;
  return count;
}

template <typename Slow>
int Gen::WithSlow(Emit& e, uint8_t* b, int count, Slow slow) {
  e.B(0xE9);  // jmp past the slow code
  const int to_end = e.n;
  e.D(0);
  const int fast = count + e.n;
  const int n = slow(fast);
  if (n < 0 || !Room(n)) return -1;
  for (int at : e.to_slow) {
    const int32_t rel = fast - (count + at + 4);
    memcpy(b + count + at, &rel, 4);
  }
  const int32_t rel = n - (count + to_end + 4);
  memcpy(b + count + to_end, &rel, 4);
  return n;
}

template <typename Slow>
int Gen::ExactInt(uint8_t* b, int count, int* target, char op, OpNode* v, Slow slow) {
  int budget = 24;
  if (!target || !ExactAccepts(f_, v, op ? 1 : 0, &budget) || !Room(count + 4096)) return -1;
  Emit e{b + count, f_, 0, {}};
  if (op) {
    e.TargetLeaf(target);
    e.Tree(v, 1);
    e.Combine(op, kExactValue[0], kExactBound[0], kExactValue[1], kExactBound[1]);
  } else {
    e.Tree(v, 0);
  }
  e.Address(target);
  const int v0 = kExactValue[0];
  e.B(uint8_t(0x40 | ((v0 >> 3) << 2) | 1));  // mov [r11], v0 (32 bits)
  e.B(0x89);
  e.B(uint8_t(((v0 & 7) << 3) | 3));
  return WithSlow(e, b, count, slow);
}

int Gen::TextIntrinsic(uint8_t* b, int count, OpNode* n, int* d) {
  if (!ScriptIntrinsicOnlyReads(f_, n) || !Room(count)) return -1;
  uint8_t* o = b + count;
  ScriptCallSite* site = f_->IntrinsicSite(n);
  ScriptTextRead read;
  if (!ScriptTextReadInPlace(f_, n, &read)) {
    calls_ = true;
    return count + code_callintrinsicint(f_, o, site, d);
  }
  // The code calls the intrinsic only while the host's text hook is not
  // the library's (which only reads): no built-in runs.
  Variable* v = read.var;
  if (!read.literal) return count + code_textlength(f_, o, site, &v->text, &v->size, d);
  return count + code_textequal(f_, o, site, &v->text, &v->size, read.literal, read.length, d);
}

// A value whose top is a quotient of int trees: s + a / b (form '+'),
// s - a / b ('-'), a / b - s ('r') or a / b alone ('q'). With s, a and b
// within 2^24 of zero and 3|a| + |b||s| <= 2^24 (checked when the code runs),
// the walk's float steps truncate to trunc(x) for the exact x = s + a / b (or
// the others): s, a and b are exact floats; the quotient is rounded with a
// relative error of at most 2^-24, and so is the sum, so that the float
// result lies within 2^-24 (|s| + (2 + 2^-24) |a / b|) < 1 / |b| of x. When b
// divides a every step is exact; else x lies at least 1 / |b| from every
// integer, and the result lies strictly between the same two integers as x.
struct QuotientForm {
  char form = 0;
  OpNode* s = nullptr;
  OpNode* a = nullptr;
  OpNode* b = nullptr;
};

bool IsQuotient(const OpNode* n) {
  return n && !IsCell(n) && n->kind == NODE_DIV && !n->sub && n->left && n->right;
}

// v as a quotient form whose trees fit the exact code's levels: s the first,
// a the second, b the third (a cell, or an element at a cell). With a target
// (an add-store), v must be the quotient alone.
bool FindQuotient(Fonction* f, OpNode* v, bool add_store, QuotientForm* q) {
  if (!v || IsCell(v)) return false;
  OpNode* quotient = nullptr;
  if (IsQuotient(v)) {
    q->form = 'q';
    quotient = v;
  } else if (add_store || (v->kind != NODE_ADD && v->kind != NODE_SUB) || v->sub || !v->left || !v->right) {
    return false;
  } else if (IsQuotient(v->right)) {
    // Two operands: the walk rounds their sum once.
    q->form = v->kind == NODE_ADD ? '+' : '-';
    q->s = v->left;
    quotient = v->right;
  } else if (IsQuotient(v->left) && !(v->kind == NODE_ADD && v->right->kind == NODE_ADD && !IsCell(v->right))) {
    q->form = v->kind == NODE_ADD ? '+' : 'r';
    q->s = v->right;
    quotient = v->left;
  } else {
    return false;
  }
  q->a = quotient->left;
  q->b = quotient->right;
  // A literal zero divisor: the slow code alone.
  if (q->b->intPtr == &q->b->index && q->b->index == 0) return false;
  int budget = 24;
  return (!q->s || ExactAccepts(f, q->s, 0, &budget)) && ExactAccepts(f, q->a, 1, &budget) &&
         ExactAccepts(f, q->b, 2, &budget);
}

// With s in rcx, a in rdi and b in r9 (and their bounds beside them): the
// checks of QuotientForm, then trunc(s + a / b) (or its form's) in rcx. The
// quotient a / b truncated and its remainder come from idiv, or from shifts
// for a literal power of two; the sum is then moved one toward zero when the
// remainder's fraction has the other sign.
void QuotientStep(Emit& e, char form, const OpNode* b) {
  const bool literal = b->intPtr == &b->index;
  const int32_t d = literal ? b->index : 0;
  if (!literal) {
    e.RR({0x85}, 9, 9);  // test r9, r9: a zero divisor leaves for the slow code
    e.JumpSlow(0x84);
  }
  // |s| * |b| + 3 |a| above 2^24: to the slow code.
  for (int r : {1, 7, 9}) {
    const int mag = r == 1 ? 6 : r == 7 ? 8 : 10;
    e.RR({0x89}, r, mag);        // mov mag, r
    e.RR({0xF7}, 3, mag);        // neg mag
    e.RR({0x0F, 0x48}, mag, r);  // cmovs mag, r: |r|
  }
  e.RR({0x0F, 0xAF}, 6, 10);  // imul rsi, r10
  e.RR({0x89}, 8, 0);         // mov rax, r8
  e.RR({0x01}, 8, 0);         // add rax, r8
  e.RR({0x01}, 8, 0);
  e.RR({0x01}, 6, 0);  // add rax, rsi
  e.Check(0);
  if (d > 0 && (d & (d - 1)) == 0) {
    int k = 0;
    while ((1 << k) < d) k++;
    e.RR({0x89}, 7, 0);  // mov rax, rdi
    for (uint8_t c : {0x48, 0xC1, 0xF8, 0x3F, 0x48, 0x25}) e.B(c);  // sar rax, 63; and rax, d - 1
    e.D(d - 1);
    e.RR({0x01}, 7, 0);  // add rax, rdi
    for (uint8_t c : {0x48, 0xC1, 0xF8}) e.B(c);  // sar rax, k
    e.B(uint8_t(k));
    e.RR({0x89}, 0, 2);  // mov rdx, rax
    for (uint8_t c : {0x48, 0xC1, 0xE2}) e.B(c);  // shl rdx, k
    e.B(uint8_t(k));
    e.RR({0xF7}, 3, 2);  // neg rdx
    e.RR({0x01}, 7, 2);  // add rdx, rdi: the remainder
  } else {
    for (uint8_t c : {0x89, 0xF8, 0x99, 0x41, 0xF7, 0xF9}) e.B(c);  // mov eax, edi; cdq; idiv r9d
    e.RR({0x63}, 0, 0);  // movsxd rax, eax
    e.RR({0x63}, 2, 2);  // movsxd rdx, edx
  }
  if (form == 'r') e.RR({0xF7}, 3, 1);      // neg rcx
  e.RR({uint8_t(form == '-' ? 0x29 : 0x01)}, 0, 1);  // sub / add rcx, rax
  // No remainder, or a sum of 0: rcx is the value. Else the fraction's sign
  // (the remainder's times the divisor's, negated for '-') against the sum's.
  std::vector<int> to_done;
  auto Skip = [&](uint8_t cc) {
    e.B(cc);
    to_done.push_back(e.n);
    e.B(0);
  };
  e.RR({0x85}, 2, 2);  // test rdx, rdx
  Skip(0x74);
  e.RR({0x85}, 1, 1);  // test rcx, rcx
  Skip(0x74);
  e.RR({0x31}, 9, 2);                  // xor rdx, r9
  if (form == '-') e.RR({0xF7}, 2, 2);  // not rdx
  e.RR({0x31}, 1, 2);                  // xor rdx, rcx
  Skip(0x79);                          // jns: the same signs
  e.RR({0x89}, 1, 0);                  // mov rax, rcx
  for (uint8_t c : {0x48, 0xC1, 0xF8, 0x3F, 0x48, 0x83, 0xC8, 0x01}) e.B(c);  // sar rax, 63; or rax, 1
  e.RR({0x29}, 0, 1);                  // sub rcx, rax: one toward zero
  for (int at : to_done) e.o[at] = uint8_t(e.n - (at + 1));
}

template <typename Slow>
int Gen::ExactQuotient(uint8_t* b, int count, int* target, char op, OpNode* v, Slow slow) {
  QuotientForm q;
  if (!target || !FindQuotient(f_, v, op != 0, &q) || !Room(count + 4096)) return -1;
  if (op) q.form = op;
  Emit e{b + count, f_, 0, {}};
  if (op) {
    e.TargetLeaf(target);
  } else if (q.s) {
    e.Tree(q.s, 0);
  } else {
    for (uint8_t c : {0x31, 0xC9}) e.B(c);  // xor ecx, ecx
  }
  e.Tree(q.a, 1);
  e.Tree(q.b, 2);
  QuotientStep(e, q.form, q.b);
  e.Address(target);
  for (uint8_t c : {0x41, 0x89, 0x0B}) e.B(c);  // mov [r11], ecx
  return WithSlow(e, b, count, slow);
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
  if (t->floatPtr && !t->intPtr && SseValue(v)) {
    count = Sse(b, count, v);
    if (count < 0 || !Room(count)) return -1;
    return count + code_ssestore(f_, b + count, t->floatPtr);
  }
  if (t->intPtr && !exact_inside_) {
    exact_inside_ = true;
    const auto rest = [&](int at) { return Assign(op, b, at, v); };
    int n = ExactInt(b, count, t->intPtr, 0, v, rest);
    if (n < 0) n = ExactQuotient(b, count, t->intPtr, 0, v, rest);
    exact_inside_ = false;
    if (n >= 0) return n;
  }
  if (t->intPtr && SseValue(v)) {
    // The single-precision value truncated as the memory form truncates it.
    count = Sse(b, count, v);
    if (count < 0 || !Room(count)) return -1;
    Emit e{b + count, nullptr, 0, {}};
    for (uint8_t x : {0xF3, 0x0F, 0x2C, 0xC0}) e.B(x);  // cvttss2si eax, xmm0
    e.Address(t->intPtr);
    for (uint8_t x : {0x41, 0x89, 0x03}) e.B(x);  // mov [r11], eax
    return count + e.n;
  }
  if (register_form.load() && t->floatPtr && f_->reg_form_ok && !HoldsCall(v) && RegAccepts(f_, v, 0)) {
    count = Reg(b, count, v);
    if (count < 0 || !Room(count)) return -1;
    return count + code_fstp(f_, b + count, t->floatPtr);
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
  if (t->intPtr && !exact_inside_) {
    exact_inside_ = true;
    const auto slow = [&](int at) {
      // The slow code, written apart, then after the fast one.
      uint8_t* const rest = WorkBuffer(kWorkRest);
      const int m = AddAssign(t, subtract, rest, v);
      if (m < 0 || at + m + kLargestTemplate > NATIVE_WORK_BUFFER) return -1;
      memcpy(b + at, rest, size_t(m));
      return at + m;
    };
    int n = ExactInt(b, 0, t->intPtr, subtract ? '-' : '+', v, slow);
    if (n < 0) n = ExactQuotient(b, 0, t->intPtr, subtract ? '-' : '+', v, slow);
    exact_inside_ = false;
    if (n >= 0) return n;
  }
  if (t->intPtr && !IsCell(v) && v->kind == NODE_MOD) {
    // An int target and a remainder: both taken as floats, summed, truncated.
    const int* rem = nullptr;
    int32_t divisor = 0;
    count = Remainder(b, 0, v, &rem, &divisor);
    if (count < 0 || !rem || !Room(count)) return -1;
    // A literal divisor: the remainder and the sum in one template.
    if (divisor) return count + code_intaddremconst(f_, b + count, t->intPtr, rem, divisor, subtract);
    return count + (subtract ? code_intsubint(f_, b + count, t->intPtr, rem) : code_intaddint(f_, b + count, t->intPtr, rem));
  }
  if (t->floatPtr && !t->intPtr && SseValue(v)) {
    count = Sse(b, 0, v);
    if (count < 0 || !Room(count)) return -1;
    return count + code_sseaddto(f_, b + count, t->floatPtr, subtract);
  }
  count = ValueCell(b, 0, v, &value, t->intPtr != nullptr);
  if (count < 0 || !value || !Room(count)) return -1;
  if (t->floatPtr && !t->intPtr) {
    float* d = t->floatPtr;
    return count + (subtract ? code_floatfloatsub(f_, b + count, d, d, value) : code_floatfloatadd(f_, b + count, d, d, value));
  }
  // An int target: its value as a float, the sum, truncated back.
  return count + (subtract ? code_intsubfloat(f_, b + count, t->intPtr, value)
                           : code_intaddfloat(f_, b + count, t->intPtr, value));
}

// Run by the code of an inlined call, its parameters set: the records of the
// walk's run written and walked 0 when that run would take its plain path,
// else the run itself (its error, its stop), its value and walked 1.
float NativeInlineCall(ScriptCallSite* site) {
  Fonction* c = site->callee;
  void* block = site->caller->class_block;
  if (ScriptPlainRunRecords(c, block)) {
    site->walked = 0;
    return 0.0f;
  }
  site->walked = 1;
  if (site->line >= 0) SCRIPT_RUNTIME_ERROR_LINE = site->line;
  return c->floatExecute(block, nullptr);
}

int Gen::InlineReturn(uint8_t* b, int count, OpNode* tree, float* d) {
  if (!d) return Sse(b, count, tree);
  const int k = f_->n_float_temps;
  count = Float(nullptr, b, count, tree);
  float* v = FloatTemp(k);
  if (count < 0 || !v || !Room(count)) return -1;
  f_->n_float_temps = int16_t(k);
  return count + code_floatfloatptr(f_, b + count, d, v);
}

int Gen::RemainderArgument(uint8_t* b, int count, OpNode* x, int* param) {
  const OpNode* r = x->right;
  if (IsCell(x) || x->kind != NODE_MOD || x->sub || !x->left || !r || r->intPtr != &r->index) return -1;
  const int32_t d = r->index;
  if (d == 0 || d == -1 || d < -(1 << 24) || d > (1 << 24)) return -1;
  const int* left = nullptr;
  int32_t divisor = 0;
  count = Remainder(b, count, x, &left, &divisor);
  if (count < 0 || !left || divisor != d || !Room(count)) return -1;
  Emit e{b + count, nullptr, 0, {}};
  for (uint8_t c : {0x52, 0x51}) e.B(c);  // push rdx; push rcx
  e.Address(left);
  for (uint8_t c : {0x41, 0x8B, 0x03}) e.B(c);  // mov eax, [r11]
  if (d > 0 && (d & (d - 1)) == 0) {
    // The quotient truncated towards zero: a negative dividend biased by d - 1.
    for (uint8_t c : {0x99, 0x81, 0xE2}) e.B(c);  // cdq; and edx, d - 1
    e.D(d - 1);
    for (uint8_t c : {0x8D, 0x0C, 0x10, 0x81, 0xE1}) e.B(c);  // lea ecx, [rax + rdx]; and ecx, -d
    e.D(-d);
    for (uint8_t c : {0x29, 0xC8}) e.B(c);  // sub eax, ecx
  } else {
    e.B(0xB9);  // mov ecx, d
    e.D(d);
    for (uint8_t c : {0x99, 0xF7, 0xF9, 0x89, 0xD0}) e.B(c);  // cdq; idiv ecx; mov eax, edx
  }
  e.Address(param);
  for (uint8_t c : {0x41, 0x89, 0x03, 0x59, 0x5A}) e.B(c);  // mov [r11], eax; pop rcx; pop rdx
  return count + e.n;
}

int Gen::InlineCall(uint8_t* b, int count, OpNode* n, float* d) {
  Fonction* c = InlinedCallee(f_, n);
  if (!c) return -1;
  // Each parameter set as its argument is read, as the walk's call sets it.
  // Without d, in the single-precision form, the value ends in xmm0.
  const bool sse = d == nullptr;
  int i = 0;
  for (OpNode* a = n->sub; a && count >= 0; a = a->sub, i++) {
    Variable& p = c->params[i];
    if (sse && p.type == VAR_INT) {
      const int at = RemainderArgument(b, count, a->right, &p.ival);
      if (at >= 0) {
        count = at;
        continue;
      }
    }
    if (sse) {
      count = Sse(b, count, a->right);
      if (count < 0 || !Room(count)) return -1;
      if (p.type == VAR_FLOAT) {
        count += code_ssestore(f_, b + count, &p.fval);
        continue;
      }
      // Truncated as the memory form truncates it.
      Emit e{b + count, nullptr, 0, {}};
      for (uint8_t x : {0xF3, 0x0F, 0x2C, 0xC0}) e.B(x);  // cvttss2si eax, xmm0
      e.Address(&p.ival);
      for (uint8_t x : {0x41, 0x89, 0x03}) e.B(x);  // mov [r11], eax
      count += e.n;
      continue;
    }
    count = ParamFromFloat(b, count, a->right, &p);
    if (count < 0) return -1;
  }
  if (count < 0 || !Room(count)) return -1;
  // A walked run's value: in d, or in a temporary then loaded.
  float* walked = d;
  const int k = f_->n_float_temps;
  if (sse) {
    walked = FloatTemp(k);
    if (!walked) return -1;
    f_->n_float_temps = int16_t(k + 1);
  }
  ScriptCallSite* site = f_->CallSite(c, true);
  if (!site) return -1;
  site->caller = f_;
  site->line = inline_line_;
  inline_line_ = -1;
  // Not counted as a call: a loop of the operation may run as native code,
  // since of the records a walked loop sets anew only the line is read, by
  // the walk's run of a callee, which the line kept here sets up.
  count += code_callsitefloat(f_, b + count, site, &NativeInlineCall, walked);
  // A walked run's value is there: past the value's code.
  Emit e{b + count, nullptr, 0, {}};
  e.Address(&site->walked);
  for (uint8_t x : {0x41, 0x83, 0x3B, 0x00, 0x0F, 0x85, 0, 0, 0, 0}) e.B(x);  // cmp dword [r11], 0; jne rel32
  count += e.n;
  const int past_value = count - 4;
  const OperationScaned* ops = c->ops;
  if (c->nops == 1) {
    count = InlineReturn(b, count, ops[0].tree, d);
  } else {
    // The int test; its false side jumps to the second return.
    static const uint8_t kFalse[6] = {0x85, 0x8C, 0x8F, 0x8E, 0x8D, 0x84};  // jne jl jg jle jge je
    const OpNode* t = ops[0].tree;
    Emit g{b + count, nullptr, 0, {}};
    g.Address(t->left->intPtr);
    for (uint8_t x : {0x41, 0x8B, 0x03}) g.B(x);  // mov eax, [r11]
    g.Address(t->right->intPtr);
    for (uint8_t x : {uint8_t(0x41), uint8_t(0x3B), uint8_t(0x03), uint8_t(0x0F), kFalse[t->kind - NATIVE_EQ], uint8_t(0),
                      uint8_t(0), uint8_t(0), uint8_t(0)})
      g.B(x);  // cmp eax, [r11]; jcc rel32
    count += g.n;
    const int to_second = count - 4;
    count = InlineReturn(b, count, ops[1].tree, d);
    if (count < 0 || !Room(count)) return -1;
    b[count] = 0xE9;  // jmp rel32 past the second return
    count += 5;
    const int past_second = count - 4;
    PutRel32(b + to_second, count - (to_second + 4));
    count = InlineReturn(b, count, ops[ops[0].jump].tree, d);
    if (count < 0) return -1;
    PutRel32(b + past_second, count - (past_second + 4));
  }
  if (count < 0 || !Room(count)) return -1;
  if (sse) {
    // jmp rel32 past the walked value's load.
    b[count] = 0xE9;
    count += 5;
    const int past_load = count - 4;
    PutRel32(b + past_value, count - (past_value + 4));
    count += code_sseload(f_, b + count, walked);
    PutRel32(b + past_load, count - (past_load + 4));
    f_->n_float_temps = int16_t(k);
    return count;
  }
  PutRel32(b + past_value, count - (past_value + 4));
  return count;
}

int Gen::Args(uint8_t* b, int count, ScriptCallSite* site, OpNode* args) {
  int i = 0;
  for (OpNode* a = args; a && count >= 0; a = a->sub, i++) {
    Variable& p = site->params[i];
    if (p.type == VAR_STRUCT) {
      // The record points at the variable's data as it is when the code
      // runs, borrowed.
      Variable* v = StructArgument(f_, a);
      if (!v || !Room(count + kLargestTemplate)) return -1;
      void* const* data = v->idata ? reinterpret_cast<void* const*>(&v->idata) : reinterpret_cast<void* const*>(&v->fdata);
      count += code_ptrptr64(f_, b + count, &p.idata, data);
      count += code_ptrptr64(f_, b + count, &p.fdata, data);
      count += code_ptrptrstatic(f_, b + count, reinterpret_cast<uint32_t*>(&p.type), VAR_STRUCT);
      count += code_ptrptrstatic(f_, b + count, reinterpret_cast<uint32_t*>(&p.struct_type), uint32_t(v->struct_type));
      count += code_intintptr(f_, b + count, &p.size, &v->size);
      count += v->init_len > 0 ? code_intintptr(f_, b + count, &p.init_len, &v->init_len)
                               : code_ptrptrstatic(f_, b + count, reinterpret_cast<uint32_t*>(&p.init_len), 1);
      count += code_clearbyte(f_, b + count, &p.owns);
      continue;
    }
    count = ParamFromFloat(b, count, a->right, &p);
    if (count < 0) return -1;
  }
  return count;
}

int Gen::ParamFromFloat(uint8_t* b, int count, OpNode* value, Variable* p) {
  const int m = f_->n_float_temps;
  const float* v = FloatCell(value);
  if (!v) {
    count = Float(nullptr, b, count, value);
    v = FloatTemp(m);
  }
  if (count < 0 || !v || !Room(count)) return -1;
  count += p->type == VAR_INT ? code_intfloatptr(f_, b + count, &p->ival, v) : code_floatfloatptr(f_, b + count, &p->fval, v);
  f_->n_float_temps = int16_t(m);
  return count;
}

int Gen::FieldStore(OpNode* t, const FieldAccess& field, char op, uint8_t* b, OpNode* v) {
  const float* value = nullptr;
  int count = ValueCell(b, 0, v, &value, field.is_int);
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
  Variable* text = StringOf(f_, t);
  Variable* var = text ? nullptr : ArrayOf(f_, t);
  if (!var && !text) return -1;
  const bool is_int = t->kind == NODE_INT_ARRAY_LOCAL || t->kind == NODE_INT_ARRAY_GLOBAL;
  // An int variable or literal is read by the store itself; any other value
  // is a float cell first (computed in the memory form for an int or a byte,
  // whose truncation must see the walk's float).
  const int* int_value = v->intPtr;
  const float* value = nullptr;
  int count = int_value ? 0 : ValueCell(b, 0, v, &value, text || is_int);
  const int* index = nullptr;
  count = IndexCell(b, count, t->sub, &index);
  if (count < 0 || (!value && !int_value) || !index || !Room(count)) return -1;
  uint8_t* o = b + count;
  const int by = op == '+' ? 1 : op == '-' ? 2 : 0;
  if (text) {
    char* const* cell = &text->text;
    const int32_t* size = &text->size;
    if (int_value) {
      decltype(&code_storechardii) w[3] = {code_storechardii, code_addstorechardii, code_substorechardii};
      return count + w[by](f_, o, cell, size, index, int_value);
    }
    decltype(&code_storechardif) w[3] = {code_storechardif, code_addstorechardif, code_substorechardif};
    return count + w[by](f_, o, cell, size, index, value);
  }
  if (is_int) {
    if (int_value) {
      decltype(&code_storeintdii) w[3] = {code_storeintdii, code_addstoreintdii, code_substoreintdii};
      return count + w[by](f_, o, &var->idata, &var->size, index, int_value);
    }
    decltype(&code_storeintdif) w[3] = {code_storeintdif, code_addstoreintdif, code_substoreintdif};
    return count + w[by](f_, o, &var->idata, &var->size, index, value);
  }
  if (int_value) {
    decltype(&code_storefloatdii) w[3] = {code_storefloatdii, code_addstorefloatdii, code_substorefloatdii};
    return count + w[by](f_, o, &var->fdata, &var->size, index, int_value);
  }
  decltype(&code_storefloatdif) w[3] = {code_storefloatdif, code_addstorefloatdif, code_substorefloatdif};
  return count + w[by](f_, o, &var->fdata, &var->size, index, value);
}

void EndRun(Fonction* f) { f->bc_last = f->bc_head = -1; }

// A plain assignment to a local float whose single-precision code loads the
// target once, stores it last and reads it nowhere else also gets that code
// without the load and the store (code_next): it takes the target's value in
// xmm0 and leaves the new one there, so that a whole-loop run keeps the value
// in a register between iterations. Code before the load (the operands that
// are not cells) keeps the value in xmm7 meanwhile. Nothing in it can fault
// or call out.
void RegisterForm(Fonction* f, OperationScaned* op, const OpNode* t, const OpNode* v, const uint8_t* code, int n) {
  if (!t || t->kind != NODE_FLOAT_LOCAL || !t->floatPtr || t->intPtr || !SseAccepts(v) || HoldsElement(v) ||
      Joinless(v) || HoldsCall(v))
    return;
  uint8_t load[32], store[32];
  const int a = code_sseload(f, load, t->floatPtr);
  const int z = code_ssestore(f, store, t->floatPtr);
  InitGenCode(f);
  if (a <= 0 || z <= 0 || n - z < a || memcmp(code + n - z, store, size_t(z)) != 0) return;
  int at = -1;
  for (int i = 0; i + a <= n - z && at < 0; i++)
    if (memcmp(code + i, load, size_t(a)) == 0) at = i;
  if (at < 0) return;
  const uintptr_t cell = uintptr_t(t->floatPtr);
  for (int i = 0; i + 8 <= n - z; i++)
    if (memcmp(code + i, &cell, 8) == 0 && (i < at || i + 8 > at + a)) return;
  const uint8_t keep[3] = {0x0F, 0x28, 0xF8};  // movaps xmm7, xmm0
  const uint8_t back[3] = {0x0F, 0x28, 0xC7};  // movaps xmm0, xmm7
  const int m = at > 0 ? 3 + at + 3 + (n - z - at - a) : n - z - a;
  if (m <= 0) return;
  uint8_t* p = static_cast<uint8_t*>(malloc(size_t(m + 1)));
  if (!p) return;
  int w = 0;
  if (at > 0) {
    memcpy(p, keep, 3);
    memcpy(p + 3, code, size_t(at));
    memcpy(p + 3 + at, back, 3);
    w = 6 + at;
  }
  memcpy(p + w, code + at + a, size_t(n - z - at - a));
  p[m] = 0xC3;
  op->code_next = p;
  op->code_b = int16_t(m + 1);
}

// Appends n bytes of complete code for operation k: a new run, or the
// continuation of the run that ends just before it. A run's head notes
// whether some member calls a built-in.
bool InstallRun(Fonction* f, int k, const uint8_t* code, int n, bool calls) {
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
    // A run of several members has no register form.
    free(h.code_next);
    h.code_next = nullptr;
    h.code_b = 0;
    h.jump = k + 1;
    if (calls) h.code_calls = 1;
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
  op.code_calls = calls ? 1 : 0;
  op.kind = TYPE_OPGENERATED;
  f->bc_last = f->bc_head = int16_t(k);
  return true;
}

// Removes every piece: operations go back to their tree executors (chosen
// here too when the function's were chosen already).
// An if or a switch made one run: its own kind and jump again.
bool Unjoin(Fonction* f, OperationScaned& op) {
  if (!op.joined_kind) return false;
  if (op.code && !f->native_code) free(reinterpret_cast<void*>(op.code));
  op.code = nullptr;
  op.code_a = op.code_b = 0;
  op.code_calls = 0;
  op.kind = op.joined_kind;
  op.jump = op.joined_jump;
  op.joined_kind = 0;
  return true;
}

void Revert(Fonction* f, bool choose = false) {
  for (int k = 0; k < f->nops && f->ops; k++) {
    OperationScaned& op = f->ops[k];
    if (Unjoin(f, op)) continue;
    if (op.kind == TYPE_OPERATION && (op.code || op.code_next)) {
      // Value and index pieces: back to the tree executor.
      if (!f->native_code) {
        free(reinterpret_cast<void*>(op.code));
        free(op.code_next);
      }
      op.code = nullptr;
      op.code_next = nullptr;
      if (choose && op.exec != noneOp) {
        f->SetCodePointer(&op);
        if (op.exec != noneOp) op.exec = array_fnops_tree[op.exec_index < SCRIPT_TREE_EXECUTORS ? op.exec_index : 0];
      }
    }
    if (op.kind == TYPE_OPGENERATED || op.kind == TYPE_MERGED || op.kind == TYPE_CONDITIONCODE) {
      if (op.code && !f->native_code) free(reinterpret_cast<void*>(op.code));
      if (op.kind == TYPE_CONDITIONCODE) {
        op.kind = TYPE_CONDITION;
      } else {
        op.kind = TYPE_OPERATION;
        op.jump = k + 1;
        if (choose && op.exec != noneOp) {
          f->SetCodePointer(&op);
          if (op.exec != noneOp)
            op.exec = array_fnops_tree[op.exec_index < SCRIPT_TREE_EXECUTORS ? op.exec_index : 0];
        }
      }
    }
    if (op.code_next && !f->native_code) free(op.code_next);
    op.code = nullptr;
    op.code_next = nullptr;
    op.code_a = op.code_b = 0;
    op.code_calls = 0;
  }
  EndRun(f);
  f->DropNativeCallSites();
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
  // The fault is reported on the faulting member's line, as the walk reports it.
  SCRIPT_RUNTIME_ERROR_LINE = op.line;
  const OpNode* t = op.tree_target;
  // A call in it would run twice.
  if (HoldsEffect(op.tree) || HoldsEffect(op.tree_target)) t = nullptr;
  const char c = op.op2 ? op.op2[0] : 0;
  const int by = t && t->intPtr ? 0 : t && t->floatPtr ? 1 : 2;
  if (t && op.tree) array_fnops_tree[c == '+' ? 3 + by : c == '-' ? 6 + by : by](&op);
  ScriptCodeResume = member + 1;
}

RunCodeHook previous_run = nullptr;

float NativeRunCode(Fonction* f, OperationScaned* op) {
  if (!op->code || !f->native_code) return previous_run ? previous_run(f, op) : 0.0f;
  // A piece is a plain function; a fault stub notes in the fault cell where
  // it left (NativeRun).
  const int r = reinterpret_cast<int (*)()>(op->code)();
  if (!f->native_frame) return float(r);
  // After a fault the tree decides, reading 0 for what could not be read.
  f->native_frame = nullptr;
  const int offset = NativeFaultOffset(reinterpret_cast<const void*>(op->code));
  if (op->kind == TYPE_CONDITIONCODE) return f->EvalueOpTreeBoolean(op->tree) ? 1.0f : 0.0f;
  if (op->kind == TYPE_OPGENERATED && f->ops) FinishFaultedMember(f, op, offset);
  return 0.0f;
}

// A loop body that is one run calling no built-in: only an error (a fault
// stub, a remainder by zero) changes the walk's records while it runs.
int NativeRunLoop(Fonction* f, OperationScaned* op, int32_t* counter, const int32_t* bound, int32_t step,
                  int32_t v) {
  if (!op->code || !f->native_code || op->kind != TYPE_OPGENERATED || op->code_calls || !f->ops) return -1;
  if (op->code_next && op->code_b > 0 && op->tree_target && op->tree_target->floatPtr && op->jump == int(op - f->ops) + 1) {
    float (*const step_value)(float) = reinterpret_cast<float (*)(float)>(op->code_next);
    float* const cell = op->tree_target->floatPtr;
    float x = *cell;
    for (;;) {
      *counter = v;
      x = step_value(x);
      v = int32_t(uint32_t(*counter) + uint32_t(step));
      if (v >= *bound) {
        *cell = x;
        return 1;
      }
      if (__builtin_expect(ScriptInterruptPending(), 0)) {
        *cell = x;
        ScriptInterrupted();
        if (SCRIPT_RUNTIME_ERROR) return 0;
      }
    }
  }
  int (*const piece)() = reinterpret_cast<int (*)()>(op->code);
  for (;;) {
    *counter = v;
    piece();
    if (__builtin_expect(f->native_frame != nullptr, 0)) {
      f->native_frame = nullptr;
      FinishFaultedMember(f, op, NativeFaultOffset(reinterpret_cast<const void*>(op->code)));
    }
    ScriptCheckStop();
    if (__builtin_expect(SCRIPT_RUNTIME_ERROR != nullptr, 0)) return 0;
    v = int32_t(uint32_t(*counter) + uint32_t(step));
    if (v >= *bound) return 1;
  }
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

namespace {

// Executable mappings by base: their size and how many functions' code lies
// in them. A program compile maps one for all its functions.
struct Mapping {
  size_t size;
  int users;
};
std::mutex mappings_lock;
std::map<uintptr_t, Mapping>& Mappings() {
  static std::map<uintptr_t, Mapping> m;
  return m;
}

// Gives back one function's range; the mapping goes with its last user.
void ReleaseRange(void* code) {
  if (!code) return;
  std::lock_guard<std::mutex> hold(mappings_lock);
  std::map<uintptr_t, Mapping>& m = Mappings();
  auto it = m.upper_bound(uintptr_t(code));
  if (it == m.begin()) return;
  --it;
  if (uintptr_t(code) >= it->first + it->second.size) return;
  if (--it->second.users > 0) return;
  NativeUnmapBlock(reinterpret_cast<void*>(it->first), it->second.size);
  m.erase(it);
}

// Functions whose pieces wait for the program's one mapping.
thread_local int batch_depth = 0;
thread_local std::vector<Fonction*> pending;

bool Pending(Fonction* f) {
  auto it = std::find(pending.begin(), pending.end(), f);
  if (it == pending.end()) return false;
  pending.erase(it);
  return true;
}

size_t PiecesSize(Fonction* f) {
  size_t total = 0;
  for (int k = 0; k < f->nops && f->ops; k++) {
    const OperationScaned& op = f->ops[k];
    if (op.code && op.code_a > 0) total += size_t(op.code_a);
    if (op.code_next && op.code_b > 0) total += size_t(op.code_b);
  }
  return total;
}

// One mapping for the pieces of every function given: filled writable, then
// made read+execute once. On failure every one returns to its tree
// executors and the log says why.
void MapFunctions(const std::vector<Fonction*>& fs, bool batched) {
  size_t total = 0;
  int users = 0;
  for (Fonction* f : fs) {
    size_t n = PiecesSize(f);
    total += n;
    users += n > 0;
  }
  if (total == 0) return;
  // The pieces side by side, then the block made of them at once.
  std::vector<uint8_t> staged(total);
  size_t used = 0;
  for (Fonction* f : fs) {
    for (int k = 0; k < f->nops && f->ops; k++) {
      const OperationScaned& op = f->ops[k];
      if (op.code && op.code_a > 0) {
        memcpy(staged.data() + used, reinterpret_cast<void*>(op.code), size_t(op.code_a));
        used += size_t(op.code_a);
      }
      if (op.code_next && op.code_b > 0) {
        memcpy(staged.data() + used, op.code_next, size_t(op.code_b));
        used += size_t(op.code_b);
      }
    }
  }
  const char* why = nullptr;
  uint8_t* block = NativeMapCode(staged.data(), total, &why);
  if (!block) {
    for (Fonction* f : fs) {
      NativeLog("native code: %s: the code block %s; compiled in tree mode", f->name ? f->name : "", why);
      Revert(f, batched);
    }
    return;
  }
  used = 0;
  for (Fonction* f : fs) {
    const size_t start = used;
    for (int k = 0; k < f->nops && f->ops; k++) {
      OperationScaned& op = f->ops[k];
      if (op.code && op.code_a > 0) {
        free(reinterpret_cast<void*>(op.code));
        op.code = reinterpret_cast<void (*)()>(block + used);
        used += size_t(op.code_a);
      }
      if (op.code_next && op.code_b > 0) {
        free(op.code_next);
        op.code_next = block + used;
        used += size_t(op.code_b);
      }
    }
    f->native_size = uint32_t(used - start);
    if (f->native_size) f->native_code = block + start;
  }
  std::lock_guard<std::mutex> hold(mappings_lock);
  Mappings()[uintptr_t(block)] = Mapping{total, users};
}

}  // namespace

void NativeBatchBegin() { batch_depth++; }

void NativeBatchEnd() {
  if (batch_depth <= 0 || --batch_depth > 0) return;
  std::vector<Fonction*> fs;
  fs.swap(pending);
  MapFunctions(fs, true);
}

void NativeBegin(Fonction* f) {
  limit_reason = nullptr;
  // Pieces still waiting for the program's mapping are dropped.
  if (Pending(f)) Revert(f);
  if (f->native_code) {
    ReleaseRange(f->native_code);
    f->native_code = nullptr;
    f->native_size = 0;
    f->DropNativeCallSites();
    for (int k = 0; k < f->nops && f->ops; k++) {
      OperationScaned& op = f->ops[k];
      op.code = nullptr;
      if (Unjoin(f, op)) continue;
      op.code_next = nullptr;
      op.code_a = op.code_b = 0;
      op.code_calls = 0;
      if (op.kind == TYPE_OPGENERATED || op.kind == TYPE_MERGED) {
        op.kind = TYPE_OPERATION;
        op.jump = k + 1;
      } else if (op.kind == TYPE_CONDITIONCODE) {
        op.kind = TYPE_CONDITION;
      }
    }
  }
}

namespace {

// An int or float variable given a value holding calls of inlined callees
// (InlineAccepts): one run of its own.
void NativeInlinedAssignment(Fonction* f, int k) {
  OperationScaned& op = f->ops[k];
  OpNode* t = op.tree_target;
  const char c = op.op2[0];
  if ((!t->intPtr && !t->floatPtr) || t->sub || HoldsCall(t) || !InlineAccepts(f, op.tree, 0)) return;
  uint8_t* const work = WorkBuffer(kWorkInlined);
  InitGenCode(f);
  Gen g(f);
  g.InlineCalls(op.line);
  const int n = c == '=' ? g.Assign(&op, work, 0, op.tree) : g.AddAssign(t, c == '-', work, op.tree);
  InitGenCode(f);
  if (n <= 0) return;
  EndRun(f);
  if (InstallRun(f, k, work, n, g.calls())) EndRun(f);
}

}  // namespace

void NativeAssignment(Fonction* f, int k, int target_class, int gen_kind) {
  OperationScaned& op = f->ops[k];
  const char c = op.op2 ? op.op2[0] : 0;
  OpNode* t = op.tree_target;
  if (limit_reason || op.kind != TYPE_OPERATION || op.is_generic || !op.tree || !t || gen_kind < 0 ||
      (c != '=' && c != '+' && c != '-') || (c != '=' && op.op2[1] != '=')) {
    return;
  }
  // The optimiser leaves calls of script functions to the walk (gen_kind 0):
  // those of inlined callees are taken apart.
  if (target_class < 2 && HoldsInlinedCall(f, op.tree, 0)) {
    NativeInlinedAssignment(f, k);
    return;
  }
  if (gen_kind == 0 || !AcceptsFloat(f, op.tree)) return;
  // A plain int or float cell, a checked element of an int or float array,
  // or a checked field of a structure array element.
  FieldAccess field;
  const bool is_field = target_class == 66 && FieldOf(f, t, &field) && AcceptsInt(f, t->sub);
  // A byte of a string variable (a local, a global or a parameter).
  const bool text_byte = target_class >= 2 && target_class <= 4 && AcceptsStringByte(f, t);
  const bool element = is_field || text_byte ||
                       ((target_class == 3 || target_class == 4) && IsElement(t) && AcceptsElement(f, t));
  uint8_t* const work = WorkBuffer(kWorkAssignment);
  if (!element && IndexedTarget(t) && IndexCoded(f, t->sub) && !HoldsCall(op.tree) && !Joinless(op.tree)) {
    // An element the code does not store (an API table's, a parameter's):
    // its value and its index become code, the executor stores as the walk
    // does.
    InitGenCode(f);
    Gen g(f);
    const float* cell = nullptr;
    const bool float_element = t->kind == NODE_FLOAT_ARRAY_CONST || t->kind == NODE_FLOAT_ARRAY_PARAM;
    int n = IsCell(op.tree) ? 0 : g.ValueCell(work, 0, op.tree, &cell, !float_element);
    if (n < 0) {
      InitGenCode(f);
      return;
    }
    if (n > 0) {
      uint8_t* p = NewPiece(work, n);
      if (!p) return;
      op.code = reinterpret_cast<void (*)()>(p);
      op.code_a = int16_t(n + 1);
    }
    InitGenCode(f);
    int m = g.Int(work, 0, t->sub);
    int* index = g.IntTemp(0);
    if (m < 0 || !index || !g.Room(m)) {
      InitGenCode(f);
      if (op.code) free(reinterpret_cast<void*>(op.code));
      op.code = nullptr;
      op.code_a = 0;
      return;
    }
    m += code_return_func(f, work + m, index);
    if (m + 1 > NATIVE_PIECE_MAX) {
      limit_reason = "a code piece is longer than 32767 bytes";
      return;
    }
    if (!InitAsmCodeSto(f, &op, m + 1)) {
      limit_reason = "a code piece could not be allocated";
      return;
    }
    memcpy(op.code_next, work, size_t(m));
    static_cast<uint8_t*>(op.code_next)[m] = 0xC3;
    EndRun(f);
    return;
  }
  if (!element && !t->intPtr && !t->floatPtr) {
    // Any other target: the value alone becomes code (into float temporary
    // 0) and the executor stores it as the walk does. A call in the value
    // would run twice when a fault hands the operation back to the walk.
    // The target may be an int: the memory form.
    if (HoldsCall(op.tree) || HoldsCall(t)) return;
    InitGenCode(f);
    Gen g(f);
    const float* cell = nullptr;
    int n = IsCell(op.tree) ? g.Float(nullptr, work, 0, op.tree) : g.ValueCell(work, 0, op.tree, &cell, true);
    InitGenCode(f);
    if (n <= 0) return;
    if (!InitAsmCode(f, &op, n + 1)) {
      limit_reason = "a code piece could not be allocated";
      return;
    }
    uint8_t* p = reinterpret_cast<uint8_t*>(op.code);
    memcpy(p, work, size_t(n));
    p[n] = 0xC3;
    EndRun(f);
    return;
  }
  if (!element && target_class >= 2) return;
  InitGenCode(f);
  Gen g(f);
  // s += v on a local float: the code of s = s + v (the walk rounds both
  // alike), in single precision and, when it can be, in the register form.
  OpNode sum;
  sum.kind = c == '-' ? NODE_SUB : NODE_ADD;
  sum.left = t;
  sum.right = op.tree;
  if (!element && c != '=' && t->kind == NODE_FLOAT_LOCAL && t->floatPtr && !t->intPtr && SseAccepts(&sum)) {
    int n = g.Assign(&op, work, 0, &sum);
    InitGenCode(f);
    if (n <= 0) return;
    if (!InstallRun(f, k, work, n, g.calls())) return;
    if (f->ops[k].kind == TYPE_OPGENERATED) RegisterForm(f, &f->ops[k], t, &sum, work, n);
    if (Joinless(op.tree)) EndRun(f);
    return;
  }
  int n = element    ? g.Store(t, c, work, op.tree)
          : c == '=' ? g.Assign(&op, work, 0, op.tree)
                     : g.AddAssign(t, c == '-', work, op.tree);
  InitGenCode(f);
  if (n <= 0) return;
  if (!InstallRun(f, k, work, n, g.calls())) return;
  if (!element && c == '=' && f->ops[k].kind == TYPE_OPGENERATED) RegisterForm(f, &f->ops[k], t, op.tree, work, n);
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
  uint8_t* const work = WorkBuffer(kWorkCall);
  InitGenCode(f);
  Gen g(f);
  ScriptCallSite* site = f->CallSite(callee, true);
  int n = g.Args(work, 0, site, node->sub);
  float* result = g.FloatTemp(0);
  if (n < 0 || !result || !g.Room(n)) {
    InitGenCode(f);
    return;
  }
  n += code_callfloat(f, work + n, site, result);
  InitGenCode(f);
  if (!InstallRun(f, k, work, n, true)) return;
  // A failing built-in stops the walk after it.
  EndRun(f);
}

namespace {

// Two int cells compared signed; a literal on the right fixed into the code.
int IntComparison(Fonction* f, uint8_t* o, int kind, uint8_t* flag, const int* l, const OpNode* r) {
  const int* rc = r->intPtr;
  const bool literal = rc == &r->index;
  switch (kind) {
    case NATIVE_EQ: return literal ? code_equalstatic(f, o, flag, l, rc) : code_equal(f, o, flag, l, rc);
    case NATIVE_NE: return literal ? code_notequalstatic(f, o, flag, l, rc) : code_notequal(f, o, flag, l, rc);
    case NATIVE_GT: return literal ? code_supiistatic(f, o, flag, l, rc) : code_supii(f, o, flag, l, rc);
    case NATIVE_LT: return literal ? code_infiistatic(f, o, flag, l, rc) : code_infii(f, o, flag, l, rc);
    case NATIVE_GE: return literal ? code_supiistaticeq(f, o, flag, l, rc) : code_supiieq(f, o, flag, l, rc);
    default: return literal ? code_infiistaticeq(f, o, flag, l, rc) : code_infiieq(f, o, flag, l, rc);
  }
}

// Two float cells on the x87 stack: == and != compare them truncated, the
// others with the left on top.
int FloatComparison(Fonction* f, uint8_t* o, int kind, uint8_t* flag, const float* l, const float* r) {
  int n = 0;
  if (kind == NATIVE_EQ || kind == NATIVE_NE) {
    int* right = &f->int_temps[0];
    int* left = &f->int_temps[1];
    n += code_fld(f, o + n, l);
    n += code_fld(f, o + n, r);
    n += code_fistp(f, o + n, right);
    n += code_fistp(f, o + n, left);
    return n + (kind == NATIVE_EQ ? code_equal(f, o + n, flag, left, right) : code_notequal(f, o + n, flag, left, right));
  }
  n += code_fld(f, o + n, r);
  n += code_fld(f, o + n, l);
  switch (kind) {
    case NATIVE_GT: return n + code_sup(f, o + n, flag);
    case NATIVE_LT: return n + code_inf(f, o + n, flag);
    case NATIVE_GE: return n + code_supeq(f, o + n, flag);
    default: return n + code_infeq(f, o + n, flag);
  }
}

// Computed sides: each into a float temporary in the memory form (rounded
// at every step as the walk rounds), then compared as two float cells are
// by the walk; 0 when they cannot be generated.
int MemoryComparison(Fonction* f, Gen& g, uint8_t* work, int kind, uint8_t* flag, OpNode* l, OpNode* r) {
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
  if (n < 0 || !lf || !rf || !g.Room(n)) return 0;
  if (kind == NATIVE_EQ || kind == NATIVE_NE) {
    // == and != compare the values truncated to ints.
    int* a = g.IntTemp(0);
    int* b = g.IntTemp(1);
    n += code_intfloatptr(f, work + n, a, lf);
    n += code_intfloatptr(f, work + n, b, rf);
    return n + (kind == NATIVE_EQ ? code_equal(f, work + n, flag, a, b) : code_notequal(f, work + n, flag, a, b));
  }
  return n + code_fcompare(f, work + n, kind, flag, lf, rf);
}

// A text intrinsic read in place against an int literal within 2^24 of zero:
// the walk's float compare (== and != of the truncated values) of any int
// with such a literal decides as the int compare does.
bool TextAgainstLiteral(Fonction* f, const OpNode* l, const OpNode* r) {
  ScriptTextRead read;
  return l->kind == NODE_INTRINSIC && r->kind == NODE_INT_LITERAL && r->intPtr == &r->index &&
         r->index > -kExactLimit && r->index < kExactLimit && ScriptTextReadInPlace(f, l, &read);
}
int TextComparison(Fonction* f, Gen& g, uint8_t* o, int kind, uint8_t* flag, OpNode* l, const OpNode* r) {
  const int j = f->n_int_temps;
  int n = g.Int(o, 0, l);
  const int* value = g.IntTemp(j);
  if (n <= 0 || !value || !g.Room(n)) return 0;
  return n + IntComparison(f, o + n, kind, flag, value, r);
}

}  // namespace

namespace {

// The logic nodes of condition trees (the comparisons are NATIVE_EQ to
// NATIVE_NE).
enum { kLogicAnd = 30, kLogicOr = 31 };

// Code leaving condition t's value (0 or 1) in eax, written at work + at;
// the end, or -1. && and || stop at the first side that decides, as the walk
// does.
int ConditionCode(Fonction* f, Gen& g, uint8_t* work, int at, OpNode* t, int depth) {
  if (!t || depth > 16 || at < 0 || at > NATIVE_WORK_BUFFER / 2) return -1;
  if (t->kind == kLogicAnd || t->kind == kLogicOr) {
    int n = ConditionCode(f, g, work, at, t->left, depth + 1);
    if (n < 0) return -1;
    // test eax, eax; je (&&) or jne (||) rel32 past the right side.
    const uint8_t test[8] = {0x85, 0xC0, 0x0F, uint8_t(t->kind == kLogicAnd ? 0x84 : 0x85), 0, 0, 0, 0};
    memcpy(work + n, test, 8);
    const int jump = n + 4;
    n = ConditionCode(f, g, work, n + 8, t->right, depth + 1);
    if (n < 0) return -1;
    const int32_t rel = n - (jump + 4);
    memcpy(work + jump, &rel, 4);
    return n;
  }
  if (t->kind < NATIVE_EQ || t->kind > NATIVE_NE || !t->left || !t->right) return -1;
  OpNode* l = t->left;
  OpNode* r = t->right;
  if (!AcceptsFloat(f, l) || !AcceptsFloat(f, r)) return -1;
  const float* lf = FloatCell(l);
  const float* rf = FloatCell(r);
  uint8_t* flag = &f->bool_temps[0];
  uint8_t* o = work + at;
  int n = 0;
  if (l->intPtr && r->intPtr) {
    n = IntComparison(f, o, t->kind, flag, l->intPtr, r);
  } else if (TextAgainstLiteral(f, l, r)) {
    n = TextComparison(f, g, o, t->kind, flag, l, r);
  } else if (lf && rf) {
    n = FloatComparison(f, o, t->kind, flag, lf, rf);
  } else {
    n = MemoryComparison(f, g, o, t->kind, flag, l, r);
  }
  if (n <= 0 || limit_reason) return -1;
  return at + n + code_setjump(f, o + n, flag);
}

}  // namespace

void NativeCondition(Fonction* f, int k, int gen_kind, int call_count) {
  OperationScaned& op = f->ops[k];
  OpNode* t = op.tree;
  if (limit_reason || op.kind != TYPE_CONDITION || !t || gen_kind <= 0 || call_count != 0) return;
  uint8_t* const work = WorkBuffer(kWorkCondition);
  InitGenCode(f);
  Gen g(f);
  int n = ConditionCode(f, g, work, 0, t, 0);
  InitGenCode(f);
  if (n <= 0) return;
  if (!InitAsmCode(f, &op, n + 1)) {
    limit_reason = "a code piece could not be allocated";
    return;
  }
  uint8_t* p = reinterpret_cast<uint8_t*>(op.code);
  memcpy(p, work, size_t(n));
  p[n] = 0xC3;
  op.kind = TYPE_CONDITIONCODE;
}

namespace {

// A condition side nothing in which can fault or raise an error: cells,
// literals, sums and products, quotients and remainders by non-zero literals,
// lengths and comparisons of texts.
bool CannotFault(const OpNode* n, int depth) {
  if (!n) return true;
  if (depth > 32) return false;
  switch (n->kind) {
    case NODE_INT_LOCAL:
    case NODE_INT_GLOBAL:
    case NODE_INT_CONST:
    case NODE_INT_PARAM:
    case NODE_INT_LITERAL:
    case NODE_FLOAT_LITERAL:
    case NODE_FLOAT_LOCAL:
    case NODE_FLOAT_GLOBAL:
    case NODE_FLOAT_CONST:
    case NODE_FLOAT_PARAM: return !n->sub && (n->intPtr || n->floatPtr);
    case NODE_ADD:
    case NODE_SUB:
    case NODE_MUL:
    case kLogicAnd:
    case kLogicOr:
    case NATIVE_EQ:
    case NATIVE_GE:
    case NATIVE_LE:
    case NATIVE_GT:
    case NATIVE_LT:
    case NATIVE_NE:
      return CannotFault(n->left, depth + 1) && CannotFault(n->right, depth + 1) && CannotFault(n->sub, depth + 1);
    // The generators take only intrinsics that read texts (which cannot fault).
    case NODE_INTRINSIC: return n->intrinsicArgs != nullptr;
    case NODE_DIV:
    case NODE_MOD: {
      const OpNode* r = n->right;
      const bool literal = r && ((r->kind == NODE_INT_LITERAL && r->index != 0) ||
                                 (r->kind == NODE_FLOAT_LITERAL && r->floatValue != 0));
      return literal && !n->sub && CannotFault(n->left, depth + 1);
    }
    default: return false;
  }
}

// Bytes of op's piece without its closing return.
int Body(const OperationScaned& op) { return op.code && op.code_a > 1 ? op.code_a - 1 : 0; }

// Appends the piece of the run headed by ops[h] at p + *n and makes the head
// and its members members at their new offsets.
void MoveRun(Fonction* f, int h, uint8_t* p, int* n) {
  OperationScaned& head = f->ops[h];
  const int start = *n;
  memcpy(p + start, reinterpret_cast<void*>(head.code), size_t(Body(head)));
  *n += Body(head);
  for (int m = h + 1; m < head.jump && m < f->nops; m++)
    if (f->ops[m].kind == TYPE_MERGED) f->ops[m].code_a = int16_t(f->ops[m].code_a + start);
  free(reinterpret_cast<void*>(head.code));
  free(head.code_next);
  head.code = nullptr;
  head.code_next = nullptr;
  head.code_b = 0;
  head.kind = TYPE_MERGED;
  head.code_a = int16_t(start);
}

void PutRel32(uint8_t* at, int32_t v) { memcpy(at, &v, 4); }

// Makes op (an if or a switch) the head of the run of code p[0..n) that ends
// at end, keeping the kind it takes back (kind) and its jump for when the
// code is dropped.
void MakeJoined(OperationScaned* op, uint8_t kind, uint8_t* p, int n, bool calls, int end) {
  op->code = reinterpret_cast<void (*)()>(p);
  op->code_a = int16_t(n);
  op->code_calls = calls ? 1 : 0;
  op->joined_kind = kind;
  op->joined_jump = op->jump;
  op->kind = TYPE_OPGENERATED;
  op->jump = end;
}

// An if whose condition has code that cannot fault and whose branches are
// each one run of code, made one run: the condition's flag tested in the
// code, the branch not taken jumped over. Innermost first, so that an if
// in a branch is one run before its outer if is looked at.
bool JoinSwitch(Fonction* f, int k);

void JoinConditions(Fonction* f) {
  for (int k = f->nops - 3; k >= 0; k--) {
    OperationScaned& c = f->ops[k];
    if (c.kind == TYPE_SWITCH) {
      JoinSwitch(f, k);
      continue;
    }
    if (c.kind != TYPE_CONDITIONCODE || !c.code || !CannotFault(c.tree, 0)) continue;
    const int then = k + 1;
    OperationScaned& t = f->ops[then];
    if (t.kind != TYPE_OPGENERATED || !Body(t) || t.jump <= then || t.jump >= f->nops) continue;
    const int e = t.jump;
    int other = -1, end = -1;
    if (f->ops[e].kind == TYPE_FINCONDITION && (c.jump == e + 1 || c.jump == e)) {
      end = e + 1;
    } else if (f->ops[e].kind == TYPE_ELSE && c.jump == e + 1 && e + 1 < f->nops) {
      other = e + 1;
      const OperationScaned& o = f->ops[other];
      const int fin = o.jump;
      if (o.kind != TYPE_OPGENERATED || !Body(o) || fin <= other || fin >= f->nops ||
          f->ops[fin].kind != TYPE_FINCONDITION || f->ops[e].jump != fin + 1)
        continue;
      end = fin + 1;
    } else {
      continue;
    }
    // test eax, eax; je rel32 (over the then branch and, with an else, its jmp rel32).
    const int total = Body(c) + 8 + Body(t) + (other >= 0 ? 5 + Body(f->ops[other]) : 0) + 1;
    if (total > NATIVE_PIECE_MAX) continue;
    uint8_t* p = static_cast<uint8_t*>(malloc(size_t(total)));
    if (!p) continue;
    int n = Body(c);
    memcpy(p, reinterpret_cast<void*>(c.code), size_t(n));
    const uint8_t test[8] = {0x85, 0xC0, 0x0F, 0x84, 0, 0, 0, 0};
    memcpy(p + n, test, 8);
    const int je = n + 4;
    n += 8;
    const bool calls = t.code_calls || (other >= 0 && f->ops[other].code_calls);
    MoveRun(f, then, p, &n);
    if (other >= 0) {
      p[n] = 0xE9;
      const int jmp = n + 1;
      n += 5;
      PutRel32(p + je, n - (je + 4));
      MoveRun(f, other, p, &n);
      PutRel32(p + jmp, n - (jmp + 4));
    } else {
      PutRel32(p + je, n - (je + 4));
    }
    p[n++] = 0xC3;
    free(reinterpret_cast<void*>(c.code));
    MakeJoined(&c, TYPE_CONDITION, p, n, calls, end);
  }
}

// A switch on an int that cannot fault, whose case labels are int literals
// and whose cases are each one run of code (or none) ended by a break, the
// next case or the end: one run that compares the value with the labels in
// order and jumps into the cases, falling through as the walk does.
bool JoinSwitch(Fonction* f, int k) {
  OperationScaned& sw = f->ops[k];
  if (!sw.tree || !CannotFault(sw.tree, 0) || !AcceptsInt(f, sw.tree) || HoldsCall(sw.tree)) return false;
  // The layout first, nothing changed until it is known to fit.
  std::vector<int> cases, runs;
  int end = -1;
  bool calls = false;
  int size = 0;
  for (int i = k + 1; i < f->nops && end < 0;) {
    const OperationScaned& op = f->ops[i];
    if (op.kind == TYPE_CASE) {
      if (!op.tree || op.tree->intPtr != &op.tree->index) return false;
      cases.push_back(i);
      i++;
    } else if (op.kind == TYPE_OPGENERATED && !cases.empty()) {
      if (!Body(op) || op.jump <= i || op.jump >= f->nops) return false;
      const int next = f->ops[op.jump].kind;
      if (next != TYPE_BREAK && next != TYPE_CASE && next != TYPE_ENDSWITCH) return false;
      runs.push_back(i);
      calls = calls || op.code_calls;
      size += Body(op);
      i = op.jump;
    } else if (op.kind == TYPE_BREAK && !cases.empty()) {
      if (op.work != k) return false;
      i++;
    } else if (op.kind == TYPE_ENDSWITCH) {
      end = i;
    } else {
      return false;
    }
  }
  if (end < 0 || cases.empty()) return false;
  for (int i = k + 1; i < end; i++)
    if (f->ops[i].kind == TYPE_BREAK && f->ops[i].jump != end + 1) return false;
  uint8_t* const work = WorkBuffer(kWorkSwitch);
  InitGenCode(f);
  Gen g(f);
  int n = g.Int(work, 0, sw.tree);
  int* value = g.IntTemp(0);
  InitGenCode(f);
  if (n <= 0 || !value || limit_reason) {
    limit_reason = nullptr;
    return false;
  }
  const int total = n + 13 + 11 * int(cases.size()) + 5 + size + 5 * (end - k) + 1;
  if (total > NATIVE_PIECE_MAX) return false;
  uint8_t* p = static_cast<uint8_t*>(malloc(size_t(total)));
  if (!p) return false;
  memcpy(p, work, size_t(n));
  Emit e{p + n, nullptr, 0, {}};
  e.Address(value);
  for (uint8_t c : {0x41, 0x8B, 0x03}) e.B(c);  // mov eax, [r11]
  std::vector<int> to_case;
  for (int c : cases) {
    e.B(0x3D);  // cmp eax, imm32; je rel32
    e.D(f->ops[c].tree->index);
    e.B(0x0F);
    e.B(0x84);
    to_case.push_back(n + e.n);
    e.D(0);
  }
  std::vector<int> to_end;
  e.B(0xE9);
  to_end.push_back(n + e.n);
  e.D(0);
  n += e.n;
  size_t next_case = 0;
  for (int i = k + 1; i < end;) {
    OperationScaned& op = f->ops[i];
    if (op.kind == TYPE_CASE) {
      const int32_t rel = n - (to_case[next_case] + 4);
      memcpy(p + to_case[next_case++], &rel, 4);
      i++;
    } else if (op.kind == TYPE_OPGENERATED) {
      const int after = op.jump;
      MoveRun(f, i, p, &n);
      i = after;
    } else {  // a break
      p[n++] = 0xE9;
      to_end.push_back(n);
      n += 4;
      i++;
    }
  }
  for (int at : to_end) {
    const int32_t rel = n - (at + 4);
    memcpy(p + at, &rel, 4);
  }
  p[n++] = 0xC3;
  MakeJoined(&sw, TYPE_SWITCH, p, n, calls, end + 1);
  return true;
}

}  // namespace

namespace {

// A lone comparison of two int cells that no run took in: the walk compares
// them in place, which is quicker than a call into its code.
void QuickConditionsBack(Fonction* f) {
  for (int k = 0; k < f->nops && f->ops; k++) {
    OperationScaned& op = f->ops[k];
    const OpNode* t = op.tree;
    if (op.kind != TYPE_CONDITIONCODE || !t || t->kind < NATIVE_EQ || t->kind > NATIVE_NE || !t->left || !t->right ||
        !t->left->intPtr || !t->right->intPtr)
      continue;
    free(reinterpret_cast<void*>(op.code));
    op.code = nullptr;
    op.code_a = 0;
    op.kind = TYPE_CONDITIONQ;
  }
}

}  // namespace

bool NativeFinish(Fonction* f) {
  const char* name = f->name ? f->name : "";
  if (limit_reason) {
    NativeLog("native code: %s: %s; compiled in tree mode", name, limit_reason);
    Revert(f);
    limit_reason = nullptr;
    return false;
  }
  if (PiecesSize(f) == 0) return true;
  JoinConditions(f);
  QuickConditionsBack(f);
  if (PiecesSize(f) == 0) return true;
  if (batch_depth > 0) {
    pending.push_back(f);
    return true;
  }
  MapFunctions({f}, false);
  return f->native_code != nullptr;
}

void NativeRelease(Fonction* f) {
  if (f->ops && !f->native_code) {
    for (int k = 0; k < f->nops; k++) {
      OperationScaned& op = f->ops[k];
      if ((op.kind == TYPE_OPGENERATED || op.kind == TYPE_CONDITIONCODE || op.kind == TYPE_OPERATION) && op.code)
        free(reinterpret_cast<void*>(op.code));
      if ((op.kind == TYPE_OPERATION || op.kind == TYPE_OPGENERATED) && op.code_next) free(op.code_next);
      op.code = nullptr;
      op.code_next = nullptr;
    }
  }
  Pending(f);
  ReleaseRange(f->native_code);
  f->native_code = nullptr;
  f->native_size = 0;
}

namespace {

// Value-only operations: the piece leaves the value in float temporary 0,
// stored into the target as the walk stores. After a bounds fault the walk
// does the whole operation again (the read reports and gives 0).
float ValueOf(OperationScaned* op, bool* done) {
  Fonction* f = op->owner;
  int offset = 0;
  *done = f && f->native_code && op->code && NativeRun(f, reinterpret_cast<const void*>(op->code), &offset);
  if (!*done && op->exec_index < SCRIPT_TREE_EXECUTORS) array_fnops_tree[op->exec_index](op);
  return *done ? f->float_temps[0] : 0.0f;
}
void nonePtrOpASM(OperationScaned* op) {
  bool done;
  float v = ValueOf(op, &done);
  if (done) op->owner->AffectationFloatN2(v, op->tree_target);
}
void nonePtrOpPlusASM(OperationScaned* op) {
  bool done;
  float v = ValueOf(op, &done);
  if (done) op->owner->AffectationAddFloatN2(v, op->tree_target);
}
void nonePtrOpMoinsASM(OperationScaned* op) {
  bool done;
  float v = ValueOf(op, &done);
  if (done) op->owner->AffectationAddFloatN2(-v, op->tree_target);
}

// An element whose store stays with the walk: the value from its code (or
// the plain variable), the index from its code (or the index variable), then
// the walk's store at that index. After a fault in either piece the walk
// does the whole operation again.
enum { VALUE_CODE, VALUE_INT, VALUE_FLOAT };
template <int kValue, char kOp>
void IndexedStoreASM(OperationScaned* op) {
  Fonction* f = op->owner;
  OpNode* t = op->tree_target;
  int offset = 0;
  float v = 0.0f;
  bool done = f && f->native_code && t && t->sub && op->code_next;
  if (done && kValue == VALUE_CODE) {
    done = op->code && NativeRun(f, reinterpret_cast<const void*>(op->code), &offset);
    v = f->float_temps[0];
  } else if (done) {
    v = kValue == VALUE_INT ? float(*op->tree->intPtr) : *op->tree->floatPtr;
  }
  int index = 0;
  done = done && NativeRun(f, op->code_next, &offset, &index);
  if (!done) {
    if (op->exec_index < SCRIPT_TREE_EXECUTORS) array_fnops_tree[op->exec_index](op);
    return;
  }
  // The target read at the computed index for the one store.
  thread_local OpNode at;
  at.intPtr = &index;
  OpNode* saved = t->sub;
  t->sub = &at;
  if (kOp == '=')
    f->AffectationFloatN2(v, t);
  else
    f->AffectationAddFloatN2(kOp == '+' ? v : -v, t);
  t->sub = saved;
}

// Element kind of a target: 0 string byte, 1 int, 2 float; -1 none.
int ElementKind(const OpNode* t) {
  if (!t) return -1;
  switch (t->kind) {
    case NODE_CHAR_LOCAL:
    case NODE_CHAR_GLOBAL:
    case NODE_STRING_PARAM: return 0;
    case NODE_INT_ARRAY_LOCAL:
    case NODE_INT_ARRAY_GLOBAL:
    case NODE_INT_ARRAY_CONST:
    case NODE_INT_ARRAY_PARAM: return 1;
    case NODE_FLOAT_ARRAY_LOCAL:
    case NODE_FLOAT_ARRAY_GLOBAL:
    case NODE_FLOAT_ARRAY_CONST:
    case NODE_FLOAT_ARRAY_PARAM: return 2;
    default: return -1;
  }
}

}  // namespace

void NativeUseRegisterForm(bool on) { register_form = on; }
void NativeUseSseForm(bool on) { sse_form = on; }

int NativeExecutorIndex(const OperationScaned* op) {
  if (!op || op->kind != TYPE_OPERATION || !op->tree || !op->tree_target) return -1;
  const OpNode* t = op->tree_target;
  const OpNode* v = op->tree;
  const char c = op->op2 ? op->op2[0] : 0;
  const int kind = ElementKind(t);
  const int by_op = c == '+' ? 1 : c == '-' ? 2 : 0;
  if (op->code_next) {
    if (kind < 0) return -1;
    if (op->code) {
      const int first[3] = {20, 44, 47};
      return first[by_op] + kind;
    }
    const int first_int[3] = {26, 50, 53};
    const int first_float[3] = {29, 56, 59};
    if (v->intPtr) return first_int[by_op] + kind;
    if (v->floatPtr) return first_float[by_op] + kind;
    return -1;
  }
  if (!op->code) return -1;
  // Value only: by the tree executor's index.
  switch (op->exec_index) {
    case 2: return kind >= 0 && t->sub && t->sub->intPtr ? (kind == 0 ? 23 : kind == 1 ? 24 : 25) : 19;
    case 5: return 40;
    case 8: return 43;
    default: return -1;
  }
}

ScriptExecutor NativeOperationExecutor(const OperationScaned* op) {
  const int e = NativeExecutorIndex(op);
  if (e < 0) return nullptr;
  if (e == 19 || (e >= 23 && e <= 25)) return NativeValueExecutor(2);
  if (e == 40) return NativeValueExecutor(5);
  if (e == 43) return NativeValueExecutor(8);
  if (e >= 20 && e <= 22) return IndexedStoreASM<VALUE_CODE, '='>;
  if (e >= 26 && e <= 28) return IndexedStoreASM<VALUE_INT, '='>;
  if (e >= 29 && e <= 31) return IndexedStoreASM<VALUE_FLOAT, '='>;
  if (e >= 44 && e <= 46) return IndexedStoreASM<VALUE_CODE, '+'>;
  if (e >= 47 && e <= 49) return IndexedStoreASM<VALUE_CODE, '-'>;
  if (e >= 50 && e <= 52) return IndexedStoreASM<VALUE_INT, '+'>;
  if (e >= 53 && e <= 55) return IndexedStoreASM<VALUE_INT, '-'>;
  if (e >= 56 && e <= 58) return IndexedStoreASM<VALUE_FLOAT, '+'>;
  if (e >= 59 && e <= 61) return IndexedStoreASM<VALUE_FLOAT, '-'>;
  return nullptr;
}

ScriptExecutor NativeValueExecutor(int exec_index) {
  switch (exec_index) {
    case 2: return nonePtrOpASM;
    case 5: return nonePtrOpPlusASM;
    case 8: return nonePtrOpMoinsASM;
    default: return nullptr;
  }
}

void NativeInstallRun() {
  // Once: a host or test that sets its own loop hook afterwards keeps it.
  if (!ScriptRunCodeLoop) ScriptRunCodeLoop = NativeRunLoop;
  if (ScriptRunCode == NativeRunCode) return;
  previous_run = ScriptRunCode;
  ScriptRunCode = NativeRunCode;
}
