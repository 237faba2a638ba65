// Compile side of the script executors: the optimiser as a plain function,
// the float call hook of the float text evaluator, the assignment executors
// and their table, and the compile-time tests the driver shares with the call
// compiler.
#pragma once

class Fonction;
struct OpNode;
struct OperationScaned;

// The optimiser for ScriptTreeOptimiser (Compile installs it).
void ScriptOptimiseTree(Fonction* fn, OpNode* tree);

// Whether generated code could bind each argument of a call of callee.
bool ScriptCallCompilable(Fonction* caller, Fonction* callee, OpNode* list);

// The float text evaluator's call of a script or built-in function with its
// encoded argument text. The default hands the call to ScriptTextCall and
// reads its int; the run side installs the float run.
typedef float (*TextFloatCallHook)(Fonction* caller, Fonction* callee, const char* args);
extern TextFloatCallHook ScriptTextFloatCall;

// The absolute value the optimiser attaches to abs.
float f_absolute(float x);

// Assignment executors of tree-walk runs, entries 0 to 16: int, float and
// other targets; =, +=, -= from the value tree; 9 structure stores (the
// same in every compile mode); 10 a string allocation; ++ and --.
typedef void (*ScriptExecutor)(OperationScaned* op);
enum { SCRIPT_TREE_EXECUTORS = 17 };
extern ScriptExecutor const array_fnops_tree[SCRIPT_TREE_EXECUTORS];
// The executor of an operation refused at compile time: it does nothing.
void noneOp(OperationScaned* op);

// Compile messages.
extern const char kScriptTooManyLoops[];   // "too many nested loops..."
extern const char kScriptUnknownUse[];     // "unknown use of function..."
