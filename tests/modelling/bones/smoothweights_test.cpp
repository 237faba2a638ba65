// Weight smoothing: the linked-vertex table, the mesh smoothing across bone
// regions and the joint falloffs of trees and temporary nodes.
#include "modelling/bones/smoothweights.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "fixture.h"
#include "mesh_helpers.h"

namespace smoothweights_test {

struct Bind {
  unsigned short i0, i1;
  float w0, w1;
};

void SetBind(CVertex& v, Bind b) {
  const unsigned short id[4] = {b.i0, b.i1, 7, 8};
  SetBoneIndices(v, id);
  v.Diffuse.Init(b.w0, b.w1, 0.3f, 0.4f);
}

// Each face its own vertices (positions from p, mapping from m when given).
void MakeFaces(CObject3D& o, const std::vector<CVector>& p, const std::vector<int>& corners,
               const std::vector<CVector2>* m = nullptr) {
  const int nv = (int)p.size(), nf = (int)corners.size() / 3;
  o.Init(nv, nf);
  for (int i = 0; i < nv; ++i) {
    o.Vertices[i].Stok = p[i];
    if (m) o.Vertices[i].Map = (*m)[i];
  }
  for (int f = 0; f < nf; ++f) o.Faces[f].Init(corners[3 * f], corners[3 * f + 1], corners[3 * f + 2]);
  o.SetFaces();
  o.CalculateNormals(-1);
}

// The vertex of o at p; -1 when none.
int At(const CObject3D& o, CVector p) {
  for (int i = 0; i < o.nVertices; ++i)
    if ((o.Vertices[i].Stok - p).Norme() < 1e-6f) return i;
  return -1;
}

void ExpectBind(const CVertex& v, Bind b, const char* what) {
  EXPECT_EQ(BoneIndex(v, 0), b.i0) << what;
  EXPECT_EQ(BoneIndex(v, 1), b.i1) << what;
  EXPECT_FLOAT_EQ(BoneWeight(v, 0), b.w0) << what;
  EXPECT_FLOAT_EQ(BoneWeight(v, 1), b.w1) << what;
}

// Two triangles a b c and c b d over the unit square of z = 0.
const CVector kA{0, 0, 0}, kB{1, 0, 0}, kC{0, 1, 0}, kD{1, 1, 0};

void TwoTriangles(CObject3D& o, Bind a, Bind b, Bind c, Bind d) {
  MakeFaces(o, {kA, kB, kC, kD}, {0, 1, 2, 2, 1, 3});
  SetBind(o.Vertices[0], a);
  SetBind(o.Vertices[1], b);
  SetBind(o.Vertices[2], c);
  SetBind(o.Vertices[3], d);
}

struct Chain {
  CTree tree;
  CNode* bone[3];
  // root 0 at the origin, A 1 at (0, 2, 0), B 2 at (0, 4, 0).
  Chain() {
    for (int i = 0; i < 3; ++i) {
      bone[i] = new CNode(i ? bone[i - 1] : nullptr, i);
      bone[i]->Pivot = CVector{0, 2.0f * i, 0};
      if (i) bone[i - 1]->Add(bone[i]);
    }
    tree.Root = bone[0];
    tree.GrowMatrices(3);
  }
  ~Chain() {
    tree.Free();
    tree.FreeMatrices();
  }
};

}  // namespace smoothweights_test

using namespace smoothweights_test;

TEST(WeightSmoothing, FalloffsMatchTheNumpyTranscription) {
  // tests/fixtures/make_bone_weights.py: a case line, then its vertex lines.
  std::ifstream in(FixturePath("bones/weights_falloff.txt"));
  ASSERT_TRUE(in.good());
  std::string line, kind, mode, word;
  CNode bone(nullptr, 0), other(nullptr, 0), child(nullptr, 0), p(nullptr, 2), c(nullptr, 6);
  bone.NbChilds = 1;
  bone.Childs[0] = &child;
  CNode *parent = nullptr, *kid = nullptr;
  int rows = 0, changed = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> kind;
    if (kind == "falloff") {
      s >> bone.Id >> bone.Pivot.x >> bone.Pivot.y >> bone.Pivot.z >> word >> child.Pivot.x >> child.Pivot.y >>
          child.Pivot.z >> word >> other.Id;
      mode = "falloff";
      continue;
    }
    if (kind == "more") {
      s >> mode >> bone.Id >> bone.Pivot.x >> bone.Pivot.y >> bone.Pivot.z >> word >> p.Pivot.x >> p.Pivot.y >>
          p.Pivot.z >> word >> c.Pivot.x >> c.Pivot.y >> c.Pivot.z;
      parent = mode == "child" ? nullptr : &p;
      kid = mode == "parent" ? nullptr : &c;
      continue;
    }
    Obj o;
    o.Init(1, 0);
    CVertex& v = o.Vertices[0];
    s >> v.Stok.x >> v.Stok.y >> v.Stok.z >> v.tag;
    if (mode == "falloff") {
      Bind b, e;
      s >> b.i0 >> b.i1 >> b.w0 >> b.w1 >> word >> e.i1 >> e.w0 >> e.w1;
      e.i0 = b.i0;
      SetBind(v, b);
      CalcWeights(&o, &bone, &other);
      // Bit for bit: the same float32 operations in the same order.
      EXPECT_EQ(BoneIndex(v, 0), e.i0) << line;
      EXPECT_EQ(BoneIndex(v, 1), e.i1) << line;
      EXPECT_EQ(BoneWeight(v, 0), e.w0) << line;
      EXPECT_EQ(BoneWeight(v, 1), e.w1) << line;
      changed += e.i1 != b.i1;
    } else {
      unsigned short i0, ei[4];
      float ew[4];
      s >> i0 >> word >> ei[0] >> ei[1] >> ei[2] >> ei[3] >> ew[0] >> ew[1] >> ew[2] >> ew[3];
      const unsigned short id[4] = {i0, 11, 12, 13};
      SetBoneIndices(v, id);
      v.Diffuse.Init(0.2f, 0.3f, 0.4f, 0.1f);
      CalcWeightsMore(&o, &bone, parent, kid);
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(BoneIndex(v, k), ei[k]) << line;
        EXPECT_EQ(BoneWeight(v, k), ew[k]) << line;
      }
      changed += ew[1] != 0.3f && ew[1] != 0.0f;
    }
    ++rows;
  }
  EXPECT_EQ(rows, 3000);
  EXPECT_GT(changed, 500);
}

TEST(WeightSmoothing, KnownFalloffRows) {
  EXPECT_FLOAT_EQ(simpleadapt(0), 0.25f);
  EXPECT_FLOAT_EQ(simpleadapt(1), 1.0f);
  EXPECT_FLOAT_EQ(simpleadapt(0.5f), 0.90625f);
  Chain t;
  struct Row {
    const char* name;
    CVector at;
    Bind in, out;
  } rows[] = {
      {"at the joint of its bone", {0, 2, 0}, {1, 9, 1, 0}, {1, 0, 0.25f, 0.75f}},
      {"at the joint, of the parent", {0, 2, 0}, {0, 9, 1, 0}, {0, 1, 0.25f, 0.75f}},
      {"half the bone away keeps all", {0, 3, 0}, {1, 9, 1, 0}, {1, 9, 1, 0}},
      {"of another bone", {0, 2, 0}, {2, 9, 1, 0}, {2, 9, 1, 0}},
  };
  for (const Row& r : rows) {
    Obj o;
    o.Init(1, 0);
    o.Vertices[0].Stok = r.at;
    o.Vertices[0].tag = 1;
    SetBind(o.Vertices[0], r.in);
    CalcWeights(&o, t.bone[1], t.bone[0]);
    ExpectBind(o.Vertices[0], r.out, r.name);
  }
  // A bone whose child sits on its pivot reaches no vertex.
  CNode flat(nullptr, 4), tip(nullptr, 5);
  flat.Add(&tip);
  Obj o;
  o.Init(1, 0);
  o.Vertices[0].tag = 1;
  SetBind(o.Vertices[0], {4, 9, 1, 0});
  CalcWeights(&o, &flat, t.bone[0]);
  ExpectBind(o.Vertices[0], {4, 9, 1, 0}, "zero length");
  // Outside both spheres of the spreading: everything on the bone.
  o.Vertices[0].Stok = CVector{50, 0, 0};
  SetBind(o.Vertices[0], {1, 9, 0.5f, 0.5f});
  CalcWeightsMore(&o, t.bone[1], t.bone[0], t.bone[2]);
  ExpectBind(o.Vertices[0], {1, 0, 1, 0}, "outside both spheres");
  EXPECT_EQ(BoneIndex(o.Vertices[0], 2), 2);
  EXPECT_EQ(BoneWeight(o.Vertices[0], 2), 0.0f);
}

TEST(WeightSmoothing, LinkedVerticesOfAFanOfFortyFaces) {
  // Forty faces round one centre vertex: 160 entries, past the 96 of a fixed row.
  const int n = 40;
  std::vector<CVector> p{{0, 0, 0}};
  std::vector<int> corners;
  for (int i = 0; i < n; ++i) p.push_back(CVector{cosf(6.2831853f * i / n), sinf(6.2831853f * i / n), 0});
  for (int i = 0; i < n; ++i) corners.insert(corners.end(), {0, 1 + i, 1 + (i + 1) % n});
  Obj o;
  MakeFaces(o, p, corners);
  ASSERT_EQ(InitLinkedVertices(&o), 1);
  ASSERT_EQ(LinkedVerticesCount(0), 4 * n);
  std::vector<int> got(4 * n);
  int count = 0;
  EXPECT_EQ(GetListLinkedVertices(&o, 0, got.data(), &count, 4 * n), 4 * n);
  EXPECT_EQ(count, 4 * n);
  // Face i gives the centre its own corners r(i), r(i + 1), then the far
  // corners across its two edges at the centre, r(i - 1) and r(i + 2).
  auto r = [n](int i) { return 1 + ((i % n) + n) % n; };
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(got[4 * i], r(i)) << i;
    EXPECT_EQ(got[4 * i + 1], r(i + 1)) << i;
    EXPECT_EQ(got[4 * i + 2], r(i - 1)) << i;
    EXPECT_EQ(got[4 * i + 3], r(i + 2)) << i;
  }
  // A rim vertex: two faces, their corners and the far corners across.
  EXPECT_EQ(LinkedVerticesCount(1), 6);
  EXPECT_EQ(GetListLinkedVertices(&o, 0, got.data(), &count, 10), 10);
  EXPECT_EQ(GetListLinkedVertices(&o, o.nVertices, got.data(), &count, 10), 0);
  FreeLinkedVertices();
  EXPECT_EQ(LinkedVerticesCount(0), 0);
}

TEST(WeightSmoothing, MeshSmoothingRows) {
  // One main bone everywhere: only the weld and the mapping split change the
  // arrays; slots 2 and 3 are left.
  struct Split {
    const char* name;
    float otherU;
    int vertices;
  } splits[] = {{"one mapping: welded", 0.0f, 4}, {"two mappings: split again", 0.5f, 5}};
  for (const Split& s : splits) {
    Obj o;
    std::vector<CVector2> m = {{{0}, {0}}, {{1}, {0}}, {{0}, {1}}, {{s.otherU}, {1}}, {{1}, {0}}, {{1}, {1}}};
    MakeFaces(o, {kA, kB, kC, kC, kB, kD}, {0, 1, 2, 3, 4, 5}, &m);
    for (int i = 0; i < 6; ++i) SetBind(o.Vertices[i], {3, 5, 0.5f, 0.2f});
    o.Modified = 0;
    ASSERT_EQ(SmoothWeights(&o), 1) << s.name;
    EXPECT_EQ(o.nVertices, s.vertices) << s.name;
    EXPECT_EQ(o.nFaces, 2) << s.name;
    EXPECT_EQ(o.Modified, 1) << s.name;
    for (int i = 0; i < o.nVertices; ++i) {
      ExpectBind(o.Vertices[i], {3, 3, 1, 0}, s.name);
      EXPECT_EQ(BoneIndex(o.Vertices[i], 2), 7) << s.name;
      EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[i], 3), 0.4f) << s.name;
    }
  }
  // Two triangles of bones 1 and 2 (d alone on bone 2): the corners of the
  // second face carry half and half and name the other bone; a, whose links
  // never meet bone 2, keeps its own.
  struct Row {
    const char* name;
    int faceMode, vertexMode;
    int faceSelected;  // -1 none
    int vertexSelected;
    Bind a, b, c, d;
  } rows[] = {
      {"whole object", -1, -1, -1, -1, {1, 1, 1, 0}, {1, 2, 0.5f, 0.5f}, {1, 2, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}},
      {"vertex d selected", 0, 1, -1, 3,
       {1, 5, 0.7f, 0.2f}, {1, 2, 0.5f, 0.5f}, {1, 2, 0.5f, 0.5f}, {2, 1, 0.5f, 0.5f}},
      {"first face selected", 1, 0, 0, -1, {1, 1, 1, 0}, {1, 2, 1, 0.6f}, {1, 2, 1, 0.6f}, {2, 5, 0.7f, 0.2f}},
  };
  for (const Row& r : rows) {
    Obj o;
    const Bind one{1, 5, 0.7f, 0.2f}, two{2, 5, 0.7f, 0.2f};
    TwoTriangles(o, one, one, one, two);
    if (r.faceSelected >= 0) o.Faces[r.faceSelected].tag2 = 1;
    if (r.vertexSelected >= 0) o.Vertices[r.vertexSelected].tag2 = 1;
    const int done = r.faceMode < 0 ? SmoothWeights(&o) : SmoothWeightsFromSelected(&o, r.faceMode, r.vertexMode);
    ASSERT_EQ(done, 1) << r.name;
    ASSERT_EQ(o.nVertices, 4) << r.name;
    ExpectBind(o.Vertices[At(o, kA)], r.a, r.name);
    ExpectBind(o.Vertices[At(o, kB)], r.b, r.name);
    ExpectBind(o.Vertices[At(o, kC)], r.c, r.name);
    ExpectBind(o.Vertices[At(o, kD)], r.d, r.name);
  }
}

TEST(WeightSmoothing, RefusalsLeaveTheObject) {
  const Bind one{1, 5, 0.7f, 0.2f}, two{2, 5, 0.7f, 0.2f};
  {
    // No selection mode: nothing, not even the weld's reordering.
    Obj o;
    TwoTriangles(o, two, one, one, two);
    o.Vertices[3].tag2 = 1;
    EXPECT_EQ(SmoothWeightsFromSelected(&o, 0, 0), 0);
    ASSERT_EQ(o.nVertices, 4);
    ExpectBind(o.Vertices[0], two, "first vertex");
    EXPECT_EQ(o.Vertices[3].Stok.x, kD.x);
  }
  {
    // A corner outside the vertex array.
    Obj o;
    TwoTriangles(o, one, one, one, two);
    o.Faces[1].v2 = 4;
    EXPECT_EQ(SmoothWeights(&o), 0);
    EXPECT_EQ(SmoothWeightsFromSelected(&o, 0, 1), 0);
    EXPECT_EQ(InitLinkedVertices(&o), 0);
    EXPECT_EQ(LinkedVerticesCount(0), 0);
    EXPECT_EQ(o.nVertices, 4);
    EXPECT_EQ(o.Faces[1].v2, 4);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(BoneWeight(o.Vertices[i], 0), 0.7f);
  }
}

TEST(WeightSmoothing, BoneToolRows) {
  // Three vertices a quarter of A's length below its joint: one of A, one of
  // the root, and one of A whose slot 1 names bone 40, outside the palette of
  // three. The spreading's parent sphere is centred at (0, 1, 0), half the
  // difference of the pivots.
  struct Row {
    const char* name;
    int tool;  // 0 SmoothWeightsBones, 1 SmoothWeightsBonesCalc, 2 SmoothWeightsBonesMore
    int mode;
    Bind joint, parent, foreign;
  } rows[] = {
      {"by bones, whole", 0, 1, {1, 0, 0.90625f, 0.09375f}, {0, 1, 0.90625f, 0.09375f}, {1, 0, 0.90625f, 0.09375f}},
      {"by bones, nothing selected", 0, 0, {1, 2, 1, 0}, {0, 2, 1, 0}, {1, 40, 1, 0}},
      {"posed, whole", 1, 1, {1, 0, 0.90625f, 0.09375f}, {0, 1, 0.90625f, 0.09375f}, {1, 40, 1, 0}},
      {"spread, whole", 2, 1, {1, 0, 5 / 6.5f, 1.5f / 6.5f}, {0, 1, 1, 0}, {1, 0, 5 / 6.5f, 1.5f / 6.5f}},
  };
  for (const Row& r : rows) {
    Chain t;
    Obj o;
    MakeFaces(o, {{0, 1.5f, 0}, {0, 1.5f, 0}, {0, 1.5f, 0}}, {0, 1, 2});
    SetBind(o.Vertices[0], {1, 2, 1, 0});
    SetBind(o.Vertices[1], {0, 2, 1, 0});
    SetBind(o.Vertices[2], {1, 40, 1, 0});
    o.Faces[0].tag2 = 1;
    o.Modified = 0;
    const int done = r.tool == 0   ? SmoothWeightsBones(&o, &t.tree, r.mode)
                     : r.tool == 1 ? SmoothWeightsBonesCalc(&o, &t.tree, r.mode)
                                   : SmoothWeightsBonesMore(&o, &t.tree, r.mode);
    EXPECT_EQ(done, 1) << r.name;
    ExpectBind(o.Vertices[0], r.joint, r.name);
    ExpectBind(o.Vertices[1], r.parent, r.name);
    ExpectBind(o.Vertices[2], r.foreign, r.name);
    EXPECT_EQ(o.Faces[0].tag2, 0) << r.name;
    EXPECT_EQ(o.Modified, 1) << r.name;
  }
}

TEST(WeightSmoothing, PosedJointFollowsTheMatrices) {
  // A moved 5 along x: a vertex of A on A's rest pivot is posed on its posed
  // pivot; the root's vertex there stays 5 away, beyond half of A's length.
  Chain t;
  t.tree.Matrices[1].Translation(5, 0, 0);
  t.tree.Matrices[2].Translation(5, 0, 0);
  Obj o;
  o.Init(2, 0);
  o.Vertices[0].Stok = o.Vertices[1].Stok = CVector{0, 2, 0};
  SetBind(o.Vertices[0], {1, 1, 1, 0});
  SetBind(o.Vertices[1], {0, 0, 1, 0});
  ASSERT_EQ(SmoothWeightsBonesCalc(&o, &t.tree, 1), 1);
  ExpectBind(o.Vertices[0], {1, 0, 0.25f, 0.75f}, "posed on the joint");
  ExpectBind(o.Vertices[1], {0, 0, 1, 0}, "five away");
  EXPECT_FLOAT_EQ(o.Vertices[0].Calc.x, 5.0f);
  EXPECT_FLOAT_EQ(t.bone[1]->PosedPivot.x, 5.0f);
}

TEST(WeightSmoothing, TemporaryNodeFalloff) {
  // Nodes 0 -> 1 -> 2, and 3 listing 1 after 0: node 1's parent is node 3.
  CNode* n[4];
  for (int i = 0; i < 4; ++i) n[i] = new CNode(nullptr, i);
  n[1]->Pivot = CVector{0, 2, 0};
  n[2]->Pivot = CVector{0, 4, 0};
  n[0]->Add(n[1]);
  n[1]->Add(n[2]);
  struct Row {
    const char* name;
    bool fourth;
    Bind out;
  } rows[] = {{"parent 0", false, {1, 0, 0.25f, 0.75f}}, {"the last listing node", true, {1, 3, 0.25f, 0.75f}}};
  for (const Row& r : rows) {
    if (r.fourth) n[3]->Add(n[1]);
    Obj o;
    o.Init(1, 0);
    o.Vertices[0].Stok = CVector{0, 2, 0};
    SetBind(o.Vertices[0], {1, 9, 1, 0});
    EXPECT_EQ(SmoothWeightsNoding(&o, n, (short)(r.fourth ? 4 : 3), 1), 1);
    ExpectBind(o.Vertices[0], r.out, r.name);
  }
  for (CNode* x : n) delete x;
}
