// The scene pass with stencil shadow volumes on the recording device: which casters
// draw a volume for a light and how (index counts of the cone test, extrusion
// lengths, the daylight's stand-in light and a full light table), bone trees,
// clones and secondary scenes, the lights taken list by list, and the frame.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "scene/drawhelpers.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;

// An extruding effect: "VAR" as drawn shows the extrusion length a volume was given.
const char kExtrusion[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nVECTOR Light;\nMATRIX VIEWPROJ;\nMATRIX WORLD;\nMATRIX VIEW;\n"
    "MATRIX PROJNEARPLANE;\nVECTOR VSParams;\nVECTOR PSParams;\nVECTOR VAR;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\nu = p - Light;\nu = u * VSParams;\nu = u * PSParams;\nu = u * VAR;\n"
    "q = p + u;\nvq = q *4 VIEW;\nb = q *4 PROJNEARPLANE;\nb = b *4 VIEWPROJ;\na = q *4 VIEWPROJ;\n"
    "oPos = a + b * vq.z;\n[RENDER_STATE]\n[END]\n";

// Script hooks stand for themselves: each run records the light's values.
char preExterior, preLight;
struct HookRun {
  const void* hook;
  int light, shadowing, details, type, actual;
  int stencilMode, zbias;
};
std::vector<HookRun> hookRuns;
QEL* hooked = nullptr;
void RecordHook(void* f) {
  const DuzodState* s = DuzodGetState();
  hookRuns.push_back({f, hooked->preshaderLightValue, hooked->preshaderShadowing, hooked->preshaderDetails,
                      hooked->preshaderType, globalActualLight, s->stencil_mode, s->zbias});
}
Fonction* Hook(char& marker) { return reinterpret_cast<Fonction*>(&marker); }

// One volume as the device drew it.
struct Volume {
  const CVertexBuffer* edges;
  int count;
  float length;  // "VAR".x
  CVector light;
};

// Lights 0, 1 and 2 above the origin; the eye at (0, 5, -20) looking along +z,
// shadows up to depth 500; the daylight straight down.
class StencilShadowStage : public RenderedSceneTest {
 protected:
  CMatrix view;
  std::vector<CVertexBuffer*> effects;
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<std::unique_ptr<SecondaryScene>> slots;
  float savedFar = 0;
  float savedClipping = 0;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    savedFar = q->ZFar;
    savedClipping = q->Clipping;
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    q->Camera = CVector{0, 5, -20};
    q->Target = CVector{0, 5, 0};
    view.View(q->Camera, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(view);
    q->ViewMatrix = view;
    q->shadowsMethod = 0;
    q->shaders_init();
    q->ZFarShadows = 500;
    q->SetShadowVolumeLength(SHADOW_LENGTH_VALUE);
    q->DynamicLightBounds = 0;
    q->shadowLevelHigh = 1;
    q->DayLightVector = CVector{0, -1, 0};
    q->DayLightColor.Init(0.5f, 0.25f, 0.125f);
    api->lightCount = 3;
    api->SetLightPoint(0, CVector{0, 20, 0}, 1, 1, 1, 1, 100);
    api->SetLightPoint(1, CVector{10, 20, 0}, 1, 1, 1, 1, 100);
    api->SetLightPoint(2, CVector{-10, 20, 0}, 1, 1, 1, 1, 100);
    hooked = q;
    hookRuns.clear();
    SceneRunFunctionHook = RecordHook;
    ASSERT_TRUE(api->BEGIN());
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    SceneRunFunctionHook = nullptr;
    FreeLists();
    q->SecondaryScenes.Free();
    for (auto& s : others) {
      EmptyScene(s.get());
      s->Renderer = nullptr;
    }
    q->PreShaderExterior = q->PreShaderLighting = nullptr;
    q->resetClones();
    q->nbClones = 0;
    q->LoadedAsSecondary = 0;
    q->noExteriorObject = 0;
    q->DynamicLightBounds = 0;
    q->shadowLevelHigh = 0;
    q->stencilClean = 0;
    memset(q->lightUseTable, 0, sizeof q->lightUseTable);
    q->ZFar = savedFar;
    q->Clipping = savedClipping;
    q->nbVisibleLights = 0;
    q->inverseCulling = 0;
    q->activeDaylight = q->activeLights = 1;
    q->reflectionDetail = 1;
    for (int i = 0; i < 8; ++i) {
      q->WorldLightingMode[i] = 0;
      q->worldAdjacencyCount[i] = 0;
    }
    for (CObject3D* o : q->Added)
      if (o) o->EdgeEffect = nullptr;
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    q->shaders_kill();
    api->lightCount = 0;
    RenderedSceneTest::TearDown();
  }
  // Whatever the stage left in the lists.
  void FreeLists() {
    for (QEL::wolightList& l : q->shadowLightLists) l.Free();
  }
  void Append(int k, int light) {
    QEL::wolight* w = new QEL::wolight;
    w->light = light;
    QEL::wolightList& l = q->shadowLightLists[k];
    w->previous = l.tail;
    if (l.tail) l.tail->next = w;
    else l.head = w;
    l.tail = w;
    ++l.count;
  }

  // A shown, visible, casting added cube of side 2 (sphere radius 1.8) at p in no
  // zone, with its edge buffer; its interior first light is `light`.
  int Caster(QEL* s, CVector p, int kind, int light, bool effect = true) {
    CObject3D* o = PlacedCube("caster", p, 2);
    o->Radius = 2;
    o->Status2 = kind;
    o->Status5 = 1;
    o->Lights[0].Shadow = 1;
    o->BoxCenter = CVector{0, 0, 0};
    o->BoxRadius = 1.8f;
    InteriorLightSlots(o)[0] = light;
    const int n = s->nbAdded++;
    s->Added[n] = o;
    s->AddedVisible[n] = 1;
    s->AddedGround[n] = o->Status4 = -1;
    s->addedLightLink[n] = 0;
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x100D);
    s->AddedEdgesVB[n] = edges;
    if (effect) o->EdgeEffect = Extrusion();
    return n;
  }
  int Caster(CVector p, int kind, int light, bool effect = true) { return Caster(q, p, kind, light, effect); }
  CVertexBuffer* Extrusion() {
    CVertexBuffer* fx = new CVertexBuffer;
    fx->Init(3, 3);
    std::vector<char> text(kExtrusion, kExtrusion + sizeof kExtrusion);
    const char* message = fx->SetVertexProgram(text.data());
    EXPECT_EQ(message, nullptr) << message;
    FreeShaderMessage(message);
    effects.push_back(fx);
    return fx;
  }
  int Zone(CVector p, int l0, int l1, int l2, int visible = 1) {
    CObject3D* o = PlacedCube("zone", p, 40, 1);
    o->Status5 = visible;
    int* l = ObjectLightSlots(o);
    l[0] = l0, l[1] = l1, l[2] = l2;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    return n;
  }
  void Stand(int added, int zone) { q->AddedGround[added] = q->Added[added]->Status4 = zone; }

  // A secondary scene registered with q, placed by the identity.
  SecondaryScene* Secondary() {
    return RegisterSecondary(q, api, others, slots);
  }
  // The record's zone, visibility and placed matrix of its added object i.
  static void PlaceAdded(SecondaryScene* slot, int i, int zone, unsigned char visible, const CMatrix& m) {
    slot->addedZones[i] = static_cast<short>(zone);
    slot->addedVisible[i] = visible;
    slot->SetPlacedAddedMatrix(i, m);
  }

  // Every draw of an edge buffer, in order.
  static std::vector<Volume> Volumes() {
    std::vector<Volume> out;
    for (const SeenDraw& d : SeenDraws()) {
      if (!d.geometry || !d.geometry->edge_triangle_count) continue;
      float var[4] = {-1, -1, -1, -1}, light[4] = {0, 0, 0, 0};
      DrawVector(d, "VAR", var);
      DrawVector(d, "Light", light);
      out.push_back({d.geometry, (int)d.record->count, var[0], CVector{light[0], light[1], light[2]}});
    }
    return out;
  }
};

void ExpectPoint(const CVector& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-4f);
  EXPECT_NEAR(v.y, y, 1e-4f);
  EXPECT_NEAR(v.z, z, 1e-4f);
}

// One added object, light 0 at (0, 20, 0) or the daylight's stand-in at (0, 100, 0)
// above it: the camera (0, -30, 0) lies in its shadow, (30, 5, 0) does not; depth
// 620 is beyond the shadow distance. Radius 2: a light's volume gets 2 + 15, the
// daylight's 2 x 1.4 + 15, and so does every volume of the built-in extrusion.
TEST_F(StencilShadowStage, OneAddedObjectsVolume) {
  const CVector inShadow = {0, -30, 0}, outside = {30, 5, 0};
  const struct {
    const char* name;
    int light, kind;
    float z;
    int coneTest, link;
    CVector camera;
    bool effect;
    bool drawn, sides;
    float length;
  } rows[] = {
      {"light, plain, cone test off", 0, 1, 0, 0, 0, outside, true, true, false, 17},
      {"light, cone test, camera outside", 0, 1, 0, 1, 0, outside, true, true, true, 17},
      {"light, cone test, camera in the shadow", 0, 1, 0, 1, 0, inShadow, true, true, false, 17},
      {"light, cone test, no light link", 0, 1, 0, 1, -1, outside, true, true, false, 17},
      {"light, exterior, cone test, camera outside", 0, 2, 0, 1, 0, outside, true, true, true, 17},
      {"light, beyond the shadow distance", 0, 1, 600, 0, 0, outside, true, false, false, 0},
      {"light, empty kind: capped whatever the cone", 0, 0, 0, 1, 0, outside, true, true, false, 17},
      {"light, empty kind beyond the shadow distance", 0, 0, 600, 1, 0, outside, true, true, false, 17},
      {"light, built-in extrusion", 0, 1, 0, 0, 0, outside, false, true, false, 17.8f},
      {"daylight, exterior, cone test off", kSun, 2, 0, 0, 0, outside, true, true, false, 17.8f},
      {"daylight, cone test, camera outside", kSun, 2, 0, 1, 0, outside, true, true, true, 17.8f},
      {"daylight, cone test, camera in the shadow", kSun, 2, 0, 1, 0, inShadow, true, true, false, 17.8f},
      {"daylight, beyond the shadow distance", kSun, 2, 600, 0, 0, outside, true, false, false, 0},
      {"daylight, built-in extrusion", kSun, 2, 0, 0, 0, outside, false, true, false, 17.8f},
      {"daylight, plain kind casts nothing", kSun, 1, 0, 0, 0, outside, true, false, false, 0},
      {"daylight, empty kind casts nothing", kSun, 0, 0, 0, 0, outside, true, false, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int n = Caster(CVector{0, 0, row.z}, row.kind, row.light, row.effect);
    q->addedLightLink[n] = static_cast<short>(row.link);
    q->DynamicLightBounds = row.coneTest;
    CVertexBuffer* edges = q->AddedEdgesVB[n];
    const int full = edges->index_capacity, sides = 3 * edges->edge_triangle_count;
    ASSERT_GT(full, sides);
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(0, row.light, row.camera), row.drawn);
    const std::vector<Volume> v = Volumes();
    ASSERT_EQ(v.size(), row.drawn ? 1u : 0u);
    EXPECT_EQ(edges->index_count, full);
    EXPECT_EQ(api->lightCount, 3);
    if (!row.drawn) continue;
    EXPECT_EQ(v[0].edges, edges);
    EXPECT_EQ(v[0].count, row.sides ? sides : full);
    EXPECT_NEAR(v[0].length, row.length, 1e-4f);
    if (row.light == kSun) {
      EXPECT_EQ(edges->light_index, 3);  // the slot just past the lights
      ExpectPoint(v[0].light, 0, 100, row.z);
    } else {
      EXPECT_EQ(edges->light_index, 0);
      ExpectPoint(v[0].light, 0, 20, 0);
      if (row.effect) {
        EXPECT_FLOAT_EQ(edges->extrusion, 17);
      }
    }
  }
  q->addedLightLink[0] = 0;
}

// The daylight's stand-in light: 100 back along the daylight from the object, the
// daylight's colour, attenuation 0, range 100, in the slot just past the lights;
// the light count stays. With a full table (or a count outside it) nothing is
// written and the object casts nothing.
TEST_F(StencilShadowStage, DaylightStandInNeedsAFreeLightSlot) {
  q->DayLightVector = CVector{0.6f, -0.8f, 0};
  const int n = Caster(CVector{1, 2, 3}, 2, kSun);
  const struct {
    int count;
    bool drawn;
  } rows[] = {{0, true}, {3, true}, {RENDER_LIGHTS - 1, true}, {RENDER_LIGHTS, false}, {-1, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.count);
    api->lightCount = row.count;
    CLight3D last = api->lights[RENDER_LIGHTS - 1];
    last.pos[0] = 77;
    api->lights[RENDER_LIGHTS - 1] = last;
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(0, kSun, CVector{0, 0, 0}), row.drawn);
    EXPECT_EQ(Volumes().size(), row.drawn ? 1u : 0u);
    EXPECT_EQ(api->lightCount, row.count);
    if (!row.drawn) {
      EXPECT_EQ(api->lights[RENDER_LIGHTS - 1].pos[0], 77.0f);
      continue;
    }
    const CLight3D& l = api->lights[row.count];
    ExpectPoint(CVector{l.pos[0], l.pos[1], l.pos[2]}, 1 - 60, 2 + 80, 3);
    EXPECT_FLOAT_EQ(l.color[0], 0.5f);
    EXPECT_FLOAT_EQ(l.color[1], 0.25f);
    EXPECT_FLOAT_EQ(l.color[2], 0.125f);
    EXPECT_FLOAT_EQ(l.attenuation, 0);
    EXPECT_FLOAT_EQ(l.range, 100);
    EXPECT_EQ(q->AddedEdgesVB[n]->light_index, row.count);
  }
}

// The object's own tests: shown, casting, volume on, casting tag clear, visible,
// and its zone visible; a missing edge buffer casts nothing.
TEST_F(StencilShadowStage, WhichAddedObjectsCast) {
  const struct {
    const char* name;
    unsigned char shown;
    int shadow, volumeOff, tag, visible;
    int zone;  // 0 a visible zone, 1 a hidden one, 2 past the world table, -1 none
    bool edges, drawn;
  } rows[] = {
      {"a caster", 1, 1, 0, 0, 1, -1, true, true},
      {"not shown", 0, 1, 0, 0, 1, -1, true, false},
      {"casts no shadow", 1, 0, 0, 0, 1, -1, true, false},
      {"volume off", 1, 1, 1, 0, 1, -1, true, false},
      {"no-cast tag", 1, 1, 0, 8, 1, -1, true, false},
      {"not visible", 1, 1, 0, 0, 0, -1, true, false},
      {"in a visible zone", 1, 1, 0, 0, 1, 0, true, true},
      {"in a hidden zone", 1, 1, 0, 0, 1, 1, true, false},
      {"zone past the world table", 1, 1, 0, 0, 1, 2, true, false},
      {"no edge buffer", 1, 1, 0, 0, 1, -1, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int zones[2] = {Zone(CVector{0, 0, 0}, 0, -1, -1, 1), Zone(CVector{0, 0, 0}, 0, -1, -1, 0)};
    const int n = Caster(CVector{0, 0, 0}, 1, 0);
    CObject3D* o = q->Added[n];
    q->AddedVisible[n] = row.shown;
    o->Lights[0].Shadow = row.shadow;
    o->volumeOff = row.volumeOff;
    o->Status2 |= row.tag;
    o->Status5 = row.visible;
    Stand(n, row.zone < 0 ? -1 : row.zone < 2 ? zones[row.zone] : 2);
    if (!row.edges) {
      DELETEVERTEXBUFFER(q->AddedEdgesVB[n]);
      q->AddedEdgesVB[n] = nullptr;
    }
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(0, 0, CVector{30, 5, 0}), row.drawn);
    EXPECT_EQ(Volumes().size(), row.drawn ? 1u : 0u);
  }
}

// Stored slots: the zone's lights, or without a zone the object's interior ones,
// the first the daylight for an exterior object lit from outside. Without them the
// first light the choice gives casts in every list, the others in none.
TEST_F(StencilShadowStage, LightOfAnAddedObject) {
  const struct {
    const char* name;
    int high;
    bool zoned;
    int kind, lit;  // lit: passMark
    int k, light;
    bool drawn;
  } rows[] = {
      {"zone slot 0", 1, true, 1, 0, 0, 0, true},
      {"zone slot 1", 1, true, 1, 0, 1, 1, true},
      {"zone slot 2", 1, true, 1, 0, 2, 2, true},
      {"zone slot 0 is not list 1", 1, true, 1, 0, 1, 0, false},
      {"exterior lit from outside: the daylight first", 1, true, 2, 1, 0, kSun, true},
      {"... and no longer its zone's first", 1, true, 2, 1, 0, 0, false},
      {"exterior not lit from outside", 1, true, 2, 0, 0, 0, true},
      {"no zone: interior slot 1", 1, false, 1, 0, 1, 2, true},
      {"no zone: not the own slots", 1, false, 1, 0, 1, 0, false},
      {"light choice: the first in list 0", 0, false, 1, 0, 0, 1, true},
      {"light choice: the first in list 2", 0, false, 1, 0, 2, 1, true},
      {"light choice: never the second", 0, false, 1, 0, 1, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->shadowLevelHigh = row.high;
    const int zone = Zone(CVector{0, 0, 0}, 0, 1, 2);
    const int n = Caster(CVector{0, 0, 0}, row.kind, -1);
    CObject3D* o = q->Added[n];
    o->Drawn = static_cast<unsigned char>(row.lit);
    int* own = ObjectLightSlots(o);
    int* interior = InteriorLightSlots(o);
    own[0] = 1, own[1] = 0, own[2] = 2;
    interior[0] = 0, interior[1] = 2, interior[2] = 1;
    Stand(n, row.zoned ? zone : -1);
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(row.k, row.light, CVector{30, 5, 0}), row.drawn);
    EXPECT_EQ(Volumes().size(), row.drawn ? 1u : 0u);
  }
}

// A bone tree drawn this frame casts for the daylight outside any zone or when its
// first light is the daylight, and for a light only inside a zone whose first
// light it is.
TEST_F(StencilShadowStage, BoneTreesCastByTheirFirstLight) {
  const struct {
    const char* name;
    int light;
    int zoneFirst;  // -2: no zone
    int drawnMark;
    bool drawn;
  } rows[] = {
      {"daylight, no zone", kSun, -2, 1, true},
      {"daylight, zone lit by the daylight", kSun, kSun, 1, true},
      {"daylight, zone lit by light 0", kSun, 0, 1, false},
      {"light 0, zone lit by light 0", 0, 0, 1, true},
      {"light 1, zone lit by light 0", 1, 0, 1, false},
      {"light 0, no zone", 0, -2, 1, false},
      {"tree not drawn this frame", kSun, -2, 0, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    const int zone = Zone(CVector{0, 0, 0}, row.zoneFirst == -2 ? 0 : row.zoneFirst, -1, -1);
    CObject3D* o = MakeCube("tree", 1);
    o->Radius = o->CalculateRadius();
    o->Coo = CVector{0, 0, 0};
    o->M.Id();
    o->Drawn = static_cast<unsigned char>(row.drawnMark);
    o->Status4 = row.zoneFirst == -2 ? -1 : zone;
    const int n = AddWorld(o);
    CTree* t = new CTree;
    t->Root = new CNode;
    t->Root->Id = 0;
    t->GrowMatrices(1);
    t->Matrices[0].Id();
    t->Applied = 1;
    t->FirstProp = 0;
    q->WorldTrees[n] = t;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x900D);
    q->WorldEdgesVB[n] = edges;
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(0, row.light, CVector{30, 5, 0}), row.drawn);
    const std::vector<Volume> v = Volumes();
    ASSERT_EQ(v.size(), row.drawn ? 1u : 0u);
    if (row.drawn) {
      EXPECT_EQ(v[0].edges, edges);
    }
  }
}

// A light whose only caster is a clone is shadowed; one whose clone casts no
// shadow is not.
TEST_F(StencilShadowStage, ClonesCast) {
  const int n = Caster(CVector{0, 0, 0}, 1, -1, false);
  q->AddedVisible[n] = 0;  // the source itself casts nothing
  ObjectLightSlots(q->Added[n])[0] = 0;
  q->clonesEnabled = 1;
  q->resetClone(0);
  Clone& c = q->Clones[0];
  c.Source = static_cast<short>(n);
  c.CloneKind = 2;
  c.Visible = 1;
  c.Tag = -1;
  c.WorldMatrix.Id();
  c.WorldMatrix.Translation(0, 0, 10);
  q->nbClones = 1;
  for (int casts : {1, 0}) {
    SCOPED_TRACE(casts);
    c.CastShadow = static_cast<unsigned char>(casts);
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(0, 0, CVector{30, 5, 0}), casts == 1);
    const std::vector<Volume> v = Volumes();
    ASSERT_EQ(v.size(), casts ? 1u : 0u);
    if (casts) {
      EXPECT_EQ(v[0].edges, q->AddedEdgesVB[n]);
    }
  }
}

// A secondary scene's added object casts at its placed matrix, standing in the
// record's zone with the record's visibility; the daylight only while the main
// scene holds an exterior object; nothing while the scene is itself secondary.
TEST_F(StencilShadowStage, SecondaryScenesCasters) {
  SecondaryScene* slot = Secondary();
  QEL* s = slot->scene;
  const int n = Caster(s, CVector{0, 0, 0}, 2, 0);
  s->Added[n]->Drawn = 1;  // lit from outside: the daylight first
  const int zone = Zone(CVector{0, 0, 0}, 0, 1, 2);
  CMatrix placed;
  placed.Id();
  placed.Translation(5, 0, 8);
  const struct {
    const char* name;
    int light, k;
    int recordZone;
    unsigned char recordVisible;
    int noExterior, loadedAsSecondary;
    bool drawn;
  } rows[] = {
      {"light 1 in the record's zone's slot 1", 1, 1, zone, 1, 0, 0, true},
      {"light 2 is not that slot", 2, 1, zone, 1, 0, 0, false},
      {"daylight", kSun, 0, -1, 1, 0, 0, true},
      {"daylight without exterior objects", kSun, 0, -1, 1, 1, 0, false},
      {"hidden in the record", 1, 1, zone, 0, 0, 0, false},
      {"the scene is itself secondary", 1, 1, zone, 1, 0, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PlaceAdded(slot, n, row.recordZone, row.recordVisible, placed);
    s->AddedGround[n] = s->Added[n]->Status4 = 99;
    s->Added[n]->Status5 = 1;
    s->Added[n]->M.Id();
    q->noExteriorObject = row.noExterior;
    q->LoadedAsSecondary = static_cast<unsigned char>(row.loadedAsSecondary);
    StartRecordingDraws();
    EXPECT_EQ(q->StencilCasters(row.k, row.light, CVector{30, 5, 0}), row.drawn);
    const std::vector<SeenDraw> draws = SeenDraws();
    int volumes = 0;
    for (const SeenDraw& d : draws) {
      if (d.geometry != s->AddedEdgesVB[n]) continue;
      ++volumes;
      float m[16] = {};
      ASSERT_TRUE(DrawMatrix(d, "WORLD", m));
      EXPECT_FLOAT_EQ(m[12], 5);
      EXPECT_FLOAT_EQ(m[14], 8);
    }
    EXPECT_EQ(volumes, row.drawn ? 1 : 0);
    if (row.loadedAsSecondary) {
      EXPECT_EQ(s->AddedGround[n], 99);  // the record is not read
    } else {
      EXPECT_EQ(s->AddedGround[n], row.recordZone);
      EXPECT_EQ(s->Added[n]->Status5, row.recordVisible);
    }
  }
}

// Lists 2, 1 and 0 in turn, each light from the head: the stencil cleared for
// every light; a light with a caster marked in the light-use table, its hook run
// under the stencil test with no bias and its values set, then depth bias 4 for
// its lit pass; a light without one left for the unshadowed passes. Nothing
// leaves the entry target and view.
TEST_F(StencilShadowStage, LightsTakenListByList) {
  const int a = Caster(CVector{0, 0, 0}, 1, -1);
  InteriorLightSlots(q->Added[a])[2] = 1;  // light 1 in slot 2
  const int b = Caster(CVector{4, 0, 0}, 2, 2);
  q->Added[b]->Drawn = 1;  // the daylight first
  Append(2, 1);
  q->shadowLightLists[1].count = 3;  // an empty list with a stale count
  Append(0, kSun);
  Append(0, 0);
  q->PreShaderExterior = Hook(preExterior);
  q->PreShaderLighting = Hook(preLight);
  q->stencilClean = 1;
  StartRecordingDraws();
  q->StencilShadowLists(CVector{30, 5, 0});

  // The clears, volumes and the lit passes' bias in the order of the log.
  std::vector<std::string> sequence;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const DuzodCall* c = DuzodLogAt(i);
    if (strcmp(c->name, "MTLClearStencil") == 0) sequence.push_back("clear");
    if (strcmp(c->name, "MTLZBias") == 0 && c->ints[0] == 4) sequence.push_back("bias 4");
    if (strncmp(c->name, "MTLDraw", 7) == 0 && c->pointer_count > 0) {
      if (c->pointers[0] == q->AddedEdgesVB[a]) sequence.push_back("a");
      if (c->pointers[0] == q->AddedEdgesVB[b]) sequence.push_back("b");
    }
  }
  EXPECT_EQ(sequence, (std::vector<std::string>{"clear", "a", "bias 4", "clear", "b", "bias 4", "clear"}));
  EXPECT_EQ(q->lightUseTable[0], 1);
  EXPECT_EQ(q->lightUseTable[1], 0);
  EXPECT_EQ(q->lightUseTable[2], 1);
  EXPECT_EQ(q->stencilClean, 0);
  EXPECT_EQ(q->shadowLightLists[1].count, 0);

  ASSERT_GE(hookRuns.size(), 2u);
  const HookRun& light = hookRuns[0];
  EXPECT_EQ(light.hook, &preLight);
  EXPECT_EQ(light.light, 1);
  EXPECT_EQ(light.shadowing, 1);
  EXPECT_EQ(light.details, 0);
  EXPECT_EQ(light.type, 1);
  EXPECT_EQ(light.actual, 1);
  EXPECT_EQ(light.stencilMode, 29);
  EXPECT_EQ(light.zbias, 0);
  const HookRun* sun = nullptr;
  for (const HookRun& r : hookRuns)
    if (r.hook == &preExterior) sun = &r;
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->light, kSun);
  EXPECT_EQ(sun->type, 0);
  EXPECT_EQ(sun->actual, kSun);
  EXPECT_EQ(sun->stencilMode, 29);
  for (const HookRun& r : hookRuns) EXPECT_NE(r.light, 0) << "light 0 cast nothing";

  EXPECT_EQ(DuzodCountCalls("MTLSetRenderTarget"), 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(api->view.m[k], view.m[k]);
  EXPECT_EQ(api->getState(104), 20);
}

// Every list is emptied by the stage (its records freed).
TEST_F(StencilShadowStage, ListsEmptiedAfterTheStage) {
  Caster(CVector{0, 0, 0}, 1, 0);
  Append(2, 1);
  Append(1, 0);
  Append(0, kSun);
  q->StencilShadowLists(CVector{30, 5, 0});
  for (const QEL::wolightList& l : q->shadowLightLists) {
    EXPECT_EQ(l.head, nullptr);
    EXPECT_EQ(l.tail, nullptr);
    EXPECT_EQ(l.count, 0);
  }
}

// A light outside the renderer's table (other than the daylight) casts nothing.
TEST_F(StencilShadowStage, LightsOutsideTheTableCastNothing) {
  Caster(CVector{0, 0, 0}, 0, 0);
  ObjectLightSlots(q->Added[0])[0] = -1;
  for (int light : {-1, -5, int(RENDER_LIGHTS), 5000}) {
    SCOPED_TRACE(light);
    InteriorLightSlots(q->Added[0])[0] = light;
    StartRecordingDraws();
    EXPECT_FALSE(q->StencilCasters(0, light, CVector{30, 5, 0}));
    EXPECT_TRUE(Volumes().empty());
  }
}

// ---------------------------------------------------------------------------
// The frame.

class StencilPassFrame : public StencilShadowStage {
 protected:
  void Frame(bool shadows, bool reflections = false, int pass = 0, bool flag = false) {
    q->DrawSTENCIL(q->Camera, q->Target, 64, 48, pass, flag, reflections, shadows, reflections, 0);
  }
  // A world object at c whose box is the square of side s on the floor.
  int Piece(CVector c, float s, int kind = 1) {
    CObject3D* o = PlacedCube("piece", c, s, kind);
    o->Status5 = 1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    return n;
  }
};

// The mirror's walk of the visible set goes one level of links: a room reached
// through two large rooms is not marked by this pass (the shadow-map pass's depth
// 2 marks it). Both lights off end the frame after the reflections' marks.
TEST_F(StencilPassFrame, MirrorWalksGoOneLevelOfLinks) {
  q->ZFar = 1000;
  q->Clipping = 1;
  q->reflectionDetail = 0;
  q->activeDaylight = q->activeLights = 0;
  const int mirror = Piece(CVector{0, 0, 10}, 1, 0);
  q->World[mirror]->nPlanes = 1;
  const float plane[4] = {0, 1, 0, 0.5f};
  memcpy(q->World[mirror]->Params, plane, sizeof plane);
  const int near = Piece(CVector{10, 0, 10}, 5), far = Piece(CVector{20, 0, 10}, 5);
  q->worldAdjacency[mirror][0] = static_cast<short>(near);
  q->worldAdjacencyCount[mirror] = 1;
  q->worldAdjacency[near][0] = static_cast<short>(far);
  q->worldAdjacencyCount[near] = 1;
  Frame(false, true);
  EXPECT_EQ(q->World[mirror]->Mark, 1);
  EXPECT_EQ(q->World[near]->Mark, 2);
  EXPECT_EQ(q->World[far]->Mark, 0);
  EXPECT_EQ(q->mirrorWalkDepth, 2);
  // The same record at the default depth.
  q->CollectMirrorPlanes();
  ASSERT_EQ(q->reflCount, 1);
  q->MarkMirrorPlane(0);
  EXPECT_EQ(q->World[far]->Mark, 3);
  q->ReleaseMirrorPlanes();
}

// The fifth and sixth arguments are not read: the frame's calls are the same.
TEST_F(StencilPassFrame, UnreadArgumentsChangeNothing) {
  Caster(CVector{0, 0, 0}, 1, 0);
  auto calls = [] {
    std::vector<std::string> out;
    // Object numbers grow from frame to frame; the calls and their arguments must not.
    for (const duzod::record::Call& c : duzod::record::Calls()) {
      std::string d = duzod::record::Describe(c);
      const size_t hash = d.find('#'), open = d.find('(');
      if (hash != std::string::npos && open != std::string::npos && hash < open) d.erase(hash, open - hash);
      out.push_back(d);
    }
    return out;
  };
  Frame(true);
  StartRecordingDraws();
  Frame(true);
  const std::vector<std::string> first = calls();
  StartRecordingDraws();
  Frame(true, false, 7, true);
  EXPECT_EQ(calls(), first);
}

// With shadows off, or while mirrored, no light is shadowed: no volume, no stencil
// clear, nothing in the light-use table.
TEST_F(StencilPassFrame, NoVolumesWithoutShadowsOrWhileMirrored) {
  Caster(CVector{0, 0, 0}, 1, 0);
  for (int mirrored : {0, 1}) {
    SCOPED_TRACE(mirrored);
    q->inverseCulling = mirrored;
    StartRecordingDraws();
    Frame(mirrored == 1);
    EXPECT_TRUE(Volumes().empty());
    EXPECT_EQ(DuzodCountCalls("MTLClearStencil"), 0);
    EXPECT_EQ(q->lightUseTable[1], 0);
  }
}

// A smoothed world object lit by light 0: with shadows off (or mirrored) its lit
// draws run with depth bias 4 (slope and bias -0.8).
TEST_F(StencilPassFrame, UnshadowedLightsDrawWithDepthBias4) {
  q->ZFar = 1000;
  q->Clipping = 1;
  const int n = Piece(CVector{0, 0, 10}, 4);
  CObject3D* o = q->World[n];
  ObjectLightSlots(o)[0] = 0;
  q->WorldLightingMode[n] = 1;
  CVertexBuffer* vb = api->CreateMultiGroupFrom(o, 0x8D);
  ASSERT_TRUE(vb);
  for (CIndicesSE* g = vb->groups.GetFirst(); g; g = vb->groups.GetNext()) g->tag = 1;  // lit by slot 0
  q->WorldVB[n] = vb;
  q->activeDaylight = 0;
  for (int mirrored : {0, 1}) {
    SCOPED_TRACE(mirrored);
    q->inverseCulling = mirrored;
    StartRecordingDraws();
    Frame(mirrored == 1);
    int lit = 0;
    for (const SeenDraw& d : SeenDraws()) {
      if (d.geometry != q->WorldVB[n] || EffectName(q, d.effect) != "EFFECT_SCRIPT_BUMPWO_BASIC") continue;
      ++lit;
      EXPECT_FLOAT_EQ(d.record->bias[0], -0.8f);
      EXPECT_FLOAT_EQ(d.record->bias[1], -0.8f);
    }
    EXPECT_GT(lit, 0);
  }
}

// A whole shadowed frame: the light's caster draws its volume into the entry
// target under the entry view, the light is marked shadowed, the lists are empty
// and the stencil holds marks.
TEST_F(StencilPassFrame, ShadowedFrame) {
  q->ZFar = 1000;
  q->Clipping = 1;
  q->activeDaylight = 0;
  api->lights[0].shadow = 1;
  q->nbVisibleLights = 1;  // light 0 reaches the caster
  q->visibleLights[0] = 0;
  q->visibleLightRecords[0] = CVector4{0, 20, 0, 1e6f};
  Caster(CVector{0, 0, 10}, 1, 0);
  StartRecordingDraws();
  Frame(true);
  EXPECT_EQ(Volumes().size(), 1u);
  EXPECT_EQ(q->lightUseTable[1], 1);
  EXPECT_EQ(q->stencilClean, 0);
  for (const QEL::wolightList& l : q->shadowLightLists) EXPECT_EQ(l.head, nullptr);
  EXPECT_EQ(DuzodCountCalls("MTLSetRenderTarget"), 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(api->view.m[k], view.m[k]);
}

}  // namespace
