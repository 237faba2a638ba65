// The sun's disc and glare in pixels: a scene drawing its daylight flare through
// the rendering interface on the OpenGL device (frames in <artifacts>/scene/).
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "render/api.h"
#include "scene_gl_fixture.h"
#include "scene/qel.h"

namespace {

class SunFlareGL : public SceneGL {};

// Looking straight at the sun: the pixel at the sun's point gains at least 40 in
// each channel the daylight colours, and a corner keeps the clear colour.
TEST_F(SunFlareGL, DiscBrightensTheSunPointAndNotTheCorners) {
  ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
  static char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  api->CreateTexture(1022, 16, 16, white, 16, 16, 0);
  ASSERT_TRUE(api->BEGIN());
  api->SetParams(9, 13);
  api->SetViewport(0, 0, kGLWidth, kGLHeight);
  api->ClearVideoAndZBuffer(0.1f, 0.1f, 0.2f, 1);
  api->SetProjectionFov(60);
  api->focal = 1;
  q->Renderer = api;
  q->Camera = CVector{0, 0, 0};
  CMatrix view;
  view.View(q->Camera, CVector{0, 0, 1}, 0);
  api->LoadViewMatrix(view);
  q->DayLightVector = CVector{0, 0, -1};
  q->DayLightColor.Init(0.8f, 0.6f, 0.3f);
  // Disc half-size 64 x 0.1 / (100 x 64 / 1920) = 1.92 pixels, glare 9.6.
  q->dayLightScale = 0.1f;
  const std::vector<unsigned char> before = ReadScreen(api, "sunflare_before");
  q->DrawDayLight();
  const std::vector<unsigned char> after = ReadScreen(api, "sunflare");
  api->END();
  ASSERT_EQ(before.size(), (size_t)kGLWidth * kGLHeight * 4);
  ASSERT_EQ(after.size(), before.size());

  const std::vector<int> sun0 = PixelAt(before, kGLWidth, kGLWidth / 2, kGLHeight / 2);
  const std::vector<int> sun1 = PixelAt(after, kGLWidth, kGLWidth / 2, kGLHeight / 2);
  for (int c = 0; c < 3; ++c) EXPECT_GE(sun1[c] - sun0[c], 40) << "channel " << c;
  for (int corner = 0; corner < 4; ++corner) {
    const int x = corner & 1 ? kGLWidth - 1 : 0, y = corner & 2 ? kGLHeight - 1 : 0;
    EXPECT_EQ(PixelAt(after, kGLWidth, x, y), PixelAt(before, kGLWidth, x, y)) << x << ", " << y;
  }
}

}  // namespace
