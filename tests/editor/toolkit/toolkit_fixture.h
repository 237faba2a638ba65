// Shared set-up of the toolkit tests: the recording back end on an 800 x 600
// screen, a made-up font in the toolkit (glyph widths tell the characters
// apart), a fresh toolkit state and windowing tables, and the quads drawn.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "../../render/interface_fixture.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/toolkit.h"
#include "foundation/globals.h"

namespace toolkit_test {

inline std::vector<EditQuad> seen;
inline void Watch(const EditQuad& q) { seen.push_back(q); }

// Glyph p of the default list (character 33 + p) is 1 + p % 11 pixels wide and
// `height` high, runs one empty column apart.
inline unsigned char* Strip(int height, int* width) {
  int w = 0;
  for (int p = 0; p < 223; ++p) w += 2 + p % 11;
  *width = w;
  unsigned char* rgba = (unsigned char*)calloc((size_t)w * height * 4, 1);
  int x = 0;
  for (int p = 0; p < 223; ++p) {
    x += 1;
    for (int k = 0; k < 1 + p % 11; ++k, ++x)
      for (int y = 0; y < height; ++y) rgba[((size_t)y * w + x) * 4 + 3] = 255;
  }
  return rgba;
}

inline void LoadFont(Fonte* f, C3DAPIBASE* api, int height, int base) {
  f->SetAPI(api);
  int w;
  unsigned char* strip = Strip(height, &w);
  ASSERT_EQ(f->MemLoad(strip, w, height, nullptr, base), 1);
  f->SetEspace(4);
  f->SetEspacement(1);
}

inline int GlyphWidth(const Fonte& f, char c) { return f.glyphs[f.charMap[(unsigned char)c]].width; }

// One interface over the recording back end and one set of made-up fonts for
// the whole test program (making them is what takes time under ASan).
struct SharedInterface {
  C3DAPI* api = nullptr;
  Fonte main_font, dark_font, big_font;
};
inline SharedInterface& Shared() {
  static SharedInterface* s = [] {
    SharedInterface* out = new SharedInterface;
    DuzodInstallRecording();
    ShaderInstallCompiler();
    FreeBuiltins();
    TheClass3DAPI = nullptr;
    SetEditVariant(EDIT_VARIANT_GLIMPSE);  // smaller font pages
    out->api = new C3DAPI;
    out->api->InitVideoWindowed(800, 600, 0);
    LoadFont(&out->main_font, out->api, 16, 970);
    out->dark_font = out->main_font;  // no test tells them apart
    LoadFont(&out->big_font, out->api, 32, 975);
    SetEditVariant(EDIT_VARIANT_EDITOR);
    return out;
  }();
  return *s;
}

class ToolkitTest : public ::testing::Test {
 protected:
  C3DAPI* api = nullptr;
  void SetUp() override {
    SharedInterface& shared = Shared();
    api = shared.api;
    TheClass3DAPI = api;
    api->SetTextureGroup(nullptr);
    api->SetViewport(0, 0, 800, 600);
    api->height = 600;
    DuzodClearLog();
    static const bwGraphicalInterface fresh{};
    GI = fresh;
    GI.main_font = shared.main_font;
    GI.dark_font = shared.dark_font;
    GI.big_font = shared.big_font;
    GI.screen_width = RENDERX = 800;
    GI.screen_height = RENDERY = 600;
    GI.menubar_shown = 0;
    ClearEditInput();
    Bouton[0] = Bouton[1] = 0;
    xMouse = yMouse = -100;
    WHEEL_VALUE = 0;
    INIT_WINDOWING();
    toolbar = bwToolbar();
    CONTEXTUAL = -1;
    SCENEMODULEACT = -1;
    EVENT_ID = EVENT_SUB = 0;
    nDIALOGS = 0;
    nContextMenuTmpItems = 0;
    killDialogVar = nullptr;
    SCENEMODULE = nullptr;
    CreateDialogCHook = nullptr;
    seen.clear();
    EditQuadObserver = Watch;
  }
  void TearDown() override {
    EditQuadObserver = nullptr;
    SCENEMODULE = nullptr;
    CreateDialogCHook = nullptr;
    FREE_WINDOWING();
    static const bwGraphicalInterface fresh{};
    GI = fresh;
    ClearEditInput();
    Bouton[0] = 0;
    api->Flush();
    DuzodClearLog();
  }
  float LineHeight() const { return (float)GI.main_font.bitmapHeight * GI.text_scale; }
  void Press(int x, int y) {
    xMouse = x, yMouse = y;
    Bouton[0] = 1;
  }
  void Release() { Bouton[0] = 0; }
  int Count(float r, float g, float b, float a) const {
    int n = 0;
    for (const EditQuad& q : seen)
      if (q.r == r && q.g == g && q.b == b && q.a == a) ++n;
    return n;
  }
};

}  // namespace toolkit_test
