// Bodies against infinite planes: spheres, box trees, sphere trees, cubes,
// cylinders and meshes, and the measure of a box under a plane.
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "physics/physic.h"

namespace {

void AddPlaneContact(CContactList& list, int plane, const CVector& normal, const CVector& point, float depth) {
  CContact* c = list.Append();
  c->kind = CONTACT_PLANE;
  c->other = plane;
  c->normal = normal;
  c->point = point;
  c->depth = depth;
}

// Corner signs over (axis 0, axis 1, axis 2), corners 0 to 7.
const float kPlaneCornerSigns[8][3] = {
    {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}, {-1, -1, -1},
};

// A box corner in the frame of its axes.
CVector PlaneBoxCorner(const CPOB& box, int k) {
  const float* s = kPlaneCornerSigns[k];
  return box.centre + box.axis[0] * (s[0] * box.extentMax[0]) + box.axis[1] * (s[1] * box.extentMax[1]) +
         box.axis[2] * (s[2] * box.extentMax[2]);
}

CVector PlaneNormal(const CPlane& p) { return CVector{p.a, p.b, p.c}; }

// A last-in first-out list of pending nodes that stays on the stack while small.
template <typename T>
class PlaneWalkStack {
 public:
  void Push(T v) {
    if (n_ < kInline) {
      inline_[n_++] = v;
    } else {
      spill_.push_back(v);
    }
  }
  bool Pop(T* v) {
    if (!spill_.empty()) {
      *v = spill_.back();
      spill_.pop_back();
      return true;
    }
    if (n_ == 0) return false;
    *v = inline_[--n_];
    return true;
  }

 private:
  static const int kInline = 64;
  T inline_[kInline];
  int n_ = 0;
  std::vector<T> spill_;
};

}  // namespace

int CPhysic::IsBallCollidingPlane(CVector centre, float radius, int plane, int mode, int slot) {
  if (plane < 0 || plane >= nPlanes || slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  const CPlane& P = planes[plane];
  const CVector n = PlaneNormal(P);
  if (PhysicLength(n) == 0) return 0;
  const float s = P.Distance(centre);
  if (!(s < radius)) return 0;
  if (mode != 0) {
    AddPlaneContact(contacts[slot], plane, n, centre - n * radius, radius - s);
  }
  return 1;
}

int CPhysic::IsPOBClosingCollidingPlane(int body, CPOB* node, int plane, int mode, int slot) {
  if (!node || body < 0 || body >= nObjects || !objects[body]) return 0;
  if (plane < 0 || plane >= nPlanes || slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  const CPhysicObject& b = *objects[body];
  const CPlane& P = planes[plane];
  const CVector n = PlaneNormal(P);
  if (PhysicLength(n) == 0) return 0;
  const float limit = mode != 0 ? ctx.enveloppe : 0.0f;
  int result = 0;
  for (int k = 0; k < 8; ++k) {
    const CVector X = PlaneBoxCorner(*node, k) * b.worldMatrix;
    const float s = P.Distance(X);
    if (!(s < limit)) continue;
    result = 1;
    if (mode == 0) return 1;
    AddPlaneContact(contacts[slot], plane, n, X - n * s, -s);
  }
  return result;
}

int CPhysic::IsPOBCollidingPlane(int body, CPOB* node, int plane, int mode, int slot) {
  // Every test reached is ORed into one result, so the walk is a plain
  // depth-first visit: bounding boxes that miss prune what they hold, chain
  // links are followed in the loop, second subtrees wait on the stack.
  PlaneWalkStack<CPOB*> pending;
  int result = 0;
  CPOB* at = node;
  do {
    while (at) {
      if (mode == 0 && result) return 1;
      switch (at->kind) {
        case 4:  // multi head: a bounding box over the chain at first
          at = IsPOBClosingCollidingPlane(body, at, plane, 0, slot) ? at->first : nullptr;
          break;
        case 2:
          result |= IsPOBClosingCollidingPlane(body, at, plane, mode, slot);
          at = nullptr;
          break;
        case 3:  // chain box: a box of its own, then the rest of the chain
          result |= IsPOBClosingCollidingPlane(body, at, plane, mode, slot);
          at = at->first;
          break;
        default:  // tree node
          if (IsPOBClosingCollidingPlane(body, at, plane, 0, slot)) {
            if (at->second) pending.Push(at->second);
            at = at->first;
          } else {
            at = nullptr;
          }
          break;
      }
    }
  } while (pending.Pop(&at));
  return result;
}

int CPhysic::IsSphereTreeCollidingPlane(int body, int sphere, int plane, int mode, int slot) {
  if (body < 0 || body >= nObjects || !objects[body]) return 0;
  const CPhysicObject& b = *objects[body];
  const CSphereTree* tree = b.sphereTree;
  if (!tree || !tree->nodes || sphere < 0 || sphere >= tree->count) return 0;
  // Children stand below their parent, so the visit always ends.
  PlaneWalkStack<int> pending;
  int result = 0;
  int at = sphere;
  do {
    if (mode == 0 && result) return 1;
    const CSphereNode& s = tree->nodes[at];
    if (s.level <= 1) {
      const CVector local{s.centre[0], s.centre[1], s.centre[2]};
      result |= IsBallCollidingPlane(local * b.worldMatrix, s.radius, plane, mode, slot);
      continue;
    }
    for (int k = 2; k >= 0; --k) {
      const int c = s.children[k];
      if (c >= 0 && c < at) pending.Push(c);
    }
  } while (pending.Pop(&at));
  return result;
}

int CPhysic::IsCylinderCollidingPlane(int body, int plane, int mode, int slot) {
  if (body < 0 || body >= nObjects || !objects[body]) return 0;
  if (plane < 0 || plane >= nPlanes || slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  const CPhysicObject& b = *objects[body];
  const CPlane& P = planes[plane];
  CVector m = PlaneNormal(P);
  if (PhysicNormalise(m) == 0) return 0;
  CVector u = b.cylinderAxis * b.ActualOrientationMatrix();
  if (PhysicNormalise(u) == 0) return 0;
  const float um = u.dot(m);
  CVector w{0, 0, 0};
  if (!(fabsf(um) > 1 - ctx.smallf)) {
    w = m - u * um;
    PhysicNormalise(w);
  }
  const float h = 0.5f * b.length, r = b.radius;
  const CVector p = b.position;
  const CVector A = p + u * h - w * r;
  const CVector B = p - u * h - w * r;
  const float sA = P.Distance(A), sB = P.Distance(B);
  if (!(sA * sB < 0)) {
    // Both ends on one side; an end on the plane with the other under it counts
    // as lying under.
    if (!(sA < 0 || sB < 0)) return 0;
    if (mode != 0) {
      for (const CVector* X : {&A, &B}) {
        AddPlaneContact(contacts[slot], plane, m, *X, 0);
      }
    }
    return 1;
  }
  float t = sA / (sA - sB);
  if (!(t > -ctx.smallf && t < 1 + ctx.smallf)) return 0;
  if (mode != 0) {
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    AddPlaneContact(contacts[slot], plane, m, A + (B - A) * t, -(sA < 0 ? sA : sB));
  }
  return 1;
}

int CPhysic::IsObjCollidingPlane(int body, int plane, int mode, int slot) {
  if (body < 0 || body >= nObjects || !objects[body]) return 0;
  if (plane < 0 || plane >= nPlanes || slot < 0 || slot >= PHYSIC_SLOTS) return 0;
  CPhysicObject& b = *objects[body];
  const CPlane& P = planes[plane];
  const CVector n = PlaneNormal(P);
  if (PhysicLength(n) == 0) return 0;
  const CVector p = b.position;
  const float r = b.radius;
  const float s = P.Distance(p);
  const float reach = r + (mode != 0 ? ctx.enveloppe : 0.0f);
  switch (b.type) {
    case PHYSIC_CYLINDER:
      return IsCylinderCollidingPlane(body, plane, mode, slot);
    case PHYSIC_SPHERE:
      if (!(s < reach)) return 0;
      if (mode != 0) {
        AddPlaneContact(contacts[slot], plane, n, p - n * r, r - s);
      }
      return 1;
    case PHYSIC_MESH: {
      if (!b.pob || !(s < reach)) return 0;
      const CObject3D* o = b.mesh;
      if (!o || !o->EdgesD || !o->EdgesD->Open || o->EdgesD->nOpen <= 0 || !o->Vertices) return 0;
      const EdgeListD& edges = *o->EdgesD;
      int result = 0;
      for (int i = 0; i < edges.nOpen; ++i) {
        const int ia = edges.Open[i].a, ib = edges.Open[i].b;
        if (ia < 0 || ib < 0 || ia >= o->nVertices || ib >= o->nVertices) continue;
        const CVector& A = o->Vertices[ia].Calc;
        const CVector& B = o->Vertices[ib].Calc;
        const float eA = P.Distance(A), eB = P.Distance(B);
        if (!(eA * eB < 0)) continue;
        result = 1;
        if (mode == 0) return 1;
        const float t = eA / (eA - eB);
        AddPlaneContact(contacts[slot], plane, n, A + (B - A) * t, fabsf(eA < eB ? eA : eB));
      }
      return result;
    }
    case PHYSIC_SPHERE_TREE:
      if (!b.sphereTree || !b.sphereTree->nodes || b.sphereTree->count <= 0 || !(s < reach)) return 0;
      return IsSphereTreeCollidingPlane(body, b.sphereTree->count - 1, plane, mode, slot);
    case PHYSIC_CUBE: {
      if (!(s < r)) return 0;
      int result = 0;
      for (int k = 0; k < 8; ++k) {
        const float* g = kPlaneCornerSigns[k];
        const CVector local = b.axisX * (g[0] * b.sizeX) + b.axisY * (g[1] * b.sizeY) + b.axisZ * (g[2] * b.sizeZ);
        const CVector X = local * b.worldMatrix;
        const float sX = P.Distance(X);
        if (!(sX < 0)) continue;
        result = 1;
        if (mode == 0) return 1;
        AddPlaneContact(contacts[slot], plane, n, X, -sX);
      }
      return result;
    }
    case PHYSIC_POB:
      if (!b.pob || !(s < r)) return 0;
      return IsPOBCollidingPlane(body, b.pob, plane, mode, slot);
    default:
      return 0;
  }
}

float CPhysic::VolumObjUnderPlane(int body, int plane) {
  if (body < 0 || body >= nObjects || !objects[body] || plane < 0 || plane >= nPlanes) return 0;
  const CPhysicObject& b = *objects[body];
  const CPOB* box = b.pob;
  if (!box) return 0;
  const float* e = box->extentMax;
  // A flat box holds nothing under the plane.
  if (!(e[0] > 0 && e[1] > 0 && e[2] > 0)) return 0;
  const CPlane& P = planes[plane];
  CVector lo{100000, 100000, 100000}, hi{-100000, -100000, -100000};
  int under = 0;
  for (int k = 0; k < 8; ++k) {
    const CVector X = PlaneBoxCorner(*box, k) * b.orientationMatrix + b.position;
    if (!(P.Distance(X) < 0)) continue;
    ++under;
    if (X.x < lo.x) lo.x = X.x;
    if (X.y < lo.y) lo.y = X.y;
    if (X.z < lo.z) lo.z = X.z;
    if (X.x > hi.x) hi.x = X.x;
    if (X.y > hi.y) hi.y = X.y;
    if (X.z > hi.z) hi.z = X.z;
  }
  if (under == 0) return 0;
  return (hi.y - lo.y) / ((e[0] + e[1] + e[2]) * 0.6666667f);
}
