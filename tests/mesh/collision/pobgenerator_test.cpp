// Oriented box fits and trees: the principal axes of a rotated box, the world axes
// of diagonal and equal-variance clouds, half sizes from the mean, the two split
// rules, the full tree about the bounds centre, the leaf count and the tags
// left as they were found.
#include "mesh/collision/pobgenerator.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <math.h>

#include <vector>

#include "mesh/object/physicobject.h"
#include "mesh_helpers.h"
#include "test_rng.h"

namespace {

struct Tree {
  CPOB* root;
  explicit Tree(CPOB* r) : root(r) {}
  ~Tree() {
    CPhysicObject holder;
    holder.FreePob(root);
  }
};

// A box of half sizes a, b, c about the origin, each side split along the
// diagonal that joins corners of even parity, so that every coordinate plane is
// a mirror of the corner cloud and the corner scatter is diagonal.
void BuildBox(CObject3D& o, float a, float b, float c) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? a : -a, (i & 2) ? b : -b, (i & 4) ? c : -c});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  auto parity = [](int v) { return ((v & 1) + (v >> 1 & 1) + (v >> 2 & 1)) & 1; };
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    if (parity(q[0]) == 0) {  // diagonal q0-q2
      tris.push_back({q[0], q[2], q[1]});
      tris.push_back({q[0], q[3], q[2]});
    } else {  // diagonal q1-q3
      tris.push_back({q[0], q[3], q[1]});
      tris.push_back({q[1], q[3], q[2]});
    }
  }
  Build(o, p, tris);
}

// A strip of quads in the plane y = 0 from x = -n to n, z 0 to 1; each quad's
// diagonal mirrors that of its partner across x = 0.
void BuildStrip(CObject3D& o, int n) {
  std::vector<CVector> p;
  for (int i = -n; i <= n; ++i) {
    p.push_back({(float)i, 0, 0});
    p.push_back({(float)i, 0, 1});
  }
  std::vector<Tri> tris;
  for (int k = 0; k < 2 * n; ++k) {
    const int a = 2 * k, b = a + 1, c = a + 2, d = a + 3;  // (x, 0) (x, 1) (x+1, 0) (x+1, 1)
    if (k >= n) {
      tris.push_back({a, d, c});
      tris.push_back({a, b, d});
    } else {
      tris.push_back({a, b, c});
      tris.push_back({b, d, c});
    }
  }
  Build(o, p, tris);
}

void ExpectWorldAxes(const CPOB& b) {
  const CVector w[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(b.axis[k].x, w[k].x) << "axis " << k;
    EXPECT_EQ(b.axis[k].y, w[k].y) << "axis " << k;
    EXPECT_EQ(b.axis[k].z, w[k].z) << "axis " << k;
  }
}

void ExpectContains(const CPOB& b, const CObject3D& o) {
  for (int i = 0; i < o.nVertices; ++i) {
    const CVector d = o.Vertices[i].Stok - b.centre;
    for (int k = 0; k < 3; ++k) EXPECT_LE(fabsf(b.axis[k].dot(d)), b.extentMax[k] + 1e-4f) << "vertex " << i;
  }
}

void ExpectFaceTags(const CObject3D& o, int tag) {
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, tag) << "face " << f;
}

}  // namespace

// The derived case: the box's own axes (up to sign) and half sizes, right-handed,
// centred on its placement, for several seeded turns.
TEST(POBGenerator, RotatedBoxGivesItsAxesAndHalfSizes) {
  for (unsigned seed : {1u, 2u, 3u, 11u, 42u}) {
    Obj o;
    BuildBox(o, 3, 2, 1);
    CMatrix Q = SeededRotation(seed);
    const CVector shift{1.5f, -2, 0.25f};
    for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Stok = o.Vertices[i].Stok * Q + shift;
    CPOBGenerator gen;
    Tree t(gen.POBFrom2(&o, 0, 0));
    ASSERT_NE(t.root, nullptr);
    const CPOB& b = *t.root;
    const float half[3] = {3, 2, 1};
    for (int k = 0; k < 3; ++k) {
      const CVector q = Q.row(k);  // local axis k in the object
      int best = -1;
      float bestDot = 0;
      for (int j = 0; j < 3; ++j)
        if (fabsf(b.axis[j].dot(q)) > bestDot) bestDot = fabsf(b.axis[j].dot(q)), best = j;
      ASSERT_GE(best, 0);
      EXPECT_NEAR(bestDot, 1, 1e-4f) << "seed " << seed << " axis " << k;
      EXPECT_NEAR(b.extentMax[best], half[k], 1e-4f) << "seed " << seed << " axis " << k;
      EXPECT_NEAR(b.extentMin[best], -half[k], 1e-4f);
    }
    CVector c;
    c.cross(b.axis[0], b.axis[1]);
    EXPECT_NEAR(c.dot(b.axis[2]), 1, 1e-4f) << "right-handed, seed " << seed;
    EXPECT_NEAR(b.centre.x, shift.x, 1e-4f);
    EXPECT_NEAR(b.centre.y, shift.y, 1e-4f);
    EXPECT_NEAR(b.centre.z, shift.z, 1e-4f);
  }
}

// A whole closed mesh at tag 0, depth 0: one leaf holding every vertex, a leaf
// count of 1, the face tags still 0 and every vertex marked.
TEST(POBGenerator, SingleLeafOfAClosedMesh) {
  Obj o;
  BuildCube02(o);
  CPOBGenerator gen;
  Tree t(gen.POBFrom2(&o, 0, 0));
  ASSERT_NE(t.root, nullptr);
  EXPECT_EQ(t.root->kind, 2);
  EXPECT_EQ(t.root->leafCount, 1);
  EXPECT_EQ(t.root->first, nullptr);
  EXPECT_EQ(t.root->second, nullptr);
  EXPECT_EQ(t.root->extra, nullptr);
  ExpectContains(*t.root, o);
  ExpectFaceTags(o, 0);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 1);
}

// Clouds whose scatter needs no turn keep the world axes exactly: an axis-aligned
// box (diagonal scatter) and a square split on its diagonal (equal variances
// with a coupling, never rotated).
TEST(POBGenerator, WorldAxesWithoutATurn) {
  {
    Obj o;
    BuildBox(o, 3, 2, 1);
    CPOBGenerator gen;
    Tree t(gen.POBFrom2(&o, 0, 0));
    ExpectWorldAxes(*t.root);
    EXPECT_FLOAT_EQ(t.root->extentMax[0], 3);
    EXPECT_FLOAT_EQ(t.root->extentMax[1], 2);
    EXPECT_FLOAT_EQ(t.root->extentMax[2], 1);
  }
  {
    Obj o;
    Build(o, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}}, {{0, 2, 1}, {0, 3, 2}});
    CPOBGenerator gen;
    Tree t(gen.POBFrom2(&o, 0, 0));
    ExpectWorldAxes(*t.root);
    EXPECT_FLOAT_EQ(t.root->extentMax[0], 1);
    EXPECT_FLOAT_EQ(t.root->extentMax[2], 1);
  }
}

// Corners at x = 0, 1 and 10 (mean 11/3): the symmetric form takes half the range,
// the topology form the largest projection from the mean; both centre the range.
TEST(POBGenerator, TopologyHalfSizesFromTheMean) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}}, {{0, 1, 2}});
  CPOBGenerator gen;
  Tree sym(gen.POBFrom2(&o, 0, 0));
  Tree topo(gen.POBFrom2Topo(&o, 0));
  ASSERT_NE(topo.root, nullptr);
  ExpectWorldAxes(*topo.root);
  EXPECT_NEAR(sym.root->extentMax[0], 5, 1e-5f);
  EXPECT_NEAR(topo.root->extentMax[0], 10 - 11.0f / 3, 1e-5f);
  EXPECT_NEAR(topo.root->extentMin[0], -(10 - 11.0f / 3), 1e-5f);
  EXPECT_NEAR(sym.root->centre.x, 5, 1e-5f);
  EXPECT_NEAR(topo.root->centre.x, 5, 1e-5f);
  EXPECT_EQ(topo.root->extentMax[1], 0);
  EXPECT_EQ(topo.root->kind, 2);
  EXPECT_EQ(topo.root->leafCount, 0);
}

// One split of a strip of 40 triangles across x = 0. POBFrom2 gives faces that
// touch the plane to both children (x -10..1 and -1..10); POBFrom2zero to
// neither (wholly negative first, wholly positive second: -10..-1, 1..10).
TEST(POBGenerator, SplitRules) {
  struct Case {
    const char* name;
    bool zero;
    float firstCentre, firstHalf, secondCentre, secondHalf;
  } cases[] = {{"mean, touching faces in both", false, -4.5f, 5.5f, 4.5f, 5.5f},
               {"centre, touching faces in neither", true, -5.5f, 4.5f, 5.5f, 4.5f}};
  for (const Case& c : cases) {
    Obj o;
    BuildStrip(o, 10);
    CPOBGenerator gen;
    Tree t(c.zero ? gen.POBFrom2zero(&o, 0, 1) : gen.POBFrom2(&o, 0, 1));
    ASSERT_NE(t.root, nullptr) << c.name;
    ExpectWorldAxes(*t.root);
    EXPECT_EQ(t.root->kind, 1) << c.name;
    EXPECT_EQ(t.root->leafCount, 2) << c.name;
    ASSERT_NE(t.root->first, nullptr);
    ASSERT_NE(t.root->second, nullptr);
    EXPECT_EQ(t.root->first->kind, 2);
    EXPECT_EQ(t.root->second->kind, 2);
    EXPECT_NEAR(t.root->first->centre.x, c.firstCentre, 0.05f) << c.name;
    EXPECT_NEAR(fabsf(t.root->first->axis[0].x) * t.root->first->extentMax[0], c.firstHalf, 0.05f) << c.name;
    EXPECT_NEAR(t.root->second->centre.x, c.secondCentre, 0.05f) << c.name;
    EXPECT_NEAR(fabsf(t.root->second->axis[0].x) * t.root->second->extentMax[0], c.secondHalf, 0.05f) << c.name;
    ExpectFaceTags(o, 0);
  }
}

// A split needs 8 faces on the tested side: a tetrahedron at depth 3 is one leaf
// and stopDepth keeps the budget that was left.
TEST(POBGenerator, FewFacesStayOneLeaf) {
  for (bool zero : {false, true}) {
    Obj o;
    Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    CPOBGenerator gen;
    Tree t(zero ? gen.POBFrom2zero(&o, 0, 3) : gen.POBFrom2(&o, 0, 3));
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->kind, 2);
    EXPECT_EQ(t.root->first, nullptr);
    EXPECT_EQ(t.root->second, nullptr);
    EXPECT_EQ(gen.stopDepth, 3);
    EXPECT_EQ(t.root->leafCount, 1);
    ExpectFaceTags(o, 0);
  }
}

// Tag 0 restarts the leaf count; another tag goes on counting and leaves the
// root's count alone. Faces of other tags stay out and keep their tags.
TEST(POBGenerator, LeafCounterReset) {
  Obj o;
  BuildStrip(o, 10);
  CPOBGenerator gen;
  { Tree t(gen.POBFrom2(&o, 0, 1)); EXPECT_EQ(t.root->leafCount, 2); }
  { Tree t(gen.POBFrom2zero(&o, 0, 1)); EXPECT_EQ(t.root->leafCount, 2); }
  EXPECT_EQ(gen.leafCounter, 2);
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = f < 20 ? 5 : 0;
  {
    Tree t(gen.POBFrom2(&o, 5, 0));
    EXPECT_EQ(gen.leafCounter, 3);
    EXPECT_EQ(t.root->leafCount, 0);
    EXPECT_NEAR(t.root->centre.x, -5, 1e-5f);  // the left half only
  }
  { Tree t(gen.POBFrom2Topo(&o, 0)); }
  EXPECT_EQ(gen.leafCounter, 0);
  for (int f = 0; f < o.nFaces; ++f) EXPECT_EQ(o.Faces[f].tag, f < 20 ? 5 : 0);
}

// A tag no face carries: a box at the origin with the world axes and no extent;
// every vertex tag cleared.
TEST(POBGenerator, EmptyFaceSet) {
  Obj o;
  BuildCube02(o);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag = 7;
  CPOBGenerator gen;
  using Fn = CPOB* (*)(CPOBGenerator&, CObject3D*);
  const Fn builders[] = {[](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2(m, 9, 2); },
                         [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2zero(m, 9, 2); },
                         [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2Topo(m, 9); },
                         [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2F(m, 9, 0); }};
  for (Fn build : builders) {
    Tree t(build(gen, &o));
    ASSERT_NE(t.root, nullptr);
    EXPECT_EQ(t.root->kind, 2);
    ExpectWorldAxes(*t.root);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(t.root->extentMax[k], 0);
      EXPECT_EQ(t.root->extentMin[k], 0);
    }
    EXPECT_EQ(t.root->centre.x, 0);
    EXPECT_EQ(t.root->centre.y, 0);
    EXPECT_EQ(t.root->centre.z, 0);
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 0);
  }
}

// The full tree numbers its leaves depth first from the counter it finds, never
// resets it, splits even a handful of faces and leaves the face tags alone;
// inner nodes keep a leafCount of 0.
TEST(POBGenerator, FullTreeNumbersItsLeaves) {
  struct Case {
    const char* name;
    int start, depth, leaves;
    bool strip;
  } cases[] = {{"depth 2 from 0", 0, 2, 4, true},
               {"depth 2 from 5", 5, 2, 4, true},
               {"depth 2 on four faces", 3, 2, 4, false},
               {"depth 0", 7, 0, 1, true},
               {"depth 3", 0, 3, 8, true}};
  for (const Case& c : cases) {
    Obj o;
    if (c.strip)
      BuildStrip(o, 10);
    else
      Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    CPOBGenerator gen;
    gen.leafCounter = c.start;
    gen.stopDepth = 9;
    Tree t(gen.POBFrom2F(&o, 0, c.depth));
    ASSERT_NE(t.root, nullptr) << c.name;
    std::vector<const CPOB*> leaves;
    std::vector<const CPOB*> stack{t.root};
    while (!stack.empty()) {
      const CPOB* b = stack.back();
      stack.pop_back();
      if (b->kind == 2) {
        EXPECT_EQ(b->first, nullptr);
        EXPECT_EQ(b->second, nullptr);
        leaves.push_back(b);
        continue;
      }
      EXPECT_EQ(b->kind, 1) << c.name;
      EXPECT_EQ(b->leafCount, 0) << c.name;
      ASSERT_NE(b->first, nullptr) << c.name;
      ASSERT_NE(b->second, nullptr) << c.name;
      stack.push_back(b->second);
      stack.push_back(b->first);
    }
    ASSERT_EQ((int)leaves.size(), c.leaves) << c.name;
    for (int i = 0; i < c.leaves; ++i) EXPECT_EQ(leaves[i]->leafCount, c.start + i) << c.name << " leaf " << i;
    EXPECT_EQ(gen.leafCounter, c.start + c.leaves) << c.name;
    EXPECT_EQ(gen.stopDepth, 0) << c.name;
    ExpectFaceTags(o, 0);
  }
}

// The full tree fits about the centre of the bounds: corners whose scatter about
// that centre has no coupling keep the world axes (the mean-based fit turns),
// and the strip's first split falls at x = 0 with touching faces in both halves.
TEST(POBGenerator, FullTreeFitsAboutTheBoundsCentre) {
  {
    Obj o;
    Build(o, {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0.6f, 0, 0}, {0, 0.5f, 0}}, {{0, 1, 2}, {3, 4, 5}});
    CPOBGenerator gen;
    Tree full(gen.POBFrom2F(&o, 0, 0));
    ASSERT_NE(full.root, nullptr);
    ExpectWorldAxes(*full.root);
    EXPECT_FLOAT_EQ(full.root->extentMax[0], 1);
    EXPECT_FLOAT_EQ(full.root->extentMax[1], 1);
    EXPECT_FLOAT_EQ(full.root->extentMin[1], -1);
    EXPECT_EQ(full.root->extentMax[2], 0);
    EXPECT_EQ(full.root->centre.x, 0);
    EXPECT_EQ(full.root->centre.y, 0);
    EXPECT_EQ(full.root->kind, 2);
    Tree mean(gen.POBFrom2(&o, 0, 0));
    EXPECT_GT(fabsf(mean.root->axis[0].y) + fabsf(mean.root->axis[1].x), 0.01f);
  }
  {
    Obj o;
    BuildStrip(o, 10);
    CPOBGenerator gen;
    Tree t(gen.POBFrom2F(&o, 0, 1));
    ASSERT_NE(t.root, nullptr);
    ASSERT_NE(t.root->first, nullptr);
    ASSERT_NE(t.root->second, nullptr);
    EXPECT_NEAR(t.root->first->centre.x, -4.5f, 0.05f);
    EXPECT_NEAR(t.root->second->centre.x, 4.5f, 0.05f);
    EXPECT_NEAR(fabsf(t.root->first->axis[0].x) * t.root->first->extentMax[0], 5.5f, 0.05f);
  }
}

// Refusals: no object, a corner outside the vertex array, a tag range past INT_MAX.
TEST(POBGenerator, BadInputGivesNull) {
  CPOBGenerator gen;
  EXPECT_EQ(gen.POBFrom2(nullptr, 0, 0), nullptr);
  EXPECT_EQ(gen.POBFrom2zero(nullptr, 0, 0), nullptr);
  EXPECT_EQ(gen.POBFrom2Topo(nullptr, 0), nullptr);
  EXPECT_EQ(gen.POBFrom2F(nullptr, 0, 2), nullptr);
  Obj o;
  BuildCube02(o);
  o.Faces[3].v1 = o.nVertices;
  EXPECT_EQ(gen.POBFrom2(&o, 0, 0), nullptr);
  EXPECT_EQ(gen.POBFrom2zero(&o, 0, 2), nullptr);
  EXPECT_EQ(gen.POBFrom2Topo(&o, 0), nullptr);
  EXPECT_EQ(gen.POBFrom2F(&o, 0, 2), nullptr);
  o.Faces[3].v1 = 0;
  EXPECT_EQ(gen.POBFrom2(&o, INT_MAX, 1), nullptr);
  EXPECT_EQ(gen.POBFrom2F(&o, INT_MAX - 1, 2), nullptr);
  Tree t(gen.POBFrom2(&o, INT_MAX, 0));
  EXPECT_NE(t.root, nullptr);
}
