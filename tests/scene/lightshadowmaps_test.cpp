// A light's depth map on the recording device (its surface by precision, the
// daylight's extent and view, the frozen daylight and frozen lights, a light
// without casters) and the bindings of the maps on the effects that read them
// (one map, the four parts of a point light, spot and projected-map lights).
// Extents and the daylight's view matrix were worked out with numpy.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/effecttable.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kSun = -666;
const float kSentinel = 7.0f;
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The receivers of each binding, by log name, in binding order.
const std::vector<std::string> kOneDirect = {
    "EFFECT_SCRIPT_WATER_ONE_BASIC",        "EFFECT_SCRIPT_WATER_ONE_BUMP",     "EFFECT_SCRIPT_AMBIENT_ONE",
    "EFFECT_SCRIPT_AMBIENT_MORPH_ONE",      "EFFECT_SCRIPT_BUMP2_ONE",          "EFFECT_SCRIPT_BUMPWO_ONE",
    "EFFECT_SCRIPT_BUMPWO_MORPH_ONE",       "EFFECT_SCRIPT_BUMPWO_A_ONE",       "EFFECT_SCRIPT_BUMPWO_A_MORPH_ONE",
    "EFFECT_SCRIPT_BUMPWO_D_ONE",           "EFFECT_SCRIPT_BUMPWO_D_MORPH_ONE", "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE",
    "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE", "EFFECT_SCRIPT_BUMP_ENVMAP_ONE",    "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE",
    "EFFECT_SCRIPT_MORPH_EMPTY_ONE",        "EFFECT_SCRIPT_MORPH_PLAIN_ONE"};
const std::vector<std::string> kOneSoft = {"EFFECT_SCRIPT_AMBIENT_ONE",
                                           "EFFECT_SCRIPT_AMBIENT_MORPH_ONE",
                                           "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC",
                                           "EFFECT_SCRIPT_WATER_ONE_SOFT_BUMP",
                                           "EFFECT_SCRIPT_BUMP2_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_MORPH_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_A_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_A_MORPH_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_D_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_D_MORPH_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_D_MIX_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMPWO_D_MIX_MORPH_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMP_ENVMAP_ONE_SOFT",
                                           "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_ONE_SOFT",
                                           "EFFECT_SCRIPT_MORPH_EMPTY_ONE_SOFT",
                                           "EFFECT_SCRIPT_MORPH_PLAIN_ONE_SOFT"};
const std::vector<std::string> kFourtyDirect = {"EFFECT_SCRIPT_AMBIENT_FOURTY",
                                                "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY",
                                                "EFFECT_SCRIPT_BUMP2_FOURTY",
                                                "EFFECT_SCRIPT_BUMPWO_FOURTY",
                                                "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY",
                                                "EFFECT_SCRIPT_BUMPWO_A_FOURTY",
                                                "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY",
                                                "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY",
                                                "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY",
                                                "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY",
                                                "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY"};
const std::vector<std::string> kFourtySoft = {"EFFECT_SCRIPT_AMBIENT_FOURTY",
                                              "EFFECT_SCRIPT_AMBIENT_MORPH_FOURTY",
                                              "EFFECT_SCRIPT_BUMP2_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_BUMPWO_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_BUMPWO_MORPH_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_BUMPWO_A_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_BUMPWO_A_MORPH_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_BUMP_ENVMAP_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_BUMP_ENVMAP_MORPH_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_MORPH_EMPTY_FOURTY_SOFT",
                                              "EFFECT_SCRIPT_MORPH_PLAIN_FOURTY_SOFT"};
const std::vector<std::string> kSpot = {"EFFECT_SCRIPT_MORPH_EMPTY_SPOT", "EFFECT_SCRIPT_MORPH_PLAIN_SPOT",
                                        "EFFECT_SCRIPT_BUMP2_SPOT", "EFFECT_SCRIPT_BUMPWO_SPOT",
                                        "EFFECT_SCRIPT_BUMPWO_MORPH_SPOT"};
const std::vector<std::string> kSpotSoft = {"EFFECT_SCRIPT_MORPH_EMPTY_SPOT_SOFT",
                                            "EFFECT_SCRIPT_MORPH_PLAIN_SPOT_SOFT", "EFFECT_SCRIPT_BUMP2_SPOT_SOFT",
                                            "EFFECT_SCRIPT_BUMPWO_SPOT_SOFT", "EFFECT_SCRIPT_BUMPWO_MORPH_SPOT_SOFT"};
const std::vector<std::string> kSpm = {"EFFECT_SCRIPT_MORPH_EMPTY_SPM", "EFFECT_SCRIPT_MORPH_PLAIN_SPM",
                                       "EFFECT_SCRIPT_BUMP2_SPM", "EFFECT_SCRIPT_BUMPWO_SPM",
                                       "EFFECT_SCRIPT_BUMPWO_MORPH_SPM"};
const std::vector<std::string> kSpotm = {"EFFECT_SCRIPT_MORPH_EMPTY_SPOTM", "EFFECT_SCRIPT_MORPH_PLAIN_SPOTM",
                                         "EFFECT_SCRIPT_BUMP2_SPOTM", "EFFECT_SCRIPT_BUMPWO_SPOTM",
                                         "EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM"};
const std::vector<std::string> kSpotmSoft = {
    "EFFECT_SCRIPT_MORPH_EMPTY_SPOTM_SOFT", "EFFECT_SCRIPT_MORPH_PLAIN_SPOTM_SOFT", "EFFECT_SCRIPT_BUMP2_SPOTM_SOFT",
    "EFFECT_SCRIPT_BUMPWO_SPOTM_SOFT", "EFFECT_SCRIPT_BUMPWO_MORPH_SPOTM_SOFT"};

std::vector<std::string> Join(std::initializer_list<const std::vector<std::string>*> lists) {
  std::vector<std::string> out;
  for (const std::vector<std::string>* l : lists) out.insert(out.end(), l->begin(), l->end());
  return out;
}
bool Contains(const std::vector<std::string>& list, const std::string& name) {
  for (const std::string& n : list)
    if (n == name) return true;
  return false;
}

// A script shader declaring the names the bindings give.
const char kScriptText[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nMATRIX REF;\nMATRIX REF1;\n"
    "MATRIX REF2;\nMATRIX REF3;\nMATRIX REF4;\nVECTOR MULTI;\nVECTOR LIGHTPOS;\n[TECHNIQUE]\nModel3\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\nOut = iDiffuse;\n[END]\n";

// The record a setter of that name writes (the first-letter record when the effect
// has one, else the record of that name).
const Env* Held(const CVertexBuffer* fx, const char* name) {
  if (!fx || !fx->effect) return nullptr;
  if (const Env* e = fx->quick_parameters[static_cast<unsigned char>(name[0])]) return e;
  return drawfixture::Parameter(fx, name);
}
std::vector<float> MatrixOf(const CVertexBuffer* fx, const char* name) {
  const Env* e = Held(fx, name);
  return e ? std::vector<float>(e->value_matrix, e->value_matrix + 16) : std::vector<float>{};
}
std::vector<float> VectorOf(const CVertexBuffer* fx, const char* name) {
  const Env* e = Held(fx, name);
  return e ? std::vector<float>(e->value_vector, e->value_vector + 4) : std::vector<float>{};
}
std::vector<float> Values(const CMatrix& m) { return std::vector<float>(m.m, m.m + 16); }
std::vector<float> Values(const float* m) { return std::vector<float>(m, m + 16); }
CMatrix SentinelMatrix() {
  CMatrix s;
  for (float& v : s.m) v = kSentinel;
  return s;
}
CMatrix Translation(float x, float y, float z) {
  CMatrix m;
  m.Id();
  m.Translation(x, y, z);
  return m;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "element " << k;
}
void ExpectPoint(const CVector& got, float x, float y, float z) {
  EXPECT_NEAR(got.x, x, 1e-4f);
  EXPECT_NEAR(got.y, y, 1e-4f);
  EXPECT_NEAR(got.z, z, 1e-4f);
}

class LightShadowMaps : public RenderedSceneTest {
 protected:
  CMatrix camera;
  CVector daylight = {0.6f, -0.8f, 0.0f};
  QEL::wolight list;
  std::vector<QEL*> secondaries;
  std::vector<SecondaryScene*> slots;
  CVector multi;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    DefaultShadowState();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    api->setupRenderTexture(8, 128, 128);   // the map of precision 0
    api->setupRenderTexture(13, 256, 256);  // the map of precisions 1 and 2
    q->shadowsMethod = 3;                   // every receiving effect is built
    q->shaders_init();
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING1_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[FX_SHADOWMAPPING1_TREE];
    // The camera at the origin looking along +z: an object on the axis at distance
    // d with radius r <= d is seen whole (r), one behind the eye not at all.
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 10};
    q->DayLightVector = daylight;
    q->ZFarShadows = 500;
    camera.View(q->Camera, q->Target - q->Camera, 0);
    api->LoadViewMatrix(camera);
    api->lightCount = 0;
    multi = VECTOR_MULTI;
    VECTOR_MULTI = CVector{0.5f, 2048, 0.25f};
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    q->clean_shaders();
    for (QEL* s : secondaries) {
      s->clean_shaders();
      delete s;
    }
    while (q->SecondaryScenes.First) q->SecondaryScenes.DelEl(q->SecondaryScenes.First);
    for (SecondaryScene* s : slots) delete s;
    q->shaders_kill();
    VECTOR_MULTI = multi;
    DefaultShadowState();
    list.objects.Free();
    RenderedSceneTest::TearDown();
  }
  // The shared scene's settings at their defaults (a case of another suite may leave them set).
  void DefaultShadowState() {
    SC_VR_SCALINGFACTOR = 1;
    q->shadowsMethod = q->interiorShadowsMethod = q->dynamicShadowsMethod = 0;
    q->shadowMethodContext = 0;
    q->shadowMappingPrecision = 0;
    q->exteriorShadowsFrozen = 0;
    q->singleShadowMapResult = 0;
    q->sunShadow = QEL::SunShadowRecord();
    q->sunShadowView.Id();
    q->shadowCameraView.Id();
    q->shadowRefMatrix.Id();
    for (CMatrix& m : q->shadowRefMatrices) m.Id();
    q->sunShadowFar = 0;
    for (int& c : q->shadowSurfaceClear) c = 0;
    q->shadowSurface = 50046;
    q->shadowMapSize = q->shadowMapSizeOne = 0;
    q->nbClones = 0;
    q->Clones[0].Source = -1;
    q->Clones[0].Visible = 0;
    for (int i = 0; i < 4; ++i) q->AddedVisible[i] = 1;
  }

  CVertexBuffer*& Effect(const std::string& name) {
    for (int k = 0; k < FX_POSITIONS; ++k)
      if (NamedEffectAt(k) && name == NamedEffectAt(k)->logName) return q->SceneEffects[k];
    ADD_FAILURE() << "no effect " << name;
    static CVertexBuffer* none = nullptr;
    return none;
  }
  // The matrix name and the light position set to the sentinel on every named effect.
  void MarkAll(const std::vector<std::string>& names, const char* matrix) {
    const CMatrix s = SentinelMatrix();
    for (const std::string& n : names) {
      CVertexBuffer* fx = Effect(n);
      ASSERT_NE(fx, nullptr) << n;
      fx->setMatrix(matrix, s);
      fx->setVector4("LIGHTPOS", CVector4{kSentinel, kSentinel, kSentinel, kSentinel});
    }
  }
  // Whether the effect holds the view-projection of the test under name and the
  // light (4, 5, 6), or still both sentinels.
  bool Bound(const std::string& n, const char* name) {
    return MatrixOf(Effect(n), name) == BoundViewProjection() &&
           VectorOf(Effect(n), "LIGHTPOS") == std::vector<float>{4, 5, 6, 1};
  }
  bool Untouched(const std::string& n, const char* name) {
    return MatrixOf(Effect(n), name) == std::vector<float>(16, kSentinel) &&
           VectorOf(Effect(n), "LIGHTPOS") == std::vector<float>(4, kSentinel);
  }
  // View-projection of the bindings: the view alone, a translation by (1, 2, 3).
  // The effects take it turned over in y, as CalcViewProj gives it.
  static std::vector<float> BoundViewProjection() {
    CMatrix m = Translation(1, 2, 3);
    for (int k : {1, 5, 9, 13}) m.m[k] = -m.m[k];
    return Values(m);
  }
  void BindingView() {
    CMatrix id;
    id.Id();
    api->LoadProjMatrix(id);
    api->LoadViewMatrix(Translation(1, 2, 3));
  }
  // A script shader in use in slot k of scene s, its names at the sentinel.
  CVertexBuffer* Script(QEL* s, int k) {
    CVertexBuffer* fx = MakeBuffer();
    std::string text = kScriptText;
    const char* message = fx->SetVertexProgram(&text[0]);
    EXPECT_EQ(message, nullptr) << message;
    fx->inUse = 1;
    const CMatrix m = SentinelMatrix();
    for (const char* name : {"REF", "REF1", "REF2", "REF3", "REF4"}) fx->setMatrix(name, m);
    s->ScriptShaders[k] = fx;
    return fx;
  }
  QEL* Secondary(CVector at) {
    QEL* s = new QEL;
    s->LoadedAsSecondary = 1;
    secondaries.push_back(s);
    slots.push_back(new SecondaryScene);
    slots.back()->scene = s;
    slots.back()->savedTranslation = at;
    slots.back()->savedMatrix.Id();
    s->DrawClones[1] = 0;  // its clones would make it the acting scene
    q->registerSecondaryScene(slots.back());
    return s;
  }

  // An added object of radius r at p lit by the daylight in its first slot, with a
  // drawing buffer when it should cast.
  int Added(CVector p, float r, bool buffer) {
    CObject3D* o = PlacedCube("added", p, r);
    o->Properties[0] = kSun;
    o->Lit = 1;
    o->Status2 = 1;  // plain, not exterior
    const int n = AddAdded(o);
    if (buffer) q->CreateVertexBufferAdded(n, 0);
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = -1;
    return n;
  }
  int DepthDraws() {
    int k = 0;
    for (const SeenDraw& d : SeenDraws()) k += EffectName(q, d.effect) == "SHADOWZBUFFER";
    return k;
  }
  static std::vector<int> Targets() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLSetRenderTarget") == 0) out.push_back(DuzodLogAt(i)->ints[0]);
    return out;
  }
  int Map(int light, CVector direction) {
    return q->MainSingleShadowMapping(0, camera, &list, light, direction, RENDER_TARGET_WINDOW);
  }
};

// ---------------------------------------------------------------------------
// The single map.

// Precision 0 draws into surface 8, precisions 1 and 2 into surface 13; the map
// size is the stored width of that surface, and no other surface is touched.
TEST_F(LightShadowMaps, TheSurfaceFollowsThePrecision) {
  const struct {
    int precision, surface, texture, size;
  } rows[] = {{0, 50046, -9, 128}, {1, 50051, -14, 256}, {2, 50051, -14, 256}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.precision);
    q->shadowMappingPrecision = row.precision;
    StartRecordingDraws();
    EXPECT_EQ(Map(kSun, daylight), 0);
    EXPECT_EQ(q->shadowSurface, row.surface);
    EXPECT_EQ(q->shadowMapTexture, row.texture);
    EXPECT_EQ(q->shadowMapSize, row.size);
    EXPECT_EQ(Targets(), (std::vector<int>{row.surface, RENDER_TARGET_WINDOW}));
  }
}

// The daylight's extent: the shadow distance plus 4 (plus 0.4 of the largest seen
// radius), at most the farthest counted object's distance plus its seen radius
// plus 24 (16 plus 24 with nothing around), never below 16 nor above 768.
TEST_F(LightShadowMaps, TheDaylightExtent) {
  enum Kind { NONE, ADDED, HIDDEN, SHADOW_ONLY, NO_CAST_TAG, NO_SHADOW, WORLD, CLONE, SECONDARY };
  const struct {
    const char* name;
    float scale, far;
    Kind kind;
    CVector at;
    float radius;
    float extent;  // numpy
  } rows[] = {
      {"nothing, far 5: raised to 16", 1, 5, NONE, {}, 0, 16},
      {"nothing, far 20", 1, 20, NONE, {}, 0, 24},
      {"nothing, far 100: 16 + 24", 1, 100, NONE, {}, 0, 40},
      {"nothing, scale 2 far 10", 2, 10, NONE, {}, 0, 24},
      {"an object at 300 of radius 10", 1, 5000, ADDED, {0, 0, 300}, 10, 334},
      {"the same under far 100: 0.4 of its radius", 1, 100, ADDED, {0, 0, 300}, 10, 108},
      {"an object at 1000: at most 768", 1, 5000, ADDED, {0, 0, 1000}, 10, 768},
      {"behind the eye: its distance only", 1, 5000, ADDED, {0, 0, -300}, 10, 324},
      {"a hidden object does not count", 1, 5000, HIDDEN, {0, 0, 300}, 10, 40},
      {"a hidden shadow-only object counts", 1, 5000, SHADOW_ONLY, {0, 0, 300}, 10, 334},
      {"an object tagged not to cast does not count", 1, 5000, NO_CAST_TAG, {0, 0, 300}, 10, 40},
      {"an object without shadow does not count", 1, 5000, NO_SHADOW, {0, 0, 300}, 10, 40},
      {"a shown world object", 1, 5000, WORLD, {0, 0, 200}, 5, 229},
      {"a visible clone counts 1 beyond its place", 1, 5000, CLONE, {0, 0, 100}, 0, 125},
      {"a secondary scene counts 1 beyond its place", 1, 5000, SECONDARY, {0, 0, 200}, 0, 225},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    SC_VR_SCALINGFACTOR = row.scale;
    q->ZFarShadows = row.far;
    if (row.kind >= ADDED && row.kind <= NO_SHADOW) {
      const int n = Added(row.at, row.radius, false);
      CObject3D* o = q->Added[n];
      if (row.kind == HIDDEN || row.kind == SHADOW_ONLY) q->AddedVisible[n] = 0;
      if (row.kind == SHADOW_ONLY) o->OnlyShadow = 1;
      if (row.kind == NO_CAST_TAG) o->Status2 |= 8;
      if (row.kind == NO_SHADOW) o->Lights[0].Shadow = 0;
    } else if (row.kind == WORLD) {
      q->WorldVisible[AddWorld(PlacedCube("world", row.at, row.radius))] = 1;
    } else if (row.kind == CLONE) {
      q->nbClones = 1;
      q->Clones[0].Source = 0;
      q->Clones[0].Visible = 1;
      q->Clones[0].Position = row.at;
    } else if (row.kind == SECONDARY) {
      Secondary(row.at);
    }
    api->LoadViewMatrix(camera);
    Map(kSun, daylight);
    EXPECT_FLOAT_EQ(q->shadowMapExtent, row.extent);
    EXPECT_EQ(q->shadowMapRange, 1000.0f);
    while (q->SecondaryScenes.First) q->SecondaryScenes.DelEl(q->SecondaryScenes.First);
    q->nbClones = 0;
  }
}

// The daylight looks from LIGHTDIST back along its vector from the target: the
// view, its eye and unit axis, the stored shadow distance and the camera view.
TEST_F(LightShadowMaps, TheDaylightView) {
  // CMatrix::View((-96, 128, 10), (0.6, -0.8, 0), 0), by numpy of its definition.
  const float view[16] = {0, 0.8f, 0.6f, 0, 0, 0.6f, -0.8f, 0, -1, 0, 0, 0, 10, 0, 160, 1};
  CVector direction = daylight;
  Map(kSun, direction);
  ExpectNear(Values(q->sunShadowView), Values(view), 2e-5f);
  ExpectPoint(q->shadowMapEye, -96, 128, 10);
  ExpectPoint(q->scriptLightPosition, -96, 128, 10);
  ExpectPoint(q->shadowMapDirection, 0.6f, -0.8f, 0);
  EXPECT_EQ(q->sunShadowFar, 500.0f);
  EXPECT_EQ(Values(q->shadowCameraView), Values(camera));
  // The camera's view is current again.
  EXPECT_EQ(Values(api->view), Values(camera));
}

// A light looks from its place along the direction given: its eye, unit axis and
// range; the direction itself is kept as given; no extent.
TEST_F(LightShadowMaps, ALightsView) {
  api->SetLightPoint(0, CVector{5, 20, 10}, 1, 1, 1, 1, 30);
  api->lightCount = 1;
  CVector direction = {0, -2, 0};
  EXPECT_EQ(Map(0, direction), 0);
  ExpectPoint(q->shadowMapEye, 5, 20, 10);
  ExpectPoint(q->scriptLightPosition, 5, 20, 10);
  ExpectPoint(q->shadowMapDirection, 0, -1, 0);
  ExpectPoint(q->shadowLightVector, 0, -2, 0);
  EXPECT_EQ(q->shadowMapExtent, 0.0f);
  EXPECT_EQ(q->shadowMapRange, 30.0f);
  // The depth effect and the receivers share the light's view-projection and eye.
  const std::vector<float> viewProj = MatrixOf(q->SceneEffects[FX_SHADOWZBUFFER], "VIEWPROJ");
  EXPECT_EQ(MatrixOf(Effect("EFFECT_SCRIPT_AMBIENT_ONE"), "REF"), viewProj);
  EXPECT_EQ(VectorOf(q->SceneEffects[FX_SHADOWZBUFFER], "LIGHTPOS"), (std::vector<float>{5, 20, 10, 1}));
}

// Casters set the clear request, a light without casters leaves it at 0 (the map
// was cleared once, the next map on that surface skips the clear); the result is
// kept for the frozen daylight.
TEST_F(LightShadowMaps, CastersAndTheClearRequest) {
  const struct {
    const char* name;
    int method;
    bool caster;
    int result;
  } rows[] = {
      {"no caster, direct maps", 2, false, 0},
      {"a caster, direct maps", 2, true, 1},
      {"a caster, shadow maps with stencil marks", 1, true, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->shadowsMethod = row.method;
    if (row.caster) Added(CVector{0, 0, 10}, 1, true);
    q->shadowSurfaceClear[0] = 1;
    q->singleShadowMapResult = 7;
    StartRecordingDraws();
    EXPECT_EQ(Map(kSun, daylight), row.result);
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 1);
    EXPECT_EQ(DepthDraws(), row.result);
    EXPECT_EQ(q->shadowSurfaceClear[0], row.result);
    EXPECT_EQ(q->singleShadowMapResult, row.result);
    EXPECT_EQ(q->sunShadow.result, row.result);
    EXPECT_EQ(Targets().back(), RENDER_TARGET_WINDOW);
    StartRecordingDraws();
    Map(kSun, daylight);
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), row.result);
  }
}

// A light number the interface's table does not hold renders nothing and leaves
// the scene's map state alone.
TEST_F(LightShadowMaps, ALightOutsideTheTable) {
  api->SetLightPoint(0, CVector{0, 5, 10}, 1, 1, 1, 1, 30);
  api->lightCount = 1;
  Added(CVector{0, 0, 10}, 1, true);
  for (int light : {1, 1023, 1024, -1, -5}) {
    SCOPED_TRACE(light);
    CVector direction = {0, -1, 0};
    StartRecordingDraws();
    EXPECT_EQ(Map(light, direction), 0);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(DepthDraws(), 0);
    EXPECT_EQ(q->shadowSurfaceClear[0], 0);
  }
}

// Frozen after a drawn frame, the daylight binds the stored map again, even after
// a light's map has rewritten the shadow view record: no clear, no draw, the
// stored result, and the shadow distance of the stored map.
TEST_F(LightShadowMaps, TheFrozenDaylightBindsItsStoredMap) {
  q->shadowsMethod = 2;
  api->SetLightPoint(0, CVector{50, 5, 10}, 1, 1, 1, 1, 30);
  api->lightCount = 1;
  for (bool caster : {true, false}) {
    SCOPED_TRACE(caster);
    EmptyScene(q);
    q->Renderer = api;
    q->exteriorShadowsFrozen = 0;
    q->ZFarShadows = 500;
    if (caster) Added(CVector{0, 0, 10}, 1, true);
    api->LoadViewMatrix(camera);
    ASSERT_EQ(Map(kSun, daylight), caster ? 1 : 0);
    const std::vector<float> ref = MatrixOf(Effect("EFFECT_SCRIPT_AMBIENT_ONE"), "REF");
    const float extent = q->shadowMapExtent;
    CVector down = {0, -1, 0};
    EXPECT_EQ(Map(0, down), 0);  // the light map rewrites the record
    ASSERT_EQ(q->shadowMapExtent, 0.0f);

    q->exteriorShadowsFrozen = 1;
    q->ZFarShadows = 50;
    q->shadowSurfaceClear[0] = 1;
    StartRecordingDraws();
    EXPECT_EQ(Map(kSun, daylight), caster ? 1 : 0);
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 0);
    EXPECT_TRUE(SeenDraws().empty());
    EXPECT_EQ(q->ZFarShadows, 500.0f);
    EXPECT_EQ(q->shadowSurfaceClear[0], 1);
    EXPECT_EQ(MatrixOf(Effect("EFFECT_SCRIPT_AMBIENT_ONE"), "REF"), ref);
    EXPECT_EQ(Values(q->shadowRefMatrix), ref);
    EXPECT_EQ(q->shadowMapExtent, extent);
    ExpectPoint(q->shadowMapEye, -96, 128, 10);
    EXPECT_EQ(Targets(), (std::vector<int>{50046, RENDER_TARGET_WINDOW}));
    EXPECT_EQ(Values(api->view), Values(camera));
  }
}

// Frozen before any daylight map: nothing stored, so 0, the identity view with the
// least extent bound (2 / 16 across, y turned over as every view the effects take),
// the reference identity where the method binds none, and the shadow distance left
// as it is.
TEST_F(LightShadowMaps, TheFrozenDaylightBeforeAnyMap) {
  q->sunShadow = QEL::SunShadowRecord();  // as a new scene holds them
  q->sunShadowView.Id();
  q->shadowRefMatrix.Id();
  for (int method : {1, 2}) {
    SCOPED_TRACE(method);
    q->shadowsMethod = method;
    q->exteriorShadowsFrozen = 1;
    q->ZFarShadows = 300;
    MarkAll(kOneDirect, "REF");
    EXPECT_EQ(Map(kSun, daylight), 0);
    EXPECT_EQ(q->ZFarShadows, 300.0f);
    EXPECT_TRUE(SeenDraws().empty());
    const std::vector<float> ref = MatrixOf(Effect("EFFECT_SCRIPT_AMBIENT_ONE"), "REF");
    if (method == 1) {
      EXPECT_EQ(Values(q->shadowRefMatrix), Values(kIdentity));
      EXPECT_EQ(ref, std::vector<float>(16, kSentinel));
    } else {
      ASSERT_EQ(ref.size(), 16u);
      EXPECT_EQ(Values(q->shadowRefMatrix), ref);
      EXPECT_FLOAT_EQ(ref[0], 0.125f);
      EXPECT_FLOAT_EQ(ref[5], -0.125f);
      for (int k : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13}) EXPECT_EQ(ref[k], 0.0f) << k;
    }
  }
}

// While frozen a light returns 1 under every method without clearing or drawing;
// its view, eye and the receivers of the method are bound all the same, and the
// stored result is not written.
TEST_F(LightShadowMaps, AFrozenLightIsBoundNotDrawn) {
  api->SetLightPoint(0, CVector{5, 20, 10}, 1, 1, 1, 1, 30);
  api->lightCount = 1;
  Added(CVector{5, 10, 10}, 1, true);
  q->Added[0]->Properties[0] = 0;
  // One receiver that only method 1, 2 or 3 binds.
  const std::vector<std::string> receivers = {"SHADOWMAPPING1", "EFFECT_SCRIPT_WATER_ONE_BASIC",
                                              "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC"};
  const struct {
    int method;
    const char* receiver;
  } rows[] = {{0, nullptr},
              {1, "SHADOWMAPPING1"},
              {2, "EFFECT_SCRIPT_WATER_ONE_BASIC"},
              {3, "EFFECT_SCRIPT_WATER_ONE_SOFT_BASIC"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    q->shadowsMethod = row.method;
    q->exteriorShadowsFrozen = 1;
    q->shadowSurfaceClear[0] = 1;
    q->singleShadowMapResult = 7;
    q->shadowRefMatrix = SentinelMatrix();
    MarkAll(receivers, "REF");
    CVector down = {0, -1, 0};
    StartRecordingDraws();
    EXPECT_EQ(Map(0, down), 1);
    EXPECT_EQ(DuzodCountCalls("MTLClearVideoAndZbuffer"), 0);
    EXPECT_TRUE(SeenDraws().empty());
    EXPECT_EQ(q->singleShadowMapResult, 7);
    EXPECT_EQ(q->shadowSurfaceClear[0], 1);
    ExpectPoint(q->shadowMapEye, 5, 20, 10);
    const std::vector<float> viewProj = MatrixOf(q->SceneEffects[FX_SHADOWZBUFFER], "VIEWPROJ");
    EXPECT_EQ(VectorOf(q->SceneEffects[FX_SHADOWZBUFFER], "LIGHTPOS"), (std::vector<float>{5, 20, 10, 1}));
    EXPECT_EQ(VectorOf(q->SceneEffects[FX_SHADOWZBUFFER], "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
    for (const std::string& n : receivers) {
      SCOPED_TRACE(n);
      const bool bound = row.receiver && n == row.receiver;
      EXPECT_EQ(MatrixOf(Effect(n), "REF"), bound ? viewProj : std::vector<float>(16, kSentinel));
    }
    EXPECT_EQ(Values(q->shadowRefMatrix), row.method == 0 ? Values(SentinelMatrix()) : viewProj);
    EXPECT_EQ(Targets(), (std::vector<int>{50046, RENDER_TARGET_WINDOW}));
  }
}

// A new scene starts with identity views and reference, no stored result, and a
// daylight record holding nothing.
TEST(LightShadowMapsStart, ANewSceneHoldsIdentityViews) {
  std::unique_ptr<QEL> fresh(new QEL);
  EXPECT_EQ(Values(fresh->sunShadowView), Values(kIdentity));
  EXPECT_EQ(Values(fresh->shadowCameraView), Values(kIdentity));
  EXPECT_EQ(Values(fresh->shadowRefMatrix), Values(kIdentity));
  EXPECT_EQ(fresh->singleShadowMapResult, 0);
  EXPECT_EQ(fresh->sunShadow.stored, 0);
  EXPECT_EQ(fresh->sunShadow.result, 0);
  EXPECT_EQ(fresh->sunShadow.extent, 16.0f);
}

// ---------------------------------------------------------------------------
// The bindings.

// The single map's receivers: one list of 17 under each of methods 2 and 3, the
// reference copied from its named effect (so an empty slot there leaves it), and
// the script shaders under "REF" whatever the method.
TEST_F(LightShadowMaps, TheSingleMapsReceivers) {
  const std::vector<std::string> all = Join({&kOneDirect, &kOneSoft});
  const struct {
    const char* name;
    int method;
    const char* emptied;  // an effect slot left empty
    bool copied;
  } rows[] = {
      {"method 0 binds none", 0, nullptr, false},
      {"method 1 binds none", 1, nullptr, false},
      {"method 2", 2, nullptr, true},
      {"method 3", 3, nullptr, true},
      {"method 2 without its copy's effect", 2, "EFFECT_SCRIPT_AMBIENT_ONE", false},
      {"method 2 without the morph ambient", 2, "EFFECT_SCRIPT_AMBIENT_MORPH_ONE", true},
      {"method 3 without the plain ambient", 3, "EFFECT_SCRIPT_AMBIENT_ONE", true},
      {"method 3 without its copy's effect", 3, "EFFECT_SCRIPT_AMBIENT_MORPH_ONE", false},
  };
  CVertexBuffer* script = Script(q, 5);
  BindingView();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->shadowsMethod = row.method;
    MarkAll(all, "REF");
    script->setMatrix("REF", SentinelMatrix());
    q->shadowRefMatrix = SentinelMatrix();
    CVertexBuffer* kept = row.emptied ? Effect(row.emptied) : nullptr;
    if (row.emptied) Effect(row.emptied) = nullptr;
    CVector light = {4, 5, 6};
    q->AffectRefsEffectsOne(light);
    if (row.emptied) Effect(row.emptied) = kept;
    const std::vector<std::string>& bound = row.method == 2   ? kOneDirect
                                            : row.method == 3 ? kOneSoft
                                                              : std::vector<std::string>{};
    for (const std::string& n : all) {
      SCOPED_TRACE(n);
      if (row.emptied && n == row.emptied)
        EXPECT_TRUE(Untouched(n, "REF"));
      else
        EXPECT_TRUE(Contains(bound, n) ? Bound(n, "REF") : Untouched(n, "REF"));
    }
    EXPECT_EQ(Values(q->shadowRefMatrix), row.copied ? BoundViewProjection() : Values(SentinelMatrix()));
    EXPECT_EQ(MatrixOf(script, "REF"), BoundViewProjection());
    EXPECT_EQ(VectorOf(script, "LIGHTPOS"), (std::vector<float>{4, 5, 6, 1}));
    EXPECT_EQ(VectorOf(script, "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
  }
}

// The script shaders in use take the binding, in this scene and in each secondary
// scene; one not in use does not; a secondary scene's own binding stays there.
TEST_F(LightShadowMaps, TheScriptShadersHereAndInSecondaryScenes) {
  QEL* s = Secondary(CVector{0, 0, 0});
  CVertexBuffer* here = Script(q, 2);
  CVertexBuffer* there = Script(s, 9);
  CVertexBuffer* idle = Script(q, 3);
  idle->inUse = 0;
  BindingView();
  CVector light = {4, 5, 6};
  q->SetupShadersRefs("REF2", light);
  EXPECT_EQ(MatrixOf(here, "REF2"), BoundViewProjection());
  EXPECT_EQ(MatrixOf(there, "REF2"), BoundViewProjection());
  EXPECT_EQ(VectorOf(there, "LIGHTPOS"), (std::vector<float>{4, 5, 6, 1}));
  EXPECT_EQ(MatrixOf(idle, "REF2"), Values(SentinelMatrix()));
  EXPECT_EQ(MatrixOf(here, "REF"), Values(SentinelMatrix()));

  there->setMatrix("REF3", SentinelMatrix());
  here->setMatrix("REF3", SentinelMatrix());
  s->SetupShadersRefs("REF3", light);
  EXPECT_EQ(MatrixOf(there, "REF3"), BoundViewProjection());
  EXPECT_EQ(MatrixOf(here, "REF3"), Values(SentinelMatrix()));
}

// The four parts: the method chosen by the context (the dynamic lights', the scene
// passes' interior one, else the scene's), the part's name, its reference entry;
// methods 0 and 1 bind only the script shaders; a part outside 0 to 3 binds under
// "REF1" and keeps every reference entry.
TEST_F(LightShadowMaps, TheFourPartsReceivers) {
  const std::vector<std::string> all = Join({&kFourtyDirect, &kFourtySoft});
  const struct {
    const char* name;
    int context, method, interior, dynamic, part;
    int bound;  // 0 none, 2 or 3 that method's list
    const char* matrix;
  } rows[] = {
      {"method 2, part 1", 0, 2, 0, 0, 1, 2, "REF2"},
      {"method 3, part 3", 0, 3, 0, 0, 3, 3, "REF4"},
      {"method 1 binds only the script shaders", 0, 1, 3, 3, 0, 0, "REF1"},
      {"method 0 binds only the script shaders", 0, 0, 2, 2, 2, 0, "REF3"},
      {"the scene passes take the interior method", 2, 1, 3, 2, 0, 3, "REF1"},
      {"the dynamic lights take their own method", 1, 3, 3, 2, 2, 2, "REF3"},
      {"the scene's method alone changes nothing for them", 1, 2, 2, 1, 1, 0, "REF2"},
      {"part 4", 0, 2, 0, 0, 4, 2, "REF1"},
      {"part -1", 0, 3, 0, 0, -1, 3, "REF1"},
  };
  CVertexBuffer* script = Script(q, 5);
  BindingView();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    q->shadowMethodContext = row.context;
    q->shadowsMethod = row.method;
    q->interiorShadowsMethod = row.interior;
    q->dynamicShadowsMethod = row.dynamic;
    MarkAll(all, row.matrix);
    script->setMatrix(row.matrix, SentinelMatrix());
    for (CMatrix& m : q->shadowRefMatrices) m = SentinelMatrix();
    CVector light = {4, 5, 6};
    q->AffectRefsEffectsFourty(row.part, light);
    const std::vector<std::string>& bound = row.bound == 2   ? kFourtyDirect
                                            : row.bound == 3 ? kFourtySoft
                                                             : std::vector<std::string>{};
    for (const std::string& n : all) {
      SCOPED_TRACE(n);
      EXPECT_TRUE(Contains(bound, n) ? Bound(n, row.matrix) : Untouched(n, row.matrix));
    }
    for (int k = 0; k < 4; ++k) {
      const bool copied = row.bound && k == row.part;
      EXPECT_EQ(Values(q->shadowRefMatrices[k]), copied ? BoundViewProjection() : Values(SentinelMatrix())) << k;
    }
    EXPECT_EQ(MatrixOf(script, row.matrix), BoundViewProjection());
  }
}

// Spot maps by the scene's method alone: five effects under 2, ten under 3, none
// otherwise; reference entry 0 from the first.
TEST_F(LightShadowMaps, TheSpotMapsReceivers) {
  const std::vector<std::string> all = Join({&kSpot, &kSpotSoft});
  const struct {
    int method;
    size_t bound;
  } rows[] = {{0, 0}, {1, 0}, {2, 5}, {3, 10}};
  CVertexBuffer* script = Script(q, 5);
  BindingView();
  q->shadowMethodContext = 1;  // not consulted
  q->dynamicShadowsMethod = 2;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    q->shadowsMethod = row.method;
    MarkAll(all, "REF");
    script->setMatrix("REF", SentinelMatrix());
    q->shadowRefMatrices[0] = SentinelMatrix();
    CVector light = {4, 5, 6};
    q->AffectRefsEffectsSpot(light);
    for (size_t k = 0; k < all.size(); ++k) {
      SCOPED_TRACE(all[k]);
      EXPECT_TRUE(k < row.bound ? Bound(all[k], "REF") : Untouched(all[k], "REF"));
    }
    EXPECT_EQ(Values(q->shadowRefMatrices[0]), row.bound ? BoundViewProjection() : Values(SentinelMatrix()));
    EXPECT_EQ(MatrixOf(script, "REF"), BoundViewProjection());
  }
}

// Projected-map lights: the five projector effects and reference entry 0 under
// every method, then the shadowed five under 2 and those and the soft five under 3.
TEST_F(LightShadowMaps, TheProjectedMapsReceivers) {
  const std::vector<std::string> shadowed = Join({&kSpotm, &kSpotmSoft});
  const struct {
    int method;
    size_t bound;
  } rows[] = {{0, 0}, {1, 0}, {2, 5}, {3, 10}};
  CVertexBuffer* script = Script(q, 5);
  BindingView();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.method);
    q->shadowsMethod = row.method;
    MarkAll(Join({&kSpm, &shadowed}), "REF");
    script->setMatrix("REF", SentinelMatrix());
    q->shadowRefMatrices[0] = SentinelMatrix();
    CVector light = {4, 5, 6};
    q->AffectRefsEffectsSpotMap(light);
    for (const std::string& n : kSpm) EXPECT_TRUE(Bound(n, "REF")) << n;
    for (size_t k = 0; k < shadowed.size(); ++k) {
      SCOPED_TRACE(shadowed[k]);
      EXPECT_TRUE(k < row.bound ? Bound(shadowed[k], "REF") : Untouched(shadowed[k], "REF"));
    }
    EXPECT_EQ(Values(q->shadowRefMatrices[0]), BoundViewProjection());
    EXPECT_EQ(MatrixOf(script, "REF"), BoundViewProjection());
  }
}

}  // namespace
