// Quaternion built-ins: argument kinds read from the records' structure types,
// the engine's CQuaternion and CMatrix conversions, the script's transposed
// matrices.
#include "scriptapi/data/quaternions.h"

#include <initializer_list>

#include "foundation/matrix.h"      // Required for: CMatrix
#include "foundation/quaternion.h"  // Required for: CQuaternion, HamiltonProduct
#include "script/expression.h"      // Required for: SCRIPT_RUNTIME_ERROR
#include "scriptapi/builtin.h"

namespace {

enum Kind { KIND_OTHER, KIND_INT, KIND_FLOAT, KIND_VECTOR, KIND_MATRIX, KIND_QUATERNION };
enum { QUATERNION_BYTES = 16 };

const char kQuaternions[] = "only must be quaternions.";
const char kQuaternion[] = "only must be quaternion.";

// A record's kind: its structure type when it holds a structure, else int or
// float by its type (a reused parameter record may keep an older structure
// type).
Kind KindOf(const Variable& v) {
  if (v.type == VAR_INT) return KIND_INT;
  if (v.type == VAR_FLOAT) return KIND_FLOAT;
  if (v.type != VAR_STRUCT) return KIND_OTHER;
  switch (v.struct_type) {
    case STRUCT_VECTOR: return KIND_VECTOR;
    case STRUCT_MATRIX: return KIND_MATRIX;
    case STRUCT_QUATERNION: return KIND_QUATERNION;
    default: return KIND_OTHER;
  }
}

bool Scalar(Kind k) { return k == KIND_INT || k == KIND_FLOAT; }

float ScalarOf(const Variable& v) { return v.type == VAR_FLOAT ? v.fval : v.type == VAR_INT ? float(v.ival) : 0.0f; }

// The mismatch refusal: -1, or 0 when an error was pending.
int Mismatch(const char* name, const char* message) {
  if (SCRIPT_RUNTIME_ERROR) return 0;
  ScriptRefuse(name, message);
  return -1;
}

// True when the first arguments have these kinds, in order.
bool Kinds(const Variable* args, std::initializer_list<Kind> kinds) {
  int i = 0;
  for (Kind k : kinds)
    if (KindOf(args[i++]) != k) return false;
  return true;
}

// The floats of argument i, which must hold bytes; null after "Pointer is invalid.".
float* Data(Variable* args, int i, int bytes, const char* name) { return ArgData(args, i, bytes, name); }

CQuaternion Read(const float* d) {
  CQuaternion q;
  q.Init(d[0], d[1], d[2], d[3]);
  return q;
}

void Write(float* d, const CQuaternion& q) {
  d[0] = q.s;
  d[1] = q.x;
  d[2] = q.y;
  d[3] = q.z;
}

CQuaternion Pure(const float* v) {
  CQuaternion q;
  q.Init(0, v[0], v[1], v[2]);
  return q;
}

CQuaternion Scaled(CQuaternion q, float k) {
  q.Init(q.s * k, q.x * k, q.y * k, q.z * k);
  return q;
}

// q = f(a): q and a quaternions.
template <class F>
int Unary(Variable* args, const char* name, F f) {
  if (!Kinds(args, {KIND_QUATERNION, KIND_QUATERNION})) return Mismatch(name, kQuaternions);
  float* q = Data(args, 0, QUATERNION_BYTES, name);
  const float* a = Data(args, 1, QUATERNION_BYTES, name);
  if (!q || !a) return -1;
  Write(q, f(Read(a)));
  return 0;
}

// q = f(a, b): all quaternions.
template <class F>
int Binary(Variable* args, const char* name, F f) {
  if (!Kinds(args, {KIND_QUATERNION, KIND_QUATERNION, KIND_QUATERNION})) return Mismatch(name, kQuaternions);
  float* q = Data(args, 0, QUATERNION_BYTES, name);
  const float* a = Data(args, 1, QUATERNION_BYTES, name);
  const float* b = Data(args, 2, QUATERNION_BYTES, name);
  if (!q || !a || !b) return -1;
  Write(q, f(Read(a), Read(b)));
  return 0;
}

int FromEulers(Variable* args, const char* name, float factor) {
  if (!Kinds(args, {KIND_QUATERNION, KIND_VECTOR})) return Mismatch(name, "1st must be quaternion, 2nd vector.");
  float* q = Data(args, 0, QUATERNION_BYTES, name);
  const float* e = Data(args, 1, SCRIPT_VECTOR_BYTES, name);
  if (!q || !e) return -1;
  CQuaternion r;
  r.SetEuler(e[0] * factor, e[1] * factor, e[2] * factor);
  Write(q, r);
  return 0;
}

int EulersOf(Variable* args, const char* name, bool degrees) {
  if (!Kinds(args, {KIND_VECTOR, KIND_QUATERNION})) return Mismatch(name, "1st must be vector, 2nd quaternion.");
  float* e = Data(args, 0, SCRIPT_VECTOR_BYTES, name);
  const float* q = Data(args, 1, QUATERNION_BYTES, name);
  if (!e || !q) return -1;
  CMatrix m;
  m.Id();
  m.Mq(Read(q));
  float x = 0, y = 0, z = 0;
  if (degrees)
    m.EulersDegrees(&x, &y, &z);
  else
    m.Eulers(&x, &y, &z);
  e[0] = x;
  e[1] = y;
  e[2] = z;
  return 0;
}

}  // namespace

int script_quat_id(Variable* args) {
  static const char kName[] = "quaternionId";
  if (!Kinds(args, {KIND_QUATERNION})) return Mismatch(kName, "1st must be quaternion.");
  float* q = Data(args, 0, QUATERNION_BYTES, kName);
  if (!q) return -1;
  CQuaternion id;
  id.Id();
  Write(q, id);
  return 0;
}

int script_quat_add(Variable* args) {
  return Binary(args, "quaternionAdd", [](const CQuaternion& a, const CQuaternion& b) {
    CQuaternion r;
    r.Init(a.s + b.s, a.x + b.x, a.y + b.y, a.z + b.z);
    return r;
  });
}

int script_quat_sub(Variable* args) {
  return Binary(args, "quaternionSub", [](const CQuaternion& a, const CQuaternion& b) {
    CQuaternion r;
    r.Init(a.s - b.s, a.x - b.x, a.y - b.y, a.z - b.z);
    return r;
  });
}

int script_quat_mul_vect_float(Variable* args) {
  static const char kName[] = "quaternionMul";
  const Kind q = KindOf(args[0]), a = KindOf(args[1]), b = KindOf(args[2]);
  const bool known = q == KIND_QUATERNION &&
                     ((a == KIND_QUATERNION && (b == KIND_QUATERNION || b == KIND_VECTOR || Scalar(b))) ||
                      (b == KIND_QUATERNION && (a == KIND_VECTOR || Scalar(a))));
  if (!known) return Mismatch(kName, kQuaternions);
  float* out = Data(args, 0, QUATERNION_BYTES, kName);
  const float* da = Scalar(a) ? nullptr : Data(args, 1, a == KIND_VECTOR ? SCRIPT_VECTOR_BYTES : QUATERNION_BYTES, kName);
  const float* db = Scalar(b) ? nullptr : Data(args, 2, b == KIND_VECTOR ? SCRIPT_VECTOR_BYTES : QUATERNION_BYTES, kName);
  if (!out || (!Scalar(a) && !da) || (!Scalar(b) && !db)) return -1;
  CQuaternion r;
  if (a == KIND_QUATERNION && b == KIND_QUATERNION) r = HamiltonProduct(Read(da), Read(db));
  else if (a == KIND_VECTOR) r = HamiltonProduct(Pure(da), Read(db));
  else if (b == KIND_VECTOR) r = HamiltonProduct(Read(da), Pure(db));
  else if (Scalar(b)) r = Scaled(Read(da), ScalarOf(args[2]));
  else r = Scaled(Read(db), ScalarOf(args[1]));
  Write(out, r);
  return 0;
}

int script_quat_div(Variable* args) {
  static const char kName[] = "quaternionDiv";
  if (!Kinds(args, {KIND_QUATERNION, KIND_QUATERNION}) || !Scalar(KindOf(args[2])))
    return Mismatch(kName, "1st and 2nd must be quaternions, 3rd float.");
  float* q = Data(args, 0, QUATERNION_BYTES, kName);
  const float* a = Data(args, 1, QUATERNION_BYTES, kName);
  if (!q || !a) return -1;
  Write(q, Scaled(Read(a), 1.0f / ScalarOf(args[2])));
  return 0;
}

int script_quat_normalise(Variable* args) {
  static const char kName[] = "quaternionNormalize";
  if (!Kinds(args, {KIND_QUATERNION})) return Mismatch(kName, kQuaternion);
  float* q = Data(args, 0, QUATERNION_BYTES, kName);
  if (!q) return -1;
  CQuaternion r = Read(q);
  r.Normalise();
  Write(q, r);
  return 0;
}

float script_quat_norme(Variable* args) {
  static const char kName[] = "quaternionNorm";
  if (!Kinds(args, {KIND_QUATERNION})) return float(Mismatch(kName, kQuaternion));
  const float* q = Data(args, 0, QUATERNION_BYTES, kName);
  return q ? Read(q).Norme() : -1.0f;
}

float script_quat_dot(Variable* args) {
  static const char kName[] = "quaternionDot";
  if (!Kinds(args, {KIND_QUATERNION, KIND_QUATERNION})) return float(Mismatch(kName, kQuaternions));
  const float* a = Data(args, 0, QUATERNION_BYTES, kName);
  const float* b = Data(args, 1, QUATERNION_BYTES, kName);
  return a && b ? Read(a).Dot(Read(b)) : -1.0f;
}

int script_quat_conjugate(Variable* args) {
  return Unary(args, "quaternionConjugate", [](const CQuaternion& a) { return a.Conjugate(); });
}

int script_quat_inverse(Variable* args) {
  return Unary(args, "quaternionInverse", [](const CQuaternion& a) { return a.Inverse(); });
}

int script_quat_axis_angle(Variable* args) {
  static const char kName[] = "quaternionFromAxisAngle";
  if (!Kinds(args, {KIND_QUATERNION, KIND_VECTOR}))
    return Mismatch(kName, "1st must be quaternion, 2nd vector, 3rd float.");
  float* q = Data(args, 0, QUATERNION_BYTES, kName);
  const float* axis = Data(args, 1, SCRIPT_VECTOR_BYTES, kName);
  if (!q || !axis) return -1;
  CVector v;
  v.Init(axis[0], axis[1], axis[2]);
  CQuaternion r;
  r.AxisAngle(v, ScalarOf(args[2]));
  Write(q, r);
  return 0;
}

int script_quat_from_eulers(Variable* args) { return FromEulers(args, "quaternionFromEulers", 57.295776f); }
int script_quat_from_eulers_deg(Variable* args) { return FromEulers(args, "quaternionFromEulersDegrees", 1.0f); }
int script_eulers_quat(Variable* args) { return EulersOf(args, "eulersFromQuaternion", false); }
int script_eulers_quat_deg(Variable* args) { return EulersOf(args, "eulersFromQuaternionDegrees", true); }

int script_quat_matrix(Variable* args) {
  static const char kName[] = "quaternionFromMatrix";
  if (!Kinds(args, {KIND_QUATERNION, KIND_MATRIX})) return Mismatch(kName, "1st must be quaternion, 2nd matrix.");
  float* q = Data(args, 0, QUATERNION_BYTES, kName);
  const float* m = Data(args, 1, SCRIPT_MATRIX_BYTES, kName);
  if (!q || !m) return -1;
  CMatrix engine;
  CMatrixFromScriptMatrix(&engine, m);
  CQuaternion r;
  r.From(engine);
  Write(q, r);
  return 0;
}

int script_matrix_quat(Variable* args) {
  static const char kName[] = "matrixFromQuaternion";
  if (!Kinds(args, {KIND_MATRIX, KIND_QUATERNION})) return Mismatch(kName, "1st must be matrix, 2nd quaternion.");
  float* m = Data(args, 0, SCRIPT_MATRIX_BYTES, kName);
  const float* q = Data(args, 1, QUATERNION_BYTES, kName);
  if (!m || !q) return -1;
  CMatrix engine;
  engine.Id();
  engine.Mq(Read(q));
  ScriptMatrixFromCMatrix(m, engine);
  return 0;
}

int script_quat_slerp(Variable* args) {
  static const char kName[] = "quaternionSlerp";
  if (!Kinds(args, {KIND_QUATERNION, KIND_QUATERNION, KIND_QUATERNION}))
    return Mismatch(kName, "1st, 2nd, 3rd must be quaternions.");
  float* q = Data(args, 0, QUATERNION_BYTES, kName);
  const float* a = Data(args, 1, QUATERNION_BYTES, kName);
  const float* b = Data(args, 2, QUATERNION_BYTES, kName);
  if (!q || !a || !b) return -1;
  const CQuaternion qa = Read(a), qb = Read(b);
  CQuaternion r;
  r.Slerp(&qa, &qb, args[3].type == VAR_FLOAT ? args[3].fval : ScalarOf(args[3]));
  Write(q, r);
  return 0;
}
