// Stencil shadow volumes on the recording back end: the built-in extrusion's
// length, the extruding effects' parameters (the near plane turned toward the
// light), morph, skinned and weighted volumes, the cone test's partial draw,
// the added objects' light choice, and what draws nothing.
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/qel.h"
#include "scene/stencilvolumes.h"
#include "scene_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// The cone test (answers from numpy in doubles).

TEST(StencilVolumeConic, CameraAgainstTheShadowCone) {
  const struct {
    const char* name;
    CVector light, direction, camera;
    float radius;
    bool inside;
    CVector axisPoint;  // the direction as rewritten
  } cases[] = {
      {"behind the light", {0, 0, 0}, {0, 0, 10}, {0, 0, -5}, 2, false, {0, 0, 10}},
      {"on the axis, nearer the light than |D| - r", {0, 0, 0}, {0, 0, 10}, {0, 0, 5}, 2, false, {0, 0, 5}},
      {"on the axis, within r of the sphere", {0, 0, 0}, {0, 0, 10}, {0, 0, 9}, 2, true, {0, 0, 9}},
      {"on the axis beyond the centre", {0, 0, 0}, {0, 0, 10}, {0, 0, 20}, 2, true, {0, 0, 20}},
      {"off the cone before the sphere", {0, 0, 0}, {0, 0, 10}, {10, 0, 5}, 2, false, {0, 0, 5}},
      {"off the cone beyond the sphere", {0, 0, 0}, {0, 0, 10}, {10, 0, 15}, 2, true, {0, 0, 15}},
      {"slanted axis, in the cone beyond", {1, 2, 3}, {3, 4, 0}, {7, 10, 4}, 1, true, {6, 8, 0}},
      {"slanted axis, off the cone before", {1, 2, 3}, {3, 4, 0}, {2.5f, 4, 9}, 1, false, {1.5f, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CVector a = c.light, d = c.direction, p = c.camera;
    EXPECT_EQ(Conic(a, d, p, c.radius), c.inside);
    EXPECT_NEAR(d.x, c.axisPoint.x, 1e-3f);
    EXPECT_NEAR(d.y, c.axisPoint.y, 1e-3f);
    EXPECT_NEAR(d.z, c.axisPoint.z, 1e-3f);
    EXPECT_EQ(a.x, c.light.x);
    EXPECT_EQ(p.z, c.camera.z);
  }
}

// A light at the sphere's centre gives no axis: the camera may be in its shadow.
TEST(StencilVolumeConic, ZeroDirectionCountsAsInside) {
  CVector a{1, 1, 1}, d{0, 0, 0}, p{50, 0, 0};
  EXPECT_TRUE(Conic(a, d, p, 1));
}

// ---------------------------------------------------------------------------
// The lights of an added object.

class StencilVolumeLights : public RenderedSceneTest {
 protected:
  // Lights 3, 5, 7, 9 and 11 at distances 1, 2, 3, 1 and 2 from the origin.
  void SetUp() override {
    RenderedSceneTest::SetUp();
    const struct {
      int n;
      CVector at;
    } lights[] = {{3, {1, 0, 0}}, {5, {0, 2, 0}}, {7, {0, 0, -3}}, {9, {0, -1, 0}}, {11, {-2, 0, 0}}};
    for (const auto& l : lights) api->SetLightPoint(l.n, l.at, 1, 1, 1, 1, 10);
    ground = AddWorld(MakeCube("ground", 4));
    added = AddAdded(MakeCube("added", 1));
    q->AddedGround[added] = ground;
  }
  void Slots(int l0, int l1, int l2) {
    q->World[ground]->Properties[0] = l0;
    q->World[ground]->Properties[1] = l1;
    q->World[ground]->Properties[2] = l2;
  }
  int ground = -1, added = -1;
};

TEST_F(StencilVolumeLights, NearestAndSecondNearestOfTheGroundObjectsLights) {
  const struct {
    const char* name;
    int l0, l1, l2;
    int nearest, second;
  } cases[] = {
      {"in order", 3, 5, 7, 3, 5},
      {"reversed", 7, 5, 3, 3, 5},
      {"third nearest, first before second", 5, 7, 3, 3, 5},
      {"second nearest, third between", 7, 3, 5, 3, 5},
      {"only L1 set", -1, 5, -1, 5, -1},
      {"none set: L0", -1, -1, -1, -1, -1},
      {"L0 and L1 tie: L0 first, L1 second", 3, 9, 5, 3, 9},
      {"L2 nearest, L0 and L1 tie: the second is L1", 5, 11, 3, 3, 11},
      {"the day light counts as unset", -666, 7, 5, 5, 7},
      {"a slot outside the light table counts as unset", 2000, 5, 7, 5, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Slots(c.l0, c.l1, c.l2);
    EXPECT_EQ(q->GetLightAdded(added, CVector{0, 0, 0}), c.nearest);
    EXPECT_EQ(q->GetLightAddedSnd(added, CVector{0, 0, 0}), c.second);
  }
}

// An unlinked object, or one outside the table, has no light: -1, and no world
// object is read.
TEST_F(StencilVolumeLights, NoLightForUnlinkedObjectsOrIndicesOutsideTheTables) {
  Slots(3, 5, 7);
  const struct {
    const char* name;
    int n, ground;
  } cases[] = {
      {"unlinked", 0, -1},
      {"ground outside the world table", 0, 1},
      {"ground far outside", 0, SCENE_OBJECTS + 5},
      {"added index -1", -1, 0},
      {"added index at the count", 1, 0},
      {"added index far outside", SCENE_OBJECTS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q->AddedGround[added] = c.ground;
    EXPECT_EQ(q->GetLightAdded(c.n, CVector{0, 0, 0}), -1);
    EXPECT_EQ(q->GetLightAddedSnd(c.n, CVector{0, 0, 0}), -1);
  }
  q->AddedGround[added] = ground;
}

// ---------------------------------------------------------------------------
// The draws.

// An extruding effect over edge quads with every parameter the draws set.
std::string ExtrusionText(bool morph, bool skinned, bool weighted) {
  std::string s = "[VERTEXFORMAT]\n";
  s += morph ? "MORPH\n" : skinned ? "XYZ NORMAL BLEND TEX0\n" : "XYZ NORMAL TEX0\n";
  s += "[DEFINES]\nVECTOR Light;\nMATRIX VIEWPROJ;\nMATRIX WORLD;\nMATRIX VIEW;\nMATRIX PROJNEARPLANE;\n"
       "VECTOR VSParams;\nVECTOR PSParams;\n";
  s += weighted ? "VECTOR Len;\nVECTOR ZNear;\n" : "VECTOR VAR;\n";
  if (morph) s += "VECTOR Interpolant;\n";
  if (skinned) s += "MATRIX PALETTE[8];\n";
  s += "[TECHNIQUE]\nMODEL2X\n[PASS0]\n[POSITION]\n";
  if (morph) s += "p = interpolate(iPos, iPos2, Interpolant, WORLD);\n";
  else if (skinned) s += "p = iPos *4 PALETTE[iWIndices.x];\np = p *4 WORLD;\n";
  else s += "p = iPos *4 WORLD;\n";
  s += "u = p - Light;\nu = u * VSParams;\nu = u * PSParams;\n";
  s += weighted ? "u = u * Len.x;\nu.w = ZNear.x;\n" : "u = u * VAR;\n";
  s += "q = p + u;\nvq = q *4 VIEW;\nb = q *4 PROJNEARPLANE;\nb = b *4 VIEWPROJ;\na = q *4 VIEWPROJ;\n"
       "oPos = a + b * vq.z;\n[RENDER_STATE]\n[END]\n";
  return s;
}

void Attach(CVertexBuffer* vb, const std::string& text) {
  std::vector<char> copy(text.begin(), text.end());
  copy.push_back(0);
  const char* message = vb->SetVertexProgram(copy.data());
  EXPECT_EQ(message, nullptr) << message;
  FreeShaderMessage(message);
}

void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z, float w) {
  float v[4] = {};
  ASSERT_TRUE(DrawVector(d, name, v)) << name;
  EXPECT_NEAR(v[0], x, 1e-5f) << name;
  EXPECT_NEAR(v[1], y, 1e-5f) << name;
  EXPECT_NEAR(v[2], z, 1e-5f) << name;
  EXPECT_NEAR(v[3], w, 1e-5f) << name;
}

void ExpectFloat(const SeenDraw& d, const char* name, float x) {
  float v[4] = {};
  ASSERT_TRUE(DrawVector(d, name, v)) << name;
  EXPECT_NEAR(v[0], x, 1e-5f) << name;
}

void ExpectMatrix(const SeenDraw& d, const char* name, const CMatrix& m, float within = 1e-5f) {
  float v[16] = {};
  ASSERT_TRUE(DrawMatrix(d, name, v)) << name;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(v[i], m.m[i], within) << name << " element " << i;
}

CMatrix Matrix(const float (&m)[16]) {
  CMatrix r;
  for (int i = 0; i < 16; ++i) r.m[i] = m[i];
  return r;
}

CMatrix Placed(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.RotationDegre(0, 30, 0);
  m.Translation(x, y, z);
  return m;
}

class StencilVolumesTest : public RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    q->Camera = CVector{1, 2, -10};
    view.View(q->Camera, CVector{0.6f, 0, 0.8f}, 0);
    api->LoadViewMatrix(view);
    ASSERT_TRUE(api->BEGIN());
    api->SetLightPoint(2, CVector{3, 4, 5}, 1, 1, 1, 1, 50);
    api->SetLightPoint(4, CVector{-5, 2, -20}, 1, 1, 1, 1, 50);
    q->shadowVolumeLength = 15;
    q->DynamicLightBounds = 1;
    q->actualCloneIndex = -1;
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->shadowVolumeLength = 15;
    q->actualCloneIndex = -1;
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    RenderedSceneTest::TearDown();
  }
  // An added cube of side 2 and the given radius with its edge buffer (sides
  // first, caps after).
  int AddedCube(float radius, unsigned format = 0x100D) {
    CObject3D* o = MakeCube("caster", 2);
    o->Radius = radius;
    o->VSParam.Init(1, 2, 3, 4);
    o->PSParam.Init(5, 6, 7, 8);
    const int n = AddAdded(o);
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, format);
    q->AddedEdgesVB[n] = edges;
    return n;
  }
  CVertexBuffer* Effect(bool morph, bool skinned = false, bool weighted = false) {
    CVertexBuffer* fx = new CVertexBuffer;
    fx->Init(3, 3);
    Attach(fx, ExtrusionText(morph, skinned, weighted));
    effects.push_back(fx);
    return fx;
  }
  std::vector<CVertexBuffer*> effects;
  CMatrix view;
};

// Near-plane projections of lights 2 (ahead of the camera) and 4 (behind it, the
// plane flipped), from numpy: k I - p l with p the plane, l the light (w = 1).
const float kAheadProjection[16] = {11.2f, -2.4f, -3, -0.6f, 0, 13, 0, 0, -2.4f, -3.2f, 9, -0.8f, -21.6f, -28.8f, -36, 5.8f};
const float kBehindProjection[16] = {8.8f, 1.2f, -12, 0.6f, 0, 11.8f, 0, 0, -4, 1.6f, -4.2f, 0.8f, -36, 14.4f, -144, 19};

// Without an effect of its own the volume goes through the built-in extrusion:
// length radius x 1.4 + the scene's volume length, the light stored in the buffer.
TEST_F(StencilVolumesTest, BuiltInExtrusionLength) {
  const struct {
    float radius, length, extrusion;
  } cases[] = {{10, 0, 14}, {10, 15, 29}, {2.5f, 1, 4.5f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.radius);
    const int n = AddedCube(c.radius);
    q->SetShadowVolumeLength(c.length);
    const CMatrix world = Placed(1, 2, 3);
    StartRecordingDraws();
    q->DrawAddedShadowVolume(n, 2, world);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].geometry, q->AddedEdgesVB[n]);
    EXPECT_EQ(q->AddedEdgesVB[n]->light_index, 2);
    EXPECT_FLOAT_EQ(q->AddedEdgesVB[n]->extrusion, c.extrusion);
    ExpectVector(draws[0], "VAR", c.extrusion, 0, 0.2f, 0);
    ExpectVector(draws[0], "Light", 3, 4, 5, 1);
    ExpectMatrix(draws[0], "WORLD", world);
    EmptyScene(q);
    q->Renderer = api;
  }
}

// An extruding effect gets the near plane turned toward the light: light 2 lies
// ahead of the camera, light 4 behind it.
TEST_F(StencilVolumesTest, EffectGetsTheNearPlaneTurnedTowardTheLight) {
  const struct {
    const char* name;
    int light;
    CVector position;
    const float (&projection)[16];
  } cases[] = {{"ahead", 2, {3, 4, 5}, kAheadProjection}, {"behind", 4, {-5, 2, -20}, kBehindProjection}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = AddedCube(3);
    CVertexBuffer* fx = Effect(false);
    q->Added[n]->EdgeEffect = fx;
    const CMatrix world = Placed(0, 1, 0);
    api->LoadWorldMatrix(world);
    StartRecordingDraws();
    q->DrawObjShadowVolume(q->AddedEdgesVB[n], q->Added[n], CVector{9, 9, 9}, c.position, 7);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].effect, fx);
    ExpectVector(draws[0], "VAR", 7, 0, 0.2f, 0);
    ExpectVector(draws[0], "Light", c.position.x, c.position.y, c.position.z, 1);
    ExpectMatrix(draws[0], "PROJNEARPLANE", Matrix(c.projection), 1e-4f);
    ExpectMatrix(draws[0], "VIEW", view);
    ExpectMatrix(draws[0], "WORLD", world);
    ExpectVector(draws[0], "VSParams", 1, 2, 3, 4);
    ExpectVector(draws[0], "PSParams", 5, 6, 7, 8);
    EXPECT_EQ(api->effect, nullptr) << "the effect is reset";
    EmptyScene(q);
    q->Renderer = api;
  }
}

// The clone being drawn gives its own vectors.
TEST_F(StencilVolumesTest, CloneVectorsReplaceTheObjects) {
  const int n = AddedCube(3);
  q->Added[n]->EdgeEffect = Effect(false);
  q->actualCloneIndex = 4;
  q->actualCloneVSParams.Init(-1, -2, -3, -4);
  q->actualClonePSParams.Init(-5, -6, -7, -8);
  StartRecordingDraws();
  q->DrawAddedShadowVolume(n, 2, Placed(0, 0, 0));
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  ExpectVector(draws[0], "VSParams", -1, -2, -3, -4);
  ExpectVector(draws[0], "PSParams", -5, -6, -7, -8);
  ExpectVector(draws[0], "VAR", 3 * 1.4f + 15, 0, 0.2f, 0);
}

// A morphing volume draws with the object's effect, or with the buffer's own one
// (never installed), and gets the buffer's interpolation factor.
TEST_F(StencilVolumesTest, MorphVolumeEffectAndInterpolant) {
  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "object's effect" : "buffer's effect");
    const int n = AddedCube(3, 0x80000 | 0x100D);
    CVertexBuffer* edges = q->AddedEdgesVB[n];
    CVertexBuffer* fx = edges;
    if (own) q->Added[n]->EdgeEffect = fx = Effect(true);
    else Attach(edges, ExtrusionText(true, false, false));
    edges->interpolant = 0.25f;
    edges->LockStream(0);  // the one key stream, uploaded
    edges->UnlockStream();
    edges->stream_a = edges->stream_b = 0;
    StartRecordingDraws();
    q->DrawObjMorphShadowVolume(edges, q->Added[n], CVector{0, 0, 0}, CVector{3, 4, 5}, 6);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].effect, fx);
    ExpectFloat(draws[0], "Interpolant", 0.25f);
    ExpectVector(draws[0], "VAR", 6, 0, 0.2f, 0);
    ExpectMatrix(draws[0], "PROJNEARPLANE", Matrix(kAheadProjection), 1e-4f);
    EXPECT_EQ(api->effect, nullptr);
    EmptyScene(q);
    q->Renderer = api;
  }
}

// A skinned world object's volume: one palette matrix per node, node matrix x the
// world matrix while the palette marker is negative, as they are otherwise.
TEST_F(StencilVolumesTest, TreeVolumePalettePerNode) {
  for (const int marker : {-1, 0}) {
    SCOPED_TRACE(marker);
    CObject3D* o = MakeCube("skinned", 2);
    const int n = AddWorld(o);
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x900D);
    Attach(edges, ExtrusionText(false, true, false));
    q->WorldEdgesVB[n] = edges;
    CTree* tree = new CTree;
    tree->Root = new CNode(nullptr, 0);
    for (int id = 1; id < 3; ++id) {
      CNode* child = new CNode(tree->Root, id);
      tree->Root->Add(child);
    }
    ASSERT_TRUE(tree->GrowMatrices(3));
    for (int i = 0; i < 3; ++i) tree->Matrices[i] = Placed((float)i, 0, 0);
    tree->FirstProp = marker;
    q->WorldTrees[n] = tree;
    const CMatrix world = Placed(0, 5, 0);
    api->LoadWorldMatrix(world);
    StartRecordingDraws();
    q->DrawObjTreeShadowVolume(n, CVector{0, 0, 0}, CVector{3, 4, 5}, 8);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].effect, edges);
    EXPECT_EQ(api->getState(104), 20);
    ExpectVector(draws[0], "VAR", 8, 0, 0.2f, 0);
    ExpectVector(draws[0], "Light", 3, 4, 5, 1);
    ExpectMatrix(draws[0], "PROJNEARPLANE", Matrix(kAheadProjection), 1e-4f);
    ExpectMatrix(draws[0], "VIEW", view);
    float palette[16 * 3] = {};
    ASSERT_TRUE(drawfixture::Read(draws[0], "PALETTE", palette, 16 * 3));
    for (int i = 0; i < 3; ++i) {
      const CMatrix want = marker < 0 ? Placed((float)i, 0, 0) * world : Placed((float)i, 0, 0);
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(palette[16 * i + k], want.m[k], 1e-4f) << i << ", " << k;
    }
    EmptyScene(q);
    q->Renderer = api;
  }
}

// A tree naming more nodes than it holds matrices sets only those it holds (the
// sanitizer sees any read past them).
TEST_F(StencilVolumesTest, TreeVolumeReadsOnlyTheMatricesTheTreeHolds) {
  CObject3D* o = MakeCube("skinned", 2);
  const int n = AddWorld(o);
  CVertexBuffer* edges = new CVertexBuffer;
  edges->CreateDegeneratedEdgesDynamicMerged(o, 0x900D);
  Attach(edges, ExtrusionText(false, true, false));
  q->WorldEdgesVB[n] = edges;
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  tree->Root->Add(new CNode(tree->Root, 5));
  ASSERT_TRUE(tree->GrowMatrices(2));
  tree->FirstProp = 0;
  q->WorldTrees[n] = tree;
  StartRecordingDraws();
  q->DrawObjTreeShadowVolume(n, CVector{0, 0, 0}, CVector{3, 4, 5}, 8);
  EXPECT_EQ(SeenDraws().size(), 1u);
}

// The weighted volume: "Len" and "ZNear" in place of "VAR", six palette matrices,
// the identity as world; nothing when the point lies behind the near plane farther
// than the light does.
TEST_F(StencilVolumesTest, WeightedVolumeParametersAndNearPlaneCut) {
  const int n = AddedCube(3, 0x900D);
  CVertexBuffer* edges = q->AddedEdgesVB[n];
  Attach(edges, ExtrusionText(false, true, true));
  CMatrix palette[6];
  for (int i = 0; i < 6; ++i) palette[i] = Placed(0, (float)i, 0);
  api->LoadWorldMatrix(Placed(7, 7, 7));
  StartRecordingDraws();
  q->DrawAddedWeightedShadowVolume(n, CVector{0, 0, 0}, palette, 2, 11);
  std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].effect, edges);
  ExpectFloat(draws[0], "Len", 11);
  ExpectFloat(draws[0], "ZNear", 0.2f);
  ExpectVector(draws[0], "Light", 3, 4, 5, 1);
  CMatrix identity;
  identity.Id();
  ExpectMatrix(draws[0], "WORLD", identity);
  ExpectMatrix(draws[0], "PROJNEARPLANE", Matrix(kAheadProjection), 1e-4f);
  float got[16 * 6] = {};
  ASSERT_TRUE(drawfixture::Read(draws[0], "PALETTE", got, 16 * 6));
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 16; ++k) EXPECT_NEAR(got[16 * i + k], palette[i].m[k], 1e-5f);

  // Light 4 lies 11.6 behind the near plane: a point 20 behind is cut, one 5
  // behind is drawn, and so is one 20 ahead.
  const struct {
    CVector point;
    size_t draws;
  } points[] = {{{1 - 0.6f * 20, 2, -10 - 0.8f * 20}, 0}, {{1 - 0.6f * 5, 2, -10 - 0.8f * 5}, 1}, {{13, 2, 6}, 1}};
  for (const auto& p : points) {
    StartRecordingDraws();
    q->DrawAddedWeightedShadowVolume(n, p.point, palette, 4, 11);
    EXPECT_EQ(SeenDraws().size(), p.draws) << p.point.x;
  }
}

// The cone test: a camera outside the shadow cone draws the sides only (three
// indices per side triangle), one that may be inside the whole volume; the full
// count is back after the draw.
TEST_F(StencilVolumesTest, ConeTestDrawsTheSidesOnlyOutsideTheCone) {
  const int n = AddedCube(2);
  CVertexBuffer* edges = q->AddedEdgesVB[n];
  const int sides = 3 * edges->edge_triangle_count, full = edges->index_capacity;
  ASSERT_GT(sides, 0);
  ASSERT_GT(full, sides);
  q->Added[n]->BoxCenter = CVector{0, 0, 0};
  q->Added[n]->BoxRadius = 1.8f;
  const CMatrix world = Placed(3, 4, 10);  // 5 beyond light 2 along z
  const struct {
    const char* name;
    CVector camera;
    int drawn;
  } cases[] = {
      {"camera beside the light", {20, 4, 5}, sides},
      {"camera behind the light", {3, 4, -20}, sides},
      {"camera in the shadow", {3, 4, 30}, full},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q->Camera = c.camera;
    StartRecordingDraws();
    q->DrawAddedShadowVolumeConic(n, 2, nullptr, world, q);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ((int)draws[0].record->count, c.drawn);
    EXPECT_EQ(edges->index_count, full);
    EXPECT_EQ(edges->light_index, 2);
    ExpectMatrix(draws[0], "WORLD", world);
  }
}

// With the cone test off the given object's radius sets the length.
TEST_F(StencilVolumesTest, ConeTestOffUsesTheGivenObject) {
  const int n = AddedCube(2);
  CObject3D* other = MakeCube("other", 1);
  other->Radius = 20;
  q->DynamicLightBounds = 0;
  q->Camera = CVector{20, 4, 5};
  StartRecordingDraws();
  q->DrawAddedShadowVolumeConic(n, 2, other, Placed(3, 4, 10), q);
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ((int)draws[0].record->count, q->AddedEdgesVB[n]->index_capacity);
  ExpectVector(draws[0], "VAR", 20 * 1.4f + 15, 0, 0.2f, 0);
  other->Free();
  delete other;
}

// No edge buffer, no light (-1, as the light choice answers for an unlinked
// object) or an index outside the tables: nothing is drawn.
TEST_F(StencilVolumesTest, NothingDrawnWithoutEdgeBufferOrLight) {
  const int bare = AddAdded(MakeCube("bare", 2));
  const int cube = AddedCube(2);
  CMatrix palette[6];
  for (CMatrix& m : palette) m.Id();
  const CMatrix world = Placed(3, 4, 10);
  const struct {
    const char* name;
    int n, light;
  } cases[] = {
      {"no edge buffer", bare, 2},   {"light -1", cube, -1},        {"light outside the table", cube, 1024},
      {"object -1", -1, 2},          {"object at the count", 2, 2}, {"object far outside", SCENE_OBJECTS, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartRecordingDraws();
    q->DrawAddedShadowVolume(c.n, c.light, world);
    for (const int cone : {0, 1}) {
      q->DynamicLightBounds = cone;
      q->DrawAddedShadowVolumeConic(c.n, c.light, q->Added[cube], world, q);
    }
    q->DrawAddedWeightedShadowVolume(c.n, CVector{3, 4, 10}, palette, c.light, 5);
    EXPECT_EQ(SeenDraws().size(), 0u);
    EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitives"), 0);
  }
  EXPECT_EQ(q->AddedEdgesVB[cube]->light_index, -1);

  // World objects without a skinned edge buffer or a tree, or outside the table.
  const int w = AddWorld(MakeCube("world", 2));
  StartRecordingDraws();
  for (const int n : {w, -1, w + 1, (int)SCENE_OBJECTS}) q->DrawObjTreeShadowVolume(n, CVector{}, CVector{3, 4, 5}, 5);
  q->DrawObjShadowVolume(nullptr, q->Added[cube], CVector{}, CVector{3, 4, 5}, 5);
  q->DrawObjMorphShadowVolume(nullptr, q->Added[cube], CVector{}, CVector{3, 4, 5}, 5);
  EXPECT_EQ(SeenDraws().size(), 0u);
}

}  // namespace
