// The real-time six-face probe in pixels on the OpenGL device: a scene of one red
// cube on +x seen from the origin, warped into a polar map whose longitude faces
// +x at a quarter of the way from the right edge (maps in <artifacts>/scene/).
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/probes.h"
#include "scene/qel.h"
#include "scene_gl_fixture.h"

namespace {

constexpr int kWork = 50040, kWorkSide = 48;           // surface 2: each face's view
constexpr int kMap = 50041, kMapW = 64, kMapH = 48;    // surface 3: the polar map
const unsigned char kRed[3] = {255, 0, 0};


// A surface's pixels, top row first, kept as a PNG; empty when none could be read.
std::vector<unsigned char> ReadSurface(C3DAPI* api, int code, const char* name) {
  unsigned char* data = nullptr;
  int w = 0, h = 0;
  api->GetDataSecondary(code, &data, &w, &h);
  std::vector<unsigned char> p;
  if (!data) return p;
  p.assign(data, data + (size_t)w * h * 4);
  IMAGE_DATAS image = {data, w, h, 0, 1, 0};
  mkdir(VELMORA_ARTIFACTS, 0755);
  mkdir(VELMORA_ARTIFACTS "/scene", 0755);
  QUICKSAVE_PNG((std::string(VELMORA_ARTIFACTS "/scene/") + name + ".png").c_str(), &image, 1);
  free(data);
  return p;
}

class PolarProbeGL : public SceneGL {
 protected:
  QEL* actual = nullptr;
  std::vector<CObject3D*> cubes;

  void SetUp() override {
    SceneGL::SetUp();
    q->Renderer = api;
    q->InitVideoWindowed(kGLWidth, kGLHeight, 1.0f);
    ASSERT_TRUE(api->videoReady);
    api->setupRenderTexture(kWork - RENDER_TARGET_SURFACE, kWorkSide, kWorkSide);
    api->setupRenderTexture(kMap - RENDER_TARGET_SURFACE, kMapW, kMapH);
    actual = ActualScene;
    ActualScene = q;
    static char red[16 * 16 * 4];
    for (int i = 0; i < 16 * 16; ++i) {
      for (int c = 0; c < 3; ++c) red[4 * i + c] = (char)kRed[c];
      red[4 * i + 3] = (char)255;
    }
    api->CreateTexture(0, 16, 16, red, 16, 16, 0);
    q->shadowsMethod = 0;
    q->shaders_init();
    q->SuperRendu = 1;
    q->Ambient.Init(1, 1, 1);  // the texture as it is
    q->AmbientSecond = q->Ambient;
    q->nbLights = 0;
    api->lightCount = 0;
    // Side 2 at (2, 0, 0): its near face fills the +x view's 90 degrees.
    AddCube(0, 2, CVector{2, 0, 0}, 0);
  }
  // Added object n: a cube of side `side` at `at`, drawn with texture slot `texture`.
  void AddCube(int n, float side, const CVector& at, int texture) {
    CObject3D* o = new CObject3D;
    o->Cube2(side, side, side);
    for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)texture;
    o->Coo = at;
    o->Rot = CVector{0, 0, 0};
    o->M.Id();
    o->M.Translation(at);
    o->Status2 = 1;
    o->Radius = o->BoxRadius = side * 0.8661f;
    for (int k = 0; k < 3; ++k) o->Properties[k] = o->Properties[16 + k] = -1;
    q->Added[n] = o;
    q->nbAdded = n + 1;
    q->AddedVisible[n] = 1;
    q->AddedGround[n] = -1;
    q->CreateVertexBufferAdded(n, 0);
    ASSERT_TRUE(q->AddedVB[n]);
    cubes.push_back(o);
  }
  void TearDown() override {
    for (CVertexBuffer*& vb : vb_rt_probe) {
      DELETEVERTEXBUFFER(vb);
      vb = nullptr;
    }
    // The warp buffers are made on first use for the device of the moment.
    DELETEVERTEXBUFFER(vb_shader_rt_probe);
    DELETEVERTEXBUFFER(vb_shader_rt_probe4);
    vb_shader_rt_probe = vb_shader_rt_probe4 = nullptr;
    if (q) {
      for (size_t n = 0; n < cubes.size(); ++n) {
        DELETEVERTEXBUFFER(q->AddedVB[n]);
        q->AddedVB[n] = nullptr;
        q->Added[n] = nullptr;
      }
      q->nbAdded = 0;
      q->shaders_kill();
    }
    for (CObject3D* o : cubes) {
      o->Free();
      delete o;
    }
    cubes.clear();
    ActualScene = actual;
    SceneGL::TearDown();
  }
};

bool Near(const std::vector<int>& p, const unsigned char* c, int tol) {
  for (int k = 0; k < 3; ++k)
    if (abs(p[k] - c[k]) > tol) return false;
  return true;
}

TEST_F(PolarProbeGL, RedWhereTheLongitudeFacesPlusX) {
  ASSERT_TRUE(api->BEGIN());
  DrawSecondaryProbe(kMap, kWork, CVector{0, 0, 0}, nullptr);
  const std::vector<unsigned char> map = ReadSurface(api, kMap, "polarprobe_map");
  api->END();
  ASSERT_EQ(map.size(), (size_t)kMapW * kMapH * 4);

  const unsigned char kClear[3] = {0, 0, 0};
  // Map x 0.75 looks along +x, x 0.25 along -x; both on the equator (y 0.5).
  const int row = kMapH / 2, plusX = kMapW * 3 / 4, minusX = kMapW / 4;
  for (int dy : {-2, 0, 2}) {
    SCOPED_TRACE(dy);
    for (int dx : {-2, 0, 2}) {
      SCOPED_TRACE(dx);
      EXPECT_TRUE(Near(PixelAt(map, kMapW, plusX + dx, row + dy), kRed, 3));
      EXPECT_TRUE(Near(PixelAt(map, kMapW, minusX + dx, row + dy), kClear, 3));
    }
  }
  // Beyond the cube's face (more than 45 degrees from +x) the clear colour again.
  EXPECT_TRUE(Near(PixelAt(map, kMapW, kMapW / 2, row), kClear, 3));
  EXPECT_TRUE(Near(PixelAt(map, kMapW, 1, row), kClear, 3));
}

// Small green cubes off the axes, one seen by a side face, one by the +Y face and
// one near a face's upper edge, each where its longitude and latitude put it: map
// column x w and row y h of the read-back (the surface's rows top first, so the
// +Y pole is the bottom row).
TEST_F(PolarProbeGL, MarkersLandAtTheirDirections) {
  static char green[16 * 16 * 4];
  for (int i = 0; i < 16 * 16; ++i) green[4 * i + 1] = (char)255, green[4 * i + 3] = (char)255;
  api->CreateTexture(1, 16, 16, green, 16, 16, 0);
  // Directions normalised, then L = atan2(x, -z), B = asin(y) (numpy):
  // (-0.7, 1, 2): x 0.0536, y 0.6404; (0.5, 2, 0.3): x 0.8360, y 0.9097;
  // (0.7, -0.4, -2): x 0.5536, y 0.4406.
  const struct {
    CVector at;
    float x, y;
  } markers[] = {{{-0.7f, 1, 2}, 0.0536f, 0.6404f}, {{0.5f, 2, 0.3f}, 0.8360f, 0.9097f},
                 {{0.7f, -0.4f, -2}, 0.5536f, 0.4406f}};
  for (int k = 0; k < 3; ++k) AddCube(1 + k, 0.3f, markers[k].at, 1);
  ASSERT_TRUE(api->BEGIN());
  DrawSecondaryProbe(kMap, kWork, CVector{0, 0, 0}, nullptr);
  const std::vector<unsigned char> map = ReadSurface(api, kMap, "polarprobe_markers");
  api->END();
  ASSERT_EQ(map.size(), (size_t)kMapW * kMapH * 4);
  for (const auto& m : markers) {
    SCOPED_TRACE(std::to_string(m.x) + ", " + std::to_string(m.y));
    const int cx = (int)(m.x * kMapW), cy = (int)(m.y * kMapH);
    int green = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
      for (int x = cx - 1; x <= cx + 1; ++x)
        if (x >= 0 && x < kMapW && y >= 0 && y < kMapH && PixelAt(map, kMapW, x, y)[1] > 200) ++green;
    EXPECT_GE(green, 2);
    // Nothing green at the row mirrored about the equator.
    const int my = kMapH - 1 - cy;
    if (abs(my - cy) > 4) {
      for (int x = cx - 1; x <= cx + 1; ++x)
        if (x >= 0 && x < kMapW) {
          EXPECT_LT(PixelAt(map, kMapW, x, my)[1], 100) << x << ", " << my;
        }
    }
  }
}

}  // namespace
