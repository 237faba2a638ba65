// The ray tracer's depth frame against the OpenGL device: the same scene drawn
// through the device's own viewport, projection and view on Mesa (llvmpipe
// under Xvfb), its depth buffer read back and turned into view depths.
#include <math.h>

#include <vector>

#include "../platform/opengl_fixture.h"
#include "publish/raytrace/frame.h"
#include "publish/raytrace/prepare.h"
#include "ray_fixture.h"
#include "render/vertexbuffer.h"

namespace {

class RayTraceGL : public OpenGLTest {
 protected:
  void SetUp() override {
    OpenGLTest::SetUp();
    EmptyScene();
    FrameSides().Clear();
    RayPoolRestart(4);
  }
  void TearDown() override {
    RayPoolRestart(0);
    EmptyScene();
    FrameSides().Clear();
    OpenGLTest::TearDown();
  }
  // The view depth of the window's depth buffer at (x, y), y from the top; -1
  // where it holds the cleared far value. The device's projection gives clip
  // z = m10 zg + m14 and w = -zg for the eye-space zg = -depth.
  float Depth(int x, int y) const {
    float d = 1;
    glReadPixels(x, kWindowHeight - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    if (d >= 1.0f) return -1.0f;
    const float* m = api->apiProj.m;
    return (float)((double)m[14] / ((2.0 * d - 1.0) + (double)m[10]));
  }
};

// A hundred quads facing the eye at depths 8 to 70 (every corner within the
// rays' 100 units). The tracer's 200 x 150 frame over the 800 x 600 window
// sends its ray (i, j) through the window's point (4i, 4j), the corner that
// the pixels (4i - 1 .. 4i, 4j - 1 .. 4j) share: its depth is that of one of
// them within 1e-3 relative, its misses are theirs (framing within a pixel),
// and most rays agree with the pixel at their corner.
TEST_F(RayTraceGL, HundredQuadsDepthAgainstTheDevice) {
  const std::vector<CVector> corners = RayHundredQuads(8, 70);
  ASSERT_EQ(ViewerSetUp(), 1);
  api->BEGIN();
  api->SetViewport(0, 0, kWindowWidth, kWindowHeight);
  api->SetProjection(kWindowWidth, kWindowHeight);
  CMatrix view;
  view.Id();
  view.View(CVector{0, 0, 0}, CVector{0, 0, 1}, 0);
  api->LoadViewMatrix(view);
  api->LoadWorldMatrixId();

  // The tracer first, through the device's interface.
  const int W = 200, H = 150;
  Tags(&Scene, api->view);
  RayTrace t;
  t.view.scene = &Scene, t.view.api = api, t.api = api;
  t.renderx = kWindowWidth, t.rendery = kWindowHeight;
  std::vector<float> traced(W * H, -7.0f);
  RayTraceRows(t, RAY_DEPTH, W, H, traced.data());

  // The same triangles through the device: depth test on, culling off.
  api->ClearVideoAndZBuffer(0, 0, 0, 1);
  api->SetParams(1, 1);
  api->SetParams(4, 0);
  api->SetParams(6, 0);
  CVertexBuffer quads;
  quads.format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
  quads.Init((int)corners.size(), (int)corners.size() / 2 * 3);
  for (size_t v = 0; v < corners.size(); ++v) {
    quads.positions[v * 3] = corners[v].x, quads.positions[v * 3 + 1] = corners[v].y;
    quads.positions[v * 3 + 2] = corners[v].z;
    for (int k = 0; k < 4; ++k) quads.colours[v * 4 + k] = 1;
    quads.texcoords0[v * 2] = quads.texcoords0[v * 2 + 1] = 0.5f;
  }
  for (int q = 0; q < (int)corners.size() / 4; ++q) {
    quads.SetIndices(2 * q, 4 * q, 4 * q + 2, 4 * q + 1);
    quads.SetIndices(2 * q + 1, 4 * q, 4 * q + 3, 4 * q + 2);
  }
  quads.UnlockVertices();
  quads.UnlockIndices();
  api->SetVertexBuffer(&quads);
  api->DrawVertexBuffer();
  api->Flush();
  glFinish();

  auto same = [](float a, float b) { return a == b || (a > 0 && b > 0 && fabsf(a - b) <= 1e-3f * b); };
  int agree = 0, hits = 0;
  for (int j = 0; j < H; ++j)
    for (int i = 0; i < W; ++i) {
      const float d = traced[j * W + i];
      ASSERT_NE(d, -7.0f);
      hits += d != -1.0f;
      const int x = 4 * i, y = 4 * j;
      if (same(d, Depth(x, y))) {
        ++agree;
        continue;
      }
      bool near = false;
      for (int dy = -1; dy <= 0 && !near; ++dy)
        for (int dx = -1; dx <= 0 && !near; ++dx)
          if (x + dx >= 0 && y + dy >= 0) near = same(d, Depth(x + dx, y + dy));
      EXPECT_TRUE(near) << i << "," << j << ": " << d << " against " << Depth(x, y);
    }
  EXPECT_GT(hits, W * H / 4);
  EXPECT_LT(hits, W * H);
  EXPECT_GT(agree, W * H * 95 / 100);
  api->SetVertexBuffer(nullptr);
  quads.Release();
  api->SetParams(1, 0);
  api->END();
}

}  // namespace
