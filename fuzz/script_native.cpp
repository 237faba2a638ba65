// Fuzzes native code of scripts. A first byte that is a multiple of 4: the
// rest is a script text, read, prepared and compiled in native mode (never
// run: a script may loop forever by design), then the runs of code are
// checked against the function's block. An odd first byte: the rest drives
// the program generator; 2 modulo 4: the rest picks statement shapes of the
// benchmarks' set and their operands' values, run in a loop of up to 63
// iterations. Either program is run by tree walk, by byte code and natively,
// and everything the runs leave behind must agree (byte code's floats within
// 1e-4 relative: its square root is an estimate and one Newton step, and a
// program may multiply by square roots many times over; native floats within
// 1e-6 of the larger value or of 1, whichever is more: x87 intermediates are
// kept wider, so a cancelling sum shows a few units in the last place of its
// largest term; a program that differs more must agree without the register
// form, and with it within 1e-2). Ints and errors agree exactly.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "fuzz/script_api.h"
#include "script/compiler.h"
#include "script/expression.h"
#include "script/native.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "bench/script/statement_shapes.h"
#include "tests/script/program_generator.h"

namespace {

const size_t kMaxText = 65536;

using script_fuzz::kApi;
using script_fuzz::kClasses;

// A run head's code lies in the block and ends with the end byte; its
// members follow it up to its jump (a joined if or switch with its markers).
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
    for (int m = k + 1; m < op.jump; m++) {
      const int kind = f->ops[m].kind;
      if (kind == TYPE_MERGED) continue;
      // A joined if or switch keeps its markers among its members.
      const bool marker =
          (op.joined_kind == TYPE_CONDITION && (kind == TYPE_ELSE || kind == TYPE_FINCONDITION)) ||
          (op.joined_kind == TYPE_SWITCH && (kind == TYPE_CASE || kind == TYPE_BREAK || kind == TYPE_ENDSWITCH));
      if (!marker) __builtin_trap();
    }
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

// What a run leaves behind: every global and local value in order, then the
// run-time error.
struct Outcome {
  std::vector<int> ints;
  std::vector<float> floats;
  std::string error;
};

Outcome OutcomeOf(Program* p) {
  Outcome o;
  auto add = [&](const Variable& v) {
    o.ints.push_back(v.ival);
    o.floats.push_back(v.fval);
    int n = v.size > 0 && (v.type == VAR_INT_ARRAY || v.type == VAR_FLOAT_ARRAY) ? v.size : 0;
    for (int i = 0; i < n; i++) {
      if (v.type == VAR_INT_ARRAY && v.idata) o.ints.push_back(v.idata[i]);
      else if (v.fdata) o.floats.push_back(v.fdata[i]);
    }
  };
  for (int g = 0; g < p->nglobals; g++) add(p->globals[g]);
  for (Fonction* f = p->functions; f; f = f->next)
    for (int l = 0; l < f->nvars && f->vars; l++) add(f->vars[l]);
  o.error = SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : "";
  return o;
}

bool Agree(const Outcome& a, const Outcome& b, float tolerance, float floor) {
  if (a.ints != b.ints || a.error != b.error || a.floats.size() != b.floats.size()) return false;
  for (size_t i = 0; i < a.floats.size(); i++) {
    if (Bits(a.floats[i]) == Bits(b.floats[i])) continue;
    const float x = a.floats[i], y = b.floats[i];
    if (!(fabsf(x - y) <= tolerance * fmaxf(floor, fmaxf(fabsf(x), fabsf(y))))) return false;
  }
  return true;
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

// Reads bytes as they come, zeros past the end.
struct Bytes {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; i++) w = w << 8 | Next();
    return w;
  }
};

// An int operand: one of the values where the walk's float steps start to
// round or wrap, or any 32 bits.
std::string IntValue(Bytes& in) {
  static const long long kValues[] = {0, 1, -1, 2, 7, -7, 4096, 4097, 100000, 16777215, 16777216, 16777217,
                                      -16777216, -16777217, 2147483647, -2147483647 - 1};
  const uint8_t pick = in.Next();
  long long v = pick < 200 ? kValues[pick % 16] : int32_t(in.Word());
  // The language reads no negative literal: 0 - v (and one less for -2^31).
  if (v == -2147483647 - 1) return "0 - 2147483647 - 1";
  return v < 0 ? "0 - " + std::to_string(-v) : std::to_string(v);
}

std::string FloatValue(Bytes& in) {
  static const char* const kValues[] = {"0", "1.5", "0.5", "0 - 2.7", "3000000000.0", "0.1", "16777217", "0 - 0.5"};
  const uint8_t pick = in.Next();
  if (pick < 200) return kValues[pick % 8];
  char text[32];
  snprintf(text, sizeof(text), "%.4f", double(int32_t(in.Word())) / 4096.0);
  return text[0] == '-' ? std::string("0 - ") + (text + 1) : std::string(text);
}

// One to four shapes of the set in one loop body, over up to 63 iterations
// from a chosen first i, with chosen operands; in LOOP or, with the high bit
// of the first byte, in a function LOOP calls (compiled after the script
// functions the shapes call, which the main functions are not).
std::string ShapesProgram(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  using statement_shapes::kShapeCount;
  using statement_shapes::kShapes;
  const uint8_t head = in.Next();
  const int count = 1 + head % 4;
  const bool apart = head & 0x80;
  std::string body;
  for (int k = 0; k < count; k++) body += std::string(kShapes[in.Next() % kShapeCount].ours) + "\n";
  const int iterations = in.Next() % 64;
  const int32_t first = int32_t(in.Word()) % (1 << 25);
  const std::string start = first < 0 ? "0 - " + std::to_string(-int64_t(first)) : std::to_string(first);
  std::string text = statement_shapes::OurGlobals() + "void OPEN()\n{\n}\n" +
                     (apart ? "void LOOP()\n{\nRUNS();\n}\nvoid RUNS()" : "void LOOP()") +
                     "\n{\nint i;\nint n;\nint total;\n"
                     "int d;\nint a;\nint b;\nfloat s;\nfloat x;\nfloat y;\nint k;\nint first;\nchar line[32];\n"
                     "vector v;\nfor (k=0;k<64;k++)\n{\nfa[k] = (k % 4) * 0.5;\nia[k] = k % 5;\n}\n"
                     "for (k=0;k<16;k++)\n{\nps[k].y = k * 0.25;\n}\nstrcpy(word, \"abcdefgh\");\n"
                     "v.x = 1.0;\nv.y = 2.0;\nv.z = 3.0;\n";
  // The operands in the order of their bytes (the order in which the
  // operands of + are evaluated is the compiler's).
  const std::string total = IntValue(in), d = IntValue(in), a = IntValue(in), b = IntValue(in);
  const std::string s = FloatValue(in), x = FloatValue(in), y = FloatValue(in);
  text += "total = " + total + ";\nd = " + d + ";\na = " + a + ";\nb = " + b + ";\ns = " + s + ";\nx = " + x +
          ";\ny = " + y + ";\nfirst = " + start + ";\nn = first + " + std::to_string(iterations) +
          ";\nfor (i=first;i<n;i++)\n{\n" + body + "}\nires = total;\nfres = s;\n}\nvoid CLOSE()\n{\n}\n";
  return text;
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
  const bool shapes = (data[0] & 3) == 2;
  bool generated = (data[0] & 1) || shapes;
  std::string text;
  if (shapes) {
    text = ShapesProgram(data + 1, size - 1);
  } else if (generated) {
    script_gen::Source source(data + 1, size - 1, size);
    text = script_gen::Generator(source, true).Program();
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
    Outcome outcome[3];
    const int modes[3] = {SCRIPT_COMPILE_TREE, SCRIPT_COMPILE_BYTECODE, SCRIPT_COMPILE_NATIVE};
    const char* names[3] = {"tree", "byte code", "native"};
    for (int m = 0; m < 3; m++) {
      Program* p = Load(text, modes[m], &read);
      if (!read || list_debug_strings.Count() != 0 || !p->loop) {
        fprintf(stderr, "%s refused:\n", names[m]);
        for (CElement<char*>* e = list_debug_strings.First; e; e = e->next) fprintf(stderr, "%s\n", e->data);
        fprintf(stderr, "%s\n", text.c_str());
        __builtin_trap();
      }
      SCRIPT_RUNTIME_ERROR = nullptr;
      p->loop->floatExecute(nullptr, nullptr);
      p->loop->floatExecute(nullptr, nullptr);
      outcome[m] = OutcomeOf(p);
      Free(p);
    }
    // A cancelling sum can magnify the register form's wider intermediates
    // past the margin: then the program without the register form must
    // agree, and with it within 1e-2.
    bool cancelled = false;
    if (!Agree(outcome[0], outcome[2], 1e-6f, 1.0f)) {
      NativeUseRegisterForm(false);
      Program* p = Load(text, SCRIPT_COMPILE_NATIVE, &read);
      NativeUseRegisterForm(true);
      SCRIPT_RUNTIME_ERROR = nullptr;
      p->loop->floatExecute(nullptr, nullptr);
      p->loop->floatExecute(nullptr, nullptr);
      Outcome memory = OutcomeOf(p);
      Free(p);
      cancelled = Agree(outcome[0], memory, 1e-6f, 1.0f) && Agree(outcome[0], outcome[2], 1e-2f, 1.0f);
    }
    for (int m = 1; m < 3; m++)
      if (!(m == 2 && cancelled) && !Agree(outcome[0], outcome[m], m == 1 ? 1e-4f : 1e-6f, m == 1 ? 0.0f : 1.0f)) {
        fprintf(stderr, "%s differs from the tree walk (error \"%s\" / \"%s\"):\n", names[m],
                outcome[0].error.c_str(), outcome[m].error.c_str());
        for (size_t i = 0; i < outcome[0].ints.size() && i < outcome[m].ints.size(); i++)
          if (outcome[0].ints[i] != outcome[m].ints[i])
            fprintf(stderr, "int %zu: %d / %d\n", i, outcome[0].ints[i], outcome[m].ints[i]);
        for (size_t i = 0; i < outcome[0].floats.size() && i < outcome[m].floats.size(); i++)
          if (Bits(outcome[0].floats[i]) != Bits(outcome[m].floats[i]))
            fprintf(stderr, "float %zu: %.9g / %.9g\n", i, outcome[0].floats[i], outcome[m].floats[i]);
        fprintf(stderr, "%s\n", text.c_str());
        __builtin_trap();
      }
  }
  ActiveDebug(DEBUG_OFF);
  CleanDebug();
  SetFnDebug(nullptr);
  return 0;
}
