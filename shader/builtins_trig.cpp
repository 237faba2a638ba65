// Trigonometric built-ins sin, cos, tan, asin, acos and atan: the target's own function
// in high-level text and on the emulator; on the assembly targets a range reduction
// through the fractional part of expp/EXP, folding and an odd series whose coefficients
// come from the named constants trigo_mod, trigo_cst and trigo_cst2 to trigo_cst4.
#include <string.h>  // Required for: strcmp(), strchr(), strlen()

#include "shader/builtins.h"
#include "shader/emulator.h"
#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

namespace {

enum Function { SIN, COS, TAN, ASIN, ACOS, ATAN };

struct Sequence {
  BuiltinCall* c;
  const char* mov;
  const char* add;
  const char* mul;
  const char* mad;
  const char* expp;
  const char* sge;
  const char* slt;
};

// The last line of a series: into a masked destination directly, else into x and then
// copied into y, z and w.
void Finish(Sequence& q, const char* masked, const char* plain, const char* op, const char* s1, const char* s2,
            const char* s3) {
  BuiltinCall& c = *q.c;
  const char* d = c.destination;
  if (strchr(d, '.')) {
    if (s3) c.vp->emit(c.list, masked, op, d, s1, s2, s3);
    else c.vp->emit(c.list, masked, op, d, s1, s2);
  } else {
    if (s3) c.vp->emit(c.list, plain, op, d, s1, s2, s3);
    else c.vp->emit(c.list, plain, op, d, s1, s2);
    c.vp->emit(c.list, "%s %s.yzw,%s.x", q.mov, d, d);
  }
}

// The sine sequence (the cosine adds 3pi/2 instead of pi in its first line).
void SineSequence(Sequence& q, const char* a, bool cosine) {
  BuiltinCall& c = *q.c;
  CVertexProgram* vp = c.vp;
  const char* t0 = Temporary(c);
  const char* t1 = Temporary(c);
  const char* P = vp->var("trigo_mod", 0);
  const char* K = vp->var("trigo_cst", 0);
  const char* C2 = vp->var("trigo_cst2", 0);
  CList<Code>* l = c.list;
  bool masked = strchr(a, '.') != nullptr;
  if (cosine) vp->emit(l, masked ? "%s %s.x,%s,%s.w" : "%s %s.x,%s.x,%s.w", q.add, t1, a, P);
  else vp->emit(l, masked ? "%s %s.x,%s,%s.x" : "%s %s.x,%s.x,%s.x", q.add, t1, a, P);
  vp->emit(l, "%s %s.x,%s.x,%s.y", q.mul, t1, t1, P);
  vp->emit(l, "%s %s.y,%s.x", q.expp, t0, t1);
  vp->emit(l, "%s %s.w,%s.y,%s.z,-%s.x", q.mad, t1, t0, P, P);
  vp->emit(l, "%s %s.x,%s.w,%s.x", q.sge, t1, t1, K);
  vp->emit(l, "%s %s.y,%s.z,-%s.x", q.add, t0, K, t1);
  vp->emit(l, "%s %s.x,%s.w,%s.x", q.mul, t0, t1, t1);
  vp->emit(l, "%s %s.x,-%s.w,%s.y,%s.x", q.mad, t0, t1, t0, t0);
  vp->emit(l, "%s %s.y,%s.x,%s.y", q.sge, t0, t0, K);
  vp->emit(l, "%s %s.z,%s.w,-%s.x", q.add, t0, K, t0);
  vp->emit(l, "%s %s.w,%s.z,-%s.y", q.add, t0, K, t0);
  vp->emit(l, "%s %s.y,%s.x,%s.w", q.mul, t1, t0, t0);
  vp->emit(l, "%s %s.y,%s.z,%s.y,%s.y", q.mad, t1, t0, t0, t1);
  vp->emit(l, "%s %s.z,%s.w,%s.x", q.slt, t1, t1, K);
  vp->emit(l, "%s %s.x,%s.x,-%s.z", q.add, t1, t1, t1);
  vp->emit(l, "%s %s.x,%s.y,%s.y", q.mul, t0, t1, t1);
  vp->emit(l, "%s %s.y,%s.x,%s.y", q.mul, t0, t0, t1);
  vp->emit(l, "%s %s.z,%s.x,%s.y", q.mul, t0, t0, t0);
  vp->emit(l, "%s %s.x,-%s.y,%s.x,%s.y", q.mad, t0, t0, C2, t1);
  vp->emit(l, "%s %s.x,%s.z,%s.y,%s.x", q.mad, t0, t0, C2, t0);
  Finish(q, "%s %s,%s.x,%s.x", "%s %s.x,%s.x,%s.x", q.mul, t1, t0, nullptr);
}

// tan, asin, atan and acos: the series input u in T.x, then its odd powers.
void OddSeries(Sequence& q, const char* a, int function) {
  BuiltinCall& c = *q.c;
  CVertexProgram* vp = c.vp;
  CList<Code>* l = c.list;
  const char* t = Temporary(c);
  bool masked = strchr(a, '.') != nullptr;
  const char* series = function == TAN ? "trigo_cst3" : function == ATAN ? "trigo_cst4" : "trigo_cst2";
  if (function == TAN) {
    const char* P = vp->var("trigo_mod", 0);
    vp->emit(l, masked ? "%s %s.x,%s,%s.x" : "%s %s.x,%s.x,%s.x", q.add, t, a, P);
    vp->emit(l, "%s %s.x,%s.x,%s.y", q.mul, t, t, P);
    vp->emit(l, "%s %s.y,%s.x", q.expp, t, t);
    vp->emit(l, "%s %s.x,%s.y,%s.z,-%s.x", q.mad, t, t, P, P);
  } else {
    vp->emit(l, masked ? "%s %s.x,%s" : "%s %s.x,%s.x", q.mov, t, a);
  }
  const char* C = vp->var(series, 0);
  vp->emit(l, "%s %s.y,%s.x,%s.x", q.mul, t, t, t);
  vp->emit(l, "%s %s.z,%s.y,%s.x", q.mul, t, t, t);
  vp->emit(l, "%s %s.w,%s.z,%s.y", q.mul, t, t, t);
  vp->emit(l, "%s %s.y,%s.w,%s.y", q.mul, t, t, t);
  vp->emit(l, "%s %s.x,%s.x,%s.z,%s.x", q.mad, t, C, t, t);
  vp->emit(l, "%s %s.x,%s.y,%s.w,%s.x", q.mad, t, C, t, t);
  if (function != ACOS) {
    Finish(q, "%s %s,%s.z,%s.y,%s.x", "%s %s.x,%s.z,%s.y,%s.x", q.mad, C, t, t);
    return;
  }
  vp->emit(l, "%s %s.x,%s.z,%s.y,%s.x", q.mad, t, C, t, t);
  Finish(q, "%s %s,%s.y,-%s.x", "%s %s.x,%s.y,-%s.x", q.add, vp->var("trigo_cst", 0), t, nullptr);
}

}  // namespace

const char* OneArgument(BuiltinCall& c) {
  CVertexProgram* vp = c.vp;
  const char* d = c.destination;
  // A temporary as wide as the destination, taken whatever the argument.
  const char* part = ComponentPart(d);
  size_t letters = part ? strlen(part) : 0;
  if (part && (letters == 0 || letters > 4)) {
    vp->statement_error = 1;
    return nullptr;
  }
  static const char* const masks[] = {"r%d", "r%d.x", "r%d.xy", "r%d.xyz", "r%d"};
  vp->put(c.slots[2], STRING_SLOT_SIZE, masks[letters], vp->new_temp_register());
  const char* a = str_simple(c.args) ? vp->var(c.args, 0) : vp->compile(c.args, c.slots[2], c.list);
  if (vp->numberswz(a) > vp->numberswz(d)) vp->statement_error = 1;
  return a;
}

int CompileTrigBuiltin(BuiltinCall& c, char** result) {
  static const char* const names[] = {"sin", "cos", "tan", "asin", "acos", "atan"};
  int function = -1;
  for (int i = 0; i < 6; ++i)
    if (!strcmp(c.name, names[i])) function = i;
  if (function < 0) return 0;
  CVertexProgram* vp = c.vp;
  const char* d = c.destination;
  *result = c.destination;
  const char* a = OneArgument(c);
  if (!a) return 1;

  if (c.kind == BT_EMULATOR) {
    vp->emulate(EMU_SIN + function, d, a, "");
    return 1;
  }
  if (HighLevel(c)) {
    if (function == ATAN && c.kind != BT_GLSL) {
      vp->emit(c.list, "%s = atan( %s )", d, a);
      return 1;
    }
    vp->outputfield1(c.slots[4], d, a);
    if (function == ATAN) vp->emit(c.list, "%s = atan( %s , 1.0 )", c.slots[4], a);
    else vp->emit(c.list, "%s = %s( %s )", c.slots[4], names[function], a);
    *result = c.slots[4];
    return 1;
  }
  Sequence q{&c, Mnemonic(c, I_MOV), Mnemonic(c, I_ADD), Mnemonic(c, I_MUL), Mnemonic(c, I_MAD),
             Mnemonic(c, I_EXPP), Mnemonic(c, I_SGE), Mnemonic(c, I_SLT)};
  if (function <= COS) {
    if (c.kind == BT_ASSEMBLY && vp->pixel_model && vp->count_texld) {
      // Pixel shaders of model 2 have sincos: y receives the sine, x the cosine.
      char* t = Temporary(c);
      bool masked = strchr(a, '.') != nullptr;
      const char* sc1 = vp->var("sc1", 0);
      const char* sc2 = vp->var("sc2", 0);
      char lane = function == SIN ? 'y' : 'x';
      vp->emit(c.list, masked ? "sincos %s.%c,%s,%s,%s" : "sincos %s.%c,%s.x,%s,%s", t, lane, a, sc1, sc2);
      vp->emit(c.list, "%s %s,%s.%c", q.mov, d, t, lane);
      return 1;
    }
    SineSequence(q, a, function == COS);
    return 1;
  }
  OddSeries(q, a, function);
  return 1;
}
