// Walks over the world-object links (visibility, the visible-set walk, the
// light merging), the light ranking around an object, the inclusion tests, and
// the object helpers of the box pass: emitting faces, local boxes and the
// buffers an impostor shares with its source.
#include <gtest/gtest.h>
#include <string.h>

#include <array>
#include <vector>

#include "render/api.h"
#include "scene/lighting/lightbsp.h"
#include "../scene_fixture.h"

namespace gather_test {

struct Box {
  float b[6];  // x min, x max, y min, y max, z min, z max
  int status;
  CVector at;  // position
};

// A box of side 2 r around c.
Box Around(CVector c, float r, int status) {
  return Box{{c.x - r, c.x + r, c.y - r, c.y + r, c.z - r, c.z + r}, status, c};
}

using Links = std::vector<std::pair<int, int>>;

class GatherTest : public RenderedSceneTest {
 protected:
  void TearDown() override {
    memset(q->worldAdjacencyCount, 0, 64);
    q->LightFadeRadius = 12.0f;
    q->nbLights = 0;
    RenderedSceneTest::TearDown();
  }
  void World(const std::vector<Box>& boxes, const Links& links) {
    for (const Box& x : boxes) {
      CObject3D* o = MakeCube("piece", 1);
      memcpy(o->Bounds, x.b, sizeof x.b);
      o->Status = x.status;
      o->Coo = x.at;
      AddWorld(o);
    }
    for (const auto& l : links) {
      q->worldAdjacency[l.first][q->worldAdjacencyCount[l.first]++] = (short)l.second;
      q->worldAdjacency[l.second][q->worldAdjacencyCount[l.second]++] = (short)l.first;
    }
  }
  std::vector<int> InView() {
    std::vector<int> v;
    for (int i = 0; i < q->nbWorld; ++i) v.push_back(q->World[i]->InView);
    return v;
  }
  // Lights at the given positions, each held by the given world object.
  void Lights(const std::vector<std::pair<CVector, int>>& lights) {
    for (int i = 0; i < (int)lights.size(); ++i) {
      api->SetLightPoint(i, lights[i].first, 1, 1, 1, 1, 10);
      q->BSPLights[i] = new CBSPLight;
      q->BSPLights[i]->LightObject = lights[i].second;
    }
    q->nbLights = (int)lights.size();
  }
};

// n pieces along x, ten apart, of side 2.
std::vector<Box> Row(int n, int status = 0) {
  std::vector<Box> v;
  for (int k = 0; k < n; ++k) v.push_back(Around({10.0f * k, 0, 0}, 1, status));
  return v;
}

TEST_F(GatherTest, VisibilityWalkEdgeCases) {
  // E0 exterior at the origin; E1 exterior just outside its box (within 1), not
  // linked; P2 plain inside E0's box and linked to it; E3 exterior far off.
  const std::vector<Box> open{Around({0, 0, 0}, 5, 2), Around({5.5f, 0, 0}, 0.2f, 2), Around({1, 0, 0}, 0.5f, 1),
                              Around({50, 0, 0}, 1, 2)};
  // 0 - 1 - 5 - 3 - 4 and 0 - 2 - 3: the walk through 1 reaches 3 first, at its
  // last step, so 4 is never reached though 0 - 2 - 3 - 4 is three steps.
  const std::vector<Box> six = Row(6);
  struct Case {
    const char* what;
    std::vector<Box> boxes;
    Links links;
    int start, max;
    std::vector<int> marks;
  } cases[] = {
      {"max 0 from an exterior object", open, {{0, 2}}, 0, 0, {1, 1, 0, 0}},
      {"max 0 from a plain object", open, {{0, 2}}, 2, 0, {0, 0, 1, 0}},
      {"max 1: the link and the overlap", open, {{0, 2}}, 0, 1, {1, 1, 1, 0}},
      // From P2 through E3 to E1, whose overlap marks E0.
      {"the overlap of an object reached by links", open, {{2, 3}, {3, 1}}, 2, 2, {1, 1, 1, 1}},
      {"a cycle of three", Row(3), {{0, 1}, {1, 2}, {2, 0}}, 0, 4, {1, 1, 1}},
      {"reached once, the first way in", six, {{0, 1}, {0, 2}, {1, 5}, {5, 3}, {2, 3}, {3, 4}}, 0, 3,
       {1, 1, 1, 1, 0, 1}},
      {"four steps", Row(6), {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}}, 0, 4, {1, 1, 1, 1, 1, 0}},
      {"not a world object", Row(2), {{0, 1}}, 7, 4, {0, 0}},
  };
  for (const Case& c : cases) {
    World(c.boxes, c.links);
    for (int i = 0; i < q->nbWorld; ++i) q->World[i]->InView = 5;
    q->Recurs_CheckVisibility(-1, c.start, 0, c.max);
    EXPECT_EQ(InView(), c.marks) << c.what;
    EmptyScene(q);
    q->Renderer = api;
    memset(q->worldAdjacencyCount, 0, 64);
  }
  q->Recurs_CheckVisibility(-1, 0, 0, 4);  // no world objects: nothing happens
}

TEST_F(GatherTest, VisibleSetWalkCostsOnlyStepsOutOfTheCurrentObject) {
  // Nested: each piece's position inside the previous one's box (grown by 0.1),
  // then a piece outside them all.
  const std::vector<Box> nested{Around({0, 0, 0}, 8, 0), Around({1, 0, 0}, 6, 0), Around({6.95f, 0, 0}, 2, 0),
                                Around({20, 0, 0}, 1, 0), Around({40, 0, 0}, 1, 0)};
  struct Case {
    const char* what;
    std::vector<Box> boxes;
    Links links;
    int max;
    std::vector<int> marks, steps;  // steps: -1 where unmarked
  } cases[] = {
      {"a nested chain costs nothing", nested, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 1, {1, 1, 1, 1, 0},
       {-1, 0, 0, 0, -1}},
      {"then each step out costs one", nested, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, 2, {1, 1, 1, 1, 1},
       {-1, 0, 0, 0, 1}},
      {"a plain chain", Row(4), {{0, 1}, {1, 2}, {2, 3}}, 2, {1, 1, 1, 0}, {-1, 0, 1, -1}},
      {"max 0", Row(2), {{0, 1}}, 0, {1, 0}, {-1, -1}},
  };
  for (const Case& c : cases) {
    World(c.boxes, c.links);
    for (int i = 0; i < q->nbWorld; ++i) {
      q->World[i]->InView = 0;
      q->World[i]->VisibilityStep = -1;
    }
    q->World[0]->InView = 1;
    q->Recurs_CheckVisibilityPVS(-1, 0, 0, c.max);
    std::vector<int> steps;
    for (int i = 0; i < q->nbWorld; ++i) steps.push_back(q->World[i]->VisibilityStep);
    EXPECT_EQ(InView(), c.marks) << c.what;
    EXPECT_EQ(steps, c.steps) << c.what;
    EmptyScene(q);
    q->Renderer = api;
    memset(q->worldAdjacencyCount, 0, 64);
  }
}

TEST_F(GatherTest, InclusionTests) {
  CObject3D* b = MakeCube("b", 1);
  const float box[6] = {0, 10, 0, 4, 0, 10};
  memcpy(b->Bounds, box, sizeof box);
  CObject3D* a = MakeCube("a", 1);
  AddWorld(a);
  AddWorld(b);
  struct Case {
    CVector at;
    float m;
    bool object, inclusion;
  } cases[] = {
      {{5, 2, 5}, 0, true, true},
      {{10, 2, 5}, 0, false, true},     // on the box's face: not strictly inside
      {{10.5f, 2, 5}, 1, true, false},  // within the grown box; beyond x max + 0.3
      {{10.2f, 2, 5}, 0, false, true},  // within x max + 0.3
      {{10.3f, 2, 5}, 0, false, false},
      {{5, 2, -0.29f}, 0, false, true},
      {{5, 500, 5}, 0, false, true},  // far above: height is not tested by Inclusion
      {{5, 4.5f, 5}, 0.5f, false, true},
      {{5, 4.4f, 5}, 0.5f, true, true},
  };
  for (const Case& c : cases) {
    a->Coo = c.at;
    EXPECT_EQ(q->ObjectInclusion(a, b, c.m), c.object) << c.at.x << " " << c.at.y << " " << c.at.z;
    EXPECT_EQ(q->Inclusion(a, b), c.inclusion) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
  b->Coo = CVector{5, 2, 5};
  memcpy(b->Bounds, box, sizeof box);
  EXPECT_FALSE(q->ObjectInclusion(b, b, 1));
  EXPECT_FALSE(q->Inclusion(b, b));
  EXPECT_FALSE(q->ObjectInclusion(nullptr, b, 1));
  EXPECT_FALSE(q->Inclusion(b, nullptr));
}

TEST_F(GatherTest, MergingMarksWorldObjectsWithinFourSteps) {
  World(Row(6), {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
  struct Case {
    int host;
    std::vector<int> marks;
  } cases[] = {{0, {1, 1, 1, 1, 1, 0}}, {2, {1, 1, 1, 1, 1, 1}}, {-1, {0, 0, 0, 0, 0, 0}}};
  for (const Case& c : cases) {
    for (int i = 0; i < 6; ++i) q->WorldGather[i] = 7;
    q->Recurs_MergeObjectsLight(c.host, CVector{0, 0, 0}, 0, 4);
    EXPECT_EQ(std::vector<int>(q->WorldGather, q->WorldGather + 6), c.marks) << c.host;
  }
}

TEST_F(GatherTest, AddedMergingLooksAtBoxEdges) {
  // Fade radius 12: heights within 7.8 of the light count. Light at the origin, reach 3.
  struct Case {
    const char* what;
    float box[6];
    int mark;
  } cases[] = {
      {"a corner within reach", {2, 5, -1, 1, 2, 5}, 1},
      {"only the box's inside within reach", {-50, 50, -50, 50, -50, 50}, 0},
      {"an edge passes near, its ends far", {-20, 20, -1, 1, 2.5f, 6}, 1},
      {"an edge just too far", {-20, 20, -1, 1, 3.1f, 6}, 0},
      {"a corner of a tall box within reach", {2, 3, -1, 8, 2, 3}, 1},
      {"far away", {100, 101, 0, 1, 0, 1}, 0},
  };
  for (const Case& c : cases) {
    CObject3D* o = MakeCube("added", 1);
    memcpy(o->Bounds, c.box, sizeof c.box);
    AddAdded(o);
  }
  for (int i = 0; i < q->nbAdded; ++i) q->AddedGround[i] = 7;
  q->Recurs_MergeObjectsLightAdded(-1, CVector{0, 0, 0}, 3, 0);
  for (int i = 0; i < q->nbAdded; ++i) EXPECT_EQ(q->AddedGround[i], cases[i].mark) << cases[i].what;

  // Corners within reach but all above 0.65 of the fade radius.
  const float high[6] = {0, 1, 8, 9, 0, 1};
  memcpy(q->Added[0]->Bounds, high, sizeof high);
  q->Recurs_MergeObjectsLightAdded(-1, CVector{0, 0, 0}, 20, 0);
  EXPECT_EQ(q->AddedGround[0], 0);
  q->LightFadeRadius = 20;
  q->Recurs_MergeObjectsLightAdded(-1, CVector{0, 0, 0}, 20, 0);
  EXPECT_EQ(q->AddedGround[0], 1);
}

TEST_F(GatherTest, LightRankingByLinkDepthThenDistance) {
  using Six = std::array<int, 6>;
  struct Case {
    const char* what;
    float fade;
    std::vector<Box> boxes;
    Links links;
    std::vector<std::pair<CVector, int>> lights;
    Six best;
  } cases[] = {
      // Depth 0 at distance 290 before depth 1 at distance 10: the distance does
      // not run into the depth.
      {"depth before distance", 120, Row(3), {{0, 1}, {1, 2}}, {{{290, 0, 0}, 1}, {{10, 0, 0}, 2}},
       {0, 1, -1, -1, -1, -1}},
      {"nearest first at one depth", 12, Row(2), {{0, 1}}, {{{9, 0, 0}, 1}, {{3, 0, 0}, 0}, {{5, 0, 0}, 0}},
       {1, 2, 0, -1, -1, -1}},
      // Farther than 2.5 F, or more than 0.7 F above or below, is never listed.
      {"out of the fade radius", 12, Row(2), {{0, 1}},
       {{{30, 0, 0}, 1}, {{29.9f, 0, 0}, 1}, {{0, 8.4f, 0}, 0}, {{0, -8.3f, 0}, 0}}, {3, 1, -1, -1, -1, -1}},
      // Equal depth and integer distance: the first found wins.
      {"equal keys keep the order found", 12, Row(2), {{0, 1}}, {{{0, 0, 5.7f}, 1}, {{0, 0, 5.2f}, 0}},
       {1, 0, -1, -1, -1, -1}},
      // Depths 0 to 4 test the links of each object: five link steps are found,
      // six are not.
      {"five steps", 120, Row(7), {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}},
       {{{1, 0, 0}, 6}, {{2, 0, 0}, 5}, {{3, 0, 0}, 4}}, {2, 1, -1, -1, -1, -1}},
      {"more than six", 120, Row(1), {},
       {{{7, 0, 0}, 0}, {{6, 0, 0}, 0}, {{5, 0, 0}, 0}, {{4, 0, 0}, 0}, {{3, 0, 0}, 0}, {{2, 0, 0}, 0},
        {{1, 0, 0}, 0}},
       {6, 5, 4, 3, 2, 1}},
      {"lights of unlinked objects", 120, Row(2), {}, {{{1, 0, 0}, 1}}, {-1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    q->LightFadeRadius = c.fade;
    World(c.boxes, c.links);
    Lights(c.lights);
    int out[6] = {9, 9, 9, 9, 9, 9};
    q->TabLight(0, out);
    EXPECT_EQ((Six{out[0], out[1], out[2], out[3], out[4], out[5]}), c.best) << c.what;
    EXPECT_EQ(q->FoundLights.Count(), 0) << c.what;
    EmptyScene(q);
    q->Renderer = api;
    memset(q->worldAdjacencyCount, 0, 64);
  }
  // Without world objects out keeps its contents; an object outside the table
  // finds nothing.
  int out[6] = {9, 9, 9, 9, 9, 9};
  q->TabLight(0, out);
  EXPECT_EQ(out[0], 9);
  World(Row(2), {{0, 1}});
  Lights({{{1, 0, 0}, 0}});
  q->TabLight(5, out);
  EXPECT_EQ(out[0], -1);
  EXPECT_EQ(out[5], -1);
}

// Every object links to every other: the search meets each object again and
// again through the cycles; each light is listed once, at its first depth.
TEST_F(GatherTest, LightSearchOverADenseGraph) {
  Links links;
  for (int a = 0; a < 40; ++a)
    for (int b = a + 1; b < 40; ++b) links.push_back({a, b});
  World(Row(40), links);
  q->LightFadeRadius = 1000;
  Lights({{{395, 0, 0}, 39}, {{5, 0, 0}, 1}});
  int out[6];
  q->TabLight(0, out);
  EXPECT_EQ((std::array<int, 6>{out[0], out[1], out[2], out[3], out[4], out[5]}),
            (std::array<int, 6>{1, 0, -1, -1, -1, -1}));
}

TEST_F(GatherTest, EmittingFacesAndLocalBoxes) {
  q->Textures[3].Present = 1;
  q->Textures[3].TextureKind = 2;
  q->Textures[4].Present = 1;
  q->Textures[4].TextureKind = 1;
  q->Textures[5].TextureKind = 2;  // not present
  struct Case {
    std::vector<int> slots;  // per face
    int found;
  } cases[] = {{{0, 4, 5}, -1}, {{4, 3, 3}, 3}, {{-1, 9999, 3}, 3}, {{}, -1}};
  for (const Case& c : cases) {
    CObject3D* o = MakeCube("o", 2);
    const int faces = o->nFaces;
    ASSERT_GE(faces, 3);
    o->nFaces = (int)c.slots.size();
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)c.slots[f];
    EXPECT_EQ(q->DetectFacesEmitances(o), c.found);
    o->nFaces = faces;
    DeleteObject(o);
  }
  EXPECT_EQ(q->DetectFacesEmitances(nullptr), -1);

  CObject3D* o = MakeCube("o", 2);
  o->Coo = CVector{100, 50, 0};
  o->Calculate();
  q->CalcBox(o);
  EXPECT_EQ((std::vector<float>(o->Bounds, o->Bounds + 6)), (std::vector<float>{-1, 1, -1, 1, -1, 1}));
  const int vertices = o->nVertices;
  o->nVertices = 0;
  q->CalcBox(o);
  EXPECT_EQ((std::vector<float>(o->Bounds, o->Bounds + 6)),
            (std::vector<float>{1e7f, -1e7f, 1e7f, -1e7f, 1e7f, -1e7f}));
  o->nVertices = vertices;
  DeleteObject(o);
}

// The source owns the buffers its impostors show: releasing or rebuilding it
// clears them in every impostor, and releasing an impostor frees nothing.
TEST_F(GatherTest, ImpostorsNeverOwnTheirSourcesBuffers) {
  for (int i = 0; i < 3; ++i) {
    CObject3D* o = MakeCube("added", 1);
    o->Coo = CVector{3.0f * i, 0, 0};
    if (i > 0) o->Impostor = 0;
    AddAdded(o);
  }
  q->AddedVB[0] = MakeBuffer();
  q->AddedEdgesVB[0] = MakeBuffer();
  q->AddedVB[2] = MakeBuffer();  // the impostor's own, from before: released when it takes its source's
  q->AddedDrawingCode[0] = 1;
  q->Added[0]->BoxRadius = 0;
  q->Boxes();
  for (int i : {1, 2}) {
    EXPECT_EQ(q->AddedVB[i], q->AddedVB[0]);
    EXPECT_EQ(q->AddedEdgesVB[i], q->AddedEdgesVB[0]);
    EXPECT_EQ(q->AddedDrawingCode[i], 1);
    EXPECT_FLOAT_EQ(q->Added[i]->Radius, q->Added[0]->Radius);
    EXPECT_FLOAT_EQ(q->Added[i]->BoxRadius, q->Added[0]->BoxRadius);
    // The source's box moved to the impostor's position.
    EXPECT_FLOAT_EQ(q->Added[i]->Bounds[0], q->Added[0]->Bounds[0] + 3.0f * i);
    EXPECT_FLOAT_EQ(q->Added[i]->Bounds[3], q->Added[0]->Bounds[3]);
  }
  EXPECT_GT(q->Added[0]->BoxRadius, 0.8f);
  q->SRCleanWOAdded(1);  // an impostor releases nothing
  EXPECT_EQ(q->AddedVB[1], q->AddedVB[0]);
  ASSERT_NE(q->AddedVB[0], nullptr);
  q->SRCleanWOAdded(0);
  for (int i : {0, 1, 2}) {
    EXPECT_EQ(q->AddedVB[i], nullptr) << i;
    EXPECT_EQ(q->AddedEdgesVB[i], nullptr) << i;
  }
  // Rebuilt, shared again, rebuilt while shared, then released again.
  q->CreateVertexBufferAdded(0, 0);
  ASSERT_NE(q->AddedVB[0], nullptr);
  q->BoxesAdded(1);
  EXPECT_EQ(q->AddedVB[2], q->AddedVB[0]);
  q->CreateVertexBufferAdded(0, 0);
  EXPECT_EQ(q->AddedVB[1], nullptr);
  EXPECT_EQ(q->AddedVB[2], nullptr);
  q->BoxesAdded(0);
  EXPECT_EQ(q->AddedVB[1], q->AddedVB[0]);
  CVertexBuffer* source = q->AddedVB[0];
  q->CreateVertexBufferAdded(1, 0);  // rebuilding an impostor's buffer leaves its source's alone
  EXPECT_EQ(q->AddedVB[0], source);
  EXPECT_NE(q->AddedVB[1], source);
  q->BoxesAdded(0);  // and that buffer of its own goes when it shares its source's again
  EXPECT_EQ(q->AddedVB[1], source);
  q->SRCleanWOAdded(0);
  for (int i : {0, 1, 2}) EXPECT_EQ(q->AddedVB[i], nullptr) << i;
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
}

}  // namespace gather_test
