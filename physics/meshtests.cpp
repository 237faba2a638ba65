// Bodies against collision meshes: a sphere-against-box cull, the faces the
// mesh's tree finds near the body, the face test of the body's shape, and the
// swept path of a fast body that touched nothing.
#include <math.h>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "physics/physic.h"

namespace {

// Intervals [a - ra, a + ra] and [b - rb, b + rb] overlap (touching counts).
inline bool Overlap(float a, float ra, float b, float rb) { return a - ra <= b + rb && b - rb <= a + ra; }

// The box of an edge overlaps the face box (centre c, half sizes h).
bool EdgeBoxOverlaps(const CVector& a, const CVector& b, const CVector& c, const CVector& h) {
  const float lo[3] = {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
  const float hi[3] = {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
  const float cc[3] = {c.x, c.y, c.z}, hh[3] = {h.x, h.y, h.z};
  for (int k = 0; k < 3; ++k)
    if (!(lo[k] <= cc[k] + hh[k] && hi[k] >= cc[k] - hh[k])) return false;
  return true;
}

// Turns a slot's box corner cache on for one call, empty.
struct CornerScope {
  CPhysic::BoxCornerCache& cache;
  explicit CornerScope(CPhysic::BoxCornerCache& c) : cache(c) {
    cache.boxes.clear();
    cache.boxes.reserve(64);
    cache.active = true;
  }
  ~CornerScope() { cache.active = false; }
};

inline bool VertexInMarkedCell(const CSpherePartition* p, const CVertex& v, int slot) {
  return v.flags >= 0 && v.flags < SPHERE_PARTITION_CELLS && p->Cells[v.flags].Hit[slot] != 0;
}

}  // namespace

int CPhysic::IsPobSphere(CVector c, float r, CVector h, const CMatrix& M, float R) {
  const CVector d = c - CVector{M.m[12], M.m[13], M.m[14]};
  if (!(PhysicLength(d) < r + R)) return 0;
  const CVector A0 = CVector{M.m[0], M.m[1], M.m[2]} * h.x;
  const CVector A1 = CVector{M.m[4], M.m[5], M.m[6]} * h.y;
  const CVector A2 = CVector{M.m[8], M.m[9], M.m[10]} * h.z;
  const CVector axes[7] = {A0, A1, A2, A0 + A1, A0 + A2, A1 + A2, A0 + A1 + A2};
  for (CVector L : axes) {
    PhysicNormalise(L);
    if (f_abs(A0.dot(L)) + f_abs(A1.dot(L)) + f_abs(A2.dot(L)) + r - f_abs(d.dot(L)) < 0.0f) return 0;
  }
  return 1;
}

int CPhysic::IsObjCollidingMesh(int body, CCollisionMesh* mesh, int mode, int slot) {
  if (body < 0 || body >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS || !objects[body] || !mesh) return 0;
  CObject3D* world = mesh->Object;
  if (!world || !world->Faces) return 0;
  CPhysicObject* o = objects[body];
  // A shape whose data is missing meets nothing, not even on its path.
  if ((o->type == PHYSIC_POB || o->type == PHYSIC_MESH) && !o->pob) return 0;
  if (o->type == PHYSIC_SPHERE_TREE && (!o->sphereTree || !o->sphereTree->nodes || o->sphereTree->count <= 0))
    return 0;
  const CVector p = o->position;
  const float r = o->radius;
  // A body that moves more than its radius in a step may have passed a face
  // that nothing touches now: the faces its whole path reaches are tried.
  const bool fast = PhysicLength(o->velocity) * timeInterval > r;
  const auto onPath = [&]() -> int {
    const CVector mid = (o->previousPosition + o->predicted) * 0.5f;
    const float reach = PhysicLength(o->predicted - o->previousPosition) * 0.5f + r;
    if (!IsPobSphere(mid, reach, mesh->Extent, mesh->M, mesh->Radius)) return 0;
    int swept = 0;
    for (int listed : mesh->Tree.GetFaceIndices(mid, reach, mesh->M, slot)) {
      if (listed < 0 || listed >= world->nFaces) continue;
      CFace* f = &world->Faces[listed];
      if (!f->v[0] || !f->v[1] || !f->v[2]) continue;
      swept |= PropGenEdgeCollisionFace(body, f, CONTACT_FACE, f->tag, mode, slot);
      if (swept && mode == 0) return 1;
    }
    return swept;
  };
  if (!IsPobSphere(p, r, mesh->Extent, mesh->M, mesh->Radius)) return fast ? onPath() : 0;
  const std::vector<int>& faces = mesh->Tree.GetFaceIndices(p, r, mesh->M, slot);
  CornerScope corners(boxCorners[slot]);
  // The planes Actualise made give a face that is wholly behind the body, or
  // out of a sphere's or box's reach, without reading the face: each test
  // below then answers no for it. The margin covers the rounding between the
  // two ways of working the distance out.
  const CCollisionMesh::FacePlane* planes = mesh->FacePlanes();
  const size_t nPlanes = planes ? size_t(world->nFaces) : 0;
  // A box tree whose root's box must meet a face before anything below it
  // is tried (a chain goes on past its first box).
  const CVector* root = nullptr;
  CVector rootScratch[8], lo = p, hi = p;
  if (planes && o->type == PHYSIC_POB && o->pob && o->pob->kind != 3) {
    root = CornersOf(body, o->pob, slot, rootScratch);
    lo = hi = root[0];
    for (int k = 1; k < 8; ++k) {
      lo = CVector{fminf(lo.x, root[k].x), fminf(lo.y, root[k].y), fminf(lo.z, root[k].z)};
      hi = CVector{fmaxf(hi.x, root[k].x), fmaxf(hi.y, root[k].y), fmaxf(hi.z, root[k].z)};
    }
  }
  const float reach = o->type == PHYSIC_SPHERE ? r * 1.001f : 0.0f;
  // A point that the tolerant inside test takes lies in the face scaled about
  // its centre by 1 + 6 t / (|e1 x e2| |n|): its box grows by 6 t h / (...).
  const float t = ctx.smallf > 0 ? ctx.smallf : 0.0f;
  const float grow = 36 * t * t;
  const auto margin = [](float a, float b) { return 1e-4f * (f_abs(a) + f_abs(b)) + 1e-30f; };
  // Whether [lo - reach, hi + reach] misses the face's grown box on axis a.
  const auto apart = [&](float l, float u, float c, float h, float k) {
    const float m = margin(c, l) + margin(0, u) + 1e-3f * h;
    const float gap = (l - reach > c ? l - reach - c : c - u - reach) - h - m;
    return gap > 0 && gap * gap > grow * h * h * k;
  };
  const bool boxes = o->type == PHYSIC_SPHERE || root;
  const auto outOfReach = [&](int listed) {
    if (listed < 0 || size_t(listed) >= nPlanes) return false;
    const CCollisionMesh::FacePlane& q = planes[listed];
    const float np = q.n.dot(p), s = np - q.w;
    if (s < -margin(np, q.w)) return true;  // seen from behind
    if (o->type == PHYSIC_SPHERE && s > r * PhysicLength(q.n) * 1.001f + margin(np, q.w)) return true;
    if (boxes && (apart(lo.x, hi.x, q.c.x, q.h.x, q.k) || apart(lo.y, hi.y, q.c.y, q.h.y, q.k) ||
                  apart(lo.z, hi.z, q.c.z, q.h.z, q.k)))
      return true;
    if (root) {
      for (int k = 0; k < 8; ++k) {
        const float nc = q.n.dot(root[k]);
        if (!(nc - q.w > margin(nc, q.w))) return false;
      }
      return true;
    }
    return false;
  };

  // A listed face that the object does not have, or whose corners are unset,
  // is passed over.
  const auto faceAt = [world](int f) -> CFace* {
    if (f < 0 || f >= world->nFaces) return nullptr;
    CFace* face = &world->Faces[f];
    return face->v[0] && face->v[1] && face->v[2] ? face : nullptr;
  };

  int count = 0;
  for (int listed : faces) {
    if (outOfReach(listed)) continue;
    CFace* f = faceAt(listed);
    if (!f) continue;
    const CVector n = f->NormCalc;
    if (!(n.dot(p) - n.dot(f->v[0]->Calc) > 0.0f)) continue;  // seen from behind
    switch (o->type) {
      case PHYSIC_SPHERE:
        count += IsBallCollidingFace(p, r, f, mode, slot);
        break;
      case PHYSIC_POB:
        count += IsPOBCollidingFace(body, o->pob, f, mode, slot);
        break;
      case PHYSIC_SPHERE_TREE:
        count += IsSphereTreeCollidingFace(body, o->sphereTree->count - 1, f, mode, slot);
        break;
      case PHYSIC_CYLINDER:
        count += IsCylinderCollidingFace(body, f, mode, slot);
        break;
      case PHYSIC_MESH: {
        const CVector c = CollisionCentre(*f), h = CollisionHalfSize(*f);
        if (!Overlap(p.x, r, c.x, h.x) || !Overlap(p.y, r, c.y, h.y) || !Overlap(p.z, r, c.z, h.z)) break;
        if (!TrivialTestPobFace(body, o->pob, f)) break;
        CObject3D* m = o->mesh;
        if (!m || !m->Vertices || !m->EdgesD || !m->EdgesD->Open) break;
        const EdgeListD* edges = m->EdgesD;
        CSpherePartition* part = o->partition;
        if (part) {
          const float n0 = n.dot(f->v[0]->Calc);
          for (CSpherePartitionCell& cell : part->Cells)
            cell.Hit[slot] = f_abs(n.dot(cell.CenterCalc) - n0) < cell.Radius ? 1 : 0;
        }
        for (int k = 0; k < edges->nOpen; ++k) {
          const int a = edges->Open[k].a, b = edges->Open[k].b;
          if (a < 0 || b < 0 || a >= m->nVertices || b >= m->nVertices) continue;
          if (part && !VertexInMarkedCell(part, m->Vertices[a], slot) && !VertexInMarkedCell(part, m->Vertices[b], slot))
            continue;
          if (!EdgeBoxOverlaps(m->Vertices[a].Calc, m->Vertices[b].Calc, c, h)) continue;
          count += EdgeCollisionFace(m, a, b, f, CONTACT_FACE, f->tag, mode, slot);
          if (count && mode == 0) return 1;
        }
        break;
      }
      default:  // no shape, or a cube: no face test
        break;
    }
    if (count && mode == 0) return 1;
  }
  if (count >= 1) return 1;

  // Nothing touched now.
  return fast ? onPath() : 0;
}
