// The polar warp mesh of the real-time probes (its counts, telling rows, winding,
// seam and poles, and its texture coordinates checked against numpy), its face
// buffers, and the six- and four-face probes on the recording device: views,
// warp draws with their parameters, states, what comes back, and refusals.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "draw_fixture.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/probes.h"
#include "scene/qel.h"
#include "scene/scenehooks.h"
#include "scene_fixture.h"

namespace {

constexpr float kTol = 1e-5f;

const float* Vertex(int i) { return WarpPolarisVertices() + 4 * i; }
const int* Triangle(int t) { return WarpPolarisFaces() + 4 * t; }

// (b - a) x (c - a) of a triangle on the map.
float Winding(int t) {
  const float *a = Vertex(Triangle(t)[0]), *b = Vertex(Triangle(t)[1]), *c = Vertex(Triangle(t)[2]);
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

struct Span {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};
Span FaceSpan(int face) {
  Span s;
  for (int t = 0; t < nf_warp_polaris; ++t) {
    if (Triangle(t)[3] != face) continue;
    for (int k = 0; k < 3; ++k) {
      const float* v = Vertex(Triangle(t)[k]);
      s.x0 = fminf(s.x0, v[0]), s.x1 = fmaxf(s.x1, v[0]);
      s.y0 = fminf(s.y0, v[1]), s.y1 = fmaxf(s.y1, v[1]);
    }
  }
  return s;
}

TEST(PolarWarpMesh, CountsAndOwnVertices) {
  ASSERT_EQ(nv_warp_polaris, 14628);
  ASSERT_EQ(nf_warp_polaris, 4876);
  int perFace[6] = {};
  for (int t = 0; t < nf_warp_polaris; ++t) {
    const int* f = Triangle(t);
    ASSERT_GE(f[3], 0);
    ASSERT_LE(f[3], 5);
    ++perFace[f[3]];
    for (int k = 0; k < 3; ++k) ASSERT_EQ(f[k], 3 * t + k) << "triangle " << t;
  }
  const int expected[6] = {800, 800, 840, 800, 818, 818};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(perFace[f], expected[f]) << "face " << f;
}

TEST(PolarWarpMesh, TellingRows) {
  // The +Y face's corner towards (-1, 1, -1) / sqrt 3.
  const float* first = Vertex(0);
  EXPECT_NEAR(first[0], 0.375f, kTol);
  EXPECT_NEAR(first[1], 0.69591f, kTol);
  EXPECT_EQ(first[2], 1.0f);
  EXPECT_EQ(first[3], 0.0f);
  EXPECT_EQ(Triangle(0)[3], 4);

  const struct {
    int face;
    float x0, x1, y0, y1;  // NAN: not pinned
  } spans[] = {
      {0, 0.375f, 0.625f, 0.25f, 0.75f},
      {1, 0.625f, 0.875f, 0.25f, 0.75f},
      {3, 0.125f, 0.375f, 0.25f, 0.75f},
      {4, NAN, 1.0f, 0.69591f, 1.0f},
      {5, NAN, 1.0f, 0.0f, 0.30409f},
  };
  for (const auto& row : spans) {
    SCOPED_TRACE(row.face);
    const Span s = FaceSpan(row.face);
    if (!isnan(row.x0)) {
      EXPECT_NEAR(s.x0, row.x0, kTol);
    }
    EXPECT_NEAR(s.x1, row.x1, kTol);
    EXPECT_NEAR(s.y0, row.y0, kTol);
    EXPECT_NEAR(s.y1, row.y1, kTol);
  }
}

// Counter-clockwise on the map but for one triangle at each pole: the one whose
// edge corner stays at x = 1 while its other corner lies near x = 0.25.
TEST(PolarWarpMesh, WindingAndPoles) {
  int clockwise[6] = {};
  for (int t = 0; t < nf_warp_polaris; ++t) {
    if (Winding(t) > 0) continue;
    const int face = Triangle(t)[3];
    ++clockwise[face];
    bool pole = false, edge = false;
    for (int k = 0; k < 3; ++k) {
      const float* v = Vertex(Triangle(t)[k]);
      pole |= v[2] == 0.5f && v[3] == 0.5f;
      edge |= v[0] == 1.0f;
    }
    EXPECT_TRUE(pole && edge) << "triangle " << t;
  }
  const int expected[6] = {0, 0, 0, 0, 1, 1};
  for (int f = 0; f < 6; ++f) EXPECT_EQ(clockwise[f], expected[f]) << "face " << f;

  // Every pole corner at x = 0.5 on its map row.
  int poles = 0;
  for (int t = 0; t < nf_warp_polaris; ++t) {
    const int face = Triangle(t)[3];
    for (int k = 0; k < 3; ++k) {
      const float* v = Vertex(Triangle(t)[k]);
      if ((face != 4 && face != 5) || v[2] != 0.5f || v[3] != 0.5f) continue;
      ++poles;
      EXPECT_EQ(v[0], 0.5f);
      EXPECT_EQ(v[1], face == 4 ? 1.0f : 0.0f);
    }
  }
  EXPECT_EQ(poles, 2 * 6);  // six triangles meet at each pole
}

// Triangles on the x = 1 side of longitude 180 degrees come twice, the second
// one map width to the left; those on the x = 0 side once.
TEST(PolarWarpMesh, SeamCopies) {
  const int expected[6] = {0, 0, 20, 0, 9, 9};  // cells whose copies lie left of x = 0
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    int moved = 0;
    for (int t = 0; t < nf_warp_polaris; ++t) {
      if (Triangle(t)[3] != face) continue;
      bool left = false;
      for (int k = 0; k < 3; ++k) left |= Vertex(Triangle(t)[k])[0] < 0;
      if (!left) continue;
      ++moved;
      // Its original comes just before it, one map width to the right.
      ASSERT_GT(t, 0);
      for (int k = 0; k < 3; ++k) {
        const float *v = Vertex(Triangle(t)[k]), *o = Vertex(Triangle(t - 1)[k]);
        EXPECT_NEAR(v[0] + 1, o[0], kTol);
        EXPECT_EQ(v[1], o[1]);
        EXPECT_EQ(v[2], o[2]);
        EXPECT_EQ(v[3], o[3]);
        EXPECT_LE(v[0], 0.0f);
      }
    }
    EXPECT_EQ(moved, 2 * expected[face]);
  }
  // The centre of the +Z face is on the edge: at x = 1 in the triangles right of
  // it and their copies' x = 0, at x = 0 in those left of it.
  int atOne = 0, atZero = 0;
  for (int t = 0; t < nf_warp_polaris; ++t) {
    if (Triangle(t)[3] != 2) continue;
    for (int k = 0; k < 3; ++k) {
      const float* v = Vertex(Triangle(t)[k]);
      if (v[2] != 0.5f || v[3] != 0.5f) continue;
      EXPECT_NEAR(v[1], 0.5f, kTol);
      if (v[0] == 1.0f) ++atOne;
      else if (v[0] == 0.0f) ++atZero;
      else ADD_FAILURE() << "x " << v[0];
    }
  }
  EXPECT_EQ(atOne, 3);       // three triangles of the right-hand cells meet there
  EXPECT_EQ(atZero, 3 + 3);  // their copies, and the left-hand cells'
}

// Map point -> direction (sin L cos B, sin B, -cos L cos B) -> face (u, v) by the
// face's formulas, computed with numpy (float64) from the map points given:
// tests/scene/polarwarp_test.cpp rows, python3 with numpy 1.x.
struct MapRow {
  int face;
  float x, y, u, v;
};
const MapRow kNumpyRows[] = {
    {0, 0.5463868f, 0.5602472f, 0.3500000f, 0.6000000f},
    {0, 0.6166311f, 0.6707623f, 0.0500003f, 0.8999999f},
    {1, 0.6639896f, 0.3279218f, 0.7999999f, 0.1500001f},
    {2, 0.9841372f, 0.3794262f, 0.5500001f, 0.3000001f},
    {2, 0.0158628f, 0.6205738f, 0.4499999f, 0.6999999f},
    {3, 0.3360104f, 0.4727718f, 0.2000001f, 0.4500001f},
    {4, 0.9173753f, 0.7840186f, 0.3000000f, 0.8499999f},
    {5, 0.5571001f, 0.2250588f, 0.6499999f, 0.1000001f},
};

TEST(PolarWarpMesh, TextureCoordinatesFollowTheMap) {
  for (const MapRow& row : kNumpyRows) {
    SCOPED_TRACE(std::to_string(row.face) + " " + std::to_string(row.x) + " " + std::to_string(row.y));
    int found = 0;
    for (int t = 0; t < nf_warp_polaris; ++t) {
      if (Triangle(t)[3] != row.face) continue;
      for (int k = 0; k < 3; ++k) {
        const float* v = Vertex(Triangle(t)[k]);
        if (fabsf(v[0] - row.x) > 2e-6f || fabsf(v[1] - row.y) > 2e-6f) continue;
        ++found;
        EXPECT_NEAR(v[2], row.u, kTol);
        EXPECT_NEAR(v[3], row.v, kTol);
      }
    }
    EXPECT_GT(found, 0);
  }
}

// ---------------------------------------------------------------------------
// On the recording device.

struct SeenView {
  int surface;
  CVector camera, target;
  float roll, focal;
  int projW, projH;
  CVector sceneCamera, sceneTarget;
};
std::vector<SeenView>* gViews = nullptr;
std::vector<std::string>* gEvents = nullptr;

void RecordView(void*) {
  if (!gViews || !ActualScene || !ActualScene->Renderer) return;
  C3DAPIBASE* api = ActualScene->Renderer;
  gViews->push_back(SeenView{api->getState(74), ::Camera, ::Target, ROLL, api->focal, api->projSize[0],
                             api->projSize[1], ActualScene->Camera, ActualScene->Target});
}
void RecordState(int kind, int value) {
  if (gEvents) gEvents->push_back(std::to_string(kind) + " " + std::to_string(value));
}

int kMarker;  // a script function as far as the probes know

constexpr int kWork = 50040, kWorkW = 24, kWorkH = 31;  // surface 2; odd height: h / 2 is 15
constexpr int kMap = 50041, kMapW = 64, kMapH = 32;    // surface 3

bool Same(const CVector& a, const CVector& b, float tol = 1e-6f) {
  return fabsf(a.x - b.x) <= tol && fabsf(a.y - b.y) <= tol && fabsf(a.z - b.z) <= tol;
}

// The lazily made warp buffers belong to one test's device.
void ReleaseWarpBuffers() {
  for (CVertexBuffer*& vb : vb_rt_probe) {
    DELETEVERTEXBUFFER(vb);
    vb = nullptr;
  }
  DELETEVERTEXBUFFER(vb_shader_rt_probe);
  DELETEVERTEXBUFFER(vb_shader_rt_probe4);
  vb_shader_rt_probe = vb_shader_rt_probe4 = nullptr;
}

class RealtimeProbe : public RenderedSceneTest {
 protected:
  std::vector<SeenView> views;
  std::vector<std::string> events;
  QEL* actual = nullptr;
  RunFunctionFunction hook = nullptr;
  CMatrix entryView;
  const CVector pos{1, 2, 3};

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetViewport(0, 0, 64, 48);
    api->focal = 20;
    api->SetProjection(64, 48);
    api->setupRenderTexture(kWork - RENDER_TARGET_SURFACE, kWorkW, kWorkH);
    api->setupRenderTexture(kMap - RENDER_TARGET_SURFACE, kMapW, kMapH);
    actual = ActualScene;
    ActualScene = q;
    hook = SceneRunFunctionHook;
    SceneRunFunctionHook = RecordView;
    gViews = &views;
    gEvents = &events;
    ROLL = 7;
    ::Camera = CVector{0, 5, -10};
    ::Target = CVector{0, 0, 0};
    CMatrix view;
    view.View(::Camera, ::Target - ::Camera, 0);
    api->LoadViewMatrix(view);
    entryView = api->view;
    api->displayScale = 2;
    api->keepStates = 1;  // the draws' own restores are not the probe's
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->paramsObserver = RecordState;
    StartRecordingDraws();
  }
  void TearDown() override {
    api->paramsObserver = nullptr;
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
    gViews = nullptr;
    gEvents = nullptr;
    SceneRunFunctionHook = hook;
    ActualScene = actual;
    ROLL = 0;
    ReleaseWarpBuffers();
    RenderedSceneTest::TearDown();
  }

  // Everything the probe saves is back as it was.
  void ExpectBackAtEntry() {
    EXPECT_EQ(ROLL, 7);
    EXPECT_EQ(api->focal, 20);
    EXPECT_EQ(api->displayScale, 2);
    EXPECT_TRUE(Same(::Camera, CVector{0, 5, -10}, 0));
    EXPECT_TRUE(Same(::Target, CVector{0, 0, 0}, 0));
    EXPECT_EQ(api->getState(74), 13);
    EXPECT_EQ(memcmp(api->view.m, entryView.m, sizeof entryView.m), 0);
    EXPECT_EQ(api->projSize[0], 64);
    EXPECT_EQ(api->projSize[1], 48);
  }

  // Stage-0 binds of surface textures and draws, in order.
  static std::string Binds() {
    std::string out;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      std::string e;
      if (c->applied && strncmp(c->name, "MTLDraw", 7) == 0) e = "D";
      else if (c->applied && strcmp(c->name, "TextureBind") == 0 && c->ints[0] == 0 && c->ints[1] < 0)
        e = "B" + std::to_string(c->ints[1]);
      if (!e.empty()) out += (out.empty() ? "" : " ") + e;
    }
    return out;
  }

  void ExpectVector(const SeenDraw& d, const char* name, float x, float y, float z) {
    float got[4];
    ASSERT_TRUE(DrawVector(d, name, got)) << name;
    EXPECT_EQ(got[0], x) << name;
    EXPECT_EQ(got[1], y) << name;
    EXPECT_EQ(got[2], z) << name;
  }
  // The warp of one face: the map's size, the decal of its centre, mirrors and
  // the map's 2D projection.
  void ExpectWarp(const SeenDraw& d, int mirrorX, int mirrorY) {
    ExpectVector(d, "SCALE", kMapW, kMapH, 1);
    ExpectVector(d, "DECAL", -kMapW / 2, -kMapH / 2, 0);
    ExpectVector(d, "MAP", mirrorX ? -1 : 1, mirrorY ? -1 : 1, 0);
    ExpectVector(d, "MAPBASE", mirrorX ? 1 : 0, mirrorY ? 1 : 0, 0);
    float proj[16];
    ASSERT_TRUE(DrawMatrix(d, "PROJ", proj));
    EXPECT_FLOAT_EQ(proj[0], 2.0f / kMapW);
    EXPECT_FLOAT_EQ(proj[5], -2.0f / kMapH);
  }

  // The states one rendered view sets on the work surface, then the way back to the map.
  static std::vector<std::string> ViewStates() {
    return {"9 " + std::to_string(kWork), "8 37", "1 1", "6 0", "9 " + std::to_string(kMap), "8 37"};
  }
};

// Each face buffer holds its table triangles, their vertices at depth 0.9, white,
// with the table's (u, v) as they are.
TEST_F(RealtimeProbe, FaceBuffers) {
  const int triangles[6] = {800, 800, 840, 800, 818, 818};
  for (int face = 0; face < 6; ++face) {
    SCOPED_TRACE(face);
    CVertexBuffer* vb = ProbeFace(face);
    ASSERT_TRUE(vb);
    EXPECT_EQ(vb->format, 0x200087);
    // Table triangles own their vertices: none is used twice.
    EXPECT_EQ(vb->vertex_count, 3 * triangles[face]);
    EXPECT_EQ(vb->index_count, 3 * triangles[face]);
    int n = 0;
    for (int t = 0; t < nf_warp_polaris; ++t) {
      if (Triangle(t)[3] != face) continue;
      for (int k = 0; k < 3; ++k, ++n) {
        const int i = vb->indices[n];
        ASSERT_EQ(i, n);  // first-use order
        const float* v = Vertex(Triangle(t)[k]);
        EXPECT_EQ(vb->positions[3 * i], v[0]);
        EXPECT_EQ(vb->positions[3 * i + 1], v[1]);
        EXPECT_EQ(vb->positions[3 * i + 2], 0.9f);
        EXPECT_EQ(vb->texcoords0[2 * i], v[2]);
        EXPECT_EQ(vb->texcoords0[2 * i + 1], v[3]);
        for (int c = 0; c < 4; ++c) EXPECT_EQ(vb->colours[4 * i + c], 1.0f);
      }
    }
    DELETEVERTEXBUFFER(vb);
  }
  EXPECT_EQ(ProbeFace(-1), nullptr);
  EXPECT_EQ(ProbeFace(6), nullptr);
}

// The effect the warps draw with declares what the draws set.
TEST_F(RealtimeProbe, WarpEffectCompiles) {
  InitRealtimeProbe();
  ASSERT_TRUE(vb_shader_rt_probe);
  ASSERT_TRUE(vb_shader_rt_probe->effect);
  for (const char* name : {"PROJ", "SCALE", "MAP", "MAPBASE", "DECAL"})
    EXPECT_NE(VertexProgramDefinedVar(vb_shader_rt_probe, name), 0) << name;
  EXPECT_NE(vb_shader_rt_probe->setTexture("Tex", -3), -1);
  for (int f = 0; f < 6; ++f) EXPECT_TRUE(vb_rt_probe[f]) << f;
  // Made once.
  CVertexBuffer* first = vb_shader_rt_probe;
  InitRealtimeProbe();
  EXPECT_EQ(vb_shader_rt_probe, first);
}

TEST_F(RealtimeProbe, SixFacesInOrder) {
  EXPECT_EQ(DrawSecondaryProbe(kMap, kWork, pos, &kMarker), 0);

  const CVector directions[6] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  ASSERT_EQ(views.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const SeenView& v = views[i];
    EXPECT_EQ(v.surface, kWork);
    EXPECT_TRUE(Same(v.camera, pos, 0));
    EXPECT_TRUE(Same(v.target - v.camera, directions[i]));
    EXPECT_TRUE(Same(v.sceneCamera, pos, 0));
    EXPECT_TRUE(Same(v.sceneTarget, pos + directions[i]));
    EXPECT_EQ(v.roll, 0);
    EXPECT_EQ(v.focal, 15);  // a 90-degree field: h / 2 in integers
    EXPECT_EQ(v.projW, kWorkW);
    EXPECT_EQ(v.projH, kWorkH);
  }

  // Every face warped into the map from the work surface as a texture (a draw's
  // binds are logged after it); only +Y mirrored.
  EXPECT_EQ(Binds(), "D B-3 D B-3 D B-3 D B-3 D B-3 D B-3");
  EXPECT_TRUE(DrawsInto(kWork).empty());
  const std::vector<SeenDraw> warps = DrawsInto(kMap);
  ASSERT_EQ(warps.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(warps[i].effect, vb_shader_rt_probe);
    EXPECT_EQ(warps[i].geometry, vb_rt_probe[i]);
    ExpectWarp(warps[i], i == 4, i == 4);
  }

  std::vector<std::string> expected = {"9 50041", "8 37", "1 1", "6 0"};
  for (int i = 0; i < 6; ++i) {
    for (const std::string& s : ViewStates()) expected.push_back(s);
    for (const char* s : {"1 0", "6 0", "4 0", "4 5", "1 1"}) expected.push_back(s);
  }
  expected.push_back("9 13");  // back to the window
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected);
  EXPECT_EQ(api->effect, nullptr);
  EXPECT_EQ(tagprobe, 0);
  ExpectBackAtEntry();
}

// Without a script function each view draws the scene; nothing runs through the hook.
TEST_F(RealtimeProbe, WithoutFunctionDrawsTheScene) {
  EXPECT_EQ(DrawSecondaryProbe(kMap, kWork, pos, nullptr), 0);
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(DrawsInto(kMap).size(), 6u);
  ExpectBackAtEntry();
}

// (-1/6, -1/8, +-0.28867513), (1/3, -1/8, 0), (0, 0.375, 0) normalised (numpy, from
// the single-precision inputs).
const float kTetraDirections[4][3] = {{-0.46816461f, -0.35112344f, 0.81088484f},
                                      {-0.46816461f, -0.35112344f, -0.81088484f},
                                      {0.93632918f, -0.35112343f, 0},
                                      {0, 1, 0}};

TEST_F(RealtimeProbe, FourFacesInOrder) {
  EXPECT_EQ(DrawSecondaryProbe4(kMap, kWork, pos, &kMarker), 0);
  ASSERT_EQ(views.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const SeenView& v = views[i];
    EXPECT_EQ(v.surface, kWork);
    EXPECT_TRUE(Same(v.camera, pos, 0));
    const CVector d = v.target - v.camera;
    EXPECT_NEAR(d.x, kTetraDirections[i][0], 1e-6f);
    EXPECT_NEAR(d.y, kTetraDirections[i][1], 1e-6f);
    EXPECT_NEAR(d.z, kTetraDirections[i][2], 1e-6f);
    EXPECT_FLOAT_EQ(v.focal, kWorkH * 0.28867513f);  // a 120-degree field
  }
  const std::vector<SeenDraw> warps = DrawsInto(kMap);
  ASSERT_EQ(warps.size(), 4u);
  ASSERT_TRUE(vb_shader_rt_probe4);
  EXPECT_EQ(vb_shader_rt_probe, nullptr);  // the six-face buffers are not made
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(warps[i].effect, vb_shader_rt_probe4);
    EXPECT_EQ(warps[i].geometry, q->PolarTetraBuffers[i]);
    ExpectWarp(warps[i], 0, 0);
  }
  std::vector<std::string> expected = {"9 50041", "8 37", "1 1", "6 0"};
  for (int i = 0; i < 4; ++i) {
    for (const std::string& s : ViewStates()) expected.push_back(s);
    for (const char* s : {"1 0", "6 0", "4 0", "1 1", "4 1", "4 5"}) expected.push_back(s);
  }
  expected.push_back("9 13");
  ASSERT_GE(events.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + expected.size()), expected);
  ExpectBackAtEntry();
}

// Surface codes outside the off-screen surfaces, or of a surface never given a
// size: nothing drawn, set or run.
TEST_F(RealtimeProbe, RefusesOtherSurfaceCodes) {
  const struct {
    int surfto, surf;
  } rows[] = {
      {50037, kWork}, {50062, kWork}, {13, kWork}, {kMap, 50037}, {kMap, 50062}, {kMap, 13}, {-1, -1},
      {50045, kWork}, {kMap, 50045},  // surface 7: no size
  };
  for (const auto& row : rows) {
    for (int four = 0; four < 2; ++four) {
      SCOPED_TRACE(std::to_string(row.surfto) + " " + std::to_string(row.surf) + (four ? " four" : " six"));
      events.clear();
      StartRecordingDraws();
      const int r = four ? DrawSecondaryProbe4(row.surfto, row.surf, pos, &kMarker)
                         : DrawSecondaryProbe(row.surfto, row.surf, pos, &kMarker);
      EXPECT_EQ(r, 0);
      EXPECT_TRUE(events.empty());
      EXPECT_TRUE(views.empty());
      EXPECT_EQ(DuzodLogCount(), 0);
      ExpectBackAtEntry();
    }
  }
  // The last two codes of each end are taken.
  for (int code : {50038, 50061}) {
    views.clear();
    api->setupRenderTexture(code - RENDER_TARGET_SURFACE, 8, 8);
    DrawSecondaryProbe(kMap, code, pos, &kMarker);
    EXPECT_EQ(views.size(), 6u) << code;
    DrawSecondaryProbe(code, kWork, pos, &kMarker);
    EXPECT_EQ(views.size(), 12u) << code;
  }
}

// A face outside the table draws nothing.
TEST_F(RealtimeProbe, FaceOutsideTheTable) {
  api->SetParams(9, kMap);
  events.clear();
  StartRecordingDraws();
  for (int face : {-1, 6}) DrawRealtimeProbeFace(face, kMapW, kMapH, 0, 0);
  for (int face : {-1, 4}) DrawRealtimeProbeFace4(face, kMapW, kMapH, 0, 0);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(DrawsInto(kMap).empty());
  api->SetParams(9, 13);
}

}  // namespace
