// An added cube's stencil shadow volume in pixels on the OpenGL device: a lit
// plane, the cube's volume into the stencil buffer, then a full-view quad where
// the stencil is zero (frames in <artifacts>/scene/).
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene_gl_fixture.h"
#include "scene/qel.h"

namespace {

class StencilVolumesGL : public SceneGL {
 protected:
  CVertexBuffer* plane = nullptr;
  void TearDown() override {
    q->Renderer = nullptr;
    delete q;
    q = nullptr;
    DELETEVERTEXBUFFER(plane);
    SceneGL::TearDown();
  }
  // The square y = 0, |x|, |z| <= 30, in one colour.
  void DrawPlane(float r, float g, float b) {
    plane = new CVertexBuffer;
    plane->format = VB_POSITIONS | VB_COLOURS;
    plane->Init(4, 6);
    plane->LockVertices();
    const float corners[4][2] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
    for (int i = 0; i < 4; ++i) {
      plane->SetVertex(i, corners[i][0], 0, corners[i][1]);
      plane->SetColor(i, r, g, b, 1);
    }
    plane->UnlockVertices();
    plane->LockIndices();
    plane->SetIndices(0, 0, 1, 2);
    plane->SetIndices(1, 0, 2, 3);
    plane->UnlockIndices();
    api->SetParams(4, 0);
    api->SetParams(1, 1);
    api->LoadWorldMatrixId();
    api->SetVertexBuffer(plane);
    api->DrawVertexBuffer();
  }
};

// The plane's colour stays exactly where the plane lies in the cube's shadow (the
// cube's corners projected from the light onto the plane, then to the screen), the
// quad's colour covers everything else; pixels within one of the border may be
// either.
TEST_F(StencilVolumesGL, QuadLeavesTheShadowedPlaneOnly) {
  ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
  static char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  api->CreateTexture(1, 16, 16, white, 16, 16, 0);
  ASSERT_TRUE(api->BEGIN());
  api->SetParams(9, 13);
  api->SetViewport(0, 0, kGLWidth, kGLHeight);
  api->ClearVideoAndZBuffer(0.1f, 0.1f, 0.2f, 1);
  api->SetProjectionFov(60);
  q->Renderer = api;
  q->Camera = CVector{0, 10, -11};
  CMatrix view;
  view.View(q->Camera, CVector{0, -10, 12}, 0);
  api->LoadViewMatrix(view);
  DrawPlane(0.2f, 0.6f, 0.4f);
  const std::vector<unsigned char> lit = ReadScreen(api, "stencilvolumes_plane");

  // The cube of side 4 centred at (0.5, 4, 0.5), lit from (2, 12, 1).
  const CVector light{2, 12, 1}, centre{0.5f, 4, 0.5f};
  api->SetLightPoint(0, light, 1, 1, 1, 1, 100);
  CObject3D* cube = new CObject3D;
  cube->Cube(4, 4, 4);
  cube->Radius = 2 * sqrtf(3.0f);
  q->Added[0] = cube;
  q->nbAdded = 1;
  q->AddedEdgesVB[0] = new CVertexBuffer;
  q->AddedEdgesVB[0]->CreateDegeneratedEdgesDynamicMerged(cube);
  q->SetShadowVolumeLength(20);
  CMatrix world;
  world.Id();
  world.Translation(centre);
  q->DrawAddedShadowVolume(0, 0, world);
  q->Added[0] = nullptr;
  q->nbAdded = 0;
  DELETEVERTEXBUFFER(q->AddedEdgesVB[0]);
  q->AddedEdgesVB[0] = nullptr;
  cube->Free();
  delete cube;

  api->SetParams(9, 21);
  api->SetParams(12, 25);  // where the stencil is 0
  api->SetParams(4, 0);
  api->SetParams(6, 0);
  api->SetTexture(1);
  api->Quad(0, 0, (float)kGLWidth, (float)kGLHeight, 0, 0, 1, 1, 1, 0, 1, 1);
  api->Flush();
  const std::vector<unsigned char> after = ReadScreen(api, "stencilvolumes");
  api->SetParams(9, 20);
  api->END();
  ASSERT_EQ(lit.size(), (size_t)kGLWidth * kGLHeight * 4);
  ASSERT_EQ(after.size(), lit.size());

  // The shadow on y = 0: each corner pushed from the light down to the plane.
  std::vector<Point2> screen;
  api->LoadWorldMatrixId();
  for (int k = 0; k < 8; ++k) {
    const double cx = centre.x + (k & 1 ? 2 : -2), cy = centre.y + (k & 2 ? 2 : -2), cz = centre.z + (k & 4 ? 2 : -2);
    const double s = light.y / (light.y - cy);
    const CVector onPlane{(float)(light.x + (cx - light.x) * s), 0, (float)(light.z + (cz - light.z) * s)};
    // Project gives the window's pixels, rows top first.
    const CVector p = api->Project(onPlane);
    screen.push_back(Point2{p.x, p.y});
  }
  const std::vector<Point2> shadow = Hull(screen);
  ASSERT_GE(shadow.size(), 4u);

  int inside = 0, outside = 0, wrong = 0;
  const std::vector<int> quad = {255, 0, 255, 255};
  for (int y = 0; y < kGLHeight; ++y)
    for (int x = 0; x < kGLWidth; ++x) {
      const double d = Inside(shadow, Point2{x + 0.5, y + 0.5});
      const std::vector<int> got = PixelAt(after, kGLWidth, x, y);
      if (d > 1) {
        ++inside;
        if (got != PixelAt(lit, kGLWidth, x, y)) ++wrong;
      } else if (d < -1) {
        ++outside;
        if (got != quad) ++wrong;
      }
    }
  EXPECT_GT(inside, 200) << "the shadow covers some pixels";
  EXPECT_GT(outside, kGLWidth * kGLHeight / 2);
  EXPECT_EQ(wrong, 0);
}

}  // namespace
