// The emulated vertex program: operand parsing, instruction records, the handlers of the
// 28 instructions and the vertex loop.
#include "shader/emulator.h"

#include <math.h>    // Required for: sinf, logf, exp2f, powf, truncf
#include <stdio.h>   // Required for: snprintf
#include <stdlib.h>  // Required for: malloc, free
#include <string.h>  // Required for: memcpy, strchr, strcmp

#if defined(__SSE__)
#include <xmmintrin.h>  // Required for: _mm_rsqrt_ss
#endif

#include "shader/shadertext.h"
#include "shader/vertexprogram.h"

const char* const op_str[EMU_OPCODES] = {
    "MOV", "ADD",  "SUB",  "MUL",  "RCP", "RSQ", "SGE", "SLT",   "M4X4", "M3X3",  "CROSS",   "MAX", "MIN", "DP3",
    "SIN", "COS", "TAN", "ASIN", "ACOS", "ATAN", "EXP", "LOG", "TGT", "FLOOR", "LIT", "PLANE", "EQPLANE", "ABS"};

int CSVP_id = 0;
int CSVP_number = 0;
int CSVP_modifier = 0;
int CSVP_prefix = 0;

float ff_abs(float x) { return x < 0.0f ? -x : x; }

namespace {

// ---------------------------------------------------------------------------
// Operand parsing

struct Operand {
  int kind;      // 0 none, 1 to 20 the register kinds of GetPrm
  int number;    // register number (0 for a bracketed constant)
  int mask;      // component mask, 15 without a suffix
  int prefix;    // EMU_PLAIN, EMU_NEGATE or EMU_COMPLEMENT
  int bracketed; // 1 for "c[N+a0.x]"
  int offset;    // N of a bracketed operand, -1 when it is not a register number
};

// Kinds of v0 to v9.
const int kInputKinds[10] = {3, 17, 18, 4, 20, 5, 6, 7, 8, 9};

// Decimal digits from p to end (exclusive), at least one; values are capped so that
// overlong numbers stay out of range instead of overflowing. -1 when not all digits.
int Digits(const char* p, const char* end) {
  if (p >= end) return -1;
  int n = 0;
  for (; p < end; ++p) {
    if (*p < '0' || *p > '9') return -1;
    if (n < 1000000) n = n * 10 + (*p - '0');
  }
  return n;
}

void Parse(const char* text, Operand* o) {
  *o = Operand{0, 0, 15, EMU_PLAIN, 0, -1};
  if (!text) return;
  char s[256];
  while (*text == ' ' || *text == '\t') ++text;
  size_t n = strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (n >= sizeof s) return;
  memcpy(s, text, n);
  s[n] = 0;

  // Prefix: "1-" or "1 - " complements, "-" negates.
  char* p = s;
  if (p[0] == '1') {
    char* q = p + 1;
    while (*q == ' ') ++q;
    if (*q == '-') {
      ++q;
      while (*q == ' ') ++q;
      o->prefix = EMU_COMPLEMENT;
      p = q;
    }
  } else if (p[0] == '-') {
    ++p;
    while (*p == ' ') ++p;
    o->prefix = EMU_NEGATE;
  }

  // Suffix part: from the first "]" of a bracketed operand, else the whole text.
  char* open = strchr(p, '[');
  char* suffix = p;
  if (open) {
    o->bracketed = 1;
    char* close = strchr(open, ']');
    if (!close) return;
    suffix = close;
    // N: the text between "[" and its matching "]", cut at its first "+".
    int depth = 0;
    char* match = nullptr;
    for (char* c = open; *c; ++c) {
      if (*c == '[') ++depth;
      if (*c == ']' && --depth == 0) {
        match = c;
        break;
      }
    }
    if (match) {
      char* plus = open + 1;
      while (plus < match && *plus != '+') ++plus;
      o->offset = Digits(open + 1, plus);
    }
  }
  char* dot = strchr(suffix, '.');
  if (dot) {
    o->mask = 0;
    for (char* c = dot + 1; *c; ++c) {
      if (*c == 'x' || *c == 'X') o->mask |= 1;
      if (*c == 'y' || *c == 'Y') o->mask |= 2;
      if (*c == 'z' || *c == 'Z') o->mask |= 4;
      if (*c == 'w' || *c == 'W') o->mask |= 8;
    }
  }

  // Name part: cut at the first "[", then at the first ".".
  if (open) *open = 0;
  char* name_dot = strchr(p, '.');
  if (name_dot) *name_dot = 0;
  const char* end = p + strlen(p);
  switch (p[0]) {
    case 'a':
      if (!o->bracketed) o->kind = 19;
      break;
    case 'c':
      if (o->bracketed) {
        if (p[1] == 0) o->kind = 2;
      } else {
        int k = Digits(p + 1, end);
        if (k >= 0) {
          o->kind = 2;
          o->number = k;
        }
      }
      break;
    case 'r': {
      int k = o->bracketed ? -1 : Digits(p + 1, end);
      if (k >= 0) {
        o->kind = 1;
        o->number = k;
      }
      break;
    }
    case 'v': {
      int k = o->bracketed ? -1 : Digits(p + 1, end);
      if (k >= 0 && k <= 9) o->kind = kInputKinds[k];
      break;
    }
    case 'o':
      if (o->bracketed) break;
      if (!strcmp(p, "oPos")) o->kind = 10;
      else if (!strcmp(p, "oD0")) o->kind = 12;
      else if (!strcmp(p, "oD1")) o->kind = 13;
      else if (!strcmp(p, "oT0")) o->kind = 14;
      else if (!strcmp(p, "oT1")) o->kind = 15;
      else if (!strcmp(p, "oT2")) o->kind = 16;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------------------
// Instruction semantics. Registers are handled as four-lane vectors (the compiler's vector
// extension: SSE on x86-64); the lane order of every sum is that of the plain formulas.

typedef float v4 __attribute__((vector_size(16)));
typedef int32_t v4i __attribute__((vector_size(16)));
typedef float v4u __attribute__((vector_size(16), aligned(4)));  // a register in place

const CVector4 kZero = {0.0f, 0.0f, 0.0f, 0.0f};
const CMatrix kIdentity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
const float kLitBound = 127.99610137939453f;

inline bool TwoSources(int opcode) {
  switch (opcode) {
    case EMU_ADD: case EMU_SUB: case EMU_MUL: case EMU_SGE: case EMU_SLT: case EMU_M4X4: case EMU_M3X3:
    case EMU_CROSS: case EMU_MAX: case EMU_MIN: case EMU_DP3: case EMU_TGT: case EMU_PLANE: case EMU_EQPLANE:
      return true;
    default:
      return false;
  }
}

inline bool MatrixSource(int opcode) { return opcode == EMU_M4X4 || opcode == EMU_M3X3; }

// The lane of a one-component mask, -1 for any other mask.
inline int SingleLane(int mask) {
  switch (mask) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}

// The scalar of the trigonometric opcodes: x for the full mask (and for mask 0), else the
// last component of x, y, z, w named in the mask.
inline int ScalarLane(int mask) {
  if (mask == 15 || mask == 0) return 0;
  if (mask & 8) return 3;
  if (mask & 4) return 2;
  if (mask & 2) return 1;
  return 0;
}

// One source as an instruction reads it: a whole register, or one lane repeated. stride is
// the distance in floats between the copies of the register of consecutive vertices (0 for
// a register that is the same for every vertex).
struct Source {
  const float* p;
  int stride;
  int lane;    // -1: the register as it is
  int prefix;  // EMU_PLAIN, EMU_NEGATE or EMU_COMPLEMENT
};

// One record made ready to run over one or several vertices.
struct Op {
  int opcode;
  int write_mask;  // lanes written (15 for the opcodes that write all four)
  float* dst;
  int dst_stride;
  Source a, b;
  const float* m;  // matrix elements
  int relative;
  int base;
  const float* a0;  // x of the address register, for relative operands
  int a0_stride;
  const CVector4* constants;
  const CMatrix* matrices;
  v4i keep;  // lanes of the destination left as they are
};

inline v4 Splat(float x) { return v4{x, x, x, x}; }

inline v4 Choose(v4i m, v4 yes, v4 no) { return (v4)((m & (v4i)yes) | (~m & (v4i)no)); }

inline float RsqEstimate(float x) {
#if defined(__SSE__)
  return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
#else
  return 1.0f / sqrtf(x);
#endif
}

// A lane passed through a signed 32-bit integer (out of range and NaN give the integer's
// minimum, as the processor's conversion does).
inline float ThroughInt(float v) {
  if (v > -2147483648.0f && v < 2147483648.0f) return static_cast<float>(static_cast<int32_t>(v));
  return -2147483648.0f;
}

// a0.x rounded toward zero; values that no bank can hold map far outside every bank.
inline int AddressOffset(float x) { return x > -65536.0f && x < 65536.0f ? static_cast<int>(x) : 1 << 20; }

// The place a relative operand reads at vertex j: its first register moved by a0.x.
inline int RelativeAt(const Op& o, int j) { return o.base + AddressOffset(o.a0[j * o.a0_stride]); }

// The matrix of vertex j. A relative place outside the bank reads the identity.
inline const float* MatrixAt(const Op& o, int j) {
  if (o.relative != 2) return o.m;
  int at = RelativeAt(o, j);
  return at >= 0 && at < EMU_CONSTANTS ? o.matrices[at].m : kIdentity.m;
}

// Vertices run together (at most this many) when no register carries a value from one
// vertex to the next.
const int kBlock = 64;

// Reads a source for n vertices as the instruction sees it: moved by a0.x when relative (a
// place outside the bank reads zeros), one lane repeated, negated or complemented. Each step
// is its own loop so that the loops carry no tests.
void Gather(const Op& o, int which, int n, v4* out) {
  const Source& s = which ? o.b : o.a;
  if (o.relative == (which ? 2 : 1)) {
    for (int j = 0; j < n; ++j) {
      int at = RelativeAt(o, j);
      memcpy(&out[j], at >= 0 && at < EMU_CONSTANTS ? &o.constants[at].x : &kZero.x, sizeof(v4));
    }
  } else if (s.stride == 0) {
    v4 v;
    memcpy(&v, s.p, sizeof v);
    for (int j = 0; j < n; ++j) out[j] = v;
  } else {
    for (int j = 0; j < n; ++j) memcpy(&out[j], s.p + j * s.stride, sizeof(v4));
  }
  if (s.lane >= 0)
    for (int j = 0; j < n; ++j) out[j] = Splat(out[j][s.lane]);
  if (s.prefix == EMU_NEGATE)
    for (int j = 0; j < n; ++j) out[j] = -out[j];
  else if (s.prefix == EMU_COMPLEMENT)
    for (int j = 0; j < n; ++j) out[j] = Splat(1.0f) - out[j];
}

// Writes the lanes of the destination for n vertices.
void Scatter(const Op& o, int n, const v4* r) {
  if (o.write_mask == 15) {
    for (int j = 0; j < n; ++j) memcpy(o.dst + j * o.dst_stride, &r[j], sizeof(v4));
    return;
  }
  for (int j = 0; j < n; ++j) {
    float* d = o.dst + j * o.dst_stride;
    v4 old;
    memcpy(&old, d, sizeof old);
    v4 v = Choose(o.keep, old, r[j]);
    memcpy(d, &v, sizeof v);
  }
}

// The lanes of a source that an opcode reads (which, 0 the first source, 1 the second).
int ReadLanes(const Op& o, int which) {
  const Source& s = which ? o.b : o.a;
  if (s.lane >= 0) return 1 << s.lane;
  switch (o.opcode) {
    case EMU_M3X3: case EMU_CROSS: case EMU_DP3: case EMU_TGT: case EMU_EQPLANE:
      return 7;
    case EMU_PLANE:
      return which ? 15 : 7;
    default:
      return 15;
  }
}

// Prepares a record with the pointers it holds (the same registers for every vertex): which
// lane each source is read from (S(src, mask) for the opcodes that select, w for RCP, RSQ,
// EXP and LOG, the scalar lane for SIN ... ATAN) and the lanes written.
void Prepare(const CS_Code& c, Op* o) {
  o->opcode = c.opcode;
  o->dst = &c.dst->x;
  o->dst_stride = 0;
  o->a = Source{&c.src1->x, 0, -1, c.src1_prefix};
  o->b = Source{c.src2 ? &c.src2->x : nullptr, 0, -1, c.src2_prefix};
  o->m = c.matrix ? c.matrix->m : nullptr;
  o->relative = c.relative;
  o->base = c.relative_base;
  o->a0 = nullptr;  // the banks of relative operands are set by the caller
  o->a0_stride = 0;
  o->constants = nullptr;
  o->matrices = nullptr;
  o->write_mask = c.dst_mask & 15;
  switch (c.opcode) {
    case EMU_MOV:
      o->a.lane = SingleLane(c.src1_mask);
      break;
    case EMU_ADD: case EMU_SUB: case EMU_MUL: case EMU_MAX: case EMU_MIN:
      o->a.lane = SingleLane(c.src1_mask);
      o->b.lane = SingleLane(c.src2_mask);
      break;
    case EMU_RCP: case EMU_RSQ: case EMU_EXP: case EMU_LOG:
      o->a.lane = 3;
      break;
    case EMU_SIN: case EMU_COS: case EMU_TAN: case EMU_ASIN: case EMU_ACOS: case EMU_ATAN:
      o->a.lane = ScalarLane(c.src1_mask);
      break;
    case EMU_LIT: case EMU_PLANE: case EMU_EQPLANE: case EMU_ABS:
      o->write_mask = 15;
      break;
    default:
      break;
  }
  for (int i = 0; i < 4; ++i) o->keep[i] = o->write_mask & (1 << i) ? 0 : -1;
}

// Runs one prepared instruction for n vertices (at most kBlock): every source of every
// vertex is read before any destination is written.
void Run(const Op& op, int n) {
  // A local copy: the stores through dst cannot change it, so its fields stay in registers.
  const Op o = op;
  v4 a_copy[kBlock], b_copy[kBlock], r_copy[kBlock];
  // Sources read in place when they need no moving, lane or prefix; else gathered first.
  // Vertex j's value is at [j * step] (step 0: the same register for every vertex).
  const v4u* A = reinterpret_cast<const v4u*>(o.a.p);
  int as = o.a.stride / 4;
  if (o.relative == 1 || o.a.lane >= 0 || o.a.prefix) {
    Gather(o, 0, n, a_copy);
    A = reinterpret_cast<const v4u*>(a_copy);
    as = 1;
  }
  const v4u* B = reinterpret_cast<const v4u*>(o.b.p);
  int bs = o.b.stride / 4;
  if (TwoSources(o.opcode) && !MatrixSource(o.opcode) && (o.relative == 2 || o.b.lane >= 0 || o.b.prefix)) {
    Gather(o, 1, n, b_copy);
    B = reinterpret_cast<const v4u*>(b_copy);
    bs = 1;
  }
  // A full destination is written in place; a partial one is blended in afterwards.
  const bool full = o.write_mask == 15;
  v4u* R = full ? reinterpret_cast<v4u*>(o.dst) : reinterpret_cast<v4u*>(r_copy);
  const int rs = full ? o.dst_stride / 4 : 1;
  switch (o.opcode) {
    case EMU_MOV:
      for (int j = 0; j < n; ++j) R[j * rs] = A[j * as];
      break;
    case EMU_ADD:
      for (int j = 0; j < n; ++j) R[j * rs] = A[j * as] + B[j * bs];
      break;
    case EMU_SUB:
      for (int j = 0; j < n; ++j) R[j * rs] = A[j * as] - B[j * bs];
      break;
    case EMU_MUL:
      for (int j = 0; j < n; ++j) R[j * rs] = A[j * as] * B[j * bs];
      break;
    case EMU_MAX:
      for (int j = 0; j < n; ++j) R[j * rs] = Choose(A[j * as] > B[j * bs], A[j * as], B[j * bs]);
      break;
    case EMU_MIN:
      for (int j = 0; j < n; ++j) R[j * rs] = Choose(A[j * as] < B[j * bs], A[j * as], B[j * bs]);
      break;
    case EMU_RCP:
      for (int j = 0; j < n; ++j) R[j * rs] = Splat(1.0f) / A[j * as];
      break;
    case EMU_RSQ:
      for (int j = 0; j < n; ++j) {
        float x = ff_abs(A[j * as][0]);
        float y0 = RsqEstimate(x);
        R[j * rs] = Splat(y0 * -0.5f * (x * y0 * y0 - 3.0f));
      }
      break;
    case EMU_SGE:
      for (int j = 0; j < n; ++j) R[j * rs] = Choose(A[j * as] >= B[j * bs], Splat(1.0f), Splat(0.0f));
      break;
    case EMU_SLT:
      for (int j = 0; j < n; ++j) R[j * rs] = Choose(A[j * as] < B[j * bs], Splat(1.0f), Splat(0.0f));
      break;
    case EMU_M4X4:
    case EMU_M3X3: {
      const bool m4 = o.opcode == EMU_M4X4;
      v4 row[4];
      memcpy(row, o.m, sizeof row);
      for (int j = 0; j < n; ++j) {
        if (o.relative == 2) memcpy(row, MatrixAt(o, j), sizeof row);
        v4 a = A[j * as];
        v4 r = a[0] * row[0] + a[1] * row[1] + a[2] * row[2];
        if (m4) r = r + a[3] * row[3];
        else r[3] = 0.0f;
        R[j * rs] = r;
      }
      break;
    }
    case EMU_CROSS:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as], b = B[j * bs];
        R[j * rs] = v4{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0], 0.0f};
      }
      break;
    case EMU_DP3:
      for (int j = 0; j < n; ++j) R[j * rs] = Splat(A[j * as][0] * B[j * bs][0] + A[j * as][1] * B[j * bs][1] + A[j * as][2] * B[j * bs][2]);
      break;
    case EMU_SIN: for (int j = 0; j < n; ++j) R[j * rs] = Splat(sinf(A[j * as][0])); break;
    case EMU_COS: for (int j = 0; j < n; ++j) R[j * rs] = Splat(cosf(A[j * as][0])); break;
    case EMU_TAN: for (int j = 0; j < n; ++j) R[j * rs] = Splat(tanf(A[j * as][0])); break;
    case EMU_ASIN: for (int j = 0; j < n; ++j) R[j * rs] = Splat(asinf(A[j * as][0])); break;
    case EMU_ACOS: for (int j = 0; j < n; ++j) R[j * rs] = Splat(acosf(A[j * as][0])); break;
    case EMU_ATAN: for (int j = 0; j < n; ++j) R[j * rs] = Splat(atanf(A[j * as][0])); break;
    case EMU_EXP:
      for (int j = 0; j < n; ++j) R[j * rs] = Splat(exp2f(A[j * as][0]));
      break;
    case EMU_LOG:
      for (int j = 0; j < n; ++j) {
        float w = A[j * as][0];
        R[j * rs] = Splat((w == 0.0f || w != w) ? -1000000000.0f : logf(ff_abs(w)) * 1.4426950216293335f);
      }
      break;
    case EMU_TGT:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as], b = B[j * bs];
        float t = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
        R[j * rs] = v4{a[0] - b[0] * t, a[1] - b[1] * t, a[2] - b[2] * t, 0.0f};
      }
      break;
    case EMU_FLOOR:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as];
        R[j * rs] = v4{truncf(a[0]), ThroughInt(a[1]), ThroughInt(a[2]), ThroughInt(a[3])};
      }
      break;
    case EMU_LIT:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as];
        float p = a[3];
        if (p < -kLitBound) p = -kLitBound;
        if (p > kLitBound) p = kLitBound;
        v4 r = {1.0f, 0.0f, 0.0f, 1.0f};
        if (a[0] > 0.0f) {
          r[1] = a[0];
          if (a[1] > 0.0f) r[2] = powf(a[1], p);
        }
        R[j * rs] = r;
      }
      break;
    case EMU_PLANE:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as], b = B[j * bs];
        R[j * rs] = Splat(a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + b[3]);
      }
      break;
    case EMU_EQPLANE:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as], b = B[j * bs];
        R[j * rs] = v4{a[0], a[1], a[2], -(a[0] * b[0] + a[1] * b[1] + a[2] * b[2])};
      }
      break;
    case EMU_ABS:
      for (int j = 0; j < n; ++j) {
        v4 a = A[j * as];
        R[j * rs] = v4{ff_abs(a[0]), ff_abs(a[1]), ff_abs(a[2]), ff_abs(a[3])};
      }
      break;
    default:
      return;
  }
  if (!full) Scatter(o, n, r_copy);
}

// A handler runs its record once through the stored pointers (a relative operand at its
// first register); full-write handlers write all four lanes.
inline void Handle(CS_Code* c, bool full) {
  if (!c || !c->dst || !c->src1 || c->opcode < 0 || c->opcode >= EMU_OPCODES) return;
  if (MatrixSource(c->opcode) ? !c->matrix : (TwoSources(c->opcode) && !c->src2)) return;
  Op o;
  Prepare(*c, &o);
  o.relative = 0;
  if (full && c->opcode <= EMU_DP3) {
    o.write_mask = 15;
    o.keep = v4i{0, 0, 0, 0};
  }
  Run(o, 1);
}

}  // namespace

#define EVP_PAIR(Full, Masked) \
  void Full(CS_Code* c) { Handle(c, true); } \
  void Masked(CS_Code* c) { Handle(c, false); }
EVP_PAIR(EVP_Mov, EVPm_Mov)
EVP_PAIR(EVP_Add, EVPm_Add)
EVP_PAIR(EVP_Sub, EVPm_Sub)
EVP_PAIR(EVP_Mul, EVPm_Mul)
EVP_PAIR(EVP_Rcp, EVPm_Rcp)
EVP_PAIR(EVP_Rsq, EVPm_Rsq)
EVP_PAIR(EVP_Sge, EVPm_Sge)
EVP_PAIR(EVP_Slt, EVPm_Slt)
EVP_PAIR(EVP_M4x4, EVPm_M4x4)
EVP_PAIR(EVP_M3x3, EVPm_M3x3)
EVP_PAIR(EVP_Cross, EVPm_Cross)
EVP_PAIR(EVP_Max, EVPm_Max)
EVP_PAIR(EVP_Min, EVPm_Min)
EVP_PAIR(EVP_Dp3, EVPm_Dp3)
#undef EVP_PAIR

void EVP_SIN(CS_Code* c) { Handle(c, false); }
void EVP_COS(CS_Code* c) { Handle(c, false); }
void EVP_TAN(CS_Code* c) { Handle(c, false); }
void EVP_ASIN(CS_Code* c) { Handle(c, false); }
void EVP_ACOS(CS_Code* c) { Handle(c, false); }
void EVP_ATAN(CS_Code* c) { Handle(c, false); }
void EVP_EXP(CS_Code* c) { Handle(c, false); }
void EVP_LOG(CS_Code* c) { Handle(c, false); }
void EVP_TGT(CS_Code* c) { Handle(c, false); }
void EVP_FLOOR(CS_Code* c) { Handle(c, false); }
void EVP_LIT(CS_Code* c) { Handle(c, false); }
void EVP_PLANE(CS_Code* c) { Handle(c, false); }
void EVP_EQPLANE(CS_Code* c) { Handle(c, false); }
void EVP_ABS(CS_Code* c) { Handle(c, false); }

const EVP_pair EVP_func[EMU_OPCODES] = {
    {EVP_Mov, EVPm_Mov},     {EVP_Add, EVPm_Add},     {EVP_Sub, EVPm_Sub},     {EVP_Mul, EVPm_Mul},
    {EVP_Rcp, EVPm_Rcp},     {EVP_Rsq, EVPm_Rsq},     {EVP_Sge, EVPm_Sge},     {EVP_Slt, EVPm_Slt},
    {EVP_M4x4, EVPm_M4x4},   {EVP_M3x3, EVPm_M3x3},   {EVP_Cross, EVPm_Cross}, {EVP_Max, EVPm_Max},
    {EVP_Min, EVPm_Min},     {EVP_Dp3, EVPm_Dp3},     {EVP_SIN, EVP_SIN},      {EVP_COS, EVP_COS},
    {EVP_TAN, EVP_TAN},      {EVP_ASIN, EVP_ASIN},    {EVP_ACOS, EVP_ACOS},    {EVP_ATAN, EVP_ATAN},
    {EVP_EXP, EVP_EXP},      {EVP_LOG, EVP_LOG},      {EVP_TGT, EVP_TGT},      {EVP_FLOOR, EVP_FLOOR},
    {EVP_LIT, EVP_LIT},      {EVP_PLANE, EVP_PLANE},  {EVP_EQPLANE, EVP_EQPLANE}, {EVP_ABS, EVP_ABS}};

void CSVP_GetIdentifier(const char* text) {
  Operand o;
  Parse(text, &o);
  CSVP_id = o.kind;
  CSVP_number = o.number;
  CSVP_modifier = o.mask;
  CSVP_prefix = o.prefix;
}

// ---------------------------------------------------------------------------
// The program

CEmulatedVertexProgram::CEmulatedVertexProgram() {
  memset(code, 0, sizeof code);
  for (CMatrix& m : matrices) m.Id();
}

int CEmulatedVertexProgram::Init() {
  memset(constant_set, 0, sizeof constant_set);
  if (out_position) return 1;
  out_position = static_cast<float*>(malloc(sizeof(float) * 3 * EMU_MAX_VERTICES));
  out_diffuse = static_cast<float*>(malloc(sizeof(float) * 4 * EMU_MAX_VERTICES));
  out_specular = static_cast<float*>(malloc(sizeof(float) * 4 * EMU_MAX_VERTICES));
  out_texcoord0 = static_cast<float*>(malloc(sizeof(float) * 2 * EMU_MAX_VERTICES));
  out_texcoord1 = static_cast<float*>(malloc(sizeof(float) * 2 * EMU_MAX_VERTICES));
  if (out_position && out_diffuse && out_specular && out_texcoord0 && out_texcoord1) return 1;
  float* arrays[] = {out_position, out_diffuse, out_specular, out_texcoord0, out_texcoord1};
  for (float* a : arrays) free(a);
  out_position = out_diffuse = out_specular = out_texcoord0 = out_texcoord1 = nullptr;
  return 0;
}

void CEmulatedVertexProgram::Free() {
  float* arrays[] = {out_position, out_diffuse, out_specular, out_texcoord0, out_texcoord1};
  for (float* a : arrays) free(a);
  out_position = out_diffuse = out_specular = out_texcoord0 = out_texcoord1 = nullptr;
  code_count = 0;
  valid = 1;
  error[0] = 0;
  instructions.Free();
}

int CEmulatedVertexProgram::Refuse(const char* format, const char* operand) {
  if (valid) snprintf(error, sizeof error, format, operand);
  valid = 0;
  return 0;
}

CVector4* CEmulatedVertexProgram::Resolve(int kind, int number) {
  if (kind == 1) return number < EMU_TEMPORARIES ? &temporaries[number] : nullptr;
  if (kind == 2) return number < EMU_CONSTANTS && constant_set[number] ? &constants[number] : nullptr;
  return kind >= 3 && kind <= 20 ? GetPrm(kind, 0) : nullptr;
}

int CEmulatedVertexProgram::Add(int opcode, const char* destination, const char* source1, const char* source2) {
  if (!destination) destination = "";
  if (!source1) source1 = "";
  if (!source2) source2 = "";
  EmulatedInstruction* listed = instructions.InsertLast();
  listed->operation = opcode;
  str_copy(listed->destination, sizeof listed->destination, destination);
  str_copy(listed->source1, sizeof listed->source1, source1);
  str_copy(listed->source2, sizeof listed->source2, source2);

  char number[16];
  snprintf(number, sizeof number, "%d", opcode);
  if (opcode < 0 || opcode >= EMU_OPCODES) return Refuse("unknown emulator instruction %s", number);
  if (code_count >= EMU_MAX_CODE) return Refuse("emulated program longer than 128 instructions at %s", op_str[opcode]);

  CS_Code c = {};
  c.opcode = opcode;
  Operand o;
  Parse(destination, &o);
  if (o.prefix != EMU_PLAIN || o.bracketed) return Refuse("destination %s cannot be written", destination);
  c.dst = Resolve(o.kind, o.number);
  if (!c.dst) return Refuse("operand %s names no register", destination);
  c.dst_mask = o.mask;

  Parse(source1, &o);
  if (o.bracketed) {
    if (o.kind != 2 || o.offset < 0 || o.offset >= EMU_CONSTANTS || !constant_set[o.offset])
      return Refuse("operand %s names no register", source1);
    c.src1 = &constants[o.offset];
    c.relative = 1;
    c.relative_base = o.offset;
  } else {
    c.src1 = Resolve(o.kind, o.number);
    if (!c.src1) return Refuse("operand %s names no register", source1);
  }
  c.src1_mask = o.mask;
  c.src1_prefix = static_cast<uint8_t>(o.prefix);

  if (TwoSources(opcode)) {
    Parse(source2, &o);
    int slot = -1;
    if (o.bracketed) {
      if (o.kind != 2 || o.offset < 0 || o.offset >= EMU_CONSTANTS) return Refuse("operand %s names no register", source2);
      c.relative = 2;
      c.relative_base = o.offset;
      if (constant_set[o.offset]) c.src2 = &constants[o.offset];
      else slot = o.offset;
    } else {
      c.src2 = Resolve(o.kind, o.number);
      if (!c.src2 && o.kind == 2 && o.number < EMU_CONSTANTS) slot = o.number;
    }
    if (MatrixSource(opcode)) {
      if (slot < 0) return Refuse("operand %s names no matrix", source2);
      if (o.prefix != EMU_PLAIN) return Refuse("matrix %s cannot take a prefix", source2);
      c.src2 = nullptr;
      c.matrix = &matrices[slot];
    } else if (!c.src2) {
      return Refuse("operand %s names no register", source2);
    }
    c.src2_mask = o.mask;
    c.src2_prefix = static_cast<uint8_t>(o.prefix);
  }

  c.handler = c.dst_mask == 15 ? EVP_func[opcode].full : EVP_func[opcode].masked;
  code[code_count++] = c;
  return 1;
}

int CEmulatedVertexProgram::Set(int i, float x, float y, float z, float w) {
  if (i < 0 || i >= EMU_CONSTANTS) return 0;
  constants[i].Init(x, y, z, w);
  constant_set[i] = 1;
  return 1;
}

int CEmulatedVertexProgram::Set(int i, const CVector4& v) { return Set(i, v.x, v.y, v.z, v.w); }

int CEmulatedVertexProgram::Set(int i, const CVector& v) { return Set(i, v.x, v.y, v.z, 0.0f); }

int CEmulatedVertexProgram::Set(int i, const CMatrix& m) {
  if (i < 0 || i >= EMU_CONSTANTS) return 0;
  matrices[i] = m;
  return 1;
}

CVector4* CEmulatedVertexProgram::GetPrm(int kind, int n) {
  switch (kind) {
    case 1: return n >= 0 && n < EMU_TEMPORARIES ? &temporaries[n] : nullptr;
    case 2: return n >= 0 && n < EMU_CONSTANTS && constant_set[n] ? &constants[n] : nullptr;
    case 3: return &iPos;
    case 4: return &iNorm;
    case 5: return &iDiffuse;
    case 6: return &iSpecular;
    case 7: return &iTexCoo;
    case 8: return &iTexCoo2;
    case 9: return &iTexCoo3;
    case 10: return &oPos;
    case 11: return &oNorm;
    case 12: return &oDiffuse;
    case 13: return &oSpecular;
    case 14: return &oTexCoo;
    case 15: return &oTexCoo2;
    case 16: return &oTexCoo3;
    case 17: return &iWeights;
    case 18: return &iWIndices;
    case 19: return &a0;
    case 20: return &iNorm2;
    default: return nullptr;
  }
}

CMatrix* CEmulatedVertexProgram::mGetPrm(int, int n) { return n >= 0 && n < EMU_CONSTANTS ? &matrices[n] : nullptr; }

const char* CEmulatedVertexProgram::str_Get(const CVector4* reg) const {
  if (!reg) return "CstMatrix";
  if (reg == &a0) return "a0";
  static const char* const kTemporaries[EMU_TEMPORARIES] = {"r0", "r1", "r2", "r3", "r4", "r5",
                                                            "r6", "r7", "r8", "r9", "r10", "r11"};
  if (reg >= temporaries && reg < temporaries + EMU_TEMPORARIES) return kTemporaries[reg - temporaries];
  const struct {
    const CVector4* r;
    const char* name;
  } named[] = {{&iPos, "iPos"},         {&iNorm, "iNorm"},       {&iNorm2, "iNorm2"},     {&iTexCoo, "iTexCoo"},
               {&iTexCoo2, "iTexCoo2"}, {&iDiffuse, "iDiffuse"}, {&iSpecular, "iSpecular"}, {&iWeights, "iWeights"},
               {&iWIndices, "iWIndices"}, {&oPos, "oPos"},       {&oNorm, "oNorm"},       {&oTexCoo, "oTexCoo"},
               {&oTexCoo2, "oTexCoo2"}, {&oDiffuse, "oDiffuse"}, {&oSpecular, "oSpecular"}};
  for (const auto& e : named)
    if (e.r == reg) return e.name;
  return "Cst";
}

// ---------------------------------------------------------------------------
// The vertex loop

namespace {

// Registers other than the constants: the only ones an instruction can write.
const int kRegisters = EMU_TEMPORARIES + 18;

inline void Put(float* p, float x, float y, float z, float w) {
  p[0] = x;
  p[1] = y;
  p[2] = z;
  p[3] = w;
}

int IndexOf(CVector4* const* registers, const float* p) {
  for (int r = 0; r < kRegisters; ++r)
    if (&registers[r]->x == p) return r;
  return -1;
}

}  // namespace

int CEmulatedVertexProgram::Exec(int count, const float* positions, const float* normals, const float* positions2,
                                 const float* normals2, const float* diffuse, const float* specular,
                                 const float* texcoords0, const float* texcoords1, int colour_components, int,
                                 const uint8_t* blend_indices, const float* blend_weights, uint32_t flags) {
  if (!valid || count > EMU_MAX_VERTICES) return 0;
  if (count < 1) return 1;
  if (!out_position) {
    // Allocate without clearing constant_set: the records already point at their registers.
    uint8_t keep[EMU_CONSTANTS];
    memcpy(keep, constant_set, sizeof keep);
    int ok = Init();
    memcpy(constant_set, keep, sizeof keep);
    if (!ok) return 0;
  }

  CVector4* registers[kRegisters] = {&iPos,     &iNorm,    &iDiffuse, &iSpecular, &iTexCoo,  &iTexCoo2,
                                     &iTexCoo3, &iWeights, &iWIndices, &iNorm2,   &oPos,     &oNorm,
                                     &oDiffuse, &oSpecular, &oTexCoo,  &oTexCoo2, &oTexCoo3, &a0};
  for (int t = 0; t < EMU_TEMPORARIES; ++t) registers[18 + t] = &temporaries[t];
  enum { kPos, kNorm, kDiffuse, kSpecular, kTexCoo, kTexCoo2, kTexCoo3, kWeights, kWIndices, kNorm2,
         kOutPos, kOutNorm, kOutDiffuse, kOutSpecular, kOutTexCoo, kOutTexCoo2, kOutTexCoo3, kA0 };

  Op ops[EMU_MAX_CODE];
  for (int k = 0; k < code_count; ++k) {
    Prepare(code[k], &ops[k]);
    ops[k].a0 = &a0.x;
    ops[k].constants = constants;
    ops[k].matrices = matrices;
  }

  // Which registers change from vertex to vertex: those loaded from an array, and those the
  // program writes. Vertices run in blocks unless a lane is read before the program writes
  // it (it then carries the previous vertex's value) or the program writes a constant.
  int loaded[kRegisters] = {};
  int written[kRegisters] = {};
  if (positions) loaded[kPos] = 15;
  if (normals) loaded[kNorm] = 15;
  if (positions2 || blend_weights) loaded[kWeights] = 15;
  if (normals2) loaded[kNorm2] = 15;
  if (diffuse) loaded[kDiffuse] = 15;
  if (specular) loaded[kSpecular] = 15;
  if (blend_indices) loaded[kWIndices] = 15;
  if (texcoords0) loaded[kTexCoo] = 15;
  if (texcoords1) loaded[kTexCoo2] = 15;
  bool block = count > 1;
  for (int k = 0; k < code_count && block; ++k) {
    int d = IndexOf(registers, ops[k].dst);
    if (d < 0) block = false;
    else written[d] |= ops[k].write_mask;
  }
  if (block) {
    int ready[kRegisters];
    memcpy(ready, loaded, sizeof ready);
    auto reads = [&](const float* p, int lanes) {
      int r = IndexOf(registers, p);
      if (r >= 0 && (lanes & written[r] & ~ready[r])) block = false;
    };
    for (int k = 0; k < code_count && block; ++k) {
      const Op& o = ops[k];
      if (o.relative) reads(o.a0, 1);
      if (o.relative != 1) reads(o.a.p, ReadLanes(o, 0));
      if (o.b.p && o.relative != 2) reads(o.b.p, ReadLanes(o, 1));
      ready[IndexOf(registers, o.dst)] |= o.write_mask;
    }
  }

  // Where each register lives during the run: in itself, or one copy a vertex in the block.
  v4 copies[kRegisters][kBlock];
  float* at[kRegisters];
  int stride[kRegisters];
  for (int r = 0; r < kRegisters; ++r) {
    bool varying = block && (loaded[r] || written[r]);
    at[r] = varying ? reinterpret_cast<float*>(&copies[r][0]) : &registers[r]->x;
    stride[r] = varying ? 4 : 0;
  }
  if (block) {
    for (int k = 0; k < code_count; ++k) {
      Op& o = ops[k];
      int r = IndexOf(registers, o.dst);
      o.dst = at[r];
      o.dst_stride = stride[r];
      if ((r = IndexOf(registers, o.a.p)) >= 0) {
        o.a.p = at[r];
        o.a.stride = stride[r];
      }
      if (o.b.p && (r = IndexOf(registers, o.b.p)) >= 0) {
        o.b.p = at[r];
        o.b.stride = stride[r];
      }
      o.a0 = at[kA0];
      o.a0_stride = stride[kA0];
    }
  }

  const int colour = colour_components == 3 ? 3 : 4;
  const int step = block ? kBlock : 1;
  for (int first = 0; first < count; first += step) {
    const int n = count - first < step ? count - first : step;
    // Lanes that are neither loaded nor written keep the register's value for every vertex.
    if (block) {
      for (int r = 0; r < kRegisters; ++r) {
        if (!stride[r] || (loaded[r] | written[r]) == 15) continue;
        v4 v;
        memcpy(&v, registers[r], sizeof v);
        for (int j = 0; j < n; ++j) copies[r][j] = v;
      }
    }
    for (int j = 0; j < n; ++j) {
      const int i = first + j;
      auto in = [&](int r) { return at[r] + j * stride[r]; };
      if (positions) Put(in(kPos), positions[3 * i], positions[3 * i + 1], positions[3 * i + 2], 1.0f);
      if (normals) Put(in(kNorm), normals[3 * i], normals[3 * i + 1], normals[3 * i + 2], 0.0f);
      if (positions2) Put(in(kWeights), positions2[3 * i], positions2[3 * i + 1], positions2[3 * i + 2], 1.0f);
      if (normals2) Put(in(kNorm2), normals2[3 * i], normals2[3 * i + 1], normals2[3 * i + 2], 0.0f);
      if (diffuse) {
        const float* c = diffuse + colour * i;
        Put(in(kDiffuse), c[0], c[1], c[2], colour == 3 ? 0.0f : c[3]);
      }
      if (specular) {
        const float* c = specular + colour * i;
        Put(in(kSpecular), c[0], c[1], c[2], colour == 3 ? 0.0f : c[3]);
      }
      if (blend_weights) {
        const float* w = blend_weights + 4 * i;
        Put(in(kWeights), w[0], w[1], w[2], w[3]);
      }
      if (blend_indices) {
        const uint8_t* b = blend_indices + 4 * i;
        v4 f = __builtin_convertvector((v4i{b[0], b[1], b[2], b[3]}), v4);
        memcpy(in(kWIndices), &f, sizeof f);
      }
      if (texcoords0) Put(in(kTexCoo), texcoords0[2 * i], texcoords0[2 * i + 1], 0.0f, 0.0f);
      if (texcoords1) Put(in(kTexCoo2), texcoords1[2 * i], texcoords1[2 * i + 1], 0.0f, 0.0f);
    }

    for (int k = 0; k < code_count; ++k) Run(ops[k], n);

    for (int j = 0; j < n; ++j) {
      const int i = first + j;
      auto out = [&](int r) { return at[r] + j * stride[r]; };
      memcpy(out_position + 3 * i, out(kOutPos), 3 * sizeof(float));
      memcpy(out_diffuse + 4 * i, out(kOutDiffuse), 4 * sizeof(float));
      if (flags & EMU_OUT_SPECULAR) memcpy(out_specular + 4 * i, out(kOutSpecular), 4 * sizeof(float));
      if (flags & EMU_OUT_TEXCOORD0) memcpy(out_texcoord0 + 2 * i, out(kOutTexCoo), 2 * sizeof(float));
      if (flags & EMU_OUT_TEXCOORD1) memcpy(out_texcoord1 + 2 * i, out(kOutTexCoo2), 2 * sizeof(float));
    }
    // The registers keep the last vertex's values.
    if (block)
      for (int r = 0; r < kRegisters; ++r)
        if (stride[r]) memcpy(registers[r], &copies[r][n - 1], sizeof(CVector4));
  }
  return 1;
}

namespace {

// The value of a literal source ("0.5", "-1", "2.0f", the complement "1-0.5"); 0 when the
// text is not one.
int LiteralValue(const char* text, float* value) {
  if (!text || !text[0]) return 0;
  const char* body = text;
  int complement = 0;
  if (body[0] == '1' && body[1] == '-' && body[2]) {
    complement = 1;
    body += 2;
  }
  int digits = 0;
  size_t n = strlen(body);
  if (n > 1 && body[n - 1] == 'f') --n;
  for (size_t i = 0; i < n; ++i) {
    char c = body[i];
    if (c >= '0' && c <= '9') ++digits;
    else if (c != '.' && !(c == '-' && i == 0)) return 0;
  }
  if (!digits) return 0;
  float v = strtof(body, nullptr);
  *value = complement ? 1.0f - v : v;
  return 1;
}

}  // namespace

void CVertexProgram::emulate(int operation, const char* destination, const char* source1, const char* source2) {
  if (!emulator) return;
  // The emulator has no literal operands: each value goes into a constant register above
  // the declared ones (one register a value for the whole pass), as a broadcast vector.
  char spelled[2][16];
  const char* sources[2] = {source1, source2};
  for (int k = 0; k < 2; ++k) {
    float v;
    if (!LiteralValue(sources[k], &v)) continue;
    int found = -1;
    for (int i = constant_count < 0 ? 0 : constant_count; i < EMU_CONSTANTS && found < 0; ++i) {
      const CVector4& c = emulator->constants[i];
      if (!emulator->constant_set[i]) {
        emulator->Set(i, v, v, v, v);
        found = i;
      } else if (c.x == v && c.y == v && c.z == v && c.w == v) {
        found = i;
      }
    }
    if (found < 0) {
      fail("no constant register left for a literal");
      return;
    }
    snprintf(spelled[k], sizeof spelled[k], "c%d", found);
    sources[k] = spelled[k];
  }
  if (!emulator->Add(operation, destination, sources[0], sources[1])) fail(emulator->error);
}
