// A function calling itself from a tree: its values saved around the run (on
// the caller's stack when they are all ints and floats, else in its frames),
// the arguments read from the caller's values before any parameter changes.
#pragma once

#include <stddef.h>  // Required for: offsetof
#include <stdint.h>  // Required for: uint64_t
#include <string.h>  // Required for: memcpy()

#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"

// Largest count of locals and parameters saved on the stack.
enum { SCRIPT_PLAIN_FRAME = 32 };

// Whether the one argument of a chain is the sum or difference of two ints
// with direct addresses; found once and kept on the chain's first link.
inline bool ScriptSelfIntStep(OpNode* args) {
  uint8_t known = __atomic_load_n(&args->numbers, __ATOMIC_RELAXED);
  if (__builtin_expect(!known, 0)) {
    const OpNode* a = args->right;
    const OpNode* l = a ? a->left : nullptr;
    const OpNode* r = a ? a->right : nullptr;
    const bool step = !args->sub && l && r && l->intPtr && r->intPtr && !a->sub && !a->intPtr && !a->floatPtr &&
                      (a->kind == NODE_SUB || a->kind == NODE_ADD);
    known = step ? 1 : 2;
    __atomic_store_n(&args->numbers, known, __ATOMIC_RELAXED);
  }
  return known == 1;
}

// run() runs the callee; the result is run()'s, or 0 when the call is refused.
template <class Run>
inline auto ScriptCallSelf(Fonction* f, OpNode* args, Run run) -> decltype(run()) {
  if (f->level >= MAX_RECURSION) {
    ScriptRuntimeError("Recursion too deep.");
    return 0;
  }
  if (!f->plain_frames) {
    if (!f->ReserveLevel()) return 0;
    f->PUSH();
    if (args) AffecteValeursParametresFonctionTreeREC(f, f, args);
    auto r = run();
    if (f->has_string_param && args) AffecteValeursParametresFonctionTreeReturn(f, f, args);
    f->POP();
    return r;
  }
  // A value is its int and float side by side: one 8-byte copy each.
  static_assert(offsetof(Variable, fval) == offsetof(Variable, ival) + 4, "ival and fval adjacent");
  const int np = f->nparams, nv = f->nvars;
  uint64_t saved[SCRIPT_PLAIN_FRAME];
  // Up to two parameters and no locals, the common case, copied straight:
  // a second record the function does not use comes back as it was.
  const bool two = np <= 2 && nv == 0;
  if (two) {
    memcpy(&saved[0], &f->params[0].ival, 8);
    memcpy(&saved[1], &f->params[1].ival, 8);
  } else {
    for (int i = 0; i < np; i++) memcpy(&saved[i], &f->params[i].ival, 8);
    for (int i = 0; i < nv; i++) memcpy(&saved[np + i], &f->vars[i].ival, 8);
  }
  f->level++;
  if (args) {
    Variable& p = f->params[0];
    OpNode* a = args->right;
    // One argument: nothing else reads the parameter it changes.
    if (!args->sub && p.type == VAR_INT) {
      // n - 1 and n + 1 read in place.
      if (ScriptSelfIntStep(args))
        p.ival = a->kind == NODE_SUB ? int(uint32_t(*a->left->intPtr) - uint32_t(*a->right->intPtr))
                                     : int(uint32_t(*a->left->intPtr) + uint32_t(*a->right->intPtr));
      else
        p.ival = a && a->intPtr ? *a->intPtr : f->IntNodeRecursEvalueSymbolicExpression(a);
    } else if (!args->sub && p.type == VAR_FLOAT) {
      p.fval = f->FloatNodeRecursEvalueSymbolicExpression(a);
    } else {
      AffecteValeursParametresFonctionTreeREC(f, f, args);
    }
  }
  auto r = run();
  if (f->has_string_param && args) AffecteValeursParametresFonctionTreeReturn(f, f, args);
  f->level--;
  if (two) {
    memcpy(&f->params[0].ival, &saved[0], 8);
    memcpy(&f->params[1].ival, &saved[1], 8);
  } else {
    for (int i = 0; i < np; i++) memcpy(&f->params[i].ival, &saved[i], 8);
    for (int i = 0; i < nv; i++) memcpy(&f->vars[i].ival, &saved[np + i], 8);
  }
  return r;
}
