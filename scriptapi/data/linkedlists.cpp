// The linked-list arrays, their built-ins and their file form.
#include "scriptapi/data/linkedlists.h"

#include <stdint.h>  // Required for: int32_t
#include <stdio.h>   // Required for: snprintf(), fwrite()

#include <mutex>

#include "editor/text/editinput.h"  // Required for: SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG
#include "foundation/runtime.h"     // Required for: FreeAllLinkedListHook
#include "script/execute.h"         // Required for: function_in_execution
#include "script/expression.h"      // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"
#include "scriptapi/data/files.h"  // Required for: the file table and its records

std::vector<ScriptLinkedList> LinkedLists[LINKED_LIST_ARRAYS];

namespace {

std::recursive_mutex lists_lock;
using Guard = std::lock_guard<std::recursive_mutex>;
thread_local char grr[64];

enum { GLOBAL_REFERENCE = 32768 };

// Array n, or null with the Overbounds message under name.
std::vector<ScriptLinkedList>* Array(int n, const char* name) {
  if (n >= 0 && n < LINKED_LIST_ARRAYS) return &LinkedLists[n];
  ScriptRefuseOverbounds(name, n, LINKED_LIST_ARRAYS);
  return nullptr;
}

// List index of array n, or null: a bad index reports only in debug mode and
// then sets *reported.
ScriptLinkedList* List(const Variable* args, const char* name, bool* reported) {
  *reported = false;
  std::vector<ScriptLinkedList>* a = Array(ArgInt(args, 0), name);
  if (!a) {
    *reported = true;
    return nullptr;
  }
  const int index = ArgInt(args, 1);
  if (index >= 0 && index < int(a->size())) return &(*a)[size_t(index)];
  if (!SCRIPT_RUNTIME_ERROR && SCRIPT_PROG_USE_BYTECODE_FOR_DEBUG) {
    snprintf(grr, sizeof grr, "%s [%d]", "Error indices", index);
    ScriptRefuse(name, grr);
    *reported = true;
  }
  return nullptr;
}

// The value for a bad index: -1 when it was reported, else the built-in's own.
int Bad(bool reported, int own) { return reported ? -1 : own; }

// The int array variable a dump writes into, by name or reference.
Variable* ByName(const char* name) { return ScriptVariableByName(ScriptCallingFunction(), name, VAR_INT_ARRAY); }

Variable* ByReference(int var) {
  Fonction* f = ScriptCallingFunction();
  if (!f || var < 0) return nullptr;
  Variable* v = nullptr;
  if (var < GLOBAL_REFERENCE) {
    if (f->vars && var < f->nvars) v = &f->vars[var];
  } else if (f->globals && var - GLOBAL_REFERENCE < f->nglobals) {
    v = &f->globals[var - GLOBAL_REFERENCE];
  }
  return v && v->type == VAR_INT_ARRAY ? v : nullptr;
}

int Dump(Variable* args, Variable* v, int ofs, const char* name) {
  Guard guard(lists_lock);
  bool reported = false;
  ScriptLinkedList* l = List(args, name, &reported);
  if (!v) return 0;
  if (!l) return Bad(reported, 0);
  const long long n = (long long)l->values.size(), elements = ScriptVariableElements(v);
  if (ofs < 0 || !v->idata || ofs + n > elements) {
    ScriptRefuseOverbounds(name, ofs + n, elements);
    return -1;
  }
  for (long long k = 0; k < n; ++k) v->idata[ofs + k] = l->values[size_t(k)];
  return int(n);
}

void Drop(ScriptLinkedList* l) { l->cachedIndex = -1; }

}  // namespace

void FreeAllScriptLinkedLists() {
  Guard guard(lists_lock);
  for (std::vector<ScriptLinkedList>& a : LinkedLists) std::vector<ScriptLinkedList>().swap(a);
}

void ScriptInstallLinkedListHooks() { FreeAllLinkedListHook = FreeAllScriptLinkedLists; }

int script_alloc_linked_list_array(Variable* args) {
  static const char kName[] = "allocateLinkedListArray";
  Guard guard(lists_lock);
  std::vector<ScriptLinkedList>* a = Array(ArgInt(args, 0), kName);
  if (!a) return -1;
  const int len = ArgInt(args, 1);
  if (len < 0 || len > LINKED_LIST_MOST) {
    ScriptRefuseOverbounds(kName, len, LINKED_LIST_MOST);
    return -1;
  }
  std::vector<ScriptLinkedList>(size_t(len)).swap(*a);
  return 0;
}

int script_free_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  std::vector<ScriptLinkedList>* a = Array(ArgInt(args, 0), "freeLinkedListArray");
  if (!a) return -1;
  std::vector<ScriptLinkedList>().swap(*a);
  return 0;
}

int script_clear_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "clearLinkedListArray", &reported);
  if (!l) return Bad(reported, 0);
  std::vector<int>().swap(l->values);
  Drop(l);
  return 0;
}

int script_add_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "addLinkedListArray", &reported);
  if (!l) return Bad(reported, 0);
  l->values.push_back(ArgInt(args, 2));
  Drop(l);
  return 0;
}

int script_get_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "getLinkedListArray", &reported);
  if (!l) return Bad(reported, 0);
  const int n = int(l->values.size()), pos = ArgInt(args, 2);
  if (n == 0) return 0;
  // From the cached node by the difference, else from the first; the walk stops at the ends.
  long long node = l->cachedIndex < 0 ? (pos > 0 ? pos : 0) : (long long)l->cachedNode + pos - l->cachedIndex;
  if (node < 0) node = 0;
  if (node > n - 1) node = n - 1;
  l->cachedIndex = pos;
  l->cachedNode = int(node);
  return l->values[size_t(node)];
}

int script_getpos_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "getposLinkedListArray", &reported);
  if (!l) return Bad(reported, -1);
  const int val = ArgInt(args, 2);
  for (size_t k = 0; k < l->values.size(); ++k)
    if (l->values[k] == val) return int(k);
  return -1;
}

int script_del_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "delLinkedListArray", &reported);
  if (!l) return -1;
  const int val = ArgInt(args, 2);
  for (size_t k = 0; k < l->values.size(); ++k)
    if (l->values[k] == val) {
      l->values.erase(l->values.begin() + long(k));
      Drop(l);
      break;
    }
  return -1;
}

int script_delndx_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "delindexLinkedListArray", &reported);
  if (!l) return -1;
  const int pos = ArgInt(args, 2), n = int(l->values.size());
  if (n > 0 && pos < n) {
    l->values.erase(l->values.begin() + (pos > 0 ? pos : 0));
    Drop(l);
  }
  return -1;
}

int script_len_linked_list_array(Variable* args) {
  Guard guard(lists_lock);
  bool reported;
  ScriptLinkedList* l = List(args, "lengthLinkedListArray", &reported);
  return l ? int(l->values.size()) : Bad(reported, 0);
}

int script_dump_linked_list_array(Variable* args) {
  return Dump(args, ByName(ArgText(args, 2)), 0, "dumpLinkedListArray");
}

int script_dump_linked_list_array_p(Variable* args) {
  return Dump(args, ByReference(ArgInt(args, 2)), 0, "dumpLinkedListArrayPtr");
}

int script_dump_linked_list_array2(Variable* args) {
  return Dump(args, ByName(ArgText(args, 2)), ArgInt(args, 3), "dumpOffsetLinkedListArray");
}

int script_dump_linked_list_array2_p(Variable* args) {
  return Dump(args, ByReference(ArgInt(args, 2)), ArgInt(args, 3), "dumpOffsetLinkedListArrayPtr");
}

int script_file_write_linked_list(Variable* args) {
  ScriptFileLock lock;
  Guard guard(lists_lock);
  FILE* f = ScriptFileWriter(ArgInt(args, 0), "fileWriteLinkedLists");
  if (!f) return -1;
  std::vector<int32_t> out;
  out.push_back(LINKED_LIST_ARRAYS);
  for (const std::vector<ScriptLinkedList>& a : LinkedLists) {
    out.push_back(int32_t(a.size()));
    for (const ScriptLinkedList& l : a) {
      out.push_back(int32_t(l.values.size()));
      out.insert(out.end(), l.values.begin(), l.values.end());
    }
  }
  fwrite(out.data(), 4, out.size(), f);
  const long long bytes = 4LL * (long long)out.size();
  return bytes > 0x7fffffff ? 0x7fffffff : int(bytes);
}

int script_file_read_linked_list(Variable* args) {
  ScriptFileLock lock;
  Guard guard(lists_lock);
  WARPFILE* f = ScriptFileRecord(ArgInt(args, 0), "fileReadLinkedLists");
  if (!f) return -1;
  auto get = [f](int32_t* n) { return WARPfread(n, 4, 1, f) == 4; };
  auto left = [f]() { return (long long)WARPfsize(f) - WARPftell(f); };
  int32_t arrays = 0;
  if (!get(&arrays)) return -1;
  if (arrays <= 0) return 0;
  if (arrays > LINKED_LIST_ARRAYS) return -1;
  // The whole file is read into new arrays first: a damaged one changes nothing.
  std::vector<std::vector<ScriptLinkedList>> read(static_cast<size_t>(arrays));
  for (std::vector<ScriptLinkedList>& a : read) {
    int32_t n = 0;
    if (!get(&n) || (long long)n * 4 > left()) return -1;
    if (n <= 0) continue;
    a.resize(size_t(n));
    for (ScriptLinkedList& l : a) {
      int32_t k = 0;
      if (!get(&k) || k < 0 || (long long)k * 4 > left()) return -1;
      l.values.resize(size_t(k));
      if (k && WARPfread(l.values.data(), 4, k, f) != 4 * k) return -1;
    }
  }
  for (int32_t i = 0; i < arrays; ++i) LinkedLists[i].swap(read[size_t(i)]);
  return 0;
}
