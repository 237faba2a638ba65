// Program and function lifetimes: construction with the built-in structure
// types, preparation with an API table, recursion frames, the function list,
// release and the resets between runs.
#include "script/program.h"

#include <stdio.h>   // Required for: snprintf()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: strcmp(), strlen(), memcpy(), memset()
#include <time.h>    // Required for: nanosleep()

#include <initializer_list>  // Required for: the loops over the entry functions
#include <new>               // Required for: std::nothrow

#include "script/execute.h"     // Required for: function_in_execution
#include "script/expression.h"  // Required for: ScriptRuntimeError(), SCRIPT_RUNTIME_ERROR_FN_CALLED
#include "script/native.h"
#include "script/selfcall.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"

const char* const types_op[37] = {
    "",
    "TYPE_OPERATION",
    "TYPE_CONDITION",
    "TYPE_RETOUR",
    "TYPE_ACTION",
    "TYPE_FINCONDITION",
    "TYPE_FOR",
    "TYPE_NEXT",
    "TYPE_SWITCH",
    "TYPE_BREAK",
    "TYPE_CASE",
    "TYPE_ENDSWITCH",
    "TYPE_ELSE",
    "TYPE_WHILE",
    "TYPE_ENDWHILE",
    "TYPE_NEXTFAST",
    "TYPE_OPGENERATED",
    "TYPE_CONDITIONQ",
    "TYPE_CONDITIONQF",
    "TYPE_ENDWHILEQ",
    "TYPE_ENDWHILEQF",
    "TYPE_WHILEQ",
    "TYPE_WHILEQF",
    "TYPE_FORFAST",
    "TYPE_MERGED",
    "TYPE_CONDITIONCODE",
    "TYPE_ACTIONREC",
    "TYPE_ACTIONCODE",
    "TYPE_ACTIONCODEVOID",
    "TYPE_ACTIONCODELINK",
    "TYPE_OPERATIONOLD",
    "TYPE_FORFASTFIXED",
    "TYPE_NEXTFASTFIXED",
    "TYPE_RUNNABLE",
    "TYPE_VECINIT",
    "TYPE_OPERATIONCHST",
    "TYPE_OPERATIONTABST",
};

namespace {

char* copy_text(const char* s) {
  size_t n = strlen(s);
  char* t = static_cast<char*>(malloc(n + 1));
  if (t) memcpy(t, s, n + 1);
  return t;
}

// Field texts of the built-in structure types, read by every program.
const char* const kBuiltinStructs[STRUCT_BUILTINS][2] = {
    {"vector", "{\nfloat x;\nfloat y;\nfloat z;\n}\n"},
    {"matrix",
     "{\nfloat a11;\nfloat a21;\nfloat a31;\nfloat a41;\nfloat a12;\nfloat a22;\nfloat a32;\nfloat a42;\n"
     "float a13;\nfloat a23;\nfloat a33;\nfloat a43;\nfloat a14;\nfloat a24;\nfloat a34;\nfloat a44;\n}\n"},
    {"pixel", "{\nfloat x;\nfloat y;\n}\n"},
    {"quaternion", "{\nfloat s;\nfloat x;\nfloat y;\nfloat z;\n}\n"},
};

int elements(const Variable& v) { return v.size > 0 && v.dim2 > 0 ? v.size * v.dim2 : 0; }

// A parameter's frame copy: a number parameter changes only in its value;
// any other keeps what its binding gave it (text, data, size, type).
inline void CopyParam(Variable& to, const Variable& from, int type) {
  if (type == VAR_INT || type == VAR_FLOAT) {
    to.ival = from.ival;
    to.fval = from.fval;
  } else {
    to = from;
  }
}

// Bytes of the blocks that a saved level of the local holds.
int64_t FrameBlockBytes(const Variable& v) {
  if ((v.type == VAR_INT_ARRAY || v.type == VAR_FLOAT_ARRAY) && v.size > 0 && v.dim2 > 0)
    return int64_t(v.size) * v.dim2 * 4;
  if (v.type == VAR_STRUCT && v.size > 0) return v.size;
  return 0;
}

// Frees the blocks of a saved local (DUPLICATEVARS made them).
void FreeFrameBlocks(Variable& v) {
  if (v.fdata && static_cast<void*>(v.fdata) != static_cast<void*>(v.idata)) free(v.fdata);
  free(v.idata);
  v.idata = nullptr;
  v.fdata = nullptr;
}

// The message of a recursion whose locals pass the cap; per thread, like the
// pending error that points at it.
thread_local TEXT_CONSTINIT char frames_message[160];

}  // namespace

// ---- Variable and operation records ----

void Variable::release() {
  char* own_name = name;
  auto* own_init = init_data;
  releaseNoName();
  free(own_name);
  free(own_init);
}

void Variable::releaseNoName() {
  if (owns) {
    if (fdata && static_cast<void*>(fdata) != static_cast<void*>(idata)) free(fdata);
    free(idata);
    idata = nullptr;
    fdata = nullptr;
  }
  if (type == VAR_STRING && size > 0) free(text);
  size = -1;
  init_len = 0;
  init_data = nullptr;
  name = nullptr;
  text = nullptr;
}

void OperationScaned::release() {
  free(op1);
  free(op3);
  free(op4);
  free(op2);
  op1 = op2 = op3 = op4 = nullptr;
  // The byte-code blocks belong to the compiler, which frees them before this.
  bytecode = nullptr;
  bytecode2 = nullptr;
}

// ---- Structure records ----

int UDStructure::GetType(const char* field) const {
  int i = GetPtr(field);
  return i < 0 ? -1 : types[i];
}

int UDStructure::GetPtr(const char* field) const {
  for (int i = 0; i < nfields && i < STRUCT_TABLE && names; i++)
    if (names[i] && strcmp(names[i], field) == 0) return i;
  return -1;
}

bool UDStructure::Reserve() {
  if (types) return true;
  types = static_cast<uint8_t*>(calloc(STRUCT_TABLE, sizeof(uint8_t)));
  names = static_cast<char**>(calloc(STRUCT_TABLE, sizeof(char*)));
  offsets = static_cast<int32_t*>(calloc(STRUCT_TABLE, sizeof(int32_t)));
  counts = static_cast<int32_t*>(calloc(STRUCT_TABLE, sizeof(int32_t)));
  if (types && names && offsets && counts) return true;
  free(types);
  free(names);
  free(offsets);
  free(counts);
  types = nullptr;
  names = nullptr;
  offsets = nullptr;
  counts = nullptr;
  return false;
}

int UDStructure::NewData(char* field, int type, int count) {
  if (nfields >= STRUCT_TABLE || !Reserve()) return 0;
  names[nfields] = field;
  types[nfields] = uint8_t(type);
  counts[nfields] = count;
  offsets[nfields] = size / 4;
  nfields++;
  if (type == VAR_INT || type == VAR_FLOAT) size += 4;
  else if (type == VAR_STRING) size += count;
  else if (type == VAR_INT_ARRAY || type == VAR_FLOAT_ARRAY) size += 4 * count;
  return 1;
}

int UDStructure::NewDataStruct(char* field, int struct_index, int count) {
  if (nfields >= STRUCT_TABLE || !Reserve()) return 0;
  names[nfields] = field;
  types[nfields] = uint8_t(128 + struct_index);
  counts[nfields] = count;
  offsets[nfields] = size / 4;
  nfields++;
  return 1;
}

void UDStructure::Free() {
  free(name);
  name = nullptr;
  program = nullptr;
  if (names)
    for (int i = 0; i < STRUCT_TABLE; i++) free(names[i]);
  free(names);
  free(types);
  free(offsets);
  free(counts);
  names = nullptr;
  types = nullptr;
  offsets = nullptr;
  counts = nullptr;
  nfields = 0;
  size = 0;
}

// ---- Functions ----

Fonction::Fonction() : RSScript(NoBuffers()) {}

Fonction::~Fonction() {
  while (call_sites) {
    ScriptCallSite* next = call_sites->next;
    delete call_sites;
    call_sites = next;
  }
}

ScriptCallSite* Fonction::CallSite(Fonction* callee, bool native) {
  ScriptCallSite* site = new ScriptCallSite();
  site->callee = callee;
  site->native = native;
  for (int i = 0; i < MAX_PARAMETERS; i++) site->params[i] = callee->params[i];
  site->next = call_sites;
  call_sites = site;
  return site;
}

ScriptCallSite* Fonction::IntrinsicSite(const OpNode* node) {
  ScriptCallSite* site = new ScriptCallSite();
  site->callee = this;
  site->native = true;
  site->intrinsic = node;
  site->next = call_sites;
  call_sites = site;
  return site;
}

void Fonction::DropNativeCallSites() {
  ScriptCallSite** at = &call_sites;
  while (*at) {
    ScriptCallSite* site = *at;
    if (site->native) {
      *at = site->next;
      delete site;
    } else {
      at = &site->next;
    }
  }
}

int Fonction::FindVar(const char* var_name) const {
  for (int i = 0; i < nvars; i++)
    if (vars[i].name && strcmp(vars[i].name, var_name) == 0) return i;
  return -1;
}

void Fonction::InitName(const char* text) { name = copy_text(text); }

void Fonction::CloneRSS(Program* owner) {
  BorrowBuffers(*owner);
  shared_buffers = 1;
}

void Fonction::VARSCOPY(Variable* dst, const Variable* src) {
  dst->ival = src->ival;
  dst->fval = src->fval;
  int n = elements(*src);
  if (src->type == VAR_INT_ARRAY && dst->idata && src->idata) memcpy(dst->idata, src->idata, size_t(n) * 4);
  else if (src->type == VAR_FLOAT_ARRAY && dst->fdata && src->fdata) memcpy(dst->fdata, src->fdata, size_t(n) * 4);
  else if (src->type == VAR_STRUCT && dst->idata && src->idata && src->size > 0)
    memcpy(dst->idata, src->idata, size_t(src->size));
}

void Fonction::DUPLICATEVARS(Variable* dst, const Variable* src) {
  dst->type = src->type;
  dst->name = src->name;
  dst->ival = src->ival;
  dst->ival0 = src->ival0;
  dst->fval = src->fval;
  dst->fval0 = src->fval0;
  dst->size = src->size;
  dst->dim2 = src->dim2;
  dst->init_data = src->init_data;
  dst->init_len = src->init_len;
  dst->idata = nullptr;
  dst->fdata = nullptr;
  int n = elements(*src);
  if (src->type == VAR_INT_ARRAY && n > 0) {
    dst->idata = static_cast<int32_t*>(calloc(size_t(n), 4));
  } else if (src->type == VAR_FLOAT_ARRAY && n > 0) {
    dst->fdata = static_cast<float*>(calloc(size_t(n), 4));
  } else if (src->type == VAR_STRUCT && src->size > 0) {
    dst->idata = static_cast<int32_t*>(calloc(size_t(src->size), 1));
    dst->fdata = reinterpret_cast<float*>(dst->idata);
  }
}

bool Fonction::AllocateFrames() {
  level = 0;
  bool plain = !variadic && nvars + nparams <= SCRIPT_PLAIN_FRAME;
  for (int i = 0; plain && i < nvars; i++) plain = vars[i].type == VAR_INT || vars[i].type == VAR_FLOAT;
  for (int i = 0; plain && i < nparams; i++) plain = params[i].type == VAR_INT || params[i].type == VAR_FLOAT;
  plain_frames = plain;
  frame_bytes = 0;
  for (int i = 0; i < nvars; i++) frame_bytes += FrameBlockBytes(vars[i]);
  // Records of one level; its blocks and further levels come with the calls.
  return GrowFrames(0);
}

bool Fonction::GrowFrames(int levels) {
  if (levels <= frame_levels && frame_capacity > 0) return true;
  if (levels > MAX_RECURSION) return false;
  if (levels > frame_capacity || frame_capacity == 0) {
    int capacity = frame_capacity * 2;
    if (capacity < levels) capacity = levels;
    if (capacity < 1) capacity = 1;
    if (capacity > MAX_RECURSION) capacity = MAX_RECURSION;
    // Records move whole: their blocks stay where they are.
    if (nvars > 0) {
      Variable* grown = new (std::nothrow) Variable[size_t(capacity) * size_t(nvars)];
      if (!grown) return false;
      for (int k = 0; k < frame_capacity * nvars; k++) grown[k] = var_frames[k];
      delete[] var_frames;
      var_frames = grown;
    }
    if (nparams > 0) {
      Variable* grown = new (std::nothrow) Variable[size_t(capacity) * size_t(nparams)];
      if (!grown) return false;
      for (int k = 0; k < frame_capacity * nparams; k++) grown[k] = param_frames[k];
      for (int l = frame_capacity; l < capacity; l++)
        for (int i = 0; i < nparams; i++) grown[l * nparams + i] = params[i];
      delete[] param_frames;
      param_frames = grown;
    }
    frame_capacity = capacity;
  }
  while (frame_levels < levels) {
    Variable* level_vars = var_frames ? &var_frames[frame_levels * nvars] : nullptr;
    for (int i = 0; i < nvars; i++) {
      DUPLICATEVARS(&level_vars[i], &vars[i]);
      if (FrameBlockBytes(vars[i]) > 0 && !level_vars[i].idata && !level_vars[i].fdata) {
        for (int k = 0; k <= i; k++) FreeFrameBlocks(level_vars[k]);
        return false;
      }
    }
    frame_levels++;
  }
  return true;
}

bool Fonction::ReserveLevel() {
  if (level >= MAX_RECURSION) {
    ScriptRuntimeError("Recursion too deep.");
    return false;
  }
  if (!recursive || level < frame_levels) return true;
  // This function's own locals, every saved level and the one to save.
  const bool within = (int64_t(level) + 2) * frame_bytes <= int64_t(MAX_FRAME_BYTES);
  if (within && GrowFrames(level + 1)) return true;
  if (!SCRIPT_RUNTIME_ERROR) {
    if (within)
      snprintf(frames_message, sizeof frames_message, "Recursion too deep: the locals of %.64s cannot be saved.",
               name ? name : "");
    else
      snprintf(frames_message, sizeof frames_message, "Recursion too deep: the locals of %.64s pass %d MiB.",
               name ? name : "", int(MAX_FRAME_BYTES >> 20));
    ScriptRuntimeError(frames_message);
  }
  return false;
}

void Fonction::PUSH() {
  // A 257th level is refused: the frames hold 256.
  if (level >= MAX_RECURSION) return;
  if (recursive && !GrowFrames(level + 1)) return;
  if (var_frames)
    for (int i = 0; i < nvars; i++) VARSCOPY(&var_frames[level * nvars + i], &vars[i]);
  if (param_frames)
    for (int i = 0; i < nparams; i++) CopyParam(param_frames[level * nparams + i], params[i], params[i].type);
  level++;
}

void Fonction::POP() {
  if (level == 0) return;
  level--;
  if (var_frames)
    for (int i = 0; i < nvars; i++) VARSCOPY(&vars[i], &var_frames[level * nvars + i]);
  if (param_frames)
    for (int i = 0; i < nparams; i++) CopyParam(params[i], param_frames[level * nparams + i], params[i].type);
}

void Fonction::Release() {
  if (builtin == 0) {
    for (int i = 0; i < nvars && vars; i++) vars[i].release();
    if (recursive) {
      if (var_frames) {
        for (int k = 0; k < frame_capacity * nvars; k++) {
          Variable& v = var_frames[k];
          if (v.owns) FreeFrameBlocks(v);
          if (v.type == VAR_STRING && v.size > 0) free(v.text);
          v.init_len = 0;
          v.size = -1;
          v.init_data = nullptr;
          v.name = nullptr;
          v.text = nullptr;
        }
      }
      delete[] var_frames;
      delete[] param_frames;
      var_frames = nullptr;
      param_frames = nullptr;
      recursive = 0;
      plain_frames = 0;
      level = 0;
      frame_capacity = 0;
      frame_levels = 0;
      frame_bytes = 0;
    }
    FreeOperationTrees();
    NativeRelease(this);
    for (int i = 0; i < nops && ops; i++) {
      ops[i].code = nullptr;
      ops[i].code_next = nullptr;
      ops[i].code_a = ops[i].code_b = 0;
      ops[i].code_calls = 0;
      ops[i].release();
    }
  }
  free(string_pool);
  string_pool = nullptr;
  string_pool_used = 0;
  table = nullptr;
  // The error channel names the function entered last: not once its name is freed.
  if (name && SCRIPT_RUNTIME_ERROR_FN_CALLED == name) SCRIPT_RUNTIME_ERROR_FN_CALLED = nullptr;
  if (name && SCRIPT_RUNTIME_ERROR_FN == name) SCRIPT_RUNTIME_ERROR_FN = nullptr;
  free(name);
  name = nullptr;
  delete[] ops;
  ops = nullptr;
  nops = 0;
  delete[] vars;
  vars = nullptr;
  nvars = 0;
  class_values = nullptr;
  class_current = nullptr;
  free(bool_temps);
  free(int_temps);
  free(float_temps);
  free(work_block);
  bool_temps = nullptr;
  int_temps = nullptr;
  float_temps = nullptr;
  work_block = nullptr;
}

void Fonction::CleanupVars() {
  for (int i = 0; i < nvars && vars; i++) {
    Variable& v = vars[i];
    int n = elements(v);
    if (v.keep_init) {
      if (v.init_data && v.init_len > 0) {
        if (v.type == VAR_INT_ARRAY && v.idata && v.init_len <= n * 4) memcpy(v.idata, v.init_data, size_t(v.init_len));
        else if (v.type == VAR_FLOAT_ARRAY && v.fdata && v.init_len <= n * 4)
          memcpy(v.fdata, v.init_data, size_t(v.init_len));
      }
      continue;
    }
    v.ival = 0;
    v.fval = 0;
    if (v.type == VAR_STRUCT && v.idata && v.size > 0) memset(v.idata, 0, size_t(v.size));
    else if (v.type == VAR_INT_ARRAY && v.idata) memset(v.idata, 0, size_t(n) * 4);
    else if (v.type == VAR_FLOAT_ARRAY && v.fdata) memset(v.fdata, 0, size_t(n) * 4);
  }
}

// ---- Programs ----

Program::Program() : RSScript(NoBuffers()) { Construct(MAX_VARIABLES); }

Program::Program(int max_globals_count) : RSScript(NoBuffers()) { Construct(max_globals_count); }

void Program::Construct(int max_globals_count) {
  InitRSS();
  max_locals = MAX_VARIABLES;
  max_globals = max_globals_count > 0 ? max_globals_count : MAX_VARIABLES;
  globals = new Variable[size_t(max_globals)];
  nglobals = 0;
  nstructs = 0;
  for (int i = 0; i < STRUCT_BUILTINS; i++) {
    VirtualTextFile f;
    f.Mem(kBuiltinStructs[i][1]);
    if (structs[i].ReadStructureFromFile(kBuiltinStructs[i][0], &f, this)) nstructs++;
    f.Free();
  }
  // The built-in types are read before any script line.
  position_in_script_debug = 0;
}

Program::~Program() {
  Release();
  delete[] globals;
  globals = nullptr;
  nstructs = 0;
  delete[] scratch_ops;
  scratch_ops = nullptr;
  FreeRSS();
  for (UDStructure& s : structs) s.Free();
}

void Program::InitRSS() {
  shared_buffers = 0;
  AllocateBuffers();
  owns_buffers = 1;
}

void Program::FreeRSS() {
  if (shared_buffers != 0) return;
  FreeBuffers();
  owns_buffers = 0;
  shared_buffers = -1;
}

void Program::SetNBArrays(int locals, int) {
  if (locals > 0) max_locals = locals;
}

int Program::FindGlobal(const char* var_name) const {
  for (int i = 0; i < nglobals; i++)
    if (globals[i].name && strcmp(globals[i].name, var_name) == 0) return i;
  return -1;
}

int Program::FindStruct(const char* struct_name) const {
  for (int i = 0; i < nstructs && i < MAX_STRUCTURES; i++)
    if (structs[i].name && strcmp(structs[i].name, struct_name) == 0) return i;
  return -1;
}

int Program::ReInit() {
  for (int i = 0; i < nglobals; i++) {
    if (globals[i].type == VAR_INT) globals[i].ival = globals[i].ival0;
    else if (globals[i].type == VAR_FLOAT) globals[i].fval = globals[i].fval0;
  }
  return 0;
}

void Program::WaitParallels() {
  for (;;) {
    int running_count = 0;
    for (auto& r : parallel_running) running_count += r.load();
    if (running_count <= 0) return;
    timespec t{0, 1000000};
    nanosleep(&t, nullptr);
  }
}

Fonction* Program::LAST_FA(Fonction* start) {
  while (start && start->next) start = start->next;
  return start;
}

Fonction* Program::CreateFAnnexes(const char* fn_name, int value) {
  Fonction* f = new Fonction();
  f->InitName(fn_name);
  f->returns_value = value;
  f->next = nullptr;
  if (!functions) {
    functions = f;
    f->list_head = f;
  } else {
    f->list_head = functions;
    (last_function ? last_function : LAST_FA(functions))->next = f;
  }
  last_function = f;
  return f;
}

void Program::Affecte(const TranslationVars* api_table, const TranslationClass* class_table, Fonction* start) {
  for (Fonction* f = start; f; f = f->next) {
    f->list_head = functions;
    f->api = api_table;
    f->classes = class_table;
    f->nclasses = int16_t(nclasses);
    f->globals = globals;
    f->nglobals = nglobals;
  }
}

void Program::SetTranslation(const TranslationVars* api_table, const TranslationClass* class_table) {
  Affecte(api_table, class_table, functions);
  for (Fonction* f : {open, loop, close}) {
    if (!f) continue;
    f->list_head = functions;
    f->api = api_table;
    f->classes = class_table;
    f->nclasses = int16_t(nclasses);
    f->globals = globals;
    f->nglobals = nglobals;
  }
  api = api_table;
  classes = class_table;
}

bool TRconstants(const TranslationVars* table, const char* name) {
  if (!table) return false;
  for (const TranslationVars* e = table; e->kind != TR_END; e++)
    if (e->text && strcmp(e->text, name) == 0) return true;
  return false;
}

namespace {

void report_constant_conflicts(const TranslationVars* api, const Variable& v, const char* text) {
  if (!api || !v.name) return;
  for (const TranslationVars* e = api; e->kind != TR_END; e++) {
    if (e->text && strcmp(e->text, v.name) == 0) {
      position_in_script_debug = v.line;
      AddDebug("redefinition of variable (conflict with constants)", text);
      return;
    }
  }
}

void check_locals(const TranslationVars* api, Fonction* f) {
  for (int i = 0; i < f->nvars; i++) {
    char text[600];
    snprintf(text, sizeof text, "variable \"%s\" in function \"%s\"", f->vars[i].name ? f->vars[i].name : "",
             f->name ? f->name : "");
    report_constant_conflicts(api, f->vars[i], text);
  }
}

}  // namespace

bool Program::Prepare(const TranslationVars* api_table, const TranslationClass* class_table) {
  nclasses = 0;
  if (class_table)
    for (const TranslationClass* c = class_table; c->id != -1; c++) nclasses++;
  if (nclasses > 0) {
    if (!class_values) class_values = static_cast<int32_t*>(calloc(size_t(nclasses), sizeof(int32_t)));
    if (!class_current) class_current = class_values;
  }
  for (int i = 0; i < nglobals; i++) report_constant_conflicts(api_table, globals[i], globals[i].name);
  for (Fonction* f = functions; f; f = f->next) check_locals(api_table, f);
  const char* missing[3] = {"Missing OPEN() definition.", "Missing LOOP() definition.", "Missing CLOSE() definition."};
  Fonction* entries[3] = {open, loop, close};
  for (int k = 0; k < 3; k++) {
    if (entries[k]) check_locals(api_table, entries[k]);
    else AddDebug00(missing[k], "");
  }

  // One stub per built-in function of the table, while the table has room.
  int count = 0;
  for (Fonction* f = functions; f; f = f->next) count++;
  const TranslationVars* e = api_table;
  if (e) {
    while (e->kind != TR_END) e++;
    e++;
  }
  for (; e && e->kind != TR_END; e++) {
    if (!e->text) continue;
    if (count >= MAX_FUNCTIONS) {
      AddDebug2("too many functions...", e->text);
      break;
    }
    char* params = rs_str_parentheses_return_str2(e->text);
    char param_text[RS_SHORT];
    snprintf(param_text, sizeof param_text, "%s", params ? params : "");
    int open_paren = rs_str_char(e->text, '(');
    if (open_paren < 0) continue;
    int start = rs_str_return_ptr_left_char(e->text, '(');
    if (start > open_paren) start = open_paren;
    char fn_name[RS_SHORT];
    snprintf(fn_name, sizeof fn_name, "%.*s", open_paren - start, e->text + start);
    Fonction* stub = CreateFAnnexes(fn_name, 1);
    count++;
    if (strcmp(param_text, "...") == 0) stub->variadic = 1;
    else if (param_text[0] && !TraitementDefinitionDeParametres(stub, param_text)) stub->nparams = 0;
    if (e->int_function) {
      stub->builtin = 1;
      stub->call_int = e->int_function;
    } else if (e->float_function) {
      stub->builtin = 2;
      stub->call_float = e->float_function;
    } else {
      stub->builtin = 3;
      stub->call_prog = e->program_function;
    }
  }
  SetTranslation(api_table, class_table);

  int index = 0;
  for (Fonction* f = functions; f && index < MAX_FUNCTIONS; f = f->next) {
    table[index++] = f;
    f->table = table;
    f->program = this;
    f->class_values = class_values;
    f->class_current = class_current;
  }
  for (Fonction* f : {open, loop, close}) {
    if (!f) continue;
    f->table = table;
    f->class_values = class_values;
    f->class_current = class_current;
  }
  NativeBatchBegin();
  for (Fonction* f : {open, loop, close}) {
    if (!f) continue;
    f->Compile();
    f->program = this;
  }
  for (Fonction* f = functions; f; f = f->next) {
    f->Compile();
    f->program = this;
  }
  NativeBatchEnd();
  ReInit();
  return loop != nullptr;
}

void Program::Release() {
  WaitParallels();
  Fonction* f = functions;
  // The last run's function stays named for its report; none of a program freed.
  for (Fonction* g = functions; g; g = g->next)
    if (g == function_in_execution) function_in_execution = nullptr;
  for (Fonction* e : {loop, open, close})
    if (e && e == function_in_execution) function_in_execution = nullptr;
  while (f) {
    Fonction* n = f->next;
    f->Release();
    delete f;
    f = n;
  }
  for (Fonction** e : {&loop, &open, &close}) {
    if (*e) {
      (*e)->Release();
      delete *e;
      *e = nullptr;
    }
  }
  for (Fonction*& t : table) t = nullptr;
  functions = nullptr;
  last_function = nullptr;
  api = nullptr;
  classes = nullptr;
  for (int i = STRUCT_BUILTINS; i < nstructs && i < MAX_STRUCTURES; i++) structs[i].Free();
  if (nstructs > STRUCT_BUILTINS) nstructs = STRUCT_BUILTINS;
  for (int i = 0; i < nglobals; i++) globals[i].release();
  for (int i = 0; i < max_globals; i++) globals[i] = Variable();
  nglobals = 0;
  nfunctions = 0;
  free(class_values);
  class_values = nullptr;
  class_current = nullptr;
}

void Program::CleanupFuncs() {
  for (Fonction* f = functions; f; f = f->next) f->CleanupVars();
}

void Program::CleanupMainFuncs() {
  for (Fonction* f : {open, loop, close})
    if (f) f->CleanupVars();
}

void Program::CleanupVariableGlobale(const char* var_name) {
  int i = FindGlobal(var_name);
  if (i < 0) return;
  Variable& v = globals[i];
  int n = elements(v);
  switch (v.type) {
    case VAR_INT: v.ival = v.ival0; break;
    case VAR_FLOAT: v.fval = v.fval0; break;
    case VAR_STRING:
      if (v.text) memset(v.text, 0, v.size > 0 ? size_t(v.size) : strlen(v.text) + 1);
      break;
    case VAR_INT_ARRAY:
      if (v.idata) memset(v.idata, 0, size_t(n) * 4);
      break;
    case VAR_FLOAT_ARRAY:
      if (v.fdata) memset(v.fdata, 0, size_t(n) * 4);
      break;
    case VAR_STRUCT:
      if (v.idata && v.size > 0) memset(v.idata, 0, size_t(v.size));
      break;
    default: break;
  }
}

int isentier(const char* text) {
  for (; *text; text++)
    if (*text < '0' || *text > '9') return 0;
  return 1;
}
