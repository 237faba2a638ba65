#include "scriptapi/objects/placement.h"

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scriptapi/builtin.h"

namespace {

enum Table { kWorld, kAdded };

CObject3D* Object(Table t, Variable* args, const char* name) {
  return t == kWorld ? ScriptWorldObject(ArgInt(args, 0), name) : ScriptAddedObject(ArgInt(args, 0), name);
}

// One float of the position (field 0) or rotation (field 1).
float Read(Table t, int field, int axis, Variable* args, const char* name) {
  const CObject3D* o = Object(t, args, name);
  if (!o) return 0.0f;
  const CVector& v = field ? o->Rot : o->Coo;
  return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

int ReadVector(Table t, int field, Variable* args, const char* name) {
  const CObject3D* o = Object(t, args, name);
  if (!o) return 0;
  float* v = ArgVector(args, 1, name);
  if (!v) return 0;
  const CVector& f = field ? o->Rot : o->Coo;
  v[0] = f.x;
  v[1] = f.y;
  v[2] = f.z;
  return 0;
}

int WriteFloats(Table t, int field, bool reset_mode, Variable* args, const char* name) {
  CObject3D* o = Object(t, args, name);
  if (!o) return 0;
  CVector& f = field ? o->Rot : o->Coo;
  if (reset_mode) o->Flags = 0;
  f.Init(ArgFloat(args, 1), ArgFloat(args, 2), ArgFloat(args, 3));
  return 0;
}

int WriteVector(Table t, int field, Variable* args, const char* name) {
  CObject3D* o = Object(t, args, name);
  if (!o) return 0;
  const float* v = ArgVector(args, 1, name);
  if (!v) return 0;
  o->Flags = 0;
  (field ? o->Rot : o->Coo).Init(v[0], v[1], v[2]);
  return 0;
}

int SetMatrix(Table t, Variable* args, const char* name) {
  CObject3D* o = Object(t, args, name);
  if (!o) return 0;
  const float* m = ArgMatrix(args, 1, name);
  if (!m) return 0;
  CMatrixFromScriptMatrix(&o->M, m);
  o->MR = o->M;
  o->MR.m[12] = o->MR.m[13] = o->MR.m[14] = 0.0f;
  return 0;
}

int GetMatrix(Table t, Variable* args, const char* name) {
  const CObject3D* o = Object(t, args, name);
  if (!o) return 0;
  float* m = ArgMatrix(args, 1, name);
  if (m) ScriptMatrixFromCMatrix(m, o->M);
  return 0;
}

int MatrixPart(Table t, bool angles, Variable* args, const char* name) {
  const CObject3D* o = Object(t, args, name);
  if (!o) return 0;
  float* v = ArgVector(args, 1, name);
  if (!v) return 0;
  if (angles) {
    o->M.EulersDegrees(&v[0], &v[1], &v[2]);
  } else {
    const CVector c = o->M.getTranslation();
    v[0] = c.x;
    v[1] = c.y;
    v[2] = c.z;
  }
  return 0;
}

int SceneId(Table t, Variable* args, const char* name) {
  const CObject3D* o = Object(t, args, name);
  return o ? o->SceneID : 0;
}

}  // namespace

float script_get_object_x(Variable* a) { return Read(kWorld, 0, 0, a, "getX"); }
float script_get_object_y(Variable* a) { return Read(kWorld, 0, 1, a, "getY"); }
float script_get_object_z(Variable* a) { return Read(kWorld, 0, 2, a, "getZ"); }
float script_get_object_rx(Variable* a) { return Read(kWorld, 1, 0, a, "getRX"); }
float script_get_object_ry(Variable* a) { return Read(kWorld, 1, 1, a, "getRY"); }
float script_get_object_rz(Variable* a) { return Read(kWorld, 1, 2, a, "getRZ"); }
float script_get_added_x(Variable* a) { return Read(kAdded, 0, 0, a, "getAddX"); }
float script_get_added_y(Variable* a) { return Read(kAdded, 0, 1, a, "getAddY"); }
float script_get_added_z(Variable* a) { return Read(kAdded, 0, 2, a, "getAddZ"); }
float script_get_added_rx(Variable* a) { return Read(kAdded, 1, 0, a, "getAddRX"); }
float script_get_added_ry(Variable* a) { return Read(kAdded, 1, 1, a, "getAddRY"); }
float script_get_added_rz(Variable* a) { return Read(kAdded, 1, 2, a, "getAddRZ"); }
int script_get_object_xyz(Variable* a) { return ReadVector(kWorld, 0, a, "getWorldXYZ"); }
int script_get_object_rxyz(Variable* a) { return ReadVector(kWorld, 1, a, "getWorldRXYZ"); }
int script_get_added_xyz(Variable* a) { return ReadVector(kAdded, 0, a, "getAddedXYZ"); }
int script_get_added_rxyz(Variable* a) { return ReadVector(kAdded, 1, a, "getAddedRXYZ"); }
int script_set_object_xyz(Variable* a) { return WriteFloats(kWorld, 0, false, a, "setXYZ"); }
int script_set_object_Rxyz(Variable* a) { return WriteFloats(kWorld, 1, false, a, "setRXYZ"); }
int script_set_Added_xyz(Variable* a) { return WriteFloats(kAdded, 0, true, a, "setAddedXYZ"); }
int script_set_Added_Rxyz(Variable* a) { return WriteFloats(kAdded, 1, true, a, "setAddedRXYZ"); }
int script_move_object_xyz(Variable* a) { return WriteVector(kWorld, 0, a, "setWorldVectorXYZ"); }
int script_move_object_rxyz(Variable* a) { return WriteVector(kWorld, 1, a, "setWorldVectorRXYZ"); }
int script_move_added_xyz(Variable* a) { return WriteVector(kAdded, 0, a, "setAddedVectorXYZ"); }
int script_move_added_rxyz(Variable* a) { return WriteVector(kAdded, 1, a, "setAddedVectorRXYZ"); }
int script_set_world_M(Variable* a) { return SetMatrix(kWorld, a, "setWorldMatrix"); }
int script_set_added_M(Variable* a) { return SetMatrix(kAdded, a, "setAddedMatrix"); }
int script_get_world_M(Variable* a) { return GetMatrix(kWorld, a, "getWorldMatrix"); }
int script_get_added_M(Variable* a) { return GetMatrix(kAdded, a, "getAddedMatrix"); }
int script_get_world_M_coo(Variable* a) { return MatrixPart(kWorld, false, a, "getWorldMatrixXYZ"); }
int script_get_world_M_rot(Variable* a) { return MatrixPart(kWorld, true, a, "getWorldMatrixRXYZ"); }
int script_get_added_M_coo(Variable* a) { return MatrixPart(kAdded, false, a, "getAddedMatrixXYZ"); }
int script_get_added_M_rot(Variable* a) { return MatrixPart(kAdded, true, a, "getAddedMatrixRXYZ"); }
int script_world_scene_id(Variable* a) { return SceneId(kWorld, a, "sceneIdWorld"); }
int script_added_scene_id(Variable* a) { return SceneId(kAdded, a, "sceneIdAdded"); }
