// The probe model of the collision built-ins, with the tuning and count built-ins.
#include "scriptapi/physics/collision/model.h"

#include <math.h>  // Required for: fabsf()

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/registryvars.h"  // Required for: INTERSECT_UP, INTERSECT_DOWN
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/script_collision.h"

namespace {

enum Centre { kStored, kWorld, kWorking, kWorking0123 };

// The face nf of o when it can be read whole, else null.
const CFace* ReadableFace(const CObject3D* o, int nf) {
  if (!o || !o->Faces || nf < 0 || nf >= o->nFaces) return nullptr;
  const CFace* f = &o->Faces[nf];
  return FaceCornersValid(*o, *f) ? f : nullptr;
}

CObject3D* LiveAdded(const QEL* scene, const CObject3D* o, int n) {
  if (!scene || n < 0 || n >= scene->nbAdded || n >= SCENE_OBJECTS) return nullptr;
  CObject3D* s = scene->Added[n];
  return s == o ? nullptr : s;
}

CVector CentreOf(const CObject3D* o, const CFace& f, Centre c) {
  const CVertex* V = o->Vertices;
  switch (c) {
    case kStored:
      return f.Center;
    case kWorld:
      return (V[f.v0].Calc + V[f.v1].Calc + V[f.v2].Calc) * (1.0f / 3.0f);
    case kWorking:
      return (V[f.v0].Stok0 + V[f.v1].Stok0 + V[f.v2].Stok0) * (1.0f / 3.0f);
    case kWorking0123:
      break;
  }
  return (V[f.v0].Stok0 + V[f.v1].Stok0 + V[f.v2].Stok0) * 0.333333f;
}

bool Within(float c, float p, float d) { return fabsf(c - p) <= d; }

bool BoxTest(const CObject3D* o, int nf, const CVector& p, float margin, Centre centre, bool y) {
  const CFace* f = ReadableFace(o, nf);
  if (!f) return false;
  const CVector c = CentreOf(o, *f, centre);
  const float d = f->coef + margin;
  return Within(c.x, p.x, d) && (!y || Within(c.y, p.y, d)) && Within(c.z, p.z, d);
}

}  // namespace

bool FaceReadable(const CObject3D* o, int nf) { return ReadableFace(o, nf) != nullptr; }

CObject3D* NavigationProxy(const QEL* scene, const CObject3D* o) {
  return o ? LiveAdded(scene, o, o->NavLink) : nullptr;
}
CObject3D* GeometrySource(const QEL* scene, const CObject3D* o) {
  return o ? LiveAdded(scene, o, o->Impostor) : nullptr;
}

void ProbeSegment(const CVector& p, const CVector& d, CVector* a, CVector* b) {
  CVector u = d;
  u.Normalise();
  *a = p - u * INTERSECT_UP;
  *b = p + u * INTERSECT_DOWN;
}

bool BCloseFace(const CObject3D* o, int nf, const CVector& p, float r) { return BoxTest(o, nf, p, r, kStored, true); }
bool BCloseFaceGround(const CObject3D* o, int nf, const CVector& p, float r) {
  return BoxTest(o, nf, p, r, kWorld, false);
}
bool BCloseFace0(const CObject3D* o, int nf, const CVector& p, float r) { return BoxTest(o, nf, p, r, kWorking, true); }
bool CloseFace(const CObject3D* o, int nf, const CVector& p) {
  return BoxTest(o, nf, p, RAYON_MINIMAL_COLLIDE, kStored, true);
}
bool CloseFace0(const CObject3D* o, int nf, const CVector& p) {
  return BoxTest(o, nf, p, RAYON_MINIMAL_COLLIDE, kWorking, true);
}
bool CloseFace0123(const CObject3D* o, int nf, const CVector& p) { return BoxTest(o, nf, p, 0, kWorking0123, false); }

bool IntersectFaceMatrix(CObject3D* o, const CVector& a, const CVector& b, const CFace* f, const CVector& n) {
  if (!o || !f || !FaceCornersValid(*o, *f)) return false;
  const CVertex* V = o->Vertices;
  float ratio = 0;
  if (SegmentCrossesTriangle(a, b, V[f->v0].Stok0, V[f->v1].Stok0, V[f->v2].Stok0, 1e-5f, true, &ratio) != 2)
    return false;
  o->HitPoint = a + (b - a) * ratio;
  o->HitRatio = ratio;
  o->HitNormal = n;
  return true;
}

CMatrix PlacementMatrix(const CVector& p, const CVector& r) {
  CMatrix m;
  m.Id();
  m.RotationDegre(r);
  m.Translation(p);
  return m;
}

CVector TurnBy(const CVector& p, const CMatrix& m) {
  return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9],
          p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10]};
}

bool planie(const CVector& a, const CVector& b, const CVector& n) { return (a - b).dot(n) > 0.0f; }

bool TextureTested(const QEL* scene, int nt) {
  if (nt < 0 || nt >= SCENE_OBJECTS) return true;
  return !scene || scene->TextureCollisionTest[nt] != 0;
}

int script_settexturetest(Variable* args) {
  const int nt = ArgInt(args, 0);
  if (nt < 0) return 0;
  if (nt >= SCENE_OBJECTS) {
    ScriptRefuseOverbounds("setTexturesTest", nt, SCENE_OBJECTS);
    return 0;
  }
  if (ActualScene) ActualScene->TextureCollisionTest[nt] = ArgInt(args, 1);
  return 0;
}

int script_minimal_collide(Variable* args) {
  const float r = ArgFloat(args, 0);
  RAYON_MINIMAL_COLLIDE = r < 0.0f ? 3.0f : r;
  return 0;
}

int script_nbWO(Variable*) { return ActualScene ? ActualScene->nbWorld : 0; }
int script_nbWOA(Variable*) { return ActualScene ? ActualScene->nbAdded : 0; }
