// The object draws of shadow mapping on the recording back end: the depth and
// mapping draws material by material (effects, group flags, parameters, the
// low-detail switch), skinned world objects with their palettes, both clone
// passes (the sun test, pre-shaders, light matching) and SetupVBZs.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effectsources.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

CMatrix Translation(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.m[12] = x, m.m[13] = y, m.m[14] = z;
  return m;
}

// Pre-shaders are script functions run through the scene's hook: tests hand in
// addresses that name what the installed hook does.
char kDoNotDraw, kCastOther, kNoSource, kSeeScene;
Fonction* Script(char& which) { return reinterpret_cast<Fonction*>(&which); }

struct HookSeen {
  std::vector<void*> ran;
  std::vector<int> shadowsClone;
  std::vector<QEL*> actualScene;
  int other = -1;  // the added object kCastOther names
} seen;
QEL* hookScene = nullptr;

void Hook(void* f) {
  seen.ran.push_back(f);
  seen.shadowsClone.push_back(hookScene->shadowsClone);
  seen.actualScene.push_back(ActualScene);
  if (f == &kDoNotDraw) hookScene->actualCloneDraw = 0;
  if (f == &kCastOther) hookScene->cloneShadowsMap = seen.other;
  if (f == &kNoSource) hookScene->actualCloneSource = -5;
}

class ShadowMapDrawTest : public RenderedSceneTest {
 protected:
  RunFunctionFunction savedHook = nullptr;
  QEL* savedActual = nullptr;
  std::vector<CVertexBuffer*> effects;  // made by the test

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    q->shadowsMethod = 1;
    q->shaders_init();
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING1_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[FX_SHADOWMAPPING1_TREE];
    q->clonesEnabled = 1;  // a frame drawn while not playing leaves them off
    api->LoadWorldMatrixId();
    ASSERT_TRUE(api->BEGIN());
    savedHook = SceneRunFunctionHook;
    savedActual = ActualScene;
    SceneRunFunctionHook = Hook;
    hookScene = q;
    seen = HookSeen{};
    StartRecordingDraws();
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    SceneRunFunctionHook = savedHook;
    ActualScene = savedActual;
    q->shadowMapDirty = q->twoLightPass = q->shadowsLOD = q->shadowsInteriorLOD = 0;
    q->ZFarLOD = 0;
    q->inverseCulling = 0;
    q->clonesEnabled = 1;
    q->actualCloneIndex = -1;
    q->resetClones();
    q->nbClones = 0;
    for (int s = 0; s < SCENE_SCRIPT_SHADERS; ++s) q->ScriptShaders[s] = nullptr;
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    q->shaders_kill();
    RenderedSceneTest::TearDown();
  }

  // Script shader s: a copy of the named effect's text.
  CVertexBuffer* UserEffect(int s, const char* text) {
    CVertexBuffer* fx = new CVertexBuffer;
    std::string copy = text;
    const char* message = fx->SetVertexProgram(&copy[0]);
    EXPECT_EQ(message, nullptr) << message;
    q->ScriptShaders[s] = fx;
    effects.push_back(fx);
    return fx;
  }
  // An object whose buffer has three draw groups, of ids -1, 1 and 2 (12 faces
  // each), the last two in materials 5 and 9.
  CVertexBuffer* Grouped(CObject3D* o, unsigned format) {
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = static_cast<short>(f / 4);
    CVertexBuffer* vb = api->CreateMultiGroupFrom(o, format);
    EXPECT_NE(vb, nullptr);
    if (!vb) return nullptr;
    int id = -1;
    for (CElement<CIndicesSE>* e = vb->groups.First; e; e = e->next) e->data.id = id, id = id < 0 ? 1 : id + 1;
    return vb;
  }
  void Materials(CVertexBuffer* vb, std::vector<short> materials) {
    vb->material_grouped = 1;
    for (short m : materials) {
      vb->material_groups.Add(CMaterialGroup{m, -1});
      if (!q->MaterialObjects[m]) q->MaterialObjects[m] = MakeCube("material", 1);
    }
  }
  // The first and last index of a range draw.
  static std::pair<int, int> Range(const SeenDraw& d) { return {d.call->ints[3], d.call->ints[4]}; }
};

// The four material draws.
enum Variant { DEPTH, DEPTH_MORPH, MAPPING, MAPPING_MORPH };
const char* const kVariantNames[] = {"depth", "depth morph", "mapping", "mapping morph"};

void DrawVariant(QEL* q, Variant v, CVertexBuffer* vb, CObject3D* o, int light) {
  switch (v) {
    case DEPTH:
      q->DrawShadowMapping(vb, o, light);
      break;
    case DEPTH_MORPH:
      q->DrawMorphShadowMapping(vb, o, light);
      break;
    case MAPPING:
      q->DrawShadowMappingStencil(vb, o, light);
      break;
    case MAPPING_MORPH:
      q->DrawMorphShadowMappingStencil(vb, o, light);
      break;
  }
}

// ---------------------------------------------------------------------------
// Objects material by material.

// The object itself first (flag -1, its own override or the pass's default),
// then each material object that owns groups (flags 1 and 2) with its override
// or the default; the flag is -1 again after, the groups' slots cleared, and
// only the depth draws mark the shadow map.
TEST_F(ShadowMapDrawTest, EachMaterialEntryDrawsOnceWithItsEffect) {
  const struct {
    Variant variant;
    const char* fallback;
  } variants[] = {{DEPTH, "SHADOWZBUFFER"},
                  {DEPTH_MORPH, "SHADOWZBUFFER_MORPH"},
                  {MAPPING, "SHADOWMAPPING1"},  // what the pass's selectors hold
                  {MAPPING_MORPH, "SHADOWMAPPING1_MORPH"}};
  const struct {
    const char* name;
    std::vector<short> materials;
    bool overrideSecond;  // material 9 carries its own effect for the pass
    std::vector<std::pair<int, int>> ranges;
  } rows[] = {
      {"no material objects", {}, false, {{0, 12}}},
      {"two material objects", {5, 9}, false, {{0, 12}, {12, 24}, {24, 36}}},
      {"the second with its own effect", {5, 9}, true, {{0, 12}, {12, 24}, {24, 36}}},
  };
  for (const auto& v : variants) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(kVariantNames[v.variant]) + ": " + row.name);
      const bool morph = v.variant == DEPTH_MORPH || v.variant == MAPPING_MORPH;
      const bool depth = v.variant == DEPTH || v.variant == DEPTH_MORPH;
      CObject3D* o = MakeCube("object", 1);
      const int n = AddAdded(o);
      CVertexBuffer* vb = q->AddedVB[n] = Grouped(o, 0x8D);
      ASSERT_NE(vb, nullptr);
      Materials(vb, row.materials);
      std::string expected[3] = {v.fallback, v.fallback, v.fallback};
      if (row.overrideSecond) {
        CVertexBuffer* own =
            UserEffect(3, EffectSourceText(morph ? "script_shadowzbuffer_morph" : "script_shadowzbuffer"));
        q->MaterialObjects[9]->PassVB[depth ? 0 : 1] = own;
        expected[2] = "script shader 3";
      }
      q->shadowMapDirty = 0;
      StartRecordingDraws();
      DrawVariant(q, v.variant, vb, o, 0);
      const std::vector<SeenDraw> draws = SeenDraws();
      ASSERT_EQ(draws.size(), row.ranges.size());
      for (size_t k = 0; k < draws.size(); ++k) {
        EXPECT_EQ(draws[k].geometry, vb) << k;
        EXPECT_EQ(Range(draws[k]), row.ranges[k]) << k;
        EXPECT_EQ(EffectName(q, draws[k].effect), expected[k]) << k;
      }
      EXPECT_EQ(api->flag, -1);
      EXPECT_EQ(api->effect, nullptr);
      for (CMaterialGroup* g = vb->material_groups.GetFirst(); g; g = vb->material_groups.GetNext())
        EXPECT_EQ(g->slot, -1);
      EXPECT_EQ(q->shadowMapDirty, depth ? 1 : 0);
      if (row.overrideSecond) q->MaterialObjects[9]->PassVB[depth ? 0 : 1] = nullptr;
      EmptyScene(q);
      q->Renderer = api;
    }
  }
}

// "WORLD" is the renderer's world matrix, "VSParams" and "PSParams" the object's
// vectors or, while a clone is drawn, the clone's; the mapping draws also set
// "VIEWPROJ", the morph draws "Interpolant" and the buffer's two streams.
TEST_F(ShadowMapDrawTest, ParametersOfEachDraw) {
  CMatrix view = Translation(0, 0, 5), proj;
  proj.Id();
  api->LoadViewMatrix(view);
  api->LoadProjMatrix(proj);
  api->LoadWorldMatrix(Translation(1, 2, 3));
  const CMatrix lightView = Translation(0, 0, 9);
  const struct {
    Variant variant;
    bool clone;
  } rows[] = {{DEPTH, false}, {DEPTH_MORPH, false}, {MAPPING, false}, {MAPPING_MORPH, true}, {DEPTH, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(kVariantNames[row.variant]) + (row.clone ? ", a clone" : ""));
    const bool morph = row.variant == DEPTH_MORPH || row.variant == MAPPING_MORPH;
    CObject3D* o = MakeCube("object", 1);
    o->VSParam = CVector4{1, 2, 3, 4};
    o->PSParam = CVector4{5, 6, 7, 8};
    const int n = AddAdded(o);
    CVertexBuffer* vb = q->AddedVB[n] = api->CreateMultiGroupFrom(o, morph ? 0x8008D : 0x8D);
    ASSERT_NE(vb, nullptr);
    vb->interpolant = 0.25f;
    vb->stream_a = 1, vb->stream_b = 0;
    q->actualCloneIndex = row.clone ? 0 : -1;
    q->actualCloneVSParams = CVector4{-1, -2, -3, -4};
    q->actualClonePSParams = CVector4{-5, -6, -7, -8};
    for (int k : {FX_SHADOWZBUFFER, FX_SHADOWZBUFFER_MORPH}) q->SceneEffects[k]->setMatrix("VIEWPROJ", lightView);
    StartRecordingDraws();
    DrawVariant(q, row.variant, vb, o, 0);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    float m[16], v[4];
    ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
    EXPECT_EQ(std::vector<float>(m + 12, m + 15), (std::vector<float>{1, 2, 3}));
    ASSERT_TRUE(DrawVector(draws[0], "VSParams", v));
    EXPECT_EQ(std::vector<float>(v, v + 4),
              row.clone ? (std::vector<float>{-1, -2, -3, -4}) : (std::vector<float>{1, 2, 3, 4}));
    ASSERT_TRUE(DrawVector(draws[0], "PSParams", v));
    EXPECT_EQ(std::vector<float>(v, v + 4),
              row.clone ? (std::vector<float>{-5, -6, -7, -8}) : (std::vector<float>{5, 6, 7, 8}));
    // The depth draws keep the light's view that the pass set.
    ASSERT_TRUE(DrawMatrix(draws[0], "VIEWPROJ", m));
    const bool mapping = row.variant == MAPPING || row.variant == MAPPING_MORPH;
    EXPECT_EQ(m[14], mapping ? 5.0f : 9.0f);
    if (morph) {
      ASSERT_TRUE(DrawVector(draws[0], "Interpolant", v));
      EXPECT_EQ(v[0], 0.25f);
      EXPECT_EQ(draws[0].effect->stream_a, 1);
      EXPECT_EQ(draws[0].effect->stream_b, 0);
    }
    q->actualCloneIndex = -1;
    EmptyScene(q);
    q->Renderer = api;
  }
}

// Depth draws switch low detail on beyond zfarLOD for objects without
// "NOLODDRAW", and for the sun or the other lights by their switches; the
// mapping draws never do; the switch is as before after the call.
TEST_F(ShadowMapDrawTest, LowDetailBuffersInTheDepthPass) {
  const struct {
    const char* name;
    Variant variant;
    float zfarLOD, distance, noLodDraw;
    int light, sunLOD, interiorLOD;
    bool lodBefore, low;
  } rows[] = {
      {"beyond zfarLOD", DEPTH, 100, 150, -1, 0, 0, 0, false, true},
      {"beyond zfarLOD, morph", DEPTH_MORPH, 100, 150, -1, 0, 0, 0, false, true},
      {"beyond zfarLOD with NOLODDRAW", DEPTH, 100, 150, 1, 0, 0, 0, false, false},
      {"within zfarLOD", DEPTH, 100, 50, -1, 0, 0, 0, false, false},
      {"zfarLOD off", DEPTH, -1, 150, -1, 0, 0, 0, false, false},
      {"sun with shadowsLOD", DEPTH, -1, 50, 1, -666, 1, 0, false, true},
      {"light with shadowsLOD only", DEPTH, -1, 50, 1, 3, 1, 0, false, false},
      {"light with shadowsInteriorLOD", DEPTH, -1, 50, 1, 3, 0, 1, false, true},
      {"sun with shadowsInteriorLOD only", DEPTH, -1, 50, 1, -666, 0, 1, false, false},
      {"mapping beyond zfarLOD", MAPPING, 100, 150, -1, 0, 1, 1, false, false},
      {"already on", DEPTH, 100, 50, -1, 0, 0, 0, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    CObject3D* o = MakeCube("object", 1);
    o->NoLodDraw = row.noLodDraw;
    const int n = AddAdded(o);
    CVertexBuffer* vb = q->AddedVB[n] = api->CreateMultiGroupFrom(o, row.variant == DEPTH_MORPH ? 0x8008D : 0x8D);
    ASSERT_NE(vb, nullptr);
    vb->lod_buffer = api->CreateMultiGroupFrom(o, row.variant == DEPTH_MORPH ? 0x8008D : 0x8D);
    q->Camera = CVector{0, 0, 0};
    q->ZFarLOD = row.zfarLOD;
    q->shadowsLOD = row.sunLOD, q->shadowsInteriorLOD = row.interiorLOD;
    api->LoadWorldMatrix(Translation(row.distance, 0, 0));
    api->SetLOD(row.lodBefore);
    StartRecordingDraws();
    DrawVariant(q, row.variant, vb, o, row.light);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].geometry, row.low ? vb->lod_buffer : vb);
    EXPECT_EQ(api->lod != 0, row.lodBefore);
    api->SetLOD(false);
    DELETEVERTEXBUFFER(vb->lod_buffer);
    vb->lod_buffer = nullptr;
    EmptyScene(q);
    q->Renderer = api;
  }
}

// ---------------------------------------------------------------------------
// Skinned world objects.

class ShadowMapTreeTest : public ShadowMapDrawTest {
 protected:
  // World object n with a chain of `nodes` bones, node matrix i the translation
  // (i, 0, 0), and a skinned buffer.
  int TreeObject(int nodes, int status) {
    CObject3D* o = MakeCube("tree", 1);
    o->Status = status;
    const int n = AddWorld(o);
    CTree* t = new CTree;
    CNode* previous = nullptr;
    for (int i = 0; i < nodes; ++i) {
      CNode* b = new CNode(previous, i);
      if (previous)
        previous->Add(b);
      else
        t->Root = b;
      previous = b;
    }
    t->GrowMatrices(nodes);
    for (int i = 0; i < nodes; ++i) t->Matrices[i] = Translation((float)i, 0, 0);
    q->WorldTrees[n] = t;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    EXPECT_NE(q->WorldVB[n], nullptr);
    return n;
  }
};

// "PALETTE" element i = node matrix i x B for every node: B the identity (pose 1,
// or pose 0 with a palette already built, by props or mapped from a ragdoll's
// bodies, deleted or not), the world matrix (pose 2), or the world matrix after
// the palette is built from the pose (pose 0 with both marks negative; the chain
// at rest gives identity node matrices). The node count is counted once into
// the tree's cache.
TEST_F(ShadowMapTreeTest, PaletteOfEveryNode) {
  const struct {
    const char* name;
    int mode, marker, ragdoll;
    bool built;   // the palette rebuilt from the rest pose
    float baseY;  // B's translation
  } rows[] = {
      {"pose 1", 1, -1, -1, false, 0},
      {"pose 2", 2, -1, -1, false, 10},
      {"pose 0, palette to build", 0, -1, -1, true, 10},
      {"pose 0, palette built", 0, 0, -1, false, 0},
      {"pose 0, a ragdoll's mapped palette", 0, -1, 4, false, 0},
      {"pose 0, a deleted ragdoll's last palette", 0, -1, 0xFFFFFF, false, 0},
  };
  for (bool mapping : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(mapping ? "mapping, " : "depth, ") + row.name);
      const int n = TreeObject(70, 1);
      CTree* t = q->WorldTrees[n];
      t->FirstProp = row.marker;
      t->Mapping = row.ragdoll;
      EXPECT_EQ(t->NbEntriesCache, -1);
      api->LoadWorldMatrix(Translation(0, 10, 0));
      q->shadowMapDirty = 0;
      StartRecordingDraws();
      const int result = mapping ? q->WorldObjectTreeDrawingShadowMappingStencil(7, n, 7, CVector{}, row.mode, q)
                                 : q->WorldObjectTreeDrawingShadowMapping(7, n, 7, CVector{}, row.mode, q);
      EXPECT_EQ(result, 1);
      const std::vector<SeenDraw> draws = SeenDraws();
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].geometry, q->WorldVB[n]);
      EXPECT_EQ(EffectName(q, draws[0].effect), mapping ? "SHADOWMAPPING1_TREE" : "SHADOWZBUFFER_TREE");
      EXPECT_EQ(t->NbEntriesCache, 70);
      for (int i = 0; i < 70; ++i) {
        float m[16];
        ASSERT_TRUE(DrawArrayMatrix(draws[0], "PALETTE", i, m)) << i;
        EXPECT_EQ(std::vector<float>(m + 12, m + 15), (std::vector<float>{row.built ? 0.0f : (float)i, row.baseY, 0}))
            << i;
      }
      EXPECT_EQ(q->shadowMapDirty, mapping ? 0 : 1);
      EmptyScene(q);
      q->Renderer = api;
    }
  }
}

// Culling by the object's Status during the draw (clockwise above 0), back to
// the scene's orientation after; "VIEWPROJ" in the mapping draw only with the
// object's own effect; no draw for a tree too large for the palette, a missing
// tree or an index outside the table.
TEST_F(ShadowMapTreeTest, CullingOverridesAndRefusals) {
  CMatrix view = Translation(0, 0, 5), proj;
  proj.Id();
  api->LoadViewMatrix(view);
  api->LoadProjMatrix(proj);
  const struct {
    const char* name;
    int status, inverse;
    duzod::UInteger cull;  // during the draw
    int after;             // the back end's cull state after
  } rows[] = {
      // Interface code 4 (clockwise) reaches the device as front-face culling
      // (state 2), code 5 as back-face culling (state 1).
      {"status 1", 1, 0, duzod::CullModeFront, 1},
      {"status 0", 0, 0, duzod::CullModeBack, 1},
      {"status 1, inverse culling", 1, 1, duzod::CullModeFront, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int n = TreeObject(3, row.status);
    q->inverseCulling = row.inverse;
    StartRecordingDraws();
    q->WorldObjectTreeDrawingShadowMapping(0, n, 0, CVector{}, 1, q);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].record->cull, row.cull);
    EXPECT_EQ(DuzodGetState()->cull, row.after);
    EmptyScene(q);
    q->Renderer = api;
  }
  q->inverseCulling = 0;

  const int n = TreeObject(3, 1);
  q->SceneEffects[FX_SHADOWMAPPING1_TREE]->setMatrix("VIEWPROJ", Translation(0, 0, 9));
  StartRecordingDraws();
  q->WorldObjectTreeDrawingShadowMappingStencil(0, n, 0, CVector{}, 1, q);
  CVertexBuffer* own = UserEffect(4, EffectSourceText("script_shadowmapping_tree"));
  q->World[n]->PassVB[1] = own;
  q->WorldObjectTreeDrawingShadowMappingStencil(0, n, 0, CVector{}, 1, q);
  q->World[n]->PassVB[1] = nullptr;
  std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 2u);
  float m[16];
  ASSERT_TRUE(DrawMatrix(draws[0], "VIEWPROJ", m));
  EXPECT_EQ(m[14], 9.0f) << "the pass's own";
  EXPECT_EQ(EffectName(q, draws[1].effect), "script shader 4");
  ASSERT_TRUE(DrawMatrix(draws[1], "VIEWPROJ", m));
  EXPECT_EQ(m[14], 5.0f) << "the camera's";

  const int large = TreeObject(193, 1);
  const int bare = AddWorld(MakeCube("no tree", 1));
  q->WorldVB[bare] = api->CreateMultiGroupFrom(q->World[bare], 0x808D);
  StartRecordingDraws();
  for (int k : {large, bare, -1, q->nbWorld, (int)SCENE_OBJECTS}) {
    q->WorldObjectTreeDrawingShadowMapping(0, k, 0, CVector{}, 1, q);
    q->WorldObjectTreeDrawingShadowMappingStencil(0, k, 0, CVector{}, 1, q);
  }
  EXPECT_EQ(SeenDraws().size(), 0u);
}

// ---------------------------------------------------------------------------
// Clones.

class ShadowMapCloneTest : public ShadowMapTreeTest {
 protected:
  void TearDown() override {
    for (int j = 0; j < 8; ++j) {
      q->Clones[j].Tag = -1;
      q->Clones[j].Visible = q->Clones[j].ShadowMapVisible = 0;
      q->Clones[j].WorldMatrix.Id();
    }
    for (int l : {2, 5}) api->lights[l] = CLight3D{};
    ShadowMapTreeTest::TearDown();
  }
  // An added object of radius 1 with its buffer.
  int Added(const char* name) {
    CObject3D* o = MakeCube(name, 1);
    o->Radius = 1;
    const int n = AddAdded(o);
    q->AddedVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_NE(q->AddedVB[n], nullptr);
    return n;
  }
  // Clone j of that kind and source at p, visible in both passes and casting.
  Clone& Place(int j, int kind, int source, CVector p) {
    q->resetClone(j);
    Clone& c = q->Clones[j];
    c.Source = static_cast<short>(source);
    c.CloneKind = static_cast<unsigned char>(kind);
    c.Position = p;
    c.WorldMatrix = Translation(p.x, p.y, p.z);
    c.Visible = c.ShadowMapVisible = 1;
    c.Tag = -1;
    c.VSParam = CVector4{9, 8, 7, 6};
    if (q->nbClones < j + 1) q->nbClones = j + 1;
    return c;
  }
  std::vector<const CVertexBuffer*> Geometries() {
    std::vector<const CVertexBuffer*> out;
    for (const SeenDraw& d : SeenDraws()) out.push_back(d.geometry);
    return out;
  }
};

// The depth pass draws each shadow-visible added clone that casts, with its
// matrix and vectors; a pre-shader (the shadow one first) may skip the clone or
// make it cast another added object's shadow.
TEST_F(ShadowMapCloneTest, DepthPassOfAddedClones) {
  const int a = Added("a"), b = Added("b");
  const struct {
    const char* name;
    void (*change)(Clone&);
    int drawn;      // -1 none, else the added object whose buffer is drawn
    int other = 1;  // the added object a pre-shader casts the shadow of
  } rows[] = {
      {"an added clone", [](Clone&) {}, 0},
      {"not shadow-visible", [](Clone& c) { c.ShadowMapVisible = 0; }, -1},
      {"not casting", [](Clone& c) { c.CastShadow = 0; }, -1},
      {"free slot", [](Clone& c) { c.Source = -1; }, -1},
      {"source outside the added table", [](Clone& c) { c.Source = 2; }, -1},
      {"pre-shader: do not draw", [](Clone& c) { c.PreShader = Script(kDoNotDraw); }, -1},
      {"pre-shader: cast another's shadow", [](Clone& c) { c.PreShader = Script(kCastOther); }, 1},
      {"the shadow pre-shader runs in place of the other",
       [](Clone& c) {
         c.PreShader = Script(kDoNotDraw);
         c.PreShaderShadows = Script(kCastOther);
       },
       1},
      {"pre-shader: an object outside the added table", [](Clone& c) { c.PreShader = Script(kCastOther); }, -1, 2},
      {"pre-shader: a negative source is the clone's", [](Clone& c) { c.PreShader = Script(kNoSource); }, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Clone& c = Place(0, 2, a, CVector{4, 0, 0});
    row.change(c);
    seen.other = row.other;
    q->shadowMapDirty = 0;
    seen.ran.clear(), seen.shadowsClone.clear();
    StartRecordingDraws();
    const bool result = q->ClonesStencilBufferShadowMapping(3, q);
    const std::vector<SeenDraw> draws = SeenDraws();
    EXPECT_EQ(result, row.drawn >= 0);
    ASSERT_EQ(draws.size(), row.drawn >= 0 ? 1u : 0u);
    for (int s : seen.shadowsClone) EXPECT_EQ(s, 1) << "a shadow pass, as the pre-shader sees it";
    EXPECT_EQ(q->shadowsClone, 0);
    EXPECT_EQ(q->actualCloneIndex, -1);
    if (row.drawn < 0) continue;
    EXPECT_EQ(draws[0].geometry, q->AddedVB[row.drawn == 0 ? a : b]);
    EXPECT_EQ(EffectName(q, draws[0].effect), "SHADOWZBUFFER");
    float m[16], v[4];
    ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
    EXPECT_EQ(m[12], 4.0f);
    ASSERT_TRUE(DrawVector(draws[0], "VSParams", v));
    EXPECT_EQ(std::vector<float>(v, v + 4), (std::vector<float>{9, 8, 7, 6}));
    EXPECT_EQ(q->shadowMapDirty, 1);
  }
}

// A pre-shader that skips its clone skips that one only; a tag naming a world
// object marks it in the drawn scene, one naming none is no tag; the clone
// count is bounded by the table; after the pass the depth bias is 0, no clone is
// current and the scripts act on the drawn scene.
TEST_F(ShadowMapCloneTest, EachCloneOnItsOwn) {
  const int a = Added("a");
  const int w = AddWorld(MakeCube("room", 10));
  Place(0, 2, a, CVector{1, 0, 0}).PreShader = Script(kDoNotDraw);
  Place(1, 2, a, CVector{2, 0, 0}).Tag = static_cast<short>(w);
  Place(2, 2, a, CVector{3, 0, 0}).Tag = 77;
  q->nbClones = 20000;
  api->SetParams(11, 3);
  ActualScene = nullptr;
  StartRecordingDraws();
  EXPECT_TRUE(q->ClonesStencilBufferShadowMapping(3, q));
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 2u);
  float m[16];
  for (size_t k = 0; k < 2; ++k) {
    ASSERT_TRUE(DrawMatrix(draws[k], "WORLD", m));
    EXPECT_EQ(m[12], k + 2.0f);
  }
  EXPECT_EQ(q->World[w]->Mark, 1);
  EXPECT_EQ(DuzodGetState()->zbias, 0);
  EXPECT_EQ(ActualScene, q);
  EXPECT_EQ(q->actualCloneIndex, -1);

  q->nbClones = -4;
  StartRecordingDraws();
  EXPECT_FALSE(q->ClonesStencilBufferShadowMapping(3, q));
  q->nbClones = 3;
  q->clonesEnabled = 0;
  EXPECT_FALSE(q->ClonesStencilBufferShadowMapping(3, q));
  EXPECT_FALSE(q->ClonesStencilBufferShadowMappingStencil(3, q));
  q->clonesEnabled = 1;
  api->videoReady = 0;  // as before the video set-up
  EXPECT_FALSE(q->ClonesStencilBufferShadowMapping(3, q));
  EXPECT_FALSE(q->ClonesStencilBufferShadowMappingStencil(3, q));
  api->videoReady = 1;
  EXPECT_EQ(SeenDraws().size(), 0u);
}

// For the sun a clone is drawn only when its sphere lies ahead of the shadow
// view's eye and its shadow along the day light may cross the camera's view
// volume; other lights draw it all the same.
TEST_F(ShadowMapCloneTest, SunPassTestsTheShadowView) {
  const int a = Added("a");
  q->shadowMapEye = CVector{0, 0, -10};
  q->shadowMapDirection = CVector{0, 0, 1};
  q->DayLightVector = CVector{0, 0, 1};
  q->viewPyramid[0] = CVector{0, 0, 0};
  for (int k = 1; k < 5; ++k) q->viewPyramid[k] = CVector{k & 1 ? 50.0f : -50.0f, k & 2 ? 50.0f : -50.0f, 100};
  const struct {
    const char* name;
    CVector p;
    int light;
    bool drawn;
  } rows[] = {
      {"ahead, its shadow in view", {0, 0, 5}, -666, true},
      {"behind the shadow view's eye", {0, 0, -30}, -666, false},
      {"its shadow off the view volume", {500, 0, 0}, -666, false},
      {"the same for a light", {500, 0, 0}, 3, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Place(0, 2, a, row.p);
    StartRecordingDraws();
    EXPECT_EQ(q->ClonesStencilBufferShadowMapping(row.light, q), row.drawn);
    EXPECT_EQ(SeenDraws().size(), row.drawn ? 1u : 0u);
  }
}

// The mapping pass takes visible clones, runs only the pre-shader (not as a
// shadow pass) and draws an added clone with the pass's mapping effect when its
// first light is the pass's light, or its second with twoLightPass: the lights
// of its world object, or with no tag the added object's own, else those that
// LightSort chooses (light 2 is the nearer).
TEST_F(ShadowMapCloneTest, MappingPassMatchesTheCloneLights) {
  const int a = Added("a");
  memcpy(q->Added[a]->Properties + 16, (const int[3]){2, 5, -1}, sizeof(int[3]));
  const int w = AddWorld(MakeCube("room", 10));
  memcpy(q->World[w]->Properties, (const int[3]){2, 5, -1}, sizeof(int[3]));
  api->SetLightPoint(2, CVector{1, 0, 0}, 1, 1, 1, 1, 10);
  api->SetLightPoint(5, CVector{6, 0, 0}, 1, 1, 1, 1, 10);
  const struct {
    const char* name;
    int twoLights, tag, light;
    bool visible, drawn;
  } rows[] = {
      {"two lights, second", 1, w, 5, true, true},
      {"two lights, first", 1, w, 2, true, true},
      {"two lights, another light", 1, w, 7, true, false},
      {"one light, second", 0, w, 5, true, false},
      {"one light, first", 0, w, 2, true, true},
      {"two lights, no tag: the object's own", 1, -1, 5, true, true},
      {"not visible", 1, w, 5, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Clone& c = Place(0, 2, a, CVector{0, 0, 0});
    c.Tag = static_cast<short>(row.tag);
    c.Visible = row.visible;
    c.PreShaderShadows = Script(kDoNotDraw);
    c.PreShader = Script(kSeeScene);
    q->twoLightPass = row.twoLights;
    seen.ran.clear(), seen.shadowsClone.clear();
    q->shadowMapDirty = 0;
    StartRecordingDraws();
    EXPECT_EQ(q->ClonesStencilBufferShadowMappingStencil(row.light, q), row.drawn);
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), row.drawn ? 1u : 0u);
    if (row.visible) {
      EXPECT_EQ(seen.ran, (std::vector<void*>{&kSeeScene}));
      EXPECT_EQ(seen.shadowsClone, (std::vector<int>{0}));
    }
    EXPECT_EQ(q->shadowMapDirty, 0);
    if (row.drawn) {
      EXPECT_EQ(draws[0].geometry, q->AddedVB[a]);
      EXPECT_EQ(EffectName(q, draws[0].effect), "SHADOWMAPPING1");
    }
  }
}

// A skinned clone poses its source's tree: from its palette (pose 1 with the
// identity as world matrix, 2 relative to the clone's matrix), copying no more
// matrices than the tree has nodes and holds and the palette's length, or from
// its keys (pose 0, the palette then built from that pose).
TEST_F(ShadowMapCloneTest, SkinnedClonesPoseTheTree) {
  const struct {
    const char* name;
    int pose, twoAnimations, paletteLength;
    float worldX;  // "WORLD" translation
    std::vector<float> paletteX;
  } rows[] = {
      {"palette in world space", 1, 0, 3, 0, {10, 11}},       {"palette relative to the clone", 2, 0, 3, 4, {14, 15}},
      {"palette shorter than the tree", 1, 0, 1, 0, {10, 0}}, {"keys", 0, 0, 3, 4, {4, 4}},
      {"keys of two animations", 0, 1, 3, 4, {4, 4}},
  };
  for (bool mapping : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(mapping ? "mapping, " : "depth, ") + row.name);
      const int n = TreeObject(3, 1);
      CTree* t = q->WorldTrees[n];
      t->FreeMatrices();
      t->GrowMatrices(2);  // fewer matrices than nodes
      Clone& c = Place(0, 0, n, CVector{4, 0, 0});
      c.PivotsMode = static_cast<unsigned char>(row.pose);
      c.TwoAnimations = static_cast<unsigned char>(row.twoAnimations);
      c.Key1 = 3, c.Key2 = 4, c.SecondKey1 = 5, c.SecondKey2 = 6;
      c.Interpolation = 0.5f;
      t->LastKeyA = t->LastKeyC = -1;
      c.Pivots = new CMatrix[3];
      q->clonePivotsLength[0] = row.paletteLength;
      for (int i = 0; i < 3; ++i) c.Pivots[i] = Translation(10.0f + i, 0, 0);
      StartRecordingDraws();
      EXPECT_TRUE(mapping ? q->ClonesStencilBufferShadowMappingStencil(3, q)
                          : q->ClonesStencilBufferShadowMapping(3, q));
      const std::vector<SeenDraw> draws = SeenDraws();
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].geometry, q->WorldVB[n]);
      float m[16];
      ASSERT_TRUE(DrawMatrix(draws[0], "WORLD", m));
      EXPECT_EQ(m[12], row.worldX);
      for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(DrawArrayMatrix(draws[0], "PALETTE", i, m));
        EXPECT_EQ(m[12], row.paletteX[(size_t)i]) << i;
      }
      // The tree records the keys it was posed with.
      EXPECT_EQ(t->LastKeyA, row.pose == 0 ? 3 : -1);
      EXPECT_EQ(t->LastKeyC, row.twoAnimations ? 5 : -1);
      q->resetClone(0);
      EmptyScene(q);
      q->Renderer = api;
    }
  }
}

// Clones of a secondary scene drawn into the main scene's pass: its shadow view
// taken from the main scene, the scripts acting on the secondary scene while its
// pre-shaders run and on the main scene after; tags name the main scene's world
// objects.
TEST_F(ShadowMapCloneTest, ClonesOfASecondaryScene) {
  QEL* other = new QEL;
  other->Renderer = api;
  MOVQELSHADERS(other, q);
  CObject3D* o = MakeCube("a", 1);
  o->Radius = 1;
  other->Added[0] = o;
  other->nbAdded = 1;
  other->AddedVB[0] = api->CreateMultiGroupFrom(o, 0x8D);
  other->resetClone(0);
  Clone& c = other->Clones[0];
  c.Source = 0;
  c.CloneKind = 2;
  c.WorldMatrix.Id();
  c.ShadowMapVisible = 1;
  c.Tag = 0;
  c.PreShaderShadows = Script(kSeeScene);
  other->nbClones = 1;
  const int w = AddWorld(MakeCube("room", 10));
  q->shadowMapEye = CVector{1, 2, 3};
  q->shadowMapDirection = CVector{0, 1, 0};
  q->shadowMapRange = 40;
  q->shadowMapExtent = 32;
  q->Camera = CVector{7, 7, 7};
  hookScene = other;
  StartRecordingDraws();
  EXPECT_TRUE(other->ClonesStencilBufferShadowMapping(3, q));
  EXPECT_EQ(SeenDraws().size(), 1u);
  EXPECT_EQ(seen.actualScene, (std::vector<QEL*>{other}));
  EXPECT_EQ(ActualScene, q);
  EXPECT_EQ(q->World[w]->Mark, 1);
  EXPECT_EQ(other->shadowMapEye.y, 2.0f);
  EXPECT_EQ(other->shadowMapDirection.y, 1.0f);
  EXPECT_EQ(other->shadowMapRange, 40.0f);
  EXPECT_EQ(other->shadowMapExtent, 32.0f);
  EXPECT_EQ(other->Camera.x, 7.0f);
  hookScene = q;
  for (int k = 0; k < SCENE_EFFECTS; ++k) other->SceneEffects[k] = nullptr;
  EmptyScene(other);
  delete other;
}

// Morphing clones of world (kind 1) and added (kind 3) objects go to the key-morph
// shadow-map draws with their keys and factor: the depth or the mapping effect.
TEST_F(ShadowMapCloneTest, MorphingClonesDrawTheirSourceBuffer) {
  const struct {
    int kind;
    bool mapping;
    const char* effect;
  } rows[] = {{1, false, "SHADOWZBUFFER_MORPH"},
              {1, true, "SHADOWMAPPING1_MORPH"},
              {3, false, "SHADOWZBUFFER_MORPH"},
              {3, true, "SHADOWMAPPING1_MORPH"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.kind == 1 ? "world" : "added") + (row.mapping ? ", mapping" : ", depth"));
    CObject3D* o = MakeCube("morph", 1);
    o->Radius = 1;
    const int n = row.kind == 1 ? AddWorld(o) : AddAdded(o);
    CVertexBuffer*& vb = row.kind == 1 ? q->WorldVB[n] : q->AddedVB[n];
    vb = api->CreateMultiGroupFrom(o, 0x8008D);
    ASSERT_NE(vb, nullptr);
    Clone& c = Place(0, row.kind, n, CVector{0, 0, 0});
    c.Interpolation = 0.75f;
    StartRecordingDraws();
    EXPECT_TRUE(row.mapping ? q->ClonesStencilBufferShadowMappingStencil(3, q)
                            : q->ClonesStencilBufferShadowMapping(3, q));
    const std::vector<SeenDraw> draws = SeenDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].geometry, vb);
    EXPECT_EQ(EffectName(q, draws[0].effect), row.effect);
    float v[4];
    ASSERT_TRUE(DrawVector(draws[0], "Interpolant", v));
    EXPECT_EQ(v[0], 0.75f);
    EmptyScene(q);
    q->Renderer = api;
  }
}

// ---------------------------------------------------------------------------
// The depth set-up of every object, here and in the registered secondary scenes.

// SetupVBZs gives the objects' own depth effects the light's position, in this
// scene and then in each registered secondary scene; a secondary scene sets up
// only itself.
TEST_F(ShadowMapDrawTest, SetupVBZsReachesTheSecondaryScenes) {
  QEL* other = new QEL;
  SecondaryScene* slot = new SecondaryScene;
  slot->scene = other;
  q->registerSecondaryScene(slot);
  CObject3D* mine = MakeCube("mine", 1);
  AddAdded(mine);
  CObject3D* theirs = MakeCube("theirs", 1);
  other->Added[0] = theirs;
  other->nbAdded = 1;
  mine->PassVB[0] = UserEffect(1, EffectSourceText("script_shadowzbuffer"));
  theirs->PassVB[0] = UserEffect(2, EffectSourceText("script_shadowzbuffer"));
  auto lightPos = [](CObject3D* o) {
    const Env* e = drawfixture::Parameter(o->PassVB[0], "LIGHTPOS");
    return e ? std::vector<float>(e->value_vector, e->value_vector + 3) : std::vector<float>{};
  };
  CVector light{1, 2, 3};
  q->SetupVBZs(5, light);
  EXPECT_EQ(lightPos(mine), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(lightPos(theirs), (std::vector<float>{1, 2, 3}));
  q->LoadedAsSecondary = 1;
  light = CVector{4, 5, 6};
  q->SetupVBZs(5, light);
  q->LoadedAsSecondary = 0;
  EXPECT_EQ(lightPos(mine), (std::vector<float>{4, 5, 6}));
  EXPECT_EQ(lightPos(theirs), (std::vector<float>{1, 2, 3}));
  mine->PassVB[0] = theirs->PassVB[0] = nullptr;
  q->deleteSecondaryScene(slot);
  delete slot;
  EmptyScene(other);
  delete other;
}

}  // namespace
