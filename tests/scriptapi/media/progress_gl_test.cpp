// The plain progress bar on the OpenGL device, read back from the window at its
// presents: after the 100th call of a 200-operation function the band is 64
// grey across the middle rows and the white fill reaches half of the width
// inside it (the frame kept in <artifacts>/script-interface/).
#include <EGL/egl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../../platform/duzod_gl_fixture.h"
#include "../../render/interface_fixture.h"  // FreeBuiltins
#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "image/imagedata.h"
#include "image/png.h"
#include "render/api.h"
#include "scriptapi/media/progress.h"

namespace {

// H even with 0.04 H whole: c = 125, the band from row 114 (c - 0.04 H - 1) to
// row 135 (c + 0.04 H + 1, exclusive end 136), the fill one row inside it,
// from column 1 to 1 + (W - 2) x 0.5 = 160 (exclusive).
constexpr int kWidth = 320, kHeight = 250;
constexpr int kBandTop = 114, kBandEnd = 136, kFillEnd = 160;

struct Presents {
  int count = 0;
  int wanted = 100;
  std::vector<unsigned char> rgba;  // top row first
};

void ReadAtPresent(void* context) {
  Presents* p = static_cast<Presents*>(context);
  if (++p->count != p->wanted) return;
  std::vector<unsigned char> rows((size_t)kWidth * kHeight * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  p->rgba.resize(rows.size());
  for (int y = 0; y < kHeight; ++y)  // GL's rows count from the bottom
    memcpy(&p->rgba[(size_t)y * kWidth * 4], &rows[(size_t)(kHeight - 1 - y) * kWidth * 4], (size_t)kWidth * 4);
}

void Swap(void*) {}

class ProgressGL : public DuzodGL {
 protected:
  C3DAPI* previous = nullptr;
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLSurface surface = EGL_NO_SURFACE;
  EGLContext context = EGL_NO_CONTEXT;
  int oldX = 0, oldY = 0;

  EGLContext shared = EGL_NO_CONTEXT;

  // The device as DuzodGL::OpenDevice makes it, on a 3.3 core context of its
  // own current on the window: a pbuffer of the view's size, eight bits a
  // channel (the shared context's configuration may have fewer).
  void SetUp() override {
    char why[256] = "";
    ASSERT_TRUE(MesaCoreContextMakeCurrent(why, sizeof why)) << why;
    display = eglGetCurrentDisplay();
    shared = eglGetCurrentContext();
    EGLint count = 0;
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                             EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    ASSERT_TRUE(eglChooseConfig(display, wanted, &config, 1, &count) && count == 1);
    const EGLint size[] = {EGL_WIDTH, kWidth, EGL_HEIGHT, kHeight, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, size);
    ASSERT_NE(surface, EGL_NO_SURFACE);
    const EGLint core[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                           EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, core);
    ASSERT_NE(context, EGL_NO_CONTEXT);
    ASSERT_TRUE(eglMakeCurrent(display, surface, surface, context));
    device = duzod::NewOpenGLDevice();
    ASSERT_TRUE(device) << "no OpenGL 3.3 device on the core context";
    ShaderInstallCompiler();
    EffectSharing = 0;
    C3DAPIBASE_ZBUFFER_TEST_STENCIL = 0;
    kit::SetOperatingSystemVersion(kit::SystemVersion{10, 15, true});
    view.boundsWidth = kWidth;
    view.boundsHeight = kHeight;
    window.screen = &screen;
    view.window = &window;
    app = new AppDUZODView(&view, device);
    renderer = DuzodCreateRenderer(app);
    DuzodInstallFamily();
    previous = TheClass3DAPI;
    TheClass3DAPI = nullptr;
    ASSERT_EQ(Render.InitVideoWindowed(kWidth, kHeight, 0), 1);
    static char white[4 * 4 * 4];
    memset(white, 255, sizeof white);
    Render.CreateTexture(1023, 4, 4, white, 4, 4, 0);
    oldX = RENDERX, oldY = RENDERY;
    RENDERX = kWidth, RENDERY = kHeight;
  }
  void TearDown() override {
    RENDERX = oldX, RENDERY = oldY;
    if (app) {
      app->_duzodLayer.setPresentHook(nullptr, nullptr);
      app->_duzodLayer.attachWindow(nullptr, nullptr, 0, 0);
    }
    if (Render.videoReady) Render.FreeVideo();
    Render.videoReady = 0;
    FreeBuiltins();
    TheClass3DAPI = previous;
    CloseDevice();
    if (shared != EGL_NO_CONTEXT) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, shared);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
  }
  static std::vector<int> At(const std::vector<unsigned char>& p, int x, int y) {
    const unsigned char* c = &p[4 * ((size_t)y * kWidth + x)];
    return {c[0], c[1], c[2]};
  }
  static void Keep(std::vector<unsigned char>& p, const char* name) {
    const std::string dir = std::string(VELMORA_ARTIFACTS) + "/script-interface";
    mkdir(VELMORA_ARTIFACTS, 0755);
    mkdir(dir.c_str(), 0755);
    IMAGE_DATAS image = {p.data(), kWidth, kHeight, 0, 1, 0};
    QUICKSAVE_PNG((dir + "/" + name + ".png").c_str(), &image, 1);
  }
};

TEST_F(ProgressGL, TheBandAndTheFillAtTheHundredthOfTwoHundredOperations) {
  Presents presents;
  app->_duzodLayer.setPresentHook(ReadAtPresent, &presents);
  app->_duzodLayer.attachWindow(Swap, nullptr, kWidth, kHeight);
  // After operation k of 200 the executor passes the next index over the count.
  for (int k = 1; k <= 200; ++k) fnct_progress_fn((float)k / 200);
  EXPECT_EQ(presents.count, 200);
  ASSERT_EQ(presents.rgba.size(), (size_t)kWidth * kHeight * 4);
  Keep(presents.rgba, "progress_100");
  const std::vector<int> grey = {64, 64, 64}, white = {255, 255, 255}, clear = At(presents.rgba, 10, 10);
  EXPECT_NE(clear, grey);
  EXPECT_NE(clear, white);
  const struct {
    int x, y;
    std::vector<int> want;
    const char* what;
  } probes[] = {
      {0, kBandTop, grey, "the band's first row at its left end"},
      {0, kBandEnd - 1, grey, "the band's last row"},
      {kWidth - 1, kHeight / 2, grey, "the band's right end"},
      {kWidth / 2, kBandTop - 1, clear, "above the band"},
      {kWidth / 2, kBandEnd, clear, "below the band"},
      {0, kHeight / 2, grey, "the column left of the fill"},
      {1, kBandTop + 1, white, "the fill's first column and row"},
      {kFillEnd - 1, kBandEnd - 2, white, "the fill's last column and row"},
      {kFillEnd, kHeight / 2, grey, "right of the fill"},
      {kFillEnd / 2, kBandTop, grey, "the band above the fill"},
      {kFillEnd / 2, kBandEnd - 1, grey, "the band below the fill"},
  };
  for (const auto& p : probes)
    EXPECT_EQ(At(presents.rgba, p.x, p.y), p.want) << p.what << " (" << p.x << ", " << p.y << ")";
}

}  // namespace
