// Pair tests on oriented boxes: cube against cube and against spheres, and the
// closing box of a volume-tree node against a cube, a sphere, a ball or the
// closing box of another node.
#include <math.h>

#include <algorithm>

#include "physics/boxtables.h"
#include "physics/physic.h"
#include "physics/vectorops.h"

namespace {

constexpr float kSmallestNormal = 1.1754944e-38f;

bool IsZero(const CVector& v) { return v.x == 0 && v.y == 0 && v.z == 0; }

CPhysicObject* BodyAt(CPhysic& env, int i) {
  return i >= 0 && i < env.nObjects && i < PHYSIC_BODIES ? env.objects[i] : nullptr;
}

bool SlotOk(int slot) { return slot >= 0 && slot < PHYSIC_SLOTS; }

// An oriented box in world space: its fourteen box points, the centre and
// carried axes its faces are bounded from, and its unit outward face normals.
struct WorldBox {
  CVector P[14];
  CVector centre;
  CVector axis[3];
  float bound[3];
  CVector normal[6];
};

// Box points from a body-space centre, unit axes and half sizes, carried by W;
// axes and normals carried by R.
void BuildBox(WorldBox& box, const CVector& localCentre, const CVector localAxis[3], const float half[3],
              const float bound[3], const CVector& worldCentre, const CMatrix& W, const CMatrix& R) {
  for (int i = 0; i < 14; ++i) {
    CVector p = localCentre;
    for (int k = 0; k < 3; ++k) p = p + (BOX_POINT_SIGNS[i][k] * half[k]) * localAxis[k];
    box.P[i] = p * W;
  }
  box.centre = worldCentre;
  for (int k = 0; k < 3; ++k) {
    box.axis[k] = PhysicTurn(localAxis[k], R);
    box.bound[k] = bound[k];
  }
  for (int f = 0; f < 6; ++f)
    box.normal[f] = PhysicUnit(static_cast<float>(BOX_FACES[f].normalSign) * box.axis[BOX_FACES[f].normalAxis]);
}

// A cube body as an oriented box, its half sizes enlarged by e for the points.
void BuildCube(WorldBox& box, const CPhysicObject& b, float e, const CMatrix& W, const CMatrix& R) {
  const CVector axes[3] = {b.axisX, b.axisY, b.axisZ};
  const float bound[3] = {b.sizeX, b.sizeY, b.sizeZ};
  const float half[3] = {b.sizeX + e, b.sizeY + e, b.sizeZ + e};
  const CVector origin = {0, 0, 0};
  BuildBox(box, origin, axes, half, bound, b.position, W, R);
}

// The closing box of a node of body b, its half sizes enlarged by e for the points.
void BuildNode(WorldBox& box, const CPOB& node, const CPhysicObject& b, float e) {
  const float half[3] = {node.extentMax[0] + e, node.extentMax[1] + e, node.extentMax[2] + e};
  BuildBox(box, node.centre, node.axis, half, node.extentMax, node.centre * b.worldMatrix, b.worldMatrix,
           b.orientationMatrix);
}

void AppendBodyContact(CContactList& list, const CVector& point, const CVector& normal, int other) {
  CContact* c = list.Append();
  c->depth = 0;
  c->normal = normal;
  c->point = point;
  c->kind = CONTACT_BODY;
  c->other = other;
}

// The segments of `seg` crossing the faces of `face` strictly inside their
// bounds; each crossing gets the face normal times `sign`. Returns the count.
int CrossFaces(const WorldBox& face, const WorldBox& seg, float sign, int other, CContactList& list) {
  int found = 0;
  for (int f = 0; f < 6; ++f) {
    const BoxFace& F = BOX_FACES[f];
    const CVector& n = face.normal[f];
    if (IsZero(n)) continue;
    const float h = n.dot(face.P[F.corners[0]]);
    float s[14];
    for (int i = 0; i < 14; ++i) s[i] = n.dot(seg.P[i]) - h;
    const CVector& u = face.axis[F.u];
    const CVector& v = face.axis[F.v];
    const float bu = face.bound[F.u], bv = face.bound[F.v];
    for (const auto& sg : BOX_SEGMENTS) {
      const float sa = s[sg[0]], sb = s[sg[1]];
      if (!(sa * sb < 0)) continue;  // also refuses NaN
      const float t = sa / (sa - sb);
      const CVector X = seg.P[sg[0]] + t * (seg.P[sg[1]] - seg.P[sg[0]]);
      const CVector r = X - face.centre;
      if (fabsf(r.dot(u)) < bu && fabsf(r.dot(v)) < bv) {
        AppendBodyContact(list, X, sign * n, other);
        ++found;
      }
    }
  }
  return found;
}

// How the ball stage reads its ball and signs its normals.
struct BallRule {
  float reach;       // face candidates lie closer than this; segments solve with it
  bool footPoint;    // face contact at the foot of the centre, else at C - reach nf
  float faceSign;    // face contact normal = faceSign nf
  float edgeSign;    // edge contact normal = edgeSign (X - C), unit
  bool edgesAlways;  // else the segment stage runs only when no face contact came
};

// Contacts of a ball (centre C) on the faces and segments of a box; returns the count.
int BallStage(const WorldBox& box, const CVector& C, const BallRule& rule, int other, CContactList& list) {
  int found = 0;
  for (int f = 0; f < 6; ++f) {
    const BoxFace& F = BOX_FACES[f];
    const CVector& n = box.normal[f];
    if (IsZero(n)) continue;
    const float d = n.dot(C) - n.dot(box.P[F.corners[0]]);
    if (!(d > 0 && d < rule.reach)) continue;
    const CVector S = C - rule.reach * n;
    bool over = true;
    for (int k = 0; k < 4 && over; ++k) {
      const CVector& a = box.P[F.corners[k]];
      const CVector& b = box.P[F.corners[(k + 1) & 3]];
      over = PhysicCross(b - a, S - a).dot(n) <= 0;
    }
    if (!over) continue;
    AppendBodyContact(list, rule.footPoint ? C - d * n : S, rule.faceSign * n, other);
    ++found;
  }
  if (found > 0 && !rule.edgesAlways) return found;
  const float r2 = rule.reach * rule.reach;
  for (const auto& sg : BOX_SEGMENTS) {
    const CVector& Pa = box.P[sg[0]];
    const CVector e = box.P[sg[1]] - Pa;
    const CVector w = Pa - C;
    const float qa = e.dot(e);
    if (!(qa >= kSmallestNormal)) continue;  // a point is no segment
    const float qb = e.dot(w);
    const float qc = w.dot(w) - r2;
    const float disc = qb * qb - qa * qc;
    if (!(disc >= 0)) continue;
    const float root = disc < kSmallestNormal ? 0.0f : sqrtf(disc);
    const float ts[2] = {(root - qb) / qa, -(root + qb) / qa};
    for (float t : ts) {
      if (!(t >= 0 && t <= 1)) continue;
      const CVector X = Pa + t * e;
      const CVector normal = PhysicUnit(rule.edgeSign * (X - C));
      if (IsZero(normal)) continue;
      AppendBodyContact(list, X, normal, other);
      ++found;
    }
  }
  return found;
}

// The overlap of a box (half-axis vectors A) and a ball of reach m along the
// box's three face axes, three edge diagonals and corner diagonal. Returns
// false when one axis separates them; else the smallest overlap below |T|
// and its axis.
bool BallOverlap(const CVector A[3], const CVector& T, float m, float& best, CVector& bestAxis) {
  const CVector axes[7] = {A[0], A[1], A[2], A[0] + A[1], A[0] + A[2], A[1] + A[2], A[0] + A[1] + A[2]};
  best = PhysicLength(T);
  bestAxis = PhysicUnit(T);
  for (const CVector& a : axes) {
    const CVector L = PhysicUnit(a);
    const float overlap =
        fabsf(A[0].dot(L)) + fabsf(A[1].dot(L)) + fabsf(A[2].dot(L)) - fabsf(T.dot(L)) + m;
    if (!(overlap >= 0)) return false;
    if (overlap < best) best = overlap, bestAxis = L;
  }
  return true;
}

// --- closing boxes against closing boxes: corners signed along the axes ---

constexpr signed char NODE_CORNER_SIGNS[8][3] = {
    {-1, +1, +1}, {+1, +1, +1}, {+1, +1, -1}, {-1, +1, -1},
    {-1, -1, +1}, {+1, -1, +1}, {+1, -1, -1}, {-1, -1, -1},
};

struct NodeFace {
  unsigned char corners[4];
  unsigned char normalAxis;
  signed char normalSign;
};

constexpr NodeFace NODE_FACES[6] = {
    {{0, 1, 2, 3}, 1, +1}, {{2, 1, 5, 6}, 0, +1}, {{6, 5, 4, 7}, 1, -1},
    {{7, 4, 0, 3}, 0, -1}, {{2, 6, 7, 3}, 2, -1}, {{5, 1, 0, 4}, 2, +1},
};

// The twelve edges, then the twelve face diagonals.
constexpr unsigned char NODE_SEGMENTS[24][2] = {
    {0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {4, 0}, {5, 1}, {6, 2}, {7, 3},
    {0, 2}, {2, 5}, {6, 4}, {7, 0}, {2, 7}, {5, 0}, {1, 3}, {1, 6}, {5, 7}, {4, 3}, {6, 3}, {1, 4},
};

struct NodeBox {
  CVector corner[8];
  CVector normal[6];  // carried node axes, as they come
};

void BuildNodeBox(NodeBox& box, const CPOB& node, const CPhysicObject& b, float e) {
  // Signs change no bits of a product: -(a v) is (-a) v.
  CVector half[3];
  for (int k = 0; k < 3; ++k) half[k] = (node.extentMax[k] + e) * node.axis[k];
  for (int i = 0; i < 8; ++i) {
    CVector p = node.centre;
    for (int k = 0; k < 3; ++k) p = NODE_CORNER_SIGNS[i][k] > 0 ? p + half[k] : p - half[k];
    box.corner[i] = PhysicPlace(p, b.worldMatrix);
  }
  for (int f = 0; f < 6; ++f)
    box.normal[f] = static_cast<float>(NODE_FACES[f].normalSign) *
                    PhysicTurn(node.axis[NODE_FACES[f].normalAxis], b.orientationMatrix);
}

// Signed distances of the corners of `pts` from the faces of `faces`; true
// when every corner lies strictly outside one face.
bool CornerDistances(const NodeBox& faces, const NodeBox& pts, float dist[6][8]) {
  bool separated = false;
  for (int f = 0; f < 6; ++f) {
    const CVector& n = faces.normal[f];
    const float h = n.dot(faces.corner[NODE_FACES[f].corners[0]]);
    bool out = true;
    for (int i = 0; i < 8; ++i) {
      dist[f][i] = n.dot(pts.corner[i]) - h;
      out = out && dist[f][i] > 0;
    }
    separated = separated || out;
  }
  return separated;
}

// Where the segments of `seg` pierce the faces of `face` (border included).
// With a null list the first piercing ends the pass. Returns the count found:
// at most one per face and segment, so 144 a pass.
int PierceFaces(const NodeBox& face, const NodeBox& seg, const float dist[6][8], float sign, float depth,
                int other, CContactList* list) {
  int found = 0;
  for (int f = 0; f < 6; ++f) {
    // No segment crosses a plane that leaves every corner on one side.
    bool above = false, below = false;
    for (int i = 0; i < 8; ++i) above = above || dist[f][i] > 0, below = below || dist[f][i] < 0;
    if (!above || !below) continue;
    const NodeFace& F = NODE_FACES[f];
    const CVector& n = face.normal[f];
    const CVector c[4] = {face.corner[F.corners[0]], face.corner[F.corners[1]], face.corner[F.corners[2]],
                          face.corner[F.corners[3]]};
    const CVector edge[4] = {c[3] - c[0], c[0] - c[1], c[1] - c[2], c[2] - c[3]};
    // Seen along n, a point that every edge test takes lies in the corners'
    // hull while the face has an area: within rho of their mean q across n,
    // and z from it along n. Farther points are passed over unread.
    const CVector q = (c[0] + c[1] + c[2] + c[3]) * 0.25f;
    float rho2 = 0;
    for (const CVector& k : c) rho2 = std::max(rho2, (k - q).dot(k - q));
    const float nn = n.dot(n), z = n.dot(q) - n.dot(c[0]);
    const CVector d1 = c[2] - c[0], d2 = c[3] - c[1];
    const float area = PhysicCross(d1, d2).dot(n);
    const bool flat = !(area * area > 1e-6f * d1.dot(d1) * d2.dot(d2) * nn);
    const float reach = flat ? HUGE_VALF : (rho2 + z * z / nn) * 1.002f + 1e-4f * (q.dot(q) + rho2) + 1e-30f;
    for (const auto& sg : NODE_SEGMENTS) {
      const float da = dist[f][sg[0]], db = dist[f][sg[1]];
      if (!(da * db < 0)) continue;
      const float t = da / (da - db);
      const CVector X = seg.corner[sg[0]] + t * (seg.corner[sg[1]] - seg.corner[sg[0]]);
      if ((X - q).dot(X - q) > reach) continue;
      bool inside = true;
      for (int k = 3; k >= 0 && inside; --k) inside = PhysicCross(X - c[k], edge[k]).dot(n) >= 0;
      if (!inside) continue;
      ++found;
      if (!list) return found;
      CContact* ct = list->Append();
      ct->depth = depth;
      ct->normal = sign * n;
      ct->point = X;
      ct->kind = CONTACT_BODY;
      ct->other = other;
    }
  }
  return found;
}

}  // namespace

int CPhysic::IsCube1CollidingCube2(int b1, int b2, int mode, int slot) {
  CPhysicObject* o1 = BodyAt(*this, b1);
  CPhysicObject* o2 = BodyAt(*this, b2);
  if (!o1 || !o2 || !SlotOk(slot)) return 0;
  const CVector D = o2->position - o1->position;
  if (!(PhysicLength(D) < o1->radius + o2->radius)) return 0;
  const CMatrix R1 = o1->ActualOrientationMatrix(), R2 = o2->ActualOrientationMatrix();
  const CVector A[3] = {o1->sizeX * PhysicTurn(o1->axisX, R1), o1->sizeY * PhysicTurn(o1->axisY, R1),
                        o1->sizeZ * PhysicTurn(o1->axisZ, R1)};
  const CVector B[3] = {o2->sizeX * PhysicTurn(o2->axisX, R2), o2->sizeY * PhysicTurn(o2->axisY, R2),
                        o2->sizeZ * PhysicTurn(o2->axisZ, R2)};
  const CVector axes[6] = {A[0], A[1], A[2], B[0], B[1], B[2]};
  for (const CVector& a : axes) {
    const CVector L = PhysicUnit(a);
    float reach = 0;
    for (int k = 0; k < 3; ++k) reach += fabsf(A[k].dot(L)) + fabsf(B[k].dot(L));
    if (fabsf(D.dot(L)) > reach) return 0;
  }
  if (mode == 0) return 1;
  WorldBox box1, box2;
  BuildCube(box1, *o1, 0, o1->ActualMatrix(), R1);
  BuildCube(box2, *o2, 0, o2->ActualMatrix(), R2);
  CContactList& list = contacts[slot];
  int found = CrossFaces(box2, box1, 1.0f, b2, list);
  found += CrossFaces(box1, box2, -1.0f, b2, list);
  return found > 0 ? 1 : 0;
}

namespace {

// A cube body against a sphere body, read from the cube's side or from the
// sphere's; other names body 2 of the call.
int CubeBallPair(CPhysic& env, CPhysicObject* cube, CPhysicObject* ball, bool cubeFirst, int other, int mode,
                 int slot) {
  const CVector D = cubeFirst ? ball->position - cube->position : cube->position - ball->position;
  if (!(PhysicLength(D) < cube->radius + ball->radius)) return 0;
  const CMatrix R = cube->ActualOrientationMatrix();
  const CVector A[3] = {cube->sizeX * PhysicTurn(cube->axisX, R), cube->sizeY * PhysicTurn(cube->axisY, R),
                        cube->sizeZ * PhysicTurn(cube->axisZ, R)};
  float best;
  CVector bestAxis;
  if (!BallOverlap(A, D, ball->radius, best, bestAxis)) return 0;
  if (mode == 0) return 1;
  WorldBox box;
  BuildCube(box, *cube, 0, cube->ActualMatrix(), R);
  const float toBall = cubeFirst ? -1.0f : 1.0f;
  const BallRule rule = {ball->radius, false, toBall, -toBall, true};
  return BallStage(box, ball->position, rule, other, env.contacts[slot]) > 0 ? 1 : 0;
}

}  // namespace

int CPhysic::IsCube1CollidingSphere2(int b1, int b2, int mode, int slot) {
  CPhysicObject* cube = BodyAt(*this, b1);
  CPhysicObject* ball = BodyAt(*this, b2);
  if (!cube || !ball || !SlotOk(slot)) return 0;
  return CubeBallPair(*this, cube, ball, true, b2, mode, slot);
}

int CPhysic::IsSphere1CollidingCube2(int b1, int b2, int mode, int slot) {
  CPhysicObject* ball = BodyAt(*this, b1);
  CPhysicObject* cube = BodyAt(*this, b2);
  if (!cube || !ball || !SlotOk(slot)) return 0;
  return CubeBallPair(*this, cube, ball, false, b2, mode, slot);
}

int CPhysic::IsPobClosing1CollidingCube2(int b1, int b2, CPOB* node, int mode, int slot) {
  CPhysicObject* o1 = BodyAt(*this, b1);
  CPhysicObject* o2 = BodyAt(*this, b2);
  if (!o1 || !o2 || !node || !SlotOk(slot)) return 0;
  const float e = ctx.enveloppe;
  const CVector c = node->centre * o1->worldMatrix;
  CVector A[3], B[3];
  for (int k = 0; k < 3; ++k) A[k] = (node->extentMax[k] + e) * PhysicTurn(node->axis[k], o1->orientationMatrix);
  B[0] = (o2->sizeX + e) * PhysicTurn(o2->axisX, o2->orientationMatrix);
  B[1] = (o2->sizeY + e) * PhysicTurn(o2->axisY, o2->orientationMatrix);
  B[2] = (o2->sizeZ + e) * PhysicTurn(o2->axisZ, o2->orientationMatrix);
  const CVector T = o2->position - c;
  const CVector axes[6] = {A[0], A[1], A[2], B[0], B[1], B[2]};
  float best = PhysicLength(T);
  CVector bestAxis = PhysicUnit(T);
  for (const CVector& a : axes) {
    const CVector L = PhysicUnit(a);
    float overlap = -fabsf(T.dot(L));
    for (int k = 0; k < 3; ++k) overlap += fabsf(A[k].dot(L)) + fabsf(B[k].dot(L));
    if (!(overlap >= 0)) return 0;
    if (overlap < best) best = overlap, bestAxis = L;
  }
  if (node->kind == 2 || node->kind == 3) {
    overlapDepth[slot] = best;
    overlapAxis[slot] = bestAxis;
  }
  if (mode == 0) return 1;
  WorldBox box1, box2;
  BuildNode(box1, *node, *o1, e);
  BuildCube(box2, *o2, e, o2->worldMatrix, o2->orientationMatrix);
  CContactList& list = contacts[slot];
  int found = CrossFaces(box2, box1, 1.0f, b2, list);
  found += CrossFaces(box1, box2, -1.0f, b2, list);
  return found > 0 ? 1 : 0;
}

namespace {

// The closing box of a node against a ball of centre C and radius r; m adds
// to the overlap and to the reach of the contacts.
int NodeAgainstBall(CPhysic& env, int b1, int b2, const CPOB& node, const CVector& C, float r, float m,
                    int mode, int slot) {
  const CPhysicObject& o1 = *env.objects[b1];
  const float e = env.ctx.enveloppe;
  CVector A[3];
  for (int k = 0; k < 3; ++k) A[k] = (node.extentMax[k] + e) * PhysicTurn(node.axis[k], o1.orientationMatrix);
  const CVector T = C - node.centre * o1.worldMatrix;
  float best;
  CVector bestAxis;
  if (!BallOverlap(A, T, r + m, best, bestAxis)) return 0;
  if (node.kind == 2 || node.kind == 3) {
    env.overlapDepth[slot] = best;
    env.overlapAxis[slot] = bestAxis;
  }
  if (mode == 0) return 1;
  WorldBox box;
  BuildNode(box, node, o1, e);
  const BallRule rule = {r + m, true, -1.0f, 1.0f, false};
  return BallStage(box, C, rule, b2, env.contacts[slot]) > 0 ? 1 : 0;
}

}  // namespace

int CPhysic::IsPobClosing1CollidingSphere2(int b1, int b2, CPOB* node, int mode, int slot) {
  CPhysicObject* o1 = BodyAt(*this, b1);
  CPhysicObject* o2 = BodyAt(*this, b2);
  if (!o1 || !o2 || !node || !SlotOk(slot)) return 0;
  return NodeAgainstBall(*this, b1, b2, *node, o2->position, o2->radius, ctx.enveloppe, mode, slot);
}

int CPhysic::IsPobClosing1CollidingBall2(int b1, int b2, CPOB* node, CVector centre, float r, int mode,
                                         int slot) {
  CPhysicObject* o1 = BodyAt(*this, b1);
  if (!o1 || !BodyAt(*this, b2) || !node || !SlotOk(slot)) return 0;
  return NodeAgainstBall(*this, b1, b2, *node, centre, r, 0, mode, slot);
}

int CPhysic::IsPobClosing1CollidingPobClosing2(int b1, int b2, CPOB* node1, CPOB* node2, int mode, int slot) {
  CPhysicObject* o1 = BodyAt(*this, b1);
  CPhysicObject* o2 = BodyAt(*this, b2);
  if (!o1 || !o2 || !node1 || !node2 || !SlotOk(slot)) return 0;
  overlapDepth[slot] = 0.0f;
  const float e = ctx.enveloppe;
  NodeBox box1, box2;
  BuildNodeBox(box1, *node1, *o1, e);
  BuildNodeBox(box2, *node2, *o2, e);
  CContactList* list = mode == 0 ? nullptr : &contacts[slot];
  const float depth = overlapDepth[slot];
  float dist[6][8];
  const bool apart = CornerDistances(box2, box1, dist);
  int found = 0;
  if (!apart) found = PierceFaces(box2, box1, dist, 1.0f, depth, b2, list);
  if (CornerDistances(box1, box2, dist)) return 0;
  if (apart) return 0;
  if (found > 0 && !list) return 1;
  closingSplit[slot] = found;
  found += PierceFaces(box1, box2, dist, -1.0f, depth, b2, list);
  return found > 0 ? 1 : 0;
}
