// Cylinders against the boxes of volume trees and against other cylinders.
// The tests approximate the solids: the cylinder's near generatrix against the
// box faces, the box segments against the cylinder's side and end caps, and
// for two cylinders sample points, facing lines and caps.
#include <math.h>

#include "physics/boxtables.h"
#include "physics/physic.h"
#include "physics/vectorops.h"
#include "physics/spheretests.h"

namespace {

CPhysicObject* CylBody(CPhysic& env, int i) {
  return i >= 0 && i < env.nObjects && i < PHYSIC_BODIES ? env.objects[i] : nullptr;
}

bool CylSlotOk(int slot) { return slot >= 0 && slot < PHYSIC_SLOTS; }

void CylContact(CContactList* list, const CVector& normal, const CVector& point, int other) {
  if (!list) return;
  CContact* c = list->Append();
  c->depth = 0.0f;
  c->normal = normal;
  c->point = point;
  c->kind = CONTACT_BODY;
  c->other = other;
}

// The parameters s in (-tol, 1 + tol) where the segment Pa + s (Pb - Pa), whose
// ends lie Va and Vb from their feet on an axis line, meets the infinite
// cylinder of radius r; larger root first. A segment that keeps its distance
// (a = 0, a point included) meets it nowhere.
int CylSideRoots(const CVector& Va, const CVector& Vb, float r, float tol, float roots[2]) {
  const CVector W = Vb - Va;
  const float a = W.dot(W);
  if (!(a > 0.0f)) return 0;
  const float b = 2.0f * Va.dot(W);
  const float c = Va.dot(Va) - r * r;
  float x1 = 0, x2 = 0, delta = 0;
  ResoudAttBtC(a, b, c, &x1, &x2, &delta);
  if (!(delta >= 0.0f)) return 0;
  int n = 0;
  if (x1 > -tol && x1 < 1.0f + tol) roots[n++] = x1;
  if (x2 > -tol && x2 < 1.0f + tol) roots[n++] = x2;
  return n;
}

// Where the segment A-B crosses the plane through T across u, when it does so
// strictly and the crossing lies within r of T.
bool CylCapCrossing(const CVector& A, const CVector& B, const CVector& T, const CVector& u, float r, float tol,
                    CVector& X) {
  const float ha = u.dot(A) - u.dot(T);
  const float hb = u.dot(B) - u.dot(T);
  if (!(ha * hb < 0.0f)) return false;
  const float t = ha / (u.dot(A) - u.dot(B));
  if (!(t > -tol && t < 1.0f + tol)) return false;
  X = A + t * (B - A);
  return PhysicLength(X - T) < r;
}

// The unit direction across u towards d, zero when it has no length.
CVector CylAcross(const CVector& u, const CVector& d) { return PhysicUnit(PhysicCross(PhysicCross(u, d), u)); }

}  // namespace

int CPhysic::IsCylinder1CollidingPobClosing2(int b1, int b2, CPOB* node, int mode, int slot) {
  CPhysicObject* cyl = CylBody(*this, b1);
  CPhysicObject* own = CylBody(*this, b2);
  if (!cyl || !own || !CylSlotOk(slot)) return 0;
  if (cyl->pob) {
    if (!own->pob) return 0;
    return IsPobClosing1CollidingPobClosing2(b1, b2, cyl->pob, own->pob, mode, slot);
  }
  if (!node) return 0;
  CVector u = cyl->cylinderAxis * cyl->orientationMatrix;
  if (PhysicNormalise(u) == 0.0f) return 0;  // no axis, no solid
  const float e = ctx.enveloppe;
  const float tol = ctx.smallf;
  const float R = cyl->radius, L = cyl->length;
  const CVector& P = cyl->position;

  // Separation of the enveloped boxes on the face axes and their sums.
  CVector base0, base1;
  base0.Base(cyl->cylinderAxis, 0);
  base1.Base(cyl->cylinderAxis, 1);
  const CVector A[3] = {PhysicTurn(PhysicUnit(base0), cyl->orientationMatrix) * (R + e),
                        PhysicTurn(PhysicUnit(base1), cyl->orientationMatrix) * (R + e), u * (0.5f * L + e)};
  CVector B[3];
  for (int k = 0; k < 3; ++k) B[k] = PhysicTurn(node->axis[k], own->orientationMatrix) * (node->extentMax[k] + e);
  const CVector C = node->centre * own->worldMatrix;
  const CVector D = C - P;
  const CVector dirs[13] = {A[0],        A[1],        A[2],        B[0],        B[1],
                            B[2],        B[0] + B[1], B[1] + B[2], B[2] + B[0], B[0] + B[1] + B[2],
                            A[0] + A[1], A[1] + A[2], A[2] + A[0]};
  for (const CVector& dir : dirs) {
    const CVector n = PhysicUnit(dir);
    float reach = -fabsf(D.dot(n));
    for (int k = 0; k < 3; ++k) reach += fabsf(A[k].dot(n)) + fabsf(B[k].dot(n));
    if (!(reach >= 0.0f)) return 0;
  }

  // The generatrix nearest the box centre; along the axis when the box lies
  // about the axis line. Coinciding centres leave d at zero.
  const CVector d = PhysicUnit(D);
  const CVector w = fabsf(u.dot(d)) > 0.9f ? CVector{0, 0, 0} : CylAcross(u, d);
  const CVector E1 = P + R * w + (0.5f * L) * u;
  const CVector E2 = P + R * w - (0.5f * L) * u;
  const CVector M = 0.5f * (E1 + E2);

  CVector pts[14];
  for (int i = 0; i < 14; ++i) {
    CVector p = node->centre;
    for (int k = 0; k < 3; ++k) p = p + (BOX_POINT_SIGNS[i][k] * (node->extentMax[k] + e)) * node->axis[k];
    pts[i] = p * own->worldMatrix;
  }
  CContactList* list = mode == 0 ? nullptr : &contacts[slot];
  int result = 0;

  // The generatrix entering the outer half of the box through a face plane.
  for (const BoxFace& F : BOX_FACES) {
    const CVector n =
        PhysicUnit(PhysicTurn(node->axis[F.normalAxis], own->orientationMatrix) * static_cast<float>(F.normalSign));
    const float s1 = n.dot(E1), s2 = n.dot(E2), sc = n.dot(C);
    if (s2 == s1) continue;  // parallel to the face plane
    const float t = (n.dot(pts[F.corners[0]]) - s1) / (s2 - s1);
    if (t > 0.0f && t < 1.0f && s1 > sc && s2 > sc) {
      result = 1;
      CylContact(list, -w, M, b2);
    }
  }

  // The box segments against the side, then the two caps.
  const CVector top = P + (0.5f * L) * u, bottom = P - (0.5f * L) * u;
  for (const auto& sg : BOX_SEGMENTS) {
    const CVector& Pa = pts[sg[0]];
    const CVector& Pb = pts[sg[1]];
    const CVector Va = ProjectionPointSurAxe(Pa, P, u) - Pa;
    const CVector Vb = ProjectionPointSurAxe(Pb, P, u) - Pb;
    if (PhysicLength(Va) < R && PhysicLength(Vb) < R) {
      result = 1;
      CylContact(list, -d, 0.5f * (Pa + Pb), b2);
    } else {
      float roots[2];
      const int n = CylSideRoots(Va, Vb, R, tol, roots);
      for (int i = 0; i < n; ++i) {
        const CVector X = Pa + roots[i] * (Pb - Pa);
        if (fabsf(u.dot(X - P)) < 0.5f * L) {
          result = 1;
          CylContact(list, PhysicUnit(P - X), X, b2);
        }
      }
    }
    CVector X;
    if (CylCapCrossing(Pa, Pb, top, u, R, tol, X)) {
      result = 1;
      CylContact(list, -u, X, b2);
    }
    if (CylCapCrossing(Pa, Pb, bottom, u, R, tol, X)) {
      result = 1;
      CylContact(list, u, X, b2);
    }
  }
  return result;
}

int CPhysic::IsPobClosing1CollidingCylinder2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!CylBody(*this, b1) || !CylBody(*this, b2) || !CylSlotOk(slot)) return 0;
  CContactList& list = contacts[slot];
  const int before = list.Count();
  const int res = IsCylinder1CollidingPobClosing2(b2, b1, node, mode, slot);
  if (mode == 0) return res;
  for (int i = before; i < list.Count(); ++i) {
    list[i].normal = -list[i].normal;
    list[i].other = b2;
  }
  return res;
}

namespace {

// The walk of a box tree against a cylinder. Bounding boxes (multi heads and
// tree nodes) are tested in mode 0 and end their branch on a miss; leaf and
// chain boxes run `box` in the caller's mode. Pending second subtrees wait on
// the slot's stack, so branches are visited in the nested order.
template <typename BoundTest, typename BoxTest>
int CylWalk(std::vector<CPOB*>& stack, CPOB* root, BoundTest bound, BoxTest box) {
  stack.clear();
  int result = 0;
  CPOB* node = root;
  for (;;) {
    if (!node) {  // a branch has ended
      if (stack.empty()) break;
      node = stack.back();
      stack.pop_back();
      continue;
    }
    switch (node->kind) {
      case 4:
        node = bound(node) ? node->first : nullptr;
        break;
      case 2:
        result |= box(node);
        node = nullptr;
        break;
      case 3:
        result |= box(node);
        node = node->first;
        break;
      default:
        if (bound(node)) {
          stack.push_back(node->second);
          node = node->first;
        } else {
          node = nullptr;
        }
        break;
    }
  }
  return result;
}

}  // namespace

int CPhysic::IsPob1CollidingCylinder2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!CylBody(*this, b1) || !CylBody(*this, b2) || !CylSlotOk(slot)) return 0;
  return CylWalk(
      cylinderWalk[slot], node, [&](CPOB* n) { return IsCylinder1CollidingPobClosing2(b2, b1, n, 0, slot) != 0; },
      [&](CPOB* n) { return IsPobClosing1CollidingCylinder2(b1, b2, n, mode, slot); });
}

int CPhysic::IsCylinder1CollidingPob2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!CylBody(*this, b1) || !CylBody(*this, b2) || !CylSlotOk(slot)) return 0;
  return CylWalk(
      cylinderWalk[slot], node, [&](CPOB* n) { return IsCylinder1CollidingPobClosing2(b1, b2, n, 0, slot) != 0; },
      [&](CPOB* n) { return IsCylinder1CollidingPobClosing2(b1, b2, n, mode, slot); });
}

int CPhysic::IsCylinder1CollidingCylinder2(int b1, int b2, int mode, int slot) {
  CPhysicObject* c1 = CylBody(*this, b1);
  CPhysicObject* c2 = CylBody(*this, b2);
  if (!c1 || !c2 || !CylSlotOk(slot)) return 0;
  CVector u1 = c1->cylinderAxis * c1->ActualOrientationMatrix();
  CVector u2 = c2->cylinderAxis * c2->ActualOrientationMatrix();
  if (PhysicNormalise(u1) == 0.0f || PhysicNormalise(u2) == 0.0f) return 0;  // no axis, no solid
  const CVector &P1 = c1->position, &P2 = c2->position;
  const float r1 = c1->radius, r2 = c2->radius;
  const float h1 = 0.5f * c1->length, h2 = 0.5f * c2->length;
  const float tol = ctx.smallf;
  CContactList* list = mode == 0 ? nullptr : &contacts[slot];
  int result = 0;

  // Coinciding centres leave the directions below at zero.
  const CVector d = PhysicUnit(P2 - P1);
  if (fabsf(u1.dot(u2)) > 0.9f) {
    // Near-parallel: three samples of axis 2 within the length of cylinder 1,
    // radially by the distance of the centres.
    const CVector n = PhysicUnit(P1 - P2);
    const float s = PhysicLength(P1 - P2);
    const CVector samples[3] = {P2 + h2 * u2, P2, P2 - h2 * u2};
    for (const CVector& S : samples) {
      const CVector Q = ProjectionPointSurAxe(S, P1, u1);
      if (PhysicLength(Q - P1) < h1 && s < r1 + r2) {
        result = 1;
        CylContact(list, n, P2 + r2 * n, b2);
      }
    }
  } else {
    // Crossing: cylinder 2's line facing cylinder 1 against cylinder 1.
    const CVector l = fabsf(d.dot(u2)) > 1.0f - tol ? CVector{0, 0, 0} : CylAcross(u2, d);
    const CVector E = P2 - r2 * l + h2 * u2;
    const CVector F = P2 - r2 * l - h2 * u2;
    const CVector Va = ProjectionPointSurAxe(E, P1, u1) - E;
    const CVector Vb = ProjectionPointSurAxe(F, P1, u1) - F;
    if (PhysicLength(Va) < r1 && PhysicLength(Vb) < r1) {
      result = 1;
      CylContact(list, -d, 0.5f * (E + F), b2);
    } else {
      float roots[2];
      const int n = CylSideRoots(Va, Vb, r1, tol, roots);
      for (int i = 0; i < n; ++i) {
        const CVector X = E + roots[i] * (F - E);
        if (fabsf(u1.dot(X - P1)) < h1) {
          result = 1;
          CylContact(list, PhysicUnit(P1 - X), X, b2);
        }
      }
    }
  }

  // Cylinder 1's facing line against the caps of cylinder 2.
  {
    const CVector w = CylAcross(u1, PhysicUnit(P1 - P2));
    const CVector G = P1 - r1 * w + h1 * u1;
    const CVector H = P1 - r1 * w - h1 * u1;
    CVector X;
    if (CylCapCrossing(G, H, P2 + h2 * u2, u2, r2, tol, X)) {
      result = 1;
      CylContact(list, u2, X, b2);
    }
    if (CylCapCrossing(G, H, P2 - h2 * u2, u2, r2, tol, X)) {
      result = 1;
      CylContact(list, -u2, X, b2);
    }
  }

  // Cylinder 2's facing line against the caps of cylinder 1; nothing when the
  // centres lie on cylinder 2's axis line.
  const CVector across = PhysicCross(PhysicCross(u2, d), u2);
  if (PhysicLength(across) > 0.0f) {
    const CVector l2 = PhysicUnit(across);
    const CVector G = P2 - r2 * l2 + h2 * u2;
    const CVector H = P2 - r2 * l2 - h2 * u2;
    CVector X;
    if (CylCapCrossing(G, H, P1 + h1 * u1, u1, r1, tol, X)) {
      result = 1;
      CylContact(list, -u1, X, b2);
    }
    if (CylCapCrossing(G, H, P1 - h1 * u1, u1, r1, tol, X)) {
      result = 1;
      CylContact(list, u1, X, b2);
    }
  }
  return result;
}
