// Reads of object geometry: vertex positions and normals (local, world, of a
// morph key), face normals, face corner indices and counts of world objects
// and added objects (an added object read through its geometry source).
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"

namespace {

enum Table { kWorld, kAdded };
enum Datum { kStok, kCalc, kNorm, kNormCalc, kFaceNorm, kFaceNormCalc, kKeyStok, kKeyNorm };

bool OfFaces(Datum d) { return d == kFaceNorm || d == kFaceNormCalc; }
bool OfKeys(Datum d) { return d == kKeyStok || d == kKeyNorm; }

// The object n reads from (an added object's live geometry source), or null
// for an empty entry; false, with the table's message, for a bad n.
bool Object(int n, Table t, const char* name, CObject3D** o) {
  if (t == kWorld ? !WorldIndexOk(ActualScene, n, name) : !AddedIndexOk(ActualScene, n, name)) return false;
  *o = t == kWorld ? ActualScene->World[n] : ActualScene->Added[n];
  if (t == kAdded && *o)
    if (CObject3D* source = GeometrySource(ActualScene, *o)) *o = source;
  return true;
}

int VertexCount(const CObject3D* o) { return o && o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int FaceCount(const CObject3D* o) { return o && o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

const CVector& Read(const CObject3D* o, Datum d, int key, int i) {
  switch (d) {
    case kStok:
      return o->Vertices[i].Stok;
    case kCalc:
      return o->Vertices[i].Calc;
    case kNorm:
      return o->Vertices[i].Norm;
    case kNormCalc:
      return o->Vertices[i].NormCalc;
    case kFaceNorm:
      return o->Faces[i].Norm;
    case kFaceNormCalc:
      return o->Faces[i].NormCalc;
    case kKeyStok:
      return o->Keys[key][i].Stok;
    case kKeyNorm:
      break;
  }
  return o->Keys[key][i].Norm;
}

// The vector getters: 0 with v written, 0 for a bad object, -1 for a bad key
// or index (Overbounds with the count) or an unwritable v.
int VectorRead(Variable* args, Table t, Datum d, const char* name) {
  CObject3D* o = nullptr;
  if (!Object(ArgInt(args, 0), t, name, &o)) return 0;
  const bool keyed = OfKeys(d);
  const int key = keyed ? ArgInt(args, 1) : 0, nv = ArgInt(args, keyed ? 2 : 1);
  if (keyed) {
    const int keys = o ? KeyCount(o) : 0;
    if (key < 0 || key >= keys || !o->Keys[key]) {
      ScriptRefuseOverbounds(name, key, keys);
      return -1;
    }
  }
  const int count = OfFaces(d) ? FaceCount(o) : VertexCount(o);
  if (nv < 0 || nv >= count) {
    ScriptRefuseOverbounds(name, nv, count);
    return -1;
  }
  float* v = ArgVector(args, keyed ? 3 : 2, name);
  if (!v) return -1;
  const CVector& p = Read(o, d, key, nv);
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
  return 0;
}

enum Silence { kReported, kSilent };

// The scalar getters: one component, 0.0 for a bad object, -1.0 with the
// index message for a bad index (0.0 and no message when silent).
float ScalarRead(Variable* args, Table t, Datum d, int axis, const char* name, Silence silence = kReported) {
  CObject3D* o = nullptr;
  if (!Object(ArgInt(args, 0), t, name, &o)) return 0.0f;
  const int nv = ArgInt(args, 1);
  const int count = OfFaces(d) ? FaceCount(o) : VertexCount(o);
  if (nv < 0 || nv >= count) {
    if (silence == kSilent) return 0.0f;
    ScriptRefuse(name, OfFaces(d) ? "Faces index error." : "Vertices index error.");
    return -1.0f;
  }
  const CVector& p = Read(o, d, 0, nv);
  return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

int Count(Variable* args, Table t, bool faces, const char* name) {
  CObject3D* o = nullptr;
  if (!Object(ArgInt(args, 0), t, name, &o)) return 0;
  return faces ? FaceCount(o) : VertexCount(o);
}

int Corner(Variable* args, Table t, int corner, const char* name) {
  CObject3D* o = nullptr;
  if (!Object(ArgInt(args, 0), t, name, &o)) return 0;
  const int nf = ArgInt(args, 1);
  if (nf < 0 || nf >= FaceCount(o)) {
    ScriptRefuse(name, "Faces index error.");
    return -1;
  }
  const CFace& f = o->Faces[nf];
  return corner == 0 ? f.v0 : corner == 1 ? f.v1 : f.v2;
}

}  // namespace

#define VECTOR_READ(fn, table, datum, name) \
  int fn(Variable* args) { return VectorRead(args, table, datum, name); }
VECTOR_READ(script_get_object_wn, kWorld, kStok, "getObjectWn")
VECTOR_READ(script_get_object_wan, kAdded, kStok, "getObjectWAddn")
VECTOR_READ(script_get_object_wn_C, kWorld, kCalc, "getObjectCalcWn")
VECTOR_READ(script_get_object_wan_C, kAdded, kCalc, "getObjectCalcWAddn")
VECTOR_READ(script_get_object_key_wn, kWorld, kKeyStok, "getObjectWn")
VECTOR_READ(script_get_object_key_wan, kAdded, kKeyStok, "getObjectWAddn")
VECTOR_READ(script_get_object_key_normal_wn, kWorld, kKeyNorm, "getObjectWn")
VECTOR_READ(script_get_object_key_normal_wan, kAdded, kKeyNorm, "getObjectWAddn")
VECTOR_READ(script_get_object_normal_wn, kWorld, kNorm, "getObjectNormalWn")
VECTOR_READ(script_get_object_normal_wan, kAdded, kNorm, "getObjectNormalWAddn")
VECTOR_READ(script_get_object_normal_wn_C, kWorld, kNormCalc, "getObjectNormalCalcWn")
VECTOR_READ(script_get_object_normal_wan_C, kAdded, kNormCalc, "getObjectNormalCalcWAddn")
VECTOR_READ(script_get_object_normal_wn_F, kWorld, kFaceNorm, "getObjectFaceNormalWn")
VECTOR_READ(script_get_object_normal_wan_F, kAdded, kFaceNorm, "getObjectFaceNormalWAddn")
VECTOR_READ(script_get_object_normal_wn_CF, kWorld, kFaceNormCalc, "getObjectFaceNormalCalcWn")
VECTOR_READ(script_get_object_normal_wan_CF, kAdded, kFaceNormCalc, "getObjectFaceNormalCalcWAddn")
#undef VECTOR_READ

// The three components of one datum, each under its own script name.
#define SCALAR_READS(prefix, suffix, table, datum, name)                                                 \
  float prefix##x##suffix(Variable* args) { return ScalarRead(args, table, datum, 0, name "X"); }       \
  float prefix##y##suffix(Variable* args) { return ScalarRead(args, table, datum, 1, name "Y"); }       \
  float prefix##z##suffix(Variable* args) { return ScalarRead(args, table, datum, 2, name "Z"); }
SCALAR_READS(script_get_object_wan_, , kAdded, kStok, "getObjectWAddn")
SCALAR_READS(script_get_object_wn_, C, kWorld, kCalc, "getObjectCalcWn")
SCALAR_READS(script_get_object_wan_, C, kAdded, kCalc, "getObjectCalcWAddn")
SCALAR_READS(script_get_object_normal_wn_, , kWorld, kNorm, "getObjectNormalWn")
SCALAR_READS(script_get_object_normal_wan_, , kAdded, kNorm, "getObjectNormalWAddn")
SCALAR_READS(script_get_object_normal_wn_, C, kWorld, kNormCalc, "getObjectNormalCalcWn")
SCALAR_READS(script_get_object_normal_wan_, C, kAdded, kNormCalc, "getObjectNormalCalcWAddn")
SCALAR_READS(script_get_object_normal_wn_, F, kWorld, kFaceNorm, "getObjectFaceNormalWn")
SCALAR_READS(script_get_object_normal_wan_, F, kAdded, kFaceNorm, "getObjectFaceNormalWAddn")
SCALAR_READS(script_get_object_normal_wn_, CF, kWorld, kFaceNormCalc, "getObjectFaceNormalCalcWn")
SCALAR_READS(script_get_object_normal_wan_, CF, kAdded, kFaceNormCalc, "getObjectFaceNormalCalcWAddn")
#undef SCALAR_READS

// The world object's local position: a bad index gives a silent 0.0 for x and y.
float script_get_object_wn_x(Variable* args) { return ScalarRead(args, kWorld, kStok, 0, "getObjectWnX", kSilent); }
float script_get_object_wn_y(Variable* args) { return ScalarRead(args, kWorld, kStok, 1, "getObjectWnY", kSilent); }
float script_get_object_wn_z(Variable* args) { return ScalarRead(args, kWorld, kStok, 2, "getObjectWnZ"); }

int script_get_object_nv(Variable* args) { return Count(args, kWorld, false, "getObjectWnv"); }
int script_get_object_nf(Variable* args) { return Count(args, kWorld, true, "getObjectWnf"); }
int script_get_objectadd_nv(Variable* args) { return Count(args, kAdded, false, "getObjectAnv"); }
int script_get_objectadd_nf(Variable* args) { return Count(args, kAdded, true, "getObjectAnf"); }

int script_get_face_indice0(Variable* args) { return Corner(args, kWorld, 0, "getWFaceIndices0"); }
int script_get_face_indice1(Variable* args) { return Corner(args, kWorld, 1, "getWFaceIndices1"); }
int script_get_face_indice2(Variable* args) { return Corner(args, kWorld, 2, "getWFaceIndices2"); }
int script_get_add_face_indice0(Variable* args) { return Corner(args, kAdded, 0, "getWAddFaceIndices0"); }
int script_get_add_face_indice1(Variable* args) { return Corner(args, kAdded, 1, "getWAddFaceIndices1"); }
int script_get_add_face_indice2(Variable* args) { return Corner(args, kAdded, 2, "getWAddFaceIndices2"); }

int script_object_added_impostor(Variable* args) {
  const int n = ArgInt(args, 0);
  if (!AddedIndexOk(ActualScene, n, "addedImpostor")) return 0;
  const CObject3D* o = ActualScene->Added[n];
  return o && GeometrySource(ActualScene, o) ? o->Impostor : n;
}
