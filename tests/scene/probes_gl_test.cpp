// Reflections and shots in pixels on the OpenGL device: a scene of one red cube
// on +x rendered from the origin into a texture slot, and the cube shot on its
// own (slot images in <artifacts>/scene/).
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/globals.h"
#include "image/png.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "render/textureslot.h"
#include "render/vertexbuffer.h"
#include "scene/probes.h"
#include "scene/qel.h"
#include "scene_gl_fixture.h"

namespace {

const unsigned char kRed[4] = {255, 0, 0, 255};
constexpr int kSurface = 5;  // 50043, where reflections and shots render

void SaveImage(const std::string& name, unsigned char* rgba, int w, int h) {
  mkdir(VELMORA_ARTIFACTS, 0755);
  mkdir(VELMORA_ARTIFACTS "/scene", 0755);
  IMAGE_DATAS image = {rgba, w, h, 0, 1, 0};
  QUICKSAVE_PNG((std::string(VELMORA_ARTIFACTS "/scene/") + name + ".png").c_str(), &image, 1);
}

std::vector<int> Pixel(const unsigned char* rgba, int w, int x, int y) {
  const unsigned char* p = rgba + ((size_t)y * w + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

class ProbeViewsGL : public SceneGL {
 protected:
  QEL* actual = nullptr;
  CObject3D* cube = nullptr;

  void SetUp() override {
    SceneGL::SetUp();
    q->Renderer = api;
    q->InitVideoWindowed(kGLWidth, kGLHeight, 1.0f);
    ASSERT_TRUE(api->videoReady);
    api->setupRenderTexture(kSurface, kGLWidth, kGLHeight);
    static char red[16 * 16 * 4];
    for (int i = 0; i < 16 * 16; ++i) memcpy(red + 4 * i, kRed, 4);
    api->CreateTexture(0, 16, 16, red, 16, 16, 0);
    actual = ActualScene;
    ActualScene = q;
    // Unlit: the ambient pass alone, at full strength, shows the texel as it is.
    q->Ambient.Init(1, 1, 1);
    q->AmbientSecond = q->Ambient;
    q->SuperRendu = 1;
    q->shadowsMethod = 0;
    q->shaders_init();
    q->nbLights = 0;
    api->lightCount = 0;
    q->activeLights = q->activeDaylight = 0;

    // The cube of side 2 centred on (5, 0, 0), a world object of its own.
    cube = new CObject3D;
    cube->Cube2(2, 2, 2);
    for (int f = 0; f < cube->nFaces; ++f) cube->Faces[f].nT = 0;
    const CVector at{5, 0, 0};
    cube->Coo = at;
    cube->Rot = CVector{0, 0, 0};
    cube->M.Id();
    cube->M.Translation(at);
    cube->Status = 1;
    cube->Status5 = cube->InView = 1;
    cube->Radius = 1.8f;
    const float box[6] = {4, 6, -1, 1, -1, 1};
    memcpy(cube->Bounds, box, sizeof box);
    for (int k = 0; k < 3; ++k) cube->Properties[k] = -1;
    q->World[0] = cube;
    q->nbWorld = 1;
    q->WorldVisible[0] = 1;
    q->WorldLightingMode[0] = 1;
    q->WorldVB[0] = api->CreateMultiGroupFrom(cube, 0x20008D);
    ASSERT_TRUE(q->WorldVB[0]);
  }
  void TearDown() override {
    DELETEVERTEXBUFFER(vbshot1);
    DELETEVERTEXBUFFER(vbshot);
    vbshot1 = vbshot = nullptr;
    if (q) {
      DELETEVERTEXBUFFER(q->WorldVB[0]);
      q->WorldVB[0] = nullptr;
      q->World[0] = nullptr;
      q->nbWorld = 0;
      q->shaders_kill();
      for (int s = 0; s < SCENE_SLOTS; ++s) q->EraseTexture(s);
    }
    if (cube) {
      cube->Free();
      delete cube;
    }
    ActualScene = actual;
    SceneGL::TearDown();
  }
};

// From the origin along +x the cube fills the view's centre: red within 3; along
// -x only the cleared surface shows (black, made opaque).
TEST_F(ProbeViewsGL, ReflectionOfTheRedCube) {
  const struct {
    CVector direction;
    std::vector<int> centre;
    const char* name;
  } rows[] = {
      {{1, 0, 0}, {255, 0, 0, 255}, "probe_reflection_plus_x"},
      {{-1, 0, 0}, {0, 0, 0, 255}, "probe_reflection_minus_x"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(api->BEGIN());
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kGLWidth, kGLHeight);
    api->ClearVideoAndZBuffer(0, 0, 0, 1);
    const int slot = CreateNewTextureReflection(-1, CVector{0, 0, 0}, r.direction, nullptr, 0);
    api->END();
    ASSERT_GE(slot, 0);
    TextureSlot& t = q->Textures[slot];
    ASSERT_TRUE(t.Pixels);
    ASSERT_EQ(t.Width, kGLWidth);
    ASSERT_EQ(t.Height, kGLHeight);
    SaveImage(r.name, t.Pixels, t.Width, t.Height);
    const std::vector<int> c = Pixel(t.Pixels, t.Width, t.Width / 2, t.Height / 2);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], r.centre[k], 3) << "channel " << k;
    q->EraseTexture(slot);
  }
}

// The cube shot on its own, white vertex colour: the alpha-tested effect shows
// the red texel at the centre and a corner keeps the clear colour (0, 0, 0, 0).
// Without the editor the focal distance is 48 x 768 / 48 = 768 (a field of about
// 3.6 degrees): 100 away the cube spans about a third of the height; bound, R =
// 768 x 1.3 x 2 / 48 = 41.6 frames it from any distance.
TEST_F(ProbeViewsGL, ShotOfTheRedCube) {
  const struct {
    CVector camera;
    int bound;
    const char* name;
  } rows[] = {{{-95, 0, 0}, 0, "probe_shot"}, {{-3, 0, 0}, 1, "probe_shot_bound"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(api->BEGIN());
    IMAGE_DATAS image = {};
    CreateNewTextureFromObjectSingle(cube, &image, r.camera, CVector{5, 0, 0}, 0, r.bound);
    api->END();
    ASSERT_TRUE(image.data);
    SaveImage(r.name, image.data, image.width, image.height);
    const std::vector<int> c = Pixel(image.data, image.width, image.width / 2, image.height / 2);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], kRed[k], 3) << "centre, channel " << k;
    EXPECT_EQ(Pixel(image.data, image.width, 0, 0), (std::vector<int>{0, 0, 0, 0}));
    free(image.data);
  }
}

}  // namespace
