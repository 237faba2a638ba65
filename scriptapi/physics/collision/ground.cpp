// Placing objects on surfaces: a world or added object dropped onto a world
// object, and where an added object about to be placed would meet a ground
// surface (a world object, an added object placed by the script, a clone's
// source where the clone stands), left in the result record.
#include <math.h>  // Required for: fabsf()

#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/script_collision.h"

float haut(const CObject3D* o) {
  float top = 100000.0f;
  for (int i = 0; o && o->Vertices && i < o->nVertices; ++i)
    if (o->Vertices[i].Stok.y < top) top = o->Vertices[i].Stok.y;
  return top;
}

float bas(const CObject3D* o) {
  float bottom = -100000.0f;
  for (int i = 0; o && o->Vertices && i < o->nVertices; ++i)
    if (o->Vertices[i].Stok.y > bottom) bottom = o->Vertices[i].Stok.y;
  return bottom;
}

namespace {

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }



int Drop(Variable* args, bool added, const char* name) {
  const int wo = ArgInt(args, 0), n = ArgInt(args, 1);
  if (!WorldIndexOk(ActualScene, wo, name)) return 0;
  if (added ? !AddedIndexOk(ActualScene, n, name) : !WorldIndexOk(ActualScene, n, name)) return 0;
  CObject3D* g = ActualScene->World[wo];
  CObject3D* o = added ? ActualScene->Added[n] : ActualScene->World[n];
  if (!g || !o || !g->Vertices || !g->Faces) return 0;
  const float dist = ArgFloat(args, 2);
  CVector a = o->Coo - CVector{0, dist, 0}, b = o->Coo + CVector{0, dist, 0}, from = a;
  if (!g->IntersectObjet(a, b, from)) return 0;
  o->Coo.y = g->HitPoint.y - bas(o);
  return 1;
}

// How the ground object stands: by its own world data (a world object, its
// status choosing the facing), or placed by the script.
struct Ground {
  CObject3D* object = nullptr;
  bool worldRule = false;
  const CMatrix* placed = nullptr;
  int world = -1, added = -1;
};

// p placed by m, its foot the vertex of largest y; the ground's faces probed
// up and down through the foot, the crossing of smallest y recorded; both
// put back to their own placement.
int OnGround(CObject3D* p, const CMatrix& m, const Ground& g) {
  if (!p || !p->Vertices || p->nVertices <= 0) return 0;
  CObject3D* G = g.object;
  CVector foot = {0, 0, 0};
  float best = -1000000.0f;
  for (int i = 0; i < p->nVertices; ++i) {
    CVertex& v = p->Vertices[i];
    v.Calc = v.Stok * m;
    if (v.Calc.y > best) best = v.Calc.y, foot = v.Calc;
  }
  if (G && G->Vertices && g.placed) {
    for (int i = 0; i < G->nVertices; ++i) {
      G->Vertices[i].Calc = G->Vertices[i].Stok * *g.placed;
      G->Vertices[i].NormCalc = TurnBy(G->Vertices[i].Norm, *g.placed);
    }
    for (int i = 0; G->Faces && i < G->nFaces; ++i) G->Faces[i].NormCalc = TurnBy(G->Faces[i].Norm, *g.placed);
  }
  script_vpointI.y = 1000000.0f;
  int result = 0;
  if (G && G->Vertices && G->Faces) {
    const float R = G->Radius;
    CVector a = foot - CVector{0, R, 0}, b = foot + CVector{0, R, 0};
    for (int i = 0; i < G->nFaces; ++i) {
      if (!FaceReadable(G, i)) continue;
      CFace* f = &G->Faces[i];
      const CVector n = f->NormCalc;
      const bool facing = g.worldRule && G->Status != 0 ? n.y > 0.3f : n.y < -0.3f;
      if (!facing) continue;
      const CVertex* V = G->Vertices;
      const CVector c = (V[f->v0].Calc + V[f->v1].Calc + V[f->v2].Calc) * (1.0f / 3.0f);
      const float reach = f->coef + p->Radius;
      if (!(fabsf(foot.x - c.x) <= reach && fabsf(foot.z - c.z) <= reach)) continue;
      CVector s = a, e = b;
      if (!G->IntersectFace(s, e, f) || !(G->HitPoint.y < script_vpointI.y)) continue;
      ScriptRecordHit(*G, i, g.world, g.added);
      script_vnormalI = n;
      script_vresultI = G->HitPoint - foot;
      result = 1;
    }
  }
  p->Calculate();
  if (G && g.placed) G->Calculate();
  return result;
}

bool ReadPlacement(Variable* args, int at, const char* name, CMatrix* m) {
  const float* coo = ArgVector(args, at, name);
  const float* rot = coo ? ArgVector(args, at + 1, name) : nullptr;
  if (!rot) return false;
  *m = PlacementMatrix(Get(coo), Get(rot));
  return true;
}

}  // namespace

int script_place_object_on_wo(Variable* args) { return Drop(args, false, "placeObjectOn"); }
int script_place_added_on_wo(Variable* args) { return Drop(args, true, "placeAddedOn"); }

int script_added_on_world_place(Variable* args) {
  static const char kName[] = "addedOnWorldPlacementGround";
  const int add = ArgInt(args, 0), wld = ArgInt(args, 1);
  if (!AddedIndexOk(ActualScene, add, kName) || !WorldIndexOk(ActualScene, wld, kName)) return 0;
  CMatrix m;
  if (!ReadPlacement(args, 2, kName, &m)) return 0;
  Ground g;
  g.object = ActualScene->World[wld];
  g.worldRule = true;
  g.world = wld;
  return OnGround(ActualScene->Added[add], m, g);
}

int script_added_on_added_place(Variable* args) {
  static const char kName[] = "addedOnAddedPlacementGround";
  const int add = ArgInt(args, 0), on = ArgInt(args, 1);
  if (!AddedIndexOk(ActualScene, add, kName) || !AddedIndexOk(ActualScene, on, kName)) return 0;
  CMatrix m, to;
  if (!ReadPlacement(args, 2, kName, &m) || !ReadPlacement(args, 4, kName, &to)) return 0;
  Ground g;
  g.object = ActualScene->Added[on];
  g.placed = &to;
  g.added = on;
  return OnGround(ActualScene->Added[add], m, g);
}

int script_added_on_clone_place(Variable* args) {
  static const char kName[] = "addedOnClonePlacementGround";
  const int add = ArgInt(args, 0), c = ArgInt(args, 1);
  if (!ActualScene) return 0;
  if (c < 0 || c >= SCENE_CLONES) {
    ScriptRefuseOverbounds(kName, c, SCENE_CLONES);
    return 0;
  }
  const Clone& clone = ActualScene->Clones[c];
  if (clone.CloneKind != 2) return 0;
  const int source = clone.Source;
  if (!AddedIndexOk(ActualScene, add, kName) || !AddedIndexOk(ActualScene, source, kName)) return 0;
  CMatrix m;
  if (!ReadPlacement(args, 2, kName, &m)) return 0;
  const CMatrix to = PlacementMatrix(clone.Position, clone.Rotation);
  Ground g;
  g.object = ActualScene->Added[source];
  g.placed = &to;
  g.added = source;
  return OnGround(ActualScene->Added[add], m, g);
}
