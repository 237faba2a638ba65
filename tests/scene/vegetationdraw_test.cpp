// The vegetation shadows drawn over the view on the recording device (which
// buffers, in which order, with which effect, context and states), the
// precalculated copy of a world object, and the scene's setters.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/duzodkit/duzod_record.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "draw_fixture.h"
#include "scene_fixture.h"

namespace {

const char kOwnEffect[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\n[TECHNIQUE]\nModel3\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\nOut = iDiffuse;\n[END]\n";

// What the interface held each time the installed context chose a group.
struct AtGroup {
  CVertexBuffer* effect;
  CContextEffectParameters* context;
  int translate, alphaTest, zBias;
  float alphaRef;
};
std::vector<AtGroup> seen;
C3DAPI* seenApi = nullptr;
bool Record(CVertexBuffer*, int, int, int) {
  seen.push_back(AtGroup{seenApi->effect, seenApi->effectContext, seenApi->textureTranslate, seenApi->alphaTest,
                         seenApi->zBias, seenApi->alphaRef});
  return true;
}

class VegetationDrawTest : public RenderedSceneTest {
 protected:
  std::vector<CVertexBuffer*> buffers;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    ASSERT_TRUE(api->BEGIN());
    seenApi = api;
    seen.clear();
    duzod::record::SetLogging(true);
    DuzodClearLog();
    duzod::record::ClearLog();
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    for (int i = 0; i < SCENE_OBJECTS; ++i) q->VegetalShadowVB[i] = nullptr;
    for (CVertexBuffer* vb : buffers) DELETEVERTEXBUFFER(vb);
    q->nbVegetals = 0;
    q->vegetalDynamicShadows = 0;
    q->vegetalShadowContext = nullptr;
    q->shaders_kill();
    RenderedSceneTest::TearDown();
  }

  // World object i in view (or not), with a vegetation shadow buffer of one group
  // that carries its own effect.
  CVertexBuffer* Shadowed(bool inView) {
    CObject3D* o = MakeCube("ground", 2);
    o->InView = inView;
    const int i = AddWorld(o);
    CVertexBuffer* vb = api->CreateMultiGroupFrom(o, 0x8d | VB_EFFECT);
    EXPECT_NE(vb, nullptr);
    std::string text = kOwnEffect;
    const char* message = vb->SetVertexProgram(&text[0]);
    EXPECT_EQ(message, nullptr) << message;
    buffers.push_back(vb);
    q->VegetalShadowVB[i] = vb;
    return vb;
  }
  static std::vector<const void*> DrawnGeometry() {
    std::vector<const void*> out;
    for (int k = 0; const DuzodCall* c = DuzodFindCall("MTLDrawPrimitivesRangePass", k); ++k) {
      EXPECT_TRUE(c->applied);
      out.push_back(c->pointers[0]);
    }
    return out;
  }
};

// Without vegetals nothing is drawn and no state is touched.
TEST_F(VegetationDrawTest, NoVegetalsDrawsNothingAndTouchesNoState) {
  Shadowed(true);
  q->nbVegetals = 0;
  api->SetTextureTranslate(12);
  DuzodClearLog();
  const CMatrix world = api->world;
  const int depth = api->getState(81), cull = api->getState(80), blend = api->getState(78), bias = api->zBias;
  q->DrawShadowMaps();
  q->DrawShadowMapsDec();
  EXPECT_EQ(DuzodLogCount(), 0) << Calls();
  EXPECT_EQ(api->textureTranslate, 12);
  EXPECT_EQ(api->alphaTest, 0);
  EXPECT_EQ(api->zBias, bias);
  EXPECT_EQ(api->getState(81), depth);
  EXPECT_EQ(api->getState(80), cull);
  EXPECT_EQ(api->getState(78), blend);
  EXPECT_EQ(memcmp(api->world.m, world.m, sizeof world.m), 0);
}

// Each world object in view with a buffer, in index order (or the reverse for
// the Dec form), with the buffer's own effect; depth tested without writes,
// blending off, depth bias during the draws only; the world matrix moves the
// shadows 0.05 towards the sun.
TEST_F(VegetationDrawTest, BuffersInViewDrawnInOrderWithTheirOwnEffects) {
  CVertexBuffer* first = Shadowed(true);
  Shadowed(false);
  q->World[AddWorld(MakeCube("no shadows", 1))]->InView = 1;
  CVertexBuffer* last = Shadowed(true);
  q->nbVegetals = 1;
  q->DayLightVector = CVector{0, -1, 0};
  api->SetParams(1, 1);
  api->SetParams(6, 1);
  api->SetEffect(first);  // an effect left selected by an earlier draw
  DuzodClearLog();
  duzod::record::ClearLog();

  q->DrawShadowMaps();
  EXPECT_EQ(DrawnGeometry(), (std::vector<const void*>{first, last}));
  for (int k = 0; const DuzodCall* c = DuzodFindCall("MTLDrawPrimitivesRangePass", k); ++k)
    EXPECT_EQ(c->pointers[1], k == 0 ? first : last);
  ASSERT_EQ(duzod::record::Draws().size(), 2u);
  for (const duzod::record::DrawRecord& d : duzod::record::Draws()) {
    EXPECT_FALSE(d.depthStencil.depthWriteEnabled);
    EXPECT_NE(d.depthStencil.depthCompareFunction, (duzod::UInteger)duzod::CompareFunctionAlways);
    EXPECT_FALSE(d.pipeline.colour[0].blendingEnabled);
    EXPECT_NE(d.bias[0], 0.0f);
  }
  EXPECT_EQ(api->getState(81), 17);  // depth writes stay off,
  EXPECT_EQ(api->getState(80), 1);   // front faces culled,
  EXPECT_EQ(api->getState(78), 0);   // blending off
  EXPECT_EQ(api->zBias, 0);
  EXPECT_EQ(DuzodGetState()->zbias, 0);
  EXPECT_EQ(api->alphaTest, 0);
  EXPECT_EQ(api->textureTranslate, 0);
  const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0.05f, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(api->world.m[k], moved[k]) << k;

  DuzodClearLog();
  q->DrawShadowMapsDec();
  EXPECT_EQ(DrawnGeometry(), (std::vector<const void*>{last, first}));
}

// With dynamic vegetal shadows every buffer is drawn through
// "EFFECT_SCRIPT_SHADOWVEGETALS" with the installed context, alpha tested at
// 128 / 255, texture translate 2944 and depth bias 8; effect and context are
// removed after each buffer.
TEST_F(VegetationDrawTest, DynamicShadowsThroughTheVegetalShadowEffectAndContext) {
  q->shaders_init();
  CVertexBuffer* fx = q->SceneEffects[FX_SHADOWVEGETALS];
  ASSERT_NE(fx, nullptr);
  CVertexBuffer* a = Shadowed(true);
  CVertexBuffer* b = Shadowed(true);
  CContextEffectParameters context;
  context.setContextFunction(Record);
  q->vegetalShadowContext = &context;
  q->vegetalDynamicShadows = 1;
  q->nbVegetals = 3;
  q->DayLightVector = CVector{0.6f, -0.8f, 0};
  api->SetEffect(a);  // whatever was selected before
  DuzodClearLog();

  StartRecordingDraws();
  q->DrawShadowMapsDec();
  const std::vector<SeenDraw> draws = SeenDraws();
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].geometry, b);
  EXPECT_EQ(draws[1].geometry, a);
  CMatrix viewProj;
  api->CalcViewProj(&viewProj);
  for (const SeenDraw& d : draws) {
    EXPECT_EQ(EffectName(q, d.effect), "EFFECT_SCRIPT_SHADOWVEGETALS");
    float world[16], drawnViewProj[16];
    ASSERT_TRUE(DrawMatrix(d, "WORLD", world));
    EXPECT_FLOAT_EQ(world[12], -0.03f);  // -0.05 x the day light's direction
    EXPECT_FLOAT_EQ(world[13], 0.04f);
    EXPECT_FLOAT_EQ(world[14], 0.0f);
    ASSERT_TRUE(DrawMatrix(d, "VIEWPROJ", drawnViewProj));
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(drawnViewProj[k], viewProj.m[k]) << k;
  }
  ASSERT_EQ(seen.size(), 2u);
  for (const AtGroup& g : seen) {
    EXPECT_EQ(g.effect, fx);
    EXPECT_EQ(g.context, &context);
    EXPECT_EQ(g.translate, 2944);
    EXPECT_EQ(g.alphaTest, 1);
    EXPECT_FLOAT_EQ(g.alphaRef, 128.0f / 255.0f);
    EXPECT_EQ(g.zBias, 8);
  }
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(api->effectContext, nullptr);
}

// ---------------------------------------------------------------------------
// Precalculated copies.

class PrecalcCopyTest : public SceneTest {
 protected:
  void TearDown() override {
    for (int i = 0; i < 4; ++i) {
      if (q->WorldPartsB[i] != q->WorldParts[i]) DeleteObject(q->WorldPartsB[i]);
      DeleteObject(q->WorldParts[i]);
      q->WorldParts[i] = q->WorldPartsB[i] = nullptr;
    }
    SceneTest::TearDown();
  }
  // A cube with the object values a copy takes, red vertices, and its faces'
  // light-map pages and tags from the rows.
  static CObject3D* Source(const std::vector<std::pair<int, int>>& pagesAndTags) {
    CObject3D* o = MakeCube("source", 2);
    o->Coo.Init(1, 2, 3);
    o->Rot.Init(10, 20, 30);
    for (int k = 0; k < 24; ++k) o->Params[k] = k + 0.5f;
    o->nPlanes = 3;
    for (int k = 0; k < 32; ++k) o->Properties[k] = 100 + k;
    o->Status = 2;
    o->ReflectBuild = 1;
    o->Status4 = 7;
    for (int v = 0; v < o->nVertices; ++v) o->Vertices[v].Diffuse.Init(1, 0, 0, 0.5f);
    for (size_t f = 0; f < pagesAndTags.size() && (int)f < o->nFaces; ++f) {
      o->Faces[f].nL = pagesAndTags[f].first;
      o->Faces[f].tag = pagesAndTags[f].second;
    }
    return o;
  }
  static std::vector<std::pair<int, int>> Pages(const CObject3D* o) {
    std::vector<std::pair<int, int>> out;
    for (int f = 0; f < o->nFaces; ++f) out.emplace_back(o->Faces[f].nL, o->Faces[f].nLV);
    std::sort(out.begin(), out.end());
    return out;
  }
  static void ExpectTaken(const CObject3D* c, const CObject3D* o) {
    EXPECT_EQ(c->nFaces, o->nFaces);
    EXPECT_FLOAT_EQ(c->Coo.y, 2);
    EXPECT_FLOAT_EQ(c->Rot.z, 30);
    for (int k = 0; k < 24; ++k) EXPECT_FLOAT_EQ(c->Params[k], k + 0.5f);
    EXPECT_EQ(c->nPlanes, 3);
    const CObject3D fresh;
    for (int k = 0; k < 32; ++k) EXPECT_EQ(c->Properties[k], k < 16 ? 100 + k : fresh.Properties[k]) << k;
    EXPECT_EQ(c->Status, 2);
    EXPECT_EQ(c->ReflectBuild, 1);
    EXPECT_EQ(c->Status4, 7);
    for (int v = 0; v < c->nVertices; ++v) {
      const CRGBA& d = c->Vertices[v].Diffuse;
      EXPECT_TRUE(d.r == 1 && d.g == 1 && d.b == 1 && d.a == 1) << v;
    }
    EXPECT_EQ(Pages(c), Pages(o));
  }
};

// Each face: V = L + 1, then L moved by shift(tag) = 0, 0, 2, 3, 4, 5, 6, 7 for
// tags 0 to 7, except that tag 0 sets L to 0; tags above 7 count by their low
// three bits.
TEST_F(PrecalcCopyTest, FacePagesMoveByTheirTag) {
  const struct {
    const char* name;
    int L, tag;
    int L2, V2;
  } rows[] = {
      {"L 10, tag 3", 10, 3, 13, 11}, {"tag 0", 5, 0, 0, 6},    {"tag 1: no shift", 4, 1, 4, 5},
      {"tag 2", 4, 2, 6, 5},         {"tag 7", 1, 7, 8, 2},    {"tag 11 as 3", 2, 11, 5, 3},
      {"tag 8 as 0", 2, 8, 0, 3},    {"tag 15 as 7", 0, 15, 7, 1},
  };
  std::vector<std::pair<int, int>> faces;
  for (const auto& row : rows) faces.emplace_back(row.L, row.tag);
  CObject3D* o = Source(faces);
  AddWorld(o);
  q->CreateVertexBufferc(0, 1, o);
  for (size_t f = 0; f < sizeof rows / sizeof rows[0]; ++f) {
    SCOPED_TRACE(rows[f].name);
    EXPECT_EQ(o->Faces[f].nL, rows[f].L2);
    EXPECT_EQ(o->Faces[f].nLV, rows[f].V2);
  }
  ASSERT_NE(q->WorldParts[0], nullptr);
  ExpectTaken(q->WorldParts[0], o);
  EXPECT_EQ(q->WorldPartsB[0], nullptr);
}

// With the displacement setting a spare deep copy takes the same values; a
// second build releases the copies the slot held, even when given one of them.
TEST_F(PrecalcCopyTest, SpareCopyAndRebuild) {
  CObject3D* o = Source({{10, 3}});
  AddWorld(o);
  q->Displacement = 1;
  q->CreateVertexBufferc(2, 1, o);
  ASSERT_NE(q->WorldParts[2], nullptr);
  ASSERT_NE(q->WorldPartsB[2], nullptr);
  EXPECT_NE(q->WorldPartsB[2], q->WorldParts[2]);
  EXPECT_NE(q->WorldPartsB[2]->Vertices, q->WorldParts[2]->Vertices);
  ExpectTaken(q->WorldParts[2], o);
  ExpectTaken(q->WorldPartsB[2], o);

  q->CreateVertexBufferc(2, 1, o);  // the first pair is released (the leak check sees it)
  ASSERT_NE(q->WorldPartsB[2], nullptr);
  q->Displacement = 0;
  q->CreateVertexBufferc(2, 1, q->WorldParts[2]);
  ASSERT_NE(q->WorldParts[2], nullptr);
  EXPECT_EQ(q->WorldPartsB[2], nullptr);
  EXPECT_EQ(q->WorldParts[2]->Status4, 7);
}

// Mode 0, a null object or a slot outside the table change nothing.
TEST_F(PrecalcCopyTest, OnlyModeOneOnASlotOfTheTableBuilds) {
  CObject3D* o = Source({{10, 3}, {5, 0}});
  AddWorld(o);
  const struct {
    int n, mode;
  } rows[] = {{0, 0}, {0, 2}, {-1, 1}, {SCENE_OBJECTS, 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.n);
    SCOPED_TRACE(row.mode);
    q->CreateVertexBufferc(row.n, row.mode, o);
    EXPECT_EQ(o->Faces[0].nL, 10);
    EXPECT_EQ(o->Faces[1].nL, 5);
    EXPECT_EQ(o->Faces[1].nLV, 0);
    EXPECT_EQ(q->WorldParts[0], nullptr);
  }
  q->CreateVertexBufferc(1, 1, nullptr);
  EXPECT_EQ(q->WorldParts[1], nullptr);
}

// ---------------------------------------------------------------------------
// Setters.

using SceneSwitchTest = SceneTest;

// The thumbnail is the scene's: the previous one is freed (the leak check sees
// it), a null one removes it.
TEST_F(SceneSwitchTest, ThumbnailTakenOver) {
  q->SetThumb(static_cast<char*>(malloc(10)), 10);
  char* second = static_cast<char*>(malloc(20));
  q->SetThumb(second, 20);
  EXPECT_EQ(q->Thumbnail.Data, reinterpret_cast<unsigned char*>(second));
  EXPECT_EQ(q->Thumbnail.Size, 20);
  q->SetThumb(second, 20);  // the same bytes again stay
  EXPECT_EQ(q->Thumbnail.Data, reinterpret_cast<unsigned char*>(second));
  q->SetThumb(nullptr, 20);
  EXPECT_EQ(q->Thumbnail.Data, nullptr);
  EXPECT_EQ(q->Thumbnail.Size, 0);
}

// A path that does not fit the 1024-byte name with its zero is refused and the
// old name kept.
TEST_F(SceneSwitchTest, DumpNameFitsOrIsRefused) {
  const std::string fits(1023, 'a'), over(1024, 'b');
  const struct {
    const char* name;
    std::string path;
    std::string kept;
  } rows[] = {
      {"short", "dump/raw.bin", "dump/raw.bin"},
      {"1023 bytes", fits, fits},
      {"1024 bytes", over, fits},
      {"empty", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string path = row.path;
    q->SetDumpName(&path[0]);
    EXPECT_EQ(std::string(q->RawDataFileName), row.kept);
  }
  q->SetDumpName(nullptr);
  EXPECT_STREQ(q->RawDataFileName, "");
}

TEST_F(SceneSwitchTest, StoredValues) {
  q->SetEnviroPrecalc(17);
  EXPECT_EQ(q->environmentTexture, 17);
  q->SetEnviroPrecalc(-1);
  EXPECT_EQ(q->environmentTexture, -1);
  q->SetFog(2, 0.1f, 200, 3000);
  EXPECT_EQ(q->fogMode, 2);
  EXPECT_EQ(q->fogValues[0], 0.1f);
  EXPECT_EQ(q->fogValues[1], 200.0f);
  EXPECT_EQ(q->fogValues[2], 3000.0f);
  q->SetFog(0, 0, 0, 0);
  q->SetSurface(50039);
  EXPECT_EQ(q->RenderTarget, 50039);
  q->SetSurface(13);
}

// Bump maps are rebuilt for the present slots only, whatever a slot's heights
// pointer holds.
TEST_F(VegetationDrawTest, BumpMapsRebuiltForPresentSlotsOnly) {
  const int present = 3, absent = 4;
  for (int s : {present, absent}) {
    q->BumpMaps[s].Pixels = static_cast<unsigned char*>(malloc(16));
    memset(q->BumpMaps[s].Pixels, 100, 16);
    q->BumpMaps[s].Width = q->BumpMaps[s].Height = 4;
  }
  q->BumpMaps[present].Present = 1;
  q->ReloadBumpMaps();
  EXPECT_TRUE(api->IsActiveTexture(present + RENDER_NORMAL_OFFSET));
  EXPECT_FALSE(api->IsActiveTexture(absent + RENDER_NORMAL_OFFSET));
  for (int s : {present, absent}) {
    free(q->BumpMaps[s].Pixels);
    q->BumpMaps[s].Pixels = nullptr;
    q->BumpMaps[s].Width = q->BumpMaps[s].Height = 0;
    q->BumpMaps[s].Present = 0;
  }
  api->FreeTexture(present + RENDER_NORMAL_OFFSET);
}

}  // namespace
