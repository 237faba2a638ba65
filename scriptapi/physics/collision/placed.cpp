// Collisions with objects placed by the script: the probe against an object as
// if it stood at another position and rotation (and scale), its own geometry
// recomputed from its own placement afterwards.
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/script_collision.h"

namespace {

enum Form { kWorld, kAdded, kAddedLOD };
enum Kept { kLast, kClosest };

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }

// x's world positions and normals from m and the turn; every face tried, the
// hits kept by the rule; x recomputed from its own placement at the end.
bool Placed(CObject3D* x, const CMatrix& m, const CMatrix& turn, const CVector& base, const CVector& dir, Form form,
            Kept kept, int wo) {
  if (!x || !x->Vertices || !x->Faces) return false;
  for (int v = 0; v < x->nVertices; ++v) {
    x->Vertices[v].Calc = x->Vertices[v].Stok * m;
    x->Vertices[v].NormCalc = x->Vertices[v].Norm * turn;
  }
  for (int i = 0; i < x->nFaces; ++i) x->Faces[i].NormCalc = x->Faces[i].Norm * turn;
  CVector a, b, d = dir;
  d.Normalise();
  ProbeSegment(base, dir, &a, &b);
  float best = 1000000.0f;
  bool any = false;
  for (int i = 0; i < x->nFaces; ++i) {
    if (!FaceReadable(x, i)) continue;
    CFace* f = &x->Faces[i];
    const float s = f->NormCalc.dot(d);
    const bool tried = form == kWorld ? (x->Status == 0 ? s < 0.0f : s > 0.0f) : s < 0.0f;
    if (!tried || !x->IntersectFace(a, b, f)) continue;
    if (kept == kClosest) {
      const float along = (x->HitPoint - base).dot(d);
      if (!(along < best)) continue;
      best = along;
    }
    ScriptRecordHit(*x, i, form == kWorld ? wo : -1, form == kWorld ? -1 : wo);
    any = true;
  }
  x->Calculate();
  return any;
}

int Collide(Variable* args, const char* name, Form form, Kept kept, bool scaled) {
  const int wo = ArgInt(args, 0);
  if (form == kWorld ? !WorldIndexOk(ActualScene, wo, name) : !AddedIndexOk(ActualScene, wo, name)) return 0;
  float* v[5] = {};
  const int vectors = scaled ? 5 : 4;
  for (int k = 0; k < vectors; ++k)
    if (!(v[k] = ArgVector(args, 1 + k, name))) return 0;
  CObject3D* o = form == kWorld ? ActualScene->World[wo] : ActualScene->Added[wo];
  ScriptWakeObject(o);
  CObject3D* x = form == kAddedLOD && o && o->child ? o->child : o;
  const CVector r = Get(v[1]);
  CMatrix turn, m;
  turn.Id();
  turn.RotationDegre(r);
  m.Id();
  if (scaled) m.Scaling(Get(v[2]));
  m.RotationDegre(r);
  m.Translation(Get(v[0]));
  const int at = scaled ? 3 : 2;
  return Placed(x, m, turn, Get(v[at]), Get(v[at + 1]), form, kept, wo) ? 1 : 0;
}

}  // namespace

int script_collide_world_placed(Variable* args) { return Collide(args, "collideWorldPlaced", kWorld, kLast, false); }
int script_collide_world_placed2(Variable* args) {
  return Collide(args, "collideWorldPlacedClosest", kWorld, kClosest, false);
}
int script_collide_added_placed(Variable* args) { return Collide(args, "collideAddedPlaced", kAdded, kLast, false); }
int script_collide_added_placed2(Variable* args) {
  return Collide(args, "collideAddedPlacedClosest", kAdded, kClosest, false);
}
int script_collide_added_placed_s(Variable* args) {
  return Collide(args, "collideAddedPlacedScale", kAdded, kLast, true);
}
int script_collide_added_placed_lod(Variable* args) {
  return Collide(args, "collideAddedLODPlaced", kAddedLOD, kLast, false);
}
int script_collide_added_placed_lod_s(Variable* args) {
  return Collide(args, "collideAddedLODPlacedScale", kAddedLOD, kLast, true);
}
