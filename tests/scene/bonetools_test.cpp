// The scene's bone-tree tools: segment walks, node picking, mouse-ray tests,
// screen circles, the segment-against-face test (against numpy float32 answers),
// projections on segments, bone volumes, nearest-bone weights, bone-index
// smoothing and posing on a tree.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "fixture.h"
#include "modelling/bones/bonetree.h"
#include "scene/bonetools.h"
#include "scene_fixture.h"

namespace {

// A tree owning its nodes; nodes are added with their parent's id.
struct TreeBuilder {
  CTree tree;
  std::vector<CNode*> nodes;

  CNode* Add(int parent, float x, float y, float z) {
    CNode* n = parent < 0 ? new CNode : new CNode(nodes[static_cast<size_t>(parent)], static_cast<int>(nodes.size()));
    n->Id = static_cast<int>(nodes.size());
    n->SetPivot(x, y, z);
    if (parent < 0)
      tree.Root = n;
    else
      nodes[static_cast<size_t>(parent)]->Add(n);
    nodes.push_back(n);
    tree.GrowMatrices(static_cast<int>(nodes.size()));
    return n;
  }
  ~TreeBuilder() {
    tree.Free();
    tree.FreeMatrices();
  }
};

// A chain of n nodes along y: node k at (0, k, 0).
void Chain(TreeBuilder* b, int n) {
  for (int k = 0; k < n; ++k) b->Add(k - 1, 0, static_cast<float>(k), 0);
}

short FirstBone(const CVertex& v) {
  unsigned short bones[4];
  GetBoneIndices(v, bones);
  return bones[0];
}

void SetFirstBone(CVertex& v, short bone) {
  const unsigned short bones[4] = {(unsigned short)bone, 0, 0, 0};
  SetBoneIndices(v, bones);
}

// A face over three corners with the normal the mesh code gives it.
struct Triangle {
  CVertex v[3];
  CFace f;
  Triangle(CVector a, CVector b, CVector c) {
    memset(static_cast<void*>(v), 0, sizeof v);
    memset(static_cast<void*>(&f), 0, sizeof f);
    v[0].Calc = a, v[1].Calc = b, v[2].Calc = c;
    f.v[0] = &v[0], f.v[1] = &v[1], f.v[2] = &v[2];
    f.NormCalc.cross(c - a, b - a);
    f.NormCalc.Normalise();
  }
};

using BoneToolsTest = SceneTest;

TEST_F(BoneToolsTest, SegmentWalkRecordsAndLeafEnds) {
  TreeBuilder b;
  b.Add(-1, 0, 0, 0);
  b.Add(0, 1, 0, 0);
  b.Add(0, 0, 2, 0);
  // The saved palette moves node 0's points by (0, 0, 5): a walk from the
  // root copies it over the current one.
  b.tree.Reference[0].Translation(0, 0, 5);
  q->UseSavedPalette = 1;
  q->SegmentLeafEnds = 0;
  q->CalcSegmentsNode(&b.tree, b.tree.Root);
  ASSERT_EQ(q->SegmentCount, 4);
  struct Want {
    short node, child;
    float weight;
    CVector start, end;
  } want[4] = {{0, 1, 2, {0, 0, 5}, {1, 0, 5}},
               {0, 2, 2, {0, 0, 5}, {0, 2, 5}},
               {1, -1, 1, {1, 0, 0}, {1, 0, 0}},
               {2, -1, 1, {0, 2, 0}, {0, 2, 0}}};
  for (int i = 0; i < 4; ++i) {
    const NodeSegment& s = q->Segments[i];
    EXPECT_EQ(s.Node, want[i].node) << i;
    EXPECT_EQ(s.Child, want[i].child) << i;
    EXPECT_EQ(s.Weight, want[i].weight) << i;
    EXPECT_EQ(s.Start.z, want[i].start.z) << i;
    EXPECT_EQ(s.End.x, want[i].end.x) << i;
    EXPECT_EQ(s.End.y, want[i].end.y) << i;
  }
  EXPECT_EQ(b.tree.Matrices[0].m[14], 5.0f);

  // Leaf ends: an end-point record with the root's id after each root-to-leaf record.
  q->SegmentLeafEnds = 1;
  q->UseSavedPalette = 0;  // recomputed: the pivots' own places
  q->CalcSegmentsNode(&b.tree, b.tree.Root);
  ASSERT_EQ(q->SegmentCount, 6);
  const short nodes[6] = {0, 0, 0, 0, 1, 2}, childs[6] = {1, -1, 2, -1, -1, -1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(q->Segments[i].Node, nodes[i]) << i;
    EXPECT_EQ(q->Segments[i].Child, childs[i]) << i;
  }
  EXPECT_EQ(q->Segments[1].Start.x, 1.0f);
  EXPECT_EQ(q->Segments[0].Start.z, 0.0f);
  q->SegmentLeafEnds = 0;
  q->UseSavedPalette = 1;
}

TEST_F(BoneToolsTest, SegmentTableGrowsPast256Records) {
  TreeBuilder b;
  Chain(&b, 300);
  q->CalcSegmentsNode(&b.tree, b.tree.Root, 0);
  ASSERT_EQ(q->SegmentCount, 300);
  EXPECT_EQ(q->Segments[298].Node, 298);
  EXPECT_EQ(q->Segments[298].Child, 299);
  EXPECT_EQ(q->Segments[299].Node, 299);
  EXPECT_EQ(q->Segments[299].Child, -1);
  EXPECT_EQ(q->Segments[299].Start.y, 299.0f);
  // A null tree or node changes nothing.
  q->CalcSegmentsNode(nullptr, nullptr);
  EXPECT_EQ(q->SegmentCount, 300);
}

TEST_F(BoneToolsTest, IntersectFaceMatchesFloat32Reference) {
  const std::vector<unsigned char> bytes = ReadFixture("scene/intersect_face.bin");
  ASSERT_EQ(bytes.size() % 88, 0u);
  ASSERT_GE(bytes.size(), 88u * 32);
  int hits = 0;
  for (size_t at = 0; at < bytes.size(); at += 88) {
    float f[22];
    memcpy(f, bytes.data() + at, sizeof f);
    Triangle t({f[0], f[1], f[2]}, {f[3], f[4], f[5]}, {f[6], f[7], f[8]});
    t.f.NormCalc.Init(f[9], f[10], f[11]);
    const CVector A = {f[12], f[13], f[14]}, B = {f[15], f[16], f[17]};
    const int want = static_cast<int>(f[18]);
    q->IntersectionPoint.Init(-7, -7, -7);
    ASSERT_EQ(q->IntersectFace(A, B, &t.f), want) << "case " << at / 88;
    if (!want) {
      EXPECT_EQ(q->IntersectionPoint.x, -7.0f) << "a miss leaves the point";
      continue;
    }
    ++hits;
    EXPECT_FLOAT_EQ(q->IntersectionPoint.x, f[19]) << at / 88;
    EXPECT_FLOAT_EQ(q->IntersectionPoint.y, f[20]) << at / 88;
    EXPECT_FLOAT_EQ(q->IntersectionPoint.z, f[21]) << at / 88;
  }
  EXPECT_GT(hits, 10);
}

TEST_F(BoneToolsTest, IntersectFaceEdgeCases) {
  // Normal (0, 0, -1).
  Triangle t({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  struct Case {
    CVector a, b;
    int sc1, sc0;  // with factor 1 (the plain test), with factor 0
    const char* what;
  } cases[] = {
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, 1, 0, "through the inside"},
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 0}, 0, 0, "ending on the plane"},
      {{0.2f, 0.2f, 0}, {0.2f, 0.2f, -1}, 0, 0, "starting on the plane"},
      {{0.5f, 0, 1}, {0.5f, 0, -1}, 1, 0, "through an edge"},
      {{0, 0, 1}, {0, 0, -1}, 1, 0, "through a corner"},
      {{0.6f, 0.6f, 1}, {0.6f, 0.6f, -1}, 0, 0, "outside the face"},
      {{0.2f, 0.2f, 1}, {0.2f, 0.2f, 2}, 0, 0, "one side only"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(q->IntersectFace(c.a, c.b, &t.f), c.sc1) << c.what;
    EXPECT_EQ(q->IntersectFaceSc(c.a, c.b, &t.f, 1.0f), c.sc1) << c.what;
    EXPECT_EQ(q->IntersectFaceSc(c.a, c.b, &t.f, 0.0f), c.sc0) << c.what;
  }
  q->IntersectFace({0.5f, 0, 1}, {0.5f, 0, -1}, &t.f);
  EXPECT_EQ(q->IntersectionPoint.x, 0.5f);
  EXPECT_EQ(q->IntersectionPoint.z, 0.0f);

  // Corners in the other order: only a negative factor crosses.
  Triangle r({0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  r.f.NormCalc = t.f.NormCalc;
  EXPECT_EQ(q->IntersectFace({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, &r.f), 0);
  EXPECT_EQ(q->IntersectFaceSc({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, &r.f, -1.0f), 1);

  // A face without its corner pointers, or no face, is never crossed.
  t.f.v[1] = nullptr;
  EXPECT_EQ(q->IntersectFace({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, &t.f), 0);
  EXPECT_EQ(q->IntersectFace({0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, nullptr), 0);
}

TEST_F(BoneToolsTest, IntSegmentProjects) {
  const CVector A = {1, 0, 0}, B = {1, 4, 0};
  EXPECT_EQ(q->IntSegment(A, B, A), 1);
  EXPECT_EQ(q->ProjectedPoint.y, 0.0f);
  EXPECT_EQ(q->IntSegment(A, B, B), 0);
  EXPECT_EQ(q->ProjectedPoint.y, 4.0f);
  EXPECT_EQ(q->IntSegment(A, B, {7, 1, 3}), 1);
  EXPECT_FLOAT_EQ(q->ProjectedPoint.x, 1.0f);
  EXPECT_FLOAT_EQ(q->ProjectedPoint.y, 1.0f);
  EXPECT_FLOAT_EQ(q->ProjectedPoint.z, 0.0f);
  EXPECT_EQ(q->IntSegment(A, B, {0, -1, 0}), 0);
  EXPECT_FLOAT_EQ(q->ProjectedPoint.y, -1.0f);
  // A segment without length: no projection, the point is its start.
  EXPECT_EQ(q->IntSegment(A, A, {0, 3, 0}), 0);
  EXPECT_EQ(q->ProjectedPoint.x, 1.0f);
}

TEST_F(BoneToolsTest, NearestBoneWeights) {
  // Nodes 2 and 4 equally near the vertex: the lower id comes first.
  TreeBuilder b;
  b.Add(-1, 10, 0, 0);
  b.Add(0, 0, 9, 0);
  b.Add(0, -1, 0, 0);
  b.Add(0, 0, 0, 3);
  b.Add(0, 1, 0, 0);
  CObject3D* o = new CObject3D;
  o->Init(2, 0);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(9, 0.5f, 0);
  ASSERT_EQ(q->AffectationWeights2(o, &b.tree), 0);
  unsigned short bones[4];
  GetBoneIndices(o->Vertices[0], bones);
  EXPECT_EQ(bones[0], 2);
  EXPECT_EQ(bones[1], 4);
  EXPECT_EQ(bones[2], 3);
  EXPECT_EQ(bones[3], 0);
  EXPECT_EQ(o->Vertices[0].Diffuse.r, 0.6f);
  EXPECT_EQ(o->Vertices[0].Diffuse.g, 0.3f);
  EXPECT_EQ(o->Vertices[0].Diffuse.b, 0.1f);
  EXPECT_EQ(o->Vertices[0].Diffuse.a, 0.0f);
  GetBoneIndices(o->Vertices[1], bones);
  EXPECT_EQ(bones[0], 0);
  EXPECT_EQ(bones[1], 4);

  // Two nodes: the missing third rank takes the nearest.
  TreeBuilder two;
  two.Add(-1, 0, 0, 0);
  two.Add(0, 5, 0, 0);
  ASSERT_EQ(q->AffectationWeights2(o, &two.tree), 0);
  GetBoneIndices(o->Vertices[1], bones);
  EXPECT_EQ(bones[0], 1);
  EXPECT_EQ(bones[1], 0);
  EXPECT_EQ(bones[2], 1);

  // More than 128 nodes.
  TreeBuilder chain;
  Chain(&chain, 200);
  o->Vertices[0].Stok.Init(0, 150.2f, 0);
  ASSERT_EQ(q->AffectationWeights2(o, &chain.tree), 0);
  GetBoneIndices(o->Vertices[0], bones);
  EXPECT_EQ(bones[0], 150);
  EXPECT_EQ(bones[1], 151);
  EXPECT_EQ(bones[2], 149);

  // No nodes or no object: refused, nothing written.
  CTree empty;
  o->Vertices[0].Diffuse.Init(0, 0, 0, 0);
  EXPECT_EQ(q->AffectationWeights2(o, &empty), -1);
  EXPECT_EQ(q->AffectationWeights2(o, nullptr), -1);
  EXPECT_EQ(q->AffectationWeights2(nullptr, &two.tree), -1);
  EXPECT_EQ(o->Vertices[0].Diffuse.r, 0.0f);
  DeleteObject(o);
}

// A fan of n ring vertices around vertex 0, closed.
CObject3D* Fan(int n) {
  CObject3D* o = new CObject3D;
  o->Init(n + 1, n);
  for (int i = 0; i < n; ++i) o->Faces[i].Init(0, 1 + i, 1 + (i + 1) % n);
  o->SetFaces();
  return o;
}

TEST_F(BoneToolsTest, IndexSmoothingTakesTheMostFrequentNeighbourIndex) {
  // 200 neighbours (above 128) carrying bone 40 (above 31).
  CObject3D* o = Fan(200);
  SetFirstBone(o->Vertices[0], 3);
  for (int i = 1; i <= 200; ++i) SetFirstBone(o->Vertices[i], 40);
  EXPECT_EQ(q->Fix_bugs(o), 1);
  EXPECT_EQ(FirstBone(o->Vertices[0]), 40);
  EXPECT_EQ(q->Fix_bugs(o), 0) << "nothing left to change";
  DeleteObject(o);

  // Equal counts take the lower index, and vertices after a change see it: ring
  // vertex 1 (7) then has three neighbours of 5.
  o = Fan(6);
  SetFirstBone(o->Vertices[0], 9);
  const short ring[6] = {7, 5, 7, 5, 7, 5};
  for (int i = 0; i < 6; ++i) SetFirstBone(o->Vertices[1 + i], ring[i]);
  EXPECT_EQ(q->Fix_bugs(o), 1);
  for (int i = 0; i <= 6; ++i) EXPECT_EQ(FirstBone(o->Vertices[i]), 5) << i;
  DeleteObject(o);

  // A count of 2 is not enough.
  o = Fan(3);
  const unsigned short small[4] = {1, 2, 2, 3};
  for (int i = 0; i < 4; ++i) SetFirstBone(o->Vertices[i], small[i]);
  EXPECT_EQ(q->Fix_bugs(o), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(FirstBone(o->Vertices[i]), small[i]) << i;
  DeleteObject(o);

  EXPECT_EQ(q->Fix_bugs(nullptr), 0);
  CObject3D* bad = Fan(3);
  bad->Faces[1].v2 = 99;  // a corner outside the vertices is left out
  EXPECT_EQ(q->Fix_bugs(bad), 0);
  DeleteObject(bad);
}

TEST_F(BoneToolsTest, ApproxCubesOfBones) {
  TreeBuilder b;
  b.Add(-1, 0, 0, 0);
  b.Add(0, 0, 2, 0);
  CObject3D* o = new CObject3D;
  o->Init(3, 0);
  o->Vertices[0].Stok.Init(1, 1.5f, 0);     // bone 0, nearer the child: counts
  o->Vertices[1].Stok.Init(3, 0.2f, 0);     // bone 0, nearer the node: left out
  o->Vertices[2].Stok.Init(0.5f, 2.5f, -0.25f);  // bone 1
  SetFirstBone(o->Vertices[0], 0);
  SetFirstBone(o->Vertices[1], 0);
  const unsigned short second[4] = {7, 1, 0, 0};  // the second index counts too
  SetBoneIndices(o->Vertices[2], second);
  CMatrix id;
  id.Id();
  q->CalcApproxCubes(&b.tree, id, o, 2.0f);
  const CNode* n0 = b.nodes[0];
  EXPECT_FLOAT_EQ(n0->ApproxLength, 2.0f);
  EXPECT_FLOAT_EQ(n0->ApproxAxis.y, 1.0f);
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(n0->ApproxRadius[k], 2.0f) << k;
  const CNode* n1 = b.nodes[1];
  EXPECT_FLOAT_EQ(n1->ApproxRadius[0], 0.5f);
  EXPECT_FLOAT_EQ(n1->ApproxRadius[1], 0.25f);
  EXPECT_FLOAT_EQ(n1->ApproxRadius[2], 0.5f);
  EXPECT_FLOAT_EQ(n1->ApproxRadius[3], 0.25f);
  EXPECT_FLOAT_EQ(n1->ApproxLength, 0.5f);
  EXPECT_EQ(n1->ApproxAxis.y, 1.0f);
  DeleteObject(o);
}

TEST_F(BoneToolsTest, PoseOnTreeAndTreeCentres) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(0, 0, 0);
  o->Vertices[1].Stok.Init(1, 0, 0);
  o->Vertices[2].Stok.Init(0, 1, 0);
  o->Faces[0].Init(0, 1, 2);
  o->SetFaces();
  SetFirstBone(o->Vertices[0], 1);
  SetFirstBone(o->Vertices[1], 99);  // outside the palette
  SetFirstBone(o->Vertices[2], -1);
  CTree* t = new CTree;
  t->GrowMatrices(2);
  t->Matrices[1].Translation(10, 0, 0);
  const int n = AddWorld(o);
  q->WorldTrees[n] = t;
  q->DOFrame(n);
  EXPECT_EQ(o->Vertices[0].Calc.x, 10.0f);
  EXPECT_EQ(o->Vertices[1].Calc.x, 1.0f);
  EXPECT_EQ(o->Vertices[2].Calc.y, 1.0f);
  // (C - A) x (B - A) of the posed corners.
  EXPECT_FLOAT_EQ(o->Faces[0].NormCalc.z, 1.0f);
  q->DOFrame(-1);
  q->DOFrame(n + 1);

  t->KeyCenter[4].Init(3, 3, 3);
  q->TreesCenters();
  EXPECT_EQ(t->KeyCenter[4].x, 0.0f) << "a tree without bones has no centres";
  t->FreeMatrices();
  delete t;
  q->WorldTrees[n] = nullptr;
}

// Picking through a renderer: an 800 x 600 view from (0, 0, -10) along +z.
class BonePickTest : public RenderedSceneTest {
 protected:
  CVector eye = {0, 0, -10};
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(800, 600, 0), 1);
    api->focal = 768;
    api->SetProjection();
    CMatrix v;
    v.View(eye, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(v);
    api->LoadWorldMatrixId();
  }
};

TEST_F(BonePickTest, SelectNodeTakesTheEarlierRecord) {
  TreeBuilder b;
  b.Add(-1, 0, 0, 5);  // farther, first in walk order
  b.Add(0, 0, 0, 0);
  b.Add(0, 3, 0, 0);
  CMatrix id;
  id.Id();
  const CVector centre = api->Project({0, 0, 0});
  EXPECT_EQ(q->SelectNode(&b.tree, id, centre.x, centre.y, eye, 1.0f), 0);
  EXPECT_EQ(q->UseSavedPalette, 0);
  const CVector side = api->Project({3, 0, 0});
  EXPECT_EQ(q->SelectNode(&b.tree, id, side.x, side.y, eye, 1.0f), 2);
  EXPECT_EQ(q->SelectNode(&b.tree, id, 5, 5, eye, 1.0f), -1);
  // The same pick through an explicit view size.
  q->PickViewSize[0] = 800, q->PickViewSize[1] = 600;
  EXPECT_EQ(q->SelectNode(&b.tree, id, side.x, side.y, eye, 1.0f), 2);
  q->PickViewSize[0] = q->PickViewSize[1] = -1;
  EXPECT_EQ(q->SelectNode(nullptr, id, side.x, side.y, eye, 1.0f), -1);
  q->UseSavedPalette = 1;
}

TEST_F(BonePickTest, RayAndScreenTests) {
  const CVector centre = api->Project({0, 0, 0});
  EXPECT_EQ(q->TestCube({0, 0, 0}, 1, 1, 1, centre.x, centre.y, eye), 1);
  EXPECT_EQ(q->TestCube({4, 0, 0}, 1, 1, 1, centre.x, centre.y, eye), 0);
  // A point under the mouse for a small radius (0.38 pixels at depth 20), one
  // pixel off not; behind the viewer never.
  EXPECT_EQ(q->TestCubeVect({0, 0, 10}, 0.01f, 400, 300), 1);
  EXPECT_EQ(q->TestCubeVect({0, 0, 10}, 0.01f, 401, 300), 0);
  EXPECT_EQ(q->TestCubeVect({0, 0, 10}, 0.05f, 401, 300), 1);
  EXPECT_EQ(q->TestCubeVect({0, 0, -20}, 100.0f, 400, 300), 0);
  CObject3D* cube = MakeCube("box", 2);
  cube->Calculate();
  EXPECT_EQ(q->GetObject(cube, centre.x, centre.y, eye), 1);
  EXPECT_EQ(q->GetObject(cube, 5, 5, eye), 0);
  EXPECT_EQ(q->GetObject(nullptr, centre.x, centre.y, eye), 0);
  DeleteObject(cube);
}

TEST_F(BonePickTest, CircleArcsAndMarkers) {
  EXPECT_EQ(CircleArcCount(0.001f, 800), 12);
  EXPECT_EQ(CircleArcCount(200, 800), 28);  // sqrt(1/4) x 32 = 16 more
  EXPECT_EQ(CircleArcCount(1e6f, 800), 32);
  EXPECT_EQ(CircleArcCount(-5, 800), 12);
  // Five lines an arc (four black offsets and the colour), two vertices a line.
  api->lines2DCount = 0;
  q->DrawCircle({0, 0, 10}, 0.001f, 1, 0, 0);
  EXPECT_EQ(api->lines2DCount, 12 * 5 * 2);
  api->lines2DCount = 0;
  q->DrawCircle({0, 0, -20}, 1.0f, 1, 0, 0, 0.5f);
  EXPECT_EQ(api->lines2DCount, 0) << "behind the viewer";
  // One marker a record: a root with one leaf child gives two.
  TreeBuilder b;
  b.Add(-1, 0, 0, 0);
  b.Add(0, 0.01f, 0, 0);
  q->UseSavedPalette = 1;
  q->SegmentLeafEnds = 1;
  EXPECT_EQ(q->AfficheTreeNodes(&b.tree), 0);
  EXPECT_EQ(q->SegmentCount, 2);
  EXPECT_EQ(q->UseSavedPalette, 0);
  EXPECT_EQ(q->SegmentLeafEnds, 0);
  const int arcs = CircleArcCount(0.3f * 0.5f * 768 / 10, 800);
  EXPECT_EQ(arcs, 15);
  EXPECT_EQ(api->lines2DCount, 2 * arcs * 5 * 2);
  api->lines2DCount = 0;
  q->UseSavedPalette = 1;
}

}  // namespace
