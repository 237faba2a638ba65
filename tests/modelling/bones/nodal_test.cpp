// The trunk generator on a strip of faces along x, with a scripted probe that
// answers each probe with chosen openings: the trunk's choice of opening, the
// branches and their depth, the node limits, the affectation of a separate
// part and the harmonisation of the faces.
#include "modelling/bones/nodal.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/bones/tempnodes.h"

namespace nodal_test {

// An opening: its centre and size, and the faces whose centroid x lies in
// [xmin, xmax) carry its number.
struct NtOpening {
  CVector centre;
  float size;
  float xmin, xmax;
};

std::vector<std::vector<NtOpening>> ntScript;  // one answer a probe
std::vector<CVector> ntPoints;                 // where each probe was asked
std::vector<float> ntRadii;
bool ntForever = false;  // past the script: two openings, one ahead along +x

CVector NtRelax(CVector p, CVector, float r, CObject3D*, CObject3D*, MarkerMarks&) {
  ntPoints.push_back(p);
  ntRadii.push_back(r);
  return p;
}

int NtGroups(CObject3D*, CObject3D* mesh, CVector* c, float* s, MarkerMarks&) {
  const size_t call = ntPoints.size() - 1;
  std::vector<NtOpening> answer;
  if (call < ntScript.size())
    answer = ntScript[call];
  else if (ntForever)
    answer = {{ntPoints.back() + CVector{1, 0, 0}, 1, 0, 0}, {ntPoints.back() - CVector{1, 0, 0}, 1, 0, 0}};
  for (int j = 0; j < mesh->nFaces; ++j) {
    const CFace& f = mesh->Faces[j];
    const float x = (mesh->Vertices[f.v0].Stok.x + mesh->Vertices[f.v1].Stok.x + mesh->Vertices[f.v2].Stok.x) / 3;
    mesh->Faces[j].tag = 0;
    for (size_t k = 0; k < answer.size(); ++k)
      if (x >= answer[k].xmin && x < answer[k].xmax) mesh->Faces[j].tag = (int)k + 1;
  }
  for (size_t k = 0; k < answer.size(); ++k) c[k] = answer[k].centre, s[k] = answer[k].size;
  return (int)answer.size();
}

const NodalProbe ntProbe{NtRelax, NtGroups};

// Columns 0 .. n - 1 of two triangles along x (z from 0 to 1), plus, when
// piece, a separate triangle pair at x in [piece, piece + 1], z in [3, 4].
// Column 0 is selected.
CObject3D* NtStrip(int n, float piece = -1) {
  CObject3D* o = new CObject3D;
  const int extra = piece >= 0 ? 4 : 0;
  o->Init(2 * (n + 1) + extra, 2 * n + (extra ? 2 : 0));
  for (int i = 0; i <= n; ++i) {
    o->Vertices[2 * i].Stok.Init((float)i, 0, 0);
    o->Vertices[2 * i + 1].Stok.Init((float)i, 0, 1);
  }
  for (int i = 0; i < n; ++i) {
    o->Faces[2 * i].Init(2 * i, 2 * i + 1, 2 * i + 2);
    o->Faces[2 * i + 1].Init(2 * i + 1, 2 * i + 3, 2 * i + 2);
  }
  if (extra) {
    const int v = 2 * (n + 1);
    o->Vertices[v].Stok.Init(piece, 0, 3);
    o->Vertices[v + 1].Stok.Init(piece, 0, 4);
    o->Vertices[v + 2].Stok.Init(piece + 1, 0, 3);
    o->Vertices[v + 3].Stok.Init(piece + 1, 0, 4);
    o->Faces[2 * n].Init(v, v + 1, v + 2);
    o->Faces[2 * n + 1].Init(v + 1, v + 3, v + 2);
  }
  o->SetFaces();
  o->Faces[0].tag2 = o->Faces[1].tag2 = 1;
  return o;
}

// A tube of radius 1 along x from 0 to 6, 32 segments around and columns
// 0.2 long (small faces beside the voxel grid's cells); the first column is
// selected. piece: a separate small quad 0.05 outside the tube near x = 5.5.
CObject3D* NtTube(bool piece) {
  const int seg = 32, col = 30;
  CObject3D* o = new CObject3D;
  o->Init(seg * (col + 1) + (piece ? 4 : 0), 2 * seg * col + (piece ? 2 : 0));
  for (int i = 0; i <= col; ++i)
    for (int k = 0; k < seg; ++k) {
      const float a = 6.2831853f * k / seg;
      o->Vertices[i * seg + k].Stok.Init(0.2f * i, cosf(a), sinf(a));
    }
  for (int i = 0; i < col; ++i)
    for (int k = 0; k < seg; ++k) {
      const int a = i * seg + k, b = i * seg + (k + 1) % seg;
      o->Faces[2 * (i * seg + k)].Init(a, b, a + seg);
      o->Faces[2 * (i * seg + k) + 1].Init(b, b + seg, a + seg);
    }
  if (piece) {
    const int v = seg * (col + 1), f = 2 * seg * col;
    o->Vertices[v].Stok.Init(5.4f, 1.05f, -0.1f);
    o->Vertices[v + 1].Stok.Init(5.6f, 1.05f, -0.1f);
    o->Vertices[v + 2].Stok.Init(5.4f, 1.05f, 0.1f);
    o->Vertices[v + 3].Stok.Init(5.6f, 1.05f, 0.1f);
    o->Faces[f].Init(v, v + 1, v + 2);
    o->Faces[f + 1].Init(v + 1, v + 3, v + 2);
  }
  o->SetFaces();
  for (int f = 0; f < 2 * seg; ++f) o->Faces[f].tag2 = 1;
  return o;
}

// The growth from the root as the trunk generator starts it, without the
// affectation: the root at the base centre, the first probe with 1.4 times
// the base radius towards the object's centre.
int NtGrow(CObject3D* o, int depth) {
  NodalWork w;
  w.probe = ntProbe;
  w.depth = depth;
  NodalPrepare(o, w);
  nRNT_Nodes = 0;
  CNode* root = NodalNewNode(nullptr, 0, w.Base);
  CVector g = o->Center() - w.Base;
  g.Normalise();
  RecursNodalTree(w, 0, root, w.Base, 1.4f * w.BaseRadius, g, 2);
  return nRNT_Nodes;
}

class NodalTree : public ::testing::Test {
 protected:
  CObject3D* o = nullptr;
  void SetUp() override {
    ntScript.clear();
    ntPoints.clear();
    ntRadii.clear();
    ntForever = false;
  }
  void TearDown() override {
    for (int k = 0; k < nRNT_Nodes; ++k) delete RNT_Nodes[k];
    nRNT_Nodes = 0;
    if (o) DeleteObject(o);
  }
  int Bone(int v) const { return BoneIndex(o->Vertices[v], 0); }
};

}  // namespace nodal_test

using namespace nodal_test;

TEST_F(NodalTree, TrunkTakesTheFirstOpeningAhead) {
  struct Row {
    const char* name;
    NtOpening a, b;
    CVector pivot;
  } rows[] = {
      {"only opening 1 ahead", {{-2, 0, 0.5f}, 1, 0, 0}, {{5.5f, 0, 0.5f}, 1, 5, 6}, {5.5f, 0, 0.5f}},
      {"both ahead", {{5.5f, 0, 0.5f}, 1, 5, 6}, {{7.5f, 0, 0.5f}, 1, 7, 8}, {5.5f, 0, 0.5f}},
  };
  for (const Row& r : rows) {
    SetUp();
    o = NtStrip(10);
    ntScript = {{r.a, r.b}};
    EXPECT_EQ(NtGrow(o, 1), 2) << r.name;
    CNode* trunk = RNT_Nodes[1];
    EXPECT_EQ(trunk->Pivot.x, r.pivot.x) << r.name;
    EXPECT_EQ(trunk->Flag, 0) << r.name;
    EXPECT_EQ(trunk->Prev, RNT_Nodes[0]) << r.name;
    EXPECT_EQ(RNT_Nodes[0]->NbChilds, 1) << r.name;
    EXPECT_EQ(RNT_Nodes[0]->Childs[0], trunk) << r.name;
    // The faces beyond the opening (x from 5 on) moved to the trunk node.
    for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(Bone(v), o->Vertices[v].Stok.x >= 5 ? 1 : 0) << r.name << v;
    // The first probe sits at the base centre with 1.4 times the base radius.
    EXPECT_NEAR(ntPoints[0].x, 0.5f, 1e-6f);
    EXPECT_NEAR(ntRadii[0], 1.4f * sqrtf(0.5f), 1e-5f);
    TearDown();
    o = nullptr;
  }
}

TEST_F(NodalTree, BranchesRecurseBelowTheDepthOnly) {
  struct Row {
    int depth;
    size_t probes;
  } rows[] = {{1, 1}, {2, 4}};
  for (const Row& r : rows) {
    SetUp();
    o = NtStrip(10);
    ntScript = {{{{3, 0, 0.2f}, 0.5f, 3, 4}, {{4, 0, 0.5f}, 0.25f, 4, 5}, {{5, 0, 0.8f}, 1, 5, 6}}};
    EXPECT_EQ(NtGrow(o, r.depth), 4) << r.depth;
    EXPECT_EQ(ntPoints.size(), r.probes) << r.depth;
    EXPECT_EQ(RNT_Nodes[0]->NbChilds, 3);
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(RNT_Nodes[k]->Flag, 1);
      EXPECT_EQ(RNT_Nodes[k]->NbChilds, 0);
    }
    if (r.depth == 2) {
      // A branch probes at its opening with 0.6 of its size times the radius.
      EXPECT_EQ(ntPoints[1].x, 3);
      EXPECT_NEAR(ntRadii[1], 0.5f * 0.6f * 1.4f * sqrtf(0.5f), 1e-5f);
      EXPECT_NEAR(ntRadii[2], 0.25f * 0.6f * 1.4f * sqrtf(0.5f), 1e-5f);
    }
    TearDown();
    o = nullptr;
  }
}

TEST_F(NodalTree, GrowthStopsAtTheNodeLimits) {
  // A trunk that always finds two openings, one ahead: 256 nodes and no more.
  o = NtStrip(10);
  ntForever = true;
  EXPECT_EQ(NtGrow(o, 1), (int)TEMP_NODES_MAX);
  TearDown();
  // Forty openings ahead at the root: 32 branches.
  SetUp();
  o = NtStrip(10);
  std::vector<NtOpening> many;
  for (int k = 0; k < 40; ++k) many.push_back({{2.0f + k * 0.1f, 0, 0.5f}, 1, 0, 0});
  ntScript = {many};
  EXPECT_EQ(NtGrow(o, 1), 1 + NODAL_MAX_BRANCHES);
  EXPECT_EQ(RNT_Nodes[0]->NbChilds, NODAL_MAX_BRANCHES);
}

TEST_F(NodalTree, SeparatePartTakesTheNearestBoneFromTheAffectation) {
  o = NtTube(true);
  ntScript = {{{{-2, 0, 0}, 1, 0, 0}, {{3, 0, 0}, 1, 3, 3.2f}}};
  EXPECT_EQ(NodalTreeFromFaces(o, 1, &ntProbe), 2);
  // The tube from x = 3 on went to the trunk node; the piece beside it was
  // reached by no growth and took that node from the grid.
  for (int v = 0; v < 32 * 31; ++v) EXPECT_EQ(Bone(v), o->Vertices[v].Stok.x >= 2.999f ? 1 : 0) << v;
  for (int v = 32 * 31; v < o->nVertices; ++v) EXPECT_EQ(Bone(v), 1) << v;
}

TEST_F(NodalTree, DragonBodyRootsSplitTheBodyAxis) {
  o = NtTube(false);
  EXPECT_EQ(NodalTreeFromFaces(o, 32, &ntProbe), 3);
  CNode* root = RNT_Nodes[0];
  ASSERT_EQ(root->NbChilds, 2);
  // Base centre x 0.1, base radius sqrt(1 + 0.01): the roots 1.68 R away
  // along the body axis (x, either way).
  const float d = 1.68f * sqrtf(1.01f);
  EXPECT_NEAR(fabsf(RNT_Nodes[1]->Pivot.x - 0.1f), d, 1e-4f);
  EXPECT_NEAR(RNT_Nodes[2]->Pivot.x - 0.1f, -(RNT_Nodes[1]->Pivot.x - 0.1f), 1e-4f);
  EXPECT_EQ(ntPoints.size(), 2u);
  EXPECT_NEAR(ntRadii[0], 2.24f * sqrtf(1.01f), 1e-4f);
  // The end towards +x holds the faces whose centroid lies beyond its pivot
  // (1.788): every vertex from x = 1.8 on; the other end holds none.
  const int ahead = RNT_Nodes[1]->Pivot.x > 0.1f ? 1 : 2;
  for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(Bone(v), o->Vertices[v].Stok.x >= 1.799f ? ahead : 0) << v;
}

TEST_F(NodalTree, RefusesWithoutBaseOrWithBrokenCorners) {
  struct Row {
    const char* name;
    bool select;
    bool broken;
  } rows[] = {{"no selected face", false, false}, {"corner outside", true, true}};
  for (const Row& r : rows) {
    SetUp();
    o = NtStrip(4);
    if (!r.select) o->Faces[0].tag2 = o->Faces[1].tag2 = 0;
    if (r.broken) o->Faces[3].v2 = 99;
    for (int v = 0; v < o->nVertices; ++v) SetBoneIndex(o->Vertices[v], 0, 60000);
    nRNT_Nodes = 0;
    EXPECT_EQ(NodalTreeFromFaces(o, 1, &ntProbe), 0) << r.name;
    EXPECT_EQ(ntPoints.size(), 0u) << r.name;
    for (int v = 0; v < o->nVertices; ++v) EXPECT_EQ(Bone(v), 60000) << r.name;
    EXPECT_EQ(o->Faces[0].tag2, r.select ? 1 : 0) << r.name;
    TearDown();
    o = nullptr;
  }
}

// Harmonisation of two faces (0, 1, 2) and (3, 4, 2) sharing vertex 2, bones
// below 8 valid.
TEST(NodalHarmonise, FaceBonesFollowTheRuleOfEqualCorners) {
  struct Row {
    const char* name;
    bool settled;
    int in[5], want[5];
  } rows[] = {
      {"3, 3, 5 gives 3", true, {3, 3, 5, 0, 0}, {3, 3, 3, 0, 0}},
      {"3, 3, 5 beside a face on 5 alone: 5 settled", true, {3, 3, 5, 5, 5}, {3, 3, 5, 5, 5}},
      {"three bones: the first vertex's", true, {1, 2, 4, 0, 0}, {1, 1, 1, 0, 0}},
      {"unbound corners take the last bound one", true, {6666, 4, 6666, 0, 0}, {4, 4, 4, 0, 0}},
      {"nothing valid: bone 0", true, {6666, 6666, 60000, 0, 0}, {0, 0, 0, 0, 0}},
      {"settled: 2, 2, 7 keeps the 7 an earlier face set", true, {7, 7, 1, 2, 2}, {7, 7, 7, 2, 2}},
      {"spike form: 2, 2, 7 binds all three to 2", false, {7, 7, 1, 2, 2}, {7, 7, 2, 2, 2}},
  };
  for (const Row& r : rows) {
    CObject3D o;
    o.Init(5, 2);
    o.Faces[0].Init(0, 1, 2);
    o.Faces[1].Init(3, 4, 2);
    o.SetFaces();
    for (int v = 0; v < 5; ++v) SetBoneIndex(o.Vertices[v], 0, (unsigned short)r.in[v]);
    NodalHarmonise(&o, 8, r.settled);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(BoneIndex(o.Vertices[v], 0), r.want[v]) << r.name << " vertex " << v;
    o.Free();
  }
}
