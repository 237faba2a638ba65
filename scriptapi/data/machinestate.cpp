// Machine-state writers and readers over the file table, the except list and
// the clipboard text of the numeric globals.
#include "scriptapi/data/machinestate.h"

#include <stdint.h>  // Required for: int32_t
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strnlen(), strncmp()
#include <zlib.h>

#include <string>
#include <vector>

#include "editor/text/edittextfns.h"  // Required for: SetClip()
#include "script/execute.h"           // Required for: function_in_execution
#include "scriptapi/builtin.h"
#include "scriptapi/data/files.h"  // Required for: the file table and its records

namespace {

enum { RECORD_MIN = MACHINE_STATE_NAME + 4 };

// Which form a writer or reader takes.
enum Form { PLAIN, ZLIB, EXCEPT };

// The except list of a call: the names and their stride.
struct Except {
  const char* list = nullptr;
  int size = 0, nb = 0;
  bool Holds(const char* name) const { return list && exceptionstr(name, list, size, nb); }
};

// The data size of a variable by its type, and where its bytes lie.
long long DataSize(const Variable& v) {
  switch (v.type) {
    case VAR_INT:
    case VAR_FLOAT:
      return 4;
    case VAR_STRING:
      if (!v.text) return 0;
      return v.size >= 0 ? v.size : (long long)strlen(v.text) + 1;
    case VAR_INT_ARRAY:
    case VAR_FLOAT_ARRAY:
      return 4LL * ScriptVariableElements(&v);
    case VAR_STRUCT:
      return v.fdata && v.size > 0 ? v.size : 0;
    default:
      return 0;
  }
}

unsigned char* DataOf(Variable& v) {
  switch (v.type) {
    case VAR_INT:
      return reinterpret_cast<unsigned char*>(&v.ival);
    case VAR_FLOAT:
      return reinterpret_cast<unsigned char*>(&v.fval);
    case VAR_STRING:
      return reinterpret_cast<unsigned char*>(v.text);
    case VAR_INT_ARRAY:
      return reinterpret_cast<unsigned char*>(v.idata);
    default:
      return reinterpret_cast<unsigned char*>(v.fdata);
  }
}

void PutInt(FILE* f, int32_t n) { fwrite(&n, 4, 1, f); }

// The name field: the name cut to 127 bytes, zero bytes after it.
void PutName(FILE* f, const char* name) {
  char field[MACHINE_STATE_NAME] = {};
  if (name) strncpy(field, name, MACHINE_STATE_NAME - 1);
  fwrite(field, 1, sizeof field, f);
}

bool ExceptOk(Variable* args, const char* builtin, Except* e) {
  e->size = ArgInt(args, 2);
  e->nb = ArgInt(args, 3);
  e->list = ArgText(args, 1);
  if (e->nb <= 0) return true;
  const long long capacity = args[1].literal || args[1].size <= 0 ? (long long)strlen(e->list) + 1 : args[1].size;
  const long long need = (long long)e->size * e->nb;
  if (e->size > 0 && need <= capacity) return true;
  ScriptRefuseOverbounds(builtin, need, capacity);
  return false;
}

int Write(Variable* args, Form form, const char* builtin) {
  ScriptFileLock lock;
  FILE* f = ScriptFileWriter(ArgInt(args, 0), builtin);
  if (!f) return -1;
  Except except;
  if (form == EXCEPT && !ExceptOk(args, builtin, &except)) return -1;
  Fonction* fn = function_in_execution;
  const int n = fn && fn->globals && fn->nglobals > 0 ? fn->nglobals : 0;
  long long result = 4;
  PutInt(f, n);
  for (int k = 0; k < n; ++k) {
    Variable& v = fn->globals[k];
    const long long s = DataSize(v);
    PutName(f, v.name);
    if (s <= 0 || s > 0x7fffffff || except.Holds(v.name ? v.name : "")) {
      PutInt(f, -1);
      result += MACHINE_STATE_NAME + 4;
      continue;
    }
    result += MACHINE_STATE_NAME + 8 + s;
    PutInt(f, v.type);
    PutInt(f, int32_t(s));
    const unsigned char* data = DataOf(v);
    if (form != ZLIB || v.type == VAR_INT || v.type == VAR_FLOAT) {
      fwrite(data, 1, size_t(s), f);
      continue;
    }
    uLongf packed = compressBound(uLong(s));
    std::vector<Bytef> work(packed);
    if (compress2(work.data(), &packed, data, uLong(s), 1) != Z_OK) packed = 0;
    PutInt(f, int32_t(packed));
    fwrite(work.data(), 1, packed, f);
  }
  return result > 0x7fffffff ? 0x7fffffff : int(result);
}

// Bytes of the record left to read.
long long Left(WARPFILE* f) { return (long long)WARPfsize(f) - WARPftell(f); }

bool GetInt(WARPFILE* f, int32_t* n) { return WARPfread(n, 4, 1, f) == 4; }

bool Skip(WARPFILE* f, long long n) { return n <= Left(f) && WARPfseek(f, WARPftell(f) + int(n)) == 0; }

int Read(Variable* args, Form form, const char* builtin) {
  ScriptFileLock lock;
  WARPFILE* f = ScriptFileRecord(ArgInt(args, 0), builtin);
  if (!f) return -1;
  Except except;
  if (form == EXCEPT && !ExceptOk(args, builtin, &except)) return -1;
  Fonction* fn = function_in_execution;
  const int globals = fn && fn->globals && fn->nglobals > 0 ? fn->nglobals : 0;
  int32_t n = 0;
  if (!GetInt(f, &n)) return -1;
  if (n <= 0) return 0;
  int result = 0;
  for (int32_t r = 0; r < n; ++r) {
    // The file ends before the records it announces: stop with -1.
    char name[MACHINE_STATE_NAME + 1] = {};
    int32_t type = 0, s = 0;
    if (Left(f) < RECORD_MIN || WARPfread(name, 1, MACHINE_STATE_NAME, f) != MACHINE_STATE_NAME || !GetInt(f, &type))
      return -1;
    if (type < 0) continue;
    if (!GetInt(f, &s)) return -1;
    if (s < 1) continue;
    const bool packed = form == ZLIB && type != VAR_INT && type != VAR_FLOAT;
    int32_t p = s;
    if (packed && !GetInt(f, &p)) return -1;
    if (p < 0 || p > Left(f)) return -1;
    if (!packed && s > Left(f)) return -1;
    if (except.Holds(name)) {
      if (!Skip(f, p)) return -1;
      continue;
    }
    std::vector<unsigned char> data(size_t(p), 0);
    if (p && WARPfread(data.data(), 1, p, f) != p) return -1;
    if (packed) {
      std::vector<unsigned char> compressed(std::move(data));
      data.assign(size_t(s), 0);
      uLongf length = uLongf(s);
      if (uncompress(data.data(), &length, compressed.data(), uLong(p)) != Z_OK || length != uLongf(s)) {
        result = -1;
        continue;
      }
    }
    bool matched = false;
    for (int k = 0; k < globals; ++k) {
      Variable& v = fn->globals[k];
      if (!v.name || strcmp(v.name, name) != 0 || v.type != type) continue;
      matched = true;
      const long long e = DataSize(v);
      if (e != s) result = -1;
      if (v.type == VAR_INT || v.type == VAR_FLOAT) {
        memcpy(DataOf(v), data.data(), 4);
      } else if (v.type == VAR_STRING) {
        char* text = static_cast<char*>(malloc(size_t(s)));
        if (!text) continue;
        memcpy(text, data.data(), size_t(s));
        if (strnlen(text, size_t(s)) == size_t(s)) text[s - 1] = 0;  // a text always ends
        if (v.owns) free(v.text);
        v.text = text;
        v.size = s;
        v.owns = 1;
      } else if (unsigned char* at = DataOf(v)) {
        memcpy(at, data.data(), size_t(e < s ? e : s));
      }
    }
    if (!matched) result = 666;
  }
  return result;
}

}  // namespace

int exceptionstr(const char* name, const char* list, int size, int nb) {
  if (!name || !list || size <= 0 || nb <= 0) return 0;
  const size_t length = strlen(name);
  for (int k = 0; k < nb; ++k) {
    const char* entry = list + (long long)k * size;
    if (strnlen(entry, size_t(size)) == length && strncmp(entry, name, length) == 0) return 1;
  }
  return 0;
}

int MachineStateLog(const Fonction* f, char* out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = 0;
  int used = 0;
  const int n = f && f->globals && f->nglobals > 0 ? f->nglobals : 0;
  for (int k = 0; k < n; ++k) {
    const Variable& v = f->globals[k];
    char line[512];
    int length;
    if (v.type == VAR_INT)
      length = snprintf(line, sizeof line, "\t%s=%d;%c%c", v.name ? v.name : "", v.ival, 13, 10);
    else if (v.type == VAR_FLOAT)
      length = snprintf(line, sizeof line, "\t%s=%10.10f;%c%c", v.name ? v.name : "", double(v.fval), 13, 10);
    else
      continue;
    if (length < 0 || length >= int(sizeof line) || used + length > size - 1) break;
    memcpy(out + used, line, size_t(length) + 1);
    used += length;
  }
  return used;
}

int script_file_write_machine_state(Variable* args) { return Write(args, PLAIN, "fileWriteMachineState"); }
int script_file_read_machine_state(Variable* args) { return Read(args, PLAIN, "fileReadMachineState"); }
int script_file_write_machine_state_zlib(Variable* args) { return Write(args, ZLIB, "fileWriteMachineStateZlib"); }
int script_file_read_machine_state_zlib(Variable* args) { return Read(args, ZLIB, "fileReadMachineStateZlib"); }
int script_file_write_machine_state_ex(Variable* args) { return Write(args, EXCEPT, "fileWriteMachineStateExcept"); }
int script_file_read_machine_state_ex(Variable* args) { return Read(args, EXCEPT, "fileReadMachineStateExcept"); }

int script_log_machine_state(Variable*) {
  std::vector<char> text(MACHINE_STATE_LOG);
  const int n = MachineStateLog(function_in_execution, text.data(), MACHINE_STATE_LOG);
  SetClip(text.data(), n);
  return 0;
}

int script_log_script(Variable*) { return 0; }
