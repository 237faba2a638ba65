// The leaf effect in pixels on the OpenGL device: a leaf card of a texture whose
// texels of alpha 0x80 are cut (red ones never show) and of 0x81 drawn (green),
// the cleared blue showing through. Frames in <artifacts>/scene/.
#include <gtest/gtest.h>

#include <vector>

#include "../scene/scene_gl_fixture.h"
#include "render/api.h"
#include "world/vegetal.h"

namespace {

class TreeDrawGL : public SceneGL {
 protected:
  void DrawCard(int mode);
};

// Both modes: the plain effects and the sway effects (blend weights in the
// buffer) draw the card.
TEST_F(TreeDrawGL, LeafTexelsOfAlpha0x80AreCutAnd0x81Drawn) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    DrawCard(mode);
  }
}

void TreeDrawGL::DrawCard(int mode) {
  if (!api->videoReady) ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
  // 64 x 64: red of alpha 0x80 on the left, then green of 0x80 (so that the
  // filtering never mixes red into a texel that passes), then green of 0x81.
  static char texels[64 * 64 * 4];
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      char* p = texels + 4 * (y * 64 + x);
      const bool red = x < 24;
      p[0] = red ? (char)230 : 20, p[1] = red ? 20 : (char)230, p[2] = 20;
      p[3] = (char)(x < 32 ? 0x80 : 0x81);
    }
  api->CreateTexture(1, 64, 64, texels, 64, 64, 1);  // alpha kept
  CVegetalParams params = {};
  params.levels = 0;
  params.leafSize = 1;
  params.random = &hazard;
  CVegetal tree;
  tree.api = api;
  tree.useMetaballs = 0;
  tree.setMode(mode);
  tree.gen(&params, 0, 0, 0);
  tree.setTex(1, 1, 1, 1, 1);
  ASSERT_NE(tree.buffers[0], nullptr);
  ASSERT_TRUE(api->BEGIN());
  api->SetParams(9, 13);
  api->SetViewport(0, 0, kGLWidth, kGLHeight);
  api->ClearVideoAndZBuffer(0, 0, 1, 1);
  api->SetProjectionFov(60);
  // The card (in the tree's x-z plane) turned to face the camera down +z.
  CMatrix view;
  const CVector eye = {0, 0, -3};
  view.View(eye, CVector{0, 0, 1}, 0);
  api->LoadViewMatrix(view);
  CMatrix world;
  world.Id();
  world.RotationDegre(90, 0, 0);
  api->LoadWorldMatrix(world);
  tree.draw(eye, CVector{0, 1, 0}, CVector{1, 1, 1}, CVector{0, 0, 0});
  const std::vector<unsigned char> image = ReadScreen(api, mode ? "tree_leaf_alpha_sway" : "tree_leaf_alpha");
  api->END();
  ASSERT_EQ(image.size(), (size_t)kGLWidth * kGLHeight * 4);
  int red = 0, green = 0, blue = 0;
  for (size_t i = 0; i < image.size(); i += 4) {
    const int r = image[i], g = image[i + 1], b = image[i + 2];
    red += r > 120 && g < 60;
    green += g > 120 && r < 60 && b < 60;
    blue += b > 200 && r < 40 && g < 40;
  }
  EXPECT_EQ(red, 0);
  EXPECT_GT(green, 100);
  EXPECT_GT(blue, 100);
  tree.clean();
  ReleaseVegetalEffects();
}

}  // namespace
