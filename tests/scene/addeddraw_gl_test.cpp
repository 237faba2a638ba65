// An added cube drawn in pixels on the OpenGL device: the ambient-only drawing
// (texture times ambient) and the lit drawing with one point light, inside and
// beyond the light's range (frames in <artifacts>/scene/).
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene_gl_fixture.h"
#include "scene/effectslots.h"
#include "scene/qel.h"

namespace {

// Texel colour, ambient and clear colour of the frames.
const unsigned char kTexel[3] = {200, 160, 100};
const float kAmbient[3] = {0.5f, 0.25f, 0.75f};
const float kClear[3] = {0.1f, 0.1f, 0.2f};

class AddedDrawGL : public SceneGL {
 protected:
  CObject3D* cube = nullptr;
  CMatrix world;

  void SetUp() override {
    SceneGL::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
    q->Renderer = api;
    q->shadowsMethod = 1;
    q->shaders_init();

    // The colour texture on slot 0, a flat normal map on its bump slot.
    static char colour[16 * 16 * 4], normal[16 * 16 * 4];
    for (int i = 0; i < 16 * 16; ++i) {
      for (int c = 0; c < 3; ++c) colour[4 * i + c] = (char)kTexel[c];
      colour[4 * i + 3] = (char)255;
      normal[4 * i] = normal[4 * i + 1] = (char)128;
      normal[4 * i + 2] = normal[4 * i + 3] = (char)255;
    }
    api->CreateTexture(0, 16, 16, colour, 16, 16, 0);
    api->CreateTexture(api->bumpBase, 16, 16, normal, 16, 16, 0);

    cube = new CObject3D;
    cube->Cube(2, 2, 2);
    for (int f = 0; f < cube->nFaces; ++f) cube->Faces[f].nT = 0;
    q->Added[0] = cube;
    q->nbAdded = 1;
    q->AddedGround[0] = -1;
    q->CreateVertexBufferAdded(0, 0);
    ASSERT_TRUE(q->AddedVB[0]);
    q->Ambient.Init(kAmbient[0], kAmbient[1], kAmbient[2]);
    q->Camera = CVector{0, 0, -6};
    world.Id();
  }
  void TearDown() override {
    if (q) {
      DELETEVERTEXBUFFER(q->AddedVB[0]);
      q->AddedVB[0] = nullptr;
      q->Added[0] = nullptr;
      q->nbAdded = 0;
      cube->Free();
      delete cube;
      q->shaders_kill();
    }
    SceneGL::TearDown();
  }

  // A frame cleared, the camera looking at the cube's front face (z = -1), the
  // pass's camera matrices on the effects the draws use.
  void Begin() {
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->ClearVideoAndZBuffer(kClear[0], kClear[1], kClear[2], 1);
    api->SetProjectionFov(60);
    CMatrix view;
    view.View(q->Camera, CVector{0, 0, 1}, 0);
    api->LoadViewMatrix(view);
    CMatrix identity;
    identity.Id();
    for (int k : {FX_AMBIENT, FX_SEL_BUMPWO_A}) {
      CVertexBuffer* fx = q->SceneEffects[k];
      ASSERT_TRUE(fx);
      fx->setMatrixViewProj("VIEWPROJ");
      fx->setMatrix("REFLEC", identity);
    }
    // As the passes leave it: additive passes over equal depths; counter-clockwise
    // faces culled (the facing mode every draw restores), so the cube's outer,
    // clockwise faces show.
    api->SetParams(1, 259);
    api->SetParams(4, 1);
    api->SetParams(4, 5);
  }
  // The ambient image, then the lit image with light 0 at (0, 0, -3).
  void Frames(float range, const char* name, std::vector<unsigned char>* ambient, std::vector<unsigned char>* lit) {
    Begin();
    q->DrawAddedAmbient(0, CVector{0, 0, 0}, world, -666);
    *ambient = ReadScreen(api, (std::string(name) + "_ambient").c_str());
    api->END();

    api->SetLightPoint(0, CVector{0, 0, -3}, 1, 1, 1, 0.5f, range);
    api->lightCount = 1;
    cube->Properties[0] = 0;
    q->AmbientSecond = q->Ambient;
    q->lightPass = -1;
    Begin();
    q->DrawAdded(0, CVector{0, 0, 0}, world, world, -1, -1, 0, 0, nullptr, q);
    *lit = ReadScreen(api, name);
    api->END();
  }
};

// Texture x ambient = (100, 40, 75) at the centre; the corners keep the clear colour.
TEST_F(AddedDrawGL, AmbientDrawingShowsTextureTimesAmbient) {
  std::vector<unsigned char> ambient, lit;
  Frames(10, "added_lit", &ambient, &lit);
  ASSERT_EQ(ambient.size(), (size_t)kGLWidth * kGLHeight * 4);
  const std::vector<int> centre = PixelAt(ambient, kGLWidth, kGLWidth / 2, kGLHeight / 2);
  const int expected[3] = {100, 40, 75};
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(centre[c], expected[c], 3) << "channel " << c;
  for (int corner = 0; corner < 4; ++corner) {
    const int x = corner & 1 ? kGLWidth - 1 : 0, y = corner & 2 ? kGLHeight - 1 : 0;
    const std::vector<int> p = PixelAt(ambient, kGLWidth, x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], kClear[c] * 255, 1) << x << ", " << y << " channel " << c;
  }
}

// The face toward the light gains at least 40 over the ambient image; with the
// face beyond the light's range the image is the ambient one.
TEST_F(AddedDrawGL, PointLightBrightensTheFaceWithinItsRange) {
  std::vector<unsigned char> ambient, lit;
  Frames(10, "added_lit", &ambient, &lit);
  ASSERT_EQ(lit.size(), ambient.size());
  ASSERT_FALSE(lit.empty());
  const std::vector<int> a = PixelAt(ambient, kGLWidth, kGLWidth / 2, kGLHeight / 2);
  const std::vector<int> l = PixelAt(lit, kGLWidth, kGLWidth / 2, kGLHeight / 2);
  for (int c = 0; c < 3; ++c) EXPECT_GE(l[c] - a[c], 40) << "channel " << c;

  // The face is 2 from the light: a range of 1.5 leaves it unlit.
  std::vector<unsigned char> ambient2, beyond;
  Frames(1.5f, "added_beyond_range", &ambient2, &beyond);
  ASSERT_EQ(beyond.size(), ambient2.size());
  EXPECT_TRUE(beyond == ambient2) << "the lit image differs from the ambient one beyond the range";
}

}  // namespace
