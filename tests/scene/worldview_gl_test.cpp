// World points drawn in pixels on the OpenGL device land where the interface's
// Project puts them: the world's y points down the screen (below the camera's
// axis for +y), through both roads of the view to the effects, the world x view x
// projection of the immediate forms ("MODEL") and the view x projection of the
// built-in object effects ("VIEWPROJ"). Frames in <artifacts>/scene/.
#include <string.h>

#include <string>
#include <vector>

#include "render/api.h"
#include "render/vertexbuffer.h"
#include "scene_gl_fixture.h"

namespace {

class WorldViewGL : public SceneGL {
 protected:
  CVertexBuffer* quad = nullptr;

  void SetUp() override {
    SceneGL::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(kGLWidth, kGLHeight, 0), 1);
    static char white[16 * 16 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1023, 16, 16, white, 16, 16, 0);
    // A square of side 0.8 about the origin in the plane z = 0, in one colour.
    quad = new CVertexBuffer;
    quad->format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
    quad->Init(4, 6);
    const float corners[4][2] = {{-0.4f, -0.4f}, {0.4f, -0.4f}, {0.4f, 0.4f}, {-0.4f, 0.4f}};
    for (int k = 0; k < 4; ++k) {
      quad->positions[3 * k] = corners[k][0], quad->positions[3 * k + 1] = corners[k][1];
      quad->positions[3 * k + 2] = 0;
      quad->texcoords0[2 * k] = quad->texcoords0[2 * k + 1] = 0.5f;
    }
    quad->SetIndices(0, 0, 1, 2);
    quad->SetIndices(1, 0, 2, 3);
    quad->UnlockIndices();
  }
  void TearDown() override {
    DELETEVERTEXBUFFER(quad);
    SceneGL::TearDown();
  }
  void Colour(const float c[3]) {
    for (int k = 0; k < 4; ++k) {
      for (int i = 0; i < 3; ++i) quad->colours[4 * k + i] = c[i];
      quad->colours[4 * k + 3] = 1;
    }
    quad->UnlockVertices();
  }
};

// Where a marker at p must show, by Project (rows top first).
Point2 Projected(C3DAPI* api, const CVector& p) {
  const CVector s = api->Project(p);
  return Point2{s.x, s.y};
}

TEST_F(WorldViewGL, PointsLandWhereProjectPutsThem) {
  struct Marker {
    const char* name;
    CVector at;
    float colour[3];
    bool object;  // drawn as an object buffer (VIEWPROJ), else as a flat quad (MODEL)
  };
  const Marker markers[] = {
      {"+y quad", {0, 2.5f, 0}, {1, 0, 0}, false},   {"-y quad", {0, -2.5f, 0}, {0, 1, 0}, false},
      {"+x quad", {3.5f, 1, 0}, {0, 0, 1}, false},  {"+y object", {-3, 2, 0}, {1, 1, 0}, true},
      {"-y object", {-3, -2, 0}, {0, 1, 1}, true},
  };
  ASSERT_TRUE(api->BEGIN());
  api->SetParams(9, 13);
  api->SetViewport(0, 0, kGLWidth, kGLHeight);
  api->ClearVideoAndZBuffer(0, 0, 0, 1);
  api->SetProjectionFov(60);
  CMatrix view;
  view.View(CVector{0, 0, -10}, CVector{0, 0, 1}, 0);
  api->LoadViewMatrix(view);
  api->SetParams(1, 0);
  api->SetParams(6, 0);
  api->SetTexture(1023);
  for (const Marker& m : markers) {
    api->SetParams(4, 0);  // both windings: the markers' facing is not under test
    if (m.object) {
      CMatrix world;
      world.Id();
      world.Translation(m.at);
      api->LoadWorldMatrix(world);
      Colour(m.colour);
      api->SetVertexBuffer(quad);
      api->DrawVertexBuffer();
    } else {
      api->LoadWorldMatrixId();
      const float h = 0.4f;
      api->Quad_Flat(m.at + CVector{-h, -h, 0}, m.at + CVector{h, -h, 0}, m.at + CVector{h, h, 0},
                     m.at + CVector{-h, h, 0}, m.colour[0], m.colour[1], m.colour[2]);
    }
  }
  api->Flush();
  api->LoadWorldMatrixId();
  const std::vector<unsigned char> image = ReadScreen(api, "worldview_markers");
  api->END();
  ASSERT_EQ(image.size(), (size_t)kGLWidth * kGLHeight * 4);

  for (const Marker& m : markers) {
    SCOPED_TRACE(m.name);
    const Point2 p = Projected(api, m.at);
    ASSERT_TRUE(p.x >= 1 && p.x < kGLWidth - 1 && p.y >= 1 && p.y < kGLHeight - 1) << p.x << ", " << p.y;
    const std::vector<int> want = {(int)(m.colour[0] * 255), (int)(m.colour[1] * 255), (int)(m.colour[2] * 255)};
    const std::vector<int> got = PixelAt(image, kGLWidth, (int)p.x, (int)p.y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 3) << "channel " << c << " at " << p.x << ", " << p.y;
    // Not at the row mirrored about the view's centre line: the image is not upside down.
    const int mirrored = kGLHeight - 1 - (int)p.y;
    const std::vector<int> other = PixelAt(image, kGLWidth, (int)p.x, mirrored);
    EXPECT_FALSE(abs(other[0] - want[0]) <= 3 && abs(other[1] - want[1]) <= 3 && abs(other[2] - want[2]) <= 3)
        << "also at " << p.x << ", " << mirrored;
  }
  // World +y below the axis, -y above it, +x to the right.
  EXPECT_GT(Projected(api, markers[0].at).y, kGLHeight / 2);
  EXPECT_LT(Projected(api, markers[1].at).y, kGLHeight / 2);
  EXPECT_GT(Projected(api, markers[2].at).x, kGLWidth / 2);
}

}  // namespace
