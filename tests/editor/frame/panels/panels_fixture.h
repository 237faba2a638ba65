// Shared set-up of the object list and command line tests: the global rendering
// interface over the recording back end on a 1920 x 1080 window (so one layout
// unit is one glyph height), a made-up script editor font whose page is texture
// 1023 (the white texture), so that a call's quads stay in one batch and can be
// read back as boxes and texts; a scene of small cubes; and the toolbar
// messages the code sends.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/state/interface.h"
#include "editor/state/modes.h"
#include "editor/text/edit.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "recording_render.h"
#include "sent_messages.h"

namespace panels_test {

constexpr int kGlyphHeight = 16;

// Glyph p (character 33 + p) is 2 + p % 4 pixels wide, runs one empty column apart.
inline unsigned char* Strip(int* width) {
  int w = 0;
  for (int p = 0; p < 223; ++p) w += 3 + p % 4;
  *width = w;
  unsigned char* rgba = (unsigned char*)calloc((size_t)w * kGlyphHeight * 4, 1);
  int x = 0;
  for (int p = 0; p < 223; ++p) {
    x += 1;
    for (int k = 0; k < 2 + p % 4; ++k, ++x)
      for (int y = 0; y < kGlyphHeight; ++y) rgba[((size_t)y * w + x) * 4 + 3] = 255;
  }
  return rgba;
}

// The interface and the font, made once for the test program.
inline void SharedSetUp() {
  static const bool ready = [] {
    if (OpenRecordingRender(1920, 1080) != 1) return false;
    Fonte& f = TextEditor.editorFont;
    f.SetAPI(&Render);
    int w;
    unsigned char* strip = Strip(&w);
    if (f.MemLoad(strip, w, kGlyphHeight, nullptr, 1023) != 1) return false;
    return f.lastPage == 0;
  }();
  ASSERT_TRUE(ready);
}

// One quad of the batch: a box (texture rectangle 0, 0, 1, 1) or a glyph.
struct Drawn {
  bool glyph;
  char c;
  float x, y, w, h;
  float r, g, b, a;
};

inline char GlyphAt(float s, float t) {
  const Fonte& f = TextEditor.editorFont;
  for (int c = 33; c < 256; ++c) {
    const FonteGlyph& g = f.glyphs[f.charMap[c]];
    float s1, t1, s2, t2;
    f.GlyphRect(g, 0, 0, &s1, &t1, &s2, &t2);
    if (fabsf(s1 - s) < 1e-6f && fabsf(t1 - t) < 1e-6f) return (char)c;
  }
  return '?';
}

// The quads waiting in the batch, in the order they were drawn.
inline std::vector<Drawn> Batch() {
  std::vector<Drawn> out;
  const CVertexBuffer& vb = Render.quads;
  const float sx = Render.screen.m[12], sy = Render.screen.m[13];
  for (int q = 0; q < Render.quadCount; ++q) {
    const float* p = vb.positions + 12 * q;
    const float* c = vb.colours + 16 * q;
    const float* t = vb.texcoords0 + 8 * q;
    Drawn d;
    d.glyph = !(t[0] == 0 && t[1] == 0 && t[4] == 1 && t[5] == 1);
    d.c = d.glyph ? GlyphAt(t[0], t[1]) : 0;
    d.x = p[0] + sx;
    d.y = p[1] + sy;
    d.w = p[3] - p[0];
    d.h = p[7] - p[1];
    d.r = c[0], d.g = c[1], d.b = c[2], d.a = c[3];
    out.push_back(d);
  }
  return out;
}

inline std::vector<Drawn> Boxes(const std::vector<Drawn>& from = Batch()) {
  std::vector<Drawn> out;
  for (const Drawn& d : from)
    if (!d.glyph) out.push_back(d);
  return out;
}

// A text as drawn: glyphs of one colour on one line, left to right; a gap wider
// than half a pixel stands for a space.
struct Text {
  std::string s;
  float x, y, end, height;
  float r, g, b, a;
};

inline std::vector<Text> Texts(const std::vector<Drawn>& from = Batch()) {
  std::vector<Text> out;
  for (const Drawn& d : from) {
    if (!d.glyph) continue;
    Text* last = out.empty() ? nullptr : &out.back();
    const bool same = last && last->y == d.y && last->r == d.r && last->g == d.g && last->b == d.b && last->a == d.a &&
                      d.x >= last->end - 0.01f;
    if (!same) {
      out.push_back(Text{std::string(1, d.c), d.x, d.y, d.x + d.w, d.h, d.r, d.g, d.b, d.a});
      continue;
    }
    if (d.x > last->end + 0.5f) last->s += ' ';
    last->s += d.c;
    last->end = d.x + d.w;
  }
  return out;
}

inline const Text* FindText(const std::vector<Text>& texts, const std::string& s) {
  for (const Text& t : texts)
    if (t.s == s) return &t;
  return nullptr;
}

// Toolbar messages through SendMessage.
using Message = SentMessage;
inline std::vector<Message>& messages = SentMessages();

inline CObject3D* Cube(const char* name, float s, int texture = 0) {
  CObject3D* o = new CObject3D;
  o->Cube(s, s, s);
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = (short)texture;
  o->Radius = o->CalculateRadius();
  return o;
}

// Emptied scene tables, modes and input; the quad batch and the log empty.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SharedSetUp();
    Render.Flush();
    DuzodClearLog();
    ClearEditInput();
    Bouton[0] = Bouton[1] = 0;
    xMouse = yMouse = -100;
    WHEEL = 0;
    WHEEL_VALUE = 0;
    LEVELEDIT_TIME_DT = 1;
    RENDERX = 1600;
    RENDERY = 400;
    Render.SetViewport(0, 0, RENDERX, RENDERY);  // the frame's 2D view
    SIZE_FILEBAR_H = 0;
    params_icons_family = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    TOGGLE_AMPOULES = BIDULE_SELECTED = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    Scene.Focus = Scene.FocusOld = -1;
    Scene.LightsMode = Scene.FacesMode = Scene.VertexTagsMode = Scene.FaceCreationMode = 0;
    TextEditor.zoom = 1;
    TextEditor.editorFont.SetEspace(4);
    TextEditor.editorFont.SetEspacement(0);
    TextEditor.editorFont.SetAlpha(1);
    messages.clear();
    SendMessageHook = RecordSentMessage;
  }
  void TearDown() override {
    SendMessageHook = nullptr;
    for (int i = 0; i < Scene.nbWorld; ++i) Release(Scene.World[i]);
    for (int i = 0; i < Scene.nbAdded; ++i) Release(Scene.Added[i]);
    for (int i = 0; i < Scene.nbWorld; ++i) Scene.WorldTrees[i] = nullptr, Scene.WorldNodesCount[i] = 0;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = -1;
    ClearEditInput();
    Render.Flush();
    EXPECT_EQ(DuzodValidationFailures(), 0) << DuzodValidationMessages();
  }
  static void Release(CObject3D*& o) {
    if (!o) return;
    o->Free();
    delete o;
    o = nullptr;
  }
  // World and added objects named W0.. and A0.., cubes of side 1 at x = index.
  void MakeScene(int world, int added) {
    for (int i = 0; i < world; ++i) {
      char name[16];
      snprintf(name, sizeof name, "W%d", i);
      Scene.World[i] = Cube(name, 1);
      Scene.World[i]->Coo = CVector{(float)i, 0, 0};
    }
    for (int i = 0; i < added; ++i) {
      char name[16];
      snprintf(name, sizeof name, "A%d", i);
      Scene.Added[i] = Cube(name, 1);
      Scene.Added[i]->Coo = CVector{(float)i, 10, 0};
    }
    Scene.nbWorld = world;
    Scene.nbAdded = added;
  }
};

}  // namespace panels_test
