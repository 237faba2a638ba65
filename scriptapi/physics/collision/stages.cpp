// Stage collisions: the probe through an object of many storeys, placed (and
// bent by the quarter grid) by the script, every crossing collected; the
// record takes the surface of the storey holding the probe's origin.
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/builtin.h"
#include "scriptapi/physics/collision/collision.h"
#include "scriptapi/physics/collision/model.h"
#include "scriptapi/physics/collision/tiles.h"
#include "scriptapi/script_collision.h"

namespace {

enum { kStageHits = 128 };

CVector Get(const float* v) { return {v[0], v[1], v[2]}; }

enum Table { kWorld, kAdded };

// The crossings of one call: the first kStageHits points with unit normals.
struct Crossings {
  CVector point[kStageHits], normal[kStageHits];
  int count = 0;
  bool any = false;
};

// Sorted by height, the last pair where o lies behind the lower hit and in
// front of the upper one gives the record its point and normal.
void ChooseStorey(Crossings* c, const CVector& o) {
  if (c->count < 2) return;
  for (int i = 0; i < c->count; ++i)
    for (int j = i + 1; j < c->count; ++j)
      if (c->point[i].y > c->point[j].y) {
        const CVector p = c->point[i], n = c->normal[i];
        c->point[i] = c->point[j];
        c->normal[i] = c->normal[j];
        c->point[j] = p;
        c->normal[j] = n;
      }
  for (int i = 0; i + 1 < c->count; ++i)
    if ((o - c->point[i]).dot(c->normal[i]) <= 0.0f && (o - c->point[i + 1]).dot(c->normal[i + 1]) > 0.0f) {
      script_vpointI = c->point[i + 1];
      script_vnormalI = c->normal[i + 1];
    }
}

int Stage(Variable* args, const char* name, Table table, bool wall, bool quarter) {
  const int n = ArgInt(args, 0);
  if (table == kWorld ? !WorldIndexOk(ActualScene, n, name) : !AddedIndexOk(ActualScene, n, name)) return 0;
  float* v[8] = {};
  const int vectors = quarter ? 8 : 4;
  for (int k = 0; k < vectors; ++k)
    if (k != 4 || !quarter)  // a quarter form's maxi is not read
      if (!(v[k] = ArgVector(args, 1 + k, name))) return 0;
  CObject3D* x = table == kWorld ? ActualScene->World[n] : ActualScene->Added[n];
  if (!x || !x->Vertices || !x->Faces) return 0;
  const CVector O = Get(v[0]);
  const CVector coo = Get(v[quarter ? 6 : 2]), rot = Get(v[quarter ? 7 : 3]);
  TileBend bend;
  if (quarter) {
    bend.dec = Get(v[2]);
    bend.mini = Get(v[3]);
    bend.bound = Get(v[5]);
  }
  const float reach = quarter ? bend.bound.Norme() * 0.5f : x->Radius;
  if (!(coo.x - reach <= O.x && O.x <= coo.x + reach && coo.z - reach <= O.z && O.z <= coo.z + reach)) return 0;
  const CMatrix m = PlacementMatrix(coo, rot);
  PlaceWorking(x, &m, coo, quarter ? &bend : nullptr);
  CVector a, b;
  ProbeSegment(O, Get(v[1]), &a, &b);
  Crossings c;
  for (int i = 0; i < x->nFaces; ++i) {
    if (!FaceReadable(x, i)) continue;
    CFace* f = &x->Faces[i];
    if (!TextureTested(ActualScene, f->nT) || !CloseFace0123(x, i, O)) continue;
    CVector normal = WorkingNormal(x, *f);
    if (wall || quarter) normal.Normalise();
    if (wall && !WallNormal(normal)) continue;
    if (!IntersectFaceMatrix(x, a, b, f, normal)) continue;
    x->HitNormal.Normalise();
    if (c.count < kStageHits) {
      c.point[c.count] = x->HitPoint;
      c.normal[c.count] = x->HitNormal;
      ++c.count;
    }
    c.any = true;
    ScriptRecordHit(*x, i, table == kWorld ? n : -1, table == kWorld ? -1 : n);
  }
  ChooseStorey(&c, O);
  return c.any ? 1 : 0;
}

}  // namespace

int script_collide_added_stage(Variable* args) { return Stage(args, "collideAddedStage", kAdded, false, false); }
int script_collide_added_wall_stage(Variable* args) {
  return Stage(args, "collideAddedWallStage", kAdded, true, false);
}
int script_collide_world_stage(Variable* args) { return Stage(args, "collideWorldStage", kWorld, false, false); }
int script_collide_world_wall_stage(Variable* args) {
  return Stage(args, "collideWorldWallStage", kWorld, true, false);
}
int script_collide_added_quarter_stage(Variable* args) {
  return Stage(args, "collideAddedQuarterStage", kAdded, false, true);
}
int script_collide_added_quarter_wall_stage(Variable* args) {
  return Stage(args, "collideAddedQuarterWallStage", kAdded, true, true);
}
