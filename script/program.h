// Script program records: Variable, UDStructure, OperationScaned, Fonction and
// Program, with their capacities, type codes and operation kinds.
#pragma once

#include <stdint.h>

#include <atomic>

#include "script/rsscript.h"
#include "script/translation.h"

struct VirtualTextFile;
struct OpNode;         // expression trees of the compiler
class ByteCodeBlock;   // byte code of the compiler
struct ScGeneric;      // structure values of expressions
class Fonction;
class Program;

// Variable type codes.
enum {
  VAR_INT = 1,
  VAR_FLOAT = 2,
  VAR_STRING = 3,
  VAR_INT_ARRAY = 4,
  VAR_FLOAT_ARRAY = 6,
  VAR_STRUCT = 7,
  VAR_HASH = 8,
};

// Built-in structure types, present in every program.
enum { STRUCT_VECTOR = 0, STRUCT_MATRIX = 1, STRUCT_PIXEL = 2, STRUCT_QUATERNION = 3, STRUCT_BUILTINS = 4 };

// Capacities.
enum {
  MAX_VARIABLES = 128,
  MAX_PARAMETERS = 16,
  MAX_OPERATIONS = 4096,
  MAX_STRUCTURES = 64,
  MAX_STRUCT_ENTRIES = 255,
  STRUCT_TABLE = 1024,
  MAX_FUNCTIONS = 4096,
  MAX_RECURSION = 256,
  // Array and structure bytes that a recursive function's locals may hold,
  // its running level and every saved one together.
  MAX_FRAME_BYTES = 64 << 20,
  MAX_BLOCKS = 31,
  PARALLEL_SLOTS = 4,
  LINE_CAPACITY = 256,
  MAX_INCLUDES = 256,
  // Largest array a declaration may make, in 4-byte elements.
  MAX_ARRAY_ELEMENTS = 1 << 24,
  // Largest text included or grown by defines during one read.
  MAX_SCRIPT_TEXT = 16 * 1024 * 1024,
};

// Operation kinds; names in types_op.
enum {
  TYPE_OPERATION = 1,
  TYPE_CONDITION = 2,
  TYPE_RETOUR = 3,
  TYPE_ACTION = 4,
  TYPE_FINCONDITION = 5,
  TYPE_FOR = 6,
  TYPE_NEXT = 7,
  TYPE_SWITCH = 8,
  TYPE_BREAK = 9,
  TYPE_CASE = 10,
  TYPE_ENDSWITCH = 11,
  TYPE_ELSE = 12,
  TYPE_WHILE = 13,
  TYPE_ENDWHILE = 14,
  TYPE_NEXTFAST = 15,
  TYPE_OPGENERATED = 16,
  TYPE_CONDITIONQ = 17,
  TYPE_CONDITIONQF = 18,
  TYPE_ENDWHILEQ = 19,
  TYPE_ENDWHILEQF = 20,
  TYPE_WHILEQ = 21,
  TYPE_WHILEQF = 22,
  TYPE_FORFAST = 23,
  TYPE_MERGED = 24,
  TYPE_CONDITIONCODE = 25,
  TYPE_ACTIONREC = 26,
  TYPE_ACTIONCODE = 27,
  TYPE_ACTIONCODEVOID = 28,
  TYPE_ACTIONCODELINK = 29,
  TYPE_OPERATIONOLD = 30,
  TYPE_FORFASTFIXED = 31,
  TYPE_NEXTFASTFIXED = 32,
  TYPE_RUNNABLE = 33,
  TYPE_VECINIT = 34,
  TYPE_OPERATIONCHST = 35,
  TYPE_OPERATIONTABST = 36,
};
extern const char* const types_op[37];

struct Variable {
  int32_t type = 0;
  int32_t struct_type = -1;
  char* name = nullptr;
  int32_t ival = 0;
  float fval = 0;
  char* text = nullptr;
  int32_t ival0 = 0;
  float fval0 = 0;
  int32_t* idata = nullptr;
  float* fdata = nullptr;
  void* init_data = nullptr;
  int32_t init_len = 0;
  int32_t size = -1;
  int32_t dim2 = 0;
  int32_t line = 0;
  uint8_t owns = 1;
  uint8_t byref = 0;
  int16_t keep_init = 0;
  // A parameter record set from a literal: its text is the compiled
  // program's own, never to be written.
  uint8_t literal = 0;

  // Frees what the record owns and leaves it reusable (size -1).
  void release();
  // The same without freeing name and init_data.
  void releaseNoName();
};

struct UDStructure {
  // The four entry tables hold STRUCT_TABLE entries each; they are allocated
  // with the first entry, so an unused type slot costs nothing.
  char* name = nullptr;
  uint8_t* types = nullptr;
  char** names = nullptr;
  int32_t nfields = 0;
  int32_t size = 0;
  int32_t* offsets = nullptr;
  int32_t* counts = nullptr;
  Program* program = nullptr;

  // Reads one definition (braced field lines) into this empty record; false
  // after a fatal message.
  bool ReadStructureFromFile(const char* type_name, VirtualTextFile* file, Program* owner);
  int GetType(const char* field) const;
  int GetPtr(const char* field) const;
  // Append an entry (the name is kept, not copied); 0 when the table is full.
  int NewData(char* field, int type, int count);
  int NewDataStruct(char* field, int struct_index, int count);
  // Frees the name, the field names and the entry tables.
  void Free();

 private:
  bool Reserve();
};

// A cell that threads may read and write at once, with no ordering: plain
// loads and stores, each whole.
template <class T>
class ScriptRelaxed {
 public:
  constexpr ScriptRelaxed(T v) : v_(v) {}
  ScriptRelaxed& operator=(T v) {
    v_.store(v, std::memory_order_relaxed);
    return *this;
  }
  operator T() const { return v_.load(std::memory_order_relaxed); }
  T operator--(int) {
    T v = *this;
    *this = v - 1;
    return v;
  }

 private:
  std::atomic<T> v_;
};

typedef void (*OperationExec)(struct OperationScaned*);

struct OperationScaned {
  uint8_t kind = 0;
  char* op1 = nullptr;
  char* op2 = nullptr;
  char* op3 = nullptr;
  char* op4 = nullptr;
  int32_t jump = 0;
  int32_t work = 0;
  OpNode* tree = nullptr;
  OpNode* tree2 = nullptr;
  OpNode* tree_target = nullptr;
  int32_t step = 0;
  uint8_t single_statement = 0;
  uint8_t exec_index = 0;
  uint8_t struct_assign = 0;
  int32_t text_len = 0;
  void* work_ptr = nullptr;
  void (*code)() = nullptr;
  void* code_next = nullptr;
  int16_t code_a = 0;
  int16_t code_b = 0;
  // Generated code of this run calls a built-in (set on a run's head).
  uint8_t code_calls = 0;
  // An if or a switch whose native code is one run: its own kind and jump
  // (joined_kind 0: none).
  uint8_t joined_kind = 0;
  int32_t joined_jump = 0;
  void* target_address = nullptr;
  OperationExec exec = nullptr;
  int32_t line = 0;
  ByteCodeBlock* bytecode = nullptr;
  ByteCodeBlock* bytecode2 = nullptr;
  // Compiler results. An if's else_jump is the index after its else (-1 when
  // none). A break's jump is the index after the end of the innermost for,
  // while or switch holding it, and its work the index of that block's head
  // (-1, and jump the next index, outside any). owner runs the operation;
  // is_generic marks a structure assignment.
  int32_t else_jump = -1;
  Fonction* owner = nullptr;
  uint8_t is_generic = 0;
  // On a function's first operation: what its runs may skip, found at its
  // first run (SCRIPT_FACT_* bits, 0 not yet; a compile finds them anew).
  uint8_t run_facts = 0;

  // Frees the four operand texts (the compiler's blocks come with it).
  void release();
};

// How a program's functions are compiled; a run follows the mode recorded
// in its program.
enum { SCRIPT_COMPILE_TREE = 0, SCRIPT_COMPILE_BYTECODE = 1, SCRIPT_COMPILE_NATIVE = 2 };

// Run facts of a function: found; neither a built-in nor a main function;
// besides, one return of plain arithmetic without class cells. Apart: a
// condition first, a return after it and one where it jumps; that condition
// a comparison of two ints with direct addresses.
enum {
  SCRIPT_FACTS_FOUND = 1,
  SCRIPT_FACT_ORDINARY = 2,
  SCRIPT_FACT_PLAIN_RETURN = 4,
  SCRIPT_FACT_GUARDED = 8,
  SCRIPT_FACT_INT_TEST = 16,
  // A guarded return of plain arithmetic on both sides, its test an int one.
  SCRIPT_FACT_PLAIN_GUARD = 32
};

// Argument records of one call site of a built-in in byte code or native
// code, owned by the calling function: threads running different functions
// that call one built-in at once each pass their own arguments.
struct ScriptCallSite {
  Fonction* callee = nullptr;
  ScriptCallSite* next = nullptr;
  bool native = false;  // made for native code: dropped with it
  const OpNode* intrinsic = nullptr;  // an intrinsic node the callee (the caller) runs instead
  // For a script callee whose value native code computes in place: the
  // caller, whether the last call was left to the walk's run instead, and
  // for the first such call of an operation its line, which the walk's
  // records hold when that call starts.
  Fonction* caller = nullptr;
  int32_t walked = 0;
  int32_t line = -1;
  Variable params[MAX_PARAMETERS];
};

// Argument records of one call of a built-in, on the caller's stack: two
// threads calling one built-in at once each pass their own. The callee's
// declared records are copied (with the types of a variable list's
// arguments), as many as the call and the callee use.
struct OpNode;
struct ScriptCallRecords {
  ScriptCallRecords(const Fonction* callee, const OpNode* args);
  Variable* records() { return reinterpret_cast<Variable*>(storage); }
  alignas(Variable) unsigned char storage[MAX_PARAMETERS * sizeof(Variable)];
};
class Fonction : public RSScript {
 public:
  Fonction();
  ~Fonction();

  const TranslationVars* api = nullptr;
  const TranslationClass* classes = nullptr;
  char* name = nullptr;
  int32_t returns_value = 0;
  int32_t nvars = 0;
  int32_t nops = 0;
  OperationScaned* ops = nullptr;
  Variable* vars = nullptr;
  Variable params[MAX_PARAMETERS];
  int32_t nparams = 0;
  UDStructure* structs = nullptr;
  int32_t* nstructs = nullptr;
  Variable* globals = nullptr;
  int32_t nglobals = 0;
  TRIntFunction call_int = nullptr;
  TRFloatFunction call_float = nullptr;
  TRProgramFunction call_prog = nullptr;
  int32_t builtin = 0;
  int32_t* class_values = nullptr;
  int32_t* class_current = nullptr;
  void* class_block = nullptr;
  Fonction* next = nullptr;
  Fonction* list_head = nullptr;
  Fonction** table = nullptr;
  Program* program = nullptr;
  void* progress = nullptr;
  char* string_pool = nullptr;
  int32_t string_pool_used = 0;
  uint8_t recursive = 0;
  // Saved levels of a recursive function: records for frame_capacity levels,
  // of which the first frame_levels have their arrays and structures; both
  // grow as the recursion deepens.
  Variable* var_frames = nullptr;
  Variable* param_frames = nullptr;
  int32_t level = 0;
  int32_t frame_capacity = 0;
  int32_t frame_levels = 0;
  // Array and structure bytes of one level.
  int64_t frame_bytes = 0;
  int32_t return_type = 0;
  int16_t nclasses = 0;
  uint8_t compile_flag = 1;
  uint8_t* bool_temps = nullptr;
  int32_t* int_temps = nullptr;
  float* float_temps = nullptr;
  void* work_block = nullptr;
  int16_t n_bool_temps = 0, n_int_temps = 0, n_float_temps = 0;
  int16_t codable = 1;
  int16_t compilable = 0;
  void* native_code = nullptr;
  uint32_t native_size = 0;
  int16_t bc_last = -1;
  int16_t bc_head = -1;
  // Native code: the patch cursor of the template being written and the
  // fault frame of a running piece.
  int32_t gen_cursor = 0;
  void* native_frame = nullptr;
  uint8_t compile_flag2 = 0;
  uint8_t parallel = 0;
  uint8_t variadic = 0;
  // Compiler state: a whole structure may stand as an operand; an intrinsic
  // call was encoded; calls to this function pass string parameters.
  uint8_t struct_mode = 0;
  uint8_t has_intrinsic = 0;
  uint8_t has_string_param = 0;
  // Optimiser inputs and outputs, reset by the compile driver before each
  // tree: what generated code could do with it (0 nothing; 2, 3, 4 a char,
  // int or float element; 66 an indexed structure field), whether the
  // register form may be used, the calls seen and their limit, the argument
  // test's flag, a char or array field of a structure met.
  int16_t gen_kind = 0;
  uint8_t reg_form_ok = 1;
  int16_t call_count = 0;
  int32_t call_limit = 1;
  int16_t gen_valid = 1;
  uint8_t has_struct_text_target = 0;
  uint8_t has_tree_target = 0;
  // An assignment's target holds an int.
  uint8_t int_result = 0;
  // Set when compilation stopped on an error: the function must not run.
  uint8_t compile_stopped = 0;
  // Set by the structure tree builder when an operand was unknown.
  uint8_t generic_build_failed = 0;
  // Set with the frames when every local and parameter is an int or a float:
  // a call of itself then saves their values alone, on the caller's stack.
  uint8_t plain_frames = 0;
  // Argument records of the built-in calls its byte code and native code
  // make (CallSite), freed with the function.
  ScriptCallSite* call_sites = nullptr;
  // New records for a call of the built-in callee from this function's
  // generated code: the callee's declared records copied.
  ScriptCallSite* CallSite(Fonction* callee, bool native = false);
  // A record through which this function's native code runs an intrinsic node.
  ScriptCallSite* IntrinsicSite(const OpNode* node);
  // Frees the records made for native code, once no native code of the
  // function can run.
  void DropNativeCallSites();

  // Name lookups (names.cpp): 0-based index, or -1 / null when absent.
  int QuelleVariable(const char* var_name) const;
  int QuelParametre(const char* var_name) const;
  int QuelleVariableGlobale(const char* var_name) const;
  // Locals first, then globals, then parameters.
  Variable* QuelleVar(const char* var_name);
  int QuelleVarIndex(const char* var_name) const;
  int QuelleTranslation(const char* text) const;
  int QuelleTranslationClass(const char* text) const;
  // Position in the program's function list (0 = list_head).
  int QuelleFonction(const char* fn_name) const;
  int QuelleFonctionUtilisateur(const char* fn_name) const;
  // The function a call of nargs arguments binds to: a user function of that
  // name first, else the first built-in of that name taking nargs (a variadic
  // one takes any count), else the first of that name; -1 when none.
  int QuelleFonctionCall(const char* fn_name, int nargs) const;
  int QuelleFonctionFromPtr(const Fonction* fn) const;
  // Intrinsic code 0..17 of a string or memory function name, or -1.
  static int QuelleCharPtrFonction(const char* fn_name);
  // name[i][j]rest becomes name[j + dim2 * i]rest in place; false (text
  // unchanged) when the rewritten access would not fit capacity bytes.
  bool IndexageTableauDim2(char* text, int capacity = RS_TOKEN);

  // Expression encoding (encode.cpp). Results live in the string pool (the
  // argument lists in a scratch text): copy what is kept.
  char* RecursCompileSymbolicExpression(const char* text);
  char* RecursCompileSymbolicExpressionStruct(const char* text);
  char* CompileParametres(int n, char* args);
  char* CompileParametresX(int code, char* args);
  char* CompileParametresArgs(int n, char* args);
  // Null when a text holding '&' or '|' cannot be split.
  char* RecursCompileBooleanExpression(const char* text);

  // Expression trees (optree.cpp): the tree of text[start, start + len), or
  // null after reporting an unknown operand.
  OpNode* NodeRecursEvalueSymbolicExpression(const char* text, int start, int len);

  // Direct int evaluation of encoded text (evaltext.cpp).
  int IntRecursEvalueSymbolicExpression(const char* text, int start, int len);
  int IntEvalueSymbolicExpression(const char* text);

  // Direct float evaluation of encoded text (evalfloat.cpp).
  float FloatRecursEvalueSymbolicExpression(const char* text, int start, int len);
  float FloatEvalueSymbolicExpression(const char* text);

  // Tree evaluation (evaltree.cpp): a whole tree in int arithmetic (floats
  // truncated as read) or in float arithmetic. Indexes are checked: a fault
  // raises the run-time error and reads 0 / stores nothing.
  int IntNodeRecursEvalueSymbolicExpression(OpNode* node);
  float FloatNodeRecursEvalueSymbolicExpression(OpNode* node);
  // The float evaluation of a tree that is neither null nor a direct operand.
  float FloatNodeOperator(OpNode* node);
  // Conditions: && and || short-circuit; == and != compare truncated values.
  bool EvalueOpTreeBoolean(OpNode* node);
  bool EvalueOpTreeBooleanQuickF(OpNode* node);
  // Stores into what a target tree designates; the add-stores sum an int
  // target in float and truncate; the char form applies "=", "+" or "-".
  void AffectationIntN2(int value, OpNode* target);
  void AffectationFloatN2(float value, OpNode* target);
  void AffectationAddIntN2(float amount, OpNode* target);
  void AffectationAddFloatN2(float amount, OpNode* target);
  void AffectationFloatStructureChar(float value, const char* op, OpNode* target);
  // Vector Init and Zero (argpass.cpp): the three values of the operation's
  // argument chain into the vector its op2 names.
  void vecInit(OperationScaned* op);

  // Access through encoded operand texts (namedaccess.cpp). Stores convert
  // between int and float; the float-block forms copy count floats of a
  // structure record from its named field on. Indexes and sub-indexes are
  // checked: an access outside the storage raises the bounds fault and is not
  // made. The address forms give the bytes of a char string or of a structure
  // field (with the bytes that may be written there in *capacity), or null.
  void AffectationInt(const char* text, int value);
  void AffectationFloat(const char* text, float value);
  void AffectationFloats(const char* text, const float* values, int count);
  void VariableFloatsRead(const char* text, float* out, int count);
  char* CharPtr(const char* text, int* capacity = nullptr);
  // The local ('V'), global ('G') or parameter ('P') of that number, or null.
  Variable* NamedVariable(char letter, int number);
  char* IfStructureChar(const char* text, int start, int length, int* capacity = nullptr);
  // Whether a plain name is a char string local, parameter or global.
  bool TypeVariableChar2(const char* var_name);
  // The memory and string intrinsics, 0 to 17, on an argument list "(...)"
  // (intrinsics.cpp); 0 for other numbers.
  int DoXFunction(int number, const char* args);
  // Starts this parallel function on a thread of its own in one of its
  // program's four slots, waiting for a free one (parallel.cpp).
  int Run();

  // Runs (interpreter.cpp): the operation walk; block is null or the caller's
  // nclasses class cells; the text is ignored. The result is the return's
  // value in the run's arithmetic, 0 without one or after a run-time error.
  int intExecute(void* block, const char* text);
  int Execute(void* block, const char* text);
  float floatExecute(void* block, const char* text);

  // Condition trees (condtree.cpp): the tree of an encoded condition, or null
  // for a window whose logical operators all lie inside parentheses.
  OpNode* NodeEvalueBooleanExpressionPosLen(const char* text, int start, int len);

  // Tree optimiser (optimiser.cpp): direct addresses, folding, the gen_ fields.
  void OptimiseNodeRecursEvalueSymbolicExpression(int depth, OpNode* node);
  void OptimiseNodeRecursEvalueSymbolicExpression(OpNode* node);
  // Clears gen_valid when the tree holds what generated argument code cannot pass.
  void TestValidNodeRecursEvalueSymbolicExpression(int depth, OpNode* node);

  // Structure expressions (generictree.cpp): the tree of encoded text, its
  // value and its kind (the caller resets the pool first), the destination of
  // a structure assignment and the store into it.
  OpNode* NodeGenericRecursEvalueSymbolicExpression(const char* text, int start, int len);
  ScGeneric GenericNodeRecursEvalueSymbolicExpression(OpNode* node);
  ScGeneric GenericNodeRecursEvalueSymbolicExpressionType(OpNode* node);
  OpNode* NodeGenericAffectationVecteur(const char* text, OpNode* tree);
  void NodeAffectationVecteur(OpNode* dest, ScGeneric value);
  // Structure tests of source texts and object methods (structmethods.cpp):
  // a whole structure value; one other than vector, matrix and pixel; the
  // method text of object.Method(arguments), or null.
  bool TypeVariableStructure(const char* text);
  bool TypeVariableStructureVM(const char* text);
  char* GetOOMethod(const char* text);

  // Compile steps (compile.cpp, executors.cpp, callcompile.cpp).
  void ReplaceSizeof(char* text);
  void SetCodePointer(OperationScaned* op);
  void CompileCall(int k);

  // Locals. Each appends at nvars; a full table reports and creates nothing.
  Variable* NewVar(char* var_name, int type);
  Variable* NewVar1(char* var_name, int type, int n, int m);
  Variable* NewVar2(char* var_name, int type, float f, int i, char* text);
  Variable* NewStruct(char* var_name, const char* struct_name, int count);
  Variable* NewStruct1(char* var_name, const char* struct_name, int count, int count2);
  Variable* NewVecteur(char* var_name);
  Variable* NewMatrice(char* var_name);
  // Index of the local of that name, or -1.
  int FindVar(const char* var_name) const;

  // Operations: append to the program's staging table.
  void AddOperation(unsigned char kind, char* op1, char* op2, char* op3);
  void AddOperation2(unsigned char kind, char* op1, char* op2, char* op3, char* op4);
  char* NewStringP(const char* text);

  // Body reader.
  bool ReadFonctionFromFile(VirtualTextFile* file, const char* parameters);

  // Recursion frames.
  void PUSH();
  void POP();
  static void VARSCOPY(Variable* dst, const Variable* src);
  static void DUPLICATEVARS(Variable* dst, const Variable* src);
  // Prepares the frames of a recursive function: what one level holds; the
  // levels themselves are made as the recursion reaches them.
  bool AllocateFrames();
  // Room to save one more level before a call of itself: false, with the
  // run-time error raised, past 256 levels or when the locals of every level
  // would pass MAX_FRAME_BYTES (the message names the function) or cannot be
  // allocated.
  bool ReserveLevel();
  // Records for at least levels levels and the blocks of that many; false
  // when they cannot be allocated or levels passes 256.
  bool GrowFrames(int levels);

  // Compiles the operations in the program's compile mode (compile.cpp).
  void Compile();
  // Frees the trees of every operation.
  void FreeOperationTrees();

  void InitName(const char* text);
  void CloneRSS(Program* owner);
  void Release();
  void CleanupVars();
};

class Program : public RSScript {
 public:
  Program();
  explicit Program(int max_globals_count);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Fonction* loop = nullptr;
  Fonction* open = nullptr;
  Fonction* close = nullptr;
  Fonction* functions = nullptr;
  // The list's last entry, so that appending takes constant time.
  Fonction* last_function = nullptr;
  const TranslationVars* api = nullptr;
  const TranslationClass* classes = nullptr;
  Variable* globals = nullptr;
  int32_t nglobals = 0;
  UDStructure structs[MAX_STRUCTURES];
  int32_t nstructs = 0;
  Fonction* table[MAX_FUNCTIONS] = {};
  int32_t nfunctions = 0;
  OperationScaned* scratch_ops = nullptr;
  // Records of scratch_ops written since they were last cleared.
  int32_t scratch_high = 0;
  std::atomic<int32_t> compile_state{1};
  // Written by every run, parallel ones included: cells without ordering.
  ScriptRelaxed<Fonction*> running{nullptr};
  // Runs nested below the OPEN, LOOP or CLOSE run in progress (0 inside it).
  ScriptRelaxed<int32_t> call_depth{0};
  int32_t* class_values = nullptr;
  int32_t* class_current = nullptr;
  int32_t nclasses = 0;
  std::atomic<int32_t> parallel_running[PARALLEL_SLOTS] = {};
  // Network slot of the program's scene tab (0 to 3), which holds its session.
  int32_t network_slot = 0;
  int32_t max_locals = MAX_VARIABLES;
  int32_t max_globals = MAX_VARIABLES;
  // Reader options: the viewer's build knows only "#define", and its Replace
  // only the plain rule.
  uint8_t viewer_reader = 0;
  // Each definition rewrites the rest of the text when it is read, rather than
  // all of a run of them in one pass (the same text; kept to check it by).
  uint8_t replace_each_define = 0;
  // Includes expanded during the current read.
  int32_t includes_read = 0;
  // SCRIPT_COMPILE_TREE, _BYTECODE or _NATIVE: set before Prepare.
  uint8_t compile_mode = SCRIPT_COMPILE_TREE;

  // Globals.
  Variable* NewVarGlobale(char* var_name, int type);
  Variable* NewVarGlobale1(char* var_name, int type, int n, int m);
  Variable* NewVarGlobale2(char* var_name, int type, float f, int i, char* text);
  Variable* NewStruct(const char* var_name, const char* struct_name, int count);
  Variable* NewStruct1(const char* var_name, const char* struct_name, int count, int count2);
  Variable* NewVecteur(char* var_name);
  Variable* NewMatrice(char* var_name);
  int FindGlobal(const char* var_name) const;
  // Index of the first structure type of that name, or -1.
  int FindStruct(const char* struct_name) const;

  void SetNBArrays(int locals, int operations);
  bool ReadProgramFromFile(VirtualTextFile* file);
  bool Prepare(const TranslationVars* api_table, const TranslationClass* class_table);
  int ReInit();
  void Log(bool) {}
  void WaitParallels();

  // Function list.
  Fonction* CreateFAnnexes(const char* fn_name, int value);
  Fonction* LAST_FA(Fonction* start);
  void SetTranslation(const TranslationVars* api_table, const TranslationClass* class_table);
  void Affecte(const TranslationVars* api_table, const TranslationClass* class_table, Fonction* start);

  // Release and resets.
  void Release();
  void InitRSS();
  void FreeRSS();
  void CleanupFuncs();
  void CleanupMainFuncs();
  void CleanupVariableGlobale(const char* var_name);

 private:
  void Construct(int max_globals_count);
};

// Arguments of a call's source text (top-level commas outside quotes); 0 for
// an empty or blank text.
int ScriptArgumentCount(const char* args);

// Parameter list of a function head or a built-in signature.
bool TraitementDefinitionDeParametres(Fonction* fn, const char* parameters);

// For header i=0;i<10;i++ split into its four parts (new 256-byte texts that
// the caller frees, also after a failure). The step is "++", "--", or "+=" /
// "-=" with a whole number; a third part of another form gives false with
// *step null and the other three set.
bool rs_scan_fornext(char* header, char** variable, char** start, char** condition, char** step);
// "+=" or "-=" and the character after it, in the fifth work text; null if none.
char* getopfor(RSScript* r, const char* text);
// New 256-byte copy (at most 255 characters).
char* NewString(const char* text);

// Statement reader of function bodies: next statement ended by the separator
// or a line end outside parentheses; false at the end of the text and for a
// statement of 256 characters or more.
bool rs_next(VirtualTextFile* file, char separator, char* out, int capacity);
bool rs_single_op_following(VirtualTextFile* file);
void rs_seek_end_condition(VirtualTextFile* file);
void rs_seek_end_else(VirtualTextFile* file);
void cnv_char_from_apostrophes(char* text, int capacity);

// Declarations.
bool Definition(const char* line);
bool IsAFonctionDefined(const char* line);
bool validdefarray(const char* text);
void rs_function_get_def(VirtualTextFile* file, Fonction* fn);
void rs_program_get_def(VirtualTextFile* file, Program* program);
char* regetaffectation(VirtualTextFile* file, bool array_mode);
int isentier(const char* text);

// Include loader: a new text (CR LF, the file, a zero; dollar signs outside
// quotes turned into double quotes) and its length, or null. The default reads
// a regular file under current_path (the script's folder): a relative name,
// backslashes taken as slashes, with no ".." part and no symbolic link on the
// way; anything else, a pipe or a device among them, is refused at once. The
// scene installs its stored-file lookup.
typedef char* (*IncludeLoader)(const char* name, int* length);
extern IncludeLoader methodGetDataInclude;
char* DefaultIncludeLoader(const char* name, int* length);
