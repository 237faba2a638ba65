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
#include "modelling/bonetree.h"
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
char kDoNotDraw, kCastOther, kSeeScene;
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
}

// Element i of a matrix array as the draw ran with it.
bool DrawArrayMatrix(const SeenDraw& d, const char* name, int i, float out[16]) {
  const Env* p = drawfixture::Parameter(d.effect, name);
  const std::vector<unsigned char>* block = drawfixture::VertexBlock(d);
  if (!p || p->vertex_offset < 0 || !block) return false;
  const size_t at = ((size_t)p->vertex_offset + 16 * (size_t)i) * 4;
  if (at + 64 > block->size()) return false;
  memcpy(out, block->data() + at, 64);
  return true;
}

class ShadowMapDrawTest : public RenderedSceneTest {
 protected:
  RunFunctionFunction savedHook = nullptr;
  std::vector<CVertexBuffer*> effects;  // made by the test

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    q->shadowsMethod = 1;
    q->shaders_init();
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING1_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[FX_SHADOWMAPPING1_TREE];
    api->LoadWorldMatrixId();
    ASSERT_TRUE(api->BEGIN());
    savedHook = SceneRunFunctionHook;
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
    ActualScene = &Scene;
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
    case DEPTH: q->DrawShadowMapping(vb, o, light); break;
    case DEPTH_MORPH: q->DrawMorphShadowMapping(vb, o, light); break;
    case MAPPING: q->DrawShadowMappingStencil(vb, o, light); break;
    case MAPPING_MORPH: q->DrawMorphShadowMappingStencil(vb, o, light); break;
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
                  {MAPPING, "currentShadowMapEffect"},
                  {MAPPING_MORPH, "currentShadowMapMorphEffect"}};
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
      std::string expected[3] = {"?", "?", "?"};
      for (std::string& e : expected) e = v.fallback;
      if (row.overrideSecond) {
        CVertexBuffer* own = UserEffect(3, EffectSourceText(morph ? "script_shadowzbuffer_morph" : "script_shadowzbuffer"));
        q->MaterialObjects[9]->PassVB[depth ? 0 : 1] = own;
        expected[2] = "script shader 3";
      }
      // The pass's selector names the mapping effects.
      if (!depth) {
        for (std::string& e : expected)
          if (e == v.fallback) e = morph ? "SHADOWMAPPING1_MORPH" : "SHADOWMAPPING1";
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
    EXPECT_EQ(std::vector<float>(v, v + 4), row.clone ? (std::vector<float>{-1, -2, -3, -4})
                                                      : (std::vector<float>{1, 2, 3, 4}));
    ASSERT_TRUE(DrawVector(draws[0], "PSParams", v));
    EXPECT_EQ(std::vector<float>(v, v + 4), row.clone ? (std::vector<float>{-5, -6, -7, -8})
                                                      : (std::vector<float>{5, 6, 7, 8}));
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
      if (previous) previous->Add(b);
      else t->Root = b;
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
// or pose 0 with a palette already built), the world matrix (pose 2), or the
// world matrix after the palette is built from the pose (pose 0 with the marker
// negative; the chain at rest gives identity node matrices). The node count is
// counted once into the tree's cache.
TEST_F(ShadowMapTreeTest, PaletteOfEveryNode) {
  const struct {
    const char* name;
    int mode, marker;
    bool built;      // the palette rebuilt from the rest pose
    float baseY;     // B's translation
  } rows[] = {
      {"pose 1", 1, -1, false, 0},
      {"pose 2", 2, -1, false, 10},
      {"pose 0, palette to build", 0, -1, true, 10},
      {"pose 0, palette built", 0, 0, false, 0},
  };
  for (bool mapping : {false, true}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(mapping ? "mapping, " : "depth, ") + row.name);
      const int n = TreeObject(70, 1);
      CTree* t = q->WorldTrees[n];
      t->FirstProp = row.marker;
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

}  // namespace
