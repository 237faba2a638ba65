// The draw path over the recording back end: group filtering, blending classes and
// passes, state restoring, the lit and bump built-in effects' parameters, texture
// roles, the per-group context functions and the nearest-light searches.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/builtin_effects.h"
#include "render/shaderhooks.h"
#include "render/texture.h"
#include "shader/vertexprogram.h"

namespace {

const char kOnePass[] =
    "[DEFINES]\nMATRIX WORLD;\nTEXTURE Tex;\nTEXTURE Second;\nTEXTURE tex;\nTEXTURE bump;\n"
    "[TECHNIQUE]\n[PASS0]\n[END]\n";
const char kTwoPasses[] = "[DEFINES]\nMATRIX WORLD;\n[TECHNIQUE]\n[PASS0]\n[PASS1]\n[END]\n";

CIndicesSE Group(int start, int end, int nT, int ref, int id = -1, int strip = 0, int tag = 0) {
  CIndicesSE g;
  g.IndexStart = start;
  g.IndexEnd = end;
  g.VertexMin = 0;
  g.VertexMax = 12;
  g.nT = static_cast<short>(nT);
  g.ref = static_cast<short>(ref);
  g.id = id;
  g.strip = strip;
  g.tag = static_cast<short>(tag);
  return g;
}

void SetGroups(CVertexBuffer* vb, const std::vector<CIndicesSE>& groups, bool blended) {
  vb->groups.Free();
  for (const CIndicesSE& g : groups) vb->groups.Add(g);
  vb->groups_used = 1;
  vb->blended_groups = blended ? 1 : 0;
}

Env* Param(CVertexBuffer* fx, const char* name) {
  CList<Env>* list = fx && fx->effect ? Shader()->Parameters(fx->effect) : nullptr;
  for (CElement<Env>* e = list ? list->First : nullptr; e; e = e->next)
    if (!strcmp(e->data.name, name)) return &e->data;
  return nullptr;
}

// The range draws of the log: pass and first index, with an "s" for strips.
std::vector<std::string> RangeDraws() {
  std::vector<std::string> out;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    bool strip = !strcmp(c->name, "MTLDrawPrimitivesRangePassStrip");
    if (strip || !strcmp(c->name, "MTLDrawPrimitivesRangePass"))
      out.push_back((strip ? "s" : "") + std::to_string(c->ints[0]) + ":" + std::to_string(c->ints[3]));
  }
  return out;
}

CMatrix Identity() {
  CMatrix m;
  m.Id();
  return m;
}

int Tagged(int, int, int, int, int tag) { return tag == 1; }
int Slot4000(int, int, int, int, int) { return 4000; }

bool Sent(const char* name, int a, int b) {
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (!strcmp(c->name, name) && c->int_count >= 2 && c->ints[0] == a && c->ints[1] == b) return true;
  }
  return false;
}

class DrawPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    api = new C3DAPI;
    api->surface = -1;
    api->LoadViewMatrix(Identity());
    api->LoadWorldMatrixId();
    MTLBegin();
  }
  void TearDown() override {
    vb.Release();
    for (int i = 0; BUILTIN[i].effect; ++i) BUILTIN[i].effect->FreeVertexProgram();
    delete api;
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }

  // Four triangles of a given type; with a text the buffer carries that effect.
  void Make(int type, const char* text) {
    vb.format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
    vb.Init(12, 12);
    vb.UnlockIndices();  // geometry without uploaded indices draws nothing
    vb.vertex_layout = type;
    if (text) {
      std::string copy = text;
      ASSERT_EQ(vb.SetVertexProgram(&copy[0]), nullptr);
    }
  }

  void Draw() {
    DuzodClearLog();
    api->SetVertexBuffer(&vb);
    api->DrawVertexBuffer();
  }

  // The effect of the first whole-buffer draw.
  CVertexBuffer* DrawnEffect() {
    const DuzodCall* c = DuzodFindCall("MTLDrawPrimitives", 0);
    return c ? static_cast<CVertexBuffer*>(const_cast<void*>(c->pointers[1])) : nullptr;
  }

  C3DAPI* api = nullptr;
  CVertexBuffer vb;
};

TEST_F(DrawPathTest, GroupFilter) {
  struct Case {
    std::vector<CIndicesSE> groups;
    int flag;
    std::vector<std::string> draws;
    int statDraws;
    const char* name;
  } cases[] = {
      {{Group(0, 3, 0, 0, 5), Group(3, 6, 0, 0, 5)}, -1, {}, 0, "no group carries the flag"},
      {{Group(0, 3, 0, 0, 5), Group(3, 6, 0, 0, 5)}, 5, {"0:0", "0:3"}, 1, "every group carries the flag"},
      {{Group(0, 3, 0, 0), Group(3, 6, 0, 0, 5)}, -1, {"0:0"}, 1, "only groups with the flag"},
      {{Group(0, 3, 0, 0), Group(3, 6, -1, 0)}, -1, {}, 0, "a negative slot stops the buffer"},
      {{Group(0, 0, 0, 0), Group(3, 6, 0, 0)}, -1, {"0:3"}, 1, "an empty range is skipped"},
      {{}, -1, {}, 0, "grouped without groups"},
  };
  Make(0, kOnePass);
  for (const Case& c : cases) {
    SetGroups(&vb, c.groups, false);
    api->flag = c.flag;
    api->statDraws = 0;
    Draw();
    EXPECT_EQ(RangeDraws(), c.draws) << c.name;
    EXPECT_EQ(api->statDraws, c.statDraws) << c.name;
  }
}

TEST_F(DrawPathTest, BlendingClassesFollowState100) {
  struct Case {
    int value;  // SetParams kind 18; 0 leaves the state inactive
    bool blended;
    std::vector<std::string> draws;
    const char* name;
  } cases[] = {
      {65, true, {"0:0", "0:3", "0:6"}, "all classes, in class order"},
      {65, false, {"0:0"}, "no blended groups: class 0 only"},
      {67, true, {"0:3", "0:6"}, "blended classes only"},
      {66, true, {"0:0"}, "opaque only"},
      {0, true, {"0:0"}, "inactive state: opaque only"},
  };
  Make(0, kOnePass);
  for (const Case& c : cases) {
    // Listed out of class order: classes decide the order, not the list.
    SetGroups(&vb, {Group(6, 9, 0, 2), Group(0, 3, 0, 0), Group(3, 6, 0, 1)}, c.blended);
    if (c.value) api->SetParams(18, c.value);
    else api->states[100].active = 0;
    Draw();
    EXPECT_EQ(RangeDraws(), c.draws) << c.name;
  }
}

TEST_F(DrawPathTest, PassesThenClassesWithTheirBlending) {
  Make(0, kTwoPasses);
  SetGroups(&vb, {Group(3, 6, 0, 1, -1, 1), Group(0, 3, 0, 0)}, true);
  api->SetParams(18, 65);
  Draw();
  // Events up to the restoring of the cull: blending sent per class, then its groups.
  std::vector<std::string> events;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (!strcmp(c->name, "MTLSetCull")) break;
    if (!strcmp(c->name, "MTLSetAlphaBlending"))
      events.push_back("b" + std::to_string(c->ints[0]) + std::to_string(c->ints[1]) + std::to_string(c->ints[2]));
    else if (!strcmp(c->name, "MTLDrawPrimitivesRangePass"))
      events.push_back(std::to_string(c->ints[0]) + ":" + std::to_string(c->ints[3]));
    else if (!strcmp(c->name, "MTLDrawPrimitivesRangePassStrip"))
      events.push_back("s" + std::to_string(c->ints[0]) + ":" + std::to_string(c->ints[3]));
  }
  std::vector<std::string> expected = {"b000", "0:0", "b134", "s0:3", "b122",
                                       "b000", "1:0", "b134", "s1:3", "b122"};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(DuzodCountApplied("MTLDrawPrimitivesRangePass"), 2);
}

TEST_F(DrawPathTest, UngroupedBufferDrawsEveryPass) {
  Make(0, kTwoPasses);
  Draw();
  // The whole-buffer draw runs the first pass; the second goes as a range over
  // every index.
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  const DuzodCall* range = DuzodFindCall("MTLDrawPrimitivesRangePass", 0);
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range->ints[0], 1);
  EXPECT_EQ(range->ints[3], 0);
  EXPECT_EQ(range->ints[4], vb.index_count);
  EXPECT_EQ(DrawnEffect(), &vb);
  EXPECT_EQ(api->statDraws, 1);
  EXPECT_EQ(api->statTriangles, 4);

  api->drawingLines = 1;  // a line batch draws as lines, with no built-in choice
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesLines"), 2);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
  api->drawingLines = 0;

  vb.index_count = 0;
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0) << "no indices";

  vb.index_count = 12;
  api->drawOn = 0;
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0) << "drawing off";
}

TEST_F(DrawPathTest, OverrideEffectDrawsInsteadOfTheBuffersOwn) {
  Make(0, kOnePass);
  CVertexBuffer other;
  std::string text = kTwoPasses;
  ASSERT_EQ(other.SetVertexProgram(&text[0]), nullptr);
  api->SetEffect(&other);
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 1);
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitivesRangePass"), 1);
  EXPECT_EQ(DrawnEffect(), &other);
  api->SetEffect(nullptr);
  other.Release();
}

TEST_F(DrawPathTest, StatesRestoredAfterADraw) {
  struct Case {
    int blend, cull;  // SetParams kind 6 and kind 4 values before the draw
    int state78, state80;
    bool on;
    int source, destination;
    int backendCull;
    int sentBlends;  // MTLSetAlphaBlending calls of the draw, restoring included
    const char* name;
  } cases[] = {
      {1, 5, 1, 1, true, 3, 4, 1, 4, "alpha blending, facing mode 1"},
      {0, 4, 0, 0, false, 3, 4, 2, 4, "no blending, facing mode 0"},
      {104, 0, 5, 0, true, 2, 2, 2, 1, "additive kept by the classes; no culling comes back as mode 0"},
  };
  Make(0, kOnePass);
  for (const Case& c : cases) {
    SetGroups(&vb, {Group(0, 3, 0, 0), Group(3, 6, 0, 1), Group(6, 9, 0, 2)}, true);
    api->SetParams(18, 65);
    api->SetParams(6, c.blend);
    api->SetParams(4, c.cull);
    Draw();
    EXPECT_EQ(RangeDraws().size(), 3u) << c.name;
    EXPECT_EQ(api->getState(78), c.state78) << c.name;
    EXPECT_EQ(api->getState(80), c.state80) << c.name;
    const DuzodState* s = DuzodGetState();
    EXPECT_EQ(s->blend_on, c.on) << c.name;
    if (c.on) {
      EXPECT_EQ(s->blend_source, c.source) << c.name;
      EXPECT_EQ(s->blend_destination, c.destination) << c.name;
    }
    EXPECT_EQ(s->cull, c.backendCull) << c.name;
    EXPECT_EQ(DuzodCountCalls("MTLSetAlphaBlending"), c.sentBlends) << c.name;
  }

  // An inactive blending state cannot be set back: it stays marked -1.
  api->states[78].active = 0;
  Draw();
  EXPECT_EQ(api->getState(78), -1);

  // keepStates: the last class's blending stays and no cull is sent.
  api->SetParams(6, 0);
  api->keepStates = 1;
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLSetCull"), 0);
  EXPECT_TRUE(DuzodGetState()->blend_on);
  EXPECT_EQ(DuzodGetState()->blend_source, 2);
  EXPECT_EQ(api->getState(78), 0);
}

TEST_F(DrawPathTest, LitBufferNeedsLightingAndFillsEmptySlotsWithTheWorldTranslation) {
  Make(5, nullptr);
  CMatrix world;
  world.Id();
  world.Translation(5, 6, 7);
  api->LoadWorldMatrix(world);

  api->SetParams(10, 0);
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0) << "lighting off";

  api->SetParams(10, 1);
  Draw();
  CVertexBuffer* fx = DrawnEffect();
  ASSERT_NE(fx, nullptr);
  ASSERT_NE(fx, &vb);
  for (int k = 1; k <= 8; ++k) {
    std::string light = "LIGHT" + std::to_string(k), colour = "COUL" + std::to_string(k);
    Env* l = Param(fx, light.c_str());
    Env* c = Param(fx, colour.c_str());
    ASSERT_TRUE(l && c) << k;
    EXPECT_EQ(l->value_vector[0], 5.0f) << light;
    EXPECT_EQ(l->value_vector[1], 6.0f) << light;
    EXPECT_EQ(l->value_vector[2], 7.0f) << light;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(c->value_vector[i], 0.0f) << colour;
  }
}

// Under a mirror in y the built-in effects drawing a buffer without its own take
// the world followed by the mirror: the translation's y comes out negated. Those
// taking one model matrix take world, mirror, view and projection in that order;
// a shadow volume also extrudes from the mirrored light.
TEST_F(DrawPathTest, BuiltInWorldCarriesTheReflection) {
  // The interface the effects read their matrices from is this one.
  struct Current {
    C3DAPI* saved = TheClass3DAPI;
    explicit Current(C3DAPI* api) { TheClass3DAPI = api; }
    ~Current() { TheClass3DAPI = saved; }
  } current(api);
  CMatrix mirror = Identity();
  mirror.m[5] = -1;
  api->LoadReflectionMatrix(mirror);
  CMatrix world = Identity();
  world.Translation(1, 2, 3);
  api->LoadWorldMatrix(world);
  CMatrix view;
  view.View(CVector{0, -4, -10}, CVector{0, 4, 10}, 0);
  api->LoadViewMatrix(view);
  api->SetProjection(800, 600);
  CMatrix viewProj;
  api->CalcViewProj(&viewProj);
  const CMatrix model = world * mirror * viewProj;
  api->SetParams(10, 1);
  api->SetLightPoint(2, CVector{0, 5, 0}, 1, 1, 1, 1, 100);
  const struct {
    int type;
    bool shadowVolume;
    const char* matrix;
  } cases[] = {{0, false, "WORLD"}, {5, false, "WORLD"}, {2, false, "MODEL"},
               {4, false, "MODEL"}, {6, false, "MODEL"}, {0, true, "WORLD"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + (c.shadowVolume ? " shadow volume" : ""));
    vb.Release();
    Make(c.type, nullptr);
    if (c.shadowVolume) {
      vb.format |= VB_SHADOW_VOLUME;
      vb.light_index = 2;
    }
    Draw();
    CVertexBuffer* fx = DrawnEffect();
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx, &vb);
    const Env* m = Param(fx, c.matrix);
    ASSERT_NE(m, nullptr);
    if (!strcmp(c.matrix, "WORLD")) {
      EXPECT_EQ(m->value_matrix[5], -1.0f);
      EXPECT_EQ(m->value_matrix[12], 1.0f);
      EXPECT_EQ(m->value_matrix[13], -2.0f);
      EXPECT_EQ(m->value_matrix[14], 3.0f);
    } else {
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(m->value_matrix[k], model.m[k], 1e-5f) << "element " << k;
    }
    if (c.shadowVolume) {
      const Env* light = Param(fx, "Light");
      ASSERT_NE(light, nullptr);
      EXPECT_EQ(light->value_vector[0], 0.0f);
      EXPECT_EQ(light->value_vector[1], -5.0f);
      EXPECT_EQ(light->value_vector[2], 0.0f);
    }
  }
}

TEST_F(DrawPathTest, LitLightsNearestFirstLowerIndexOnTies) {
  Make(5, nullptr);
  api->SetParams(10, 1);
  // Around the origin: 0 directional (counts length 1), 1 and 2 at distance 1,
  // 3 at distance 2, 4 disabled, 5 at distance 3 with colour (0.5, 0.25, 1).
  api->SetLightDirectionnal(0, CVector{0, 0, 2}, 1, 1, 1);
  api->SetLightPoint(1, CVector{1, 0, 0}, 1, 0, 0, 1, 100);
  api->SetLightPoint(2, CVector{0, -1, 0}, 0, 1, 0, 1, 100);
  api->SetLightPoint(3, CVector{0, 2, 0}, 0, 0, 1, 1, 100);
  api->SetLightPoint(4, CVector{0, 0.5f, 0}, 1, 1, 1, 1, 100);
  api->SetLightPoint(5, CVector{3, 0, 0}, 0.5f, 0.25f, 1, 1, 100);
  for (int n : {0, 1, 2, 3, 5}) api->EnableLight(n);
  Draw();
  CVertexBuffer* fx = DrawnEffect();
  ASSERT_NE(fx, nullptr);
  const float expected[6][3] = {{0, 0, -100}, {1, 0, 0}, {0, -1, 0}, {0, 2, 0}, {3, 0, 0}, {0, 0, 0}};
  for (int k = 0; k < 6; ++k) {
    Env* l = Param(fx, ("LIGHT" + std::to_string(k + 1)).c_str());
    ASSERT_NE(l, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(l->value_vector[i], expected[k][i]) << "LIGHT" << k + 1;
  }
  Env* c5 = Param(fx, "COUL5");
  ASSERT_NE(c5, nullptr);
  EXPECT_EQ(c5->value_vector[0], 0.5f);
  EXPECT_EQ(c5->value_vector[1], 0.25f);
  EXPECT_EQ(c5->value_vector[2], 1.0f);
}

TEST_F(DrawPathTest, BumpLightsOutsideTheUsedTableAreSkipped) {
  for (int type : {7, 9}) {
    Make(type, nullptr);
    api->add(98, 1);  // animated bump effect
    api->lightCount = 2;
    api->SetLightPoint(0, CVector{1, 2, 3}, 1, 1, 1, 1, 10);
    api->SetLightPoint(1, CVector{4, 5, 6}, 1, 1, 1, 1, 10);
    api->SetLightPoint(7, CVector{9, 9, 9}, 1, 1, 1, 1, 10);
    api->lights[0].bumpFactor = 0.5f;
    api->lights[1].bumpFactor = 0.25f;
    api->lights[7].bumpFactor = 0.75f;
    vb.bump_lights[0] = 0;
    vb.bump_lights[1] = 7;  // defined, but beyond lightCount
    vb.bump_lights[2] = -3;
    Draw();
    CVertexBuffer* fx = DrawnEffect();
    ASSERT_NE(fx, nullptr) << type;
    Env* light1 = Param(fx, "vecLight1");
    ASSERT_NE(light1, nullptr) << type;
    EXPECT_EQ(light1->value_vector[2], 3.0f) << type;
    const float factors[3] = {0.5f, 0, 0};
    for (int k = 0; k < 3; ++k) {
      Env* var = Param(fx, ("vecVar" + std::to_string(k + 1)).c_str());
      ASSERT_NE(var, nullptr) << type;
      EXPECT_EQ(var->value_vector[0], factors[k]) << type << " vecVar" << k + 1;
    }
    for (const char* skipped : {"vecLight2", "vecLight3"}) {
      Env* e = Param(fx, skipped);
      EXPECT_TRUE(!e || e->value_vector[0] == 0.0f) << type << " " << skipped;
    }
    vb.Release();
  }
}

TEST_F(DrawPathTest, BumpGroupsAskTheContextFunctionAndBindSlotsInRange) {
  Make(7, kOnePass);
  SetGroups(&vb, {Group(0, 3, 1, 0, -1, 0, 1), Group(3, 6, 1, 0, -1, 0, 2)}, false);
  api->SetFixedContextParameters(-1, Tagged);
  api->SetTextureTranslate(5000);  // the texture slot lands outside the table
  Draw();
  EXPECT_EQ(RangeDraws(), std::vector<std::string>{"0:0"});
  EXPECT_EQ(Param(&vb, "tex"), nullptr) << "slot 5001 must not be bound";
  EXPECT_NE(Param(&vb, "bump"), nullptr);

  api->SetFixedContextParameters(-1, nullptr);
  Draw();
  EXPECT_EQ(RangeDraws().size(), 2u);
}

TEST_F(DrawPathTest, TextureRolesGetTheSlotsTexturesAndStageSurfaces) {
  Make(0, kOnePass);
  vb.setTextureAssociation("Tex", CVertexBuffer::TEXTURE_NT);
  vb.setTextureAssociation("Second", CVertexBuffer::TEXTURE_0);
  Env* nt = vb.role_parameters[CVertexBuffer::TEXTURE_NT];
  Env* stage = vb.role_parameters[CVertexBuffer::TEXTURE_0];
  ASSERT_TRUE(nt && stage);
  char pixels[4 * 4 * 4] = {};
  CTextureAPI* t = api->drawTextures[0]->create(3, 4, 4, pixels, 4, 4, 0);
  ASSERT_NE(t, nullptr);
  api->textures[0] = -2;  // off-screen surface 1
  SetGroups(&vb, {Group(0, 3, 3, 0)}, false);

  nt->texture = stage->texture = 12345;
  Draw();
  EXPECT_EQ(nt->texture, t->getApiID());
  EXPECT_EQ(stage->texture, -2);

  nt->texture = 12345;
  api->SetTextureTranslate(4093);  // slot 4096
  Draw();
  EXPECT_EQ(nt->texture, 12345);
  EXPECT_EQ(RangeDraws().size(), 1u);
}

// The roles an effect asked for are bound on the layouts of two texture
// coordinates too (static particles: a role-1 "tex" over positions, colours and
// two coordinate pairs), beside the stage names those layouts bind.
TEST_F(DrawPathTest, TextureRolesAreBoundOnEveryLayout) {
  char pixels[4 * 4 * 4] = {};
  CTextureAPI* t = api->drawTextures[0]->create(3, 4, 4, pixels, 4, 4, 0);
  ASSERT_NE(t, nullptr);
  for (int type : {0, 1, 4, 6}) {
    SCOPED_TRACE(type);
    Make(type, kOnePass);
    vb.setTextureAssociation("tex", CVertexBuffer::TEXTURE_NT);
    Env* nt = vb.role_parameters[CVertexBuffer::TEXTURE_NT];
    ASSERT_NE(nt, nullptr);
    SetGroups(&vb, {Group(0, 3, 3, 0)}, false);
    nt->texture = 12345;
    Draw();
    EXPECT_EQ(nt->texture, t->getApiID());
    EXPECT_EQ(RangeDraws().size(), 1u);
    vb.Release();
  }
}

TEST_F(DrawPathTest, ShadowVolumeFlattensOntoTheNearPlaneAndRestoresTheCull) {
  Make(0, nullptr);
  vb.format |= VB_SHADOW_VOLUME;
  vb.extrusion = 50;
  vb.light_index = 2;
  api->LoadViewMatrix(Identity());  // camera at the origin looking along +z
  for (float z : {5.0f, -5.0f}) {  // the light ahead of the near plane, then behind it
    api->SetLightPoint(2, CVector{0, 0, z}, 1, 1, 1, 1, 10);
    Draw();
    CVertexBuffer* fx = DrawnEffect();
    ASSERT_EQ(fx, &effect_hll_stencil_alternative) << z;
    EXPECT_TRUE(Sent("MTLSetZBufferStencil", 12, 107)) << z;
    Env* var = Param(fx, "VAR");
    Env* light = Param(fx, "Light");
    Env* plane = Param(fx, "PROJNEARPLANE");
    ASSERT_TRUE(var && light && plane) << z;
    EXPECT_EQ(var->value_vector[0], 50.0f);
    EXPECT_NEAR(var->value_vector[2], 0.2f, 1e-6f);
    EXPECT_EQ(light->value_vector[2], z);
    EXPECT_EQ(light->value_vector[3], 1.0f);
    CMatrix m;
    for (int i = 0; i < 16; ++i) m.m[i] = plane->value_matrix[i];
    CVector4 q = CVector4{1, 1, 10, 1} * m;
    EXPECT_NEAR(q.z / q.w, 0.2f, 1e-5f) << "points land on the near plane";
    EXPECT_EQ(api->getState(81), 17);
    EXPECT_EQ(api->getState(80), 0) << "culling was off during the draw; it comes back as mode 0";
  }

  api->keepStates = 1;
  Draw();
  EXPECT_EQ(api->getState(80), -1) << "kept";
  api->keepStates = 0;

  api->SetParams(24, 76);  // state 70 = 1
  Draw();
  EXPECT_EQ(DrawnEffect(), &effect_hll_stencil_simple);
  EXPECT_TRUE(Sent("MTLSetZBufferStencil", 12, 108));

  vb.light_index = RENDER_LIGHTS;  // no such light: nothing to extrude from
  Draw();
  EXPECT_EQ(DuzodCountCalls("MTLDrawPrimitives"), 0);
}

TEST_F(DrawPathTest, EnvironmentEffectLightVectorsAndStages) {
  Make(5, nullptr);
  vb.format |= 0x800;
  vb.centre = CVector{0, 0, 0};
  CMatrix world;
  world.Id();
  world.Translation(0, 0, 10);
  api->LoadWorldMatrix(world);
  api->textures[0] = -1;  // surfaces 0 and 1 as the stage textures
  api->textures[1] = -2;
  struct Case {
    int kind16;   // SetParams kind 16
    bool light;   // an enabled light at (0, 0, -10)
    CVertexBuffer* effect;
    float z;      // VECLIGHT z
    const char* name;
  } cases[] = {
      {63, false, &effect_hll_envmap1, 1, "first variant: from the centre"},
      {64, true, &effect_hll_envmap2, 1, "second variant: from the nearest light"},
      {64, false, &effect_hll_envmap2, 0, "second variant without a light"},
  };
  for (const Case& c : cases) {
    api->SetParams(16, c.kind16);
    api->lights[0].enabled = 0;
    if (c.light) {
      api->SetLightPoint(0, CVector{0, 0, -10}, 1, 1, 1, 1, 100);
      api->EnableLight(0);
    }
    Draw();
    CVertexBuffer* fx = DrawnEffect();
    ASSERT_EQ(fx, c.effect) << c.name;
    Env* light = Param(fx, "VECLIGHT");
    ASSERT_NE(light, nullptr) << c.name;
    EXPECT_NEAR(light->value_vector[2], c.z, 1e-6f) << c.name;
    EXPECT_NEAR(vb.light_vector.z, -c.z, 1e-6f) << c.name;
    Env* tex = Param(fx, "Tex");
    Env* env = Param(fx, "Env");
    ASSERT_TRUE(tex && env) << c.name;
    EXPECT_EQ(tex->texture, -2) << c.name;
    EXPECT_EQ(env->texture, -1) << c.name;
  }
}

TEST_F(DrawPathTest, MultiTextureShadersBindUntilASlotIsEmpty) {
  const char kMulti[] = "[DEFINES]\nTEXTURE Tex1;\nTEXTURE Tex2;\nTEXTURE Tex;\nTEXTURE Env;\n[TECHNIQUE]\n[PASS0]\n[END]\n";
  char pixels[4 * 4 * 4] = {};
  ASSERT_NE(api->drawTextures[0]->create(3, 4, 4, pixels, 4, 4, 0), nullptr);
  struct Case {
    int type;
    bool environment;
    int kind19;  // SetParams kind 19: 68 selects state 101 = 1
    int nT, nT2, translate;
    RenderContextFunction first;
    const char* bound;  // parameters present afterwards, in the order Tex1 Tex2 Tex Env
    const char* name;
  } cases[] = {
      {4, false, 68, 3, 3, 0, nullptr, "Tex1 Tex2", "two textures"},
      {4, false, 68, 5, 3, 0, nullptr, "", "an empty first slot ends the binding"},
      {4, false, 68, 3, 5, 0, nullptr, "Tex1", "an empty second slot"},
      {4, false, 68, 1, 5, 2, nullptr, "Tex1", "translated slot"},
      {4, false, 68, 5, 5, 0, Slot4000, "Tex1", "the context function's slot is bound as given"},
      {6, false, 68, 5, 3, 0, nullptr, "Tex1", "light map, then an empty slot"},
      {6, false, 68, 3, 5, 0, nullptr, "Tex1 Tex2", "light map and texture"},
      {5, true, 68, 3, 3, 0, nullptr, "Tex", "environment from the stage"},
      {5, true, 0, 3, 3, 0, nullptr, "Tex Env", "environment from the group"},
      {5, true, 0, 5, 3, 0, nullptr, "", "environment without a texture"},
      {0, false, 68, 3, 3, 0, nullptr, "Tex1", "other types"},
  };
  for (const Case& c : cases) {
    Make(c.type, kMulti);
    if (c.environment) vb.format |= 0x800;
    api->SetParams(19, c.kind19);
    api->SetTextureTranslate(c.translate);
    api->SetFixedContextParameters(0, c.first);
    api->SetVertexBuffer(&vb);
    CIndicesSE g = Group(0, 3, c.nT, 0);
    g.nT2 = static_cast<short>(c.nT2);
    api->MultiTextureShaders(&g, &vb);
    std::string bound;
    for (const char* name : {"Tex1", "Tex2", "Tex", "Env"})
      if (Param(&vb, name)) bound += bound.empty() ? name : std::string(" ") + name;
    EXPECT_EQ(bound, c.bound) << c.name;
    vb.Release();
  }
  api->MultiTextureShaders(nullptr, &vb);
}

TEST_F(DrawPathTest, Setters) {
  CVertexBuffer twin;
  vb.lod_buffer = &twin;
  api->SetVertexBuffer(&vb);
  EXPECT_EQ(api->vertexBuffer, &vb);
  api->SetLOD(true);
  api->SetVertexBuffer(&vb);
  EXPECT_EQ(api->vertexBuffer, &twin);
  vb.lod_buffer = nullptr;

  api->SetFixedContextParameters(5, Tagged);
  api->SetFixedContextParameters(6, Tagged);
  api->SetFixedContextParameters(-2, Tagged);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(api->contextFunctions[i] != nullptr, i == 6) << i;

  // Only the built-in effects compile on demand.
  CVertexBuffer plain;
  api->SetBUILTINVertexBuffer(&plain);
  EXPECT_EQ(plain.effect, nullptr);
  CVertexBuffer* builtin = BUILTIN[0].effect;
  api->SetBUILTINVertexBuffer(builtin);
  EXPECT_NE(builtin->effect, nullptr);
  EXPECT_TRUE(builtin->format & VB_EFFECT);
}

TEST(CloserLight, NearestEnabledAmongTheFirst64) {
  struct Case {
    std::vector<std::pair<int, CVector>> lights;
    int excluded;  // -1: GetCloserLight
    int expected;
    const char* name;
  } cases[] = {
      {{}, -1, -1, "no enabled light"},
      {{{5, CVector{3, 0, 0}}}, -1, 5, "one light"},
      {{{3, CVector{0, 2, 0}}, {1, CVector{2, 0, 0}}}, -1, 1, "equal distances: lower index"},
      {{{10, CVector{9, 0, 0}}, {64, CVector{1, 0, 0}}}, -1, 10, "only the first 64 records"},
      {{{1, CVector{1, 0, 0}}, {3, CVector{2, 0, 0}}}, 1, 3, "second: the excluded one skipped"},
      {{{1, CVector{1, 0, 0}}}, 1, -1, "second: only the excluded one"},
  };
  for (const Case& c : cases) {
    C3DAPI* api = new C3DAPI;
    for (const auto& l : c.lights) {
      api->SetLightPoint(l.first, l.second, 1, 1, 1, 1, 100);
      api->EnableLight(l.first);
    }
    api->SetLightPoint(0, CVector{0, 0, 0.5f}, 1, 1, 1, 1, 100);  // defined but disabled
    CVector p = {0, 0, 0};
    int got = c.excluded < 0 ? GetCloserLight(api, p) : GetSecondCloserLight(api, c.excluded, p);
    EXPECT_EQ(got, c.expected) << c.name;
    delete api;
  }
  EXPECT_EQ(GetCloserLight(nullptr, CVector{0, 0, 0}), -1);
}

}  // namespace
