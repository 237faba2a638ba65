// Fuzzes the script compiler in tree mode, or in byte-code mode when bit 2 of
// the first byte is set. An even first byte: the rest is a script text, read,
// prepared (against the editor's API table when bit 1 is set, else a small
// one) and compiled (never run: a script may loop forever by design), then the
// compiled operations are checked. An odd first
// byte: the rest drives the program generator, whose programs must compile
// without a message and whose LOOP must run to its end.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "editor/prog/translate.h"
#include "fuzz/script_api.h"
#include "script/compiler.h"
#include "script/expression.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "tests/script/program_generator.h"

namespace {

// Longer texts take the same paths, only slower.
const size_t kMaxText = 65536;

using script_fuzz::kApi;
using script_fuzz::kClasses;

// What a finished compile promises the walk.
void Check(Fonction* f) {
  if (!f || !f->ops) return;
  for (int k = 0; k < f->nops; k++) {
    const OperationScaned& op = f->ops[k];
    if (op.jump < 0 || op.jump > f->nops) __builtin_trap();
    if (op.else_jump < -1 || op.else_jump > f->nops) __builtin_trap();
    if (op.kind == TYPE_BREAK && (op.work < -1 || op.work >= k)) __builtin_trap();
    if (f->compile_stopped) continue;
    if (op.kind == TYPE_OPERATION && !op.exec) __builtin_trap();
    bool quick = op.kind == TYPE_CONDITIONQ || op.kind == TYPE_WHILEQ;
    if (quick && !(op.tree && op.tree->left->intPtr && op.tree->right->intPtr)) __builtin_trap();
  }
}

void CheckAll(Program* p) {
  for (Fonction* f : {p->open, p->loop, p->close}) Check(f);
  for (Fonction* f = p->functions; f; f = f->next) Check(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  if (size > kMaxText) size = kMaxText;
  bool generated = data[0] & 1;
  std::string text;
  if (generated) {
    script_gen::Source source(data + 1, size - 1, size);
    text = script_gen::Generator(source).Program();
  } else {
    text.assign(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();  // a script text stops at a zero byte
  }
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  CleanDebug();
  Program* p = new Program();
  if (data[0] & 4) p->compile_mode = SCRIPT_COMPILE_BYTECODE;
  VirtualTextFile f;
  f.Mem(("{\n" + text + "\n}\n").c_str());
  bool read = p->ReadProgramFromFile(&f);
  // A text the reader refuses is never compiled.
  if (read) {
    // Texts with bit 1 set in the first byte bind the editor's whole API table.
    p->Prepare(!generated && (data[0] & 2) ? Translate : kApi, kClasses);
    CheckAll(p);
  }
  if (generated) {
    if (!read || list_debug_strings.Count() != 0) {
      for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) fprintf(stderr, "%s\n", e->data);
      fprintf(stderr, "%s\n", text.c_str());
      __builtin_trap();
    }
    SCRIPT_RUNTIME_ERROR = nullptr;
    p->loop->floatExecute(nullptr, nullptr);
    if (SCRIPT_RUNTIME_ERROR) {
      fprintf(stderr, "%s\n%s\n", SCRIPT_RUNTIME_ERROR, text.c_str());
      __builtin_trap();
    }
  }
  SCRIPT_RUNTIME_ERROR = nullptr;
  p->Release();
  f.Free();
  delete p;
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  SetFnDebug(nullptr);
  return 0;
}
