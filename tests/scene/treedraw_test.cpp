// Bone-tree drawing: the CPU skinning of an animated buffer (against numpy float32
// answers), the rest pose, clone poses, and the skinned draws on the recording back
// end (the palette before every draw, culling, the light passes, the trees refused).
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/bonetools.h"
#include "scene/effectslots.h"
#include "scene/effectsources.h"
#include "scene_fixture.h"

namespace {

CMatrix Matrix(std::initializer_list<float> v) {
  CMatrix m;
  int i = 0;
  for (float f : v) m.m[i++] = f;
  return m;
}

// Node 0 turns a quarter about z and moves by (1, 2, 3); node 1 doubles x and moves
// z by -5.
const CMatrix kNode0 = Matrix({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
const CMatrix kNode1 = Matrix({2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1});

// A tree of `nodes` nodes in a chain (the scene releases it), palette built.
CTree* NewTree(int nodes) {
  CTree* t = new CTree;
  CNode* parent = nullptr;
  for (int i = 0; i < nodes; ++i) {
    CNode* n = parent ? new CNode(parent, i) : new CNode;
    n->Id = i;
    if (parent)
      parent->Add(n);
    else
      t->Root = n;
    parent = n;
  }
  t->GrowMatrices(nodes);
  t->Applied = 1;
  t->FirstProp = 0;
  return t;
}

void SetVertex(CVertex& v, CVector p, CVector n, short b1, short b2, float w) {
  v.Stok = p;
  v.Norm = n;
  v.Calc = CVector{-99, -99, -99};
  v.NormCalc = CVector{-99, -99, -99};
  v.Diffuse.Init(w, 1 - w, 0, 0);
  const unsigned short bones[4] = {(unsigned short)b1, (unsigned short)b2, 0, 0};
  SetBoneIndices(v, bones);
}

void ExpectVector(const CVector& v, float x, float y, float z, float tolerance, const char* what) {
  EXPECT_NEAR(v.x, x, tolerance) << what;
  EXPECT_NEAR(v.y, y, tolerance) << what;
  EXPECT_NEAR(v.z, z, tolerance) << what;
}

class TreeCPUTest : public SceneTest {
 protected:
  void TearDown() override {
    memset(q->worldCPUSkinned, 0, sizeof q->worldCPUSkinned);
    SceneTest::TearDown();
  }
  // World object with the five vertices of the skinning cases, its two-node tree and,
  // when asked, an animated buffer of positions, normals and skin.
  int SkinnedObject(bool buffer) {
    CObject3D* o = new CObject3D;
    o->Init(5, 1);
    CVertex* v = o->Vertices;
    SetVertex(v[0], {1, 0, 0}, {1, 0, 0}, 0, 1, 1.0f);       // weight 1: node 0 alone
    SetVertex(v[1], {0, 1, 2}, {0, 1, 0}, 0, 1, 0.0f);       // weight 0: node 1 alone
    SetVertex(v[2], {1, 1, 1}, {0.6f, 0.8f, 0}, 1, 0, 0.25f);  // a quarter of node 1
    SetVertex(v[3], {3, 4, 5}, {0, 0, 1}, 2, 0, 0.5f);       // node 2: past the tree
    SetVertex(v[4], {6, 7, 8}, {0, 1, 0}, 0, -1, 0.5f);      // a negative bone
    const int n = AddWorld(o);
    CTree* t = NewTree(2);
    t->Matrices[0] = kNode0;
    t->Matrices[1] = kNode1;
    q->WorldTrees[n] = t;
    if (buffer) {
      CVertexBuffer* vb = new CVertexBuffer;
      vb->format = VB_POSITIONS | VB_NORMALS | VB_SKINNING;
      vb->Init(5, 3);
      q->WorldVB[n] = vb;
    }
    return n;
  }
};

// Positions and normals by numpy: p x M in float32 for each bone, (p1 - p2) w + p2,
// normals by the 3 x 3 parts, normalised.
TEST_F(TreeCPUTest, TwoBoneSkinningBlendsByTheFirstWeight) {
  const int n = SkinnedObject(true);
  q->PrecalcBonesTrees(n);
  const CVertex* v = q->World[n]->Vertices;
  ExpectVector(v[0].Calc, 1, 3, 3, 1e-6f, "weight 1: first bone only");
  ExpectVector(v[0].NormCalc, 0, 1, 0, 2e-3f, "weight 1 normal");
  ExpectVector(v[1].Calc, 0, 1, -3, 1e-6f, "weight 0: second bone only");
  ExpectVector(v[1].NormCalc, 0, 1, 0, 2e-3f, "weight 0 normal");
  ExpectVector(v[2].Calc, 0.5f, 2.5f, 2.0f, 1e-6f, "weight 0.25");
  ExpectVector(v[2].NormCalc, -0.41905817f, 0.9079594f, 0, 2e-3f, "weight 0.25 normal");
  ExpectVector(v[3].Calc, 3, 4, 5, 0, "a bone past the node count leaves the vertex in place");
  ExpectVector(v[3].NormCalc, 0, 0, 1, 0, "and its normal");
  ExpectVector(v[4].Calc, 6, 7, 8, 0, "a negative bone leaves it in place");

  // The buffer takes every computed position and normal and is marked CPU-skinned.
  const CVertexBuffer* vb = q->WorldVB[n];
  for (int i = 0; i < 5; ++i) {
    const CVector p{vb->positions[3 * i], vb->positions[3 * i + 1], vb->positions[3 * i + 2]};
    const CVector m{vb->normals[3 * i], vb->normals[3 * i + 1], vb->normals[3 * i + 2]};
    ExpectVector(p, v[i].Calc.x, v[i].Calc.y, v[i].Calc.z, 0, "buffer position");
    ExpectVector(m, v[i].NormCalc.x, v[i].NormCalc.y, v[i].NormCalc.z, 0, "buffer normal");
  }
  EXPECT_EQ(q->worldCPUSkinned[n], 1);
}

TEST_F(TreeCPUTest, SkinningWithoutTreeOrBufferOrObjectIndex) {
  const int n = SkinnedObject(false);
  q->PrecalcBonesTrees(n);  // no buffer: the object's fields alone
  ExpectVector(q->World[n]->Vertices[0].Calc, 1, 3, 3, 1e-6f, "computed without a buffer");
  EXPECT_EQ(q->worldCPUSkinned[n], 0);
  for (int bad : {-1, n + 1, int(SCENE_OBJECTS), 1 << 30}) q->PrecalcBonesTrees(bad);
  SUCCEED();
}

TEST_F(TreeCPUTest, ResetWritesTheRestPoseOfObjectsWithTreeAndBuffer) {
  const int n = SkinnedObject(true);
  q->PrecalcBonesTrees(n);
  // A second object with a tree but no buffer, a third with a buffer but no tree.
  const int bare = SkinnedObject(false);
  CObject3D* plain = MakeCube("plain", 1);
  const int untreed = AddWorld(plain);
  CVertexBuffer* other = new CVertexBuffer;
  other->format = VB_POSITIONS | VB_NORMALS;
  other->Init(1, 3);
  other->positions[0] = 42;
  q->WorldVB[untreed] = other;

  q->ResetTreesVertexBuffer();
  const CObject3D* o = q->World[n];
  const CVertexBuffer* vb = q->WorldVB[n];
  for (int i = 0; i < 5; ++i) {
    const CVertex& v = o->Vertices[i];
    EXPECT_EQ(vb->positions[3 * i], v.Stok.x);
    EXPECT_EQ(vb->positions[3 * i + 2], v.Stok.z);
    EXPECT_EQ(vb->normals[3 * i + 1], v.Norm.y);
    EXPECT_EQ(vb->weights[4 * i], v.Diffuse.r);
    EXPECT_EQ(vb->weights[4 * i + 1], v.Diffuse.g);
  }
  EXPECT_EQ(vb->bone_indices[4 * 2], 1) << "bones as stored";
  EXPECT_EQ(vb->bone_indices[4 * 3], 2);
  // The computed fields stay as the skinning left them.
  ExpectVector(o->Vertices[0].Calc, 1, 3, 3, 1e-6f, "computed position kept");
  EXPECT_EQ(q->WorldVB[bare], nullptr);
  EXPECT_EQ(other->positions[0], 42) << "no tree: untouched";
  EXPECT_EQ(q->worldCPUSkinned[n], 0);
}

TEST_F(TreeCPUTest, ClonePosesTheTreeWithItsKeys) {
  const int n = SkinnedObject(false);
  CTree* t = q->WorldTrees[n];
  Clone& c = q->Clones[7];
  c.Key1 = 3, c.Key2 = 4, c.Interpolation = 0.5f;
  c.SecondKey1 = 8, c.SecondKey2 = 9, c.FirstInterpolation = 0.25f, c.SecondInterpolation = 0.75f;
  c.TwoAnimations = 0;
  q->CloneAnimWoInterpolateTree(7, n);
  EXPECT_EQ(t->LastKeyA, 3);
  EXPECT_EQ(t->LastKeyB, 4);
  EXPECT_FLOAT_EQ(t->LastT, 0.5f);
  EXPECT_EQ(t->LastTwoAnims, 0);

  c.TwoAnimations = 1;
  q->CloneAnimWoInterpolateTree(7, n);
  EXPECT_EQ(t->LastTwoAnims, 1);
  EXPECT_EQ(t->LastKeyA, 3);
  EXPECT_EQ(t->LastKeyC, 8);
  EXPECT_EQ(t->LastKeyD, 9);
  EXPECT_FLOAT_EQ(t->LastT, 0.25f);
  EXPECT_FLOAT_EQ(t->LastT2, 0.75f);
  EXPECT_FLOAT_EQ(t->LastBlend, 0.5f);

  // Clone or object outside the tables: the tree is not posed.
  c.Key1 = 11;
  for (int bad : {-1, int(SCENE_CLONES)}) q->CloneAnimWoInterpolateTree(bad, n);
  for (int bad : {-1, n + 1, int(SCENE_OBJECTS)}) q->CloneAnimWoInterpolateTree(7, bad);
  EXPECT_EQ(t->LastKeyA, 3);
  q->resetClone(7);
}

TEST_F(TreeCPUTest, NodeCountIsCachedFromTheTree) {
  CTree* t = NewTree(5);
  EXPECT_EQ(QEL::TreeNodeCount(t), 5);
  t->Free();  // the cache stays
  EXPECT_EQ(QEL::TreeNodeCount(t), 5);
  t->FreeMatrices();
  delete t;
  EXPECT_EQ(QEL::TreeNodeCount(nullptr), 0);
}


CMatrix Translation(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

class TreeDraw : public RenderedSceneTest {
 protected:
  std::vector<CVertexBuffer*> shaders;
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->SetProjection();
    q->shadowsMethod = 1;
    q->shaders_init();
    q->Ambient.Init(0.1f, 0.2f, 0.3f);
    q->AmbientSecond.Init(0.4f, 0.5f, 0.6f);
    q->DayLightColor.Init(0.9f, 0.8f, 0.7f);
    q->DayLightVector = CVector{0, -2, 0};
    q->Camera = CVector{0, 0, -20};
    // Two visible lights near the origin: the sorted second (slot 0) and third (slot 1).
    const CVector at[2] = {{1, 0, 0}, {0, 2, 0}};
    for (int i = 0; i < 2; ++i) {
      api->SetLightPoint(i, at[i], 0.5f, 0.25f, 1.0f, 0.5f, 10.0f * (i + 1));
      q->visibleLights[i] = i;
      q->visibleLightRecords[i] = CVector4{at[i].x, at[i].y, at[i].z, 120.0f * (i + 1) * (i + 1)};
    }
    q->nbVisibleLights = 2;
    api->lightCount = 2;
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    for (int s = 0; s < SCENE_SCRIPT_SHADERS; ++s) q->ScriptShaders[s] = nullptr;
    for (CVertexBuffer* e : shaders) DELETEVERTEXBUFFER(e);
    q->shaders_kill();
    q->lightPass = -1;
    q->cloneCulling = 0;
    q->inverseCulling = 0;
    q->singleLightKind = 0;
    q->frameExterior = 0;
    q->honourShadowToggles = 1;
    q->nbVisibleLights = 0;
    q->shadowsMethod = 0;
    memset(q->worldShadowToggle, 0, sizeof q->worldShadowToggle);
    memset(q->treeRefused, 0, sizeof q->treeRefused);
    api->lightCount = 0;
    RenderedSceneTest::TearDown();
  }
  // World object n with a chain of `nodes` bones, node matrix i the translation
  // (i, 0, 0), its skinned buffer and edge buffer.
  int TreeObject(int nodes) {
    CObject3D* o = MakeCube("tree", 1);
    o->Radius = o->CalculateRadius();
    const int n = AddWorld(o);
    CTree* t = NewTree(nodes);
    for (int i = 0; i < nodes; ++i) t->Matrices[i] = Translation((float)i, 0, 0);
    q->WorldTrees[n] = t;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x900D);
    q->WorldEdgesVB[n] = edges;
    return n;
  }
  // A script shader in slot s compiled from a built-in text, with extra declarations.
  CVertexBuffer* Shader(int s, const char* source, const char* extra = "") {
    std::string text = EffectSourceText(source);
    const size_t at = text.find("[DEFINES]\n");
    if (at != std::string::npos) text.insert(at + 10, extra);
    CVertexBuffer* e = new CVertexBuffer;
    EXPECT_EQ(e->SetVertexProgram(&text[0]), nullptr);
    q->ScriptShaders[s] = e;
    shaders.push_back(e);
    return e;
  }
  std::vector<std::string> Names(const std::vector<SeenDraw>& d) {
    std::vector<std::string> out;
    for (const SeenDraw& s : d) out.push_back(EffectName(q, s.effect));
    return out;
  }
  static CVector Vector(const SeenDraw& d, const char* name) {
    float v[4] = {-99, -99, -99, -99};
    EXPECT_TRUE(DrawVector(d, name, v)) << name;
    return CVector{v[0], v[1], v[2]};
  }
};

const char kAmbient[] = "EFFECT_SCRIPT_BUMP2_AMB";
const char kLit[] = "EFFECT_SCRIPT_BUMP2_BASIC";

// A tree of 70 nodes sets "PALETTE" 0 to 69 (node matrix i x W) before every draw:
// W the identity (pose 1, or pose 0 with the palette built: by props, or mapped
// from a ragdoll's bodies in world space, or the last mapped before the ragdoll
// was deleted), the world matrix (pose 2), or the world matrix after the palette
// is built from the rest pose.
TEST_F(TreeDraw, PaletteBeforeEveryDraw) {
  const struct {
    const char* name;
    int pose, marker, ragdoll;
    bool rebuilt;
    float baseY;
  } rows[] = {
      {"pose 1", 1, -1, -1, false, 0},
      {"pose 2", 2, 0, -1, false, 10},
      {"pose 0, palette to build", 0, -1, -1, true, 10},
      {"pose 0, palette built", 0, 0, -1, false, 0},
      {"pose 0, a ragdoll's mapped palette", 0, -1, 4, false, 0},
      {"pose 0, a deleted ragdoll's last palette", 0, -1, 0xFFFFFF, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int n = TreeObject(70);
    CTree* t = q->WorldTrees[n];
    t->FirstProp = row.marker;
    t->Mapping = row.ragdoll;
    api->LoadWorldMatrix(Translation(0, 10, 0));
    StartRecordingDraws();
    EXPECT_EQ(q->WorldObjectTreeDrawing(-1, n, -1, CVector{0, 0, 0}, 0, row.pose, q), 1);
    const std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(Names(d), (std::vector<std::string>{kAmbient, kLit, kLit}));
    EXPECT_EQ(t->NbEntriesCache, 70);
    for (const SeenDraw& s : d) {
      EXPECT_EQ(s.geometry, q->WorldVB[n]);
      for (int i = 0; i < 70; ++i) {
        float m[16];
        ASSERT_TRUE(DrawArrayMatrix(s, "PALETTE", i, m)) << i;
        EXPECT_EQ(std::vector<float>(m + 12, m + 15),
                  (std::vector<float>{row.rebuilt ? 0.0f : (float)i, row.baseY, 0}))
            << i;
      }
      float w[16];
      ASSERT_TRUE(DrawMatrix(s, "WORLD", w));
      EXPECT_EQ(w[13], 10.0f) << "the renderer's world matrix";
    }
    EmptyScene(q);
    q->Renderer = api;
  }
}

// The ambient pass places the object through "REFLEC" as the light passes do: every
// draw carries the renderer's reflection matrix.
TEST_F(TreeDraw, ReflectionOnEveryDraw) {
  const int n = TreeObject(2);
  const CMatrix kept = api->reflection;
  api->reflection = Translation(0, 3, 0);
  StartRecordingDraws();
  EXPECT_EQ(q->WorldObjectTreeDrawing(-1, n, -1, CVector{0, 0, 0}, 0, 1, q), 1);
  const std::vector<SeenDraw> d = SeenDraws();
  api->reflection = kept;
  ASSERT_EQ(Names(d), (std::vector<std::string>{kAmbient, kLit, kLit}));
  for (const SeenDraw& s : d) {
    float m[16];
    ASSERT_TRUE(DrawMatrix(s, "REFLEC", m)) << EffectName(q, s.effect);
    EXPECT_EQ(std::vector<float>(m + 12, m + 15), (std::vector<float>{0, 3, 0})) << EffectName(q, s.effect);
  }
}

// cloneCulling 3 draws without culling; 2 culls with mode 5, 1 and 0 with mode 4
// (5 with inverse culling).
TEST_F(TreeDraw, CullingByTheCloneCulling) {
  const int n = TreeObject(3);
  q->lightPass = 0;
  // The device's cull modes for the interface's 4 and 5 (its winding is reversed).
  const unsigned four = duzod::CullModeFront, five = duzod::CullModeBack, none = duzod::CullModeNone;
  const struct {
    int culling, inverse;
    unsigned cull;
  } rows[] = {{3, 0, none}, {3, 1, none}, {2, 0, five}, {1, 0, four},
              {1, 1, four}, {0, 0, four}, {0, 1, five}, {7, 1, five}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.culling * 10 + r.inverse);
    q->cloneCulling = r.culling;
    q->inverseCulling = r.inverse;
    StartRecordingDraws();
    q->WorldObjectTreeDrawing(-1, n, -1, CVector{0, 0, 0}, 0, 1, q);
    const std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].record->cull, r.cull);
  }
}

// The light passes: the ambient (the scene's ambient for an exterior object, the
// second one otherwise), then the lights by the pass (from (3, 4, 5) slot 1 at
// (0, 2, 0) is the nearer), with "Factor", "Camera" and
// the light's parameters; the temporary day light only while the table has room.
TEST_F(TreeDraw, LightPassesAndTheTemporaryDayLight) {
  const int n = TreeObject(3);
  CObject3D* o = q->World[n];
  o->Factor = 51;
  const struct {
    int pass, light, exterior, count;
    std::vector<std::string> effects;
    std::vector<float> lightX;  // x of "Light" in each lit draw
  } rows[] = {
      {-1, -1, 0, 2, {kAmbient, kLit, kLit}, {0, 1}},
      {-1, -666, 1, 2, {kAmbient, kLit, kLit, kLit}, {3, 0, 1}},
      {-1, -666, 0, RENDER_LIGHTS, {kAmbient, kLit, kLit}, {0, 1}},
      {0, -1, 1, 2, {kAmbient}, {}},
      {1, -666, 0, 2, {kLit}, {3}},
      {1, -1, 0, 2, {}, {}},
      {2, -1, 0, 2, {kLit}, {0}},
      {3, -1, 0, 2, {kLit}, {1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.pass << " " << r.light << " " << r.exterior << " " << r.count);
    q->lightPass = r.pass;
    q->frameExterior = r.exterior;
    api->lightCount = r.count;
    StartRecordingDraws();
    q->WorldObjectTreeDrawing(r.light, n, -1, CVector{3, 4, 5}, 0, 1, q);
    EXPECT_EQ(api->lightCount, r.count);
    const std::vector<SeenDraw> d = SeenDraws();
    ASSERT_EQ(Names(d), r.effects);
    size_t next = 0;
    for (const SeenDraw& s : d) {
      if (EffectName(q, s.effect) == kAmbient) {
        const CVector a = Vector(s, "Ambient");
        EXPECT_EQ(a.z, r.exterior ? 0.3f : 0.6f);
        continue;
      }
      const float x = r.lightX[next++];
      EXPECT_EQ(Vector(s, "Light").x, x);
      float v[4];
      ASSERT_TRUE(DrawVector(s, "Factor", v));
      EXPECT_FLOAT_EQ(v[0], 0.2f);
      EXPECT_EQ(Vector(s, "Camera").z, -20.0f);
      ASSERT_TRUE(DrawVector(s, "Attenuation", v));
      ASSERT_TRUE(DrawVector(s, "Range", v));
      if (x == 3) {
        // The day light from (3, 4, 5) against the unit day-light vector (0, -1, 0).
        EXPECT_EQ(Vector(s, "Light").y, 104.0f);
        EXPECT_EQ(Vector(s, "Color").x, 0.9f);
        EXPECT_FLOAT_EQ(v[0], 100.0f);
      } else if (x == 1) {
        EXPECT_FLOAT_EQ(v[0], 10.0f);
        EXPECT_FLOAT_EQ(v[2], 0.33333333f);
      }
    }
  }
  EXPECT_EQ(api->lights[2].pos[1], 104.0f) << "the day light kept its slot";
  // No ambient pass for an object that has none.
  o->PassValues[0] = 666;
  q->lightPass = 0;
  StartRecordingDraws();
  q->WorldObjectTreeDrawing(-1, n, -1, CVector{0, 0, 0}, 0, 1, q);
  EXPECT_TRUE(SeenDraws().empty());
}

// The object's overrides: the day-light one where the first light is the day light
// ("LightDir" and "Ambient" with it), the light one otherwise; in one-light drawing
// by the single-light kind.
TEST_F(TreeDraw, OverridesOfTheSkinnedEffect) {
  const int n = TreeObject(3);
  CObject3D* o = q->World[n];
  o->PassContexts[1] = Shader(1, "script_bump2");  // light
  o->PassContexts[3] = Shader(3, "script_bump2", "VECTOR LightDir;\nVECTOR Ambient;\n");  // day light
  o->PassContexts[2] = Shader(2, "script_bump2");  // spot mapping
  q->lightPass = 2;
  StartRecordingDraws();
  q->WorldObjectTreeDrawing(-1, n, -1, CVector{0, 0, 0}, 0, 1, q);
  std::vector<SeenDraw> d = SeenDraws();
  ASSERT_EQ(Names(d), (std::vector<std::string>{"script shader 3"}));
  EXPECT_EQ(Vector(d[0], "LightDir").y, -2.0f);
  EXPECT_EQ(Vector(d[0], "Ambient").x, 0.1f);
  o->PassContexts[3] = nullptr;
  StartRecordingDraws();
  q->WorldObjectTreeDrawing(-1, n, -1, CVector{0, 0, 0}, 0, 1, q);
  EXPECT_EQ(Names(SeenDraws()), (std::vector<std::string>{"script shader 1"}));

  const struct {
    int kind, light;
    const char* effect;
  } rows[] = {{0, 1, "script shader 1"}, {2, 1, "script shader 2"}, {4, 0, kLit}, {0, -1, nullptr}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.kind * 10 + r.light);
    q->singleLightKind = r.kind;
    StartRecordingDraws();
    q->WorldObjectTreeDrawing(r.light, n, -1, CVector{0, 0, 0}, -1, 1, q);
    d = SeenDraws();
    if (!r.effect) {
      EXPECT_TRUE(d.empty());
      continue;
    }
    ASSERT_EQ(Names(d), (std::vector<std::string>{r.effect}));
    EXPECT_EQ(Vector(d[0], "Light").x, r.light == 1 ? 0.0f : 1.0f);
  }
}

// Nothing is drawn for a shadow-toggled object (unless toggles are not honoured),
// an inactive tree, a missing tree, an object outside the table, or a tree of more
// nodes than the effects' palette (192), which is noted once.
TEST_F(TreeDraw, WhatDrawsNothing) {
  const int n = TreeObject(3);
  const int large = TreeObject(193);
  const int bare = AddWorld(MakeCube("no tree", 1));
  q->lightPass = 0;
  auto draws = [&](int k) {
    StartRecordingDraws();
    q->WorldObjectTreeDrawing(-1, k, -1, CVector{0, 0, 0}, 0, 1, q);
    return SeenDraws().size();
  };
  q->worldShadowToggle[n] = 1;
  EXPECT_EQ(draws(n), 0u);
  q->honourShadowToggles = 0;
  EXPECT_EQ(draws(n), 1u);
  q->honourShadowToggles = 1;
  q->worldShadowToggle[n] = 0;
  q->WorldTrees[n]->Applied = 2;
  EXPECT_EQ(draws(n), 0u);
  q->WorldTrees[n]->Applied = 1;
  EXPECT_EQ(draws(n), 1u);
  for (int k : {bare, -1, q->nbWorld, int(SCENE_OBJECTS)}) EXPECT_EQ(draws(k), 0u) << k;
  EXPECT_EQ(draws(large), 0u);
  EXPECT_EQ(q->treeRefused[large], q->WorldTrees[large]);
  EXPECT_EQ(draws(large), 0u);
}

// The stencil volume is drawn from the animated edge buffer, never the lit object.
TEST_F(TreeDraw, ShadowVolumeFromTheEdgeBuffer) {
  const int n = TreeObject(3);
  for (int light : {0, 1, -666, -1, int(RENDER_LIGHTS)}) {
    SCOPED_TRACE(light);
    StartRecordingDraws();
    q->WorldObjectTreeDrawing(light, n, -1, CVector{0, 0, 0}, 1, 1, q);
    const std::vector<SeenDraw> d = SeenDraws();
    for (const SeenDraw& s : d) EXPECT_EQ(s.geometry, q->WorldEdgesVB[n]);
    EXPECT_EQ(d.size(), light == -1 || light == RENDER_LIGHTS ? 0u : 1u);
    if (light >= 0 && light < RENDER_LIGHTS) {
      EXPECT_EQ(q->WorldEdgesVB[n]->light_index, light);
    }
  }
}

}  // namespace
