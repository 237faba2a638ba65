// Reflections into texture slots, shots of one mesh and the faces of a point's
// cube on the recording device: the off-screen view each draws (target, states,
// focal distance, camera and view), what lands in the slots and files, the
// refusals, and the view that every operation puts back.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "render/api.h"
#include "render/textureslot.h"
#include "render/vertexbuffer.h"
#include "scene/probes.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/scenehooks.h"
#include "scene_fixture.h"

namespace {

constexpr int kWindow = 13;
constexpr int kShot = 50043;  // surface 6 as a render target
constexpr int kShotW = 32, kShotH = 16;

// (kind, value) of every SetParams since the log was emptied.
std::vector<std::pair<int, int>> params;
void ObserveParams(int kind, int value) { params.push_back({kind, value}); }

// The view-space point of p under a view matrix (z along the look direction).
CVector InView(const CMatrix& m, const CVector& p) {
  CVector4 v;
  v.Init(p);
  const CVector4 r = v * m;
  return CVector{r.x, r.y, r.z};
}

void ExpectNear(const CVector& a, const CVector& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

bool SameMatrix(const CMatrix& a, const CMatrix& b) { return memcmp(a.m, b.m, sizeof a.m) == 0; }

// What the script function saw while the view was drawn.
struct DrawSeen {
  int calls = 0;
  unsigned char tagprobe = 0;
  CVector camera, target, sceneCamera, sceneTarget;
  float roll = -1, focal = 0, displayScale = 0;
  int projSize[2] = {0, 0};
  int surface = 0;
  CMatrix view, mview;
};
DrawSeen seen;
C3DAPIBASE* drawing = nullptr;
void RecordDraw(void*) {
  ++seen.calls;
  seen.tagprobe = tagprobe;
  seen.camera = ::Camera;
  seen.target = ::Target;
  seen.sceneCamera = ActualScene->Camera;
  seen.sceneTarget = ActualScene->Target;
  seen.roll = ROLL;
  seen.focal = drawing->focal;
  seen.displayScale = drawing->displayScale;
  seen.projSize[0] = drawing->projSize[0];
  seen.projSize[1] = drawing->projSize[1];
  seen.surface = drawing->getState(74);
  seen.view = drawing->view;
  seen.mview = MVIEW;
}
int functionToken;  // stands for a compiled script function

// The editor's input as the shot reads it.
int heldKey = -1;
int KeyHeld(int key) { return key == heldKey; }
int ViewHeight600() { return 600; }

// Width and height in a PNG file's header (bytes 16 to 23, big-endian), after
// checking the eight-byte signature and the IHDR tag; false when it is not one.
bool PngSize(const std::string& path, int* w, int* h) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char b[24];
  const size_t n = fread(b, 1, sizeof b, f);
  fclose(f);
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (n != sizeof b || memcmp(b, kSignature, 8) != 0 || memcmp(b + 12, "IHDR", 4) != 0) return false;
  *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

class ProbeViewsTest : public RenderedSceneTest {
 protected:
  QEL* actual = nullptr;
  std::string folder;
  char savedPath[VELMORA_PATH_SIZE];

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetParams(9, kWindow);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 30;
    api->SetProjection(64, 48);
    api->setupRenderTexture(5, kShotW, kShotH);  // 50043
    api->setupRenderTexture(2, 64, 48);          // 50040, another drawing surface
    actual = ActualScene;
    ActualScene = q;
    drawing = api;
    seen = DrawSeen();
    SceneRunFunctionHook = RecordDraw;
    memcpy(savedPath, ExecutablePath, sizeof savedPath);
    char pattern[] = "/tmp/probeviewsXXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    folder = pattern;
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", folder.c_str());
    ::Camera = CVector{1, 2, 3};
    ::Target = CVector{4, 5, 6};
    ROLL = 12;
    MVIEW.View(::Camera, ::Target - ::Camera, 0);
    api->LoadViewMatrix(MVIEW);
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
    params.clear();
    api->paramsObserver = ObserveParams;
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    // The shot effects belong to this test's interface.
    DELETEVERTEXBUFFER(vbshot1);
    DELETEVERTEXBUFFER(vbshot);
    vbshot1 = vbshot = nullptr;
    SceneRunFunctionHook = nullptr;
    ProbeKeyHeldHook = nullptr;
    ProbeViewHeightHook = nullptr;
    CreateNewTextureProbeHook = nullptr;
    heldKey = -1;
    TOGGLE_ADDED = 0;
    tagprobe = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) q->EraseTexture(s);
    unlink((folder + "/probe_relfection.png").c_str());
    rmdir(folder.c_str());
    memcpy(ExecutablePath, savedPath, sizeof savedPath);
    ActualScene = actual;
    RenderedSceneTest::TearDown();
  }

  std::string PngPath() const { return folder + "/probe_relfection.png"; }

  // Slot s holding w x h pixels of one value.
  void Fill(int s, int w, int h, unsigned char value) {
    std::vector<char> p((size_t)w * h * 4, (char)value);
    q->InitTexture(s, p.data(), w, h);
    q->TextureUpdates[s].TextureChanged = 0;
  }

  // The draws since the log was emptied whose effect is e.
  std::vector<SeenDraw> DrawsWith(const CVertexBuffer* e) {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.effect == e) out.push_back(d);
    return out;
  }
};

// ---------------------------------------------------------------------------
// Faces of a point's cube.

TEST(ProbeViewsFaces, OrientationTextChoosesTheFace) {
  const struct {
    const char* text;
    int face;
  } rows[] = {
      {"-y", 5}, {"Z+", 0}, {"+X", 2}, {"-z", 1}, {"+z", 0}, {"-X", 3}, {"+y", 4}, {"-Y", 5},
      {"+x", 2}, {"-x", 3}, {"+Y", 4}, {"+Z", 0}, {"-Z", 1},
      {"", 0},   {"+", 0},  {"-", 0},  {"-w", 0}, {"x-", 0}, {"*Y", 0}, {nullptr, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(ProbeOrientationFace(r.text), r.face) << (r.text ? r.text : "null");
}

TEST(ProbeViewsFaces, ParamsGiveTheFaceViewCellAndMirrors) {
  // Direction, cross cell and mirrors of faces 0 to 5 as the face table lists them.
  const struct {
    CVector direction;
    int cellX, cellY, mirrorX, mirrorY;
  } faces[6] = {
      {{0, 0, 1}, 1, 1, 0, 0},  {{0, 0, -1}, 1, 3, 1, 1}, {{1, 0, 0}, 2, 1, 0, 0},
      {{-1, 0, 0}, 0, 1, 0, 0}, {{0, 1, 0}, 1, 2, 0, 0},  {{0, -1, 0}, 1, 0, 0, 0},
  };
  const CVector p{3, -2, 7};
  for (int face = -1; face <= 7; ++face) {
    const int k = face >= 0 && face < 6 ? face : 0;  // outside the table: face 0
    CMatrix view;
    int cx = -1, cy = -1, mx = -1, my = -1;
    CVector camera, target;
    ProbeParams(p, &view, face, &cx, &cy, &mx, &my, &camera, &target);
    SCOPED_TRACE("face " + std::to_string(face));
    EXPECT_EQ(cx, faces[k].cellX);
    EXPECT_EQ(cy, faces[k].cellY);
    EXPECT_EQ(mx, faces[k].mirrorX);
    EXPECT_EQ(my, faces[k].mirrorY);
    ExpectNear(camera, p, 0, "camera");
    ExpectNear(target, p + faces[k].direction, 0, "target");
    // The view looks from p along the direction: p is the origin and a point two
    // ahead lies on the view axis at depth 2.
    ExpectNear(InView(view, p), CVector{0, 0, 0}, 1e-5f, "eye");
    ExpectNear(InView(view, p + faces[k].direction * 2.0f), CVector{0, 0, 2}, 1e-5f, "ahead");
  }
  ProbeParams(p, nullptr, 2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);  // no outputs: nothing to write
}

// ---------------------------------------------------------------------------
// Reflections.

// A new slot with the save flag: the view from p along N on surface 6 with a
// 90-degree field (D = h / 2), tagprobe set only while it is drawn, the slot
// that was free returned with the read-back pixels made opaque, and the PNG
// written into ExecutablePath.
TEST_F(ProbeViewsTest, ReflectionIntoNewSlotDrawsTheViewAndSaves) {
  Fill(0, 4, 4, 9);
  Fill(1, 4, 4, 9);
  const CVector p{2, 1, -3}, N{0, 0, 3};
  const int slot = CreateNewTextureReflection(-1, p, N, &functionToken, 1);
  EXPECT_EQ(slot, 2);

  ASSERT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.tagprobe, 1);
  EXPECT_EQ(tagprobe, 0);
  EXPECT_EQ(seen.surface, kShot);
  EXPECT_EQ(seen.focal, 8.0f);  // 16 / 2
  EXPECT_EQ(seen.projSize[0], kShotW);
  EXPECT_EQ(seen.projSize[1], kShotH);
  EXPECT_EQ(seen.displayScale, 1.0f);
  EXPECT_EQ(seen.roll, 0.0f);
  ExpectNear(seen.camera, p, 0, "Camera");
  ExpectNear(seen.target, p + N, 0, "Target");
  ExpectNear(seen.sceneCamera, p, 0, "the scene's camera");
  ExpectNear(seen.sceneTarget, p + N, 0, "the scene's target");
  EXPECT_TRUE(SameMatrix(seen.view, seen.mview));
  ExpectNear(InView(seen.view, p + N), CVector{0, 0, 3}, 1e-5f, "view along N");

  // The view set-up before the draw: target, aspect, depth test, no blending.
  ASSERT_GE(params.size(), 4u);
  const std::vector<std::pair<int, int>> first(params.begin(), params.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{9, kShot}, {8, 37}, {1, 1}, {6, 0}}));

  const TextureSlot& t = q->Textures[2];
  ASSERT_TRUE(t.Present && t.Pixels);
  EXPECT_EQ(t.Width, kShotW);
  EXPECT_EQ(t.Height, kShotH);
  for (int i = 0; i < kShotW * kShotH; ++i) ASSERT_EQ(t.Pixels[4 * i + 3], 255) << "pixel " << i;
  EXPECT_EQ(q->TextureUpdates[2].TextureChanged, 1);

  int w = 0, h = 0;
  ASSERT_TRUE(PngSize(PngPath(), &w, &h));
  EXPECT_EQ(w, kShotW);
  EXPECT_EQ(h, kShotH);
}

// Without the save flag no file is written; without a function the scene is drawn.
TEST_F(ProbeViewsTest, ReflectionWithoutSaveWritesNoFile) {
  EXPECT_EQ(CreateNewTextureReflection(-1, CVector{0, 0, 0}, CVector{1, 0, 0}, nullptr, 0), 0);
  EXPECT_EQ(seen.calls, 0);
  EXPECT_TRUE(q->Textures[0].Present);
  EXPECT_NE(access(PngPath().c_str(), F_OK), 0);
}

// An existing slot keeps its size: the surface's 32 x 16 pixels are resampled
// to it, the slot is marked changed and nt is returned; no file is written.
TEST_F(ProbeViewsTest, ReflectionIntoExistingSlotIsResampledToItsSize) {
  Fill(3, 8, 4, 7);
  unsigned char* before = q->Textures[3].Pixels;
  EXPECT_EQ(CreateNewTextureReflection(3, CVector{0, 0, 0}, CVector{1, 0, 0}, &functionToken, 1), 3);
  EXPECT_EQ(seen.calls, 1);
  const TextureSlot& t = q->Textures[3];
  EXPECT_EQ(t.Width, 8);
  EXPECT_EQ(t.Height, 4);
  EXPECT_EQ(t.Pixels, before);  // written over, not replaced
  // The cleared surface, made opaque: every pixel of the slot changed from 7.
  for (int i = 0; i < 8 * 4; ++i) {
    ASSERT_EQ(t.Pixels[4 * i + 3], 255) << "pixel " << i;
    ASSERT_NE(t.Pixels[4 * i], 7) << "pixel " << i;
  }
  EXPECT_EQ(q->TextureUpdates[3].TextureChanged, 1);
  EXPECT_FALSE(q->Textures[0].Present);
  EXPECT_NE(access(PngPath().c_str(), F_OK), 0);
}

// Refused before anything is drawn: -1, no render state touched, no slot and no
// file written.
TEST_F(ProbeViewsTest, ReflectionRefusals) {
  enum Setup { kAllTaken, kAboveSlots, kFarAboveSlots, kEmptySlot, kSlotWithoutPixels, kNoSurfaceSize };
  const struct {
    Setup setup;
    int nt;
    const char* name;
  } rows[] = {
      {kAllTaken, -1, "every slot taken"},          {kAboveSlots, 448, "slot 448"},
      {kFarAboveSlots, 100000, "slot 100000"},      {kEmptySlot, 5, "an empty slot"},
      {kSlotWithoutPixels, 6, "a slot without pixels"}, {kNoSurfaceSize, -1, "surface without size"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (int s = 0; s < SCENE_SLOTS; ++s) q->EraseTexture(s);
    Fill(0, 4, 4, 9);
    if (r.setup == kAllTaken)
      for (int s = 1; s < SCENE_SLOTS; ++s) q->Textures[s].Present = 1;
    if (r.setup == kSlotWithoutPixels) q->Textures[6].Present = 1;
    const int width = api->secondaryWidth[5];
    if (r.setup == kNoSurfaceSize) api->secondaryWidth[5] = 0;
    unsigned char* before = q->Textures[0].Pixels;
    params.clear();
    seen.calls = 0;

    EXPECT_EQ(CreateNewTextureReflection(r.nt, CVector{0, 0, 0}, CVector{1, 0, 0}, &functionToken, 1), -1);
    EXPECT_EQ(seen.calls, 0);
    EXPECT_TRUE(params.empty());
    EXPECT_EQ(tagprobe, 0);
    EXPECT_EQ(q->Textures[0].Pixels, before);
    EXPECT_EQ(q->Textures[0].Pixels[0], 9);
    EXPECT_NE(access(PngPath().c_str(), F_OK), 0);

    api->secondaryWidth[5] = width;
    for (int s = 1; s < SCENE_SLOTS; ++s)
      if (!q->Textures[s].Pixels) q->Textures[s].Present = 0;
  }
}

// ---------------------------------------------------------------------------
// Shots of one mesh.

// One triangle facing +y (every normal (0, 1, 0)) at `at`, on texture slot 0.
CObject3D* Triangle(const CVector& at) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(-1, 0, -1);
  o->Vertices[1].Stok.Init(1, 0, -1);
  o->Vertices[2].Stok.Init(0, 0, 1);
  for (int i = 0; i < 3; ++i) o->Vertices[i].Norm.Init(0, 1, 0);
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].Norm.Init(0, 1, 0);
  o->Faces[0].nT = 0;
  o->SetFaces();
  o->Coo = at;
  o->Rot = CVector{0, 0, 0};
  return o;
}

void Delete(CObject3D* o) {
  o->Free();
  delete o;
}

// The point's clip coordinates under a VIEWPROJ matrix as a draw ran with it.
CVector4 Clip(const float m[16], const CVector& p) {
  CMatrix M;
  memcpy(M.m, m, sizeof M.m);
  CVector4 v;
  v.Init(p);
  return v * M;
}

// Colour modes: lit is max(0.3, -k (L . n)) with the day-light vector as stored
// (here of length 2) and the placed normal; white is 1. The secondary-status
// value's low two bits equal to 2 (an exterior mesh) light a negative mode.
TEST_F(ProbeViewsTest, SingleObjectColourModes) {
  const struct {
    int mode, status2;
    CVector light, rotation;
    float k, grey;
    const char* name;
  } rows[] = {
      {0, 2, {0, -2, 0}, {0, 0, 0}, 1, 1, "mode 0: white"},
      {1, 0, {0, -2, 0}, {0, 0, 0}, 1, 2, "lit, not clamped above 1"},
      {1, 0, {0, -2, 0}, {0, 0, 0}, 0.25f, 0.5f, "lit times k"},
      {1, 0, {0, 2, 0}, {0, 0, 0}, 1, 0.3f, "lit from below: 0.3"},
      {1, 0, {0, -2, 0}, {180, 0, 0}, 1, 0.3f, "turned over: the placed normal faces down"},
      {1, 0, {0, -0.1f, 0}, {0, 0, 0}, 1, 0.3f, "faint light: 0.3"},
      {-1, 2, {0, -2, 0}, {0, 0, 0}, 1, 2, "negative, exterior: lit"},
      {-1, 6, {0, -2, 0}, {0, 0, 0}, 1, 2, "negative, low bits 2: lit"},
      {-1, 0, {0, -2, 0}, {0, 0, 0}, 1, 1, "negative, interior: white"},
      {-1, 3, {0, -2, 0}, {0, 0, 0}, 1, 1, "negative, low bits 3: white"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CObject3D* o = Triangle(CVector{0, 0, 5});
    o->Status2 = r.status2;
    o->Rot = r.rotation;
    q->DayLightVector = r.light;
    DrawSingleObject(o, r.mode, r.k);
    for (int i = 0; i < 3; ++i) {
      const CRGBA& c = o->Vertices[i].Diffuse;
      EXPECT_NEAR(c.r, r.grey, 1e-5f);
      EXPECT_NEAR(c.g, r.grey, 1e-5f);
      EXPECT_NEAR(c.b, r.grey, 1e-5f);
      EXPECT_EQ(c.a, 1.0f);
    }
    Delete(o);
  }
}

// The alpha-tested effect always draws, the silhouette effect first only while
// 'w' or 'W' is held: One / One blending for the silhouette, SrcAlpha /
// InvSrcAlpha for the colour; the world matrix places the mesh; the temporary
// buffer is released.
TEST_F(ProbeViewsTest, SingleObjectEffectsAndKeys) {
  ProbeKeyHeldHook = KeyHeld;
  for (int key : {-1, 119, 87, 120}) {  // none, 'w', 'W', 'x'
    SCOPED_TRACE("key " + std::to_string(key));
    heldKey = key;
    CObject3D* o = Triangle(CVector{1, 2, 5});
    StartRecordingDraws();
    DrawSingleObject(o, 0, 1);
    ASSERT_TRUE(vbshot && vbshot1);
    ASSERT_TRUE(vbshot->effect) << "the colour effect did not compile";
    ASSERT_TRUE(vbshot1->effect) << "the silhouette effect did not compile";
    const std::vector<SeenDraw> draws = SeenDraws();
    const bool silhouette = key == 119 || key == 87;
    ASSERT_EQ(draws.size(), silhouette ? 2u : 1u);
    if (silhouette) {
      EXPECT_EQ(draws[0].effect, vbshot1);
      const auto& a = draws[0].record->pipeline.colour[0];
      EXPECT_TRUE(a.blendingEnabled);
      EXPECT_EQ(a.sourceRGBBlendFactor, duzod::BlendFactorOne);
      EXPECT_EQ(a.destinationRGBBlendFactor, duzod::BlendFactorOne);
    }
    const SeenDraw& d = draws.back();
    EXPECT_EQ(d.effect, vbshot);
    const auto& a = d.record->pipeline.colour[0];
    EXPECT_TRUE(a.blendingEnabled);
    EXPECT_EQ(a.sourceRGBBlendFactor, duzod::BlendFactorSourceAlpha);
    EXPECT_EQ(a.destinationRGBBlendFactor, duzod::BlendFactorOneMinusSourceAlpha);
    float world[16];
    ASSERT_TRUE(DrawMatrix(d, "WORLD", world));
    EXPECT_EQ(world[12], 1.0f);
    EXPECT_EQ(world[13], 2.0f);
    EXPECT_EQ(world[14], 5.0f);
    Delete(o);
  }
  // Only the two effects stay on the live list.
  const int live = VertexBufferContainer.Count();
  CObject3D* o = Triangle(CVector{0, 0, 5});
  DrawSingleObject(o, 0, 1);
  EXPECT_EQ(VertexBufferContainer.Count(), live);
  Delete(o);
}

// Culling: the second culled side (5) for a plain mesh or while TOGGLE_ADDED is
// set, else the first (4).
TEST_F(ProbeViewsTest, SingleObjectCulling) {
  const struct {
    int status, toggle, cull;
  } rows[] = {{0, 0, 5}, {4, 0, 4}, {1, 0, 4}, {4, 1, 5}, {0, 1, 5}};
  for (const auto& r : rows) {
    SCOPED_TRACE("status " + std::to_string(r.status) + ", toggle " + std::to_string(r.toggle));
    CObject3D* o = Triangle(CVector{0, 0, 5});
    o->Status = r.status;
    TOGGLE_ADDED = r.toggle;
    params.clear();
    DrawSingleObject(o, 0, 1);
    int cull = -1;
    for (const auto& p : params)
      if (p.first == 4) cull = p.second;
    EXPECT_EQ(cull, r.cull);
    Delete(o);
  }
}

// A 2 x 2 x 2 cube at (3, 0, 0) seen from (3, 0, -10) towards (3, 0, 10).
class ProbeShotTest : public ProbeViewsTest {
 protected:
  CObject3D* cube = nullptr;
  void SetUp() override {
    ProbeViewsTest::SetUp();
    cube = MakeCube("shot", 2);
    cube->Coo = CVector{3, 0, 0};
    cube->Rot = CVector{0, 0, 0};
  }
  void TearDown() override {
    Delete(cube);
    ProbeViewsTest::TearDown();
  }
  // The VIEWPROJ of the shot's colour draw.
  bool ShotViewProj(float m[16]) {
    const std::vector<SeenDraw> draws = DrawsWith(vbshot);
    return draws.size() == 1 && DrawMatrix(draws[0], "VIEWPROJ", m);
  }
};

TEST_F(ProbeShotTest, BoxCalcGrowsOverPlacedVerticesAndPosition) {
  CVector lo{1000000, 1000000, 1000000}, hi{-1000000, -1000000, -1000000};
  BoxCalcC(cube, lo, hi);
  ExpectNear(lo, CVector{2, -1, -1}, 1e-5f, "min");
  ExpectNear(hi, CVector{4, 1, 1}, 1e-5f, "max");
  // The position counts even away from the vertices; the corners given are kept.
  cube->nVertices = 0;
  cube->Coo = CVector{-5, 0, 9};
  CVector lo2{0, -7, 0}, hi2{0, 0, 0};
  BoxCalcC(cube, lo2, hi2);
  ExpectNear(lo2, CVector{-5, -7, 0}, 0, "min");
  ExpectNear(hi2, CVector{0, 0, 9}, 0, "max");
  cube->nVertices = 8;
  BoxCalcC(nullptr, lo2, hi2);
}

// Bound flag clear: from the given camera to the given target, depth 10 to the
// target; the record is surface 6's size with alpha flag 1.
TEST_F(ProbeShotTest, UnboundShotLooksFromCameraToTarget) {
  IMAGE_DATAS image;
  memset(&image, 0x5a, sizeof image);
  const CVector sceneCamera = q->Camera;
  CreateNewTextureFromObjectSingle(cube, &image, CVector{3, 0, -10}, CVector{3, 0, 0}, 0, 0);
  ASSERT_TRUE(image.data);
  EXPECT_EQ(image.width, kShotW);
  EXPECT_EQ(image.height, kShotH);
  EXPECT_EQ(image.alpha, 1);
  EXPECT_EQ(image.grayscale, 0);
  float vp[16];
  ASSERT_TRUE(ShotViewProj(vp));
  const CVector4 t = Clip(vp, CVector{3, 0, 0});
  EXPECT_NEAR(t.w, 10, 1e-4f);
  EXPECT_NEAR(t.x / t.w, 0, 1e-5f);
  EXPECT_NEAR(t.y / t.w, 0, 1e-5f);
  // The scene's own camera is not moved by a shot.
  ExpectNear(q->Camera, sceneCamera, 0, "the scene's camera");
  // The shot's states: target, aspect, depth test, no blending.
  ASSERT_GE(params.size(), 4u);
  const std::vector<std::pair<int, int>> first(params.begin(), params.begin() + 4);
  EXPECT_EQ(first, (std::vector<std::pair<int, int>>{{9, kShot}, {8, 37}, {1, 1}, {6, 0}}));
  free(image.data);
}

// Bound flag set: the eye is R = focal x 1.3 x E / window height from the box
// centre, along the direction from the given target to the given camera, and
// looks at the centre. With the view 600 high, focal = 16 x 768 / 600 = 20.48;
// E = 2 and the window is 48 high: R = 20.48 x 1.3 x 2 / 48 = 1.1093333.
TEST_F(ProbeShotTest, BoundShotLooksAtTheBoxCentreFromDistanceR) {
  ProbeViewHeightHook = ViewHeight600;
  const float R = 1.1093333f;
  const struct {
    CVector camera, target;
    CVector away;  // unit vector from target to camera
  } rows[] = {
      {{3, 8, -6}, {3, 0, 0}, {0, 0.8f, -0.6f}},  // looking at the centre already
      {{3, 8, -6}, {3, 8, 4}, {0, 0, -1}},        // the target elsewhere: only the direction counts
  };
  for (const auto& r : rows) {
    IMAGE_DATAS image = {};
    StartRecordingDraws();
    CreateNewTextureFromObjectSingle(cube, &image, r.camera, r.target, 1, 1);
    ASSERT_TRUE(image.data);
    float vp[16];
    ASSERT_TRUE(ShotViewProj(vp));
    const CVector4 c = Clip(vp, CVector{3, 0, 0});
    EXPECT_NEAR(c.w, R, 1e-4f);
    EXPECT_NEAR(c.x / c.w, 0, 1e-4f);
    EXPECT_NEAR(c.y / c.w, 0, 1e-4f);
    // A point 10 from the centre on that line lies behind the eye, on the view axis.
    const CVector4 b = Clip(vp, CVector{3, 0, 0} + r.away * 10.0f);
    EXPECT_NEAR(b.w, R - 10, 1e-3f);
    EXPECT_NEAR(b.x / b.w, 0, 1e-4f);
    EXPECT_NEAR(b.y / b.w, 0, 1e-4f);
    free(image.data);
  }
}

// The focal distance of the shot follows the editor's view height (here 600),
// and without the editor the window's (48): 16 x 768 / 48 = 256.
TEST_F(ProbeShotTest, ShotFocalFollowsTheViewHeight) {
  struct Row {
    ProbeViewHeightFunction hook;
    float focal;
  } rows[] = {{ViewHeight600, 20.48f}, {nullptr, 256.0f}};
  for (const Row& r : rows) {
    ProbeViewHeightHook = r.hook;
    IMAGE_DATAS image = {};
    StartRecordingDraws();
    CreateNewTextureFromObjectSingle(cube, &image, CVector{3, 0, -10}, CVector{3, 0, 0}, 0, 0);
    float vp[16];
    ASSERT_TRUE(ShotViewProj(vp));
    // A point one unit above the target at depth 10 lands focal / 10 pixels up
    // on a 16-pixel-high target: clip y / w = 2 x focal / (10 x 16).
    const CVector4 u = Clip(vp, CVector{3, 1, 0});
    EXPECT_NEAR(fabsf(u.y / u.w), 2 * r.focal / 160, 1e-4f) << "focal " << r.focal;
    free(image.data);
  }
}

TEST_F(ProbeShotTest, ShotWithoutMeshOrSurfaceLeavesAnEmptyRecord) {
  IMAGE_DATAS image;
  memset(&image, 0x5a, sizeof image);
  CreateNewTextureFromObjectSingle(nullptr, &image, CVector{0, 0, -1}, CVector{0, 0, 0}, 0, 0);
  EXPECT_EQ(image.data, nullptr);
  EXPECT_EQ(image.width, 0);
  api->secondaryWidth[5] = 0;
  CreateNewTextureFromObjectSingle(cube, &image, CVector{0, 0, -1}, CVector{0, 0, 0}, 0, 0);
  api->secondaryWidth[5] = kShotW;
  EXPECT_EQ(image.data, nullptr);
  EXPECT_TRUE(params.empty());
  CreateNewTextureFromObjectSingle(cube, nullptr, CVector{0, 0, -1}, CVector{0, 0, 0}, 0, 0);
  DrawSingleObject(nullptr, 1, 1);
  EXPECT_TRUE(params.empty());
}

// ---------------------------------------------------------------------------
// The view every operation puts back.

TEST_F(ProbeShotTest, EveryOperationPutsTheViewBack) {
  enum Op { kNewSlot, kModifySlot, kShot, kBoundShot };
  const struct {
    Op op;
    int surface;
    const char* name;
  } rows[] = {
      {kNewSlot, kWindow, "reflection into a new slot, from the window"},
      {kModifySlot, kWindow, "reflection into a slot, from the window"},
      {kShot, kWindow, "shot, from the window"},
      {kBoundShot, kWindow, "bound shot, from the window"},
      {kNewSlot, 50040, "reflection into a new slot, from a surface"},
      {kBoundShot, 50040, "bound shot, from a surface"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Fill(7, 4, 4, 1);
    api->SetParams(9, r.surface);
    const int w = 64, h = 48;
    api->SetViewport(0, 0, w, h);
    api->focal = 30;
    api->projSize[0] = w;
    api->projSize[1] = h;
    api->SetProjection(w, h);
    api->displayScale = 2;
    ::Camera = CVector{1, 2, 3};
    ::Target = CVector{4, 5, 6};
    ROLL = 12;
    MVIEW.View(CVector{0, 1, 0}, CVector{1, 0, 0}, 0);
    CMatrix view;
    view.View(CVector{7, 7, 7}, CVector{0, 0, 1}, 30);
    api->LoadViewMatrix(view);
    const CMatrix mview = MVIEW;

    IMAGE_DATAS image = {};
    switch (r.op) {
      case kNewSlot: EXPECT_GE(CreateNewTextureReflection(-1, CVector{0, 0, 0}, CVector{1, 0, 0}, nullptr, 0), 0); break;
      case kModifySlot: EXPECT_EQ(CreateNewTextureReflection(7, CVector{0, 0, 0}, CVector{1, 0, 0}, nullptr, 0), 7); break;
      case kShot: CreateNewTextureFromObjectSingle(cube, &image, CVector{3, 0, -10}, CVector{3, 0, 0}, 1, 0); break;
      case kBoundShot: CreateNewTextureFromObjectSingle(cube, &image, CVector{3, 0, -10}, CVector{3, 0, 0}, 1, 1); break;
    }
    free(image.data);
    EXPECT_EQ(tagprobe, 0);
    EXPECT_EQ(ROLL, 12.0f);
    EXPECT_EQ(api->focal, 30.0f);
    EXPECT_EQ(api->displayScale, 2.0f);
    EXPECT_EQ(api->projSize[0], w);
    EXPECT_EQ(api->projSize[1], h);
    ExpectNear(::Camera, CVector{1, 2, 3}, 0, "Camera");
    ExpectNear(::Target, CVector{4, 5, 6}, 0, "Target");
    EXPECT_EQ(api->getState(74), r.surface);
    if (r.surface == kWindow) {  // the window's viewport is made again from the projection size
      EXPECT_EQ(api->viewport[2], (float)w);
      EXPECT_EQ(api->viewport[3], (float)h);
    }
    EXPECT_TRUE(SameMatrix(api->view, view));
    EXPECT_TRUE(SameMatrix(MVIEW, mview));
  }
}

// ---------------------------------------------------------------------------
// The texture tools' probe.

struct Forwarded {
  int calls = 0, nt = 0, save = -1;
  CVector p;
  void* function = nullptr;
} forwarded;
int ToolsProbe(int nt, const CVector& p, void* function, int save) {
  ++forwarded.calls;
  forwarded.nt = nt;
  forwarded.p = p;
  forwarded.function = function;
  forwarded.save = save;
  return 17;
}

TEST_F(ProbeViewsTest, ProbeForwardsToTheTextureToolsOnceInstalled) {
  EXPECT_EQ(CreateNewTextureProbe(-1, CVector{1, 2, 3}, &functionToken), -1);
  EXPECT_TRUE(params.empty());
  EXPECT_TRUE(SeenDraws().empty());

  forwarded = Forwarded();
  CreateNewTextureProbeHook = ToolsProbe;
  EXPECT_EQ(CreateNewTextureProbe(4, CVector{1, 2, 3}, &functionToken), 17);
  EXPECT_EQ(forwarded.calls, 1);
  EXPECT_EQ(forwarded.nt, 4);
  ExpectNear(forwarded.p, CVector{1, 2, 3}, 0, "position");
  EXPECT_EQ(forwarded.function, &functionToken);
  EXPECT_EQ(forwarded.save, 0);
}

}  // namespace
