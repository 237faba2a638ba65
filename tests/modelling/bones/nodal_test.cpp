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
#include "modelling/bones/voxelaffect.h"
#include "modelling/objecttags.h"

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

// The trunk generator as written (depth up to 15), with the marker probe:
// rings by a scan per ring, the growth recursive and bound by a scan of all
// faces, the harmonisation with its settled flags. Its nodes go to nodes.
struct NlRun {
  CObject3D* o;
  CObject3D* marker;
  int D;
  MarkerMarks m;
  std::vector<float> ring;
  std::vector<unsigned char> growth;
  std::vector<CNode*> nodes;

  CNode* Node(CNode* parent, int flag, CVector pivot) {
    if (nodes.size() >= 256 || (parent && parent->NbChilds >= 128)) return nullptr;
    CNode* n = new CNode(parent, (int)nodes.size());
    n->Pivot = pivot;
    n->Flag = flag;
    if (parent) parent->Childs[parent->NbChilds++] = n;
    nodes.push_back(n);
    return n;
  }
  void Seuil(int j, float f) {
    if (growth[j]) return;
    growth[j] = 1;
    const CFace& F = o->Faces[j];
    for (int q : {F.f01, F.f12, F.f20})
      if (q >= 0 && ring[q] > f) Seuil(q, ring[q]);
  }
  void Grow(int k, int from, int to) {
    growth.assign(o->nFaces, 0);
    for (int j = 0; j < o->nFaces; ++j)
      if (o->Faces[j].tag == k + 1) Seuil(j, ring[j]);
    for (int j = 0; j < o->nFaces; ++j)
      if (growth[j])
        for (int v : {o->Faces[j].v0, o->Faces[j].v1, o->Faces[j].v2})
          if (BoneIndex(o->Vertices[v], 0) == from) SetBoneIndex(o->Vertices[v], 0, (unsigned short)to);
  }
  static CVector Dir(CVector c, const CNode* n) {
    CVector v = c - n->Pivot;
    v.Normalise();
    return v;
  }
  void Tree(int level, CNode* parent, CVector P, float r, CVector g, int x) {
    parent->NbChilds = 0;
    if (level >= D) return;
    const float t = -0.1f;
    CVector c[128];
    float s[128];
    P = IntersectMarkerFacesRelax(P, g, r, marker, o, m);
    int n = GetSelectedGroupNodes(marker, o, c, s, m);
    if (n == x)
      while (n == 2 && (Dir(c[0], parent).dot(g) > t || Dir(c[1], parent).dot(g) > t)) {
        parent->NbChilds = 0;
        const int k = Dir(c[0], parent).dot(g) > t ? 0 : 1;
        CNode* N = Node(parent, level, c[k]);
        if (!N) break;
        Grow(k, parent->Id, N->Id);
        g = Dir(c[k], parent);
        parent = N;
        P = IntersectMarkerFacesRelax(c[k], g, r, marker, o, m);
        n = GetSelectedGroupNodes(marker, o, c, s, m);
      }
    parent->NbChilds = 0;
    ++level;
    CNode* branch[128] = {};
    int made = 0;
    for (int k = 0; k < n; ++k)
      if (Dir(c[k], parent).dot(g) > t && made < 32) {
        branch[k] = Node(parent, level, c[k]);
        if (!branch[k]) break;
        ++made;
        Grow(k, parent->Id, branch[k]->Id);
      }
    for (int j = 0; j < o->nFaces; ++j) m.Hit[j] = 0;
    for (int k = 0; k < n; ++k)
      if (branch[k]) Tree(level, branch[k], c[k], s[k] * 0.6f * r, Dir(c[k], parent), -1);
  }
  void Run() {
    const int nf = o->nFaces;
    CVertex* V = o->Vertices;
    o->SetF012Near();
    for (int i = 0; i < o->nVertices; ++i) {
      const unsigned short b[4] = {6666, 0, 0, 0};
      SetBoneIndices(V[i], b);
      V[i].Diffuse.Init(1, 0, 0, 0);
    }
    for (int i = 0; i < nf; ++i) o->Faces[i].tag = 0;
    for (int i = 0; i < nf; ++i)
      if (o->Faces[i].tag2) TagCloseToClose(o, i, 1);
    m.Prepare(o);
    for (int i = 0; i < nf; ++i) {
      CFace& f = o->Faces[i];
      m.Connected[i] = (unsigned char)f.tag;
      f.tag = f.tag2;
      if (m.Connected[i])
        for (int v : {f.v0, f.v1, f.v2}) SetBoneIndex(V[v], 0, 0);
    }
    int E = 0;
    for (int L = 1;; ++L) {
      bool gave = false;
      for (int i = 0; i < nf; ++i)
        if (o->Faces[i].tag == L)
          for (int q : {o->Faces[i].f01, o->Faces[i].f12, o->Faces[i].f20})
            if (q >= 0 && o->Faces[q].tag == 0) o->Faces[q].tag = L + 1, gave = true;
      if (!gave) {
        E = L + 1;
        break;
      }
    }
    ring.resize(nf);
    for (int i = 0; i < nf; ++i) ring[i] = (float)o->Faces[i].tag / (float)(E + 1);
    CVector C{0, 0, 0};
    int count = 0;
    for (int i = 0; i < nf; ++i) {
      CFace& f = o->Faces[i];
      f.tag = 0;
      if (!f.tag2) continue;
      C += (V[f.v0].Stok + V[f.v1].Stok + V[f.v2].Stok) / 3.0f;
      ++count;
    }
    C = C / (float)count;
    float R = 0;
    for (int i = 0; i < nf; ++i)
      if (o->Faces[i].tag2)
        for (int v : {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2}) R = fmaxf(R, (V[v].Stok - C).Norme());
    for (int i = 0; i < nf; ++i) o->Faces[i].tag2 = 0;
    marker = NodalMarker(16);
    CNode* root = Node(nullptr, 0, C);
    CVector g = o->Center() - C;
    g.Normalise();
    Tree(0, root, C, 1.4f * R, g, 2);
    DeleteObject(marker);
    const int n = (int)nodes.size();
    for (int i = 0; i < nf; ++i) {
      CFace& f = o->Faces[i];
      f.tag = BoneIndex(V[f.v0], 0) != 6666 && BoneIndex(V[f.v1], 0) != 6666 && BoneIndex(V[f.v2], 0) != 6666;
    }
    start_percent = 0.6f;
    length_percent = 0.2f;
    nRNT_Nodes = n;
    AffectCloseVoxel(o);
    nRNT_Nodes = 0;
    for (int i = 0; i < o->nVertices; ++i) V[i].tag = 0;
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o->Faces[i];
      const int x0 = BoneIndex(V[f.v0], 0), x1 = BoneIndex(V[f.v1], 0), x2 = BoneIndex(V[f.v2], 0);
      if (x0 < n && x0 == x1 && x1 == x2) V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 1;
    }
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o->Faces[i];
      const int x0 = BoneIndex(V[f.v0], 0), x1 = BoneIndex(V[f.v1], 0), x2 = BoneIndex(V[f.v2], 0);
      int mb;
      if (x0 < n && x1 < n && x2 < n) {
        if (x0 == x1 && x1 == x2) continue;
        mb = x0 == x2 ? x2 : x1 == x2 ? x2 : x0 == x1 ? x1 : x0;
      } else {
        mb = x2 < n ? x2 : x1 < n ? x1 : x0 < n ? x0 : 0;
      }
      for (int v : {f.v0, f.v1, f.v2}) {
        if (V[v].tag == 0) SetBoneIndex(V[v], 0, (unsigned short)mb);
        V[v].tag = 1;
      }
    }
  }
};

// A trunk of `around` segments rising along y whose top ring splits in two
// halves sharing a chord, each a tube of its own, `splits` times.
struct NlBranching {
  std::vector<CVector> points;
  std::vector<int> faces;
  int levels;
  void Tube(std::vector<int> ring, CVector dir, int splits) {
    for (int l = 0; l < levels; ++l) {
      std::vector<int> next;
      for (int v : ring) {
        next.push_back((int)points.size());
        points.push_back(points[v] + dir * 0.1f);
      }
      const int n = (int)ring.size();
      for (int k = 0; k < n; ++k) {
        const int a = ring[k], b = ring[(k + 1) % n], a2 = next[k], b2 = next[(k + 1) % n];
        faces.insert(faces.end(), {a, b, a2, b, b2, a2});
      }
      ring = next;
    }
    if (splits == 0 || ring.size() < 6) return;
    CVector top{0, 0, 0};
    for (int v : ring) top += points[v];
    top = top / (float)ring.size();
    const int n = (int)ring.size(), h = n / 2;
    std::vector<int> A(ring.begin(), ring.begin() + h + 1), B(ring.begin() + h, ring.end());
    B.push_back(ring[0]);
    for (const std::vector<int>* half : {&A, &B}) {
      CVector mid{0, 0, 0};
      for (int v : *half) mid += points[v];
      CVector side = mid / (float)half->size() - top;
      side.Normalise();
      CVector d = dir + side * 0.8f;
      d.Normalise();
      Tube(*half, d, splits - 1);
    }
  }
  CObject3D* Make(int around, int splits) {
    std::vector<int> ring;
    for (int k = 0; k < around; ++k) {
      const float a = 6.2831853f * k / around;
      ring.push_back((int)points.size());
      points.push_back(CVector{cosf(a), 0, sinf(a)});
    }
    Tube(ring, CVector{0, 1, 0}, splits);
    CObject3D* o = new CObject3D;
    o->Init((int)points.size(), (int)faces.size() / 3);
    for (size_t i = 0; i < points.size(); ++i) o->Vertices[i].Stok = points[i];
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].Init(faces[3 * f], faces[3 * f + 1], faces[3 * f + 2]);
    o->SetFaces();
    for (int f = 0; f < 2 * around; ++f) o->Faces[f].tag2 = 1;
    return o;
  }
};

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
  static int Bone(const CObject3D* x, int v) { return BoneIndex(x->Vertices[v], 0); }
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

TEST_F(NodalTree, SameTreeAsTheGeneratorWrittenStepByStep) {
  struct Row {
    const char* name;
    bool tube;
    int depth;
  } rows[] = {
      {"branching body, depth 2", false, 2}, {"branching body, depth 4", false, 4}, {"lying tube, depth 2", true, 2}};
  for (const Row& r : rows) {
    CObject3D* a = r.tube ? NtTube(false) : NlBranching{{}, {}, 10}.Make(16, 3);
    if (r.tube)
      for (int f = 0; f < 64; ++f) a->Faces[f].tag2 = 1;
    CObject3D* b = a->Duplicate2();
    NlRun lit{b, nullptr, r.depth, {}, {}, {}, {}};
    lit.Run();
    const int n = NodalTreeFromFaces(a, r.depth);
    ASSERT_EQ(n, (int)lit.nodes.size()) << r.name;
    EXPECT_GT(n, 3) << r.name;
    for (int k = 0; k < n; ++k) {
      const CNode *x = RNT_Nodes[k], *y = lit.nodes[k];
      EXPECT_EQ(x->Pivot.x, y->Pivot.x) << r.name << k;
      EXPECT_EQ(x->Pivot.y, y->Pivot.y) << r.name << k;
      EXPECT_EQ(x->Pivot.z, y->Pivot.z) << r.name << k;
      EXPECT_EQ(x->Flag, y->Flag) << r.name << k;
      EXPECT_EQ(x->NbChilds, y->NbChilds) << r.name << k;
      EXPECT_EQ(x->Prev ? x->Prev->Id : -1, y->Prev ? y->Prev->Id : -1) << r.name << k;
    }
    for (int v = 0; v < a->nVertices; ++v) EXPECT_EQ(Bone(a, v), BoneIndex(b->Vertices[v], 0)) << r.name << v;
    for (int f = 0; f < a->nFaces; ++f) EXPECT_EQ(a->Faces[f].tag, b->Faces[f].tag) << r.name << f;
    for (CNode* x : lit.nodes) delete x;
    for (int k = 0; k < nRNT_Nodes; ++k) delete RNT_Nodes[k];
    nRNT_Nodes = 0;
    DeleteObject(a);
    DeleteObject(b);
  }
}
