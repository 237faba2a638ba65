// Function compilation driver of the script compiler: encodes each
// operation's texts, builds and optimises its trees, rewrites conditions and
// loops into their quick forms, resolves jumps and break targets, and gives
// every assignment its executor.
#include <limits.h>  // Required for: INT_MAX
#include <malloc.h>  // Required for: malloc_usable_size()
#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: calloc(), free()
#include <string.h>  // Required for: strlen(), strcmp(), strchr(), memcpy()

#include <mutex>
#include <vector>

#include "script/bytecode.h"
#include "script/compiler.h"
#include "script/execute.h"
#include "script/exprscan.h"
#include "script/expression.h"
#include "script/generic.h"
#include "script/native.h"
#include "script/program.h"
#include "script/scriptlog.h"

const char kScriptTooManyLoops[] = "too many nested loops...";
const char kScriptUnknownUse[] = "unknown use of function...";

namespace {

const char kNotMatching[] = "if and else not matching...";
const char kTooLong[] = "expression too long...";
// Open for loops, and open while loops, a run can hold at once.
const int kMaxOpenLoops = 16;

enum { NODE_EQ = 32, NODE_NE = 37, NODE_LT = 36 };

// Replaces an operation text by a copy of text (256-byte storage, as the
// reader's): a block of that size is written over, any other replaced.
void SetText(char*& field, const char* text) {
  if (!text) text = "";
  if (field && malloc_usable_size(field) >= size_t(LINE_CAPACITY)) {
    size_t n = strnlen(text, LINE_CAPACITY - 1);
    memmove(field, text, n);
    memset(field + n, 0, LINE_CAPACITY - n);
    return;
  }
  free(field);
  field = NewString(text);
}

bool Empty(const char* t) { return !t || !t[0]; }

bool IsComparison(const OpNode* n) { return n && n->kind >= NODE_EQ && n->kind <= NODE_NE; }

// Whether an encoded text holds what tree-walk runs cannot do yet: an object
// or texture method, or a whole structure used as a value (calls' argument
// lists are left to the call compiler).
bool HoldsUnsupported(Fonction* fn, const char* s) {
  int n = int(strlen(s));
  for (int i = 0; i < n; i++) {
    char c = s[i];
    if (c == '"') {
      while (++i < n && s[i] != '"')
        if (s[i] == '\\') i++;
      continue;
    }
    if (IsTCode(c)) {
      i++;
      continue;
    }
    if (c == 'H') {
      // A texture read (Peek) is a value; other methods are statements.
      if (i + 1 < n && (unsigned char)s[i + 1] == 129) {
        i++;
        continue;
      }
      return true;
    }
    if (c == 'F' && i + 3 < n && s[i + 3] == '(') {
      int close = TopClosing(s, i + 3, n);
      if (close < 0) return false;
      i = close;
      continue;
    }
    if ((c == 'V' || c == 'P' || c == 'G') && i + 1 < n) {
      int index = (unsigned char)s[i + 1] - 128;
      Variable* table = c == 'V' ? fn->vars : c == 'G' ? fn->globals : fn->params;
      int count = c == 'V' ? fn->nvars : c == 'G' ? fn->nglobals : fn->nparams;
      i++;
      if (!table || index < 0 || index >= count || table[index].type != VAR_STRUCT) continue;
      int p = i + 1;
      if (p + 1 < n && s[p] == ':' && s[p + 1] == '(') {
        int close = TopClosing(s, p + 1, n);
        if (close < 0) return true;
        p = close + 1;
      }
      if (p >= n || (s[p] != '~' && s[p] != '@')) return true;
    }
  }
  return false;
}

// Whole signed step of a for: "++" 1, "--" -1, "+=n" n, "-=n" -n.
int ForStep(const char* t) {
  if (Empty(t) || !t[1]) return 1;
  bool minus = t[0] == '-';
  if (t[1] == t[0]) return minus ? -1 : 1;
  long long v = 0;
  for (const char* p = t + 2; *p >= '0' && *p <= '9'; p++)
    if ((v = v * 10 + (*p - '0')) > INT_MAX) v = INT_MAX;
  return int(minus ? -v : v);
}

bool IsLoopHead(int kind) { return kind == TYPE_FOR || kind == TYPE_WHILE || kind == TYPE_SWITCH; }
int EndOf(int head_kind) {
  return head_kind == TYPE_FOR ? TYPE_NEXT : head_kind == TYPE_WHILE ? TYPE_ENDWHILE : TYPE_ENDSWITCH;
}

}  // namespace

void Fonction::FreeOperationTrees() {
  for (int i = 0; i < nops && ops; i++) {
    FreeOpNode(ops[i].tree);
    FreeOpNode(ops[i].tree2);
    FreeOpNode(ops[i].tree_target);
    ops[i].tree = ops[i].tree2 = ops[i].tree_target = nullptr;
    delete ops[i].bytecode;
    delete ops[i].bytecode2;
    ops[i].bytecode = ops[i].bytecode2 = nullptr;
  }
}

void Fonction::ReplaceSizeof(char* text) {
  if (!text) return;
  int n = int(strlen(text));
  if (n < 8) return;
  char out[RS_TOKEN];
  int w = 0;
  bool quoted = false;
  for (int i = 0; i < n;) {
    if (w >= int(sizeof out) - 16) return;  // unchanged when the result would not fit
    if (text[i] == '"' && text[i + 1] != '"') quoted = !quoted;
    if (!quoted && i < n - 8 && strncmp(text + i, "sizeof(", 7) == 0) {
      const char* close = strchr(text + i + 7, ')');
      int end = close ? int(close - text) : n;
      char name[LINE_CAPACITY];
      snprintf(name, sizeof name, "%.*s", end - i - 7, text + i + 7);
      int size = 0;
      if (program) {
        for (int s = 0; s < program->nstructs; s++)
          if (program->structs[s].name && strcmp(program->structs[s].name, name) == 0 && program->structs[s].size)
            size = program->structs[s].size;
      }
      if (size == 0) {
        int l = FindVar(name);
        int ns = program ? program->nstructs : 0;
        if (l >= 0) {
          int st = vars[l].struct_type;
          size = st >= 0 && st < ns ? program->structs[st].size : 0;
        }
        int g = QuelleVariableGlobale(name);
        if (g >= 0 && globals[g].struct_type >= 0 && globals[g].struct_type < ns)
          size = program->structs[globals[g].struct_type].size;
      }
      w += snprintf(out + w, sizeof out - size_t(w), "%d", size);
      i = close ? end + 1 : n;
      continue;
    }
    out[w++] = text[i++];
  }
  if (w > LINE_CAPACITY - 1) return;
  memcpy(text, out, size_t(w));
  text[w] = 0;
}

namespace {

class Compiler {
 public:
  Compiler(Fonction* fn, bool bytecode, bool native = false)
      : f_(fn), ops_(fn->ops), n_(fn->nops), bytecode_(bytecode), native_(native) {}
  bool Blocks();
  void Operation(int k);
  void QuickForms();
  void Executors();

 private:
  void Assignment(int k);
  void Condition(int k);
  void For(int k);
  // Encodes an operation text in place; false (after a message) when it holds
  // what runs cannot do yet.
  bool Encode(int k, char*& text, bool condition);
  void Refuse(int k, const char* text);
  OpNode* Tree(const char* text) {
    return text ? f_->NodeRecursEvalueSymbolicExpression(text, 0, int(strlen(text))) : nullptr;
  }
  OpNode* ConditionTree(const char* text) {
    return text ? f_->NodeEvalueBooleanExpressionPosLen(text, 0, int(strlen(text))) : nullptr;
  }
  void Optimise(OpNode* tree, int limit) {
    f_->call_count = 0;
    f_->call_limit = limit;
    f_->OptimiseNodeRecursEvalueSymbolicExpression(0, tree);
    f_->call_limit = 1;
  }
  // Index of the operation that closes the block opened at k (depth scan), or -1.
  int Matching(int k, int open, int close);

  Fonction* f_;
  OperationScaned* ops_;
  int n_;
  bool bytecode_;
  bool native_;
  std::vector<int> end_of_;
};

bool Compiler::Blocks() {
  end_of_.assign(size_t(n_), -1);
  std::vector<int> stack;
  int fors = 0, whiles = 0;
  for (int k = 0; k < n_; k++) {
    int kind = ops_[k].kind;
    if (IsLoopHead(kind)) {
      stack.push_back(k);
      fors += kind == TYPE_FOR;
      whiles += kind == TYPE_WHILE;
      if (fors > kMaxOpenLoops || whiles > kMaxOpenLoops) {
        SetLineDebug(ops_[k].line);
        AddDebug(kScriptTooManyLoops, f_->name ? f_->name : "");
        return false;
      }
    } else if ((kind == TYPE_NEXT || kind == TYPE_ENDWHILE || kind == TYPE_ENDSWITCH) && !stack.empty() &&
               EndOf(ops_[stack.back()].kind) == kind) {
      int head = stack.back();
      stack.pop_back();
      end_of_[size_t(head)] = k;
      fors -= kind == TYPE_NEXT;
      whiles -= kind == TYPE_ENDWHILE;
    } else if (kind == TYPE_BREAK) {
      // Resolved below once every block's end is known.
      ops_[k].work = stack.empty() ? -1 : stack.back();
    }
  }
  for (int k = 0; k < n_; k++) {
    if (ops_[k].kind != TYPE_BREAK) continue;
    int head = ops_[k].work;
    int end = head >= 0 ? end_of_[size_t(head)] : -1;
    if (end < 0) ops_[k].work = -1;
    ops_[k].jump = end >= 0 ? end + 1 : k + 1;
  }
  return true;
}

int Compiler::Matching(int k, int open, int close) {
  int depth = 1;
  for (int i = k + 1; i < n_; i++) {
    int kind = ops_[i].kind;
    if (kind == open) depth++;
    else if (kind == close && --depth == 0) return i;
  }
  return -1;
}

void Compiler::Refuse(int k, const char* text) {
  // The function must not run with a part missing.
  AddDebug(kScriptUnknownUse, text);
  f_->compile_stopped = 1;
  OperationScaned& op = ops_[k];
  FreeOpNode(op.tree);
  FreeOpNode(op.tree_target);
  FreeOpNode(op.tree2);
  op.tree = op.tree_target = op.tree2 = nullptr;
  op.exec = noneOp;
  if (op.op2 && op.kind != TYPE_OPERATION) op.op2[0] = 0;  // a walk finds nothing to run
}

bool Compiler::Encode(int k, char*& text, bool condition) {
  if (Empty(text)) return true;
  char source[LINE_CAPACITY];
  ScriptCopyText(source, sizeof source, text);
  f_->has_intrinsic = 0;
  const char* code = condition ? f_->RecursCompileBooleanExpression(text) : f_->RecursCompileSymbolicExpression(text);
  // A condition whose "&" or "|" is no logical operator (a structure's dot
  // product, a single "&") has no encoding: refused, not run as false.
  bool unsplit = condition && !code;
  SetText(text, code);
  if (unsplit || HoldsUnsupported(f_, text)) {
    Refuse(k, source);
    return false;
  }
  return true;
}

void Compiler::Assignment(int k) {
  OperationScaned& op = ops_[k];
  op.is_generic = 0;
  op.jump = k + 1;
  op.code = nullptr;
  const char* o = op.op2 ? op.op2 : "";
  // A whole string takes a new buffer of the size in the parentheses.
  if (!Empty(op.op1) && !strchr(op.op1, '[') && strcmp(o, "=") == 0) {
    int l = f_->QuelleVariable(op.op1), p = f_->QuelParametre(op.op1), g = f_->QuelleVariableGlobale(op.op1);
    if ((l >= 0 && f_->vars[l].type == VAR_STRING) || (p >= 0 && f_->params[p].type == VAR_STRING) ||
        (g >= 0 && f_->globals[g].type == VAR_STRING)) {
      char size[LINE_CAPACITY] = "";
      if (const char* inside = op.op3 ? f_->rs_str_parentheses_return_str2(op.op3) : nullptr)
        ScriptCopyText(size, sizeof size, inside);
      if (!Encode(k, op.op1, false)) return;
      char* size_code = NewString(size);
      bool ok = Encode(k, size_code, false);
      char text[LINE_CAPACITY * 2];
      snprintf(text, sizeof text, "malloc(%s)", size_code);
      free(size_code);
      if (!ok) return;
      if (Empty(size) || strlen(text) > LINE_CAPACITY - 1) text[0] = 0;
      SetText(op.op3, text);
      op.exec_index = 10;
      return;
    }
  }
  // A structure side sends the assignment to the structure value path.
  if (ScriptGenericAssignment(f_, k)) return;
  // ++ and -- are += 1 and -= 1; *= and /= become a plain store of the product.
  if (strcmp(o, "++") == 0 || strcmp(o, "--") == 0) {
    SetText(op.op2, o[0] == '+' ? "+=" : "-=");
    SetText(op.op3, "1");
  } else if (strcmp(o, "*=") == 0 || strcmp(o, "/=") == 0) {
    char text[LINE_CAPACITY * 3];
    // A side already in parentheses is not wrapped again.
    auto wrapped = [](const char* t) {
      int start = 0, len = int(strlen(t));
      return RSScript::Evictprth(t, &start, &len) && len == int(strlen(t)) - 2;
    };
    const char* l = op.op1 ? op.op1 : "";
    const char* r = op.op3 ? op.op3 : "";
    snprintf(text, sizeof text, "%s%s%s%c%s%s%s", wrapped(l) ? "" : "(", l, wrapped(l) ? "" : ")", o[0], wrapped(r) ? "" : "(",
             r, wrapped(r) ? "" : ")");
    if (strlen(text) > LINE_CAPACITY - 1) {
      AddDebug(kTooLong, op.op1 ? op.op1 : "");
      op.exec = noneOp;
      return;
    }
    SetText(op.op2, "=");
    SetText(op.op3, text);
  }
  if (!Encode(k, op.op1, false) || !Encode(k, op.op3, false)) return;
  op.tree_target = Tree(op.op1);
  f_->gen_kind = -1;
  f_->reg_form_ok = 1;
  f_->has_struct_text_target = f_->has_tree_target = 0;
  Optimise(op.tree_target, 2);
  const int target_class = f_->gen_kind;
  OpNode* t = op.tree_target;
  if (f_->has_struct_text_target) op.kind = TYPE_OPERATIONCHST;
  else if (f_->has_tree_target) op.kind = TYPE_OPERATIONTABST;
  else if (t) {
    int kind = t->kind;
    f_->int_result = t->intPtr ? 1 : t->floatPtr ? 0 :
        (kind >= NODE_INT_ARRAY_LOCAL && kind <= NODE_INT_ARRAY_PARAM) || kind == NODE_CHAR_LOCAL ||
        kind == NODE_CHAR_GLOBAL || kind == NODE_STRING_PARAM || kind == NODE_FIELD_INT_GLOBAL || kind == NODE_FIELD_INT_LOCAL;
  }
  f_->reg_form_ok = 1;
  if (Empty(op.op3)) return;
  op.tree = Tree(op.op3);
  f_->gen_kind = 1;
  Optimise(op.tree, 2);
  if (f_->has_struct_text_target) op.kind = TYPE_OPERATIONCHST;
  else if (f_->has_tree_target) op.kind = TYPE_OPERATIONTABST;
  else if (bytecode_) ByteCodeAssignment(f_, k, target_class, f_->gen_kind);
  else if (native_) NativeAssignment(f_, k, target_class, f_->gen_kind);
}

void Compiler::Condition(int k) {
  OperationScaned& op = ops_[k];
  char source[LINE_CAPACITY];
  ScriptCopyText(source, sizeof source, op.op2 ? op.op2 : "");
  op.else_jump = -1;
  int depth = 1, i = k + 1;
  for (; i < n_; i++) {
    int kind = ops_[i].kind;
    if (kind == TYPE_CONDITION) depth++;
    else if (kind == TYPE_ELSE && depth == 1) op.else_jump = i + 1;
    else if (kind == TYPE_FINCONDITION && --depth == 0) break;
  }
  if (i < n_) op.jump = op.else_jump != -1 ? op.else_jump : i + 1;
  if (!Encode(k, op.op2, true)) return;
  op.tree = ConditionTree(op.op2);
  f_->gen_kind = 1;
  f_->reg_form_ok = 1;
  f_->has_struct_text_target = 0;
  Optimise(op.tree, 0);
  if (i >= n_) AddDebug(kNotMatching, source);
  else if (bytecode_) ByteCodeCondition(f_, k, f_->gen_kind, f_->call_count);
  else if (native_) NativeCondition(f_, k, f_->gen_kind, f_->call_count);
}

void Compiler::For(int k) {
  OperationScaned& op = ops_[k];
  op.step = ForStep(op.op1);
  int end = end_of_[size_t(k)];
  if (end >= 0) op.jump = end + 1;
  if (!Encode(k, op.op4, true) || !Encode(k, op.op3, false) || !Encode(k, op.op2, false)) return;
  op.tree = Tree(op.op2);
  Optimise(op.tree, 1);
  op.tree2 = Tree(op.op3);
  Optimise(op.tree2, 1);
  op.tree_target = ConditionTree(op.op4);
  Optimise(op.tree_target, 1);
  if (end < 0) return;
  // The fast forms compare the counter itself with an int bound.
  const OpNode* var = op.tree;
  const OpNode* cond = op.tree_target;
  if (!var || !var->intPtr || !cond || cond->kind != NODE_LT || !cond->left || cond->left->intPtr != var->intPtr ||
      !cond->right || !cond->right->intPtr)
    return;
  bool fixed = op.tree2 && op.tree2->kind == NODE_INT_LITERAL;
  op.kind = fixed ? TYPE_FORFASTFIXED : TYPE_FORFAST;
  ops_[end].kind = fixed ? TYPE_NEXTFASTFIXED : TYPE_NEXTFAST;
}

void Compiler::Operation(int k) {
  OperationScaned& op = ops_[k];
  op.owner = f_;
  switch (op.kind) {
    case TYPE_OPERATION: Assignment(k); break;
    case TYPE_CONDITION: Condition(k); break;
    case TYPE_ELSE: {
      int end = Matching(k, TYPE_CONDITION, TYPE_FINCONDITION);
      op.jump = end < 0 ? n_ : end + 1;
      break;
    }
    case TYPE_WHILE: {
      int end = end_of_[size_t(k)];
      op.jump = end < 0 ? n_ : end + 1;
      if (!Encode(k, op.op2, true)) break;
      f_->has_struct_text_target = 0;
      op.tree = ConditionTree(op.op2);
      Optimise(op.tree, 1);
      break;
    }
    case TYPE_FOR: For(k); break;
    case TYPE_RETOUR:
      if (!Encode(k, op.op3, false)) break;
      op.tree = Tree(op.op3);
      Optimise(op.tree, 1);
      break;
    case TYPE_SWITCH:
    case TYPE_CASE:
      if (!Encode(k, op.op2, false)) break;
      op.tree = Tree(op.op2);
      Optimise(op.tree, 1);
      break;
    case TYPE_NEXT:
    case TYPE_NEXTFAST:
    case TYPE_NEXTFASTFIXED:
      Encode(k, op.op2, false);
      break;
    case TYPE_ACTION: f_->CompileCall(k); break;
    default: break;
  }
}

void Compiler::QuickForms() {
  for (int k = 0; k < n_; k++) {
    OperationScaned& op = ops_[k];
    const OpNode* t = op.tree;
    if ((op.kind != TYPE_CONDITION && op.kind != TYPE_WHILE) || !IsComparison(t) || !t->left || !t->right) continue;
    bool ints = t->left->intPtr && t->right->intPtr;
    bool floats = !ints && t->left->floatPtr && t->right->floatPtr && !t->left->intPtr && !t->right->intPtr;
    if (!ints && !floats) continue;
    if (op.kind == TYPE_CONDITION) {
      op.kind = ints ? TYPE_CONDITIONQ : TYPE_CONDITIONQF;
      continue;
    }
    int end = end_of_[size_t(k)];
    op.kind = ints ? TYPE_WHILEQ : TYPE_WHILEQF;
    if (end >= 0) ops_[end].kind = ints ? TYPE_ENDWHILEQ : TYPE_ENDWHILEQF;
  }
}

void Compiler::Executors() {
  for (int k = 0; k < n_; k++) {
    OperationScaned& op = ops_[k];
    if (op.kind != TYPE_OPERATION || op.exec == noneOp) continue;
    f_->SetCodePointer(&op);
    if (op.exec == noneOp) continue;
    op.exec = bytecode_ ? ByteCodeExecutor(op.exec_index)
                        : array_fnops_tree[op.exec_index < SCRIPT_TREE_EXECUTORS ? op.exec_index : 0];
    // Value and index pieces of native code.
    if (native_ && (op.code || op.code_next)) {
      if (ScriptExecutor e = NativeOperationExecutor(&op)) op.exec = e;
    }
  }
}

}  // namespace

void Fonction::Compile() {
  if (builtin != 0) return;
  // Native code needs an x86-64 processor with SSE3; without one the
  // program runs in tree mode.
  if (program && program->compile_mode == SCRIPT_COMPILE_NATIVE && !NativeSupported()) {
    NativeLog("native code: no x86-64 processor with SSE3; compiled in tree mode");
    program->compile_mode = SCRIPT_COMPILE_TREE;
  }
  const bool bytecode = program && program->compile_mode == SCRIPT_COMPILE_BYTECODE;
  const bool native = program && program->compile_mode == SCRIPT_COMPILE_NATIVE;
  {
    // Compile threads of secondary scenes install the run hooks one at a time.
    static std::mutex install_lock;
    std::lock_guard<std::mutex> guard(install_lock);
    if (ScriptTreeOptimiser != ScriptOptimiseTree) ScriptTreeOptimiser = ScriptOptimiseTree;
    ScriptInstallLibraryHooks();
    if (bytecode) ByteCodeInstallRun();
    if (bytecode || native) NativeInstallRun();
  }
  NativeBegin(this);
  bc_last = bc_head = -666;
  compile_stopped = 0;
  InitTabStrings();
  SetFnDebug(name);
  if (!bool_temps) bool_temps = static_cast<uint8_t*>(calloc(128, 1));
  if (!int_temps) int_temps = static_cast<int32_t*>(calloc(NATIVE_INT_CELLS, sizeof(int32_t)));
  if (!float_temps) float_temps = static_cast<float*>(calloc(NATIVE_FLOAT_CELLS, sizeof(float)));
  if (!ops) return;
  for (int k = 0; k < nops; k++) ops[k].run_facts = 0;
  Compiler c(this, bytecode, native);
  if (!c.Blocks()) {
    compile_stopped = 1;
    return;
  }
  for (int k = 0; k < nops; k++) {
    OperationScaned& op = ops[k];
    SetLineDebug(op.line);
    for (char* t : {op.op1, op.op2, op.op3}) {
      if (Empty(t)) continue;
      ConvertApostrophesToNumber(t);
      ReplaceSizeof(t);
    }
    ResetTabStrings();
    c.Operation(k);
  }
  FreeTabStrings();
  c.QuickForms();
  if (native) NativeFinish(this);
  c.Executors();
  if (bytecode) ByteCodeFinish(this);
  SetFnDebug("main code");
}
