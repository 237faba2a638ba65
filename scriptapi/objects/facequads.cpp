#include "scriptapi/objects/facequads.h"

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/script_anim.h"       // Required for: GFOBD_Pointer
#include "scriptapi/script_collision.h"  // Required for: the last collision result

int GFOBD_FACE = -1;
float GFOBD_distance = 10000.0f;
CVector GFOBD_NORM = {0, 0, 0}, GFOBD_T = {0, 0, 0}, GFOBD_B = {0, 0, 0};

namespace {

constexpr float kBound = 10000.0f;
constexpr float kMissed = -666.0f;

int Count(int n) { return n < 0 ? 0 : n > SCENE_OBJECTS ? SCENE_OBJECTS : n; }

// The ray and the four corner vectors of a quad built-in, from argument first on
// (R, ang, base, dir, A, B, C, D); false when a vector cannot be used.
struct Quad {
  float R, ang;
  CVector base, dir;
  float* corners[4];
};

bool ReadQuad(Variable* args, int first, const char* name, Quad* q) {
  q->R = ArgFloat(args, first);
  q->ang = ArgFloat(args, first + 1);
  const float* base = ArgVector(args, first + 2, name);
  const float* dir = base ? ArgVector(args, first + 3, name) : nullptr;
  if (!dir) return false;
  q->base = CVector{base[0], base[1], base[2]};
  q->dir = CVector{dir[0], dir[1], dir[2]};
  for (int k = 0; k < 4; ++k)
    if (!(q->corners[k] = ArgVector(args, first + 4 + k, name))) return false;
  return true;
}

void Put(float* v, const CVector& p) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}

// The square on face GFOBD_FACE of obj around the hit point.
void Square(const Quad& q, const CObject3D* obj, float s) {
  const CVector n = obj->Faces[GFOBD_FACE].NormCalc;
  const CVector m = n * (-s);
  GFOBD_NORM = m;
  CVector t0, b0;
  t0.Base(m, 0);
  b0.Base(m, 1);
  CMatrix M;
  M.Id();
  M.RotationAngleVecteurDegre(n, q.ang * s);
  GFOBD_T = t0 * M;
  GFOBD_B = b0 * M;
  const CVector& P = GFOBD_Pointer;
  const CVector T = GFOBD_T * q.R, B = GFOBD_B * q.R;
  Put(q.corners[0], P + T - B);
  Put(q.corners[1], P + T + B);
  Put(q.corners[2], P - T + B);
  Put(q.corners[3], P - T - B);
}

// Searches obj, and makes the square when it gives the nearest hit so far.
bool Search(const Quad& q, CObject3D* obj, float s) {
  if (!obj || !GetFaceObjectBaseDir(obj, q.base, q.dir, s)) return false;
  Square(q, obj, s);
  return true;
}

float WorldSign(const CObject3D* o) { return o->Status == 0 ? 1.0f : -1.0f; }

float One(Variable* args, bool world, const char* name) {
  CObject3D* o = world ? ScriptWorldObject(ArgInt(args, 0), name) : ScriptAddedObject(ArgInt(args, 0), name);
  Quad q;
  if (!o || !ReadQuad(args, 1, name, &q)) return 0.0f;
  GFOBD_distance = kBound;
  return Search(q, o, world ? WorldSign(o) : 1.0f) ? GFOBD_distance : kMissed;
}

float Every(Variable* args, bool world, bool tagged, const char* name) {
  Quad q;
  QEL* scene = ActualScene;
  if (!scene || !ReadQuad(args, 0, name, &q)) return 0.0f;
  GFOBD_distance = kBound;
  CObject3D** table = world ? scene->World : scene->Added;
  const int* tags = world ? scene->WorldTags : scene->AddedTags;
  const int count = Count(world ? scene->nbWorld : scene->nbAdded);
  bool hit = false;
  for (int n = 0; n < count; ++n) {
    CObject3D* o = table[n];
    if (!o || (tagged && tags[n] == 0)) continue;
    hit |= Search(q, o, world ? WorldSign(o) : 1.0f);
  }
  return hit ? GFOBD_distance : kMissed;
}

int Get(Variable* args, const CVector& value, const char* name) {
  if (float* v = ArgVector(args, 0, name)) Put(v, value);
  return 0;
}

int Across(Variable* args, int which, const char* name) {
  const float* n = ArgVector(args, 0, name);
  float* out = n ? ArgVector(args, 1, name) : nullptr;
  if (!out) return 0;
  CVector r;
  r.Base(CVector{n[0], n[1], n[2]}, which);
  Put(out, r);
  return 0;
}

}  // namespace

int GetFaceObjectBaseDir(CObject3D* obj, CVector base, CVector dir, float s) {
  dir.Normalise();
  GFOBD_FACE = -1;
  QEL* scene = ActualScene;
  if (!scene || !obj || obj->nFaces <= 0 || !obj->Faces) return 0;
  const CVector P = obj->Coo;
  const float t = (P - base).dot(dir) / dir.dot(dir);
  const CVector Q = base + dir * t;
  if (!((P - Q).Norme() < obj->Radius)) return 0;
  const CVector far = base + dir * 1000.0f;
  bool hit = false;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (dir.dot(f.NormCalc) * s >= 0) continue;
    if (!scene->IntersectFace(base, far, &f)) continue;
    const CVector q = scene->IntersectionPoint;
    const float d2 = (q - base).Norme2();
    if (d2 < GFOBD_distance && d2 > 0) {
      GFOBD_distance = d2;
      GFOBD_FACE = i;
      GFOBD_Pointer = q;
      hit = true;
    }
  }
  return hit ? 1 : 0;
}

float script_calcworld_quad3d(Variable* args) { return One(args, true, "calcWorld3DQuad"); }
float script_calcadded_quad3d(Variable* args) { return One(args, false, "calcAdded3DQuad"); }
float script_calcworld_quad3d_all(Variable* args) { return Every(args, true, false, "calcAllWorld3DQuad"); }
float script_calcadded_quad3d_all(Variable* args) { return Every(args, false, false, "calcAllAdded3DQuad"); }
float script_calcworld_quad3d_tag(Variable* args) { return Every(args, true, true, "calcTaggedWorld3DQuad"); }
float script_calcadded_quad3d_tag(Variable* args) { return Every(args, false, true, "calcTaggedAdded3DQuad"); }
int script_pointQuadPOINT(Variable* args) { return Get(args, GFOBD_Pointer, "point3DQuadPoint"); }
int script_pointQuadNORM(Variable* args) { return Get(args, GFOBD_NORM, "point3DQuadNorm"); }
int script_pointQuadT(Variable* args) { return Get(args, GFOBD_T, "point3DQuadTangent"); }
int script_pointQuadB(Variable* args) { return Get(args, GFOBD_B, "point3DQuadCotangent"); }
int script_vector_tangent(Variable* args) { return Across(args, 0, "tangent"); }
int script_vector_binormal(Variable* args) { return Across(args, 1, "binormal"); }
int script_pointI(Variable* args) { return Get(args, script_vpointI, "pointI"); }
int script_normalI(Variable* args) { return Get(args, script_vnormalI, "normalI"); }
int script_faceI(Variable*) { return script_vfaceI; }
int script_worldI(Variable*) { return script_vworldI; }
int script_addedI(Variable*) { return script_vaddedI; }
int script_resultI(Variable* args) { return Get(args, script_vresultI, "resultI"); }
