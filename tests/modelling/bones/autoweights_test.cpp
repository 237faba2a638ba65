// Automatic weights: the growth over the surface from the root's faces, the
// nearest-node searches and the two-nearest-nodes binding, against the Part's
// rows and against the slot-order scans and the recursive walk.
#include "modelling/bones/autoweights.h"

#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <random>
#include <vector>

#include "bone_weights_literal.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"

namespace autoweights_test {

// A node table owning its nodes; parents[i] < i links node i under it.
struct Nodes {
  std::vector<CNode*> n;
  Nodes(const std::vector<CVector>& pivots, const std::vector<int>& parents) {
    for (size_t i = 0; i < pivots.size(); ++i) {
      n.push_back(new CNode(nullptr, (int)i));
      n[i]->Pivot = pivots[i];
      if (parents[i] >= 0) n[parents[i]]->Add(n[i]);
    }
  }
  ~Nodes() {
    for (CNode* x : n) delete x;
  }
  CNode** table() { return n.data(); }
  short count() const { return (short)n.size(); }
};

// Rings of segs vertices round the y axis at heights y0 + j * step; each face
// has its own three vertices unless shared. The faces of the first band are
// selected.
void Tube(CObject3D& o, int rings, int segs, float radius, float y0, float step, bool shared) {
  std::vector<CVector> p;
  auto at = [&](int j, int k) {
    const float a = 6.2831853f * (k % segs) / segs;
    return CVector{radius * cosf(a), y0 + step * j, radius * sinf(a)};
  };
  std::vector<int> corners;
  for (int j = 0; j < rings; ++j)
    for (int k = 0; k < segs; ++k) {
      const int q[4][2] = {{j, k}, {j, k + 1}, {j + 1, k}, {j + 1, k + 1}};
      const int tri[2][3] = {{0, 2, 1}, {1, 2, 3}};
      for (const auto& t : tri)
        for (int c : t) {
          const int v = q[c][0] * segs + q[c][1] % segs;
          corners.push_back(shared ? v : -1 - v);
        }
    }
  const int nf = (int)corners.size() / 3;
  if (shared) {
    o.Init((rings + 1) * segs, nf);
    for (int j = 0; j <= rings; ++j)
      for (int k = 0; k < segs; ++k) o.Vertices[j * segs + k].Stok = at(j, k);
    for (int f = 0; f < nf; ++f) o.Faces[f].Init(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
  } else {
    o.Init(3 * nf, nf);
    for (int i = 0; i < 3 * nf; ++i) {
      const int v = -1 - corners[i];
      o.Vertices[i].Stok = at(v / segs, v % segs);
    }
    for (int f = 0; f < nf; ++f) o.Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
  }
  o.SetFaces();
  o.CalculateNormals(-1);
  for (int f = 0; f < 2 * segs && f < nf; ++f) o.Faces[f].tag2 = 1;
}

CVector Centre(const CObject3D& o, int f) {
  const CFace& t = o.Faces[f];
  return (o.Vertices[t.v0].Stok + o.Vertices[t.v1].Stok + o.Vertices[t.v2].Stok) / 3.0f;
}

struct Binding {
  unsigned short i[4];
  float w[4];
};

Binding Of(const CVertex& v) {
  Binding b;
  GetBoneIndices(v, b.i);
  for (int k = 0; k < 4; ++k) b.w[k] = BoneWeight(v, k);
  return b;
}

// Whether both objects carry the same binding, bit for bit.
bool SameBinding(const CObject3D& a, const CObject3D& b, int* differ) {
  *differ = -1;
  if (a.nVertices != b.nVertices) return false;
  for (int i = 0; i < a.nVertices; ++i) {
    const Binding x = Of(a.Vertices[i]), y = Of(b.Vertices[i]);
    if (memcmp(&x, &y, sizeof x) != 0) {
      *differ = i;
      return false;
    }
  }
  return true;
}

}  // namespace autoweights_test

using namespace autoweights_test;

TEST(AutomaticWeights, TubeOnAChain) {
  // Root at 0, A at 1000, B at 2000 along a tube of radius 150 (no node
  // within 100 of any face), seeded at the root's end.
  Nodes t({{0, 0, 0}, {0, 1000, 0}, {0, 2000, 0}}, {-1, 0, 1});
  Obj o;
  Tube(o, 50, 12, 150, 0, 50, false);
  ASSERT_EQ(CalculateWeightsTree(&o, t.table(), t.count()), 1);
  EXPECT_EQ(o.Modified, 1);
  int below = 0, beyond = 0, blended = 0;
  float lastY = -1, lastW = -10;
  for (int f = 0; f < o.nFaces; ++f) {
    const CVector C = Centre(o, f);
    const Binding b = Of(o.Vertices[o.Faces[f].v0]);
    if (C.y < 800) {
      // Up to four fifths of the first bone: the root alone.
      EXPECT_EQ(b.i[0], 0) << f;
      EXPECT_EQ(b.i[1], 0) << f;
      EXPECT_EQ(b.w[0], 1.0f) << f;
      EXPECT_EQ(b.w[1], 0.0f) << f;
      ++below;
    } else if (C.y > 1990) {
      EXPECT_EQ(b.i[0], 2) << f;
      ++beyond;
    } else if (C.y < 990 && b.i[0] == 1 && b.i[1] == 0) {
      // Passed into A from the root: the weight on A grows towards A's joint.
      const float h = 1 - (C - CVector{0, 1000, 0}).Norme() / 200.0f;
      EXPECT_EQ(b.w[0], h) << f;
      EXPECT_EQ(b.w[1], 1 - h) << f;
      if (C.y > lastY) {
        EXPECT_GT(b.w[0], lastW) << f;
      }
      lastY = C.y, lastW = b.w[0];
      ++blended;
    }
    for (int v : {o.Faces[f].v0, o.Faces[f].v1, o.Faces[f].v2}) EXPECT_NE(BoneIndex(o.Vertices[v], 0), 6666) << f;
  }
  EXPECT_GT(below, 300);
  EXPECT_GT(beyond, 100);
  EXPECT_GT(blended, 5);
}

TEST(AutomaticWeights, OneFaceBeyondTheRoot) {
  // A seed face and the face across its edge, whose centre lies at height y,
  // x away from the axis of root (0, 0, 0) -> A (0, 1000, 0): the four-fifths
  // plane is y = 800, A's joint y = 990.
  struct Row {
    const char* name;
    float y, x;
    unsigned short i0;
    bool blend;
  } rows[] = {
      {"on the four-fifths plane: not passed", 800, 110, 0, false},
      {"between the plane and the joint: a blend", 950, 110, 1, true},
      {"at the joint: the child alone", 995, 110, 1, false},
      {"its nearest node is the child: not passed", 950, 20, 0, false},
  };
  for (const Row& r : rows) {
    Nodes t({{0, 0, 0}, {0, 1000, 0}}, {-1, 0});
    Obj o;
    o.Init(6, 2);
    const CVector p1{r.x, r.y, -10}, p2{r.x, r.y, 10}, p3{r.x + 20, r.y, 0}, p0{r.x, 0, 0};
    const CVector corners[6] = {p2, p1, p0, p1, p2, p3};
    for (int i = 0; i < 6; ++i) o.Vertices[i].Stok = corners[i];
    o.Faces[0].Init(0, 1, 2);
    o.Faces[1].Init(3, 4, 5);
    o.SetFaces();
    o.CalculateNormals(-1);
    o.Faces[0].tag2 = 1;
    ASSERT_EQ(CalculateWeightsTree(&o, t.table(), t.count()), 1) << r.name;
    const CVector C = Centre(o, 1);
    ASSERT_EQ(C.y, r.y) << r.name;
    const Binding b = Of(o.Vertices[3]);
    EXPECT_EQ(b.i[0], r.i0) << r.name;
    EXPECT_EQ(b.i[1], 0) << r.name;
    const float h = r.blend ? 1 - (C - t.n[1]->Pivot).Norme() / 200.0f : 1.0f;
    EXPECT_EQ(b.w[0], h) << r.name;
    EXPECT_EQ(b.w[1], 1 - h) << r.name;
    // The seed's corners: the root.
    EXPECT_EQ(BoneIndex(o.Vertices[2], 0), 0) << r.name;
  }
}

TEST(AutomaticWeights, WithoutSeedsLeafCapsAndTheRest) {
  // No face selected: a face beyond the leaf within 100 of it takes the leaf's
  // slot in slot 0 alone; a face 590 from every node takes its nearest node's
  // Id (the radius does not apply to the rest).
  Nodes t({{0, 0, 0}, {0, 10, 0}}, {-1, 0});
  Obj o;
  o.Init(6, 2);
  const CVector c[6] = {{0, 20, 0}, {1, 20, 0}, {0, 20, 1}, {0, 600, 0}, {1, 600, 0}, {0, 600, 1}};
  for (int i = 0; i < 6; ++i) o.Vertices[i].Stok = c[i];
  o.Faces[0].Init(0, 1, 2);
  o.Faces[1].Init(3, 4, 5);
  o.SetFaces();
  o.CalculateNormals(-1);
  t.n[1]->Id = 7;  // the rest names the node's Id, the leaf cap its slot
  ASSERT_EQ(CalculateWeightsTree(&o, t.table(), t.count()), 1);
  const Binding cap = Of(o.Vertices[0]), rest = Of(o.Vertices[3]);
  EXPECT_EQ(cap.i[0], 1);
  EXPECT_EQ(cap.i[1], 0);
  EXPECT_EQ(cap.w[0], 1.0f);
  EXPECT_EQ(rest.i[0], 7);
  EXPECT_EQ(rest.i[1], 0);
  EXPECT_EQ(rest.w[0], 1.0f);
  EXPECT_EQ(rest.w[1], 0.0f);
}

TEST(AutomaticWeights, TwoNearestAndNodeCloseRows) {
  struct Row {
    const char* name;
    std::vector<CVector> pivots;
    CVector at;
    unsigned short a, b;
    int close;  // NodeClose's slot, -1 null
  } rows[] = {
      {"one node", {{3, 0, 0}}, {0, 0, 0}, 0, 65535, 0},
      {"no nodes", {}, {0, 0, 0}, 65535, 65535, -1},
      {"equally near: the first slot", {{0, 2, 0}, {2, 0, 0}, {0, 0, 2}}, {0, 0, 0}, 0, 1, 0},
      {"plain distance 150 is found, not by NodeClose", {{150, 0, 0}}, {0, 0, 0}, 0, 65535, -1},
      {"plain distance 10000 is not found", {{10000, 0, 0}, {5, 0, 0}}, {0, 0, 0}, 1, 65535, 1},
      {"99 away is close", {{0, 0, 99}}, {0, 0, 0}, 0, 65535, 0},
  };
  for (Row& r : rows) {
    std::vector<int> parents(r.pivots.size(), -1);
    Nodes t(r.pivots, parents);
    Obj o;
    o.Init(1, 0);
    o.Vertices[0].Stok = r.at;
    const unsigned short junk[4] = {6666, 40000, 9, 9};
    SetBoneIndices(o.Vertices[0], junk);
    ASSERT_EQ(APPROXBONES(&o, t.table(), t.count()), 1) << r.name;
    const Binding b = Of(o.Vertices[0]);
    EXPECT_EQ(b.i[0], r.a) << r.name;
    EXPECT_EQ(b.i[1], r.b) << r.name;
    EXPECT_EQ(b.i[2], 0) << r.name;
    EXPECT_EQ(b.i[3], 0) << r.name;
    EXPECT_EQ(b.w[0], 0.9f) << r.name;
    EXPECT_EQ(b.w[1], 0.1f) << r.name;
    EXPECT_EQ(b.w[2], 0.0f) << r.name;
    EXPECT_EQ(NodeClose(t.table(), t.count(), r.at), r.close < 0 ? nullptr : t.n[r.close]) << r.name;
  }
}

TEST(AutomaticWeights, RefusalsChangeNothing) {
  Nodes t({{0, 0, 0}, {0, 10, 0}}, {-1, 0});
  Obj o;
  Tube(o, 2, 4, 1, 0, 1, true);
  const unsigned short keep[4] = {3, 4, 5, 6};
  for (int i = 0; i < o.nVertices; ++i) SetBoneIndices(o.Vertices[i], keep);
  // No nodes.
  EXPECT_EQ(CalculateWeightsTree(&o, t.table(), 0), 0);
  // A corner outside the vertex array.
  o.Faces[3].v1 = o.nVertices + 2;
  o.Modified = 0;
  EXPECT_EQ(CalculateWeightsTree(&o, t.table(), t.count()), 0);
  std::vector<unsigned char> attributed((size_t)o.nFaces);
  recursnodeaffectweights(&o, t.table(), t.count(), 0, 2, t.n[0], attributed.data());
  for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(BoneIndex(o.Vertices[i], 0), 3);
  EXPECT_EQ(o.Modified, 0);
  // A node table over 256, or an object without vertices.
  EXPECT_EQ(APPROXBONES(&o, t.table(), 300), 0);
  Obj empty;
  EXPECT_EQ(APPROXBONES(&empty, t.table(), t.count()), 0);
  EXPECT_EQ(NodeClose(t.table(), 0, CVector{0, 0, 0}), nullptr);
}

TEST(AutomaticWeights, GridSearchesGiveTheSlotOrderScan) {
  // Node layouts the cells must serve: spread, clustered with coincident
  // pivots (ties), flat, on a line, far from the origin, a lattice with
  // queries at equal distances, and too few for cells.
  std::mt19937 rng(74109);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  struct Layout {
    const char* name;
    int count;
    int kind;
  } layouts[] = {{"spread", 256, 0}, {"clusters", 200, 1}, {"flat", 120, 2}, {"line", 60, 3},
                 {"far away", 90, 4}, {"lattice", 216, 5}, {"few", 7, 0}};
  for (const Layout& l : layouts) {
    std::vector<CVector> p;
    for (int i = 0; i < l.count; ++i) {
      CVector v{uni(-50, 50), uni(-50, 50), uni(-50, 50)};
      if (l.kind == 1)
        v = i % 3 == 2 && i > 2 ? p[i - 2] : CVector{uni(-2, 2) + 30.0f * (i % 4), uni(-2, 2), uni(-2, 2)};
      if (l.kind == 2) v.z = 0;
      if (l.kind == 3) v = CVector{uni(-3000, 3000), 0, 0};
      if (l.kind == 4) v = v + CVector{100000, -50000, 20000};
      if (l.kind == 5) v = CVector{(float)(i % 6) * 10, (float)(i / 6 % 6) * 10, (float)(i / 36) * 10};
      p.push_back(v);
    }
    if (l.kind == 5) std::shuffle(p.begin(), p.end(), rng);
    std::vector<int> parents(p.size(), -1);
    Nodes t(p, parents);
    Obj a, b;
    const int nv = 4000;
    a.Init(nv, 0);
    b.Init(nv, 0);
    for (int i = 0; i < nv; ++i) {
      CVector q{uni(-80, 80), uni(-80, 80), uni(-80, 80)};
      if (l.kind == 3) q.x = uni(-12000, 12000);
      if (l.kind == 4) q = q + CVector{100000, -50000, 20000};
      auto step = [&] { return (float)(rng() % 13) * 5 - 5; };
      if (l.kind == 5) q = CVector{step(), step(), step()};
      if (i % 97 == 0) q = q * 300.0f;  // far from every node
      a.Vertices[i].Stok = b.Vertices[i].Stok = q;
    }
    ASSERT_EQ(APPROXBONES(&a, t.table(), t.count()), 1);
    literal::APPROXBONESLiteral(&b, t.table(), t.count());
    int differ;
    EXPECT_TRUE(SameBinding(a, b, &differ)) << l.name << " vertex " << differ;
    int ties = 0;
    for (int i = 0; i < nv; ++i) {
      const CVector q = a.Vertices[i].Stok;
      const int s = literal::NearestNodeLiteral(t.table(), t.count(), q, 10000.0f);
      EXPECT_EQ(NodeClose(t.table(), t.count(), q), s < 0 ? nullptr : t.n[s]) << l.name << " " << i;
      const int e = BoneIndex(b.Vertices[i], 0), f = BoneIndex(b.Vertices[i], 1);
      ties += e < 65535 && f < 65535 && (p[e] - q).Norme() == (p[f] - q).Norme();
    }
    if (l.kind == 5 || l.kind == 1) {
      EXPECT_GT(ties, 50) << l.name;
    }
  }
}

TEST(AutomaticWeights, GrowthGivesTheRecursiveWalk) {
  // Random trees of temporary nodes inside a tube with shared corners (so a
  // corner is written by several faces), branching with one-child bends, some
  // nodes farther than 100 from the surface and some leaves past the tube's
  // end, seeded at the bottom.
  std::mt19937 rng(33109);
  auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  for (int round = 0; round < 6; ++round) {
    const int n = round == 5 ? 256 : 10 + 25 * round;
    std::vector<CVector> p{{0, 0, 0}};
    std::vector<int> parents{-1};
    for (int i = 1; i < n; ++i) {
      const int q = (int)(rng() % (unsigned)i);
      CVector s{uni(-40, 40), uni(10, 140), uni(-40, 40)};
      if (i % 11 == 0) s = CVector{0, 0, 0};  // a pivot on its parent's
      parents.push_back(q);
      p.push_back(p[q] + s);
    }
    Nodes t(p, parents);
    Obj a;
    Tube(a, 60, 16, 45 + 30.0f * (round % 3), -20, 25, true);
    if (round == 4)
      for (int f = 0; f < a.nFaces; ++f) a.Faces[f].tag2 = 0;  // no seeds
    CObject3D* b = a.Duplicate2();
    for (int f = 0; f < a.nFaces; ++f) b->Faces[f].tag2 = a.Faces[f].tag2;
    ASSERT_EQ(CalculateWeightsTree(&a, t.table(), t.count()), 1);
    literal::CalculateWeightsTreeLiteral(b, t.table(), t.count());
    int differ;
    EXPECT_TRUE(SameBinding(a, *b, &differ)) << "round " << round << " vertex " << differ;
    for (int f = 0; f < a.nFaces; ++f) ASSERT_EQ(a.Faces[f].tag, b->Faces[f].tag) << round;
    DeleteObject(b);
  }
}
