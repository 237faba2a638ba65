// Call statements of the script compiler: the call text encoded as
// "F" and two position bytes with its arguments, and the call node with its
// argument chain that tree-walk runs bind from.
#include <stdio.h>   // Required for: snprintf()
#include <string.h>  // Required for: strchr(), memcpy(), strdup()

#include "script/bytecode.h"
#include "script/compiler.h"
#include "script/expression.h"
#include "script/generic.h"
#include "script/native.h"
#include "script/program.h"
#include "script/scriptlog.h"

namespace {

// A method text ("H" form) outside quoted literals.
bool HoldsMethod(const char* s) {
  for (int i = 0; s[i]; i++) {
    if (s[i] == '"') {
      while (s[++i] && s[i] != '"')
        if (s[i] == '\\' && s[i + 1]) i++;
      if (!s[i]) return false;
    } else if (IsTCode(s[i]) && s[i + 1]) {
      i++;
    } else if (s[i] == 'H') {
      // A texture read (Peek) is a value; other methods are statements.
      if ((unsigned char)s[i + 1] != 129) return true;
      i++;
    }
  }
  return false;
}

}  // namespace

void Fonction::CompileCall(int k) {
  OperationScaned& op = ops[k];
  op.owner = this;
  op.jump = k + 1;
  if (!op.op2 || !op.op2[0]) return;
  rs_str_clean_gui(op.op2);
  char source[LINE_CAPACITY];
  ScriptCopyText(source, sizeof source, op.op2);
  char fn_name[LINE_CAPACITY];
  ScriptCopyText(fn_name, sizeof fn_name, op.op2);
  if (char* open = strchr(fn_name, '(')) *open = 0;
  // Two built-ins may share a name: the argument count picks the entry.
  const char* inside_call = rs_str_parentheses_return_str2(op.op2);
  int v = QuelleFonctionCall(fn_name, ScriptArgumentCount(inside_call));
  int x = v < 0 ? QuelleCharPtrFonction(fn_name) : -1;
  if (x >= 0) {
    // An intrinsic: "X", its number + 128 and the compiled arguments; the
    // walk runs its tree.
    char args[RS_SCRATCH_TEXT] = "";
    const char* open = strchr(op.op2, '(');
    const char* close = strrchr(op.op2, ')');
    if (open && close > open) snprintf(args, sizeof args, "%.*s", int(close - open - 1), open + 1);
    const char* code = CompileParametresX(0, args);
    char text[RS_SCRATCH_TEXT + 8];
    int n = snprintf(text, sizeof text, "X%c(%s)", char(x + 128), code ? code : "");
    FreeOpNode(op.tree);
    op.tree = nullptr;
    if (n > LINE_CAPACITY - 1) {
      AddDebug("expression too long...", source);
      compile_stopped = 1;
      op.op2[0] = 0;
      return;
    }
    memcpy(op.op2, text, size_t(n) + 1);
    op.tree = NodeRecursEvalueSymbolicExpression(op.op2, 0, n);
    if (!op.tree) op.op2[0] = 0;  // reported: the walk finds nothing to run
    if (program && program->compile_mode == SCRIPT_COMPILE_BYTECODE) ByteCodeCall(this, k, nullptr);
    return;
  }
  // An object method: a method text (or a vector initialisation).
  if (v < 0 && strchr(fn_name, '.') && ScriptCompileMethod(this, k)) return;
  if (v < 0) {
    // A method the object does not have refuses the function. Other names
    // are unknown; the statement does nothing.
    AddDebug(kScriptUnknownUse, source);
    if (strchr(fn_name, '.')) compile_stopped = 1;
    op.op2[0] = 0;
    return;
  }
  Fonction* callee = list_head;
  for (int i = 0; callee && i < v; i++) callee = callee->next;
  if (!callee) return;
  char args[RS_SCRATCH_TEXT] = "";
  if (const char* inside = rs_str_parentheses_return_str2(op.op2)) ScriptCopyText(args, sizeof args, inside);
  has_intrinsic = 0;
  const char* code = args[0] ? (callee->variadic ? CompileParametresArgs(0, args) : CompileParametres(v, args)) : "";
  char compiled[RS_SCRATCH_TEXT];
  ScriptCopyText(compiled, sizeof compiled, code ? code : "");
  char text[RS_SCRATCH_TEXT + 8];
  int n = snprintf(text, sizeof text, "F%c%c(%s)", char(v / 127 + 128), char(v % 127 + 128), compiled);
  if (HoldsMethod(compiled) || n > LINE_CAPACITY - 1) {
    AddDebug(n > LINE_CAPACITY - 1 ? "expression too long..." : kScriptUnknownUse, source);
    compile_stopped = 1;
    op.op2[0] = 0;
    return;
  }
  memcpy(op.op2, text, size_t(n) + 1);
  OpNode* node = new OpNode();
  node->kind = NODE_CALL;
  node->index = v;
  FreeOpNode(op.tree);
  op.tree = node;
  if (callee->parallel) {
    op.kind = TYPE_RUNNABLE;
    return;
  }
  if (callee == this && recursive) {
    op.kind = TYPE_ACTIONREC;
    node->kind = NODE_CALL_SELF;
  }
  // A variable list is bound on the first run, from the argument text kept here.
  if (callee->variadic && compiled[0]) node->text = strdup(compiled);
  if (!callee->variadic && compiled[0]) node->sub = RSScript::CompileNodeParamsFonctions(this, callee, compiled);
  if (program && program->compile_mode == SCRIPT_COMPILE_BYTECODE) ByteCodeCall(this, k, callee);
  if (program && program->compile_mode == SCRIPT_COMPILE_NATIVE) NativeCall(this, k, callee);
}
