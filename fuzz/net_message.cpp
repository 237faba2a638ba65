// Fuzzes the scripts' message records. The input holds an 8-byte head (a text
// capacity, the sizes of an int and a float array, a structure size and
// count, a variable choice) and then records, each a length byte and up to
// 255 payload bytes. Each record goes to the slot's message callback as the
// session thread hands it on, then netrecv or netrecvStr takes a record of
// its name into one of the variables: an int, a float, a text of that
// capacity, the two arrays and a structure array, each in a block of its
// exact size. Whatever is left queued is received at the end.
#include <stdint.h>
#include <stdlib.h>  // Required for: calloc(), free(), abort()
#include <string.h>  // Required for: memcpy(), memset()

#include "net/netscript.h"
#include "net/tcp.h"
#include "script/program.h"

namespace {

const size_t kNetMessageHead = 8;
const char* const kNetMessageVars[6] = {"i", "f", "t", "ia", "fa", "sa"};

void NetMessageCheck(bool ok) {
  if (!ok) abort();
}

struct NetMessageScope {
  Program* program;
  Fonction* fn;
  Variable vars[6];
  UDStructure structs[STRUCT_BUILTINS + 1];
  int32_t nstructs = STRUCT_BUILTINS + 1;

  NetMessageScope(Program* p, Fonction* f) : program(p), fn(f) {}
  ~NetMessageScope() {
    for (Variable& v : vars) {
      free(v.text);
      free(v.idata);
      if (v.fdata != reinterpret_cast<float*>(v.idata)) free(v.fdata);
      v.text = nullptr;
      v.idata = nullptr;
      v.fdata = nullptr;
    }
    fn->vars = nullptr;
    fn->nvars = 0;
    fn->structs = nullptr;
    fn->nstructs = nullptr;
    for (UDStructure& s : structs) s.size = 0;
  }
};

Variable* NetMessageVariable(Variable* v, const char* name, int type) {
  v->name = const_cast<char*>(name);
  v->type = type;
  v->owns = 1;
  return v;
}

int NetMessageReceive(Program* program, const char* name, const char* var, bool text) {
  Variable args[2];
  args[0].text = const_cast<char*>(name);
  args[1].text = const_cast<char*>(var);
  args[0].owns = args[1].owns = 0;
  return text ? script_recv_str(args, program) : script_recv(args, program);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kNetMessageHead) return 0;
  static Program* program = new Program();
  static Fonction* fn = new Fonction();
  NetMessageScope scope(program, fn);
  const int capacity = data[0];
  const int ints = 1 + data[1] % 16, ints2 = 1 + (data[1] >> 4) % 4;
  const int floats = 1 + data[2] % 16, floats2 = 1 + (data[2] >> 4) % 4;
  const int struct_size = 1 + data[3] % 64;
  const int struct_count = 1 + data[4] % 8;
  const uint8_t choice = data[5];

  Variable* v = scope.vars;
  NetMessageVariable(&v[0], "i", VAR_INT);
  NetMessageVariable(&v[1], "f", VAR_FLOAT);
  NetMessageVariable(&v[2], "t", VAR_STRING);
  if (capacity > 0) v[2].text = static_cast<char*>(calloc(size_t(capacity), 1));
  v[2].size = capacity;
  NetMessageVariable(&v[3], "ia", VAR_INT_ARRAY);
  v[3].idata = static_cast<int32_t*>(calloc(size_t(ints * ints2), 4));
  v[3].size = ints;
  v[3].dim2 = ints2;
  NetMessageVariable(&v[4], "fa", VAR_FLOAT_ARRAY);
  v[4].fdata = static_cast<float*>(calloc(size_t(floats * floats2), 4));
  v[4].size = floats;
  v[4].dim2 = floats2;
  NetMessageVariable(&v[5], "sa", VAR_STRUCT);
  v[5].struct_type = STRUCT_BUILTINS;
  v[5].idata = static_cast<int32_t*>(calloc(size_t(struct_count * struct_size), 1));
  v[5].fdata = reinterpret_cast<float*>(v[5].idata);
  v[5].size = struct_count * struct_size;
  v[5].init_len = struct_count;
  scope.structs[STRUCT_BUILTINS].size = struct_size;
  fn->vars = scope.vars;
  fn->nvars = 6;
  fn->structs = scope.structs;
  fn->nstructs = &scope.nstructs;
  program->running = fn;
  program->network_slot = choice % NET_SCRIPT_SLOTS;
  const int slot = program->network_slot;
  TAG_SNET[slot] = 1;

  size_t at = kNetMessageHead;
  int k = 0;
  while (at < size) {
    const size_t length = data[at++];
    const size_t take = length < size - at ? length : size - at;
    RecvData d;
    memset(&d, 0, sizeof d);
    memcpy(d.data, data + at, take);
    d.length = int32_t(take);
    at += take;
    NetMessageCheck(SNET_NewMessageIncoming(&d, slot));
    // The record's own name, as a script would ask for it.
    char name[NET_MESSAGE_NAME] = {};
    if (take > 8) memcpy(name, d.data + 8, take - 8 < NET_MESSAGE_NAME - 1 ? take - 8 : NET_MESSAGE_NAME - 1);
    const int pick = (choice + k++) % 6;
    const int r = NetMessageReceive(program, name, kNetMessageVars[pick], (choice >> 3) & 1);
    NetMessageCheck(r == 0 || r == -1);
  }
  // Every honest record left is taken by a variable of its kind.
  for (int pick = 0; pick < 6; pick++) {
    LockPok();
    CElement<pok>* first = list_pok[slot].First;
    char name[NET_MESSAGE_NAME] = {};
    if (first) memcpy(name, first->data.message.name, NET_MESSAGE_NAME - 1);
    UnlockPok();
    if (!first) break;
    for (int guard = 0; guard < 64 && NetMessageReceive(program, name, kNetMessageVars[pick], false) == 0; guard++) {
    }
  }
  if (capacity > 0) NetMessageCheck(memchr(v[2].text, 0, size_t(capacity)) != nullptr);
  LockPok();
  list_pok[slot].Free();
  UnlockPok();
  TAG_SNET[slot] = 0;
  program->running = nullptr;
  return 0;
}
