// Light shadow BSP: build, lifetime and the point, segment and sample queries.
#include "scene/lighting/lightbsp.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"
#include "mesh/polygons/triangulation.h"
#include "mesh/topology/edges.h"
#include "lightbsp_nodes.h"
#include "small_stack.h"
#include "tests/support/lightbsp_segment.h"

namespace lightbsp_test {

CVector V(float x, float y, float z) { return CVector{x, y, z}; }

using lbsp_nodes::Inner;
using lbsp_nodes::Leaf;

// Shadow exactly where lo <= x <= hi (within the tolerance).
CBSPLightNode* Slab(float lo, float hi) {
  return Inner(1, 0, 0, -lo, Inner(-1, 0, 0, hi, Leaf(0), Leaf(1)), Leaf(1));
}

struct TreeOwner {
  CBSPLightNode* root;
  explicit TreeOwner(CBSPLightNode* r) : root(r) {}
  ~TreeOwner() { CBSPLight::FreeNode(root); }
};

void AddGroup(CList<CTriangles>* groups, CVector normal, CVector point, int flag, std::vector<CTriangle> tris) {
  CTriangles* g = groups->InsertLast();
  g->Normal = normal;
  g->Point = point;
  g->Flag = flag;
  for (const CTriangle& t : tris) g->List.Add(t);
}

bool SameTriangle(const CTriangle& a, const CTriangle& b) {
  for (int i = 0; i < 3; ++i)
    if (fabsf(a.p[i].x - b.p[i].x) > 1e-6f || fabsf(a.p[i].y - b.p[i].y) > 1e-6f ||
        fabsf(a.p[i].z - b.p[i].z) > 1e-6f)
      return false;
  return true;
}

TEST(LightBsp, SingleGroupGivesUnitPlaneWithShadowFrontAndLitBack) {
  CBSPLight light;
  CList<CTriangles> groups;
  AddGroup(&groups, V(0, 0, 2), V(5, 5, 3), 1, {{{V(0, 0, 3), V(1, 0, 3), V(0, 1, 3)}}});
  CVector lp = V(0, 0, 10);
  CBSPLightNode* root = light.Add(&groups, lp);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(light.Roots.Count(), 1);
  EXPECT_EQ(root->Type, 255);
  EXPECT_EQ(root->SidePlane, 1);
  EXPECT_NEAR(root->c, 1.0f, 1e-6f);
  EXPECT_NEAR(root->d, -3.0f, 1e-5f);
  ASSERT_NE(root->Child[0], nullptr);
  ASSERT_NE(root->Child[1], nullptr);
  EXPECT_EQ(root->Child[0]->Type, 0);
  EXPECT_EQ(root->Child[1]->Type, 1);
  EXPECT_EQ(groups.Count(), 1);  // the input is only read

  // Build keeps its tree out of Roots; a second build replaces (and frees) it.
  CBSPLightNode* first = light.Build(&groups, lp);
  CBSPLightNode* second = light.Build(&groups, lp);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(light.Root, second);
  EXPECT_EQ(light.Roots.Count(), 1);
}

// A group crossing the first plane goes to both sides; one behind it only to
// the back, where the crossing group's piece splits it in turn.
TEST(LightBsp, CrossingGroupsSplitIntoBothChildren) {
  CBSPLight light;
  CList<CTriangles> groups;
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 0, {});
  AddGroup(&groups, V(2, 0, 0), V(0, 0, 0), 1, {{{V(0, 0, -1), V(0, 1, 1), V(0, -1, 1)}}});
  AddGroup(&groups, V(0, 1, 0), V(0, 0, 0), 0, {{{V(1, 0, -1), V(2, 0, -1), V(1, 0, -2)}}});
  CVector lp = V(0, 0, 10);
  CBSPLightNode* root = light.Add(&groups, lp);
  ASSERT_NE(root, nullptr);
  struct Want {
    const CBSPLightNode* node;
    int type, side;
    float a, b, c;
  };
  const CBSPLightNode* front = root->Child[0];
  const CBSPLightNode* back = root->Child[1];
  ASSERT_TRUE(front && back);
  ASSERT_TRUE(front->Child[0] && front->Child[1] && back->Child[0] && back->Child[1]);
  const CBSPLightNode* last = back->Child[0];
  ASSERT_TRUE(last->Child[0] && last->Child[1]);
  const Want want[] = {
      {root, 255, 0, 0, 0, 1},         {front, 255, 1, 1, 0, 0},          {front->Child[0], 0, 0, 0, 0, 0},
      {front->Child[1], 1, 0, 0, 0, 0}, {back, 255, 1, 1, 0, 0},           {last, 255, 0, 0, 1, 0},
      {back->Child[1], 1, 0, 0, 0, 0},  {last->Child[0], 0, 0, 0, 0, 0}, {last->Child[1], 1, 0, 0, 0, 0},
  };
  for (size_t k = 0; k < sizeof(want) / sizeof(want[0]); ++k) {
    const Want& w = want[k];
    EXPECT_EQ(w.node->Type, w.type) << k;
    if (w.type != 255) {
      EXPECT_TRUE(!w.node->Child[0] && !w.node->Child[1]) << k;
      continue;
    }
    EXPECT_EQ(w.node->SidePlane, w.side) << k;
    EXPECT_NEAR(w.node->a, w.a, 1e-6f) << k;
    EXPECT_NEAR(w.node->b, w.b, 1e-6f) << k;
    EXPECT_NEAR(w.node->c, w.c, 1e-6f) << k;
    EXPECT_NEAR(w.node->d, 0.0f, 1e-6f) << k;
  }
  EXPECT_EQ(groups.Count(), 3);  // the input is only read
  EXPECT_EQ(groups[1]->List.Count(), 1);
}

TEST(LightBsp, EmptyListAddsNothingAndNullRootsAreSkipped) {
  CBSPLight light;
  CList<CTriangles> empty;
  CVector lp = V(0, 0, 10);
  EXPECT_EQ(light.Add(&empty, lp), nullptr);
  EXPECT_EQ(light.Add(nullptr, lp), nullptr);
  EXPECT_EQ(light.Roots.Count(), 0);
  light.Roots.Add(nullptr);
  light.Roots.Add(Slab(0, 1));
  light.Roots.Add(nullptr);
  EXPECT_TRUE(light.Lighted(V(2, 0, 0)));
  EXPECT_FALSE(light.Lighted(V(0.5f, 0, 0)));
}

TEST(LightBsp, TriangleSplitCases) {
  struct Case {
    const char* name;
    CTriangle t;
    std::vector<CTriangle> front, back;
    bool whole;  // the triangle itself, unsplit
  };
  const CVector L1 = V(0, 0, 1), N1 = V(1, 0, -1), P1 = V(0, 1, -1);
  const CVector L2 = V(0, 0, -1), N2 = V(1, 0, 1), P2 = V(0, 1, 1);
  const CVector I1 = V(0.5f, 0, 0), I2 = V(0, 0.5f, 0);
  const std::vector<Case> cases = {
      {"all corners within the tolerance", {{V(0, 0, -0.5e-5f), V(1, 0, 0), V(0, 1, 0.5e-5f)}}, {{{V(0, 0, -0.5e-5f), V(1, 0, 0), V(0, 1, 0.5e-5f)}}}, {}, true},
      {"crossing near corners, centroid in front", {{V(0, 0, 1), V(1, 0, 1), V(0, 1, -0.0005f)}}, {{{V(0, 0, 1), V(1, 0, 1), V(0, 1, -0.0005f)}}}, {}, true},
      {"crossing near corners, centroid behind", {{V(0, 0, -1), V(1, 0, -1), V(0, 1, 0.0005f)}}, {}, {{{V(0, 0, -1), V(1, 0, -1), V(0, 1, 0.0005f)}}}, true},
      {"lone corner in front", {{L1, N1, P1}}, {{{L1, I1, I2}}}, {{{I1, N1, P1}}, {{I1, P1, I2}}}, false},
      {"lone corner behind", {{L2, N2, P2}}, {{{I1, N2, P2}}, {{I1, P2, I2}}}, {{{L2, I1, I2}}}, false},
      {"lone corner second in order", {{P1, L1, N1}}, {{{L1, I1, I2}}}, {{{I1, N1, P1}}, {{I1, P1, I2}}}, false},
  };
  CBSPLight light;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTriangle t = c.t;
    CList<CTriangle*> front, back;
    light.DecoupeTRIANGLE3(-1.0f, nullptr, nullptr, &t, 0, 0, 1, 0, &front, &back);
    std::vector<CTriangle*> got[2];
    for (CElement<CTriangle*>* e = front.First; e; e = e->next) got[0].push_back(e->data);
    for (CElement<CTriangle*>* e = back.First; e; e = e->next) got[1].push_back(e->data);
    const std::vector<CTriangle>* want[2] = {&c.front, &c.back};
    for (int side = 0; side < 2; ++side) {
      ASSERT_EQ(got[side].size(), want[side]->size()) << "side " << side;
      for (size_t i = 0; i < got[side].size(); ++i) {
        EXPECT_TRUE(SameTriangle(*got[side][i], (*want[side])[i])) << "side " << side << " piece " << i;
        EXPECT_EQ(got[side][i] == &t, c.whole);
        if (got[side][i] != &t) delete got[side][i];
      }
    }
  }
}

TEST(LightBsp, TestSurfaceClasses) {
  CBSPLight light;
  CList<CTriangles> groups;
  AddGroup(&groups, V(0, 0, 3), V(0, 0, 1), 0, {});
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 1, {{{V(0, 0, -5), V(1, 0, -5), V(0, 1, -5)}}});  // flagged
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 0, {{{V(0, 0, 2), V(1, 0, 2), V(0, 1, 1)}}});
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 0, {{{V(0, 0, 2), V(1, 0, 0), V(0, 1, 1)}}});
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 0, {{{V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}}});
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 0, {});
  const int want[] = {2, 1, 3, 2, 2};
  CElement<CTriangles>* e = groups.First->next;
  for (int i = 0; i < 5; ++i, e = e->next) EXPECT_EQ(light.TestSurface(&groups.First->data, &e->data), want[i]) << i;
}

TEST(LightBsp, DuplicateSharesAndFreeingTheCopyKeepsTheSource) {
  CBSPLight source;
  source.Roots.Add(Slab(0, 1));
  source.Roots.Add(Slab(2, 3));
  CBSPLight copy;
  copy.Roots.Add(Slab(5, 6));  // own tree, freed by Duplicate
  copy.Duplicate(nullptr);
  EXPECT_EQ(copy.Roots.Count(), 1);
  EXPECT_EQ(copy.SharedTrees, 0);
  copy.Duplicate(&source);
  EXPECT_EQ(copy.SharedTrees, 1);
  ASSERT_EQ(copy.Roots.Count(), 2);
  EXPECT_EQ(*copy.Roots[0], *source.Roots[0]);
  EXPECT_FALSE(copy.Lighted(V(2.5f, 0, 0)));
  copy.WorkVertices.emplace_back();
  copy.LitFaces.emplace_back();
  copy.UnlitFaces.emplace_back();
  copy.Pieces.emplace_back();
  copy.FacesToCut.emplace_back();
  copy.Planes.emplace_back();
  copy.Free();
  EXPECT_EQ(copy.Roots.Count() + (int)copy.WorkVertices.size() + (int)copy.LitFaces.size() + (int)copy.UnlitFaces.size() +
                (int)copy.Pieces.size() + (int)copy.FacesToCut.size() + (int)copy.Planes.size(),
            0);
  EXPECT_EQ(copy.SharedTrees, 0);
  EXPECT_FALSE(source.Lighted(V(0.5f, 0, 0)));
  EXPECT_TRUE(source.Lighted(V(4, 0, 0)));
}

// A copy made again from sets of other sizes lists each set's trees alone, in
// order, and walks them.
TEST(LightBsp, DuplicateAgainFollowsTheNewSource) {
  CBSPLight three, one, none;
  three.Roots.Add(Slab(0, 1));
  three.Roots.Add(Slab(2, 3));
  three.Roots.Add(Slab(4, 5));
  one.Roots.Add(Slab(6, 7));
  CBSPLight copy;
  CBSPLight* order[] = {&one, &three, &one, &none, &three};
  for (CBSPLight* s : order) {
    copy.Duplicate(s);
    ASSERT_EQ(copy.Roots.Count(), s->Roots.Count());
    const CElement<CBSPLightNode*>* a = copy.Roots.First;
    for (const CElement<CBSPLightNode*>* b = s->Roots.First; b; b = b->next, a = a->next) EXPECT_EQ(a->data, b->data);
    ASSERT_EQ(copy.Roots.Last == nullptr, s->Roots.Last == nullptr);
    if (s->Roots.Last) EXPECT_EQ(copy.Roots.Last->data, s->Roots.Last->data);
    EXPECT_EQ(copy.Lighted(V(6.5f, 0, 0)), s != &one);
    EXPECT_EQ(copy.Lighted(V(2.5f, 0, 0)), s != &three);
  }
}

struct ChainRun {
  bool built = false;
  bool deepShadow = true;
  bool midLit = false;
};

void* ChainThreadMain(void* arg) {
  ChainRun* run = (ChainRun*)arg;
  const int n = 5000;
  CList<CTriangles> groups;
  for (int i = 0; i < n; ++i) {
    const float z = 0.01f * (float)i;
    AddGroup(&groups, V(0, 0, 1), V(0, 0, z), 1, {{{V(0, 0, z), V(1, 0, z), V(0, 1, z)}}});
  }
  CBSPLight light;
  CVector lp = V(0, 0, -10);
  run->built = light.Add(&groups, lp) != nullptr;
  run->deepShadow = light.Lighted(V(0, 0, 100));
  run->midLit = light.Lighted(V(0, 0, 10.005f));
  light.Free();
  return nullptr;
}

TEST(LightBsp, FiveThousandGroupChainBuildsQueriesAndFreesOnA64KiBStack) {
  ChainRun run;
  ASSERT_TRUE(RunOnSmallStack(ChainThreadMain, &run, 64 * 1024));
  EXPECT_TRUE(run.built);
  EXPECT_FALSE(run.deepShadow);
  EXPECT_TRUE(run.midLit);
}

TEST(LightBspQuery, PointCases) {
  CBSPLight none;
  EXPECT_TRUE(none.Lighted(V(1, 2, 3)));

  CBSPLight light;
  CList<CTriangles> groups;
  AddGroup(&groups, V(0, 0, 1), V(0, 0, 0), 1, {{{V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)}}});
  CVector lp = V(0, 0, -10);
  light.Add(&groups, lp);
  struct Case {
    float z;
    bool lit;
  };
  const Case cases[] = {{0.0f, false}, {-0.5e-5f, false}, {-2e-5f, true}, {1.0f, false}, {-1.0f, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(light.Lighted(V(0, 0, c.z)), c.lit) << c.z;
    EXPECT_EQ(CBSPLight::RootLight(*light.Roots[0], V(0, 0, c.z)), c.lit) << c.z;
    EXPECT_EQ(CBSPLight::RootShadow(*light.Roots[0], V(0, 0, c.z)), !c.lit) << c.z;
  }
  EXPECT_FALSE(CBSPLight::RootLight(nullptr, V(0, 0, 0)));
  EXPECT_TRUE(CBSPLight::RootShadow(nullptr, V(0, 0, 0)));

  // Lit by every tree but one.
  CBSPLight set;
  set.Roots.Add(Slab(0, 1));
  set.Roots.Add(Slab(2, 3));
  set.Roots.Add(Slab(4, 5));
  EXPECT_TRUE(set.Lighted(V(1.5f, 0, 0)));
  EXPECT_FALSE(set.Lighted(V(4.5f, 0, 0)));
  EXPECT_TRUE(CBSPLight::RootShadowedFace(nullptr, nullptr));
}

TEST(LightBspQuery, ExtShadowVolumeIgnoresOccluderPlanes) {
  // Occluder plane z = 0 with shadow behind it too; side plane x = 0.
  TreeOwner t(Inner(0, 0, 1, 0, Inner(1, 0, 0, 0, Leaf(0), Leaf(1), 1), Leaf(0), 0));
  EXPECT_FALSE(CBSPLight::RootExtShadowVolume(t.root, V(1, 0, 1)));
  EXPECT_TRUE(CBSPLight::RootExtShadowVolume(t.root, V(-1, 0, 1)));
  EXPECT_TRUE(CBSPLight::RootExtShadowVolume(t.root, V(-1, 0, -1)));
  EXPECT_FALSE(CBSPLight::RootExtShadowVolume(nullptr, V(0, 0, 0)));
  TreeOwner odd(Inner(1, 0, 0, 0, Leaf(1), Leaf(1), 2));
  EXPECT_FALSE(CBSPLight::RootExtShadowVolume(odd.root, V(1, 0, 0)));
}

TEST(LightBspQuery, SegmentCases) {
  // x = 0, then in front of it y = 0: the crossed plane hands the whole segment on.
  TreeOwner t(Inner(1, 0, 0, 0, Inner(0, 1, 0, 0, Leaf(0), Leaf(1)), Leaf(1)));
  TreeOwner backShadow(Inner(1, 0, 0, 0, Leaf(1), Leaf(0)));
  TreeOwner allLit(Inner(1, 0, 0, 0, Leaf(1), Leaf(1)));
  struct Case {
    const char* name;
    const CBSPLightNode* root;
    CVector a, b;
    bool shadow;
  };
  const Case cases[] = {
      {"unclipped: the front half alone would be lit", t.root, V(-1, 1, 0), V(1, -1, 0), true},
      {"both ends in front, lit side of the second plane", t.root, V(1, -1, 0), V(2, -2, 0), false},
      {"one end on the plane", t.root, V(0, 1, 0), V(2, 1, 0), true},
      {"one end within the tolerance behind crosses", t.root, V(-0.5e-5f, 1, 0), V(2, 1, 0), true},
      {"both ends behind, one within the tolerance", t.root, V(-0.5e-5f, 1, 0), V(-1, 1, 0), false},
      {"crossing, shadow on the back side", backShadow.root, V(-1, 0, 0), V(1, 0, 0), true},
      {"crossing, lit on both sides", allLit.root, V(-1, 0, 0), V(1, 0, 0), false},
  };
  for (const Case& c : cases) EXPECT_EQ(__RootShadow(c.root, c.a, c.b), c.shadow) << c.name;
}

TEST(LightBspQuery, QuadSampleCounts) {
  // Shadow slabs along A-D (x from 0 to 1); rows sit at x = i / n.
  TreeOwner row15of16(Slab(0.9365f, 2.0f));   // reached by n >= 16
  TreeOwner row16of17(Slab(0.94f, 2.0f));     // reached by n >= 17
  TreeOwner row1199(Slab(0.9991f, 2.0f));     // reached by n >= 1112
  TreeOwner shadowLeaf(Leaf(0));
  TreeOwner litLeaf(Leaf(1));
  struct Case {
    const char* name;
    const CBSPLightNode* root;
    float width;  // |B - A|, along y
    bool shadowed;
  };
  const float inf = INFINITY;
  const Case cases[] = {
      {"tiny quad: 16 rows", row15of16.root, 1e-3f, true},
      {"tiny quad: not 17 rows", row16of17.root, 1e-3f, false},
      {"product 200: 1200 rows", row1199.root, 200.0f, true},
      {"product 10: 100 rows", row1199.root, 10.0f, false},
      {"lengths overflow: 16 rows", row16of17.root, 1e20f, false},
      {"lengths overflow: 16 rows reached", row15of16.root, 1e20f, true},
      {"single shadow leaf", shadowLeaf.root, 1.0f, true},
      {"single lit leaf", litLeaf.root, 1.0f, false},
      {"infinite width, lit leaf", litLeaf.root, inf, false},
  };
  for (const Case& c : cases) {
    const CVector A = V(0, 0, 0), D = V(1, 0, 0), B = V(0, c.width, 0), C = V(1, c.width, 0);
    EXPECT_EQ(CBSPLight::RootShadowedQuad(c.root, A, B, C, D), c.shadowed) << c.name;
  }
  EXPECT_TRUE(CBSPLight::RootShadowedQuad(nullptr, V(0, 0, 0), V(0, 1, 0), V(1, 1, 0), V(1, 0, 0)));
}

TEST(LightBspQuery, ObjectEdgeSamples) {
  auto edgeObject = [](CVector a, CVector b, int ea, int eb) {
    CObject3D* o = new CObject3D();
    o->Init(2, 0);
    o->Vertices[0].Stok = a;
    o->Vertices[1].Stok = b;
    o->EdgesD = new EdgeListD;
    o->EdgesD->Init(2);
    o->EdgesD->AddEdge0(ea, eb, 0);
    return o;
  };
  TreeOwner atB(Slab(0.99f, 2));
  TreeOwner atA(Slab(-1, 0.01f));
  TreeOwner atEighth(Slab(0.87f, 0.88f));  // only the sample at 7/8
  TreeOwner between(Slab(0.9f, 0.95f));
  TreeOwner shadowLeaf(Leaf(0));
  TreeOwner litLeaf(Leaf(1));
  struct Case {
    const char* name;
    const CBSPLightNode* root;
    CVector a, b;
    int ea, eb;
    bool shadowed;
  };
  const float inf = INFINITY;
  const Case cases[] = {
      {"first sample is the second vertex", atB.root, V(0, 0, 0), V(1, 0, 0), 0, 1, true},
      {"last sample is the first vertex", atA.root, V(0, 0, 0), V(1, 0, 0), 0, 1, true},
      {"steps of one eighth", atEighth.root, V(0, 0, 0), V(1, 0, 0), 0, 1, true},
      {"nothing between the samples", between.root, V(0, 0, 0), V(1, 0, 0), 0, 1, false},
      {"short edge: the second vertex only", atB.root, V(0.9f, 0, 0), V(1, 0, 0), 0, 1, true},
      {"short edge: not the first vertex", atA.root, V(0.01f, 0, 0), V(0.1f, 0, 0), 0, 1, false},
      {"null tree with an edge", nullptr, V(0, 0, 0), V(1, 0, 0), 0, 1, true},
      {"single lit leaf", litLeaf.root, V(0, 0, 0), V(1, 0, 0), 0, 1, false},
      {"infinite edge passed over", shadowLeaf.root, V(0, 0, 0), V(inf, 0, 0), 0, 1, false},
      {"vertex outside the object passed over", shadowLeaf.root, V(0, 0, 0), V(1, 0, 0), 0, 7, false},
  };
  for (const Case& c : cases) {
    CObject3D* o = edgeObject(c.a, c.b, c.ea, c.eb);
    EXPECT_EQ(CBSPLight::ObjectInShadow(c.root, o), c.shadowed) << c.name;
    o->Free();
    delete o;
  }
  CObject3D bare;
  EXPECT_FALSE(CBSPLight::ObjectInShadow(shadowLeaf.root, &bare));
}

using lbsp_ref::V3;

CVector F(V3 v) { return V((float)v.x, (float)v.y, (float)v.z); }

// Groups of the shadow volume of one face that does not face the light: its
// own plane first, then a quad per edge reaching far away from the light.
void ShadowGroups(const lbsp_ref::Face& f, V3 light, CList<CTriangles>* groups) {
  using namespace lbsp_ref;
  const V3 n = FaceNormal(f);
  std::vector<CTriangle> own;
  for (size_t i = 1; i + 1 < f.size(); ++i) own.push_back({{F(f[0]), F(f[i]), F(f[i + 1])}});
  AddGroup(groups, F(n), F(f[0]), 0, own);
  V3 c{0, 0, 0};
  for (const V3& v : f) c = Add(c, Mul(v, 1.0 / f.size()));
  const V3 inside = Add(c, Sub(c, light));
  for (size_t i = 0; i < f.size(); ++i) {
    const V3 a = f[i], b = f[(i + 1) % f.size()];
    V3 m = Cross(Sub(a, light), Sub(b, light));
    if (Dot(m, Sub(inside, a)) < 0) m = Mul(m, -1);
    const V3 af = Add(a, Mul(Sub(a, light), 50)), bf = Add(b, Mul(Sub(b, light), 50));
    AddGroup(groups, F(m), F(a), 1, {{{F(a), F(b), F(bf)}}, {{F(a), F(bf), F(af)}}});
  }
}

struct Scene {
  std::vector<lbsp_ref::Face> faces;
  V3 light{0.3, 0.2, 8};
  CBSPLight bsp;
  std::vector<CVector> points;
  std::vector<bool> expected;

  Scene() {
    // A cube above the floor and a tilted plate.
    const double x0 = -1, x1 = 1, y0 = -1, y1 = 1, z0 = 2, z1 = 4;
    faces = {
        {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},  // bottom
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},  // top
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},  // y0
        {{x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}},  // y1
        {{x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}},  // x0
        {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},  // x1
    };
    lbsp_ref::Face plate = {{3, 3, 1}, {4, 3, 1.5}, {3, 4, 1.2}};
    if (lbsp_ref::FacesLight(plate, light)) std::swap(plate[1], plate[2]);
    faces.push_back(plate);
    CVector lp = F(light);
    for (const lbsp_ref::Face& f : faces) {
      if (lbsp_ref::FacesLight(f, light)) continue;
      CList<CTriangles> groups;
      ShadowGroups(f, light, &groups);
      bsp.Add(&groups, lp);
    }
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> xy(-6, 6), z(0, 7);
    while (points.size() < 4000) {
      const CVector p = V(xy(rng), xy(rng), points.size() % 2 ? z(rng) : 0.0f);
      const V3 q{p.x, p.y, p.z};
      if (lbsp_ref::BoundaryDistance(faces, light, q) <= 1e-3) continue;
      points.push_back(p);
      expected.push_back(!lbsp_ref::SegmentShadowed(faces, light, q));
    }
  }
};

TEST(LightBspQuery, LightedAgreesWithSegmentTest) {
  Scene s;
  bool sawLit = false, sawShadow = false;
  for (size_t i = 0; i < s.points.size(); ++i) {
    const CVector& p = s.points[i];
    EXPECT_EQ(s.bsp.Lighted(p), s.expected[i]) << p.x << " " << p.y << " " << p.z;
    sawLit |= s.expected[i];
    sawShadow |= !s.expected[i];
  }
  EXPECT_TRUE(sawLit);
  EXPECT_TRUE(sawShadow);
}

TEST(LightBspQuery, LightedFromThreadsMatchesOneThread) {
  Scene s;
  std::vector<char> one(s.points.size());
  for (size_t i = 0; i < s.points.size(); ++i) one[i] = s.bsp.Lighted(s.points[i]);
  std::vector<std::vector<char>> got(8, std::vector<char>(s.points.size()));
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k)
    threads.emplace_back([&, k] {
      for (int rep = 0; rep < 4; ++rep)
        for (size_t i = 0; i < s.points.size(); ++i) got[k][i] = s.bsp.Lighted(s.points[(i + k * 97) % s.points.size()]);
    });
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 8; ++k)
    for (size_t i = 0; i < s.points.size(); ++i) ASSERT_EQ(got[k][i], one[(i + k * 97) % s.points.size()]) << k;
}

}  // namespace lightbsp_test
