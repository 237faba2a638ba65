// Structure values of script expressions: the per-thread result pool and the
// operators on vectors, matrices, pixels and floats, in single precision.
#include "script/generic.h"

const char kScriptStructuresAllowed[] = "vector matrix pixel structures allowed";
const char kScriptStructNumerical[] = "invalid operator...structure used as numerical";
const char kScriptUnmatchingStructure[] = "unmatching structure type (vector matrix float)";
const char kScriptTooComplex[] = "expression too complex...";
const char kScriptStructNotDefined[] = "Structure not defined in sub-method.";

thread_local TEXT_CONSTINIT float temp_sc_generic[SC_GENERIC_POOL];
thread_local TEXT_CONSTINIT int32_t pos_temp_sc_generic = 0;
const float sc_generic_zero[16] = {};

namespace {
// Where takes past the end of the pool land.
thread_local float overflow_area[16];
}  // namespace

float* ScGenericTake(int n) {
  int32_t at = pos_temp_sc_generic;
  pos_temp_sc_generic = at + n;
  if (at < 0 || at + n > SC_GENERIC_POOL) {
    for (float& f : overflow_area) f = 0;
    return overflow_area;
  }
  return temp_sc_generic + at;
}

namespace {

bool Is(const ScGeneric& g, int kind) { return g.kind == kind && (kind == SC_FLOAT || g.data); }

ScGeneric Result(int kind) { return ScGeneric::Of(kind, ScGenericTake(ScGenericFloats(kind))); }

// Componentwise a op b over n floats; a float side is repeated.
template <class Op>
ScGeneric Componentwise(int kind, const ScGeneric& a, const ScGeneric& b, Op op) {
  int n = ScGenericFloats(kind);
  ScGeneric r = Result(kind);
  for (int k = 0; k < n; k++) {
    float x = a.kind == SC_FLOAT ? a.scalar : a.data[k];
    float y = b.kind == SC_FLOAT ? b.scalar : b.data[k];
    r.data[k] = op(x, y);
  }
  return r;
}

// Row vector (x, y, z, 1) times m, first three components.
ScGeneric Transform(const float* v, const float* m) {
  ScGeneric r = Result(SC_VECTOR);
  float x = v[0], y = v[1], z = v[2];
  for (int c = 0; c < 3; c++) r.data[c] = m[4 * c] * x + m[4 * c + 1] * y + m[4 * c + 2] * z + m[4 * c + 3];
  return r;
}

// Kinds a sum or difference accepts: vector, pixel or float on the left; the
// result is a pixel whenever a pixel takes part.
int AdditiveKind(const ScGeneric& a, const ScGeneric& b) {
  bool av = Is(a, SC_VECTOR), ap = Is(a, SC_PIXEL), af = a.kind == SC_FLOAT;
  bool bv = Is(b, SC_VECTOR), bp = Is(b, SC_PIXEL), bf = b.kind == SC_FLOAT;
  if (af && bf) return SC_FLOAT;
  if (av && (bv || bf)) return SC_VECTOR;
  if ((av || ap) && bp) return SC_PIXEL;
  if (ap && (bv || bf)) return SC_PIXEL;
  return SC_NONE;
}

}  // namespace

bool ScGenericDefined(char op, int a, int b) {
  const bool vv = a == SC_VECTOR && b == SC_VECTOR, pp = a == SC_PIXEL && b == SC_PIXEL, ff = a == SC_FLOAT && b == SC_FLOAT;
  const bool vf = a == SC_VECTOR && b == SC_FLOAT, fv = a == SC_FLOAT && b == SC_VECTOR;
  const bool pf = a == SC_PIXEL && b == SC_FLOAT, fp = a == SC_FLOAT && b == SC_PIXEL;
  switch (op) {
    case '*': return vv || pp || ff || vf || fv || pf || fp || (a == SC_MATRIX && b != SC_FLOAT && b != SC_PIXEL && b != SC_NONE) ||
                     (b == SC_MATRIX && a == SC_VECTOR);
    case '/': return vv || pp || ff || vf || fv || pf || fp;
    case '+':
    case '-': return vv || pp || ff || vf || pf || (a == SC_VECTOR && b == SC_PIXEL) || (a == SC_PIXEL && b == SC_VECTOR);
    default: return false;
  }
}

ScGeneric ScGeneric::operator*(ScGeneric b) const {
  const ScGeneric& a = *this;
  if (a.kind == SC_FLOAT && b.kind == SC_FLOAT) return Float(a.scalar * b.scalar);
  auto mul = [](float x, float y) { return x * y; };
  if ((Is(a, SC_VECTOR) && (Is(b, SC_VECTOR) || b.kind == SC_FLOAT)) || (a.kind == SC_FLOAT && Is(b, SC_VECTOR)))
    return Componentwise(SC_VECTOR, a, b, mul);
  if ((Is(a, SC_PIXEL) && (Is(b, SC_PIXEL) || b.kind == SC_FLOAT)) || (a.kind == SC_FLOAT && Is(b, SC_PIXEL)))
    return Componentwise(SC_PIXEL, a, b, mul);
  if (Is(a, SC_VECTOR) && Is(b, SC_MATRIX)) return Transform(a.data, b.data);
  if (Is(a, SC_MATRIX) && Is(b, SC_VECTOR)) return Transform(b.data, a.data);
  if (Is(a, SC_MATRIX) && Is(b, SC_MATRIX)) {
    ScGeneric r = Result(SC_MATRIX);
    const float* A = a.data;
    const float* B = b.data;
    for (int row = 0; row < 4; row++)
      for (int c = 0; c < 4; c++)
        r.data[4 * row + c] =
            A[c] * B[4 * row] + A[4 + c] * B[4 * row + 1] + A[8 + c] * B[4 * row + 2] + A[12 + c] * B[4 * row + 3];
    return r;
  }
  return Float(0);
}

ScGeneric ScGeneric::operator/(ScGeneric b) const {
  const ScGeneric& a = *this;
  if (a.kind == SC_FLOAT && b.kind == SC_FLOAT) return Float(a.scalar / b.scalar);
  int kind = SC_NONE;
  if ((Is(a, SC_VECTOR) && (Is(b, SC_VECTOR) || b.kind == SC_FLOAT)) || (a.kind == SC_FLOAT && Is(b, SC_VECTOR)))
    kind = SC_VECTOR;
  else if ((Is(a, SC_PIXEL) && (Is(b, SC_PIXEL) || b.kind == SC_FLOAT)) || (a.kind == SC_FLOAT && Is(b, SC_PIXEL)))
    kind = SC_PIXEL;
  if (kind == SC_NONE) return Float(0);
  if (b.kind == SC_FLOAT) {
    // One reciprocal, then products.
    float r = 1.0f / b.scalar;
    return Componentwise(kind, a, Float(r), [](float x, float y) { return x * y; });
  }
  return Componentwise(kind, a, b, [](float x, float y) { return x / y; });
}

ScGeneric ScGeneric::operator+(ScGeneric b) const {
  int kind = AdditiveKind(*this, b);
  if (kind == SC_FLOAT) return Float(scalar + b.scalar);
  if (kind == SC_NONE) return Float(0);
  return Componentwise(kind, *this, b, [](float x, float y) { return x + y; });
}

ScGeneric ScGeneric::operator-(ScGeneric b) const {
  int kind = AdditiveKind(*this, b);
  if (kind == SC_FLOAT) return Float(scalar - b.scalar);
  if (kind == SC_NONE) return Float(0);
  return Componentwise(kind, *this, b, [](float x, float y) { return x - y; });
}

ScGeneric ScGenericDot(ScGeneric a, ScGeneric b) {
  if (Is(a, SC_VECTOR) && Is(b, SC_VECTOR))
    return ScGeneric::Float(a.data[0] * b.data[0] + a.data[1] * b.data[1] + a.data[2] * b.data[2]);
  if (Is(a, SC_PIXEL) && Is(b, SC_PIXEL)) return ScGeneric::Float(a.data[0] * b.data[0] + a.data[1] * b.data[1]);
  return ScGeneric::Float(0);
}

ScGeneric ScGenericCross(ScGeneric a, ScGeneric b) {
  ScGeneric r = Result(SC_VECTOR);
  if (Is(a, SC_VECTOR) && Is(b, SC_VECTOR)) {
    const float* A = a.data;
    const float* B = b.data;
    r.data[0] = A[1] * B[2] - A[2] * B[1];
    r.data[1] = A[2] * B[0] - A[0] * B[2];
    r.data[2] = A[0] * B[1] - A[1] * B[0];
  } else {
    r.data[0] = r.data[1] = r.data[2] = 0;
  }
  return r;
}
