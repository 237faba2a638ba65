// Fog layers and lightning bolts in pixels on the OpenGL device: one layer blended
// over a cleared target, and one bolt across the view added onto it (frames in
// <artifacts>/scene/).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "foundation/globals.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene/fogbolts.h"
#include "scene/qel.h"
#include "scene_gl_fixture.h"

namespace {

constexpr float kClear = 40.0f / 255;

class FogBoltsGL : public SceneGL {
 protected:
  QEL* actual = nullptr;
  CVector camera{}, target{};

  void SetUp() override {
    SceneGL::SetUp();
    actual = ActualScene;
    camera = ::Camera;
    target = ::Target;
  }
  void TearDown() override {
    vbThunderBolt.Release();  // its GL buffers go with this device
    BanksOfThunderBolts[0].ResetThunder();
    FOG_nt = 0;
    ActualScene = actual;
    ::Camera = camera;
    ::Target = target;
    SceneGL::TearDown();
  }
  // Video, a white 4 x 4 texture in slot 3, the scene on this interface, a frame
  // begun on the window cleared to (40, 40, 40) and looking from `from` at `to`.
  void Frame(const CVector& from, const CVector& to) {
    ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
    static char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(3, 4, 4, white, 4, 4, 0);
    q->Renderer = api;
    ActualScene = q;
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->ClearVideoAndZBuffer(kClear, kClear, kClear, 1);
    api->SetProjectionFov(60);
    api->focal = 32;
    ::Camera = from;
    ::Target = to;
    CMatrix view;
    view.View(from, to - from, 0);
    api->LoadViewMatrix(view);
    api->LoadWorldMatrixId();
  }
};

// Blended at 0.15 with the caller's fog states: 0.15 x 255 + 0.85 x 40 = 72.25 at
// the centre and the four corners.
TEST_F(FogBoltsGL, FogLayerBlendsOverTheTarget) {
  Frame(CVector{0, 0, 0}, CVector{1, 0, 0});
  FOG_nt = 3;
  api->SetParams(1, 1);
  api->SetParams(1, 17);
  api->SetParams(5, 0);
  api->SetParams(14, 0);
  api->SetParams(5, 1);
  api->SetParams(6, 1);
  api->SetParams(4, 5);
  DrawBrouillard((float)kGLWidth, (float)kGLHeight, 20, 0);
  api->Flush();
  api->SetParams(6, 0);
  const std::vector<unsigned char> frame = ReadScreen(api, "fog_layer");
  api->END();
  ASSERT_EQ(frame.size(), (size_t)kGLWidth * kGLHeight * 4);
  const int points[5][2] = {{kGLWidth / 2, kGLHeight / 2}, {0, 0}, {kGLWidth - 1, 0}, {0, kGLHeight - 1},
                            {kGLWidth - 1, kGLHeight - 1}};
  for (const auto& p : points) {
    const std::vector<int> c = PixelAt(frame, kGLWidth, p[0], p[1]);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(c[k], 0.15 * 255 + 0.85 * 40, 2) << p[0] << ", " << p[1] << " channel " << k;
  }
}

// Looking straight down, a bolt along x from the left edge to the right: every
// column it crosses has a pixel at least 30 above the clear colour, and the
// corners stay as they were.
TEST_F(FogBoltsGL, BoltLightsItsLineAndNotTheCorners) {
  Frame(CVector{0, 10, 0}, CVector{0, 0, 0});
  GenereThunderBolt();
  // The half-width of the view at the ground, from the projection.
  const float perUnit = api->Project(CVector{1, 0, 0}).x - api->Project(CVector{0, 0, 0}).x;
  ASSERT_GT(fabsf(perUnit), 1.0f);
  const float half = (kGLWidth / 2) / fabsf(perUnit);
  const CVector a{-half, 0, 0}, b{half, 0, 0};
  EXPECT_NEAR(std::min(api->Project(a).x, api->Project(b).x), 0, 0.5f);
  EXPECT_NEAR(std::max(api->Project(a).x, api->Project(b).x), kGLWidth, 0.5f);
  Position_random = 0;
  ASSERT_EQ(BanksOfThunderBolts[0].AddThunder(a, b, 3), 0);
  const std::vector<unsigned char> before = ReadScreen(api, "bolt_before");
  BanksOfThunderBolts[0].AffThunderBolts();
  const std::vector<unsigned char> after = ReadScreen(api, "bolt");
  api->END();
  ASSERT_EQ(before.size(), (size_t)kGLWidth * kGLHeight * 4);
  ASSERT_EQ(after.size(), before.size());

  for (int x = 1; x < kGLWidth - 1; ++x) {
    int brightest = 0;
    for (int y = 0; y < kGLHeight; ++y) brightest = std::max(brightest, PixelAt(after, kGLWidth, x, y)[0]);
    EXPECT_GE(brightest, 40 + 30) << "column " << x;
  }
  for (int corner = 0; corner < 4; ++corner) {
    const int x = corner & 1 ? kGLWidth - 1 : 0, y = corner & 2 ? kGLHeight - 1 : 0;
    EXPECT_EQ(PixelAt(after, kGLWidth, x, y), PixelAt(before, kGLWidth, x, y)) << x << ", " << y;
    EXPECT_NEAR(PixelAt(after, kGLWidth, x, y)[0], 40, 1);
  }
}

}  // namespace
