// Fuzzes native code of scripts. An even first byte: the rest is a script
// text, read, prepared and compiled in native mode (never run: a script may
// loop forever by design), then the runs of code are checked against the
// function's block. An odd first byte: the rest drives the program
// generator; its program is run by tree walk and natively, and everything
// the runs leave behind must agree.
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "script/compiler.h"
#include "script/expression.h"
#include "script/native.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "fuzz/script_api.h"
#include "tests/script/program_generator.h"

namespace {

const size_t kMaxText = 65536;

using script_fuzz::kApi;
using script_fuzz::kClasses;

// A run head's code lies in the block and ends with the end byte; its
// members follow it up to its jump.
void Check(Fonction* f) {
  if (!f || !f->ops) return;
  const uint8_t* block = static_cast<const uint8_t*>(f->native_code);
  for (int k = 0; k < f->nops; k++) {
    const OperationScaned& op = f->ops[k];
    if (op.jump < 0 || op.jump > f->nops) __builtin_trap();
    if (op.kind != TYPE_OPGENERATED) continue;
    const uint8_t* code = reinterpret_cast<const uint8_t*>(op.code);
    if (!block || !code || code < block || code + op.code_a > block + f->native_size) __builtin_trap();
    if (op.code_a < 2 || code[op.code_a - 1] != 0xC3) __builtin_trap();
    for (int m = k + 1; m < op.jump; m++)
      if (f->ops[m].kind != TYPE_MERGED) __builtin_trap();
  }
}

// A float's bits; the signs of NaN and zero are left out.
uint32_t Bits(float v) {
  if (v != v) return 0x7fc00000u;
  if (v == 0) return 0;
  uint32_t bits;
  memcpy(&bits, &v, 4);
  return bits;
}

std::string Outcome(Program* p) {
  std::string s;
  char t[64];
  auto add = [&](const Variable& v) {
    snprintf(t, sizeof t, " %d/%08x", v.ival, Bits(v.fval));
    s += t;
    int n = v.size > 0 && (v.type == VAR_INT_ARRAY || v.type == VAR_FLOAT_ARRAY) ? v.size : 0;
    for (int i = 0; i < n; i++) {
      if (v.type == VAR_INT_ARRAY && v.idata) snprintf(t, sizeof t, ",%d", v.idata[i]);
      else if (v.fdata) snprintf(t, sizeof t, ",%08x", Bits(v.fdata[i]));
      s += t;
    }
  };
  for (int g = 0; g < p->nglobals; g++) add(p->globals[g]);
  for (Fonction* f = p->functions; f; f = f->next) {
    s += "\n";
    for (int l = 0; l < f->nvars && f->vars; l++) add(f->vars[l]);
  }
  s += "\n";
  s += SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
  return s;
}

Program* Load(const std::string& text, int mode, bool* read) {
  CleanDebug();
  Program* p = new Program();
  p->compile_mode = uint8_t(mode);
  VirtualTextFile f;
  f.Mem(("{\n" + text + "\n}\n").c_str());
  *read = p->ReadProgramFromFile(&f);
  if (*read) p->Prepare(kApi, kClasses);
  f.Free();
  return p;
}

void Free(Program* p) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  p->Release();
  delete p;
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
    text = text.c_str();
  }
  ActiveDebug(DEBUG_LIST);
  SetDebugFileName("");
  bool read = false;
  if (!generated) {
    Program* p = Load(text, SCRIPT_COMPILE_NATIVE, &read);
    if (read) {
      for (Fonction* f : {p->open, p->loop, p->close}) Check(f);
      for (Fonction* f = p->functions; f; f = f->next) Check(f);
    }
    Free(p);
  } else {
    std::string outcome[2];
    const int modes[2] = {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_NATIVE};
    for (int m = 0; m < 2; m++) {
      Program* p = Load(text, modes[m], &read);
      if (!read || list_debug_strings.Count() != 0 || !p->loop) {
        fprintf(stderr, "refused:\n%s\n", text.c_str());
        __builtin_trap();
      }
      SCRIPT_RUNTIME_ERROR = nullptr;
      p->loop->floatExecute(nullptr, nullptr);
      p->loop->floatExecute(nullptr, nullptr);
      outcome[m] = Outcome(p);
      Free(p);
    }
    if (outcome[0] != outcome[1]) {
      fprintf(stderr, "tree:\n%s\nnative:\n%s\n%s\n", outcome[0].c_str(), outcome[1].c_str(), text.c_str());
      __builtin_trap();
    }
  }
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  SetFnDebug(nullptr);
  return 0;
}
