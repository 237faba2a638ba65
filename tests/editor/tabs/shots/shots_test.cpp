// The ground grid and the bank browser drawn by the editor's Duzod renderer on
// the OpenGL device (Mesa's core profile), captured to <build>/artifacts/tabs/
// and probed at known pixels: the grid's axes and ground seen from above; the
// browser's swatch checkerboard, a thumbnail over its grey backing and the
// white cover of the selected object. Each test draws in a child process of
// its own, on a renderer made for it, as the editor draws from its start.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "editor/state/banks.h"
#include "editor/state/extra_tabs.h"
#include "editor/tabs/bankbrowser.h"
#include "editor/tabs/banks.h"
#include "editor/tabs/grid.h"
#include "editor/text/editinput.h"
#include "foundation/globals.h"
#include "image/imagedata.h"
#include "image/png.h"
#include "mesa_context.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/kit/view.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "scene/qel.h"
#include "scene_tables.h"
#include "shader/vertexprogram.h"
#include "temp_dir.h"

namespace {

const int kW = 640, kH = 480;

kit::View view;
kit::Window window;
kit::Screen screen;

struct Picture {
  IMAGE_DATAS image = {};
  ~Picture() { free(image.data); }
  const unsigned char* At(int x, int y) const { return image.data + ((size_t)y * image.width + x) * 4; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < image.width && y < image.height; }
};

// The editor's renderer on the OpenGL device of a core context, made as at
// the editor's start: surfaces 0 and 1 (the thumbnails'), the white 1023.
bool OpenRenderer() {
  char why[256] = "";
  if (!MesaCoreContextMakeCurrent(why, sizeof why)) return false;
  duzod::Device device = duzod::NewOpenGLDevice();
  if (!device) return false;
  kit::SetOperatingSystemVersion(kit::SystemVersion{10, 15, true});
  view.boundsWidth = kW;
  view.boundsHeight = kH;
  window.screen = &screen;
  view.window = &window;
  DuzodCreateRenderer(new AppDUZODView(&view, device));
  DuzodInstallFamily();
  ShaderInstallCompiler();
  TheClass3DAPI = nullptr;
  Render.SetParams(8, 50039);
  Render.SetTileSecondary(0, 128);
  Render.SetTileSecondary(1, 256);
  if (Render.InitVideoWindowed(kW, kH, 0) != 1) return false;
  Render.focal = 0.4f * kW;
  static char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  Render.CreateTexture(1023, 16, 16, white, 16, 16, 0);
  Scene.Renderer = &Render;
  SceneSlotsBind(&Scene);
  RENDERX = kW, RENDERY = kH;
  return true;
}

// Runs `body` in a child with a renderer of its own; its failures are
// printed there and make it exit with 1. 77: no OpenGL 3.3 core context.
int InChild(void (*body)()) {
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child == 0) {
    if (!OpenRenderer()) _exit(77);
    body();
    fflush(stdout);
    _exit(::testing::Test::HasFailure() ? 1 : 0);  // the driver's threads go with the process
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

#define RUN_IN_CHILD(body)                                                        \
  do {                                                                            \
    const int code = InChild(body);                                               \
    if (code == 77) GTEST_SKIP() << "no OpenGL 3.3 core context on Mesa";         \
    EXPECT_EQ(code, 0) << "the child's failures are printed above";               \
  } while (0)

// One frame on the window cleared to (r, g, b), drawn by `draw`, captured
// and written to <build>/artifacts/tabs/<name>.png.
template <class F>
void Frame(const char* name, float r, float g, float b, F draw, Picture* p) {
  ASSERT_TRUE(Render.BEGIN());
  Render.SetParams(9, RENDER_TARGET_WINDOW);
  Render.SetViewport(0, 0, kW, kH);
  Render.ClearVideoAndZBuffer(r, g, b);
  draw();
  Render.UpdateLines();
  Render.Flush();
  Render.GetScreenRAW(&p->image);
  Render.END();
  Render.FlipDoubleBuffer();
  ASSERT_NE(p->image.data, nullptr);
  ASSERT_EQ(p->image.width, kW);
  ASSERT_EQ(p->image.height, kH);
  const std::string artifacts = TABS_ARTIFACTS;
  mkdir(artifacts.substr(0, artifacts.rfind('/')).c_str(), 0755);
  mkdir(artifacts.c_str(), 0755);
  const std::string file = artifacts + "/" + name + ".png";
  QUICKSAVE_PNG(file.c_str(), &p->image, 1);
  printf("capture: %s\n", file.c_str());
}

// Whether a pixel within 3 of (x, y) passes `test`.
template <class T>
bool Near(const Picture& p, float x, float y, T test) {
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) {
      const int px = (int)std::lround(x) + dx, py = (int)std::lround(y) + dy;
      if (p.Inside(px, py) && test(p.At(px, py))) return true;
    }
  return false;
}

bool Within(const unsigned char* c, int r, int g, int b, int d) {
  return abs(c[0] - r) <= d && abs(c[1] - g) <= d && abs(c[2] - b) <= d;
}

// From 20 above the origin, looking straight down: the x axis red, the z axis
// blue, and between the lines the 0.2 grey ground added over black.
void GridFromAbove() {
  EmptyScene();
  TOGGLE_GRID = 1;
  MVIEW.View(CVector{0, 20, 0}, CVector{0, -1, 0}, 0);
  Picture p;
  Frame("grid_from_above", 0, 0, 0, [] {
    Render.SetProjection();
    DrawGrid();
  }, &p);
  if (::testing::Test::HasFatalFailure()) return;
  Render.LoadViewMatrix(MVIEW);
  Render.SetProjection();
  Render.LoadWorldMatrixId();
  const CVector centre = Render.Project(CVector{0, 0, 0});
  EXPECT_NEAR(centre.x, kW / 2, 2);
  EXPECT_NEAR(centre.y, kH / 2, 2);
  auto red = [](const unsigned char* c) { return c[0] > 200 && c[1] < 40 && c[2] < 40; };
  auto blue = [](const unsigned char* c) { return c[2] > 200 && c[0] < 40 && c[1] < 40; };
  for (float at : {-10.0f, -2.0f, 6.0f, 10.0f}) {
    const CVector x = Render.Project(CVector{at, 0, 0});
    const CVector z = Render.Project(CVector{0, 0, at});
    EXPECT_TRUE(Near(p, x.x, x.y, red)) << "x axis at " << at << ": " << x.x << ", " << x.y;
    EXPECT_TRUE(Near(p, z.x, z.y, blue)) << "z axis at " << at << ": " << z.x << ", " << z.y;
  }
  // Cell centres, 2 units from every line.
  for (const CVector& g : {CVector{2, 0, 2}, CVector{-6, 0, 2}, CVector{10, 0, -10}}) {
    const CVector s = Render.Project(g);
    ASSERT_TRUE(p.Inside((int)s.x, (int)s.y));
    const unsigned char* c = p.At((int)s.x, (int)s.y);
    EXPECT_TRUE(Within(c, 51, 51, 51, 3)) << g.x << ", " << g.z << ": " << (int)c[0] << " " << (int)c[1] << " "
                                          << (int)c[2];
  }
}

TEST(TabsShots, GroundGridFromAbove) { RUN_IN_CHILD(GridFromAbove); }

void Browse() {
  Render.SetProjection(kW, kH);
  Render.LoadViewMatrix(MVIEW);
  EXPECT_TRUE(drawBankAdded());
}

// A bank scene of the two squares of the python3 bank object fixture, on an
// opaque green texture (slot 3) and a transparent one (slot 5), shown in the
// browser: once loading, then still (no turning) without and with object 0
// selected.
void BrowserOverFixtureBank() {
  TempDir data;
  snprintf(ExecutablePath, sizeof ExecutablePath, "%s", data.path.c_str());
  const std::string banks = data.path + "/Banks";
  mkdir(banks.c_str(), 0755);
  EmptyScene();
  for (const char* kind : {"keys", "plain"}) {
    const std::string command = std::string("/usr/bin/python3 ") + BANK_WRITER + " " + data.path + " " + kind;
    ASSERT_EQ(system(command.c_str()), 0);
    CObject3D* o = LoadBank(0);
    ASSERT_NE(o, nullptr) << kind;
    AddAdded(o);
  }
  std::vector<unsigned char> green(32 * 32 * 4), clear(32 * 32 * 4, 0);
  for (size_t i = 0; i < green.size(); i += 4) green[i] = 40, green[i + 1] = 160, green[i + 2] = 60, green[i + 3] = 255;
  Scene.InitTexture(3, (char*)green.data(), 32, 32);
  Scene.InitTexture(5, (char*)clear.data(), 32, 32);
  const std::string bank = banks + "/fixture.qel";
  ASSERT_TRUE(Scene.Save(bank.c_str(), false, 0, false, 0)) << Scene.SaveErrorText;
  EmptyScene();
  FILE* list = fopen((banks + "/banklist.txt").c_str(), "wb");
  ASSERT_NE(list, nullptr);
  fputs("fixture.qel\n", list);
  fclose(list);
  BankFolderList = 0;
  texdam = 0;
  xMouse = yMouse = -100;
  Bouton[0] = 0;
  MVIEW.Id();

  Picture first, plain, covered;
  Frame("bank_browser_loading", 0.3f, 0.3f, 0.45f, Browse, &first);
  ASSERT_EQ(BankFolder.size(), 1u);
  BANK* b = BankFolder[0];
  ASSERT_EQ(b->loaded, 1);
  ASSERT_EQ(b->usedTextureCount, 2);
  ASSERT_EQ(b->Parts().usedTextures[1], 5);
  LEVELEDIT_TIME_DT = 0;
  b->selectedObject = -1;
  Frame("bank_browser", 0.3f, 0.3f, 0.45f, Browse, &plain);
  LEVELEDIT_TIME_DT = 0;
  b->selectedObject = 0;
  Frame("bank_browser_selected", 0.3f, 0.3f, 0.45f, Browse, &covered);
  if (::testing::Test::HasFatalFailure()) return;

  const BankLayout l = BankBrowserLayout(kW, kH);
  // The transparent texture's swatch shows the checkerboard: cells of an
  // eighth of the swatch, 220 and 175 side by side.
  const float sw = l.u * 0.65f, sx = l.x0 + 8 + (l.u + 8), cell = sw / 8;
  const unsigned char* a = plain.At((int)(sx + cell / 2), (int)(l.texturesY + cell / 2));
  const unsigned char* c = plain.At((int)(sx + cell * 1.5f), (int)(l.texturesY + cell / 2));
  EXPECT_TRUE((Within(a, 220, 220, 220, 3) && Within(c, 175, 175, 175, 3)) ||
              (Within(a, 175, 175, 175, 3) && Within(c, 220, 220, 220, 3)))
      << (int)a[0] << " " << (int)c[0];

  // Thumbnail 0 over its grey backing: hardly a pixel of it is that grey.
  const float tx = l.x0 + 8, ty = l.objectsY;
  const unsigned char* rim = plain.At((int)tx - 1, (int)(ty + l.u / 2));
  EXPECT_TRUE(Within(rim, 166, 166, 166, 3)) << (int)rim[0] << " " << (int)rim[1] << " " << (int)rim[2];
  int differs = 0, total = 0;
  for (int y = (int)ty + 2; y < (int)(ty + l.u) - 2; ++y)
    for (int x = (int)tx + 2; x < (int)(tx + l.u) - 2; ++x, ++total)
      differs += !Within(plain.At(x, y), 166, 166, 166, 3);
  EXPECT_GT(differs, total * 9 / 10);

  // The cover: each channel v becomes v + 0.3 (255 - v); the other thumbnail
  // stays as it was.
  for (const float f : {0.1f, 0.5f, 0.9f}) {
    const int x = (int)(tx + f * l.u), y = (int)(ty + (1 - f) * l.u);
    const unsigned char* before = plain.At(x, y);
    const unsigned char* after = covered.At(x, y);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(after[k], before[k] + 0.3f * (255 - before[k]), 3) << "channel " << k << " at " << x << ", " << y;
  }
  const int ox = (int)(tx + (l.u + 8) + l.u / 2), oy = (int)(ty + l.u / 2);
  const unsigned char* other = plain.At(ox, oy);
  EXPECT_TRUE(Within(covered.At(ox, oy), other[0], other[1], other[2], 2));

  freeBankFolder();
  unlink(bank.c_str());
  unlink((banks + "/banklist.txt").c_str());
  unlink((data.path + "/bank0.tmp").c_str());
  rmdir(banks.c_str());
}

TEST(TabsShots, BankBrowserOverAFixtureBank) { RUN_IN_CHILD(BrowserOverFixtureBank); }

}  // namespace
