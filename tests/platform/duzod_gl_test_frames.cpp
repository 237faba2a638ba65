// The same frames through the rendering interface on the two OpenGL back ends: the
// editor's Duzod back end on our stand-in's OpenGL device (3.3 core), and the viewer's
// back end (compatibility context on a pbuffer window), one child process each. Each
// side writes its frames as PNGs to <build>/artifacts/duzod/; every pixel must lie
// within 3 of the other side's pixel at the same place or one of its 8 neighbours.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "image/imagedata.h"
#include "image/png.h"
#include "mesa_context.h"
#include "platform/duzod/mtl_family.h"
#include "platform/duzod/renderer.h"
#include "platform/kit/view.h"
#include "platform/opengl/opengl.h"
#include "render/api.h"
#include "render/backend.h"
#include "render/shaderhooks.h"
#include "shader/vertexprogram.h"

namespace {

const int kW = 320, kH = 240;

std::string Artifacts() { return std::string(VELMORA_ARTIFACTS) + "/duzod"; }

// The viewer's window: a compatibility context on a pbuffer with depth and stencil.
bool ViewerContext() { return MesaPbufferContextMakeCurrent(kW, kH); }

kit::View View;
kit::Window Window;
kit::Screen Screen;

// The editor's back end on the OpenGL device of a core context.
bool DuzodContext() {
  char why[256];
  if (!MesaCoreContextMakeCurrent(why, sizeof why)) return false;
  duzod::Device device = duzod::NewOpenGLDevice();
  if (!device) return false;
  kit::SetOperatingSystemVersion(kit::SystemVersion{10, 15, true});
  View.boundsWidth = kW;
  View.boundsHeight = kH;
  Window.screen = &Screen;
  View.window = &Window;
  DuzodCreateRenderer(new AppDUZODView(&View, device));
  DuzodInstallFamily();
  return true;
}

// A checker of 8 x 8 cells in two colours with alpha, 64 x 64.
std::vector<char> Checker() {
  std::vector<char> p(64 * 64 * 4);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool on = ((x / 8) + (y / 8)) % 2 == 0;
      unsigned char* q = (unsigned char*)&p[((size_t)y * 64 + x) * 4];
      q[0] = on ? 240 : 30, q[1] = on ? 180 : 60, q[2] = on ? 40 : 200, q[3] = on ? 255 : 96;
    }
  return p;
}

// Culling out of the quads' way, no depth test, no blending.
void Plain(C3DAPI* api) {
  api->SetParams(4, 1);
  api->SetParams(4, 5);
  api->SetParams(1, 0);
  api->SetParams(6, 0);
}

// The frames, drawn the same way on either back end; each ends with the window read.
struct Frame {
  const char* name;
  void (*draw)(C3DAPI* api);
};

const Frame kFrames[] = {
    {"quads",
     [](C3DAPI* api) {
       api->ClearVideoAndZBuffer(0.2f, 0.3f, 0.4f, 1);
       Plain(api);
       const int blends[] = {0, 1, 18, 71, 62, 104};
       for (int k = 0; k < 6; ++k) {
         api->SetParams(6, blends[k]);
         const float x = 10.0f + 50 * k;
         api->SetTexture(1);
         api->Quad(x, 10, 40, 60, 0, 0, 1, 1, 1, 1, 1, 0.75f);
         api->SetTexture(1023);
         api->Quad(x, 90, 40, 60, 0, 0, 1, 1, 0.9f, 0.4f, 0.1f, 0.5f);
         api->SetTexture(1);
         api->Quad(x + 10, 170, 30, 50, 0.25f, 0.25f, 0.75f, 1, 0.5f, 1, 0.5f, 1);
       }
       api->Flush();
       api->SetParams(6, 0);
     }},
    {"surface",
     [](C3DAPI* api) {
       api->ClearVideoAndZBuffer(0, 0, 0, 1);
       api->SetParams(9, 50038);
       api->SetViewport(0, 0, 128, 128);
       api->ClearVideoAndZBuffer(0, 0, 1, 1);
       Plain(api);
       api->SetTexture(1023);
       api->Quad(0, 0, 128, 16, 0, 0, 1, 1, 1, 0, 0, 1);
       api->SetTexture(1);
       api->Quad(32, 40, 64, 64, 0, 0, 1, 1, 1, 1, 1, 1);
       api->Flush();
       api->SetParams(9, 13);
       api->SetViewport(0, 0, kW, kH);
       Plain(api);
       api->SetTexture(-1);
       api->Quad(20, 20, 128, 128, 0, 0, 1, 1, 1, 1, 1, 1);
       api->Quad(170, 60, 128, 64, 0, 0, 1, 0.5f, 1, 1, 1, 1);
       api->Flush();
     }},
    {"stencil",
     [](C3DAPI* api) {
       api->ClearVideoAndZBuffer(0.1f, 0.1f, 0.1f, 1);
       Plain(api);
       api->SetTexture(1023);
       api->SetParams(9, 21);   // the viewer's stencil test comes with a write mode; the editor's needs none
       api->SetParams(12, 24);  // SET_ONE where the mark is drawn
       api->Quad(40, 30, 120, 80, 0, 0, 1, 1, 0, 0.6f, 0, 1);
       api->Quad(200, 120, 60, 100, 0, 0, 1, 1, 0, 0.6f, 0, 1);
       api->Flush();
       api->SetParams(12, 26);  // EQUAL_ONE: only over the mark
       api->Quad(20, 20, 280, 200, 0, 0, 1, 1, 1, 0.2f, 0.2f, 1);
       api->Flush();
       api->SetParams(12, 265);
       api->SetParams(9, 20);
       api->Quad(0, 0, 16, 16, 0, 0, 1, 1, 1, 1, 0, 1);
       api->Flush();
     }},
    {"cube",
     [](C3DAPI* api) {
       api->ClearVideoAndZBuffer(0.3f, 0.3f, 0.35f, 1);
       // A unit cube, four vertices a face, each face its own colour, texture over each face.
       static CVertexBuffer* cube = nullptr;
       if (!cube) {
         cube = new CVertexBuffer;
         cube->format = VB_POSITIONS | VB_COLOURS | VB_TEX0;
         cube->Init(24, 36);
         const float faces[6][4][3] = {
             {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}}, {{1, -1, 1}, {-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}},
             {{-1, -1, 1}, {-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}}, {{1, -1, -1}, {1, -1, 1}, {1, 1, 1}, {1, 1, -1}},
             {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}};
         const float colours[6][3] = {{1, 1, 1}, {1, 0.5f, 0.5f}, {0.5f, 1, 0.5f},
                                      {0.5f, 0.5f, 1}, {1, 1, 0.4f}, {0.4f, 1, 1}};
         const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
         for (int f = 0; f < 6; ++f) {
           for (int k = 0; k < 4; ++k) {
             const int v = f * 4 + k;
             for (int c = 0; c < 3; ++c) cube->positions[v * 3 + c] = faces[f][k][c];
             for (int c = 0; c < 3; ++c) cube->colours[v * 4 + c] = colours[f][c];
             cube->colours[v * 4 + 3] = 1;
             cube->texcoords0[v * 2] = uv[k][0], cube->texcoords0[v * 2 + 1] = uv[k][1];
           }
           cube->SetIndices(f * 2, f * 4, f * 4 + 1, f * 4 + 2);
           cube->SetIndices(f * 2 + 1, f * 4, f * 4 + 2, f * 4 + 3);
         }
         cube->UnlockVertices();
         cube->UnlockIndices();
       }
       api->SetParams(1, 1);
       api->SetParams(6, 0);
       api->SetParams(4, 1);
       api->SetParams(4, 4);
       api->SetProjectionFov(60.0f);
       CMatrix view;
       view.Id();
       view.Translation(0, 0, 5);
       // Both flavours turn the view's y over on the way to their effects (the
       // engine's view space points y down), so the same view gives the same
       // picture and the same faces culled.
       api->LoadViewMatrix(view);
       CMatrix world;
       world.Id();
       world.RotationDegre(25, 35, 0);
       api->LoadWorldMatrix(world);
       api->SetTexture(1);
       api->SetVertexBuffer(cube);
       api->DrawVertexBuffer();
       api->Flush();
     }},
};

// Draws every frame on one back end and writes them; the child's exit code.
int DrawSide(const char* side) {
  const bool duzod = strcmp(side, "duzod") == 0;
  if (!(duzod ? DuzodContext() : ViewerContext())) return 2;
  if (!duzod) GLInstall();
  ShaderInstallCompiler();
  C3DAPI* api = new C3DAPI;
  api->SetParams(8, 50039);
  api->SetTileSecondary(0, 128);
  api->SetTileSecondary(1, 64);
  if (api->InitVideoWindowed(kW, kH, duzod ? 0 : 3) != 1) return 3;
  static char white[16 * 16 * 4];
  memset(white, 255, sizeof white);
  api->CreateTexture(1023, 16, 16, white, 16, 16, 0);
  std::vector<char> checker = Checker();
  api->CreateTexture(1, 64, 64, checker.data(), 64, 64, 0);
  for (const Frame& f : kFrames) {
    if (!api->BEGIN()) return 4;
    api->SetParams(9, 13);
    api->SetViewport(0, 0, kW, kH);
    f.draw(api);
    IMAGE_DATAS image = {};
    api->GetScreenRAW(&image);
    if (!image.data || image.width != kW || image.height != kH) return 5;
    const std::string name = Artifacts() + "/" + f.name + "_" + side + ".png";
    QUICKSAVE_PNG(name.c_str(), &image, 1);
    free(image.data);
    api->END();
  }
  _exit(0);  // the GL driver's threads and state go with the process
}

int RunSide(const char* side) {
  fflush(stdout);
  fflush(stderr);
  const pid_t child = fork();
  if (child == 0) _exit(DrawSide(side));
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

TEST(DuzodFrames, MatchTheViewersBackEnd) {
  mkdir(VELMORA_ARTIFACTS, 0755);
  mkdir(Artifacts().c_str(), 0755);
  ASSERT_EQ(RunSide("viewer"), 0) << "viewer side";
  ASSERT_EQ(RunSide("duzod"), 0) << "Duzod side";
  for (const Frame& f : kFrames) {
    IMAGE_DATAS a = {}, b = {};
    READ_PNG((Artifacts() + "/" + f.name + "_duzod.png").c_str(), &a, 0);
    READ_PNG((Artifacts() + "/" + f.name + "_viewer.png").c_str(), &b, 0);
    ASSERT_TRUE(a.data && b.data) << f.name;
    ASSERT_EQ(a.width, kW);
    ASSERT_EQ(b.width, kW);
    ASSERT_EQ(a.height, kH);
    ASSERT_EQ(b.height, kH);
    // Both sides drew the frame: at least 2% of the pixels differ from the clear
    // colour at the bottom right corner.
    for (const IMAGE_DATAS* image : {&a, &b}) {
      const unsigned char* corner = image->data + ((size_t)kH * kW - 1) * 4;
      int drawn = 0;
      for (int k = 0; k < kW * kH; ++k) drawn += memcmp(image->data + (size_t)k * 4, corner, 3) != 0;
      EXPECT_GT(drawn, kW * kH / 50) << f.name << (image == &a ? " (Duzod)" : " (viewer)");
    }
    // Each pixel of one image against the other's 3 x 3 neighbourhood, both ways.
    int bad = 0, firstX = -1, firstY = -1;
    for (int pass = 0; pass < 2; ++pass) {
      const unsigned char* p = pass ? b.data : a.data;
      const unsigned char* q = pass ? a.data : b.data;
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          bool near = false;
          for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx) {
              const int xx = x + dx, yy = y + dy;
              if (xx < 0 || yy < 0 || xx >= kW || yy >= kH) continue;
              const unsigned char* s = p + ((size_t)y * kW + x) * 4;
              const unsigned char* t = q + ((size_t)yy * kW + xx) * 4;
              near = abs(s[0] - t[0]) <= 3 && abs(s[1] - t[1]) <= 3 && abs(s[2] - t[2]) <= 3;
            }
          if (!near && bad++ == 0) firstX = x, firstY = y;
        }
    }
    EXPECT_EQ(bad, 0) << f.name << ": first at (" << firstX << ", " << firstY << ")";
    free(a.data);
    free(b.data);
  }
}

}  // namespace
