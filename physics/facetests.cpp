// Face-level collision tests: segments crossing one triangle, mesh bodies
// against each other face by face, and the shapes of bodies (box trees, balls,
// sphere trees, cylinders) against one face of a collision mesh.
#include "physics/facetests.h"

#include <cmath>

#include "mesh/collision/spherepartition.h"
#include "mesh/object/object3d.h"
#include "physics/boxtables.h"
#include "physics/physic.h"

namespace {

// The inside rules of a point of the face's plane, edge by edge.
enum FaceRule {
  kAtLeastZero,  // every edge value >= 0
  kTolerant,     // every edge value > -tolerance
  kStrict,       // every edge value > 0
};

// The world corners of a face; false when one of its pointers is unset.
bool FaceCorners(const CFace* f, CVector V[3]) {
  if (!f || !f->v[0] || !f->v[1] || !f->v[2]) return false;
  V[0] = f->v[0]->Calc;
  V[1] = f->v[1]->Calc;
  V[2] = f->v[2]->Calc;
  return true;
}

// Signed distance of x from the plane through v0 of normal n (n as stored).
inline float PlaneDistance(const CVector& n, const CVector& v0, const CVector& x) { return n.dot(x) - n.dot(v0); }

// P against the edges (V0, V1), (V1, V2), (V2, V0): ((P - Vi) x (Vj - Vi)) . n
// under the rule; stops at the first edge that fails.
bool InsideFace(const CVector& P, const CVector V[3], const CVector& n, FaceRule rule, float tolerance) {
  for (int e = 0; e < 3; ++e) {
    const CVector& Vi = V[e];
    const CVector& Vj = V[e == 2 ? 0 : e + 1];
    CVector c;
    c.cross(P - Vi, Vj - Vi);
    const float s = c.dot(n);
    const bool pass = rule == kAtLeastZero ? s >= 0.0f : rule == kTolerant ? s > -tolerance : s > 0.0f;
    if (!pass) return false;
  }
  return true;
}

// The segment A-B against the triangle: its ends strictly on both sides of
// the plane and the crossing point inside (at least 0 on every edge).
bool SegmentCrossing(const CVector& A, const CVector& B, const CVector V[3], const CVector& n, float* sA, float* sB,
                     CVector* P) {
  *sA = PlaneDistance(n, V[0], A);
  *sB = PlaneDistance(n, V[0], B);
  if (!(*sA * *sB < 0.0f)) return false;
  const float t = *sA / (*sA - *sB);
  *P = A + (B - A) * t;
  return InsideFace(*P, V, n, kAtLeastZero, 0.0f);
}

// Minus the distance of the end that lies behind the plane.
inline float BehindDepth(float sA, float sB) { return -(sA < 0.0f ? sA : sB); }

void AddContact(CContactList& list, const CVector& normal, const CVector& point, float depth, int kind, int other) {
  CContact* c = list.Append();
  c->normal = normal;
  c->point = point;
  c->depth = depth;
  c->kind = kind;
  c->other = other;
}

// The eight corners of a box node, half sizes grown by env, through the body's
// world matrix, in the order of the box tables.
void BoxCorners(const CPOB* node, const CMatrix& world, float env, CVector out[8]) {
  CVector e[3];
  for (int i = 0; i < 3; ++i) e[i] = node->axis[i] * (node->extentMax[i] + env);
  for (int k = 0; k < 8; ++k) {
    const signed char* s = BOX_POINT_SIGNS[k];
    const CVector local = node->centre + e[0] * s[0] + e[1] * s[1] + e[2] * s[2];
    out[k] = local * world;
  }
}

// The nx x ny x nz cells of a partition in use (each count kept within 1 to 4).
template <class Visit>
void ForEachUsedCell(CSpherePartition* p, Visit visit) {
  const auto side = [](int n) { return n < 1 ? 1 : n > SPHERE_PARTITION_SIDE ? SPHERE_PARTITION_SIDE : n; };
  const int nx = side(p->nx), ny = side(p->ny), nz = side(p->nz);
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) visit(p->Cells[i + SPHERE_PARTITION_SIDE * j + 16 * k]);
}

void ClearHits(CSpherePartition* p, int slot) {
  for (CSpherePartitionCell& c : p->Cells) c.Hit[slot] = 0;
}

// Marks the used cells whose world centre lies within twice r of c.
void MarkCellsNear(CSpherePartition* p, const CVector& c, float r, int slot) {
  ClearHits(p, slot);
  ForEachUsedCell(p, [&](CSpherePartitionCell& cell) {
    const CVector d = cell.CenterCalc - c;
    if (d.dot(d) < (2 * r) * (2 * r)) cell.Hit[slot] = 1;
  });
}

// True when the vertex's partition cell is marked for the slot.
inline bool VertexMarked(const CSpherePartition* p, const CVertex* v, int slot) {
  return v->flags >= 0 && v->flags < SPHERE_PARTITION_CELLS && p->Cells[v->flags].Hit[slot] != 0;
}

// The faces of obj that may touch the ball (c, r): with a partition, only the
// faces with a corner in a marked cell; then the face's bounding sphere.
void CandidateFaces(CObject3D* obj, const CSpherePartition* part, const CVector& c, float r, int slot,
                    std::vector<int>* out) {
  out->clear();
  if (!obj->Faces) return;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!f.v[0] || !f.v[1] || !f.v[2]) continue;
    if (part && !VertexMarked(part, f.v[0], slot) && !VertexMarked(part, f.v[1], slot) &&
        !VertexMarked(part, f.v[2], slot))
      continue;
    if (PhysicLength(CollisionCentre(f) - c) < f.coef + r) out->push_back(i);
  }
}

}  // namespace

bool PhysicIntersectFace(const CObject3D* obj, int face, CVector a, CVector b, CVector* point, CVector* normal,
                         float tolerance) {
  if (!obj || !obj->Faces || !obj->Vertices || face < 0 || face >= obj->nFaces) return false;
  const CFace& f = obj->Faces[face];
  if (!FaceCornersValid(*obj, f)) return false;
  const CVector& P0 = obj->Vertices[f.v0].Calc;
  const CVector& P1 = obj->Vertices[f.v1].Calc;
  const CVector& P2 = obj->Vertices[f.v2].Calc;

  float ratio = 0;
  if (SegmentCrossesTriangle(a, b, P0, P1, P2, tolerance, false, &ratio) != 2) return false;
  if (point) *point = a + (b - a) * ratio;
  if (normal) *normal = f.NormCalc;
  return true;
}

bool PhysicIntersectFace(const CObject3D* obj, int face, CVector a, CVector b, CVector* point, CVector* normal) {
  return PhysicIntersectFace(obj, face, a, b, point, normal, SMALLF);
}

// ---------------------------------------------------------------------------
// Segment crossings

namespace {

// The owned edges of faceA against faceB; sign turns faceB's normal.
int OwnedEdgesCrossing(CPhysic* ph, CFace* faceA, CFace* faceB, float sign, int other, int mode, int slot) {
  if (slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  ph->overlapDepth[slot] = 0;
  CVector A[3], B[3];
  if (!FaceCorners(faceA, A) || !FaceCorners(faceB, B)) return 0;
  const CVector n = faceB->NormCalc;
  float s[3];
  for (int k = 0; k < 3; ++k) s[k] = PlaneDistance(n, B[0], A[k]);
  if ((s[0] > 0 && s[1] > 0 && s[2] > 0) || (s[0] < 0 && s[1] < 0 && s[2] < 0)) return 0;
  const int owned[3] = {faceA->f01, faceA->f12, faceA->f20};
  int hit = 0;
  for (int e = 0; e < 3; ++e) {
    if (owned[e] == 0) continue;
    float sA, sB;
    CVector P;
    if (!SegmentCrossing(A[e], A[e == 2 ? 0 : e + 1], B, n, &sA, &sB, &P)) continue;
    hit = 1;
    if (mode == 0) return 1;
    AddContact(ph->contacts[slot], n * sign, P, ph->overlapDepth[slot], CONTACT_BODY, other);
  }
  return hit;
}

}  // namespace

int CPhysic::ObjectFacesCollisionIntermediate(CFace* faceA, CFace* faceB, int other, int mode, int slot) {
  return OwnedEdgesCrossing(this, faceA, faceB, 1.0f, other, mode, slot);
}

int CPhysic::ObjectFacesCollisionIntermediate2(CFace* faceA, CFace* faceB, int other, int mode, int slot) {
  return OwnedEdgesCrossing(this, faceA, faceB, -1.0f, other, mode, slot);
}

int CPhysic::FacesCollisionIntermediate(CFace* face, CFace* face2, bool useSecond, int mode, int slot) {
  if (slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CVector A[3], B[3];
  if (!FaceCorners(face, A) || !FaceCorners(face2, B)) return 0;
  const CVector n2 = face2->NormCalc;
  const CVector normal = useSecond ? n2 : face->NormCalc;
  const int other = useSecond ? face2->tag : face->tag;
  int hit = 0;
  for (int e = 0; e < 3; ++e) {
    float sA, sB;
    CVector P;
    if (!SegmentCrossing(A[e], A[e == 2 ? 0 : e + 1], B, n2, &sA, &sB, &P)) continue;
    hit = 1;
    if (mode == 0) return 1;
    AddContact(contacts[slot], normal, P, BehindDepth(sA, sB), CONTACT_FACE, other);
  }
  return hit;
}

int CPhysic::IsFaceCollidingFace(CFace* face, CFace* face2, int mode, int slot) {
  return FacesCollisionIntermediate(face, face2, true, mode, slot);
}

int CPhysic::SegmentCollisionFace(CObject3D*, CVector a, CVector b, CFace* face, int kind, int other, int mode,
                                  int slot) {
  if (slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CVector V[3];
  if (!FaceCorners(face, V)) return 0;
  float sA, sB;
  CVector P;
  if (!SegmentCrossing(a, b, V, face->NormCalc, &sA, &sB, &P)) return 0;
  if (mode != 0) AddContact(contacts[slot], face->NormCalc, P, BehindDepth(sA, sB), kind, other);
  return 1;
}

int CPhysic::EdgeCollisionFace(CObject3D* mesh, int i, int j, CFace* face, int kind, int other, int mode, int slot) {
  if (!mesh || !mesh->Vertices || i < 0 || j < 0 || i >= mesh->nVertices || j >= mesh->nVertices) return 0;
  return SegmentCollisionFace(mesh, mesh->Vertices[i].Calc, mesh->Vertices[j].Calc, face, kind, other, mode, slot);
}

int CPhysic::PropGenEdgeCollisionFace(int body, CFace* face, int kind, int other, int mode, int slot) {
  if (body < 0 || body >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS || !objects[body]) return 0;
  CPhysicObject* o = objects[body];
  CVector V[3];
  if (!FaceCorners(face, V)) return 0;
  const CVector Q0 = o->previousPosition, Q1 = o->predicted;
  const CVector d = Q1 - Q0;
  const float len = PhysicLength(d);
  if (len == 0.0f) return 0;  // a body that does not move crosses nothing
  const float r = o->radius;
  const float k = r / len;
  const CVector A = Q0 - d * k, B = Q1 + d * k;
  const CVector n = face->NormCalc;
  float sA, sB;
  CVector P;
  if (!SegmentCrossing(A, B, V, n, &sA, &sB, &P)) return 0;
  if (!(sA > 0.0f)) return 0;  // the path must enter from the front
  if (mode != 0) {
    o->position = P + n * r;
    AddContact(contacts[slot], n, P, -sB, kind, other);
    contacts[slot][contacts[slot].Count() - 1].placed = true;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// Mesh bodies against each other

int CPhysic::IsObject1CollidingObject2(int b1, int b2, int mode, int slot) {
  if (b1 < 0 || b2 < 0 || b1 >= nObjects || b2 >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CPhysicObject* o1 = objects[b1];
  CPhysicObject* o2 = objects[b2];
  if (!o1 || !o2 || !o1->mesh || !o2->mesh) return 0;
  overlapAxis[slot].Init(0, 0, 0);
  overlapDepth[slot] = 0;

  CSpherePartition* p1 = o1->partition;
  CSpherePartition* p2 = o2->partition;
  if (p1 && p2) {
    ClearHits(p1, slot);
    ClearHits(p2, slot);
    ForEachUsedCell(p1, [&](CSpherePartitionCell& a) {
      ForEachUsedCell(p2, [&](CSpherePartitionCell& b) {
        const CVector d = a.CenterCalc - b.CenterCalc;
        if (d.dot(d) < (2 * b.Radius) * (2 * b.Radius)) a.Hit[slot] = b.Hit[slot] = 1;
      });
    });
  } else if (p1) {
    MarkCellsNear(p1, o2->position, o2->radius, slot);
  } else if (p2) {
    MarkCellsNear(p2, o1->position, o1->radius, slot);
  }

  std::vector<int>& faces1 = faceCandidates[slot][0];
  std::vector<int>& faces2 = faceCandidates[slot][1];
  CandidateFaces(o1->mesh, p1, o2->position, o2->radius, slot, &faces1);
  CandidateFaces(o2->mesh, p2, o1->position, o1->radius, slot, &faces2);

  CFace* F1 = o1->mesh->Faces;
  CFace* F2 = o2->mesh->Faces;
  int hit = 0;
  for (const int a : faces1)
    for (const int b : faces2) {
      hit |= ObjectFacesCollisionIntermediate(&F1[a], &F2[b], b2, mode, slot);
      hit |= ObjectFacesCollisionIntermediate2(&F2[b], &F1[a], b2, mode, slot);
      if (hit && mode == 0) return 1;
    }
  return hit;
}

int CPhysic::IsThereCollision(CPhysicObject* physic1, CPhysicObject* physic2) {
  int i1 = -1, i2 = -1;
  const int n = nObjects < PHYSIC_BODIES ? nObjects : PHYSIC_BODIES;
  for (int i = 0; i < n && i1 < 0; ++i)
    if (objects[i] == physic1) i1 = i;
  for (int i = 0; i < n && i2 < 0; ++i)
    if (objects[i] == physic2) i2 = i;
  if (i1 < 0 || i2 < 0 || !physic1 || !physic2) return 0;
  for (CPhysicObject* b : {physic1, physic2}) {
    b->worldMatrix = b->ActualMatrix();
    b->orientationMatrix = b->ActualOrientationMatrix();
  }
  return IsObj1CollidingObj2(i1, i2, 0, 0);
}

// ---------------------------------------------------------------------------
// Shapes against one face

bool CPhysic::TrivialTestPobFace(int body, CPOB* node, CFace* face) {
  if (body < 0 || body >= nObjects || !objects[body] || !node) return false;
  CVector V[3];
  if (!FaceCorners(face, V)) return false;
  CVector C[8];
  BoxCorners(node, objects[body]->worldMatrix, ctx.enveloppe, C);
  const CVector n = face->NormCalc;
  int front = 0, behind = 0;
  for (const CVector& c : C) {
    const float s = PlaneDistance(n, V[0], c);
    front += s > 0.0f;
    behind += s < 0.0f;
  }
  return front != 8 && behind != 8;
}

const CVector* CPhysic::CornersOf(int body, const CPOB* node, int slot, CVector scratch[8]) {
  if (slot >= 0 && slot < PHYSIC_SLOTS && boxCorners[slot].active) {
    std::vector<CachedCorners>& boxes = boxCorners[slot].boxes;
    for (const CachedCorners& b : boxes)
      if (b.node == node) return b.at;
    if (boxes.size() < 64) {
      boxes.push_back({node, {}});
      BoxCorners(node, objects[body]->worldMatrix, ctx.enveloppe, boxes.back().at);
      return boxes.back().at;
    }
  }
  BoxCorners(node, objects[body]->worldMatrix, ctx.enveloppe, scratch);
  return scratch;
}

int CPhysic::IsPobClosingCollidingFace(int body, CPOB* node, CFace* face, int mode, int slot) {
  if (body < 0 || body >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS || !objects[body] || !node) return 0;
  CVector V[3];
  if (!FaceCorners(face, V)) return 0;
  CVector scratch[8];
  const CVector* C = CornersOf(body, node, slot, scratch);
  const CVector n = face->NormCalc;
  float s[8];
  int front = 0;
  for (int k = 0; k < 8; ++k) {
    s[k] = PlaneDistance(n, V[0], C[k]);
    front += s[k] > 0.0f;
  }
  if (front == 8) return 0;
  int hit = 0;
  for (int k = 0; k < 12; ++k) {  // the edges, in the tables' order
    const unsigned char* e = BOX_SEGMENTS[k];
    const float sa = s[e[0]], sb = s[e[1]];
    if (!(sa * sb < 0.0f)) continue;
    const float t = sa / (sa - sb);
    const CVector P = C[e[0]] + (C[e[1]] - C[e[0]]) * t;
    if (!InsideFace(P, V, n, kTolerant, ctx.smallf)) continue;
    hit = 1;
    if (mode == 0) return 1;
    AddContact(contacts[slot], n, P, BehindDepth(sa, sb), CONTACT_FACE, face->tag);
  }
  return hit;
}

int CPhysic::IsPOBCollidingFace(int body, CPOB* node, CFace* face, int mode, int slot) {
  if (slot < 0 || slot >= PHYSIC_SLOTS || !node) return 0;
  // Depth first, first subtree before second, on the slot's own stack, so that
  // long chains of boxes do not nest calls.
  std::vector<CPOB*>& stack = boxWalk[slot];
  stack.clear();
  stack.push_back(node);
  int hit = 0;
  while (!stack.empty()) {
    CPOB* b = stack.back();
    stack.pop_back();
    if (!b) continue;  // a missing link is no box
    switch (b->kind) {
      case 4:  // multi head: its enclosing box first
        if (IsPobClosingCollidingFace(body, b, face, 0, slot) != 1) continue;
        stack.push_back(b->first);
        break;
      case 2:  // leaf
        hit |= IsPobClosingCollidingFace(body, b, face, mode, slot);
        break;
      case 3:  // chain box: itself, then the rest of the chain
        hit |= IsPobClosingCollidingFace(body, b, face, mode, slot);
        stack.push_back(b->first);
        break;
      default:
        if (IsPobClosingCollidingFace(body, b, face, 0, slot) != 1) continue;
        stack.push_back(b->second);
        stack.push_back(b->first);
        break;
    }
    if (hit && mode == 0) return 1;
  }
  return hit;
}

int CPhysic::IsBallCollidingFace(CVector centre, float radius, CFace* face, int mode, int slot) {
  if (slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CVector V[3];
  if (!FaceCorners(face, V)) return 0;
  const CVector n = face->NormCalc;
  if (!(n.dot(n) >= 1.1754944e-38f)) return 0;  // no normal, no side
  const float sA = PlaneDistance(n, V[0], centre + n * 1000.0f);
  const float sB = PlaneDistance(n, V[0], centre - n * 1000.0f);
  if (!(sA * sB < 0.0f)) return 0;
  // The foot of the perpendicular from the centre, taken directly rather than
  // along the 2000-unit segment, which would cost it four decimals.
  const float sC = PlaneDistance(n, V[0], centre);
  const CVector P = centre - n * (sC / n.dot(n));
  const float dist = PhysicLength(P - centre);
  if (!(dist < radius)) return 0;
  if (!InsideFace(P, V, n, kTolerant, ctx.smallf)) {
    // Off the face seen along n, a ball in front of it may still reach over
    // one of its edges or corners: the contact is the nearest point of the rim.
    if (!(sC > 0)) return 0;
    CVector Q = V[0];
    float best = HUGE_VALF;
    for (int k = 0; k < 3; ++k) {
      const CVector& a = V[k];
      const CVector e = V[(k + 1) % 3] - a;
      const float ee = e.dot(e);
      const float t = ee > 0 ? std::fmin(std::fmax((centre - a).dot(e) / ee, 0.0f), 1.0f) : 0.0f;
      const CVector X = a + e * t;
      const float d2 = (centre - X).dot(centre - X);
      if (d2 < best) best = d2, Q = X;
    }
    const float reach = std::sqrt(best);
    if (!(reach < radius) || !(reach > 0)) return 0;
    if (mode != 0)
      AddContact(contacts[slot], (centre - Q) * (1.0f / reach), Q, radius - reach, CONTACT_FACE, face->tag);
    return 1;
  }
  if (mode != 0) AddContact(contacts[slot], n, P, radius - dist, CONTACT_FACE, face->tag);
  return 1;
}

int CPhysic::IsBallCollidingFace(CVector centre, float radius, CFace* face, int mode, int slot, float a, float b,
                                 float c, float d) {
  if (slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CVector V[3];
  if (!FaceCorners(face, V)) return 0;
  const CVector n = face->NormCalc;
  const float across = a * n.x + b * n.y + c * n.z;
  if (!(f_abs(across) >= 1.1754944e-38f)) return 0;  // the line never meets the plane
  const float u = -(a * centre.x + b * centre.y + c * centre.z + d) / across;
  const CVector P = centre + n * u;
  const CVector D = P - centre;
  if (!(D.dot(D) < radius * radius)) return 0;
  if (!InsideFace(P, V, n, kStrict, 0.0f)) return 0;
  if (mode != 0) AddContact(contacts[slot], n, P, radius - PhysicLength(D), CONTACT_FACE, face->tag);
  return 1;
}

int CPhysic::IsSphereTreeCollidingFace(int body, int sphere, CFace* face, int mode, int slot) {
  if (body < 0 || body >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS || !objects[body]) return 0;
  CPhysicObject* o = objects[body];
  const CSphereTree* tree = o->sphereTree;
  if (!tree || !tree->nodes || sphere < 0 || sphere >= tree->count) return 0;

  // A child counts only below its parent's index, so every walk ends; a node
  // reached twice (a malformed tree) is walked once.
  std::vector<unsigned>& seen = sphereSeen[slot];
  if (seen.size() < static_cast<size_t>(tree->count)) seen.resize(static_cast<size_t>(tree->count), 0);
  if (++sphereStamp[slot] == 0) {
    seen.assign(seen.size(), 0);
    sphereStamp[slot] = 1;
  }
  const unsigned stamp = sphereStamp[slot];
  std::vector<int>& stack = faceSphereWalk[slot];
  stack.clear();
  stack.push_back(sphere);
  int hit = 0;
  while (!stack.empty()) {
    const int s = stack.back();
    stack.pop_back();
    if (seen[static_cast<size_t>(s)] == stamp) continue;
    seen[static_cast<size_t>(s)] = stamp;
    const CSphereNode& node = tree->nodes[s];
    const CVector centre = CVector{node.centre[0], node.centre[1], node.centre[2]} * o->worldMatrix;
    if (node.level <= 1) {
      hit |= IsBallCollidingFace(centre, node.radius, face, mode, slot);
    } else {
      if (!IsBallCollidingFace(centre, node.radius, face, 0, slot)) continue;
      for (int k = 2; k >= 0; --k) {
        const int child = node.children[k];
        if (child >= 0 && child < s) stack.push_back(child);
      }
    }
    if (hit && mode == 0) return 1;
  }
  return hit;
}

int CPhysic::IsCylinderCollidingFace(int body, CFace* face, int mode, int slot) {
  if (body < 0 || body >= nObjects || slot < 0 || slot >= PHYSIC_SLOTS || !objects[body]) return 0;
  CPhysicObject* o = objects[body];
  CVector V[3];
  if (!FaceCorners(face, V)) return 0;
  const CVector n = face->NormCalc;
  const CVector p = o->position;
  const float r = o->radius;
  const float h = o->length * 0.5f;
  const float tol = ctx.smallf;
  CVector u = o->cylinderAxis * o->orientationMatrix;
  if (PhysicNormalise(u) == 0.0f) return 0;  // no axis, no cylinder
  CVector m = n;
  PhysicNormalise(m);
  const float um = u.dot(m);
  CVector w = m - u * um;
  PhysicNormalise(w);
  if (f_abs(um) > 1.0f - tol) w.Init(0, 0, 0);

  if (!(PlaneDistance(n, V[0], p) > 0.0f)) return 0;
  CContactList& list = contacts[slot];

  // The lowest generatrix.
  {
    const CVector A = p + u * h - w * r, B = p - u * h - w * r;
    const float sA = PlaneDistance(n, V[0], A), sB = PlaneDistance(n, V[0], B);
    if (sA * sB >= 0.0f && sA < 0.0f) {
      const CVector M = (A + B) * 0.5f;
      const float dM = PlaneDistance(n, V[0], M);
      const CVector Mp = M - m * dM;
      if (InsideFace(Mp, V, n, kTolerant, tol)) {
        if (mode != 0) AddContact(list, n, Mp, -dM, CONTACT_FACE, face->tag);
        return 1;
      }
    } else if (sA * sB < 0.0f) {
      float t = sA / (sA - sB);
      if (t > -tol && t < 1.0f + tol) {
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const CVector X = A - u * (2 * t * h);
        if (InsideFace(X, V, n, kTolerant, tol)) {
          if (mode != 0) AddContact(list, n, X, -2 * (sA < 0.0f ? sA : sB), CONTACT_FACE, face->tag);
          return 1;
        }
      }
    }
  }

  // The generatrix facing the face's centroid.
  {
    const CVector g = (V[0] + V[1] + V[2]) * 0.33333334f;
    CVector d = g - p;
    PhysicNormalise(d);
    const CVector A = p + u * h - d * r, B = p - u * h - d * r;
    const float sA = PlaneDistance(n, V[0], A), sB = PlaneDistance(n, V[0], B);
    if (sA * sB < 0.0f) {
      float t = sA / (sA - sB);
      if (t > -tol && t < 1.0f + tol) {
        t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
        const CVector X = A - u * (2 * t * h);
        if (InsideFace(X, V, n, kTolerant, tol)) {
          if (mode != 0) AddContact(list, n, X, -(sA < 0.0f ? sA : sB), CONTACT_FACE, face->tag);
          return 1;
        }
      }
    }
  }

  // The cap disks against the face's edges.
  int hit = 0;
  for (int cap = 0; cap < 2; ++cap) {
    const CVector axis = cap == 0 ? u : u * -1.0f;
    const CVector C = p + axis * h;
    float e[3];
    for (int k = 0; k < 3; ++k) e[k] = (V[k] - C).dot(axis);
    for (int a = 0; a < 3; ++a) {
      const int b = a == 2 ? 0 : a + 1;
      if (!(e[a] * e[b] < 0.0f)) continue;
      const float t = e[a] / (e[a] - e[b]);
      if (!(t > -tol && t < 1.0f + tol)) continue;
      const CVector X = V[a] + (V[b] - V[a]) * t;
      if (!(PhysicLength(X - C) < r)) continue;
      hit = 1;
      if (mode == 0) return 1;
      AddContact(list, n, X, 0.0f, CONTACT_FACE, face->tag);
    }
  }
  return hit;
}
