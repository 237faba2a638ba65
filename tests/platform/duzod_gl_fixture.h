// The editor's Duzod renderer on the OpenGL device (Mesa's 3.3 core profile on a
// surfaceless EGL context) with its function family installed, a 64 x 48 view and
// the shader compiler; pixels are read back through the family and the device.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "mesa_context.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/kit/view.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"

constexpr int kGLWidth = 64, kGLHeight = 48;

class DuzodGL : public ::testing::Test {
 protected:
  void SetUp() override { OpenDevice(kGLWidth, kGLHeight); }
  void TearDown() override { CloseDevice(); }

  // The OpenGL device of a core context over a view of w x h, and its release.
  void OpenDevice(int w, int h) {
    char why[256] = "";
    ASSERT_TRUE(MesaCoreContextMakeCurrent(why, sizeof why)) << why;
    device = duzod::NewOpenGLDevice();
    ASSERT_TRUE(device) << "no OpenGL 3.3 device on the core context";
    ShaderInstallCompiler();
    EffectSharing = 0;
    C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
    kit::SetOperatingSystemVersion(kit::SystemVersion{10, 15, true});
    view.boundsWidth = w;
    view.boundsHeight = h;
    window.screen = &screen;
    view.window = &window;
    app = new AppDUZODView(&view, device);
    renderer = DuzodCreateRenderer(app);
    DuzodInstallFamily();
  }
  void CloseDevice() {
    for (CVertexBuffer* vb : buffers) delete vb;
    buffers.clear();
    if (renderer) {
      MTLInstall(nullptr);
      DuzodDestroyRenderer();
    }
    delete app;
    app = nullptr;
    renderer = nullptr;
    ShaderInstall(nullptr);
    device = duzod::Device();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }

  // A buffer with the given format and counts; indices 0, 1, 2 ... folded.
  CVertexBuffer* Buffer(int format, int vertices, int indices) {
    CVertexBuffer* vb = new CVertexBuffer;
    vb->format = format;
    vb->Init(vertices, indices);
    for (int i = 0; i < indices; ++i) vb->indices[i] = i % (vertices > 0 ? vertices : 1);
    buffers.push_back(vb);
    return vb;
  }
  // Compiles an effect text on the buffer; the message or "".
  static std::string Attach(CVertexBuffer* vb, const std::string& text) {
    std::vector<char> copy(text.begin(), text.end());
    copy.push_back(0);
    const char* message = vb->SetVertexProgram(copy.data());
    std::string kept = message ? message : "";
    FreeShaderMessage(message);
    return kept;
  }

  // The window's pixels as RGBA rows, top first (MTLGetRawScreen).
  std::vector<unsigned char> Screen() {
    unsigned char* p = MTLGetRawScreen();
    std::vector<unsigned char> v;
    if (p) v.assign(p, p + (size_t)MTL_primary_x * MTL_primary_y * 4);
    free(p);
    return v;
  }
  std::vector<unsigned char> Surface(int k) {
    unsigned char* p = MTLGetRawSecondary(k);
    const duzod::Texture& t = renderer->_renderSecondary[k];
    std::vector<unsigned char> v;
    if (p) v.assign(p, p + t.width() * t.height() * 4);
    free(p);
    return v;
  }
  // Depth and stencil of a depth-stencil texture at (x, y), read through the device.
  static float DepthAt(const duzod::Texture& t, int x, int y) {
    unsigned char px[8] = {};
    t.getBytes(px, 8, duzod::RegionMake2D((duzod::UInteger)x, (duzod::UInteger)y, 1, 1), 0);
    float z;
    memcpy(&z, px, 4);
    return z;
  }
  static int StencilAt(const duzod::Texture& t, int x, int y) {
    unsigned char px[8] = {};
    t.getBytes(px, 8, duzod::RegionMake2D((duzod::UInteger)x, (duzod::UInteger)y, 1, 1), 0);
    return px[4];
  }

  kit::View view;
  kit::Window window;
  kit::Screen screen;
  duzod::Device device;
  AppDUZODView* app = nullptr;
  DUZODRenderer* renderer = nullptr;
  std::vector<CVertexBuffer*> buffers;
};

// Pixel (x, y) of RGBA rows of the given width.
inline std::vector<int> PixelAt(const std::vector<unsigned char>& p, int width, int x, int y) {
  const unsigned char* q = &p[((size_t)y * width + x) * 4];
  return {q[0], q[1], q[2], q[3]};
}
