// The spike generator on a strip of faces along x with a scripted probe: the
// spike growth's two stops (ring fraction and plane), a vertex reached by two
// spikes, the tips and their limit.
#include "modelling/bones/spikes.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/skinnodes.h"
#include "modelling/bones/voxelaffect.h"

namespace spikes_test {

struct SpOpening {
  CVector centre;
  float size;
  float xmin, xmax;  // faces whose centroid x lies here carry the opening's number
};

std::vector<std::vector<SpOpening>> spScript;
std::vector<CVector> spPoints;
std::vector<float> spRadii;

CVector SpRelax(CVector p, CVector, float r, CObject3D*, CObject3D*, MarkerMarks&) {
  spPoints.push_back(p);
  spRadii.push_back(r);
  return p;
}

int SpGroups(CObject3D*, CObject3D* mesh, CVector* c, float* s, MarkerMarks&) {
  const size_t call = spPoints.size() - 1;
  const std::vector<SpOpening> answer = call < spScript.size() ? spScript[call] : std::vector<SpOpening>{};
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

const NodalProbe spProbe{SpRelax, SpGroups};

// Columns 0 .. n - 1 of two triangles along x, z from 0 to 1; column `base`
// selected.
CObject3D* SpStrip(int n, int base) {
  CObject3D* o = new CObject3D;
  o->Init(2 * (n + 1), 2 * n);
  for (int i = 0; i <= n; ++i) {
    o->Vertices[2 * i].Stok.Init((float)i, 0, 0);
    o->Vertices[2 * i + 1].Stok.Init((float)i, 0, 1);
  }
  for (int i = 0; i < n; ++i) {
    o->Faces[2 * i].Init(2 * i, 2 * i + 1, 2 * i + 2);
    o->Faces[2 * i + 1].Init(2 * i + 1, 2 * i + 3, 2 * i + 2);
  }
  o->SetFaces();
  o->Faces[2 * base].tag2 = o->Faces[2 * base + 1].tag2 = 1;
  return o;
}

// The spikes around a root at the base centre, without the affectation.
int SpGrow(CObject3D* o, int depth, float radius) {
  NodalWork w;
  w.probe = spProbe;
  w.depth = depth;
  NodalPrepare(o, w);
  nRNT_Nodes = 0;
  CNode* root = NodalNewNode(nullptr, 0, w.Base);
  RecursNodalSpike(w, 0, depth, root, w.Base, radius);
  return nRNT_Nodes;
}

// The spike generator's growth as written, with the marker probe, after the
// shared preparation: recursive growths bound by a scan of all faces, the
// harmonisation without settled vertices. Its nodes go to nodes.
struct SlRun {
  NodalWork w;
  int D = 1;
  std::vector<CNode*> nodes;
  std::vector<unsigned char> growth;

  CNode* Node(CNode* parent, int flag, CVector pivot) {
    if (nodes.size() >= 256 || (parent && parent->NbChilds >= 128)) return nullptr;
    CNode* n = new CNode(parent, (int)nodes.size());
    n->Pivot = pivot;
    n->Flag = flag;
    if (parent) parent->Childs[parent->NbChilds++] = n;
    nodes.push_back(n);
    return n;
  }
  static CVector Dir(CVector c, const CNode* n) {
    CVector v = c - n->Pivot;
    v.Normalise();
    return v;
  }
  void SpikeSeuil(int j, float f, CVector v, float d, float r) {
    if (growth[j]) return;
    growth[j] = 1;
    const CFace& F = w.mesh->Faces[j];
    for (int q : {F.f01, F.f12, F.f20}) {
      if (q < 0 || w.Ring[q] < f) continue;
      const CFace& Q = w.mesh->Faces[q];
      bool beyond = false;
      for (int p : {Q.v0, Q.v1, Q.v2}) beyond = beyond || v.dot(w.mesh->Vertices[p].Stok) + d > 0.1f * r;
      if (beyond) SpikeSeuil(q, f, v, d, r);
    }
  }
  void Seuil(int j, float f) {
    if (growth[j]) return;
    growth[j] = 1;
    const CFace& F = w.mesh->Faces[j];
    for (int q : {F.f01, F.f12, F.f20})
      if (q >= 0 && w.Ring[q] > f) Seuil(q, w.Ring[q]);
  }
  void Bind(int to) {
    CObject3D* o = w.mesh;
    for (int j = 0; j < o->nFaces; ++j)
      if (growth[j])
        for (int v : {o->Faces[j].v0, o->Faces[j].v1, o->Faces[j].v2})
          SetBoneIndex(o->Vertices[v], 0, (unsigned short)to);
  }
  void ClearHits() {
    for (auto& h : w.marks.Hit) h = 0;
  }
  void Tip(int level, CNode* S, CVector P, float r, CVector g) {
    S->NbChilds = 0;
    CVector c[128];
    float s[128];
    P = IntersectMarkerFacesRelax(P, g, r, w.marker, w.mesh, w.marks);
    const int n = GetSelectedGroupNodes(w.marker, w.mesh, c, s, w.marks);
    for (int k = 0; k < n; ++k)
      if (Dir(c[k], S).dot(g) > 0.75f) {
        CNode* N = Node(S, level, c[k]);
        if (N) {
          growth.assign(w.mesh->nFaces, 0);
          for (int j = 0; j < w.mesh->nFaces; ++j)
            if (w.mesh->Faces[j].tag == k + 1) Seuil(j, w.Ring[j]);
          Bind(N->Id);
        }
        break;
      }
    ClearHits();
  }
  void Spikes(CNode* root, CVector P, float r) {
    root->NbChilds = 0;
    CVector c[128];
    float s[128];
    P = IntersectMarkerFacesRelax(P, CVector{0, -1, 0}, r, w.marker, w.mesh, w.marks);
    const int n = GetSelectedGroupNodes(w.marker, w.mesh, c, s, w.marks);
    ClearHits();
    CNode* spike[128] = {};
    for (int k = 0; k < n; ++k) {
      const CVector v = Dir(c[k], root);
      spike[k] = Node(root, 1, c[k]);
      if (!spike[k]) break;
      growth.assign(w.mesh->nFaces, 0);
      for (int j = 0; j < w.mesh->nFaces; ++j)
        if (w.mesh->Faces[j].tag == k + 1) SpikeSeuil(j, w.Ring[j], v, -c[k].dot(v), r);
      Bind(spike[k]->Id);
    }
    ClearHits();
    if (D >= 2)
      for (int k = 0; k < n && k < 32; ++k)
        if (spike[k]) Tip(1, spike[k], c[k], s[k] * 3.0f * r, Dir(c[k], root));
  }
  void Run(CObject3D* o) {
    w.depth = D;
    NodalPrepare(o, w);
    w.marker = NodalMarker(24);
    CNode* root = Node(nullptr, 0, w.Base);
    Spikes(root, w.Base, 0.55f * w.BaseRadius);
    DeleteObject(w.marker);
    const int n = (int)nodes.size();
    CVertex* V = o->Vertices;
    for (int i = 0; i < o->nFaces; ++i) {
      CFace& f = o->Faces[i];
      f.tag = BoneIndex(V[f.v0], 0) != 6666 && BoneIndex(V[f.v1], 0) != 6666 && BoneIndex(V[f.v2], 0) != 6666;
    }
    start_percent = 0.6f;
    length_percent = 0.2f;
    nRNT_Nodes = n;
    AffectCloseVoxel(o);
    nRNT_Nodes = 0;
    for (int i = 0; i < o->nFaces; ++i) {
      const CFace& f = o->Faces[i];
      const int x0 = BoneIndex(V[f.v0], 0), x1 = BoneIndex(V[f.v1], 0), x2 = BoneIndex(V[f.v2], 0);
      int mb;
      if (x0 < n && x1 < n && x2 < n) {
        if (x0 == x1 && x1 == x2) continue;
        mb = x0 == x2 ? x2 : x1 == x2 ? x2 : x0 == x1 ? x1 : x0;
      } else {
        mb = x2 < n ? x2 : x1 < n ? x1 : x0 < n ? x0 : 0;
      }
      for (int v : {f.v0, f.v1, f.v2}) SetBoneIndex(V[v], 0, (unsigned short)mb);
    }
  }
};

// A tube of radius 1 along x from 0 to 6 (32 segments, columns 0.2 long),
// the faces of columns first to last selected; upright: along y instead.
CObject3D* SpTube(int first, int last, bool upright) {
  const int seg = 32, col = 30;
  CObject3D* o = new CObject3D;
  o->Init(seg * (col + 1), 2 * seg * col);
  for (int i = 0; i <= col; ++i)
    for (int k = 0; k < seg; ++k) {
      const float a = 6.2831853f * k / seg;
      if (upright)
        o->Vertices[i * seg + k].Stok.Init(cosf(a), 0.2f * i, sinf(a));
      else
        o->Vertices[i * seg + k].Stok.Init(0.2f * i, cosf(a), sinf(a));
    }
  for (int i = 0; i < col; ++i)
    for (int k = 0; k < seg; ++k) {
      const int a = i * seg + k, b = i * seg + (k + 1) % seg;
      o->Faces[2 * (i * seg + k)].Init(a, b, a + seg);
      o->Faces[2 * (i * seg + k) + 1].Init(b, b + seg, a + seg);
    }
  o->SetFaces();
  for (int f = 2 * seg * first; f < 2 * seg * (last + 1); ++f) o->Faces[f].tag2 = 1;
  return o;
}

class SpikeTree : public ::testing::Test {
 protected:
  CObject3D* o = nullptr;
  void SetUp() override {
    spScript.clear();
    spPoints.clear();
    spRadii.clear();
  }
  void TearDown() override {
    for (int k = 0; k < nRNT_Nodes; ++k) delete RNT_Nodes[k];
    nRNT_Nodes = 0;
    if (o) DeleteObject(o);
    o = nullptr;
  }
};

}  // namespace spikes_test

using namespace spikes_test;

TEST_F(SpikeTree, GrowthStopsBelowTheStartRingAndBehindThePlane) {
  // Ring fractions rise along x from column 0; the growth starts in column 4.
  o = SpStrip(10, 0);
  o->SetF012();
  NodalWork w;
  w.mesh = o;
  w.Ring.resize(o->nFaces);
  for (int j = 0; j < o->nFaces; ++j) w.Ring[j] = (float)(j + 1) / 30;
  w.Growth.assign(o->nFaces, 0);
  struct Row {
    const char* name;
    int start;
    float plane;  // x of the opening's plane (normal +x)
    float radius;
    int strict;
    int first;  // faces first .. 19 are marked
    int last;
  } rows[] = {
      {"no plane test: every face from the start's ring on", 8, 0, 1, 0, 8, 19},
      {"faces past the plane", 12, 6, 1, 1, 12, 19},
      {"a face behind the plane stops it: the start face only", 8, 6, 1, 1, 8, 8},
      {"corners 0.05 past the plane, margin 0.1: the start face only", 12, 6.95f, 1, 1, 12, 12},
      {"corners 0.05 past the plane, margin 0.04", 12, 6.95f, 0.4f, 1, 12, 19},
  };
  for (const Row& r : rows) {
    NodalClearGrowth(w);
    recursFacesSpikeSeuil(w, r.start, w.Ring[r.start], CVector{1, 0, 0}, -r.plane, r.radius, r.strict);
    for (int j = 0; j < o->nFaces; ++j) EXPECT_EQ(w.Growth[j], j >= r.first && j <= r.last ? 1 : 0) << r.name << j;
  }
  // A face of equal ring fraction is entered, a smaller one is not.
  w.Ring[9] = w.Ring[8];
  w.Ring[7] = w.Ring[8] - 0.001f;
  NodalClearGrowth(w);
  recursFacesSpikeSeuil(w, 8, w.Ring[8], CVector{1, 0, 0}, 0, 1, 0);
  EXPECT_EQ(w.Growth[9], 1);
  EXPECT_EQ(w.Growth[7], 0);
}

TEST_F(SpikeTree, VertexOfTwoSpikesEndsOnTheLaterOne) {
  o = SpStrip(10, 0);
  NodalWork w;
  w.probe = spProbe;
  w.depth = 1;
  NodalPrepare(o, w);
  // Spike 1 from column 5 on, spike 2 from column 6 on: both reach x >= 7.
  spScript = {{{{5.5f, 0, 0.5f}, 1, 5, 6}, {{6.5f, 0, 0.5f}, 1, 6, 7}}};
  nRNT_Nodes = 0;
  CNode* root = NodalNewNode(nullptr, 0, w.Base);
  RecursNodalSpike(w, 0, 1, root, w.Base, 1.0f);
  ASSERT_EQ(nRNT_Nodes, 3);
  EXPECT_EQ(root->NbChilds, 2);
  EXPECT_EQ(RNT_Nodes[1]->Flag, 1);
  EXPECT_EQ(RNT_Nodes[2]->Flag, 1);
  for (int v = 0; v < o->nVertices; ++v) {
    const float x = o->Vertices[v].Stok.x;
    EXPECT_EQ(BoneIndex(o->Vertices[v], 0), x >= 6 ? 2 : (x >= 5 ? 1 : 0)) << v;
  }
  EXPECT_EQ(spRadii[0], 1.0f);
}

TEST_F(SpikeTree, TipsForTheFirstThirtyTwoSpikes) {
  struct Row {
    const char* name;
    int spikes;
    int depth;
    size_t probes;
    int nodes;
  } rows[] = {
      {"depth 1: no tips", 3, 1, 1, 4},
      {"depth 2: one tip probe a spike", 3, 2, 4, 4},
      {"forty spikes: tips for 32", 40, 2, 33, 41},
      {"a full table of 128 openings: 128 spikes", 128, 1, 1, 129},
  };
  for (const Row& r : rows) {
    SetUp();
    o = SpStrip(10, 5);
    std::vector<SpOpening> around;
    for (int k = 0; k < r.spikes; ++k)
      around.push_back({{5.5f + cosf(k * 0.3f), 0, 0.5f + sinf(k * 0.3f)}, 0.5f, 0, 0});
    spScript = {around};
    EXPECT_EQ(SpGrow(o, r.depth, 0.5f), r.nodes) << r.name;
    EXPECT_EQ(spPoints.size(), r.probes) << r.name;
    EXPECT_EQ(RNT_Nodes[0]->NbChilds, r.spikes) << r.name;
    if (r.depth == 2) {
      EXPECT_EQ(spRadii[1], 0.5f * 3.0f * 0.5f) << r.name;
    }
    TearDown();
  }
}

TEST_F(SpikeTree, TipIsTheFirstOpeningWithinTheCosine) {
  o = SpStrip(10, 0);
  // One spike along +x from the root at (0.5, 0, 0.5); its probe finds an
  // opening aside (cosine 0.6) and two within 0.75.
  spScript = {{{{3.5f, 0, 0.5f}, 1, 3, 4}},
              {{{3.5f + 0.6f, 0, 0.5f + 0.8f}, 1, 0, 0}, {{5.5f, 0, 0.5f}, 1, 5, 6}, {{6.5f, 0, 0.5f}, 1, 6, 7}}};
  EXPECT_EQ(SpGrow(o, 2, 0.5f), 3);
  CNode* spike = RNT_Nodes[1];
  ASSERT_EQ(spike->NbChilds, 1);
  EXPECT_EQ(spike->Childs[0]->Pivot.x, 5.5f);
  EXPECT_EQ(spike->Childs[0]->Flag, 1);
  // The spike took the faces from x = 3 on, the tip those from x = 5 on.
  for (int v = 0; v < o->nVertices; ++v) {
    const float x = o->Vertices[v].Stok.x;
    EXPECT_EQ(BoneIndex(o->Vertices[v], 0), x >= 5 ? 2 : (x >= 3 ? 1 : 0)) << v;
  }
}

TEST_F(SpikeTree, SameTreeAsTheSpikesWrittenStepByStep) {
  struct Row {
    const char* name;
    int first, last;
    bool upright;
    int depth;
  } rows[] = {{"lying tube, middle selected, depth 1", 5, 24, false, 1},
              {"lying tube, middle selected, depth 2", 5, 24, false, 2},
              {"upright tube, middle selected, depth 2", 5, 24, true, 2},
              {"upright tube, lower half selected, depth 2", 0, 14, true, 2}};
  for (const Row& r : rows) {
    CObject3D* a = o = SpTube(r.first, r.last, r.upright);
    CObject3D* b = a->Duplicate2();
    SlRun lit;
    lit.D = r.depth;
    lit.Run(b);
    const int n = NodalSpikeFromFaces(a, r.depth);
    ASSERT_EQ(n, (int)lit.nodes.size()) << r.name;
    EXPECT_GT(n, 1) << r.name;
    for (int k = 0; k < n; ++k) {
      const CNode *x = RNT_Nodes[k], *y = lit.nodes[k];
      EXPECT_EQ(x->Pivot.x, y->Pivot.x) << r.name << k;
      EXPECT_EQ(x->Pivot.y, y->Pivot.y) << r.name << k;
      EXPECT_EQ(x->Pivot.z, y->Pivot.z) << r.name << k;
      EXPECT_EQ(x->Flag, y->Flag) << r.name << k;
      EXPECT_EQ(x->NbChilds, y->NbChilds) << r.name << k;
      EXPECT_EQ(x->Prev ? x->Prev->Id : -1, y->Prev ? y->Prev->Id : -1) << r.name << k;
    }
    for (int v = 0; v < a->nVertices; ++v)
      EXPECT_EQ(BoneIndex(a->Vertices[v], 0), BoneIndex(b->Vertices[v], 0)) << r.name << v;
    for (CNode* x : lit.nodes) delete x;
    TearDown();
    DeleteObject(b);
  }
}
