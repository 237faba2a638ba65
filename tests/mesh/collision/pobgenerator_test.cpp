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
// resets it, splits even a handful of faces (unless a child would take them
// all) and leaves the face tags alone;
// inner nodes keep a leafCount of 0.
TEST(POBGenerator, FullTreeNumbersItsLeaves) {
  struct Case {
    const char* name;
    int start, depth, leaves;
    bool strip;
  } cases[] = {{"depth 2 from 0", 0, 2, 4, true},
               {"depth 2 from 5", 5, 2, 4, true},
               // the child of every face touching the root's plane stays a leaf
               {"depth 2 on four faces", 3, 2, 3, false},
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

namespace {

int PobNodes(const CPOB* b) {
  int n = 0;
  std::vector<const CPOB*> stack{b};
  while (!stack.empty()) {
    const CPOB* c = stack.back();
    stack.pop_back();
    if (!c) continue;
    n++;
    stack.push_back(c->first);
    stack.push_back(c->second);
  }
  return n;
}

// Sixteen faces sharing the origin, mirrored in every coordinate plane: the
// corners' mean, bounds centre and box centre are the origin itself, the axes
// the world's, the longest along x, and every face touches the split plane.
void BuildFanThroughOrigin(CObject3D& o) {
  std::vector<CVector> p{{0, 0, 0}};
  std::vector<Tri> tris;
  for (int s = 0; s < 8; ++s) {
    const float sx = (s & 1) ? 3 : -3, sy = (s & 2) ? 1 : -1, sz = (s & 4) ? 1 : -1;
    const int a = (int)p.size();
    p.push_back({sx, sy, 0});
    p.push_back({sx, 0, sz});
    p.push_back({sx, sy, sz});
    tris.push_back({0, a, a + 1});
    tris.push_back({0, a + 1, a + 2});
  }
  Build(o, p, tris);
}

// Sixteen faces sharing the origin, eight wholly beyond the mean along x and
// eight reaching far behind it: every face keeps a corner on the positive side.
void BuildFanAllPositive(CObject3D& o) {
  std::vector<CVector> p{{0, 0, 0}};
  std::vector<Tri> tris;
  auto add = [&](CVector a, CVector b) {
    p.push_back(a);
    p.push_back(b);
    tris.push_back({0, (int)p.size() - 2, (int)p.size() - 1});
  };
  for (int s = 0; s < 4; ++s) {
    const float sy = (s & 1) ? 1 : -1, sz = (s & 2) ? 1 : -1;
    add({1, sy, 0}, {1, 0, sz});
    add({1, 0.5f * sy, 0}, {1, 0, 0.5f * sz});
    add({-10, sy, 0}, {1, 0, sz});
    add({1, sy, 0}, {-10, 0, sz});
  }
  Build(o, p, tris);
}

// Rows of V match the given unit vectors up to sign, in some order.
void PobExpectRowsMatch(const CMatrix& V, const float want[3][3], const char* what) {
  for (int k = 0; k < 3; ++k) {
    const CVector w{want[k][0], want[k][1], want[k][2]};
    float best = 0;
    for (int j = 0; j < 3; ++j) best = fmaxf(best, fabsf(V.row(j).dot(w)));
    EXPECT_NEAR(best, 1, 1e-5f) << what << " eigenvector " << k;
  }
}

CMatrix PobSymmetric(const float a[3][3]) {
  CMatrix A;
  A.Id();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A.m[4 * i + j] = a[i][j];
  return A;
}

}  // namespace

// Both Jacobi forms against numpy.linalg.eigh on two symmetric matrices; the
// newer form gives the identity at once for a diagonal or NaN block and keeps
// equal diagonal entries unrotated.
TEST(POBGenerator, JacobiFormsGiveTheEigenvectors) {
  struct Case {
    float a[3][3];
    float vectors[3][3];  // numpy.linalg.eigh, one per row
  } cases[] = {
      {{{4, 1, 0.5f}, {1, 3, 0.25f}, {0.5f, 0.25f, 2}},
       {{-0.22023917f, -0.02107215f, 0.97521827f},
        {-0.50302965f, 0.85902763f, -0.09504054f},
        {-0.83573673f, -0.51149535f, -0.19979145f}}},
      {{{1, -2, 0.5f}, {-2, 5, 1.5f}, {0.5f, 1.5f, -3}},
       {{0.20515053f, 0.21793097f, -0.95415898f},
        {0.91129813f, 0.31306782f, 0.2674402f},
        {-0.35699997f, 0.92438879f, 0.13437405f}}},
  };
  CPOBGenerator gen;
  for (const Case& c : cases) {
    PobExpectRowsMatch(gen.Jacobi(PobSymmetric(c.a)), c.vectors, "Jacobi");
    PobExpectRowsMatch(gen.JacobiNew(PobSymmetric(c.a)), c.vectors, "JacobiNew");
  }
  const float nan = NAN;
  const float identityCases[3][3][3] = {{{2, 0, 0}, {0, 5, 0}, {0, 0, 1}},
                                        {{nan, 1, 0}, {1, nan, 0}, {0, 0, 1}},
                                        {{1, 0.5f, 0}, {0.5f, 1, 0}, {0, 0, 0}}};
  for (const auto& a : identityCases) {
    const CMatrix V = gen.JacobiNew(PobSymmetric(a));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(V.m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "entry " << i;
  }
}

// Faces that all touch the split plane, or a child that would take every face
// of its node, end the split there: a deep request stays a few boxes, and the
// tags come back as they were. Depths past 20 count as 20.
TEST(POBGenerator, ChildWithEveryFaceStaysALeaf) {
  using Fn = CPOB* (*)(CPOBGenerator&, CObject3D*);
  struct Case {
    const char* name;
    bool allPositive;
    Fn build;
    int nodes;
  } cases[] = {
      {"mean split, all touching", false, [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2(m, 0, 30); }, 1},
      {"centre split, all touching", false, [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2zero(m, 0, 30); }, 3},
      {"full tree, all touching", false, [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2F(m, 0, 30); }, 3},
      {"axis tree, all touching", false, [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom1(m, 0, 30); }, 0},
      {"mean split, every face positive", true, [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom2(m, 0, 30); }, 0},
  };
  for (const Case& c : cases) {
    Obj o;
    if (c.allPositive)
      BuildFanAllPositive(o);
    else
      BuildFanThroughOrigin(o);
    CPOBGenerator gen;
    Tree t(c.build(gen, &o));
    ASSERT_NE(t.root, nullptr) << c.name;
    if (c.nodes) EXPECT_EQ(PobNodes(t.root), c.nodes) << c.name;
    EXPECT_LT(PobNodes(t.root), 64) << c.name;
    ExpectFaceTags(o, 0);
  }
  {  // the full tree: two leaves, each the whole fan
    Obj o;
    BuildFanThroughOrigin(o);
    CPOBGenerator gen;
    Tree t(gen.POBFrom2F(&o, 0, 30));
    ASSERT_EQ(t.root->kind, 1);
    for (const CPOB* child : {t.root->first, t.root->second}) {
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->kind, 2);
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(child->extentMax[k], t.root->extentMax[k]);
    }
    EXPECT_EQ(t.root->first->leafCount, 0);
    EXPECT_EQ(t.root->second->leafCount, 1);
  }
  {  // the mean split keeps the wholly positive side's child, the other takes all
    Obj o;
    BuildFanAllPositive(o);
    CPOBGenerator gen;
    Tree t(gen.POBFrom2(&o, 0, 30));
    ASSERT_EQ(t.root->kind, 1);
    ASSERT_NE(t.root->second, nullptr);
    EXPECT_EQ(t.root->second->kind, 2);
    EXPECT_NEAR(t.root->second->extentMax[0], t.root->extentMax[0], 1e-4f);
  }
  {  // too few faces to split: the budget left is the clamped depth
    Obj o;
    Build(o, {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}}, {{0, 1, 2}, {0, 3, 1}, {0, 2, 3}, {1, 3, 2}});
    CPOBGenerator gen;
    Tree t(gen.POBFrom2(&o, 0, 1000));
    EXPECT_EQ(gen.stopDepth, 20);
  }
}

// The world-coordinate box around the mean: corners (Calc) at x = 0, 1 and 10
// give a centre at 11/3 and extents 10 - 11/3 and -11/3; faces of the evicted
// texture stay out, so an unused index boxes the whole mesh.
TEST(POBGenerator, EvictedTextureBoxAroundTheWorldMean) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {10, 0, 0}, {50, 50, 50}, {51, 50, 50}, {50, 51, 50}}, {{0, 1, 2}, {3, 4, 5}});
  const CVector shift{2, 3, 4};
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Calc = o.Vertices[i].Stok + shift;
  o.Faces[0].nT = 1;
  o.Faces[1].nT = 7;
  CPOBGenerator gen;
  Tree t(gen.POBFromEvictNT(&o, 7));
  ASSERT_NE(t.root, nullptr);
  ExpectWorldAxes(*t.root);
  EXPECT_NEAR(t.root->centre.x, 11.0f / 3 + 2, 1e-5f);
  EXPECT_NEAR(t.root->centre.y, 3, 1e-5f);
  EXPECT_NEAR(t.root->extentMax[0], 10 - 11.0f / 3, 1e-5f);
  EXPECT_NEAR(t.root->extentMin[0], -11.0f / 3, 1e-5f);
  EXPECT_EQ(t.root->kind, 2);
  EXPECT_EQ(o.Vertices[3].tag, 0);
  o.Faces[1].nT = 1;
  Tree all(gen.POBFromEvictNT(&o, 9));
  EXPECT_NEAR(all.root->centre.x, (11.0f + 151) / 6 + 2, 1e-4f);
}

// Two crossed pairs of sliver faces about the origin: one 30 degrees off x
// looking up, one along x looking down. The upward weights keep only the first,
// whose direction is then an axis; weights summing to 0 give the plain scatter,
// whose axes numpy.linalg.eigh gives as (0.99055, 0, 0.13713) and its partners.
TEST(POBGenerator, UpwardWeightsPickTheFacesLookingUp) {
  const CVector u{0.8660254f, 0, 0.5f}, v{-0.5f, 0, 0.8660254f}, w{1, 0, 0}, z{0, 0, 1};
  std::vector<CVector> p;
  std::vector<Tri> tris;
  for (auto pq : {std::make_pair(u * 5, v * 0.5f), std::make_pair(w * 8, z * 0.5f)}) {
    const int a = (int)p.size();
    p.insert(p.end(), {pq.first, -pq.first, pq.second, -pq.first, pq.first, -pq.second});
    tris.push_back({a, a + 1, a + 2});
    tris.push_back({a + 3, a + 4, a + 5});
  }
  struct Case {
    const char* name;
    float upY, downY;  // normal y of the faces along u, along x
    CVector axis;
  } cases[] = {{"weighted", 1, -1, u}, {"weights summing to 0", -1, -1, {0.99055268f, 0, 0.13713276f}}};
  for (const Case& c : cases) {
    Obj o;
    Build(o, p, tris);
    for (int f = 0; f < 4; ++f) o.Faces[f].Norm = CVector{0, f < 2 ? c.upY : c.downY, 0};
    CPOBGenerator gen;
    Tree t(gen.POBFromPoints(&o, 0));
    ASSERT_NE(t.root, nullptr);
    float best = 0;
    for (int k = 0; k < 3; ++k) best = fmaxf(best, fabsf(t.root->axis[k].dot(c.axis)));
    EXPECT_NEAR(best, 1, 1e-4f) << c.name;
    ExpectContains(*t.root, o);
  }
}

// The fit of a finely cut copy: a turned box of half sizes 3, 2, 1 keeps its
// axes and sizes, and the mesh given keeps its face tags.
TEST(POBGenerator, FitOfACutCopy) {
  Obj o;
  BuildBox(o, 3, 2, 1);
  const CMatrix Q = SeededRotation(5);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].Stok = o.Vertices[i].Stok * Q;
  for (int f = 0; f < o.nFaces; ++f) o.Faces[f].tag = 7;
  CPOBGenerator gen;
  Tree t(gen.POBFrom(&o, 0));
  ASSERT_NE(t.root, nullptr);
  const float half[3] = {3, 2, 1};
  for (int k = 0; k < 3; ++k) {
    float best = 0;
    int j = 0;
    for (int i = 0; i < 3; ++i)
      if (fabsf(t.root->axis[i].dot(Q.row(k))) > best) best = fabsf(t.root->axis[i].dot(Q.row(k))), j = i;
    EXPECT_NEAR(best, 1, 1e-4f) << "axis " << k;
    EXPECT_NEAR(t.root->extentMax[j], half[k], 1e-3f) << "axis " << k;
  }
  EXPECT_EQ(t.root->leafCount, 1);
  ExpectFaceTags(o, 7);
  EXPECT_EQ(gen.POBFrom(nullptr, 0), nullptr);
}

// The axis-aligned tree of the strip: x and z tie at a share of 1 (y has none),
// so the split is across x at the mean: the right half first, the left second.
// The vertex tags and the leaf counter stay as they were.
TEST(POBGenerator, AxisAlignedTreeSplitsTheWorldAxis) {
  Obj o;
  BuildStrip(o, 10);
  for (int i = 0; i < o.nVertices; ++i) o.Vertices[i].tag = 7;
  CPOBGenerator gen;
  gen.leafCounter = 4;
  Tree t(gen.POBFrom1(&o, 0, 1));
  ASSERT_NE(t.root, nullptr);
  ExpectWorldAxes(*t.root);
  EXPECT_EQ(t.root->kind, 1);
  EXPECT_FLOAT_EQ(t.root->extentMax[0], 10);
  EXPECT_FLOAT_EQ(t.root->extentMax[2], 0.5f);
  struct Child {
    const CPOB* box;
    float centre;
  } children[] = {{t.root->first, 5}, {t.root->second, -5}};
  for (const Child& c : children) {
    ASSERT_NE(c.box, nullptr);
    EXPECT_EQ(c.box->kind, 2);
    ExpectWorldAxes(*c.box);
    EXPECT_NEAR(c.box->centre.x, c.centre, 1e-5f);
    EXPECT_NEAR(c.box->extentMax[0], 5, 1e-5f);
  }
  EXPECT_EQ(gen.leafCounter, 4);
  ExpectFaceTags(o, 0);
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 7);
}

// The single-box fits of an empty face set, and a scatter too large for a float:
// a box at the origin with the world axes and no extent; the world axes kept.
TEST(POBGenerator, EmptyAndOverflowingSetsOfTheSingleFits) {
  Obj o;
  BuildCube02(o);
  using Fn = CPOB* (*)(CPOBGenerator&, CObject3D*);
  const Fn builders[] = {[](CPOBGenerator& g, CObject3D* m) { return g.POBFromEvictNT(m, 0); },
                         [](CPOBGenerator& g, CObject3D* m) { return g.POBFromPoints(m, 9); },
                         [](CPOBGenerator& g, CObject3D* m) { return g.POBFrom1(m, 9, 0); }};
  for (Fn build : builders) {
    CPOBGenerator gen;
    Tree t(build(gen, &o));
    ASSERT_NE(t.root, nullptr);
    ExpectWorldAxes(*t.root);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(t.root->extentMax[k], 0);
    EXPECT_EQ(t.root->centre.x, 0);
  }
  Obj big;
  Build(big, {{0, 0, 0}, {1e30f, 1e30f, 0}, {0, 1, 0}}, {{0, 1, 2}});
  CPOBGenerator gen;
  Tree t(gen.POBFrom2(&big, 0, 0));
  ExpectWorldAxes(*t.root);
}
