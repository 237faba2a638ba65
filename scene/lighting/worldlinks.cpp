// World-object links: which world objects touch or hold one another, the link
// test between two exterior objects, link distances and path tags, and the
// flood of coplanar faces.
#include "foundation/vector.h"     // Required for: SMALLF2
#include "mesh/builder/builder.h"  // Required for: CGenerator
#include "mesh/object/object3d.h"
#include "scene/lighting/bounds.h"
#include "scene/qel.h"

using namespace scenebounds;

void QEL::CalcLinks() {
  const int n = WorldCount(this);
  if (n == 0) return;
  for (int i = 0; i < n; ++i) {
    worldAdjacencyCount[i] = 0;
    if (!World[i]) continue;
    WorldBox(World[i]);
    World[i]->Radius = World[i]->CalculateRadius();
  }
  for (int i = 0; i < n; ++i) {
    CObject3D* a = World[i];
    if (!a) continue;
    for (int j = i + 1; j < n; ++j) {
      CObject3D* b = World[j];
      if (!b) continue;
      if (a->nFaces <= 511 && b->nFaces <= 511 && a->Linked(b)) {
        if (LinkOk(i, j)) Link(this, i, j);
        continue;
      }
      const bool ea = a->Status == 2, eb = b->Status == 2;
      if (ea == eb && StrictlyInside(Centre(b->Bounds), a->Bounds)) Link(this, i, j);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (!World[i] || worldAdjacencyCount[i] != 0) continue;
    const CVector c = Centre(World[i]->Bounds);
    for (int l = 0; l < n; ++l)
      if (World[l] && World[l]->Status != 1 && StrictlyInside(c, World[l]->Bounds)) Link(this, l, i);
  }
}

bool QEL::LinkOk(int ia, int ib) {
  CObject3D* a = World[ia];
  CObject3D* b = World[ib];
  if (!a || !b || a->Status != 2 || b->Status != 2) return true;
  const float ha = a->Bounds[3] - a->Bounds[2], hb = b->Bounds[3] - b->Bounds[2];
  const float h = ha > hb ? ha : hb;
  auto floor = [](const CObject3D* o) { return CVector{(o->Bounds[0] + o->Bounds[1]) * 0.5f, o->Bounds[2] - 1.0f,
                                                       (o->Bounds[4] + o->Bounds[5]) * 0.5f}; };
  auto probe = [h](CObject3D* o, CVector p) {
    CVector top{p.x, p.y + h, p.z};
    return o->IntersectObjet(p, top, p);
  };
  const CVector fa = floor(a), fb = floor(b);
  if (!probe(a, fa) || !probe(b, fb)) return true;
  bool ok = true;
  for (int k = 0; k < 16; ++k) {
    const float t = (float)k / 16.0f;
    CVector p{fa.x + t * (fb.x - fa.x), fa.y + t * (fb.y - fa.y), fa.z + t * (fb.z - fa.z)};
    if (!probe(a, p) && !probe(b, p)) ok = false;
  }
  return ok;
}

int QEL::DistanceLinkWO(int prev, int cur, int target, int depth) {
  if (depth > 5) return -1;
  if (cur == target) return depth;
  if (cur < 0 || cur >= SCENE_OBJECTS) return -1;
  int result = -1;
  for (int k = 0; k < worldAdjacencyCount[cur] && k < kLinks; ++k) {
    const int l = worldAdjacency[cur][k];
    if (l == prev) continue;
    const int r = DistanceLinkWO(cur, l, target, depth + 1);
    if (r != -1) result = r;
  }
  return result;
}

int QEL::TagWorldObjects(int prev, int cur, int target, int bit, int depth) {
  if (depth > 7) return 0;
  if (cur == target) {
    for (int k = 0; k < depth; ++k) {
      const int o = LinkPath[k];
      if (o >= 0 && o < SCENE_OBJECTS && !(WorldGather[o] & bit)) WorldGather[o] |= bit;
    }
    return 1;
  }
  if (cur < 0 || cur >= SCENE_OBJECTS) return 0;
  LinkPath[depth] = cur;
  int result = 0;
  for (int k = 0; k < worldAdjacencyCount[cur] && k < kLinks && !result; ++k) {
    const int l = worldAdjacency[cur][k];
    if (l != prev) result = TagWorldObjects(cur, l, target, bit, depth + 1);
  }
  return result;
}

void QEL::RecursCoplanarFaces(int tag, int group, int face, int ref, CGenerator* gen) {
  if (!gen || !gen->Faces || ref < 0 || ref >= gen->nFaces) return;
  const CVector n = gen->Faces[ref].Norm;
  while (face >= 0 && face < gen->nFaces) {
    CFace& f = gen->Faces[face];
    if (f.tag != group || f.tag2 != 0) return;
    const float dot = f.Norm.x * n.x + f.Norm.y * n.y + f.Norm.z * n.z;
    if (!(dot > 1.0f - SMALLF2 || f.Norm.Norme() < 0.5f)) return;
    f.tag2 = (short)tag;
    const int a = gen->Face_01(face), b = gen->Face_12(face);
    if (a != -1) RecursCoplanarFaces(tag, group, a, ref, gen);
    if (b != -1) RecursCoplanarFaces(tag, group, b, ref, gen);
    face = gen->Face_20(face);
  }
}
