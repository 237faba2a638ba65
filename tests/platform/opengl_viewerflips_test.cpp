// The viewer's flips and depths read back from OpenGL: the depths that depth
// quads write, a depth quad drawn into a surface and sampled back, and a mapped
// triangle that samples a surface.
#include <string.h>

#include "mesh/object/object3d.h"
#include "opengl_fixture.h"

namespace {

class ViewerFlipsGL : public OpenGLTest {
 protected:
  // The viewer's frame start with the window cleared black and a white slot 1023.
  void Frame() {
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    ASSERT_EQ(ViewerSetUp(), 1);
    static char white[16 * 16 * 4];
    memset(white, 255, sizeof white);
    api->CreateTexture(1023, 16, 16, white, 16, 16, 0);
    api->BEGIN();
    Target(13, kWindowWidth, kWindowHeight, 0, 0, 0);
  }
  // A render target with its whole viewport, cleared to a colour, culling,
  // depth test and blending off, the white texture.
  void Target(int code, int w, int h, float r, float g, float b) {
    api->SetParams(9, code);
    api->SetViewport(0, 0, (float)w, (float)h);
    api->ClearVideoAndZBuffer(r, g, b, 1);
    api->SetParams(4, 1);
    api->SetParams(4, 5);
    api->SetParams(1, 0);
    api->SetParams(6, 0);
    api->SetTexture(1023);
  }
  static void Pixel(int x, int y, unsigned char* rgba) {
    glReadPixels(x, kWindowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  static float Depth(int x, int y) {
    float d = -1;
    glReadPixels(x, kWindowHeight - 1 - y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
  }
  // Surface 0 (128 x 128): a red band over its top 16 rows, blue below.
  void BandedSurface() {
    Target(50038, 128, 128, 0, 0, 1);
    api->Quad(0, 0, 128, 16, 0, 0, 1, 1, 1, 0, 0, 1);
    api->Flush();
    Target(13, kWindowWidth, kWindowHeight, 0, 0, 0);
  }
};

// Depth quads write 0.5 - 0.5 z, Quad0 writes 0.9.
TEST_F(ViewerFlipsGL, DepthQuadsWriteTheirDepths) {
  Frame();
  api->SetParams(1, 1);
  const struct {
    float z, depth;
  } rows[] = {{1, 0}, {0.5f, 0.25f}, {0, 0.5f}, {-0.5f, 0.75f}};
  for (int i = 0; i < 4; ++i) api->QuadZ(rows[i].z, 0, 100.0f * i, 100, 40, 40, 0, 0, 1, 1, 1, 1, 1);
  api->Flush();
  api->Quad0(500, 100, 40, 40, 0, 0, 1, 1, 1, 1, 1);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(Depth(100 * i + 20, 120), rows[i].depth, 1e-3f) << rows[i].z;
  EXPECT_NEAR(Depth(520, 120), 0.9f, 1e-3f);
  EXPECT_NEAR(Depth(700, 120), 1.0f, 1e-3f);  // cleared
  api->SetParams(1, 0);
  api->END();
}

// A depth quad drawn at the top of a surface, sampled back by a depth quad on the
// window, comes out at the top.
TEST_F(ViewerFlipsGL, DepthQuadThroughASurfaceKeepsTheTopAtTheTop) {
  Frame();
  Target(50038, 128, 128, 0, 0, 1);
  api->QuadZ(0, 0, 0, 0, 128, 16, 0, 0, 1, 1, 1, 0, 0);
  api->Flush();
  Target(13, kWindowWidth, kWindowHeight, 0, 0, 0);
  api->SetTexture(-1);
  api->QuadZ(0, 0, 0, 0, 128, 128, 0, 0, 1, 1, 1, 1, 1);
  api->Flush();
  unsigned char top[4], bottom[4];
  Pixel(64, 4, top);
  Pixel(64, 120, bottom);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(bottom[0], 0);
  EXPECT_EQ(bottom[2], 255);
  api->END();
}

// Tri_Mapping with texture -1: the corners with v = 0 read the top of the surface.
TEST_F(ViewerFlipsGL, MappedTriangleReadsASurfaceTopAtVZero) {
  Frame();
  BandedSurface();
  CObject3D* tri = new CObject3D;
  tri->Init(3, 1);
  // The upper right half of the window, in clip coordinates.
  tri->Vertices[0].Calc.Init(-1, 1, 0.5f);
  tri->Vertices[1].Calc.Init(1, 1, 0.5f);
  tri->Vertices[2].Calc.Init(1, -1, 0.5f);
  tri->Faces[0].Init(0, 1, 2);
  tri->Faces[0].mp0.Init(0, 0);
  tri->Faces[0].mp1.Init(1, 0);
  tri->Faces[0].mp2.Init(1, 1);
  tri->SetFaces();
  api->world.Id();
  api->view.Id();
  api->proj.Id();
  api->SetTexture(-1);
  api->Tri_Mapping(&tri->Faces[0]);
  unsigned char top[4], bottom[4];
  Pixel(kWindowWidth - 10, 5, top);
  Pixel(kWindowWidth - 5, kWindowHeight - 20, bottom);
  EXPECT_EQ(top[0], 255);
  EXPECT_EQ(top[2], 0);
  EXPECT_EQ(bottom[0], 0);
  EXPECT_EQ(bottom[2], 255);
  DeleteObject(tri);
  api->END();
}

}  // namespace
