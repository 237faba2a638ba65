// The script's shadow requests on the recording device: the directional light's
// map (its surface by type, extent, view and bindings, its casters by the light's
// reach, the world objects that took part), and the shadow passes of a point light
// and of a directional light (the light table, what each shadow method's stage
// draws into which surface, the volumes' own rules, the marks left without
// shadows, the drawing state left for the script), with the scene's side of the two
// script requests. The view matrix and the extents were worked out with numpy.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "modelling/bones/bonetree.h"
#include "render/api.h"
#include "render/texture.h"
#include "render/vertexbuffer.h"
#include "scene/effectslots.h"
#include "scene/qel.h"
#include "scene/secondaryscene.h"
#include "scene_fixture.h"

namespace {

constexpr int kWindow = RENDER_TARGET_WINDOW;
constexpr int kProbe = 50060;  // surface 22
const float kSentinel = 7.0f;

// A render state as given, with the light table's count at that moment and the
// back-end calls logged before it.
struct State {
  int kind, value;
  int lightCount = 0, at = 0;
};
std::vector<State> gStates;
const C3DAPIBASE* gApi = nullptr;
void RecordState(int kind, int value) {
  gStates.push_back({kind, value, gApi ? gApi->lightCount : 0, DuzodLogCount()});
}
bool operator==(const State& a, const State& b) { return a.kind == b.kind && a.value == b.value; }
std::ostream& operator<<(std::ostream& o, const State& s) { return o << "(" << s.kind << ", " << s.value << ")"; }

// An effect extruding a volume from "Light" by "VAR", as the volumes' drawing wants.
const char kExtrusion[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nVECTOR Light;\nMATRIX VIEWPROJ;\nMATRIX WORLD;\nMATRIX VIEW;\n"
    "MATRIX PROJNEARPLANE;\nVECTOR VSParams;\nVECTOR PSParams;\nVECTOR VAR;\n[TECHNIQUE]\nMODEL2X\n[PASS0]\n"
    "[POSITION]\np = iPos *4 WORLD;\nu = p - Light;\nu = u * VSParams;\nu = u * PSParams;\nu = u * VAR;\n"
    "q = p + u;\nvq = q *4 VIEW;\nb = q *4 PROJNEARPLANE;\nb = b *4 VIEWPROJ;\na = q *4 VIEWPROJ;\n"
    "oPos = a + b * vq.z;\n[RENDER_STATE]\n[END]\n";

std::vector<float> Values(const CMatrix& m) { return std::vector<float>(m.m, m.m + 16); }
// The record a setter of that name writes.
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
void ExpectPoint(const CVector& got, float x, float y, float z) {
  EXPECT_NEAR(got.x, x, 1e-4f);
  EXPECT_NEAR(got.y, y, 1e-4f);
  EXPECT_NEAR(got.z, z, 1e-4f);
}
CVector4 Projected(const CMatrix& m, const CVector& p) { return CVector4{p.x, p.y, p.z, 1} * m; }
void ExpectPoint(const float* got, float x, float y, float z) { ExpectPoint(CVector{got[0], got[1], got[2]}, x, y, z); }

// A script shader declaring the map size's parameter.
const char kSizeShader[] =
    "[VERTEXFORMAT]\nXYZ NORMAL TEX0\n[DEFINES]\nMATRIX WORLD;\nMATRIX VIEWPROJ;\nVECTOR SIZE;\n[TECHNIQUE]\n"
    "Model3\n[PASS0]\n[POSITION]\np = iPos *4 WORLD;\noPos = p *4 VIEWPROJ;\n[SHADER]\nOut = iDiffuse;\n[END]\n";

class ScriptShadows : public RenderedSceneTest {
 protected:
  CMatrix camera;
  CVector multi;
  std::vector<std::unique_ptr<QEL>> others;
  std::vector<CVertexBuffer*> effects;  // made by the test
  std::map<const CVertexBuffer*, std::string> names;
  std::vector<std::unique_ptr<SecondaryScene>> slots;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->stencilOn = 1;
    api->SetViewport(0, 0, 64, 48);
    api->focal = 1;
    api->SetProjection();
    // The three sets of four from 50047 (type 2), 50051 (type 1) and 50055 (type 0).
    for (int n = 9; n <= 20; ++n) api->setupRenderTexture(n, 64 << ((n - 9) / 4), 64 << ((n - 9) / 4));
    api->setupRenderTexture(kProbe - RENDER_TARGET_SURFACE, 32, 32);
    q->shadowsMethod = 3;                   // every receiving effect is built
    q->shaders_init();
    for (int fx : {FX_SHADOWZBUFFER, FX_SHADOWMAPPING1, FX_SHADOWMAPPING1_MORPH, FX_SHADOWMAPPING1_TREE,
                   FX_SHADOWMAPPING4})
      ASSERT_NE(q->SceneEffects[fx], nullptr) << fx;
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    q->currentShadowMapMorphEffect() = q->SceneEffects[FX_SHADOWMAPPING1_MORPH];
    q->currentShadowMapTreeEffect() = q->SceneEffects[FX_SHADOWMAPPING1_TREE];
    // The camera at the origin looking along +z at the target (0, 0, 10).
    q->Camera = CVector{0, 0, 0};
    q->Target = CVector{0, 0, 10};
    q->ZFarShadows = 500;
    q->fourtyFov = ANGLE_FOURTY;  // the four parts' projection
    q->fourtyAspect = 1;
    camera.View(q->Camera, q->Target - q->Camera, 0);
    q->ViewMatrix = camera;
    q->EyeMatrix.Id();
    api->LoadViewMatrix(camera);
    api->LoadWorldMatrixId();
    api->lightCount = 0;
    multi = VECTOR_MULTI;
    VECTOR_MULTI = CVector{0.5f, 2048, 0.25f};
    gApi = api;
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, kWindow);
    api->paramsObserver = RecordState;
    Start();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    gApi = nullptr;
    gStates.clear();
    q->SecondaryScenes.Free();
    for (auto& s : others) EmptyScene(s.get());
    others.clear();
    slots.clear();
    q->frameTextures = q->frameLightmaps = nullptr;
    q->resetClones();
    q->nbClones = 0;
    q->DrawClones[0] = q->DrawClones[1] = q->DrawClones[2] = 1;  // as a new scene has them
    q->clean_shaders();
    q->shaders_kill();
    VECTOR_MULTI = multi;
    SC_VR_SCALINGFACTOR = 1;
    for (CObject3D* o : q->Added)
      if (o) o->EdgeEffect = nullptr;
    for (CVertexBuffer* fx : effects) DELETEVERTEXBUFFER(fx);
    effects.clear();
    q->shadowsMethod = q->dynamicShadowsMethod = 0;
    q->shadowVolumeAddedOnly = -1;
    q->fourtyProbeTarget = 0;
    q->fourtyFov = ANGLE_FOURTY;
    q->fourtyAspect = 1;
    q->stencilClean = 0;
    q->WaterEffect[0] = 0;
    for (int& c : q->shadowSurfaceClear) c = 0;
    q->shadowSurface = 50046;
    q->shadowMapTexture = 0;
    q->shadowMapSize = q->shadowMapSizeOne = q->shadowMapSizeFourty = 0;
    q->shadowMapSizeVarName[0] = 0;
    q->shadowCameraView.Id();
    q->shadowRefMatrix.Id();
    q->savedMultiplier = CVector{0, 0, 0};
    q->shadowMapEye = q->shadowMapDirection = q->shadowLightVector = q->scriptLightPosition = CVector{0, 0, 0};
    q->shadowMapExtent = q->shadowMapRange = 0;
    memset(q->WorldVisible, 0, sizeof q->WorldVisible);
    memset(q->AddedVisible, 0, sizeof q->AddedVisible);
    memset(q->WorldLightingMode, 0, sizeof q->WorldLightingMode);
    memset(q->AddedGround, 0, sizeof q->AddedGround);
    for (CLight3D& l : api->lights) l = CLight3D{};
    api->lightCount = 0;
    RenderedSceneTest::TearDown();
  }

  void Start() {
    StartRecordingDraws();
    gStates.clear();
  }
  // Light n of the table at p with range r, counted.
  void Light(int n, CVector p, float range) {
    api->SetLightPoint(n, p, 1, 1, 1, 1, range);
    if (api->lightCount < n + 1) api->lightCount = n + 1;
  }
  // A shown, casting, lit added object at p of radius r standing in zone.
  int Added(CVector p, float r, int zone = -1) {
    CObject3D* o = PlacedCube("added", p, r);
    o->Lit = 1;
    o->Status5 = 1;
    const int n = AddAdded(o);
    q->AddedVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->AddedVB[n]);
    names[q->AddedVB[n]] = "added";
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = o->Status4 = zone;
    return n;
  }
  // The same with the edge buffer and extruding effect of its shadow volume.
  int VolumeCaster(CVector p, float r, int zone = -1) {
    const int n = Added(p, r, zone);
    CObject3D* o = q->Added[n];
    CVertexBuffer* edges = new CVertexBuffer;
    edges->CreateDegeneratedEdgesDynamicMerged(o, 0x100D);
    q->AddedEdgesVB[n] = edges;
    names[edges] = "volume";
    CVertexBuffer* fx = new CVertexBuffer;
    fx->Init(3, 3);
    std::vector<char> text(kExtrusion, kExtrusion + sizeof kExtrusion);
    const char* message = fx->SetVertexProgram(text.data());
    EXPECT_EQ(message, nullptr) << message;
    FreeShaderMessage(message);
    effects.push_back(fx);
    o->EdgeEffect = fx;
    return n;
  }
  // A shown, visible world object at p of side s, lit by `first` in its first slot.
  int World(CVector p, float s, int first = -1) {
    CObject3D* o = PlacedCube("world", p, s);
    o->Properties[0] = first;
    o->Status5 = 1;
    o->Status4 = -1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    q->WorldLightingMode[n] = 1;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x8D);
    EXPECT_TRUE(q->WorldVB[n]);
    names[q->WorldVB[n]] = "world";
    return n;
  }
  // A world object at p carried by a two-bone tree drawn this frame, in zone.
  int Tree(CVector p, int zone) {
    CObject3D* o = PlacedCube("tree", p, 1);
    o->Status4 = zone;
    o->Drawn = 1;
    const int n = AddWorld(o);
    q->WorldVisible[n] = 1;
    CTree* t = new CTree;
    t->Root = new CNode(nullptr, 0);
    t->Root->Add(new CNode(t->Root, 1));
    t->GrowMatrices(2);
    for (int i = 0; i < 2; ++i) t->Matrices[i].Id();
    q->WorldTrees[n] = t;
    q->WorldVB[n] = api->CreateMultiGroupFrom(o, 0x808D);
    EXPECT_TRUE(q->WorldVB[n]);
    names[q->WorldVB[n]] = "tree";
    return n;
  }

  // The device's target switches ("T50047"), surface clears ("clear"), stencil
  // clears ("stencil clear") and draws ("added SHADOWZBUFFER": the buffer's name and
  // the effect's; "POLAR" the probe copy's), in order.
  std::vector<std::string> Device() const {
    std::vector<std::string> out;
    const std::vector<SeenDraw> draws = SeenDraws();
    size_t next = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strcmp(c->name, "MTLSetRenderTarget") == 0) out.push_back("T" + std::to_string(c->ints[0]));
      if (strcmp(c->name, "MTLClearVideoAndZbuffer") == 0) out.push_back("clear");
      if (strcmp(c->name, "MTLClearStencil") == 0) out.push_back("stencil clear");
      if (next < draws.size() && draws[next].call == c) {
        const SeenDraw& d = draws[next++];
        auto it = names.find(d.geometry);
        const std::string effect = d.effect && d.effect == q->PolarTetraEffect ? "POLAR" : EffectName(q, d.effect);
        out.push_back((it == names.end() ? std::string("other") : it->second) + " " + effect);
      }
    }
    return out;
  }
  // The draws of vb, by the log's order.
  static std::vector<SeenDraw> DrawsOf(const CVertexBuffer* vb) {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == vb) out.push_back(d);
    return out;
  }
  static int LogIndex(const SeenDraw& d) {
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (DuzodLogAt(i) == d.call) return i;
    return -1;
  }
  // The view and projection of four-map part p of a light at P at the angle and
  // aspect given, as the interface builds them; the interface's view, projection
  // and target are the camera's again afterwards.
  CMatrix PartViewProjection(const CVector& P, int part, float fov, float aspect) {
    CVector d = QEL::FourtyDirection(part);
    CMatrix V;
    V.Id();
    V.View(P, d, 0);
    api->SetProjectionFov(fov, aspect);
    api->LoadViewMatrix(V);
    CMatrix out;
    api->CalcViewProj(&out);
    q->BackToDrawingSurface(kWindow);
    api->LoadViewMatrix(camera);
    return out;
  }

  // The depth draws (into the map) of vb.
  int DepthDraws(const CVertexBuffer* vb) {
    int k = 0;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == vb && EffectName(q, d.effect).rfind("SHADOWZBUFFER", 0) == 0) ++k;
    return k;
  }
  static std::vector<int> Targets() {
    std::vector<int> out;
    for (int i = 0; i < DuzodLogCount(); ++i)
      if (strcmp(DuzodLogAt(i)->name, "MTLSetRenderTarget") == 0) out.push_back(DuzodLogAt(i)->ints[0]);
    return out;
  }
  static int StencilClears() { return DuzodCountCalls("MTLClearStencil"); }
  static int MapClears() { return DuzodCountCalls("MTLClearVideoAndZbuffer"); }
  static std::vector<State> Head(size_t n) {
    return std::vector<State>(gStates.begin(), gStates.begin() + (long)std::min(n, gStates.size()));
  }
  static std::vector<State> Tail(size_t n) {
    return std::vector<State>(gStates.end() - (long)std::min(n, gStates.size()), gStates.end());
  }

  // The directional map of light 0 along direction on the set of type.
  int Map(CVector direction, int type = 0) {
    return q->SingleShadowMappingGeneric(camera, 0, direction, kWindow, type);
  }
  QEL* Secondary() {
    others.emplace_back(new QEL);
    slots.emplace_back(new SecondaryScene);
    slots.back()->scene = others.back().get();
    slots.back()->savedMatrix.Id();
    q->registerSecondaryScene(slots.back().get());
    q->frameTextures = api->textureContainer;
    return others.back().get();
  }
  // A script shader in use declaring the size parameter "SIZE".
  CVertexBuffer* SizeShader() {
    CVertexBuffer* fx = MakeBuffer();
    std::string text = kSizeShader;
    const char* message = fx->SetVertexProgram(&text[0]);
    EXPECT_EQ(message, nullptr) << message;
    fx->inUse = 1;
    q->ScriptShaders[0] = fx;
    snprintf(q->shadowMapSizeVarName, sizeof q->shadowMapSizeVarName, "SIZE");
    return fx;
  }
};

// ---------------------------------------------------------------------------
// The directional light's map.

// Types 0, 1 and 2 draw into surfaces 50055, 50051 and 50047 (the map's texture
// and size follow the surface); another type keeps the set of the previous map.
// The surface is cleared at every call, and a map without casters leaves the
// clear request at 0.
TEST_F(ScriptShadows, TheSurfaceSetFollowsTheType) {
  Light(0, CVector{0, 0, 10}, 30);
  const struct {
    int before, type;
    int surface, texture, size;
  } rows[] = {{-1, 0, 50055, -18, 256}, {-1, 1, 50051, -14, 128}, {-1, 2, 50047, -10, 64},
              {1, 3, 50051, -14, 128},  {2, -1, 50047, -10, 64},  {0, 7, 50055, -18, 256}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.before) + " then " + std::to_string(row.type));
    if (row.before >= 0) Map(CVector{0, -1, 0}, row.before);
    q->shadowSurfaceClear[0] = 0;
    Start();
    EXPECT_EQ(Map(CVector{0, -1, 0}, row.type), 0);
    EXPECT_EQ(q->shadowSurface, row.surface);
    EXPECT_EQ(q->shadowMapTexture, row.texture);
    EXPECT_EQ(q->shadowMapSize, row.size);
    EXPECT_EQ(Targets(), (std::vector<int>{row.surface, kWindow}));
    EXPECT_EQ(MapClears(), 1);
    EXPECT_EQ(q->shadowSurfaceClear[0], 0);
  }
}

// The extent: the shadow distance plus 4 (plus 0.4 of the largest seen radius), at
// most the farthest casting added object in the light's reach plus its seen radius
// plus 4 (16 plus 4 with none), and never below 32.
TEST_F(ScriptShadows, TheExtent) {
  enum Kind { NONE, ADDED, HIDDEN, SHADOW_ONLY, NO_CAST_TAG, NO_SHADOW, WORLD };
  const struct {
    const char* name;
    float far;
    Kind kind;
    CVector light;
    float range;
    float extent;
  } rows[] = {
      {"nothing: 32", 5000, NONE, {0, 0, 300}, 50, 32},
      {"an object at 300 of radius 10", 5000, ADDED, {0, 0, 300}, 50, 314},
      {"the same under far 100: 0.4 of its radius", 100, ADDED, {0, 0, 300}, 50, 108},
      {"beyond the light's reach", 5000, ADDED, {0, 0, 0}, 50, 32},
      {"at the light's range exactly", 5000, ADDED, {0, 0, 0}, 300, 32},
      {"just within the light's range", 5000, ADDED, {0, 0, 0}, 300.5f, 314},
      {"a hidden object", 5000, HIDDEN, {0, 0, 300}, 50, 32},
      {"a hidden shadow-only object", 5000, SHADOW_ONLY, {0, 0, 300}, 50, 32},
      {"an object tagged not to cast", 5000, NO_CAST_TAG, {0, 0, 300}, 50, 32},
      {"an object without shadow", 5000, NO_SHADOW, {0, 0, 300}, 50, 32},
      {"a world object does not count", 5000, WORLD, {0, 0, 300}, 50, 32},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->ZFarShadows = row.far;
    Light(0, row.light, row.range);
    if (row.kind == WORLD) {
      World(CVector{0, 0, 300}, 10);
    } else if (row.kind != NONE) {
      CObject3D* o = q->Added[Added(CVector{0, 0, 300}, 10)];
      if (row.kind == HIDDEN || row.kind == SHADOW_ONLY) q->AddedVisible[0] = 0;
      if (row.kind == SHADOW_ONLY) o->OnlyShadow = 1;
      if (row.kind == NO_CAST_TAG) o->Status2 |= 8;
      if (row.kind == NO_SHADOW) o->Lights[0].Shadow = 0;
    }
    api->LoadViewMatrix(camera);
    Map(CVector{0, -1, 0});
    EXPECT_FLOAT_EQ(q->shadowMapExtent, row.extent);
  }
}

// The map looks from LIGHTDIST back along the direction (as given, not normalised)
// from the target, with range 1000 whatever the light's; the depth effects and the
// single map's receivers get its view-projection, eye and depth scale under every
// shadow method, the receivers of the direct and soft passes nothing.
TEST_F(ScriptShadows, TheViewAndItsBindings) {
  Light(0, CVector{0, 0, 10}, 30);
  // CMatrix::View((-96, 128, 10), (0.6, -0.8, 0), 0), by numpy of its definition.
  const float view[16] = {0, 0.8f, 0.6f, 0, 0, 0.6f, -0.8f, 0, -1, 0, 0, 0, 10, 0, 160, 1};
  const struct {
    CVector direction;
    CVector eye, axis;
  } directions[] = {{{0.6f, -0.8f, 0}, {-96, 128, 10}, {0.6f, -0.8f, 0}},
                    {{0, -2, 0}, {0, 320, 10}, {0, -1, 0}}};
  CVertexBuffer* ambientOne = nullptr;
  for (int k = 0; k < FX_POSITIONS; ++k)
    if (NamedEffectAt(k) && strcmp(NamedEffectAt(k)->logName, "EFFECT_SCRIPT_AMBIENT_ONE") == 0)
      ambientOne = q->SceneEffects[k];
  ASSERT_NE(ambientOne, nullptr);
  for (int method = 0; method <= 3; ++method) {
    for (const auto& d : directions) {
      SCOPED_TRACE(std::to_string(method) + ": " + std::to_string(d.direction.y));
      q->shadowsMethod = method;
      CMatrix sentinel;
      for (float& v : sentinel.m) v = kSentinel;
      ambientOne->setMatrix("REF", sentinel);
      Map(d.direction);
      ExpectPoint(q->shadowMapEye, d.eye.x, d.eye.y, d.eye.z);
      ExpectPoint(q->scriptLightPosition, d.eye.x, d.eye.y, d.eye.z);
      ExpectPoint(q->shadowMapDirection, d.axis.x, d.axis.y, d.axis.z);
      ExpectPoint(q->shadowLightVector, d.direction.x, d.direction.y, d.direction.z);
      EXPECT_EQ(q->shadowMapRange, 1000.0f);
      EXPECT_EQ(Values(q->shadowCameraView), Values(camera));
      EXPECT_EQ(Values(api->view), Values(camera));  // the camera's view again

      const std::vector<float> viewProj = MatrixOf(q->SceneEffects[FX_SHADOWZBUFFER], "VIEWPROJ");
      if (d.direction.x != 0) {
        // The reference (the interface's view-projection): 32 across, centred on
        // the target, 16 along the view's side and up axes reaching the edges.
        const CVector side = {view[0], view[4], view[8]}, up = {view[1], view[5], view[9]};
        const CVector4 centre = Projected(q->shadowRefMatrix, q->Target);
        const CVector4 edgeX = Projected(q->shadowRefMatrix, q->Target + 16 * side);
        const CVector4 edgeY = Projected(q->shadowRefMatrix, q->Target + 16 * up);
        EXPECT_NEAR(centre.x, 0, 1e-5f);
        EXPECT_NEAR(centre.y, 0, 1e-5f);
        EXPECT_NEAR(fabsf(edgeX.x), 1, 1e-5f);
        EXPECT_NEAR(edgeX.y, 0, 1e-5f);
        EXPECT_NEAR(fabsf(edgeY.y), 1, 1e-5f);
        EXPECT_NEAR(edgeY.x, 0, 1e-5f);
      }
      for (int fx : {FX_SHADOWZBUFFER, FX_SHADOWZBUFFER_MORPH, FX_SHADOWZBUFFER_TREE, FX_SHADOWMAPPING1,
                     FX_SHADOWMAPPING1_MORPH, FX_SHADOWMAPPING1_TREE}) {
        SCOPED_TRACE(fx);
        const bool depth = fx == FX_SHADOWZBUFFER || fx == FX_SHADOWZBUFFER_MORPH || fx == FX_SHADOWZBUFFER_TREE;
        EXPECT_EQ(MatrixOf(q->SceneEffects[fx], depth ? "VIEWPROJ" : "REF"), viewProj);
        EXPECT_EQ(VectorOf(q->SceneEffects[fx], "LIGHTPOS"), (std::vector<float>{d.eye.x, d.eye.y, d.eye.z, 1}));
        EXPECT_EQ(VectorOf(q->SceneEffects[fx], "MULTI"), (std::vector<float>{0.5f, 2048, 0.25f, 0}));
      }
      EXPECT_EQ(MatrixOf(ambientOne, "REF"), std::vector<float>(16, kSentinel));
    }
  }
}

// An added object casts when shown (being shadow-only does not count), casting,
// lit this frame, in a visible zone (marked either way), within the light's reach
// (nearer than the larger of its radius plus 4 and the light's range) and not
// beyond the camera's shadow distance; each caster is marked, the others not.
TEST_F(ScriptShadows, AddedCasters) {
  enum Change { NONE, HIDDEN, SHADOW_ONLY, NO_SHADOW, NO_CAST_TAG, UNLIT, ZONE_SEEN, ZONE_UNSEEN, NEAR_SHADOW_FAR };
  const struct {
    const char* name;
    Change change;
    CVector at;
    float radius;
    bool casts;
  } rows[] = {
      {"in reach", NONE, {0, 0, 12}, 1, true},
      {"hidden", HIDDEN, {0, 0, 12}, 1, false},
      {"hidden, shadow only", SHADOW_ONLY, {0, 0, 12}, 1, false},
      {"without shadow", NO_SHADOW, {0, 0, 12}, 1, false},
      {"tagged not to cast", NO_CAST_TAG, {0, 0, 12}, 1, false},
      {"not lit this frame", UNLIT, {0, 0, 12}, 1, false},
      {"in a visible zone", ZONE_SEEN, {0, 0, 12}, 1, true},
      {"in a zone not visible", ZONE_UNSEEN, {0, 0, 12}, 1, false},
      {"at the light's range", NONE, {0, 0, 20}, 1, false},
      {"just within the light's range", NONE, {0, 0, 19.9f}, 1, true},
      {"beyond the range, within its radius plus 4", NONE, {0, 0, 24}, 11, true},
      {"at its radius plus 4, beyond the range", NONE, {0, 0, 25}, 11, false},
      {"beyond the camera's shadow distance", NEAR_SHADOW_FAR, {0, 0, 12}, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->ZFarShadows = row.change == NEAR_SHADOW_FAR ? 11 : 500;
    Light(0, CVector{0, 0, 10}, 10);
    const int zone = World(CVector{0, -30, 10}, 1);
    q->World[zone]->Status5 = row.change != ZONE_UNSEEN;
    const int n = Added(row.at, row.radius, row.change == ZONE_SEEN || row.change == ZONE_UNSEEN ? zone : -1);
    CObject3D* o = q->Added[n];
    if (row.change == HIDDEN || row.change == SHADOW_ONLY) q->AddedVisible[n] = 0;
    if (row.change == SHADOW_ONLY) o->OnlyShadow = 1;
    if (row.change == NO_SHADOW) o->Lights[0].Shadow = 0;
    if (row.change == NO_CAST_TAG) o->Status2 |= 8;
    if (row.change == UNLIT) o->Lit = 0;
    api->LoadViewMatrix(camera);
    Start();
    // Straight down: the object stands in the map.
    EXPECT_EQ(Map(CVector{0, -1, 0}), row.casts ? 1 : 0);
    EXPECT_EQ(DepthDraws(q->AddedVB[n]), row.casts ? 1 : 0);
    EXPECT_EQ(o->Mark, row.casts ? 1 : 0);
    if (row.change == ZONE_SEEN || row.change == ZONE_UNSEEN) {
      EXPECT_EQ(q->World[zone]->Mark, 1);
    }
  }
}

// Clones cast whatever the clone switch of the shadow passes says.
TEST_F(ScriptShadows, ClonesCastWhateverTheToggle) {
  Light(0, CVector{0, 0, 10}, 10);
  const int source = Added(CVector{0, 0, 12}, 1);
  q->AddedVisible[source] = 0;  // the source casts only through its clone
  q->resetClone(0);
  Clone& c = q->Clones[0];
  c.Source = static_cast<short>(source);
  c.CloneKind = 2;
  c.Position = CVector{1, 0, 12};
  c.WorldMatrix.Id();
  c.WorldMatrix.Translation(c.Position);
  c.Visible = c.ShadowMapVisible = 1;
  c.Tag = -1;
  q->nbClones = 1;
  for (int toggle : {0, 1}) {
    SCOPED_TRACE(toggle);
    q->DrawClones[1] = static_cast<unsigned char>(toggle);
    Start();
    EXPECT_EQ(Map(CVector{0, -1, 0}), 1);
    EXPECT_EQ(DepthDraws(q->AddedVB[source]), 1);
  }
}

// A bone tree drawn this frame casts only when it stands in a zone whose first
// light is the map's light, and is in its reach.
TEST_F(ScriptShadows, BoneTreesCastThroughTheirZone) {
  const struct {
    const char* name;
    int zoneLight;  // -2: no zone
    float z;
    bool drawnThisFrame;
    bool casts;
  } rows[] = {
      {"in a zone lit by the light", 0, 12, true, true},
      {"in a zone lit by another light", 1, 12, true, false},
      {"in no zone", -2, 12, true, false},
      {"beyond the light's reach", 0, 40, true, false},
      {"not drawn this frame", 0, 12, false, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    Light(0, CVector{0, 0, 10}, 10);
    Light(1, CVector{0, 0, 100}, 10);
    const int zone = World(CVector{0, -30, 10}, 1, row.zoneLight < 0 ? -1 : row.zoneLight);
    const int tree = Tree(CVector{0, 0, row.z}, row.zoneLight == -2 ? -1 : zone);
    q->World[tree]->Drawn = row.drawnThisFrame;
    api->LoadViewMatrix(camera);
    Start();
    EXPECT_EQ(Map(CVector{0, -1, 0}), row.casts ? 1 : 0);
    EXPECT_EQ(DepthDraws(q->WorldVB[tree]), row.casts ? 1 : 0);
  }
}

// Without a caster nothing more is drawn (the world object holding the camera is
// marked all the same); with one, the world objects that took part follow (the
// casters' zones and the camera's, not water surfaces while the water is on),
// then the receivers are marked in a cleared stencil.
TEST_F(ScriptShadows, WorldObjectsThatTookPart) {
  const struct {
    const char* name;
    bool caster, water;
  } rows[] = {{"no caster", false, false}, {"a caster", true, false}, {"a caster, the water on", true, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->WaterEffect[0] = row.water;
    Light(0, CVector{0, 0, 10}, 10);
    const int held = World(CVector{0, 0, 0}, 4);  // holds the camera
    const int zone = World(CVector{0, -30, 10}, 1);
    const int water = World(CVector{0, -40, 10}, 1);
    q->World[water]->Status = 2;
    q->World[water]->nPlanes = 1;
    const int other = World(CVector{0, -50, 10}, 1);
    q->World[other]->Mark = 1;  // a mark of before is cleared
    if (row.caster) {
      Added(CVector{0, 0, 12}, 1, zone);
      Added(CVector{0, 0, 14}, 1, water);
    }
    q->stencilClean = 0;
    api->LoadViewMatrix(camera);
    Start();
    EXPECT_EQ(Map(CVector{0, -1, 0}), row.caster ? 1 : 0);
    EXPECT_EQ(q->World[held]->Mark, 1);
    EXPECT_EQ(q->World[other]->Mark, 0);
    EXPECT_EQ(DepthDraws(q->WorldVB[held]), row.caster ? 1 : 0);
    EXPECT_EQ(DepthDraws(q->WorldVB[zone]), row.caster ? 1 : 0);
    EXPECT_EQ(DepthDraws(q->WorldVB[water]), row.caster && !row.water ? 1 : 0);
    EXPECT_EQ(DepthDraws(q->WorldVB[other]), 0);
    EXPECT_EQ(q->shadowSurfaceClear[0], row.caster ? 1 : 0);
    EXPECT_EQ(StencilClears(), row.caster ? 1 : 0);
    EXPECT_EQ(q->stencilClean, row.caster ? 1 : 0);
    EXPECT_EQ(Targets(), (std::vector<int>{50055, kWindow}));
    EXPECT_EQ(Values(api->view), Values(camera));
    if (row.caster) {
      EXPECT_EQ(gStates.back(), (State{11, 0}));  // after the receivers' marks
    }
  }
}

// A secondary scene's added object casts at its placed matrix when in the light's
// reach, marking this scene's world object of its zone; the frame's containers
// come back afterwards.
TEST_F(ScriptShadows, SecondaryScenesAddedCasters) {
  Light(0, CVector{0, 0, 10}, 10);
  const int zone = World(CVector{0, -30, 10}, 1);
  QEL* s = Secondary();
  CObject3D* o = PlacedCube("placed", CVector{0, 0, 0}, 1);
  s->Added[0] = o;
  s->nbAdded = 1;
  s->AddedVisible[0] = 1;
  s->AddedVB[0] = api->CreateMultiGroupFrom(o, 0x8D);
  ASSERT_TRUE(s->AddedVB[0]);
  slots.back()->addedZones[0] = static_cast<short>(zone);
  slots.back()->addedVisible[0] = 1;
  CTextureAPIContainer own;
  slots.back()->textures = &own;
  CTextureAPIContainer* frame = api->textureContainer;
  for (float z : {12.0f, 30.0f}) {
    SCOPED_TRACE(z);
    CMatrix placed;
    placed.Id();
    placed.Translation(0, 0, z);
    slots.back()->SetPlacedAddedMatrix(0, placed);
    q->World[zone]->Mark = 0;
    Start();
    const bool casts = z < 20;
    EXPECT_EQ(Map(CVector{0, -1, 0}), casts ? 1 : 0);
    EXPECT_EQ(DepthDraws(s->AddedVB[0]), casts ? 1 : 0);
    EXPECT_EQ(q->World[zone]->Mark, 1);
    EXPECT_EQ(api->textureContainer, frame);
  }
}

// A light that the table does not hold draws nothing.
TEST_F(ScriptShadows, AMapOfALightOutsideTheTable) {
  Light(0, CVector{0, 0, 10}, 10);
  Added(CVector{0, 0, 12}, 1);
  for (int light : {1024, -1, -666}) {
    SCOPED_TRACE(light);
    CVector down = {0, -1, 0};
    Start();
    EXPECT_EQ(q->SingleShadowMappingGeneric(camera, light, down, kWindow, 0), 0);
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(MapClears(), 0);
  }
}

// ---------------------------------------------------------------------------
// The passes.

const std::vector<State> kEntry = {{4, 1}, {4, 5}, {1, 1}, {14, 0}, {9, 20}, {1, 1}, {1, 259}};
const std::vector<State> kEndPlain = {{4, 1}, {4, 5}, {1, 1}, {9, 20}};
const std::vector<State> kEndStencil = {{4, 1}, {4, 5}, {1, 1}, {9, 21}, {12, 25}};

// The point pass runs for a light of the table and for the one just past its
// count, which is counted while the pass runs (every state it gives sees the count
// raised); another light has no entry: nothing is drawn and the result is 0. The
// count is the same afterwards.
TEST_F(ScriptShadows, APointLightAndTheTable) {
  q->dynamicShadowsMethod = 2;
  const int caster = Added(CVector{0, 0, 12}, 1);  // 2 from the light
  const struct {
    int count, light;
    bool runs;
    int counted;
  } rows[] = {{2, 1, true, 2}, {2, 2, true, 3}, {2, 3, false, 0}, {1024, 1024, false, 0}, {2, -1, false, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.count) + ", light " + std::to_string(row.light));
    for (CLight3D& l : api->lights) l = CLight3D{};
    if (row.light >= 0 && row.light < RENDER_LIGHTS) api->SetLightPoint(row.light, CVector{0, 0, 10}, 1, 1, 1, 1, 10);
    api->lightCount = row.count;
    Start();
    EXPECT_EQ(q->DrawDynamicLightShadowing(row.light, true, 0), row.runs ? 1 : 0);
    EXPECT_EQ(api->lightCount, row.count);
    if (!row.runs) {
      EXPECT_TRUE(gStates.empty());
      EXPECT_TRUE(Targets().empty());
      EXPECT_TRUE(SeenDraws().empty());
      continue;
    }
    EXPECT_EQ(Targets(), (std::vector<int>{50055, 50056, 50057, 50058, kWindow}));
    EXPECT_FALSE(DrawsOf(q->AddedVB[caster]).empty());
    ASSERT_FALSE(gStates.empty());
    for (const State& st : gStates) EXPECT_EQ(st.lightCount, row.counted) << st;
  }
}

// The directional pass writes its light past the table's count, at LIGHTDIST back
// from the target along the direction, with range 1000 and no attenuation; the
// entry stays written, the count does not move. With the table full there is no
// entry: nothing is drawn and the result is 0.
TEST_F(ScriptShadows, TheDirectionalLightsEntry) {
  q->dynamicShadowsMethod = 2;
  const int caster = Added(CVector{-48, 64, 10}, 1);  // between the light and the target
  for (int count : {3, 1024}) {
    SCOPED_TRACE(count);
    api->lightCount = count;
    api->lights[count - 1].range = 5;
    Start();
    const int drawn = count < 1024 ? 1 : 0;
    EXPECT_EQ(q->DrawDynamicLightShadowingOne(CVector{0.6f, -0.8f, 0}, CVector{0.25f, 0.5f, 0.75f}, true, 0), drawn);
    EXPECT_EQ(DepthDraws(q->AddedVB[caster]), drawn);
    EXPECT_EQ(api->lightCount, count);
    EXPECT_EQ(api->lights[count - 1].range, 5.0f);
    if (!drawn) {
      EXPECT_TRUE(gStates.empty());
      EXPECT_TRUE(Targets().empty());
      continue;
    }
    const CLight3D& l = api->lights[count];
    ExpectPoint(l.pos, -96, 128, 10);
    ExpectPoint(l.color, 0.25f, 0.5f, 0.75f);
    EXPECT_EQ(l.attenuation, 0.0f);
    EXPECT_EQ(l.range, 1000.0f);
    EXPECT_EQ(Head(kEntry.size()), kEntry);
  }
}

// Without shadows, under every method: no map, no volume, no stencil clear, the
// result 0 and normal drawing; the added objects that would cast within their
// radius plus 4 or 6 units of the light are marked, every other mark cleared, then
// every added object nearer than half of the range plus its radius is marked.
TEST_F(ScriptShadows, WithoutShadowsTheReceiversAreMarked) {
  enum Change { NONE, HIDDEN, UNSEEN, UNLIT, NO_SHADOW, NO_CAST_TAG };
  const struct {
    const char* name;
    float distance, radius;
    Change change;
    bool marked;
  } rows[] = {
      {"5 away, radius 0", 5, 0, NONE, true},
      {"8 away, radius 5", 8, 5, NONE, true},
      {"8 away, radius 3", 8, 3, NONE, false},
      {"4 away, radius 1, hidden: half the range", 4, 1, HIDDEN, true},
      {"5 away, not visible", 5, 0, UNSEEN, false},
      {"5 away, not lit", 5, 0, UNLIT, false},
      {"5 away, without shadow", 5, 0, NO_SHADOW, false},
      {"5 away, tagged not to cast", 5, 0, NO_CAST_TAG, false},
      {"50 away, marked before", 50, 0, NONE, false},
  };
  for (int method = 0; method <= 3; ++method) {
    SCOPED_TRACE(method);
    EmptyScene(q);
    q->Renderer = api;
    q->dynamicShadowsMethod = method;
    Light(0, CVector{0, 0, 10}, 10);
    for (const auto& row : rows) {
      CObject3D* o = q->Added[Added(CVector{row.distance, 0, 10}, row.radius)];
      o->Mark = 1;
      if (row.change == HIDDEN) q->AddedVisible[q->nbAdded - 1] = 0;
      if (row.change == UNSEEN) o->Status5 = 0;
      if (row.change == UNLIT) o->Lit = 0;
      if (row.change == NO_SHADOW) o->Lights[0].Shadow = 0;
      if (row.change == NO_CAST_TAG) o->Status2 |= 8;
    }
    q->stencilClean = 0;
    Start();
    EXPECT_EQ(q->DrawDynamicLightShadowing(0, false, 0), 0);
    for (size_t k = 0; k < sizeof rows / sizeof rows[0]; ++k)
      EXPECT_EQ(q->Added[k]->Mark, rows[k].marked ? 1 : 0) << rows[k].name;
    EXPECT_TRUE(SeenDraws().empty());
    EXPECT_TRUE(Targets().empty());
    EXPECT_EQ(StencilClears() + MapClears(), 0);
    EXPECT_EQ(q->stencilClean, 0);
    EXPECT_EQ(Head(kEntry.size()), kEntry);
    EXPECT_EQ(Tail(kEndPlain.size()), kEndPlain);
    EXPECT_EQ(Values(api->view), Values(camera));
  }
}

// The directional light has range 1000: without shadows every added object within
// (1000 + radius) / 2 of its place is marked.
TEST_F(ScriptShadows, WithoutShadowsTheDirectionalLightsReceivers) {
  // The light at (0, 160, 10), straight above the target.
  const int near = Added(CVector{0, -330, 10}, 20), far = Added(CVector{0, -360, 10}, 20);
  q->AddedVisible[near] = q->AddedVisible[far] = 0;
  EXPECT_EQ(q->DrawDynamicLightShadowingOne(CVector{0, -1, 0}, CVector{1, 1, 1}, false, 0), 0);
  EXPECT_EQ(q->Added[near]->Mark, 1);  // 490 < 510
  EXPECT_EQ(q->Added[far]->Mark, 0);   // 520
  EXPECT_TRUE(Targets().empty());
  // The depth bias goes back to 0 before the end's culling and drawing mode.
  std::vector<State> end = {{11, 0}};
  end.insert(end.end(), kEndPlain.begin(), kEndPlain.end());
  EXPECT_EQ(Tail(end.size()), end);
}

// Method 0: the stencil is cleared whatever it held and whether or not a volume is
// drawn, so the volumes find it clean and do not clear it again; every added object
// may cast whatever object the scene's volumes were kept to; the volumes are drawn
// from the pass's light (the directional one's entry past the count, counted while
// they are drawn) under depth bias -1, and the bias is off right after them; a drawn
// volume shadows the pass and leaves the stencil test for the script's draws.
TEST_F(ScriptShadows, VolumesUnderMethodZero) {
  Light(0, CVector{0, 0, 10}, 10);
  // Object 0 of the scene; 2 from the point light, 148 from the directional one.
  const int n = VolumeCaster(CVector{0, 0, 12}, 1);
  const CVector out = {0, 0, 2000};  // out of both lights' reach
  q->shadowVolumeAddedOnly = 5;
  for (bool directional : {false, true}) {
    for (bool drawn : {false, true}) {
      for (int clean : {0, 1}) {
        SCOPED_TRACE(std::string(directional ? "directional" : "point") + (drawn ? ", drawn" : "") +
                     ", stencil clean " + std::to_string(clean));
        q->Added[n]->M.Id();
        q->Added[n]->M.Translation(drawn ? CVector{0, 0, 12} : out);
        q->AddedEdgesVB[n]->light_index = -1;
        q->stencilClean = clean;
        Start();
        const int result = directional ? q->DrawDynamicLightShadowingOne(CVector{0, -1, 0}, CVector{1, 1, 1}, true, 0)
                                       : q->DrawDynamicLightShadowing(0, true, 0);
        EXPECT_EQ(result, drawn ? 1 : 0);
        EXPECT_EQ(StencilClears(), 1);
        const std::vector<SeenDraw> volumes = DrawsOf(q->AddedEdgesVB[n]);
        ASSERT_EQ(volumes.size(), drawn ? 1u : 0u);
        if (drawn) {
          EXPECT_EQ(q->AddedEdgesVB[n]->light_index, directional ? 1 : 0);
        }
        // The volumes' stage from its depth bias -1 (then depth test and write,
        // counter-clockwise culling) to the next bias, 0, after which nothing is drawn.
        size_t from = 0;
        while (from < gStates.size() && gStates[from].kind != 11) ++from;
        ASSERT_LT(from + 2, gStates.size());
        EXPECT_EQ(gStates[from], (State{11, -1}));
        EXPECT_EQ(gStates[from + 1], (State{1, 1}));
        EXPECT_EQ(gStates[from + 2], (State{4, 5}));
        size_t to = from + 1;
        while (to < gStates.size() && gStates[to].kind != 11) ++to;
        ASSERT_LT(to, gStates.size());
        EXPECT_EQ(gStates[to], (State{11, 0}));
        for (size_t k = from; k <= to; ++k) EXPECT_EQ(gStates[k].lightCount, directional ? 2 : 1) << gStates[k];
        for (const SeenDraw& d : SeenDraws()) {
          EXPECT_GT(LogIndex(d), gStates[from].at);
          EXPECT_LT(LogIndex(d), gStates[to].at);
        }
        EXPECT_EQ(q->shadowVolumeAddedOnly, 5);
        EXPECT_EQ(api->lightCount, 1);
        EXPECT_EQ(q->stencilClean, drawn ? 0 : 1);
        EXPECT_TRUE(Targets().empty());
        const std::vector<State>& end = drawn ? kEndStencil : kEndPlain;
        EXPECT_EQ(Tail(end.size()), end);
      }
    }
  }
}

// The pass draws its volumes by the script's rules: this scene's added objects
// within 4 past their radius or the light's range (not the range past the radius),
// bone trees left out in a room that is not visible, whether it was lit or not.
TEST_F(ScriptShadows, TheVolumesReachAndRooms) {
  const struct {
    const char* name;
    float distance, radius;
    bool tree;
    int roomVisible, roomLit;  // -1: no room
    bool drawn;
  } rows[] = {
      {"5 away, radius 2", 5, 2, false, -1, -1, true},
      {"11 away, radius 2", 11, 2, false, -1, -1, false},
      {"a tree in a room visible, not lit", 3, 0, true, 1, 0, true},
      {"a tree in a room lit, not visible", 3, 0, true, 0, 1, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EmptyScene(q);
    q->Renderer = api;
    q->dynamicShadowsMethod = 0;
    const CVector light = {0, 0, 10};
    Light(0, light, 2);
    const CVector at = light + CVector{row.distance, 0, 0};
    int room = -1;
    if (row.roomVisible >= 0) {
      room = World(CVector{0, -30, 10}, 1);
      q->World[room]->Status5 = row.roomVisible;
      q->World[room]->Lit = row.roomLit;
    }
    const int n = row.tree ? Tree(at, room) : VolumeCaster(at, row.radius);
    api->world.Id();
    Start();
    const int shadowed = q->DrawDynamicLightShadowing(0, true, 0);
    if (row.tree) {
      // A tree's volume is drawn at its place and does not shadow the pass.
      EXPECT_EQ(shadowed, 0);
      EXPECT_EQ(api->world.m[12], row.drawn ? at.x : 0.0f);
      continue;
    }
    EXPECT_EQ(shadowed, row.drawn ? 1 : 0);
    EXPECT_EQ(DrawsOf(q->AddedEdgesVB[n]).size(), row.drawn ? 1u : 0u);
  }
}

// Methods 1, 2 and 3: the four parts in order into the surfaces of the quality
// (2: from 50047), each cleared first and drawn through the light's view along its
// direction at the four maps' angle, or at the probe's under methods 2 and 3 with
// a probe; a caster goes only into the part that looks at it, the visible world
// objects after it; the camera's view is the one the parts were given, and the
// entry target is current again afterwards; the four-part receivers current (and
// so they stay). Method 1 marks the receivers with them (clearing the dirty
// stencil) only when a part drew; methods 2 and 3 bind the four maps, or the
// probe's copy alone.
TEST_F(ScriptShadows, FourMaps) {
  const CVector P = {0, 0, 10};
  Light(0, P, 10);
  q->shadowMapSizeFourty = 64;
  q->shadowMapSizeOne = 256;
  CVertexBuffer* size = SizeShader();
  const int probeTexture = SecondaryTextureFromSurface(kProbe);
  // 5 from the light along part 2's direction: in part 2's view alone. Above the
  // light, a receiver tagged not to cast.
  const int caster = Added(P + QEL::FourtyDirection(2) * 5.0f, 1);
  const int receiver = Added(P + CVector{0, 3, 0}, 1);
  q->Added[receiver]->Status2 = 8;
  names[q->AddedVB[receiver]] = "receiver";
  World(CVector{0, -30, 10}, 1);
  for (CVertexBuffer* quad : q->PolarTetraBuffers) names[quad] = "quad";
  CMatrix parts[4], probeParts[4];
  for (int p = 0; p < 4; ++p) {
    parts[p] = PartViewProjection(P, p, ANGLE_FOURTY, 1);
    probeParts[p] = PartViewProjection(P, p, PROBE_VALUE_FOV, PROBE_VALUE_ASPECT);
  }
  const struct {
    int method, probe;
    bool drew;
  } rows[] = {{1, 0, false}, {1, 0, true}, {1, kProbe, true}, {2, 0, false},
              {2, 0, true},  {3, 0, true}, {2, kProbe, true}, {3, kProbe, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.method) + ", probe " + std::to_string(row.probe) + (row.drew ? ", drew" : ""));
    q->dynamicShadowsMethod = row.method;
    q->fourtyProbeTarget = row.probe;
    q->Added[caster]->Status2 = row.drew ? 0 : 8;
    // Method 1's marks clear a dirty stencil; the others leave a clean one clean
    // unless shadowed.
    q->stencilClean = row.method == 1 ? 0 : 1;
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING1];
    size->setVector("SIZE", CVector{0, 0, 0});
    for (int st = 0; st < 4; ++st) api->SetTexture(st, RENDER_NO_TEXTURE);
    for (CMatrix& m : q->shadowRefMatrices) m.Id();
    Start();
    EXPECT_EQ(q->DrawDynamicLightShadowing(0, true, 2), row.drew ? 1 : 0);
    const bool probe = row.probe && row.method >= 2;
    std::vector<std::string> device;
    for (int p = 0; p < 4; ++p) {
      device.insert(device.end(), {"T" + std::to_string(50047 + p), "clear"});
      if (row.drew && p == 2) device.insert(device.end(), {"added SHADOWZBUFFER", "world SHADOWZBUFFER"});
    }
    if (probe) device.insert(device.end(), {"T50060", "quad POLAR", "quad POLAR", "quad POLAR", "quad POLAR"});
    device.push_back("T13");
    // Every receiver in the light's range is marked, whichever part sees it.
    if (row.method == 1 && row.drew)
      device.insert(device.end(), {"stencil clear", "added SHADOWMAPPING4", "receiver SHADOWMAPPING4"});
    EXPECT_EQ(Device(), device);
    for (int p = 0; p < 4; ++p) {
      SCOPED_TRACE(p);
      const CMatrix& want = probe ? probeParts[p] : parts[p];
      for (int k = 0; k < 16; ++k) EXPECT_NEAR(q->shadowRefMatrices[p].m[k], want.m[k], 1e-4f) << k;
    }
    EXPECT_EQ(Values(q->shadowCameraView), Values(camera));
    EXPECT_EQ(q->fourtyFov, ANGLE_FOURTY);
    EXPECT_EQ(q->fourtyAspect, 1.0f);
    EXPECT_EQ(q->currentShadowMapEffect(), q->SceneEffects[FX_SHADOWMAPPING4]);
    EXPECT_EQ(q->currentShadowMapTreeEffect(), q->SceneEffects[FX_SHADOWMAPPING4_TREE]);
    EXPECT_EQ(q->stencilClean, row.drew || row.method == 1 ? 0 : 1);
    EXPECT_EQ(Values(api->view), Values(camera));
    if (row.method == 1) {
      // The receivers' marks (clearing the dirty stencil first) read the maps.
      EXPECT_EQ(api->textures[1], row.drew ? -11 : RENDER_NO_TEXTURE);
      const std::vector<State>& end = row.drew ? kEndStencil : kEndPlain;
      EXPECT_EQ(Tail(end.size()), end);
      continue;
    }
    const std::vector<int> stages(api->textures, api->textures + 4);
    const std::vector<int> bound = probe ? std::vector<int>{probeTexture, RENDER_NO_TEXTURE, RENDER_NO_TEXTURE,
                                                            RENDER_NO_TEXTURE}
                                         : std::vector<int>{-10, -11, -12, -13};
    EXPECT_EQ(stages, bound);
    EXPECT_EQ(Tail(kEndPlain.size()), kEndPlain);
    // A shadowed pass hands the four-part maps' size to the script's shaders.
    EXPECT_EQ(VectorOf(size, "SIZE"), row.drew ? (std::vector<float>{64, 1 / 64.f, 0, 0})
                                               : (std::vector<float>{0, 0, 0, 0}));
  }
}

// Methods 1, 2 and 3 with a directional light: one map on the set of the quality,
// the single map's receivers current, its receivers marked in a cleared stencil;
// method 1 leaves the stencil test, methods 2 and 3 the map on stage 0 and its size
// on the script's shaders. Without a caster the stencil is left as it was.
TEST_F(ScriptShadows, OneMap) {
  q->shadowMapSizeFourty = 64;
  CVertexBuffer* size = SizeShader();
  const struct {
    int method, quality;
    bool caster;
    int surface, texture;
  } rows[] = {{1, 0, true, 50055, -18}, {1, 1, false, 50051, -14}, {2, 1, true, 50051, -14},
              {3, 2, true, 50047, -10}, {2, 0, false, 50055, -18}};
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.method) + ", quality " + std::to_string(row.quality) +
                 (row.caster ? ", a caster" : ""));
    EmptyScene(q);
    q->Renderer = api;
    q->ScriptShaders[0] = size;  // the clean-up let it go
    q->dynamicShadowsMethod = row.method;
    q->currentShadowMapEffect() = q->SceneEffects[FX_SHADOWMAPPING4];
    // Under the light, straight above the target.
    const int n = Added(CVector{0, 0, 12}, 1);
    q->Added[n]->Lights[0].Shadow = row.caster;
    q->stencilClean = 1;
    size->setVector("SIZE", CVector{0, 0, 0});
    api->SetTexture(0, RENDER_NO_TEXTURE);
    Start();
    EXPECT_EQ(q->DrawDynamicLightShadowingOne(CVector{0, -1, 0}, CVector{1, 1, 1}, true, row.quality),
              row.caster ? 1 : 0);
    EXPECT_EQ(Targets(), (std::vector<int>{row.surface, kWindow}));
    EXPECT_EQ(DepthDraws(q->AddedVB[n]), row.caster ? 1 : 0);
    EXPECT_EQ(StencilClears(), row.caster ? 1 : 0);
    EXPECT_EQ(q->currentShadowMapEffect(), q->SceneEffects[FX_SHADOWMAPPING1]);
    EXPECT_EQ(q->stencilClean, row.caster ? 0 : 1);
    EXPECT_EQ(api->lightCount, 0);
    EXPECT_EQ(Values(api->view), Values(camera));
    std::vector<State> end = {{11, 0}};
    const std::vector<State>& tail = row.caster && row.method == 1 ? kEndStencil : kEndPlain;
    end.insert(end.end(), tail.begin(), tail.end());
    EXPECT_EQ(Tail(end.size()), end);
    if (row.method == 1) continue;
    EXPECT_EQ(api->textures[0], row.texture);
    const int one = q->shadowMapSizeOne;
    EXPECT_EQ(VectorOf(size, "SIZE"), row.caster ? (std::vector<float>{(float)one, 1.0f / (float)one, 0, 0})
                                                 : (std::vector<float>{0, 0, 0, 0}));
  }
}

// The daylight request: the depth scale (0.015 / LIGHTDIST, 2048 y, 0.015 / LIGHTDIST
// / 256) stored and current while the map is drawn, the caller's y back afterwards;
// the daylight's direction and colour make the directional light. The pass itself
// leaves the stored scale alone.
TEST_F(ScriptShadows, TheDaylightsDepthScale) {
  VECTOR_MULTI = CVector{0.5f, 3, 0.25f};
  q->dynamicShadowsMethod = 2;
  q->DayLightVector = CVector{0.6f, -0.8f, 0};
  q->DayLightColor.Init(0.25f, 0.5f, 0.75f);
  Added(CVector{-48, 64, 10}, 1);  // between the light and the target
  const float x = 0.015f / LIGHTDIST, z = 0.015f / LIGHTDIST / 256;
  EXPECT_EQ(q->DrawRenderShadowsBuiltIn(-1, 1, 0), 1);
  EXPECT_FLOAT_EQ(q->savedMultiplier.x, x);
  EXPECT_FLOAT_EQ(q->savedMultiplier.y, 6144);
  EXPECT_FLOAT_EQ(q->savedMultiplier.z, z);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.x, x);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.y, 3);
  EXPECT_FLOAT_EQ(VECTOR_MULTI.z, z);
  const std::vector<float> multi = VectorOf(q->SceneEffects[FX_SHADOWZBUFFER], "MULTI");
  ASSERT_EQ(multi.size(), 4u);
  EXPECT_FLOAT_EQ(multi[0], x);
  EXPECT_FLOAT_EQ(multi[1], 6144);
  EXPECT_FLOAT_EQ(multi[2], z);
  ExpectPoint(api->lights[0].pos, -96, 128, 10);
  ExpectPoint(api->lights[0].color, 0.25f, 0.5f, 0.75f);
  EXPECT_EQ(api->lightCount, 0);

  q->savedMultiplier = CVector{1, 2, 3};
  q->DrawDynamicLightShadowingOne(q->DayLightVector, CVector{1, 1, 1}, true, 0);
  ExpectPoint(q->savedMultiplier, 1, 2, 3);
}

// A light out of sight (its range from the camera or more away and its half-range
// box out of view) is not drawn: -1 for a point light given by place, 0 for a
// light of the table or outside it; in sight, the pass runs (its four maps drawn,
// each light's caster in them) and the count stays.
TEST_F(ScriptShadows, RequestsOfLightsOutOfSight) {
  q->dynamicShadowsMethod = 2;
  const CVector behind = {0, 0, -500}, ahead = {0, 0, 20};
  // A caster within reach of each light in sight, and of none other.
  const int nearAhead = Added(CVector{0, 0, 22}, 1), nearBack = Added(CVector{0, 0, 3}, 1);
  auto maps = [] {
    int n = 0;
    for (int t : Targets()) n += t >= 50055 && t <= 50058;
    return n;
  };
  EXPECT_EQ(q->DrawRenderShadows(behind, CVector{1, 1, 1}, 1, 10, 1, 0, 0), -1);
  EXPECT_EQ(api->lights[0].range, 0.0f);  // nothing written
  EXPECT_EQ(maps(), 0);
  Start();
  EXPECT_EQ(q->DrawRenderShadows(ahead, CVector{1, 1, 1}, 1, 10, 1, 0, 0), 1);
  EXPECT_EQ(api->lights[0].range, 10.0f);
  EXPECT_EQ(api->lightCount, 0);
  EXPECT_EQ(maps(), 4);
  EXPECT_FALSE(DrawsOf(q->AddedVB[nearAhead]).empty());
  EXPECT_TRUE(DrawsOf(q->AddedVB[nearBack]).empty());
  // Nearer than its range to the camera: in sight even behind it.
  Start();
  EXPECT_EQ(q->DrawRenderShadows(CVector{0, 0, -5}, CVector{1, 1, 1}, 1, 10, 1, 0, 0), 1);
  EXPECT_EQ(maps(), 4);
  EXPECT_TRUE(DrawsOf(q->AddedVB[nearAhead]).empty());
  EXPECT_FALSE(DrawsOf(q->AddedVB[nearBack]).empty());

  Light(0, behind, 10);
  Light(1, ahead, 10);
  Start();
  EXPECT_EQ(q->DrawRenderShadowsBuiltIn(0, 1, 0), 0);
  EXPECT_EQ(maps(), 0);
  EXPECT_EQ(q->DrawRenderShadowsBuiltIn(1, 1, 0), 1);
  EXPECT_EQ(maps(), 4);
  EXPECT_EQ(q->DrawRenderShadowsBuiltIn(2, 1, 0), 0);
  EXPECT_EQ(maps(), 4);
  EXPECT_EQ(api->lightCount, 2);
}

}  // namespace
