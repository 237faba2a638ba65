#include "scriptapi/physics/eulers.h"

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "scriptapi/builtin.h"

namespace {

// Writes M into matrix argument k (nothing, refused, without a matrix record).
int Out(Variable* args, int k, const CMatrix& M, const char* name) {
  if (float* m = ArgMatrix(args, k, name)) ScriptMatrixFromCMatrix(m, M);
  return 0;
}

CMatrix Turned(float x, float y, float z) {
  CMatrix M;
  M.Id();
  M.RotationDegre(x, y, z);
  return M;
}

void Put(float* v, float x, float y, float z) { v[0] = x, v[1] = y, v[2] = z; }

// The rotations of vector arguments 0 and 1 combined into vector argument 2,
// in degrees or radians.
int Combine(Variable* args, bool radians, const char* name) {
  const float* a = ArgVector(args, 0, name);
  const float* b = a ? ArgVector(args, 1, name) : nullptr;
  float* out = b ? ArgVector(args, 2, name) : nullptr;
  if (!out) return 0;
  CMatrix A, B;
  A.Id();
  B.Id();
  if (radians) {
    A.Rotation(a[0], a[1], a[2]);
    B.Rotation(b[0], b[1], b[2]);
  } else {
    A.RotationDegre(a[0], a[1], a[2]);
    B.RotationDegre(b[0], b[1], b[2]);
  }
  const CMatrix C = A * B;
  float x, y, z;
  if (radians)
    C.Eulers(&x, &y, &z);
  else
    C.EulersDegrees(&x, &y, &z);
  Put(out, x, y, z);
  return 0;
}

// The Euler angles of M in degrees into vector argument k.
int Angles(Variable* args, int k, const CMatrix& M, const char* name) {
  float* out = ArgVector(args, k, name);
  if (!out) return 0;
  float x, y, z;
  M.EulersDegrees(&x, &y, &z);
  Put(out, x, y, z);
  return 0;
}

}  // namespace

int script_matrix_transform(Variable* args) {
  CMatrix M = Turned(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  M.Translation(ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6));
  return Out(args, 0, M, "matrixTransform");
}

int script_matrix_translate(Variable* args) {
  CMatrix M;
  M.Id();
  M.Translation(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  return Out(args, 0, M, "matrixTranslate");
}

int script_matrix_eulers(Variable* args) {
  return Out(args, 0, Turned(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3)), "matrixEulers");
}

int script_matrix_eulers_two(Variable* args) {
  CMatrix M = Turned(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  M.RotationDegre(ArgFloat(args, 4), ArgFloat(args, 5), ArgFloat(args, 6));
  return Out(args, 0, M, "matrixEulersTwo");
}

int script_matrix_eulers_perso(Variable* args) {
  const char* name = "matrixEulersPerso";
  const float* orient = ArgVector(args, 2, name);
  if (!orient) return 0;
  CMatrix M = Turned(0, ArgFloat(args, 1), 0);
  M.RotationDegre(orient[0], orient[1], orient[2]);
  return Out(args, 0, M, name);
}

int script_combine_eulers(Variable* args) { return Combine(args, false, "combineEulers"); }
int script_combine_eulers_rad(Variable* args) { return Combine(args, true, "combineEulersRadians"); }

int script_convertmatrix_to_eulers(Variable* args) {
  const char* name = "convertMatrixToEulers";
  const float* m = ArgMatrix(args, 0, name);
  if (!m) return 0;
  CMatrix M;
  CMatrixFromScriptMatrix(&M, m);
  return Angles(args, 1, M, name);
}

int script_convertmatrix_to_position(Variable* args) {
  const char* name = "convertMatrixToPosition";
  const float* m = ArgMatrix(args, 0, name);
  float* p = m ? ArgVector(args, 1, name) : nullptr;
  if (p) Put(p, m[3], m[7], m[11]);
  return 0;
}

int script_convertvector_to_eulers(Variable* args) {
  const char* name = "convertVectorToEulers";
  const float* v = ArgVector(args, 0, name);
  if (!v || !ArgVector(args, 2, name)) return 0;
  CVector dir{v[0], v[1], v[2]};
  CMatrix M;
  M.Id();
  // A zero direction has no orientation: the identity's angles.
  if (dir.Norme2() > 0) {
    dir.Normalise();
    const CVector origin{0, 0, 0};
    switch (ArgInt(args, 1)) {
      case 0: M.Orientation_x(origin, dir); break;
      case 1: M.Orientation_y(origin, dir); break;
      case 2: M.Orientation_z(origin, dir); break;
      default: break;
    }
  }
  return Angles(args, 2, M, name);
}
