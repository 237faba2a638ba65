// The frame's drawing target for the overlay, editor-layer and capture tests:
// the global rendering interface over the recording device (set up once per
// program, since the interface object sets its video up only once), view fonts
// whose glyph widths tell the characters apart, and the quads, render states
// and messages a test reads back.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "../../../render/interface_fixture.h"  // FreeBuiltins
#include "editor/state/messages.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/fonte.h"
#include "foundation/hostwindows.h"
#include "platform/duzod/recording.h"
#include "platform/kit/log.h"
#include "render/api.h"
#include "shader/vertexprogram.h"

enum { VIEW_W = 640, VIEW_H = 480 };

// Glyph c (33 to 126) is c - 32 pixels wide, every other glyph 1: a drawn
// text reads back from the widths of its glyph quads.
inline unsigned char* WidthCodedStrip(int* width, int* height) {
  const int h = 8;
  int w = 0;
  for (int c = 33; c <= 255; ++c) w += (c <= 126 ? c - 32 : 1) + 1;
  unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
  int x = 0;
  for (int c = 33; c <= 255; ++c) {
    const int g = c <= 126 ? c - 32 : 1;
    for (int k = 0; k < g; ++k)
      for (int y = 0; y < h; ++y) strip[((size_t)y * w + x + k) * 4 + 3] = 255;
    x += g + 1;
  }
  *width = w, *height = h;
  return strip;
}

// Every glyph quad the fonts draw.
inline std::vector<EditQuad>& SeenQuads() {
  static std::vector<EditQuad> quads;
  return quads;
}

// The characters of the glyph quads drawn at a scale (spaces draw nothing).
inline std::string GlyphText(const std::vector<EditQuad>& quads, float scale) {
  std::string out;
  for (const EditQuad& q : quads) out += (char)(32 + (int)lroundf(q.w / scale));
  return out;
}

// The render states set since the test began, in order.
inline std::vector<std::pair<int, int>>& SeenParams() {
  static std::vector<std::pair<int, int>> params;
  return params;
}

class FrameDevice : public ::testing::Environment {
 public:
  void SetUp() override {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    TheClass3DAPI = &Render;
    ASSERT_EQ(Render.InitVideoWindowed(VIEW_W, VIEW_H, 0), 1);
    DuzodSetWindowSize(VIEW_W, VIEW_H);
    for (Fonte* f : {&Rfont, &Rfont2}) {
      int w, h;
      unsigned char* strip = WidthCodedStrip(&w, &h);
      f->SetAPI(&Render);
      ASSERT_EQ(f->MemLoad(strip, w, h, nullptr, f == &Rfont ? 1014 : 2023), 1);
    }
  }
  void TearDown() override {
    Rfont.Free(), Rfont2.Free();
    Rfont.SetAPI(nullptr), Rfont2.SetAPI(nullptr);
    Render.FreeVideo();
    FreeBuiltins();
    ShaderInstall(nullptr);
    DuzodUninstallRecording();
  }
};
inline ::testing::Environment* const frameDevice = ::testing::AddGlobalTestEnvironment(new FrameDevice);

// One test inside a frame of the view: the frame begun, the view's viewport
// and sizes, no key down; the frame ended and the device's verdict at the end.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearEditInput();
    Bouton[0] = Bouton[1] = 0;
    RENDERX = VIEW_W, RENDERY = VIEW_H;
    kit::ClearLog();
    SeenQuads().clear();
    SeenParams().clear();
    EditQuadObserver = [](const EditQuad& q) { SeenQuads().push_back(q); };
    Render.paramsObserver = [](int kind, int value) { SeenParams().emplace_back(kind, value); };
    POK_INFOHook = EditorInfos;  // as the program's entry installs it
    ASSERT_TRUE(Render.BEGIN());
    Render.SetViewport(0, 0, VIEW_W, VIEW_H);
    DuzodClearLog();
  }
  void TearDown() override {
    Render.Flush();
    Render.END();
    EditQuadObserver = nullptr;
    Render.paramsObserver = nullptr;
    POK_INFOHook = nullptr;
    ClearEditInput();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
  }
  // Lines of the 2D batch from vertex `first` on, in view pixels: x1, y1, x2, y2.
  struct Line2D {
    float x1, y1, x2, y2;
    float r, g, b;
  };
  static Line2D LineAt(int n) {
    const float sx = Render.screen.m[12], sy = Render.screen.m[13];
    const Vertex a = At(Render.lines2D, 2 * n), b = At(Render.lines2D, 2 * n + 1);
    return Line2D{a.x + sx, a.y + sy, b.x + sx, b.y + sy, a.r, a.g, a.b};
  }
  // How many lines of the kit's log equal this one.
  static int Count(const char* line) {
    int n = 0;
    for (int i = 0; i < kit::LogCount(); ++i)
      if (strcmp(kit::LogLineAt(i), line) == 0) ++n;
    return n;
  }
};
