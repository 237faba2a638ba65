// The operation walk of script functions: entry and exit bookkeeping of the
// run-time error globals and class cells, conditions, while and for loops,
// switch and break, calls (recursive ones with saved frames), returns, and the
// error stop that prints one line per active function.
#include <string.h>  // Required for: memcpy()

#include <atomic>
#include <new>  // Required for: placement new
#include <type_traits>

#include "script/bytecode.h"
#include "script/compiler.h"
#include "script/execute.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/selfcall.h"
#include "script/stop.h"
#include "script/refuse.h"  // Required for: ScriptOnScriptThread()

thread_local TEXT_CONSTINIT int SCRIPT_RUNTIME_ERROR_LINE = 0;
thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN_PREV = nullptr;
thread_local TEXT_CONSTINIT int SCRIPT_RUNTIME_ERROR_LINE_PREV = 0;
thread_local TEXT_CONSTINIT Fonction* function_in_execution = nullptr;

namespace {

const char kNotCompiled[] = "Function not compiled.";
const char kTooDeep[] = "Recursion too deep.";
const char kTooManyLoops[] = "Too many nested loops.";

void NoOperation(Fonction*, OperationScaned*) { ScriptRuntimeError(kNotCompiled); }
float NoCode(Fonction*, OperationScaned*) {
  ScriptRuntimeError(kNotCompiled);
  return 0;
}

}  // namespace

RunOperationHook ScriptRunMethod = NoOperation;
RunOperationHook ScriptRunParallel = NoOperation;
RunCodeHook ScriptRunCode = NoCode;
RunCodeLoopHook ScriptRunCodeLoop = nullptr;
thread_local int ScriptCodeResume = -1;

namespace {

enum { kEq = 32, kGe = 33, kLe = 34, kGt = 35, kLt = 36, kNe = 37, kLoopStack = 16 };

thread_local int nested_runs = 0;
// The block whose cells the class slots hold while a run with it is active:
// calls made inside that run pass it on and must not reload it over the
// caller's changes.
thread_local void* loaded_block = nullptr;

template <class R>
R RunBuiltin(Fonction* f, Variable* params);

// A built-in called from encoded text, its arguments in records of this call:
// every one, as the text may hold more than the callee declares.
template <class R>
__attribute__((noinline)) R TextCallBuiltin(Fonction* caller, Fonction* callee, const char* args) {
  alignas(Variable) unsigned char storage[MAX_PARAMETERS * sizeof(Variable)];
  Variable* params = reinterpret_cast<Variable*>(storage);
  for (int i = 0; i < MAX_PARAMETERS; i++) new (&params[i]) Variable(callee->params[i]);
  AffecteValeursParametresFonction(caller, callee, args, params);
  const R r = RunBuiltin<R>(callee, params);
  AffecteValeursParametresFonctionReturn(caller, callee, args, params);
  return r;
}

// A script function called from encoded text: arguments bound, the run (its
// own frame saved when it calls itself), by-reference arguments handed back.
template <class R>
R TextCallAs(Fonction* caller, Fonction* callee, const char* args) {
  if (callee->builtin) return TextCallBuiltin<R>(caller, callee, args);
  bool self = callee == caller && caller->recursive;
  if (self) {
    if (!caller->ReserveLevel()) return 0;
    caller->PUSH();
  }
  AffecteValeursParametresFonction(caller, callee, args);
  R r;
  if constexpr (std::is_same<R, int>::value)
    r = callee->intExecute(caller->class_block, nullptr);
  else
    r = callee->floatExecute(caller->class_block, nullptr);
  AffecteValeursParametresFonctionReturn(caller, callee, args);
  if (self) caller->POP();
  return r;
}

int TextCall(Fonction* caller, Fonction* callee, const char* args) { return TextCallAs<int>(caller, callee, args); }

float TextFloatCall(Fonction* caller, Fonction* callee, const char* args) {
  return TextCallAs<float>(caller, callee, args);
}

// Comparison at (0 to 5: ==, >=, <=, >, <, !=) of two ints: per operator,
// bit 0 holds the answer when a < b, bit 1 when equal, bit 2 when a > b.
inline bool IntAnswer(unsigned at, int a, int b) {
  static const uint8_t kAnswers[6] = {2, 6, 3, 4, 1, 5};
  return (kAnswers[at] >> ((a > b) * 2 + (a == b))) & 1;
}

// Direct comparison of the two ints a condition's sides point to.
inline bool CompareQ(Fonction* f, OpNode* n) {
  const OpNode* l = n ? n->left : nullptr;
  const OpNode* r = n ? n->right : nullptr;
  unsigned at = n ? unsigned(n->kind - kEq) : 6u;
  if (__builtin_expect(!l || !r || !l->intPtr || !r->intPtr || at > 5u, 0)) return f->EvalueOpTreeBoolean(n);
  return IntAnswer(at, *l->intPtr, *r->intPtr);
}

// The same, the sides known to be two ints with direct addresses.
inline bool IntTest(const OpNode* n) { return IntAnswer(unsigned(n->kind - kEq), *n->left->intPtr, *n->right->intPtr); }

bool IsForHead(int kind) { return kind == TYPE_FOR || kind == TYPE_FORFAST || kind == TYPE_FORFASTFIXED; }
bool IsWhileHead(int kind) { return kind == TYPE_WHILE || kind == TYPE_WHILEQ || kind == TYPE_WHILEQF; }

// One open for loop: the counter and bound it reads directly (none in the
// general form), the bound copied by a fixed loop, the step, the for
// operation and the first operation of the body. Plain data: a run's stack
// of them is filled entry by entry as loops open, never cleared as a whole.
struct ForEntry {
  int32_t* counter;
  int32_t* bound;
  int32_t bound_value;
  int32_t step;
  int32_t head;
  int32_t body;
};

// Compiled operations: a byte-code block is run directly, native code and
// anything else through the hook.
inline float RunCode(Fonction* f, OperationScaned& op) {
  return !op.code && op.bytecode ? ByteCodeRunBlock(f, &op) : ScriptRunCode(f, &op);
}

// A fast for loop whose body is one operation: an assignment (its executor
// runs) or generated code ending at the loop's next operation. From the next
// operation on, with the counter value v that passed, the body and the next
// operation run in turn, each as the walk runs it, until the count ends (*left
// set, the operation after the loop next) or an error is pending before an
// operation (that operation next: the walk reports it).
template <bool kCode>
__attribute__((noinline)) int SingleOperationLoop(Fonction* f, const ForEntry& T, OperationScaned& body,
                                                  OperationScaned& next_op, int pc,
                                                  ScriptRelaxed<Fonction*>& running, int32_t v, bool* left) {
  const OperationExec exec = body.exec;
  int32_t* const counter = T.counter;
  const int32_t* const bound = T.bound;
  const int32_t step = T.step;
  // Native code: the hook tells whether its body calls anything.
  const bool native = kCode && body.code;
  if (native ? ScriptRunCodeLoop != nullptr
             : kCode ? ByteCodeIsCallFreeGroup(&body) : ByteCodeIsCallFreeIntPlus(&body)) {
    // Nothing in the body but an error changes the records: set once.
    *counter = v;
    if (SCRIPT_RUNTIME_ERROR) return T.body;
    SCRIPT_RUNTIME_ERROR_LINE = body.line;
    running = f;
    function_in_execution = f;
    const int ended = native  ? ScriptRunCodeLoop(f, &body, counter, bound, step, v)
                      : kCode ? int(ByteCodeGroupLoop(f, &body, counter, bound, step, v))
                              : int(ByteCodeIntPlusLoop(&body, counter, bound, step, v));
    if (ended >= 0) {
      // An error inside a run that holds branches: the walk goes on (and
      // reports) after the member that failed.
      const int resume = ScriptCodeResume;
      if (kCode) ScriptCodeResume = -1;
      if (!ended) return kCode && resume > T.body && resume < pc ? resume : pc;
      SCRIPT_RUNTIME_ERROR_LINE = next_op.line;
      *left = true;
      return pc + 1;
    }
  }
  for (;;) {
    *counter = v;
    if (SCRIPT_RUNTIME_ERROR) return T.body;
    SCRIPT_RUNTIME_ERROR_LINE = body.line;
    running = f;
    function_in_execution = f;
    int resume = -1;
    if (kCode) {
      RunCode(f, body);
      resume = ScriptCodeResume;
      ScriptCodeResume = -1;
    } else {
      exec(&body);
    }
    if (SCRIPT_RUNTIME_ERROR) return resume > T.body && resume < pc ? resume : pc;
    SCRIPT_RUNTIME_ERROR_LINE = next_op.line;
    running = f;
    function_in_execution = f;
    v = int32_t(uint32_t(*counter) + uint32_t(step));
    if (v >= *bound) {
      *left = true;
      return pc + 1;
    }
    ScriptCheckStop();
  }
}

// A built-in called as a statement, its arguments in records of this call;
// apart, so that they take stack only meanwhile.
__attribute__((noinline)) void CallBuiltinStatement(Fonction* f, OpNode* n, Fonction* callee) {
  ScriptCallRecords call(callee, n->sub);
  Variable* params = call.records();
  if (n->sub) AffecteValeursParametresFonctionTree(f, callee, n->sub, params);
  RunBuiltin<float>(callee, params);
  if (callee->has_string_param && n->sub) AffecteValeursParametresFonctionTreeReturn(f, callee, n->sub, params);
}

// A call statement: arguments into the callee's parameters, the callee run,
// strings handed back.
void CallStatement(Fonction* f, OpNode* n, void* block) {
  Fonction* callee = ScriptCallee(f, n->index);
  if (!callee) return;
  if (!n->sub && callee->variadic && n->text) n->sub = RSScript::CompileNodeParamsFonctionsArgs(f, callee, n->text);
  if (callee->builtin) {
    CallBuiltinStatement(f, n, callee);
    return;
  }
  if (n->sub) AffecteValeursParametresFonctionTree(f, callee, n->sub);
  callee->floatExecute(block, nullptr);
  if (callee->has_string_param && n->sub) AffecteValeursParametresFonctionTreeReturn(f, callee, n->sub);
}

// The function calling itself: its locals and parameters saved around the run.
void CallSelf(Fonction* f, OpNode* n, void* block) {
  Fonction* callee = ScriptCallee(f, n->index);
  if (!callee) return;
  if (callee == f) {
    ScriptCallSelf(f, n->sub, [f, block]() { return f->floatExecute(block, nullptr); });
    return;
  }
  if (!f->ReserveLevel()) return;
  f->PUSH();
  if (n->sub) AffecteValeursParametresFonctionTreeREC(f, callee, n->sub);
  callee->floatExecute(block, nullptr);
  if (callee->has_string_param && n->sub) AffecteValeursParametresFonctionTreeReturn(f, callee, n->sub);
  f->POP();
}

template <class R>
R Evaluate(Fonction* f, OpNode* tree);
template <>
inline int Evaluate<int>(Fonction* f, OpNode* tree) {
  if (tree && tree->intPtr) return *tree->intPtr;
  return f->IntNodeRecursEvalueSymbolicExpression(tree);
}
template <>
inline float Evaluate<float>(Fonction* f, OpNode* tree) {
  if (tree && tree->intPtr) return float(*tree->intPtr);
  if (tree && tree->floatPtr) return *tree->floatPtr;
  return tree ? f->FloatNodeOperator(tree) : 0.0f;
}

template <class R>
R Builtin(Fonction* f, Variable* params);
template <>
int Builtin<int>(Fonction* f, Variable* params) {
  switch (f->builtin) {
    case 1: return f->call_int ? f->call_int(params) : 0;
    case 2: return f->call_float ? ScriptFloatToInt(f->call_float(params)) : 0;
    case 3: return f->call_prog ? f->call_prog(params, f->program) : 0;
    default: return 0;
  }
}
template <>
float Builtin<float>(Fonction* f, Variable* params) {
  switch (f->builtin) {
    case 1: return f->call_int ? float(f->call_int(params)) : 0.0f;
    case 2: return f->call_float ? f->call_float(params) : 0.0f;
    case 3: return f->call_prog ? float(f->call_prog(params, f->program)) : 0.0f;
    default: return 0.0f;
  }
}

template <class R>
R RunBuiltin(Fonction* f, Variable* params) {
  ScriptInstallRunHooks();
  SCRIPT_RUNTIME_ERROR_FN_CALLED = f->name;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  return Builtin<R>(f, params);
}

void ClassCells(Fonction* f, void* block, bool in) {
  if (!block || !f->class_values || f->nclasses <= 0 || (in && block == loaded_block)) return;
  size_t bytes = size_t(f->nclasses) * sizeof(int32_t);
  if (in)
    memcpy(f->class_values, block, bytes);
  else
    memcpy(block, f->class_values, bytes);
}

// The walk stops before operation pc on the pending error.
__attribute__((noinline)) void StopOnError(const char* name, int pc) {
  SCRIPT_RUNTIME_ERROR_FN = name;
  // A script thread's error goes to the log, by the thread's runner.
  if (ScriptOnScriptThread()) return;
  printfX("%s[%d]: %s\n", name ? name : "", pc, SCRIPT_RUNTIME_ERROR);
}

// The operations from the first: loop and switch state lives in this frame,
// so recursion and re-entry need nothing more.
template <class R>
__attribute__((always_inline)) inline R Walk(Fonction* f, void* block, ScriptRelaxed<Fonction*>& running) {
  const char* const name = f->name;
  OperationScaned* const ops = f->ops;
  const int nops = ops ? f->nops : 0;
  ForEntry fors[kLoopStack];
  int32_t whiles[kLoopStack];
  int fdepth = 0, wdepth = 0;
  R result = 0;
  // Jumps outside the list end the walk rather than run astray.
  auto target = [nops](int j) { return j >= 0 && j <= nops ? j : nops; };
  // Opening of a general for loop (also the fallback of the fast forms).
  auto open_for = [&](OperationScaned& op, int pc) -> bool {
    ForEntry& L = fors[fdepth];
    L = ForEntry{};
    L.head = pc;
    L.body = pc + 1;
    L.step = op.step;
    OpNode* cond = op.tree_target;
    if (op.tree && op.tree->intPtr) {
      L.counter = op.tree->intPtr;
      *L.counter = f->IntNodeRecursEvalueSymbolicExpression(op.tree2);
      if (cond && cond->kind == kLt && cond->right && cond->right->intPtr) {
        L.bound = cond->right->intPtr;
        return *L.counter < *L.bound;
      }
    } else {
      f->AffectationIntN2(f->IntNodeRecursEvalueSymbolicExpression(op.tree2), op.tree);
    }
    return f->EvalueOpTreeBoolean(cond);
  };

  int pc = 0;
  while (pc < nops) {
    if (__builtin_expect(SCRIPT_RUNTIME_ERROR != nullptr, 0)) {
      StopOnError(name, pc);
      break;
    }
    OperationScaned& op = ops[pc];
    SCRIPT_RUNTIME_ERROR_LINE = op.line;
    running = f;
    function_in_execution = f;
    int next = pc + 1;
    switch (op.kind) {
      case TYPE_OPERATION:
        if (op.exec)
          op.exec(&op);
        else
          ScriptRuntimeError(kNotCompiled);
        break;
      case TYPE_CONDITION:
        if (!f->EvalueOpTreeBoolean(op.tree)) next = target(op.jump);
        break;
      case TYPE_CONDITIONQ:
        if (!CompareQ(f, op.tree)) next = target(op.jump);
        break;
      case TYPE_CONDITIONQF:
        if (!f->EvalueOpTreeBooleanQuickF(op.tree)) next = target(op.jump);
        break;
      case TYPE_ELSE: next = target(op.jump); break;
      case TYPE_RETOUR:
        result = Evaluate<R>(f, op.tree);
        next = -1;
        break;
      case TYPE_ACTION:
        if (op.tree && op.tree->kind == NODE_CALL_SELF)
          CallSelf(f, op.tree, block);
        else if (op.tree && op.tree->kind == NODE_CALL)
          CallStatement(f, op.tree, block);
        else if (op.tree)
          f->IntNodeRecursEvalueSymbolicExpression(op.tree);  // an intrinsic statement
        else
          ScriptRunMethod(f, &op);
        break;
      case TYPE_ACTIONREC:
        if (op.tree) CallSelf(f, op.tree, block);
        break;
      case TYPE_ACTIONCODEVOID:
        if (Fonction* callee = op.tree ? ScriptCallee(f, op.tree->index) : nullptr)
          callee->floatExecute(block, nullptr);
        break;
      case TYPE_ACTIONCODE:
        RunCode(f, op);
        if (Fonction* callee = op.tree ? ScriptCallee(f, op.tree->index) : nullptr)
          callee->floatExecute(block, nullptr);
        break;
      case TYPE_OPGENERATED:
        RunCode(f, op);
        next = target(op.jump);
        if (ScriptCodeResume >= 0) {
          if (ScriptCodeResume > pc && ScriptCodeResume < next) next = ScriptCodeResume;
          ScriptCodeResume = -1;
        }
        break;
      case TYPE_ACTIONCODELINK: RunCode(f, op); break;
      case TYPE_CONDITIONCODE:
        if (RunCode(f, op) == 0) next = target(op.jump);
        break;
      case TYPE_RUNNABLE: ScriptRunParallel(f, &op); break;
      case TYPE_VECINIT: f->vecInit(&op); break;
      case TYPE_OPERATIONCHST:
        f->AffectationFloatStructureChar(f->FloatNodeRecursEvalueSymbolicExpression(op.tree), op.op2, op.tree_target);
        break;
      case TYPE_OPERATIONTABST: {
        float v = f->FloatNodeRecursEvalueSymbolicExpression(op.tree);
        if (op.op2 && op.op2[0] == '=') f->AffectationFloatN2(v, op.tree_target);
        break;
      }
      case TYPE_WHILE:
      case TYPE_WHILEQ:
      case TYPE_WHILEQF: {
        if (wdepth >= kLoopStack) {
          ScriptRuntimeError(kTooManyLoops);
          break;
        }
        whiles[wdepth] = pc;
        bool c = op.kind == TYPE_WHILE    ? f->EvalueOpTreeBoolean(op.tree)
                 : op.kind == TYPE_WHILEQ ? CompareQ(f, op.tree)
                                          : f->EvalueOpTreeBooleanQuickF(op.tree);
        if (c)
          wdepth++;
        else
          next = target(op.jump);
        break;
      }
      case TYPE_ENDWHILE:
      case TYPE_ENDWHILEQ:
      case TYPE_ENDWHILEQF: {
        if (wdepth == 0) break;
        int w = whiles[wdepth - 1];
        OpNode* cond = ops[w].tree;
        bool c = op.kind == TYPE_ENDWHILE    ? f->EvalueOpTreeBoolean(cond)
                 : op.kind == TYPE_ENDWHILEQ ? CompareQ(f, cond)
                                             : f->EvalueOpTreeBooleanQuickF(cond);
        if (c) {
          next = w + 1;
          ScriptCheckStop();
        } else {
          wdepth--;
        }
        break;
      }
      case TYPE_FOR:
      case TYPE_FORFAST:
      case TYPE_FORFASTFIXED: {
        if (fdepth >= kLoopStack) {
          ScriptRuntimeError(kTooManyLoops);
          break;
        }
        OpNode* cond = op.tree_target;
        bool fast = op.kind != TYPE_FOR && op.tree && op.tree->intPtr && cond && cond->right && cond->right->intPtr;
        bool enter;
        if (fast) {
          ForEntry& L = fors[fdepth];
          L = ForEntry{};
          L.head = pc;
          L.body = pc + 1;
          L.step = op.step;
          L.counter = op.tree->intPtr;
          *L.counter = f->IntNodeRecursEvalueSymbolicExpression(op.tree2);
          L.bound = cond->right->intPtr;
          if (op.kind == TYPE_FORFASTFIXED) {
            // The bound is read once: the body cannot change the count.
            L.bound_value = *L.bound;
            L.bound = &L.bound_value;
          }
          enter = *L.counter < *L.bound;
        } else {
          enter = open_for(op, pc);
        }
        if (enter)
          fdepth++;
        else
          next = target(op.jump);
        break;
      }
      case TYPE_NEXT:
      case TYPE_NEXTFAST:
      case TYPE_NEXTFASTFIXED: {
        if (fdepth == 0) break;
        ForEntry& T = fors[fdepth - 1];
        if (op.kind != TYPE_NEXT && T.counter && T.bound) {
          // Fast forms: the counter keeps the last value that passed.
          int32_t v = int32_t(uint32_t(*T.counter) + uint32_t(T.step));
          if (v >= *T.bound) {
            fdepth--;
            break;
          }
          OperationScaned& body = ops[T.body];
          // A native run may end past ends of conditions it holds.
          const bool run = body.kind == TYPE_OPGENERATED && body.jump == pc && (T.body == pc - 1 || body.code);
          if ((T.body == pc - 1 || run) && !(std::is_same<R, int>::value && f->progress)) {
            bool left = false;
            if (body.kind == TYPE_OPERATION && body.exec && T.body == pc - 1) {
              next = SingleOperationLoop<false>(f, T, body, op, pc, running, v, &left);
              if (left) fdepth--;
              break;
            }
            if (run) {
              next = SingleOperationLoop<true>(f, T, body, op, pc, running, v, &left);
              if (left) fdepth--;
              break;
            }
          }
          *T.counter = v;
          next = T.body;
          ScriptCheckStop();
          break;
        }
        OperationScaned& w = ops[T.head];
        if (T.counter)
          *T.counter = int32_t(uint32_t(*T.counter) + uint32_t(w.step));
        else
          f->AffectationAddIntN2(float(w.step), w.tree);
        if (f->EvalueOpTreeBoolean(w.tree_target)) {
          next = T.body;
          ScriptCheckStop();
        } else {
          fdepth--;
        }
        break;
      }
      case TYPE_SWITCH: {
        int v = f->IntNodeRecursEvalueSymbolicExpression(op.tree);
        // Cases and the end of a switch nested in this one belong to it.
        int depth = 0, i = pc + 1;
        for (; i < nops; i++) {
          int k = ops[i].kind;
          // A run of code (a joined switch among them) holds no case of this one.
          if (k == TYPE_OPGENERATED && ops[i].jump > i + 1) {
            i = ops[i].jump - 1;
            continue;
          }
          if (k == TYPE_SWITCH) {
            depth++;
          } else if (k == TYPE_ENDSWITCH) {
            if (depth == 0) break;
            depth--;
          } else if (k == TYPE_CASE && depth == 0 && f->IntNodeRecursEvalueSymbolicExpression(ops[i].tree) == v) {
            break;
          }
        }
        next = target(i + 1);
        break;
      }
      case TYPE_BREAK: {
        // The compiler names the block left (work) and where to go on (jump).
        int head = op.work;
        if (head < 0 || head >= pc || op.jump <= pc) break;
        int k = ops[head].kind;
        if (IsForHead(k) && fdepth > 0)
          fdepth--;
        else if (IsWhileHead(k) && wdepth > 0)
          wdepth--;
        else if (k != TYPE_SWITCH)
          break;
        next = target(op.jump);
        break;
      }
      default: break;  // ends of conditions and switches, cases, merged operations
    }
    if (next < 0) break;
    pc = next;
    if (std::is_same<R, int>::value && f->progress)
      reinterpret_cast<void (*)(float)>(f->progress)(float(pc) / float(nops));
  }
  return result;
}

// Written before every operation; a program-less function writes here.
ScriptRelaxed<Fonction*> no_program_running{nullptr};

// Every variable of f back to its initial value, as a run starts.
inline void ResetVariables(Fonction* f) {
  if (Variable* vars = f->vars) {
    for (int i = 0, n = f->nvars; i < n; i++) {
      vars[i].ival = vars[i].ival0;
      vars[i].fval = vars[i].fval0;
    }
  }
}

// The program's open, loop and close functions, which start the run records anew.
inline bool IsMainFunction(const Fonction* f, const Program* program) {
  return program && (f == program->open || f == program->loop || f == program->close);
}

// Sums, differences, products and quotients of direct operands: nothing in
// such a tree fails, calls or reads the run records.
bool PlainArithmetic(const OpNode* n, int depth) {
  if (!n) return true;
  if (n->intPtr || n->floatPtr) return true;
  if (depth > 64 || n->kind < NODE_ADD || n->kind > NODE_DIV) return false;
  return PlainArithmetic(n->left, depth + 1) && PlainArithmetic(n->right, depth + 1) &&
         PlainArithmetic(n->sub, depth + 1);
}

inline bool PlainTree(OpNode* tree) {
  uint8_t known = __atomic_load_n(&tree->plain, __ATOMIC_RELAXED);
  if (__builtin_expect(!known, 0)) {
    known = PlainArithmetic(tree, 0) ? 1 : 2;
    __atomic_store_n(&tree->plain, known, __ATOMIC_RELAXED);
  }
  return known == 1;
}

// The run facts of f as its first run finds them.
uint8_t RunFactsOf(Fonction* f, OperationScaned& first) {
  uint8_t facts = SCRIPT_FACTS_FOUND;
  const int nops = f->nops;
  if (!f->builtin && !IsMainFunction(f, f->program)) {
    facts |= SCRIPT_FACT_ORDINARY;
    if (nops == 1 && first.kind == TYPE_RETOUR && first.tree && PlainTree(first.tree) &&
        (!f->class_values || f->nclasses <= 0))
      facts |= SCRIPT_FACT_PLAIN_RETURN;
  }
  const int k = first.kind;
  const int j = first.jump;
  if (nops >= 3 && (k == TYPE_CONDITION || k == TYPE_CONDITIONQ || k == TYPE_CONDITIONQF || k == TYPE_CONDITIONCODE) &&
      f->ops[1].kind == TYPE_RETOUR && j >= 2 && j < nops && f->ops[j].kind == TYPE_RETOUR)
    facts |= SCRIPT_FACT_GUARDED;
  const OpNode* t = first.tree;
  if (k == TYPE_CONDITIONQ && t && t->kind >= kEq && t->kind <= kNe && t->left && t->right && t->left->intPtr &&
      t->right->intPtr)
    facts |= SCRIPT_FACT_INT_TEST;
  if ((facts & SCRIPT_FACT_ORDINARY) && (facts & SCRIPT_FACT_GUARDED) && (facts & SCRIPT_FACT_INT_TEST) &&
      f->ops[1].tree && PlainTree(f->ops[1].tree) && f->ops[j].tree && PlainTree(f->ops[j].tree) &&
      (!f->class_values || f->nclasses <= 0))
    facts |= SCRIPT_FACT_PLAIN_GUARD;
  return facts;
}

// The run facts of f, kept on its first operation.
__attribute__((noinline)) uint8_t FindRunFacts(Fonction* f, OperationScaned& first) {
  const uint8_t facts = RunFactsOf(f, first);
  __atomic_store_n(&first.run_facts, facts, __ATOMIC_RELAXED);
  return facts;
}

// Whether a float run of f with facts takes RunPlainReturn or RunPlainGuarded.
inline bool PlainFastPath(const Fonction* f, uint8_t facts) {
  if (f->nops == 1) return f->ops[0].kind == TYPE_RETOUR && (facts & SCRIPT_FACT_PLAIN_RETURN);
  return (facts & SCRIPT_FACT_GUARDED) && (facts & SCRIPT_FACT_PLAIN_GUARD);
}

// A condition, then the return after it or the one it jumps to: the walk's
// two steps.
template <class R>
inline R GuardedReturn(Fonction* f, ScriptRelaxed<Fonction*>& running, uint8_t facts) {
  OperationScaned* const ops = f->ops;
  if (__builtin_expect(SCRIPT_RUNTIME_ERROR != nullptr, 0)) {
    StopOnError(f->name, 0);
    return 0;
  }
  OperationScaned& cond = ops[0];
  SCRIPT_RUNTIME_ERROR_LINE = cond.line;
  running = f;
  function_in_execution = f;
  const bool pass = facts & SCRIPT_FACT_INT_TEST        ? IntTest(cond.tree)
                    : cond.kind == TYPE_CONDITIONQ     ? CompareQ(f, cond.tree)
                    : cond.kind == TYPE_CONDITIONQF    ? f->EvalueOpTreeBooleanQuickF(cond.tree)
                    : cond.kind == TYPE_CONDITIONCODE ? RunCode(f, cond) != 0
                                                       : f->EvalueOpTreeBoolean(cond.tree);
  const int pc = pass ? 1 : cond.jump;
  if (__builtin_expect(SCRIPT_RUNTIME_ERROR != nullptr, 0)) {
    StopOnError(f->name, pc);
    return 0;
  }
  const OperationScaned& ret = ops[pc];
  SCRIPT_RUNTIME_ERROR_LINE = ret.line;
  running = f;
  function_in_execution = f;
  return Evaluate<R>(f, ret.tree);
}

enum { kWalk, kReturn, kGuarded };

// A run: the records of the entered function around the walk, around the
// one step of a function that only returns a value, or around the two of a
// guarded return.
template <class R, int kShape>
__attribute__((noinline)) R Run(Fonction* f, void* block, uint8_t facts) {
  ScriptInstallRunHooks();
  const char* const name = f->name;
  SCRIPT_RUNTIME_ERROR_FN_CALLED = name;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  Program* program = f->program;
  bool main_function = false;
  if (!(facts & SCRIPT_FACT_ORDINARY)) {
    if (__builtin_expect(f->builtin != 0, 0)) return Builtin<R>(f, f->params);
    // Only an outermost start is a new run: a main function run from inside
    // another run (a built-in running a function by name) keeps the error
    // pending in the caller's operation.
    main_function = nested_runs == 0 && IsMainFunction(f, program);
    if (__builtin_expect(main_function, 0)) SCRIPT_RUNTIME_ERROR = nullptr;
  }
  const int depth = nested_runs;
  if (__builtin_expect(f->compile_stopped || depth >= SCRIPT_MAX_NESTED_RUNS || ScriptInterruptPending(), 0)) {
    if (f->compile_stopped || depth >= SCRIPT_MAX_NESTED_RUNS) {
      ScriptRuntimeError(f->compile_stopped ? kNotCompiled : kTooDeep);
      return 0;
    }
    // A stop: the run reports it before its first operation.
    ScriptInterrupted();
  }
  nested_runs = depth + 1;
  if (depth == 0) ScriptOuterRun(true);
  if (program) program->call_depth = main_function ? 0 : program->call_depth + 1;
  const char* saved_fn = SCRIPT_RUNTIME_ERROR_FN_PREV;
  int saved_line = SCRIPT_RUNTIME_ERROR_LINE_PREV;
  SCRIPT_RUNTIME_ERROR_FN_PREV = name;
  SCRIPT_RUNTIME_ERROR_LINE_PREV = SCRIPT_RUNTIME_ERROR_LINE;
  if (block) ClassCells(f, block, true);
  void* outer_block = loaded_block;
  loaded_block = block;
  f->class_block = block;
  ResetVariables(f);
  ScriptRelaxed<Fonction*>& running = program ? program->running : no_program_running;
  Fonction* const outer_running = running;
  Fonction* const outer = function_in_execution;
  R result;
  if (kShape == kReturn && !SCRIPT_RUNTIME_ERROR) {
    // The walk's one step.
    const OperationScaned& op = f->ops[0];
    SCRIPT_RUNTIME_ERROR_LINE = op.line;
    running = f;
    function_in_execution = f;
    result = Evaluate<R>(f, op.tree);
  } else if (kShape == kReturn) {
    StopOnError(name, 0);
    result = 0;
  } else if (kShape == kGuarded) {
    result = GuardedReturn<R>(f, running, facts);
  } else {
    result = Walk<R>(f, block, running);
  }
  nested_runs = depth;
  if (depth == 0) ScriptOuterRun(false);
  // A nested run hands the records back to its caller, unless it stopped on
  // an error: the report names the function that raised it.
  if (depth > 0 && !SCRIPT_RUNTIME_ERROR) {
    running = outer_running;
    function_in_execution = outer;
  }
  if (program) program->call_depth--;
  SCRIPT_RUNTIME_ERROR_FN_PREV = saved_fn;
  SCRIPT_RUNTIME_ERROR_LINE_PREV = saved_line;
  if (block) ClassCells(f, block, false);
  loaded_block = outer_block;
  return result;
}

template <class R>
inline R PlainValue(Fonction* f, OpNode* tree);
template <>
inline int PlainValue<int>(Fonction* f, OpNode* tree) {
  return Evaluate<int>(f, tree);
}
template <>
inline float PlainValue<float>(Fonction* f, OpNode* tree) {
  if (tree->intPtr) return float(*tree->intPtr);
  if (tree->floatPtr) return *tree->floatPtr;
  return ScriptPlainFloat(f, tree);
}

// Whether a plain run must go the run's whole way: an error pending, the
// nesting full, an interrupt, or the function stopped.
inline bool PlainRunRefused(Fonction* f) {
  return __builtin_expect(
      f->compile_stopped || SCRIPT_RUNTIME_ERROR || nested_runs >= SCRIPT_MAX_NESTED_RUNS || ScriptInterruptPending(),
      0);
}

// The records of a run of f that outlast it, then f's variables reset.
inline void StartPlainRun(Fonction* f, void* block) {
  ScriptInstallRunHooks();
  SCRIPT_RUNTIME_ERROR_FN_CALLED = f->name;
  SCRIPT_RUNTIME_ERROR_BOUNDS = 0;
  f->class_block = block;
  ResetVariables(f);
}

// op's value as f's run gives it. Called from a run, the caller's records
// come back, so that a built-in the caller calls next sees its caller.
template <class R>
inline R PlainRunValue(Fonction* f, const OperationScaned& op) {
  SCRIPT_RUNTIME_ERROR_LINE = op.line;
  Program* program = f->program;
  ScriptRelaxed<Fonction*>& running = program ? program->running : no_program_running;
  if (nested_runs == 0) {
    running = f;
    function_in_execution = f;
    return PlainValue<R>(f, op.tree);
  }
  Fonction* const outer_running = running;
  Fonction* const outer = function_in_execution;
  running = f;
  function_in_execution = f;
  const R result = PlainValue<R>(f, op.tree);
  running = outer_running;
  function_in_execution = outer;
  return result;
}

// A function whose run facts show a return of plain arithmetic, when no error
// is pending: the evaluation cannot see the records a run sets and restores,
// so only those that outlast it are written. Otherwise the run's one step.
template <class R>
__attribute__((noinline)) R RunPlainReturn(Fonction* f, void* block) {
  if (PlainRunRefused(f))
    return Run<R, kReturn>(f, block, SCRIPT_FACTS_FOUND | SCRIPT_FACT_ORDINARY | SCRIPT_FACT_PLAIN_RETURN);
  StartPlainRun(f, block);
  return PlainRunValue<R>(f, f->ops[0]);
}

// A guarded return whose facts show an int test and plain arithmetic on
// both sides, when no error is pending: as for RunPlainReturn, neither the
// test nor the evaluation can see the records a run sets and restores.
// Otherwise the run's two steps.
template <class R>
__attribute__((noinline)) R RunPlainGuarded(Fonction* f, void* block, uint8_t facts) {
  if (PlainRunRefused(f)) return Run<R, kGuarded>(f, block, facts);
  StartPlainRun(f, block);
  const OperationScaned& cond = f->ops[0];
  return PlainRunValue<R>(f, f->ops[IntTest(cond.tree) ? 1 : cond.jump]);
}

template <class R>
R RunFinding(Fonction* f, void* block);

template <class R>
inline R Run(Fonction* f, void* block) {
  OperationScaned* ops = f->ops;
  if (__builtin_expect(!ops || f->nops <= 0, 0)) return Run<R, kWalk>(f, block, 0);
  const uint8_t facts = __atomic_load_n(&ops[0].run_facts, __ATOMIC_RELAXED);
  if (__builtin_expect(!facts, 0)) return RunFinding<R>(f, block);
  if (f->nops == 1 && ops[0].kind == TYPE_RETOUR)
    return facts & SCRIPT_FACT_PLAIN_RETURN ? RunPlainReturn<R>(f, block) : Run<R, kReturn>(f, block, facts);
  // The walk reports its progress after each step of an int run.
  if ((facts & SCRIPT_FACT_GUARDED) && !(std::is_same<R, int>::value && f->progress))
    return facts & SCRIPT_FACT_PLAIN_GUARD ? RunPlainGuarded<R>(f, block, facts) : Run<R, kGuarded>(f, block, facts);
  return Run<R, kWalk>(f, block, facts);
}

// The first run of an operation list finds its facts.
template <class R>
__attribute__((noinline)) R RunFinding(Fonction* f, void* block) {
  FindRunFacts(f, f->ops[0]);
  return Run<R>(f, block);
}

}  // namespace

void ScriptInstallRunHooks() {
  // Once: a host or test that sets its own hook afterwards keeps it.
  static std::atomic<bool> installed{false};
  if (installed.load(std::memory_order_relaxed) || installed.exchange(true)) return;
  ScriptTextCall = TextCall;
  ScriptTextFloatCall = TextFloatCall;
}

float ScriptRunBuiltinFloat(Fonction* f, Variable* params) { return RunBuiltin<float>(f, params); }

int ScriptRunBuiltinInt(Fonction* f, Variable* params) { return RunBuiltin<int>(f, params); }

float ScriptRunPlainFloat(Fonction* f, void* block) { return RunPlainReturn<float>(f, block); }

int ScriptRunPlainInt(Fonction* f, void* block) { return RunPlainReturn<int>(f, block); }

bool ScriptPlainCallee(Fonction* f) {
  if (!f || f->builtin || !f->ops || f->nops <= 0 || !f->program || IsMainFunction(f, f->program)) return false;
  return PlainFastPath(f, RunFactsOf(f, f->ops[0]));
}

bool ScriptPlainRunRecords(Fonction* f, void* block) {
  OperationScaned* const ops = f->ops;
  if (!ops || f->nops <= 0 || !PlainFastPath(f, __atomic_load_n(&ops[0].run_facts, __ATOMIC_RELAXED)) ||
      nested_runs <= 0 || PlainRunRefused(f))
    return false;
  // What RunPlainReturn and RunPlainGuarded leave once their caller's
  // records are back.
  StartPlainRun(f, block);
  const OperationScaned& cond = ops[0];
  SCRIPT_RUNTIME_ERROR_LINE = f->nops == 1 ? cond.line : ops[IntTest(cond.tree) ? 1 : cond.jump].line;
  return true;
}

int Fonction::intExecute(void* block, const char*) { return ::Run<int>(this, block); }

int Fonction::Execute(void* block, const char* text) { return intExecute(block, text); }

float Fonction::floatExecute(void* block, const char*) { return ::Run<float>(this, block); }
