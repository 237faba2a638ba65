// Walks of oriented-box volume trees against another tree, a cube, a sphere or
// a sphere tree: bounding boxes are tested without contacts and pruned on a
// miss, the boxes reached run the closing-box tests in the caller's mode.
// Chains of boxes are followed in loops; only tree nodes nest.
#include "physics/physic.h"

namespace {

// Both bodies in the table and a valid slot.
bool WalkBodiesValid(const CPhysic& env, int b1, int b2, int slot) {
  return b1 >= 0 && b2 >= 0 && b1 < env.nObjects && b2 < env.nObjects && env.objects[b1] && env.objects[b2] &&
         slot >= 0 && slot < PHYSIC_SLOTS;
}

bool WalkSphereValid(const CPhysic& env, int body, int sphere) {
  const CSphereTree* t = env.objects[body]->sphereTree;
  return t && t->nodes && sphere >= 0 && sphere < t->count;
}

bool WalkLeafOrNode(const CPOB* n) { return n->kind == 1 || n->kind == 2; }

// Entries from `from` on were written from the tree owner's side: turn them to
// read from the other body's.
void WalkTurnEntries(CContactList& list, int from, int owner) {
  for (int i = from; i < list.Count(); ++i) {
    list[i].normal = list[i].normal * -1.0f;
    list[i].other = owner;
  }
}

// A closing-box test of a tree owner's box against a cube or a sphere body.
typedef int (CPhysic::*WalkBoxTest)(int owner, int other, CPOB* box, int mode, int slot);

// The tree of `owner` from node down against the body `other`. With `turned`
// the entries are read from the other body's side (other is the caller's
// first body).
int WalkTreeAgainstBody(CPhysic& env, WalkBoxTest test, int owner, int other, CPOB* node, int mode, int slot,
                        bool turned) {
  CContactList& list = env.contacts[slot];
  // A box reached in the caller's mode.
  const auto leaf = [&](CPOB* box) {
    const int before = list.Count();
    const int r = (env.*test)(owner, other, box, mode, slot);
    if (turned && mode != 0) WalkTurnEntries(list, before, owner);
    return r;
  };
  int result = 0;
  while (node) {
    switch (node->kind) {
      case 4:  // multi head: a bounding box over the chain at first
        if (!(env.*test)(owner, other, node, 0, slot)) return result;
        node = node->first;
        break;
      case 2:
        return result | leaf(node);
      case 3:  // chain box: its own box, then the rest of the chain
        result |= leaf(node);
        node = node->first;
        break;
      default:  // tree node: both subtrees are walked, first then second
        if (!(env.*test)(owner, other, node, 0, slot)) return result;
        result |= WalkTreeAgainstBody(env, test, owner, other, node->first, mode, slot, turned);
        node = node->second;
        break;
    }
  }
  return result;
}

}  // namespace

// --- tree against tree ---

int CPhysic::IsPob1CollidingPob2(int b1, int b2, CPOB* node1, CPOB* node2, int mode, int slot, int depth) {
  if (!node1 || !node2 || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  const int k1 = node1->kind, k2 = node2->kind;
  if (WalkLeafOrNode(node1) && WalkLeafOrNode(node2)) {
    if (k1 == 2 && k2 == 2) return IsPobClosing1CollidingPobClosing2(b1, b2, node1, node2, mode, slot);
    return IsPobTree1CollidingPobTree2(b1, b2, node1, node2, mode, slot, depth);
  }
  if (WalkLeafOrNode(node1) && k2 == 4) return IsPobTree1CollidingPobMulti2(b1, b2, node1, node2, mode, slot, depth);
  if (k1 == 4 && WalkLeafOrNode(node2)) return IsPobMulti1CollidingPobTree2(b1, b2, node1, node2, mode, slot, depth);
  if (k1 == 4 && k2 == 4) return IsPobMulti1CollidingPobMulti2(b1, b2, node1, node2, mode, slot, depth);
  return 0;
}

int CPhysic::IsPobTree1CollidingPobTree2(int b1, int b2, CPOB* node1, CPOB* node2, int mode, int slot, int depth) {
  if (!node1 || !node2 || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  if (!WalkLeafOrNode(node1) || !WalkLeafOrNode(node2)) return 0;
  const bool leaf1 = node1->kind == 2, leaf2 = node2->kind == 2;
  if (leaf1 && leaf2) return IsPobClosing1CollidingPobClosing2(b1, b2, node1, node2, mode, slot);
  if (!IsPobClosing1CollidingPobClosing2(b1, b2, node1, node2, 0, slot)) return 0;
  // The two trees are descended in turn.
  const bool splitFirst = (depth % 2 == 0) ? !leaf1 : leaf2;
  int f, g;
  if (splitFirst) {
    f = IsPob1CollidingPob2(b1, b2, node1->first, node2, mode, slot, depth + 1);
    g = IsPob1CollidingPob2(b1, b2, node1->second, node2, mode, slot, depth + 1);
  } else {
    f = IsPob1CollidingPob2(b1, b2, node1, node2->first, mode, slot, depth + 1);
    g = IsPob1CollidingPob2(b1, b2, node1, node2->second, mode, slot, depth + 1);
  }
  return f || g ? 1 : 0;
}

int CPhysic::IsPobMulti1CollidingPobTree2(int b1, int b2, CPOB* head, CPOB* node2, int mode, int slot, int unused) {
  if (!head || !node2 || head->kind != 4 || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  if (node2->kind == 1) {
    if (!IsPobClosing1CollidingPobClosing2(b1, b2, head, node2, 0, slot)) return 0;
    const int f = IsPob1CollidingPob2(b1, b2, head, node2->first, mode, slot, unused);
    const int g = IsPob1CollidingPob2(b1, b2, head, node2->second, mode, slot, unused);
    return f || g ? 1 : 0;
  }
  if (node2->kind != 2) return 0;
  // The chain in order, up to the first box that touches.
  for (CPOB* e = head->first; e; e = e->first) {
    if (IsPobClosing1CollidingPobClosing2(b1, b2, e, node2, mode, slot)) return 1;
    if (e->kind == 2) break;
  }
  return 0;
}

int CPhysic::IsPobTree1CollidingPobMulti2(int b1, int b2, CPOB* node1, CPOB* head, int mode, int slot, int unused) {
  if (!node1 || !head || head->kind != 4 || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  if (node1->kind == 1) {
    if (!IsPobClosing1CollidingPobClosing2(b1, b2, node1, head, 0, slot)) return 0;
    const int f = IsPob1CollidingPob2(b1, b2, node1->first, head, mode, slot, unused);
    const int g = IsPob1CollidingPob2(b1, b2, node1->second, head, mode, slot, unused);
    return f || g ? 1 : 0;
  }
  if (node1->kind != 2) return 0;
  for (CPOB* e = head->first; e; e = e->first) {
    if (IsPobClosing1CollidingPobClosing2(b1, b2, node1, e, mode, slot)) return 1;
    if (e->kind == 2) break;
  }
  return 0;
}

int CPhysic::IsPobMulti1CollidingPobMulti2(int b1, int b2, CPOB* head1, CPOB* head2, int mode, int slot, int) {
  if (!head1 || !head2 || head1->kind != 4 || head2->kind != 4 || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  if (!IsPobClosing1CollidingPobClosing2(b1, b2, head1, head2, 0, slot)) return 0;
  for (CPOB* e = head1->first; e; e = e->first) {
    for (CPOB* f = head2->first; f; f = f->first) {
      if (IsPobClosing1CollidingPobClosing2(b1, b2, e, f, mode, slot)) return 1;
      if (f->kind == 2) break;
    }
    if (e->kind == 2) break;
  }
  return 0;
}

// --- trees against cubes and spheres ---

int CPhysic::IsPob1CollidingCube2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  return WalkTreeAgainstBody(*this, &CPhysic::IsPobClosing1CollidingCube2, b1, b2, node, mode, slot, false);
}

int CPhysic::IsPob1CollidingSphere2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  return WalkTreeAgainstBody(*this, &CPhysic::IsPobClosing1CollidingSphere2, b1, b2, node, mode, slot, false);
}

int CPhysic::IsCube1CollidingPob2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  return WalkTreeAgainstBody(*this, &CPhysic::IsPobClosing1CollidingCube2, b2, b1, node, mode, slot, true);
}

int CPhysic::IsSphere1CollidingPob2(int b1, int b2, CPOB* node, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot)) return 0;
  return WalkTreeAgainstBody(*this, &CPhysic::IsPobClosing1CollidingSphere2, b2, b1, node, mode, slot, true);
}

// --- trees against sphere trees ---

int CPhysic::IsPob1CollidingSphereTree2(int b1, int b2, CPOB* node, int sphere, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot) || !WalkSphereValid(*this, b2, sphere)) return 0;
  switch (node->kind) {
    case 2:
      return IsPobClosing1CollidingSphereTree2(b1, b2, node, sphere, mode, slot);
    case 4:
      return IsPobMulti1CollidingSphereTree2(b1, b2, node, sphere, mode, slot);
    case 1:
      return IsPobTree1CollidingSphereTree2(b1, b2, node, sphere, mode, slot);
    default:  // chain boxes, and kinds that are no box
      return 0;
  }
}

int CPhysic::IsPobTree1CollidingSphereTree2(int b1, int b2, CPOB* node, int sphere, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot) || !WalkSphereValid(*this, b2, sphere)) return 0;
  if (node->kind == 2) return IsPobClosing1CollidingSphereTree2(b1, b2, node, sphere, mode, slot);
  if (!IsPobClosing1CollidingSphereTree2(b1, b2, node, sphere, 0, slot)) return 0;
  const int f = IsPob1CollidingSphereTree2(b1, b2, node->first, sphere, mode, slot);
  const int g = IsPob1CollidingSphereTree2(b1, b2, node->second, sphere, mode, slot);
  return f || g ? 1 : 0;
}

int CPhysic::IsPobMulti1CollidingSphereTree2(int b1, int b2, CPOB* head, int sphere, int mode, int slot) {
  if (!head || head->kind != 4 || !WalkBodiesValid(*this, b1, b2, slot) || !WalkSphereValid(*this, b2, sphere))
    return 0;
  if (!IsPobClosing1CollidingSphereTree2(b1, b2, head, sphere, 0, slot)) return 0;
  int result = 0;
  for (CPOB* e = head->first; e; e = e->first) {
    result |= IsPobClosing1CollidingSphereTree2(b1, b2, e, sphere, mode, slot);
    if (e->kind == 2) break;
  }
  return result;
}

int CPhysic::IsSphereTree1CollidingPob2(int b1, int b2, int sphere, CPOB* node, int mode, int slot) {
  if (!node || !WalkBodiesValid(*this, b1, b2, slot) || !WalkSphereValid(*this, b1, sphere)) return 0;
  CContactList& list = contacts[slot];
  const int before = list.Count();
  const int r = IsPob1CollidingSphereTree2(b2, b1, node, sphere, mode, slot);
  if (mode != 0) WalkTurnEntries(list, before, b2);
  return r;
}
