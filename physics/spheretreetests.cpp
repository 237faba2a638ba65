// Sphere trees against sphere trees, spheres, cylinders and single boxes: the
// inner balls prune, and the balls reached go to the ball tests. The walks keep
// their pending nodes on the slot's stack, in the order a nested walk would
// visit them.
#include "physics/physic.h"

namespace {

// The tree of a body, or null when it has no nodes.
const CSphereTree* BodyTree(const CPhysicObject* b) {
  if (!b || !b->sphereTree) return nullptr;
  const CSphereTree* t = b->sphereTree;
  return t->nodes && t->count > 0 ? t : nullptr;
}

bool NodeIn(const CSphereTree* t, int node) { return t && node >= 0 && node < t->count; }

CVector BallCentre(const CPhysicObject& b, const CSphereNode& n) {
  return CVector{n.centre[0], n.centre[1], n.centre[2]} * b.worldMatrix;
}

// A child must come before its parent: the walk always ends.
bool ChildIn(int child, int node) { return child >= 0 && child < node; }

bool HasChildren(const CSphereNode& n, int node) {
  return ChildIn(n.children[0], node) || ChildIn(n.children[1], node) || ChildIn(n.children[2], node);
}

// Pushes node's children in reverse, so the first child is taken next.
template <typename MakeItem>
void PushChildren(std::vector<CPhysic::SphereWalkItem>& stack, const CSphereNode& n, int node, MakeItem make) {
  for (int a = 2; a >= 0; --a)
    if (ChildIn(n.children[a], node)) stack.push_back(make(n.children[a]));
}

enum { kMiss = 0, kHit = 1, kDescend = 2 };

// Walks one tree from `node`: visit(node) answers kMiss, kHit or kDescend; the
// result is 1 when any visited node answered kHit.
template <typename Visit>
int WalkOne(std::vector<CPhysic::SphereWalkItem>& stack, const CSphereTree* t, int node, Visit visit) {
  const size_t base = stack.size();
  stack.push_back({node, -1, 0});
  int result = 0;
  while (stack.size() > base) {
    const int k = stack.back().node1;
    stack.pop_back();
    const int v = visit(k);
    if (v == kHit) result = 1;
    if (v != kDescend) continue;
    PushChildren(stack, t->nodes[k], k, [](int c) { return CPhysic::SphereWalkItem{c, -1, 0}; });
  }
  return result;
}

}  // namespace

int CPhysic::IsSphereTree1CollidingSphereTree2(int b1, int b2, int node1, int node2, int mode, int slot,
                                               int depth) {
  if (!BallPairValid(b1, b2, slot)) return 0;
  const CPhysicObject* o1 = objects[b1];
  const CPhysicObject* o2 = objects[b2];
  const CSphereTree* t1 = BodyTree(o1);
  const CSphereTree* t2 = BodyTree(o2);
  if (!NodeIn(t1, node1) || !NodeIn(t2, node2)) return 0;
  if (depth == 0) overlapDepth[slot] = 0;
  std::vector<SphereWalkItem>& stack = sphereWalk[slot];
  const size_t base = stack.size();
  stack.push_back({node1, node2, depth});
  int result = 0;
  while (stack.size() > base) {
    const SphereWalkItem it = stack.back();
    stack.pop_back();
    const CSphereNode& n1 = t1->nodes[it.node1];
    const CSphereNode& n2 = t2->nodes[it.node2];
    const CVector c1 = BallCentre(*o1, n1), c2 = BallCentre(*o2, n2);
    const bool ball1 = n1.level < lod, ball2 = n2.level < lod;
    if (ball1 && ball2) {
      if (IsBall1CollidingBall2(b1, b2, c1, n1.radius, c2, n2.radius, mode, slot)) result = 1;
      continue;
    }
    // Pruned at twice the second radius, as the ball test.
    const CVector d = c2 - c1;
    const float reach = 2.0f * n2.radius;
    if (!(d.dot(d) < reach * reach)) continue;
    // The trees go down by turns; a node that counts as a ball never does.
    const bool split1 = (it.depth % 2 == 0) ? !ball1 : ball2;
    const int next = it.depth + 1;
    if (split1)
      PushChildren(stack, n1, it.node1, [&](int c) { return SphereWalkItem{c, it.node2, next}; });
    else
      PushChildren(stack, n2, it.node2, [&](int c) { return SphereWalkItem{it.node1, c, next}; });
  }
  return result;
}

int CPhysic::IsSphereTree1CollidingSphere2(int b1, int b2, int node, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1] || !objects[b2]) return 0;
  const CPhysicObject& o1 = *objects[b1];
  const CPhysicObject& o2 = *objects[b2];
  const CSphereTree* t = BodyTree(&o1);
  if (!NodeIn(t, node)) return 0;
  return WalkOne(sphereWalk[slot], t, node, [&](int k) {
    const CSphereNode& n = t->nodes[k];
    const CVector c = BallCentre(o1, n);
    if (n.level < lod) return IsBall1CollidingSphere2(b1, b2, c, n.radius, mode, slot) ? kHit : kMiss;
    return PhysicLength(o2.position - c) < n.radius + o2.radius ? kDescend : kMiss;
  });
}

int CPhysic::IsSphere1CollidingSphereTree2(int b1, int b2, int node, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1] || !objects[b2]) return 0;
  const CPhysicObject& o1 = *objects[b1];
  const CPhysicObject& o2 = *objects[b2];
  const CSphereTree* t = BodyTree(&o2);
  if (!NodeIn(t, node)) return 0;
  return WalkOne(sphereWalk[slot], t, node, [&](int k) {
    const CSphereNode& n = t->nodes[k];
    const CVector c = BallCentre(o2, n);
    if (n.level < lod) return IsSphere1CollidingBall2(b1, b2, c, n.radius, mode, slot) ? kHit : kMiss;
    return PhysicLength(c - o1.position) < n.radius + o1.radius ? kDescend : kMiss;
  });
}

int CPhysic::IsCylinder1CollidingSphereTree2(int b1, int b2, int node, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1] || !objects[b2]) return 0;
  const CPhysicObject& o2 = *objects[b2];
  const CSphereTree* t = BodyTree(&o2);
  if (!NodeIn(t, node)) return 0;
  return WalkOne(sphereWalk[slot], t, node, [&](int k) {
    const CSphereNode& n = t->nodes[k];
    const CVector c = BallCentre(o2, n);
    if (n.level < lod) return IsCylinder1CollidingBall2(b1, b2, c, n.radius, mode, slot) ? kHit : kMiss;
    return IsCylinder1CollidingBall2(b1, b2, c, n.radius, 0, slot) ? kDescend : kMiss;
  });
}

int CPhysic::IsSphereTree1CollidingCylinder2(int b1, int b2, int node, int mode, int slot) {
  if (!BallPairValid(b1, b2, slot) || !objects[b1] || !objects[b2]) return 0;
  const CPhysicObject& o1 = *objects[b1];
  const CSphereTree* t = BodyTree(&o1);
  if (!NodeIn(t, node)) return 0;
  return WalkOne(sphereWalk[slot], t, node, [&](int k) {
    const CSphereNode& n = t->nodes[k];
    const CVector c = BallCentre(o1, n);
    if (n.level < lod) return IsBall1CollidingCylinder2(b1, b2, c, n.radius, mode, slot) ? kHit : kMiss;
    return IsCylinder1CollidingBall2(b2, b1, c, n.radius, 0, slot) ? kDescend : kMiss;
  });
}

int CPhysic::IsPobClosing1CollidingSphereTree2(int b1, int b2, CPOB* box, int node, int mode, int slot) {
  if (!box || !BallPairValid(b1, b2, slot) || !objects[b1] || !objects[b2]) return 0;
  const CPhysicObject& o2 = *objects[b2];
  const CSphereTree* t = BodyTree(&o2);
  if (!NodeIn(t, node)) return 0;
  return WalkOne(sphereWalk[slot], t, node, [&](int k) {
    const CSphereNode& n = t->nodes[k];
    const CVector c = BallCentre(o2, n);
    // Down to the first merged level whatever lod is; a childless node (a lone
    // root, a tree without hierarchy) is a ball too.
    if (n.level == 1 || !HasChildren(n, k))
      return IsPobClosing1CollidingBall2(b1, b2, box, c, n.radius, mode, slot) ? kHit : kMiss;
    return IsPobClosing1CollidingBall2(b1, b2, box, c, n.radius, 0, slot) ? kDescend : kMiss;
  });
}
