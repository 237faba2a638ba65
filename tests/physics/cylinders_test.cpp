// Cylinders against the boxes of volume trees and against cylinders: the
// contacts of turned shapes against an independent double-precision
// computation with numpy, the edge cases worked by hand, the tree walks, the
// dispatch cells, and the step with cylinders on the worker pool.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/physic.h"
#include "physics_bodies.h"
#include "physics_reference.h"

namespace cylinders_tests {
namespace {

using physics_bodies::NoTurn;
using physics_bodies::Turn;
using physics_bodies::V;

struct CylHit {
  CVector point, normal;
};

// Rows of a rotation for row vectors, and the placement of a body by it.
CMatrix CylRows(const float r[9], CVector at) {
  CMatrix m;
  m.Id();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) m.m[4 * i + j] = r[3 * i + j];
  m.m[12] = at.x, m.m[13] = at.y, m.m[14] = at.z;
  return m;
}

bool CylNear(const CVector& a, const CVector& b, float tol = 1e-4f) {
  return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

bool CylFinite(const CContact& c) { return c.normal.finite() && c.point.finite(); }

// The entries of `list` from `from` on are `want`, in order, body contacts
// naming `other`; `sign` -1 reads the normals reversed.
void CylExpect(const CContactList& list, int from, const std::vector<CylHit>& want, int other, float sign,
               const std::string& what) {
  ASSERT_EQ(list.Count() - from, static_cast<int>(want.size())) << what;
  for (int i = from; i < list.Count(); ++i) {
    const CContact& c = list[i];
    const CylHit& w = want[static_cast<size_t>(i - from)];
    EXPECT_EQ(c.kind, CONTACT_BODY) << what;
    EXPECT_EQ(c.other, other) << what;
    EXPECT_EQ(c.depth, 0.0f) << what;
    EXPECT_TRUE(CylNear(c.point, w.point)) << what << ": point " << i - from << " (" << c.point.x << ", "
                                           << c.point.y << ", " << c.point.z << ")";
    EXPECT_TRUE(CylNear(c.normal, sign * w.normal)) << what << ": normal " << i - from << " (" << c.normal.x
                                                    << ", " << c.normal.y << ", " << c.normal.z << ")";
  }
}

// An environment of bodies placed as a step places them.
struct CylScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  CPhysicObject bodies[4];

  CylScene() { env->ctx.enveloppe = 0; }
  ~CylScene() {
    env->Free();
    env.reset();
  }
  int Add(CPhysicObject& b) {
    for (int i = 0; i < env->nObjects; ++i)
      if (env->objects[i] == &b) return i;
    return env->NewObject(&b);
  }
  // A cylinder whose cached rotation is `rows`; its orientation stays the identity.
  int Cylinder(int i, CVector at, float r, float len, CVector axis, const float rows[9]) {
    CPhysicObject& b = bodies[i];
    b.IsACylinder();
    b.InitCylinder(r, len, axis);
    b.position = at;
    b.orientation = NoTurn();
    b.orientationMatrix = CylRows(rows, V(0, 0, 0));
    b.worldMatrix = CylRows(rows, at);
    return Add(b);
  }
  // A cylinder placed by its orientation, as the cylinder pair test reads it.
  int TurnedCylinder(int i, CVector at, float r, float len, CVector axis, CQuaternion q) {
    CPhysicObject& b = bodies[i];
    b.IsACylinder();
    b.InitCylinder(r, len, axis);
    physics_bodies::Place(b, at, q);
    return Add(b);
  }
  // A volume-tree body owning `tree`, placed by `rows` at `at`.
  int Owner(int i, CVector at, const float rows[9], CPOB* tree) {
    CPhysicObject& b = bodies[i];
    b.IsAPob();
    b.pob = tree;
    b.position = at;
    b.orientation = NoTurn();
    b.orientationMatrix = CylRows(rows, V(0, 0, 0));
    b.worldMatrix = CylRows(rows, at);
    b.radius = 2;
    return Add(b);
  }
};

const float kCylId[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

CPOB* CylBox(CVector centre, const CVector axes[3], CVector half, unsigned char kind = 2) {
  CPOB* n = physics_bodies::NewLeaf(half, centre);
  for (int k = 0; k < 3; ++k) n->axis[k] = axes[k];
  n->kind = kind;
  return n;
}

const CVector kCylAxes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

struct CylBoxCase {
  const char* what;
  CVector P;
  float R, L;
  CVector axis;
  float cylRows[9];
  CVector owner;
  float ownerRows[9];
  CVector centre;
  CVector axes[3];
  CVector half;
  float margin;
  int hit;
  std::vector<CylHit> hits;
};

const CylBoxCase kCylBoxCases[] = {
{"a turned cylinder across a turned box (margin 0)", {0.3, 0.2, 0.1}, 0.8, 3, {0, 0, 1}, {0.994847131, 0.0257643454, -0.0980580676, 0.0257643454, 0.871178273, 0.490290338, 0.0980580676, -0.490290338, 0.866025404}, {0.9, 1.1, 0.4}, {0.766044443, 0.454519478, -0.454519478, -0.454519478, 0.883022222, 0.116977778, 0.454519478, 0.116977778, 0.883022222}, {0.1, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0.6, 0.8}, 0, 1,
 {{{1.030046, 0.6077012, -0.5077012}, {-0.7062611, -0.3944184, 0.5879025}}, {{-0.2814832, 0.8468543, 0.1357026}, {0.6679666, -0.7430603, -0.04101265}}, {{0.8251258, 0.2491007, 1.403021}, {-0.3735651, -0.03492937, -0.9269461}}, {{0.7166646, 1.078552, -0.1504526}, {-0.4149688, -0.8749766, 0.2494332}}, {{0.3146942, 0.7527188, 0.7472812}, {-0.01726123, -0.6492754, -0.7603574}}}},
{"a turned cylinder across a turned box (margin 0.05)", {0.3, 0.2, 0.1}, 0.8, 3, {0, 0, 1}, {0.994847131, 0.0257643454, -0.0980580676, 0.0257643454, 0.871178273, 0.490290338, 0.0980580676, -0.490290338, 0.866025404}, {0.9, 1.1, 0.4}, {0.766044443, 0.454519478, -0.454519478, -0.454519478, 0.883022222, 0.116977778, 0.454519478, 0.116977778, 0.883022222}, {0.1, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0.6, 0.8}, 0.05, 1,
 {{{1.030015, 0.5576832, -0.5576832}, {-0.6981378, -0.3420642, 0.628964}}, {{-0.3326891, 0.7991971, 0.1117496}, {0.725997, -0.6875657, -0.01348238}}, {{0.8462149, 0.19166, 1.49113}, {-0.3654724, 0.005580283, -0.9308054}}, {{0.7166646, 1.078552, -0.1504526}, {-0.4149688, -0.8749766, 0.2494332}}, {{0.3146942, 0.7527188, 0.7472812}, {-0.01726123, -0.6492754, -0.7603574}}}},
{"a box just off the bottom cap, met only through the margin (margin 0)", {0, 0, 0}, 1, 2, {0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.2, -1.6, 0.1}, {0.984807753, 0.173648178, 0, -0.173648178, 0.984807753, 0, 0, 0, 1}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 0.5, 0.5}, 0, 0,
 {}},
{"a box just off the bottom cap, met only through the margin (margin 0.05)", {0, 0, 0}, 1, 2, {0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.2, -1.6, 0.1}, {0.984807753, 0.173648178, 0, -0.173648178, 0.984807753, 0, 0, 0, 1}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.5, 0.5, 0.5}, 0.05, 1,
 {{{0.1044935, -1.058356, 0.65}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.4354453, -1, 0.65}, {0, 1, 0}}, {{0.6526884, -1, 0.65}, {0, 1, 0}}, {{-0.3416443, -1.695506, 0.65}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.7416443, -1.504494, -0.45}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.6526884, -1, -0.45}, {0, 1, 0}}, {{0.2955065, -2.141644, -0.45}, {-0.1237969, 0.9903751, -0.06189845}}, {{-0.3416443, -1.695506, -0.45}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.1044935, -1.058356, -0.45}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.4354453, -1, -0.45}, {0, 1, 0}}, {{0.6461378, -0.9628492, 0.1}, {-0.1237969, 0.9903751, -0.06189845}}, {{-0.4371508, -1.153862, 0.1}, {-0.1237969, 0.9903751, -0.06189845}}, {{-0.2461378, -2.237151, 0.1}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.2, -1.6, 0.1}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.2, -1.6, 0.1}, {-0.1237969, 0.9903751, -0.06189845}}, {{0.2, -1.6, 0.1}, {-0.1237969, 0.9903751, -0.06189845}}}},
{"an edge within the radius beyond the end: one contact at its midpoint", {0, 0, 0}, 1, 2, {0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.5, -1.6, 1}, {0.921658986, 0.374419355, -0.101758832, 0.0864101383, 0.0576036866, 0.994592933, 0.378256528, -0.925468509, 0.0207373272}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1.4, 0.4}, 0, 1,
 {{{-0.5426332, -2.055065, -0.2906713}, {-0.2561578, 0.8197048, -0.5123155}}}},
{"the generatrix through a face plane, with a margin", {0, 0, 0}, 0.7, 2.5, {0, 1, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1.1, -1.9, 0.8}, {0.882947593, 0.148459944, -0.445379831, -0.148459944, 0.988294759, 0.0351157221, 0.445379831, 0.0351157221, 0.894652834}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1.4, 1, 0.8}, 0.05, 1,
 {{{0.5661153, 0, 0.4117202}, {-0.8087361, 0, -0.5881717}}, {{0.6999469, -0.8695402, 0.008620665}, {-0.6270304, 0.7789565, -0.007722614}}, {{-0.4090683, -1.056011, 0.5680344}, {0.3228767, 0.8335074, -0.4483482}}}},
{"a point box outside the radius meets nothing", {0, 0, 0}, 1, 2, {0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0.9, 0.9, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, 0, 0,
 {}},
};

// Each case from the cylinder's side, from the box's side, through the
// dispatch both ways, and in mode 0.
TEST(PhysicCylinderBox, ContactsOfTurnedShapesMatchTheIndependentComputation) {
  for (const CylBoxCase& k : kCylBoxCases) {
    CylScene s;
    s.env->ctx.enveloppe = k.margin;
    const int c = s.Cylinder(0, k.P, k.R, k.L, k.axis, k.cylRows);
    CPOB* node = CylBox(k.centre, k.axes, k.half);
    const int b = s.Owner(1, k.owner, k.ownerRows, node);
    CContactList& list = s.env->contacts[0];
    EXPECT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, node, 0, 0), k.hit) << k.what;
    EXPECT_EQ(s.env->IsPobClosing1CollidingCylinder2(b, c, node, 0, 0), k.hit) << k.what;
    EXPECT_EQ(list.Count(), 0) << k.what;
    EXPECT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, node, 1, 0), k.hit) << k.what;
    CylExpect(list, 0, k.hits, b, 1, k.what);
    list.Empty();
    EXPECT_EQ(s.env->IsPobClosing1CollidingCylinder2(b, c, node, 1, 0), k.hit) << k.what;
    CylExpect(list, 0, k.hits, c, -1, std::string(k.what) + ", from the box");
    list.Empty();
    EXPECT_EQ(s.env->IsObj1CollidingObj2(c, b, 1, 3), k.hit) << k.what;
    CylExpect(s.env->contacts[3], 0, k.hits, b, 1, std::string(k.what) + ", dispatched");
    EXPECT_EQ(s.env->IsObj1CollidingObj2(b, c, 1, 4), k.hit) << k.what;
    CylExpect(s.env->contacts[4], 0, k.hits, c, -1, std::string(k.what) + ", dispatched from the box");
  }
}

TEST(PhysicCylinderBox, BoxAboutTheAxisLineGivesFaceContactsWithoutDirection) {
  // An upright cylinder and a box centred on its axis line over its top: the
  // generatrix is the axis, so the face that it crosses gives a zero normal.
  CylScene s;
  const int c = s.Cylinder(0, V(0, 0, 0), 1, 2, V(0, 1, 0), kCylId);
  CPOB* node = CylBox(V(0, 0, 0), kCylAxes, V(0.6f, 1.5f, 0.6f));
  const int b = s.Owner(1, V(0, 2, 0), kCylId, node);
  ASSERT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, node, 1, 0), 1);
  const CContactList& list = s.env->contacts[0];
  ASSERT_EQ(list.Count(), 21);
  EXPECT_TRUE(CylNear(list[0].normal, V(0, 0, 0)));
  EXPECT_TRUE(CylNear(list[0].point, V(0, 0, 0)));
  for (int i = 1; i < list.Count(); ++i) EXPECT_TRUE(CylNear(list[i].normal, V(0, -1, 0))) << i;
}

TEST(PhysicCylinderBox, CoincidingCentresGiveAZeroDirection) {
  CylScene s;
  const int c = s.Cylinder(0, V(1, 2, 3), 1, 2, V(0, 1, 0), kCylId);
  CPOB* node = CylBox(V(0, 0, 0), kCylAxes, V(0.2f, 0.2f, 0.2f));
  const int b = s.Owner(1, V(1, 2, 3), kCylId, node);
  ASSERT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, node, 1, 0), 1);
  const CContactList& list = s.env->contacts[0];
  ASSERT_EQ(list.Count(), 15);  // every segment lies inside the radius
  for (int i = 0; i < list.Count(); ++i) {
    EXPECT_TRUE(CylFinite(list[i])) << i;
    EXPECT_TRUE(CylNear(list[i].normal, V(0, 0, 0))) << i;
  }
}

TEST(PhysicCylinderBox, SwappedFormWithoutAHitLeavesTheListAlone) {
  CylScene s;
  const int c = s.Cylinder(0, V(0, 0, 0), 1, 2, V(0, 1, 0), kCylId);
  CPOB* node = CylBox(V(0, 0, 0), kCylAxes, V(0.5f, 0.5f, 0.5f));
  const int b = s.Owner(1, V(5, 0, 0), kCylId, node);
  CContact* earlier = s.env->contacts[0].Append();
  earlier->normal = V(0, 0, 1);
  earlier->other = 9;
  EXPECT_EQ(s.env->IsPobClosing1CollidingCylinder2(b, c, node, 1, 0), 0);
  ASSERT_EQ(s.env->contacts[0].Count(), 1);
  EXPECT_TRUE(CylNear(s.env->contacts[0][0].normal, V(0, 0, 1)));
  EXPECT_EQ(s.env->contacts[0][0].other, 9);
  // Out-of-range bodies and slots answer 0.
  EXPECT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, 7, node, 1, 0), 0);
  EXPECT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, node, 1, PHYSIC_SLOTS), 0);
  EXPECT_EQ(s.env->IsPob1CollidingCylinder2(-1, c, node, 1, 0), 0);
  EXPECT_EQ(s.env->IsCylinder1CollidingCylinder2(c, c + 5, 1, 0), 0);
}

TEST(PhysicCylinderBox, CylinderWithATreeIsTestedAsItsRootBox) {
  CylScene s;
  const int c = s.Cylinder(0, V(0, 0, 0), 1, 2, V(0, 1, 0), kCylId);
  s.bodies[0].pob = CylBox(V(0, 0, 0), kCylAxes, V(1, 1, 1));
  CPOB* far = CylBox(V(30, 0, 0), kCylAxes, V(0.5f, 0.5f, 0.5f));
  CPOB* root = CylBox(V(0, 0, 0), kCylAxes, V(0.5f, 0.5f, 0.5f));
  const int b = s.Owner(1, V(1.2f, 0.3f, 0), kCylId, root);
  // The node handed in is not used: the two roots meet.
  const int boxes = s.env->IsPobClosing1CollidingPobClosing2(c, b, s.bodies[0].pob, root, 1, 1);
  ASSERT_EQ(boxes, 1);
  EXPECT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, far, 1, 0), 1);
  ASSERT_EQ(s.env->contacts[0].Count(), s.env->contacts[1].Count());
  for (int i = 0; i < s.env->contacts[0].Count(); ++i) {
    EXPECT_TRUE(CylNear(s.env->contacts[0][i].point, s.env->contacts[1][i].point, 1e-6f));
    EXPECT_TRUE(CylNear(s.env->contacts[0][i].normal, s.env->contacts[1][i].normal, 1e-6f));
  }
  delete far;
}

// A tree: a node over a leaf and a chain of two boxes, one chain behind a
// multi head, and a node whose box misses while its leaf would meet.
struct CylTree {
  CPOB* leafA;
  CPOB* chainB;
  CPOB* leafC;
  CPOB* root;
  CylTree(CVector ha, CVector hb, CVector hc, CVector bound, unsigned char rootKind = 1) {
    leafA = CylBox(V(0, 0, 0), kCylAxes, ha);
    leafC = CylBox(V(0, 0, 0.4f), kCylAxes, hc);
    chainB = CylBox(V(0, 0, -0.4f), kCylAxes, hb, 3);
    chainB->first = leafC;
    root = CylBox(V(0, 0, 0), kCylAxes, bound, rootKind);
    if (rootKind == 1) {
      root->first = leafA;
      root->second = chainB;
    } else {
      root->first = chainB;
      delete leafA;
      leafA = nullptr;
    }
  }
};

TEST(PhysicCylinderBox, TreeWalksPruneAtBoundingBoxesAndRecordAtBoxes) {
  struct Case {
    const char* what;
    unsigned char rootKind;
    CVector bound;
    int hit;
  };
  const Case cases[] = {
      {"a node over a leaf and a chain", 1, V(0.9f, 0.9f, 0.9f), 1},
      {"a multi head over a chain", 4, V(0.9f, 0.9f, 0.9f), 1},
      {"a node whose box misses", 1, V(0.1f, 0.1f, 0.1f), 0},
      {"a multi head whose box misses", 4, V(0.1f, 0.1f, 0.1f), 0},
  };
  for (const Case& k : cases) {
    CylScene s;
    // The cylinder lies along z beside the owner's origin; a box of half size
    // 0.1 at the origin is out of its reach, the boxes of 0.5 are in it.
    const int c = s.Cylinder(0, V(0.8f, 0, 0), 0.5f, 3, V(0, 0, 1), kCylId);
    CylTree t(V(0.5f, 0.5f, 0.5f), V(0.5f, 0.5f, 0.5f), V(0.5f, 0.5f, 0.5f), k.bound, k.rootKind);
    const int b = s.Owner(1, V(0, 0, 0), kCylId, t.root);
    // What the boxes reached give one by one, in the walk's order.
    std::vector<CPOB*> reached;
    if (k.hit) {
      if (t.leafA) reached.push_back(t.leafA);
      reached.push_back(t.chainB);
      reached.push_back(t.leafC);
    }
    std::vector<CylHit> want;
    for (CPOB* n : reached) {
      ASSERT_EQ(s.env->IsCylinder1CollidingPobClosing2(c, b, n, 1, 5), 1) << k.what;
      for (int i = 0; i < s.env->contacts[5].Count(); ++i)
        want.push_back({s.env->contacts[5][i].point, s.env->contacts[5][i].normal});
      s.env->contacts[5].Empty();
    }
    EXPECT_EQ(s.env->IsCylinder1CollidingPob2(c, b, t.root, 1, 0), k.hit) << k.what;
    CylExpect(s.env->contacts[0], 0, want, b, 1, k.what);
    EXPECT_EQ(s.env->IsPob1CollidingCylinder2(b, c, t.root, 1, 1), k.hit) << k.what;
    CylExpect(s.env->contacts[1], 0, want, c, -1, k.what);
    EXPECT_EQ(s.env->IsCylinder1CollidingPob2(c, b, t.root, 0, 2), k.hit) << k.what;
    EXPECT_EQ(s.env->contacts[2].Count(), 0) << k.what;
  }
}

TEST(PhysicCylinderBox, BrokenLinksEndTheWalk) {
  CylScene s;
  const int c = s.Cylinder(0, V(0.8f, 0, 0), 0.5f, 3, V(0, 0, 1), kCylId);
  CPOB* root = CylBox(V(0, 0, 0), kCylAxes, V(0.9f, 0.9f, 0.9f), 1);
  root->first = CylBox(V(0, 0, 0), kCylAxes, V(0.5f, 0.5f, 0.5f), 3);  // a chain ending in null
  const int b = s.Owner(1, V(0, 0, 0), kCylId, root);
  EXPECT_EQ(s.env->IsCylinder1CollidingPob2(c, b, root, 1, 0), 1);
  EXPECT_EQ(s.env->IsPob1CollidingCylinder2(b, c, root, 1, 0), 1);
  EXPECT_EQ(s.env->IsCylinder1CollidingPob2(c, b, nullptr, 1, 0), 0);
}

struct CylCylCase {
  const char* what;
  CVector P1;
  float r1, L1;
  CVector u1, P2;
  float r2, L2;
  CVector u2;
  int hit;
  std::vector<CylHit> hits;
};

const CylCylCase kCylCylCases[] = {
{"coaxial, P2 = P1 + u1", {0, 0, 0}, 1, 2, {1, 0, 0}, {1, 0, 0}, 1, 2, {1, 0, 0}, 1,
 {{{0, 0, 0}, {-1, 0, 0}}, {{0, 0, 0}, {-1, -0, -0}}}},
{"side by side beyond the radii", {0, 0, 0}, 1, 4, {1, 0, 0}, {0, 2.5, 0}, 1, 4, {1, 0, 0}, 0,
 {}},
{"|u1.u2| exactly 0.9 is crossing", {0, 0, 0}, 0.5, 10, {1, 0, 0}, {2.7, 1.30767, 0.6}, 0.5, 10, {0.899999976, 0.435889959, 0}, 1,
 {{{-1.011512, -0.4898979, 0.1}, {0.8964585, 0.4341747, -0.08862555}}, {{1.011512, 0.4898979, 0.1}, {-0.8964585, -0.4341747, -0.08862555}}}},
{"|u1.u2| above 0.9 is near-parallel", {0, 0, 0}, 0.5, 10, {1, 0, 0}, {2.7, 1.30767, 0.6}, 0.5, 10, {0.900190868, 0.435495582, 0}, 0,
 {}},
{"facing line inside the radius beyond the end", {0, 0, 0}, 1, 2, {1, 0, 0}, {3, 0, 0}, 0.2, 1, {0, 0, 1}, 1,
 {{{2.8, 0, 0}, {-1, -0, -0}}}},
{"coinciding centres", {0, 0, 0}, 1, 2, {1, 0, 0}, {0, 0, 0}, 0.3, 1, {0, 0, 1}, 1,
 {{{0, 0, 0}, {-0, -0, -0}}}},
{"a disc's facing line is a point outside the radius", {0, 0, 0}, 1, 2, {1, 0, 0}, {0.5, 1.2, 0}, 0.1, 0, {0, 0, 1}, 0,
 {}},
{"a disc's facing line is a point inside the radius", {0, 0, 0}, 1, 2, {1, 0, 0}, {0.5, 0.6, 0}, 0.1, 0, {0, 0, 1}, 1,
 {{{0.435982, 0.523178, 0}, {-0.640184, -0.768221, 0}}}},
{"crossing, with both caps met", {0, 0, 0}, 0.52, 1.32, {0.73, -0.6, 0.32}, {0.41, -0.29, 0.53}, 0.47, 1.46, {0.46, -0.86, -0.22}, 1,
 {{{0.2220916, -0.2803317, 0.09930644}, {-0.5615385, 0.3971857, -0.7258912}}, {{-0.2153405, 0.248171, 0.4362287}, {-0.460092, 0.8601721, 0.220044}}, {{0.396545, -0.6064837, 0.01587221}, {-0.7317216, 0.601415, -0.3207547}}}},
{"near-parallel, with both caps met", {0, 0, 0}, 0.53, 2.28, {0.54, -0.81, -0.24}, {0.58, 0.42, 0.44}, 0.41, 1.21, {-0.48, 0.82, 0.32}, 1,
 {{{0.2970651, 0.2151161, 0.2253597}, {-0.6900851, -0.4997168, -0.5235128}}, {{0.2970651, 0.2151161, 0.2253597}, {-0.6900851, -0.4997168, -0.5235128}}, {{0.2970651, 0.2151161, 0.2253597}, {-0.6900851, -0.4997168, -0.5235128}}, {{0.002520136, 0.8199488, 0.4444457}, {-0.4787568, 0.8178763, 0.3191712}}, {{0.6574858, -0.1624997, 0.1533498}, {0.4787568, -0.8178763, -0.3191712}}}},
};

TEST(PhysicCylinderCylinder, ContactsMatchTheIndependentComputation) {
  // A cached rotation that does not match the orientation: the test reads
  // the orientation.
  const float decoy[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (const CylCylCase& k : kCylCylCases) {
    CylScene s;
    const int a = s.Cylinder(0, k.P1, k.r1, k.L1, k.u1, decoy);
    const int b = s.Cylinder(1, k.P2, k.r2, k.L2, k.u2, decoy);
    EXPECT_EQ(s.env->IsCylinder1CollidingCylinder2(a, b, 0, 0), k.hit) << k.what;
    EXPECT_EQ(s.env->contacts[0].Count(), 0) << k.what;
    EXPECT_EQ(s.env->IsCylinder1CollidingCylinder2(a, b, 1, 0), k.hit) << k.what;
    CylExpect(s.env->contacts[0], 0, k.hits, b, 1, k.what);
    for (int i = 0; i < s.env->contacts[0].Count(); ++i) EXPECT_TRUE(CylFinite(s.env->contacts[0][i])) << k.what;
    EXPECT_EQ(s.env->IsObj1CollidingObj2(a, b, 1, 6), k.hit) << k.what;
    CylExpect(s.env->contacts[6], 0, k.hits, b, 1, std::string(k.what) + ", dispatched");
  }
}

TEST(PhysicCylinderCylinder, AxesFollowTheOrientation) {
  // Half a turn about z reverses the axis whatever the turning sense; a
  // quarter turn would stand it up and miss.
  CylScene s;
  const int a = s.TurnedCylinder(0, V(0, 0, 0), 1, 2, V(1, 0, 0), NoTurn());
  const int b = s.TurnedCylinder(1, V(1, 0, 0), 1, 2, V(1, 0, 0), Turn(V(0, 0, 1), 180));
  ASSERT_EQ(s.env->IsCylinder1CollidingCylinder2(a, b, 1, 0), 1);
  CylExpect(s.env->contacts[0], 0, {{V(0, 0, 0), V(-1, 0, 0)}, {V(0, 0, 0), V(-1, 0, 0)}}, b, 1, "reversed");
}

TEST(PhysicDispatchCylinders, CellsWithoutATestStayEmpty) {
  const short others[] = {PHYSIC_CUBE, PHYSIC_MESH};
  for (short k : others) {
    CylScene s;
    const int c = s.Cylinder(0, V(0, 0, 0), 1, 2, V(0, 1, 0), kCylId);
    CPhysicObject& o = s.bodies[1];
    o.type = k;
    o.radius = 1;
    o.sizeX = o.sizeY = o.sizeZ = 1;
    o.pob = CylBox(V(0, 0, 0), kCylAxes, V(1, 1, 1));
    physics_bodies::SetMatrices(o);
    const int b = s.Add(o);
    EXPECT_EQ(s.env->IsObj1CollidingObj2(c, b, 1, 0), 0) << k;
    EXPECT_EQ(s.env->IsObj1CollidingObj2(b, c, 1, 0), 0) << k;
    EXPECT_EQ(s.env->contacts[0].Count(), 0);
  }
}

// Cylinders and box trees falling onto a floor and onto each other.
struct CylStepScene {
  std::unique_ptr<CPhysic> env{new CPhysic};
  std::vector<std::unique_ptr<CPhysicObject>> bodies;

  explicit CylStepScene(int workers) {
    env->nThreads = workers;
    env->SetIterations(8);
    env->SetTimeInterval(1.0f / 60);
    env->setStaticDeterminationMethod(1);
    env->AddPlan(0, -1, 0, 0, 0.3f, 0.3f);  // floor at y = 0
    for (int i = 0; i < 12; ++i) {
      bodies.emplace_back(new CPhysicObject);
      CPhysicObject& b = *bodies.back();
      const float fi = static_cast<float>(i);
      if (i % 3 == 2) {
        b.IsAPob();
        b.pob = new CPOB{};
        b.pob->InitCube(1, 0.6f, 1.4f);
        b.radius = 0.9f;
      } else {
        b.IsACylinder();
        b.InitCylinder(0.4f, 1.5f, V(i % 2 ? 1.0f : 0.0f, 0, i % 2 ? 0.0f : 1.0f));
        b.radius = 0.85f;
      }
      b.SetMass(1);
      b.restitution = 0.4f;
      b.friction = 0.3f;
      b.restCount = 10;
      b.position = V(0.7f * static_cast<float>(i % 4), -1 - 0.9f * static_cast<float>(i / 4), 0.2f * fi);
      b.SetEulerOrientation(7 * fi, 11 * fi, 3 * fi);
      env->NewObject(&b);
    }
    env->Init();
    for (size_t i = 0; i < bodies.size(); ++i)
      bodies[i]->velocity = V(0.1f * static_cast<float>(i % 3) - 0.1f, 0.5f, 0);
  }
  ~CylStepScene() {
    env->Free();
    env.reset();
  }
  void Record(std::vector<unsigned char>& out) const {
    const auto put = [&out](const void* p, size_t n) {
      const unsigned char* c = static_cast<const unsigned char*>(p);
      out.insert(out.end(), c, c + n);
    };
    for (const auto& b : bodies) {
      put(&b->position, sizeof b->position);
      put(&b->orientation, sizeof b->orientation);
      put(&b->velocity, sizeof b->velocity);
      put(&b->angularVelocity, sizeof b->angularVelocity);
      put(&b->contactFlags, sizeof b->contactFlags);
    }
  }
};

std::vector<unsigned char> CylStepRun(int workers, int steps, int* bodyTouches) {
  const int saved = PhysicMultithreadToggle;
  PhysicMultithreadToggle = workers > 0 ? 1 : 0;
  std::vector<unsigned char> out;
  {
    CylStepScene scene(workers > 0 ? workers : 1);
    for (int k = 0; k < steps; ++k) {
      scene.env->CalculateScene();
      scene.Record(out);
      for (const auto& b : scene.bodies) *bodyTouches += (b->contactFlags & 2) != 0;
    }
  }
  PhysicMultithreadToggle = saved;
  return out;
}

TEST(PhysicsThreadsCylinders, EveryWorkerCountGivesThePoolOffBytes) {
  int touches = 0;
  const std::vector<unsigned char> alone = CylStepRun(0, 120, &touches);
  EXPECT_GT(touches, 0);  // the bodies do meet each other
  for (int workers : {1, 2, 4, 8}) {
    int t = 0;
    EXPECT_EQ(CylStepRun(workers, 120, &t), alone) << workers;
  }
}

TEST(PhysicsThreadsCylinders, ThePlainStepGivesTheSameBytes) {
  const int saved = PhysicMultithreadToggle;
  PhysicMultithreadToggle = 0;
  {
    CylStepScene engine(1), plain(1);
    PhysicsReference reference;
    for (int k = 0; k < 60; ++k) {
      engine.env->CalculateScene();
      reference.Step(*plain.env);
      std::vector<unsigned char> x, y;
      engine.Record(x);
      plain.Record(y);
      ASSERT_EQ(x, y) << k;
    }
  }
  PhysicMultithreadToggle = saved;
}

}  // namespace
}  // namespace cylinders_tests
