// Run side of the script executors: the run-time error globals beside the
// pending message, argument passing into a callee's parameter records, and the
// hooks through which a tree-walk run reaches operations that other compile
// modes and built-in families provide.
#pragma once

#include <stdint.h>

#include "foundation/text.h"  // Required for: TEXT_CONSTINIT

class Fonction;
struct OpNode;
struct Variable;
struct OperationScaned;

// Source line of the operation being executed; the name and line saved around
// each run (the caller's, while a callee runs); the function whose operation
// is executing. Per thread, like the pending message.
extern thread_local TEXT_CONSTINIT int SCRIPT_RUNTIME_ERROR_LINE;
extern thread_local TEXT_CONSTINIT const char* SCRIPT_RUNTIME_ERROR_FN_PREV;
extern thread_local TEXT_CONSTINIT int SCRIPT_RUNTIME_ERROR_LINE_PREV;
// The caller's line saved by a bounds or pointer fault raised while a script
// function was entered (-1 until then); the script editor marks it.
extern int SCRIPT_RUNTIME_ERROR_LINE_PREV_BOUNDS;
extern thread_local TEXT_CONSTINIT Fonction* function_in_execution;

// Null data behind an array, text or structure access: "Pointer is invalid."
// unless an error is pending, and the bounds flag.
void PTRFAULT();
// Saves the caller's line for a fault raised while a script function was entered.
void SaveFaultLine();

// The function a call node's index names in the caller's function table (the
// program's list when the table is not set), or null.
Fonction* ScriptCallee(Fonction* caller, int index);

// Every run installs the text evaluator's call hook (a script or built-in
// function called from encoded text: arguments by the text form, strings
// copied back); idempotent.
void ScriptInstallRunHooks();

// Nested script runs on one thread are refused past this depth (a function
// calling itself is refused past MAX_RECURSION saved frames).
enum { SCRIPT_MAX_NESTED_RUNS = 512 };

// Tree form: fills the callee's parameters from an argument chain (values in
// float arithmetic, strings and structures by reference). Recursive form: the
// caller is the callee, its frame pushed; every argument is read before any
// parameter changes. Hand-back: a string the callee made for a caller's
// variable without text goes to that variable; no parameter keeps a text.
// Whether a tree's float evaluation divides two ints (a division by zero of
// such a tree gives 999999).
bool IsIntTree(const OpNode* n);
// The float value of an operator over sums, differences, products and
// quotients of operands with direct addresses, by the tree evaluation's steps.
float ScriptPlainFloat(Fonction* f, OpNode* n);
// What floatExecute and intExecute do for a function whose run facts show one
// return of plain arithmetic.
float ScriptRunPlainFloat(Fonction* f, void* block);
int ScriptRunPlainInt(Fonction* f, void* block);
// Whether a float run of the script function f, as compiled, takes the walk's
// path of one return of plain arithmetic or of a guarded pair of them.
bool ScriptPlainCallee(Fonction* f);
// When a float run of f would now take that path: the records it leaves
// (f given block) written, true; else nothing written, false.
bool ScriptPlainRunRecords(Fonction* f, void* block);
void AffecteValeursParametresFonctionTree(Fonction* caller, Fonction* callee, OpNode* args);
void AffecteValeursParametresFonctionTreeREC(Fonction* caller, Fonction* callee, OpNode* args);
void AffecteValeursParametresFonctionTreeReturn(Fonction* caller, Fonction* callee, OpNode* args);
// The same two over the given records of the callee's parameters.
void AffecteValeursParametresFonctionTree(Fonction* caller, Fonction* callee, OpNode* args, Variable* params);
void AffecteValeursParametresFonctionTreeReturn(Fonction* caller, Fonction* callee, OpNode* args, Variable* params);
// A built-in run with the given argument records, as its stub's run does it.
float ScriptRunBuiltinFloat(Fonction* f, Variable* params);
int ScriptRunBuiltinInt(Fonction* f, Variable* params);
// Text form over an encoded argument text: strings are copied in (8192-byte
// buffers) and copied back into the caller's variables, within their size.
void AffecteValeursParametresFonction(Fonction* caller, Fonction* callee, const char* args);
void AffecteValeursParametresFonctionReturn(Fonction* caller, Fonction* callee, const char* args);
// The same two over the given records of the callee's parameters.
void AffecteValeursParametresFonction(Fonction* caller, Fonction* callee, const char* args, Variable* params);
void AffecteValeursParametresFonctionReturn(Fonction* caller, Fonction* callee, const char* args, Variable* params);
// Each top-level argument of the text evaluated into out[0..capacity); the
// number of arguments read.
int MethodesParametresFonction(Fonction* fn, float* out, int capacity, const char* args);
int MethodesParametresFonction2(Fonction* fn, int* out, int capacity, const char* args);

// Operations a tree-walk run hands on: method statements (a TYPE_ACTION
// without call node); parallel starts; operations
// that run generated code or byte code (their value, or their condition as
// non-zero). Each default raises "Function not compiled.".
typedef void (*RunOperationHook)(Fonction* fn, OperationScaned* op);
typedef float (*RunCodeHook)(Fonction* fn, OperationScaned* op);
extern RunOperationHook ScriptRunMethod;
extern RunOperationHook ScriptRunParallel;
extern RunCodeHook ScriptRunCode;
// A fast for loop whose body is one operation with generated code: the body
// run with the counter at v, v + step, ... while below *bound (read after each
// run), a fault finished as ScriptRunCode finishes it. 1 when the count ends,
// 0 when an error is pending after a run (the counter keeps that run's value),
// -1 with nothing run when the code may change the walk's records of the
// running operation (a call) or is not of the hook's kind. The caller sets
// those records and checks for a pending error first. Null without native code.
typedef int (*RunCodeLoopHook)(Fonction* fn, OperationScaned* op, int32_t* counter, const int32_t* bound,
                               int32_t step, int32_t v);
extern RunCodeLoopHook ScriptRunCodeLoop;
// Set by ScriptRunCode when code that holds several operations stopped on a
// fault: the index of the operation after the faulting one, where the walk
// goes on (and stops on the error); -1 otherwise.
extern thread_local int ScriptCodeResume;

// The intrinsics' text hook, the texture Peek hook and the parallel start
// hook, installed once (the compile driver calls it); each part on its own.
void ScriptInstallLibraryHooks();
void ScriptInstallTextureHooks();
void ScriptInstallParallelHooks();
