// The alpha cut: lasso frames, the texels it clears, its take-back and the
// texture re-uploads.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/selection/alphacut.h"
#include "editor/state/alphacopies.h"
#include "editor/state/extra_modes.h"
#include "platform/kit/log.h"
#include "editor/text/shaderhost.h"
#include "editor/viewport/voidselection.h"
#include "render/textureslot.h"
#include "tests/editor/viewport/view_fixture.h"

namespace alphacut_test {

enum { SLOT = 7, SIZE = 64, SHIFT = 329, COMMAND = 338 };

struct Quad {
  float x0, y0, x1, y1;  // pixels of the corners
  float u1, v1;          // mapping of the (x1, y1) corner; (x0, y0) maps to 0, 0
  bool away;             // the faces turn their back to the camera
};

// Texel (x, y) of a quad mapped 0 .. 1 over the whole texture lies at this pixel.
float PixelX(const Quad& q, int x) { return q.x0 + (q.x1 - q.x0) * ((float)x + 0.5f) / SIZE; }
float PixelY(const Quad& q, int y) { return q.y0 + (q.y1 - q.y0) * ((float)y + 0.5f) / SIZE; }

const Quad kWhole = {300, 200, 500, 400, 1, 1, false};

class AlphaCut : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    wasBound = SceneSlotsBound(&Scene);
    SceneSlotsBind(&Scene);
    SELECTION_ALPHA_QUADSELECT = 0;
    nLASSO = 0;
    FILTER_CULLING = 1;
    edscript = 0;
    LEVELEDIT_TIME_DT = 1;
    WHEEL = velZoom = 0;
    kit::ClearLog();
    Texture(SLOT, SIZE, SIZE);
  }
  void TearDown() override {
    FreeAlphaLassoCopies();
    WaitTextureCompression(-1);
    Scene.FreeTexture(SLOT);
    SELECTION_ALPHA_QUADSELECT = -1;
    nLASSO = 0;
    CameraFocusHook = nullptr;
    if (!wasBound) SceneSlotsBind(nullptr);
    ViewTest::TearDown();
  }

  // A w x h texture whose texel i has colour (i, i >> 8, 7) and alpha 255.
  static void Texture(int s, int w, int h) {
    TextureSlot& t = Scene.Textures[s];
    unsigned char* old = t.Pixels;  // freed after: the new buffer is always another one
    t.Pixels = (unsigned char*)malloc((size_t)4 * w * h);
    free(old);
    t.Width = w;
    t.Height = h;
    t.Present = 1;
    for (int i = 0; i < w * h; ++i) {
      unsigned char* p = t.Pixels + 4 * i;
      p[0] = (unsigned char)i;
      p[1] = (unsigned char)(i >> 8);
      p[2] = 7;
      p[3] = 255;
    }
  }

  // The current world object: two triangles per quad on SLOT.
  static CObject3D* Object(const std::vector<Quad>& quads) {
    std::vector<std::pair<float, float>> pixels;
    std::vector<std::vector<int>> faces;
    for (const Quad& q : quads) {
      const int b = (int)pixels.size();
      pixels.insert(pixels.end(), {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}});
      faces.push_back({b, b + 1, b + 2});
      faces.push_back({b, b + 2, b + 3});
    }
    CObject3D* o = PixelMesh(pixels, faces);
    for (size_t k = 0; k < quads.size(); ++k) {
      const Quad& q = quads[k];
      const float us[4] = {0, q.u1, q.u1, 0}, vs[4] = {0, 0, q.v1, q.v1};
      for (int c = 0; c < 4; ++c) {
        o->Vertices[4 * k + c].Map.x = us[c];
        o->Vertices[4 * k + c].Map.y = vs[c];
      }
      for (int f = 0; f < 2; ++f) {
        o->Faces[2 * k + f].nT = SLOT;
        o->Faces[2 * k + f].Norm = CVector{0, 0, q.away ? 1.0f : -1.0f};
      }
    }
    Scene.World[0] = o;
    Scene.nbWorld = 1;
    Scene.Focus = 0;
    return o;
  }

  static void Frame(int x, int y, bool shift, bool button) {
    xMouse = x;
    yMouse = y;
    TabKeys[SHIFT] = shift;
    Bouton[0] = button;
    SelectingForAlphaLasso();
  }

  // Shift held: a press on the first point, `held` frames through the others
  // (the last repeated), then the release on the last.
  static void Lasso(const std::vector<std::pair<int, int>>& points, int held = 9) {
    Frame(points[0].first, points[0].second, true, true);
    int frames = held > (int)points.size() - 1 ? held : (int)points.size() - 1;
    for (int k = 1; k <= frames; ++k) {
      const auto& p = points[k < (int)points.size() ? k : points.size() - 1];
      Frame(p.first, p.second, true, true);
    }
    Frame(points.back().first, points.back().second, true, false);
    Frame(points.back().first, points.back().second, false, false);
  }

  static void TakeBack() {
    TabKeys[COMMAND] = 1;
    TabKeys['z'] = 1;
    Frame(0, 0, false, false);
    EXPECT_EQ(TabKeys['z'], 0);
    TabKeys[COMMAND] = 0;
  }

  static std::vector<unsigned char> Pixels(int s = SLOT) {
    const TextureSlot& t = Scene.Textures[s];
    return std::vector<unsigned char>(t.Pixels, t.Pixels + (size_t)4 * t.Width * t.Height);
  }
  static int Alpha(int x, int y) { return Scene.Textures[SLOT].Pixels[4 * (x + SIZE * y) + 3]; }
  static int Cleared() {
    int n = 0;
    for (int y = 0; y < SIZE; ++y)
      for (int x = 0; x < SIZE; ++x) n += Alpha(x, y) == 0;
    return n;
  }

  bool wasBound = false;
};

// A rectangle lasso with a margin around the box (x0, y0) .. (x1, y1).
std::vector<std::pair<int, int>> Around(int x0, int y0, int x1, int y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

TEST_F(AlphaCut, LassoAroundTheQuadClearsEveryAlphaOnlyAfterNineHeldFrames) {
  struct Case {
    const char* name;
    int held;
    int focus;
    int cleared;
  } cases[] = {
      {"released after nine frames", 9, 0, SIZE * SIZE},
      {"released after eight frames", 8, 0, 0},
      {"held longer", 20, 0, SIZE * SIZE},
      {"no current object", 9, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Texture(SLOT, SIZE, SIZE);
    Object({kWhole});
    const std::vector<unsigned char> before = Pixels();
    Scene.Focus = c.focus;
    Lasso(Around(280, 180, 520, 420), c.held);
    EXPECT_EQ(Cleared(), c.cleared);
    const std::vector<unsigned char> after = Pixels();
    for (size_t i = 0; i < after.size(); ++i)
      if (i % 4 != 3) ASSERT_EQ(after[i], before[i]) << "colour changed at byte " << i;
    EXPECT_EQ(raw_texture_alpha_lasso[SLOT] != nullptr, c.cleared > 0);
    Scene.Focus = 0;
    EmptyEditorScene();
    FreeAlphaLassoCopies();
  }
}

TEST_F(AlphaCut, FramesStepTheLassoCount) {
  struct Case {
    const char* name;
    int count;
    bool shift, button, space;
    int points;  // lasso points before
    int countAfter, pointsAfter;
  } cases[] = {
      {"Shift press starts", 0, true, true, false, 3, 10, 1},
      {"held counts down", 10, true, true, false, 1, 9, 2},
      {"held at one stays", 1, true, true, false, 1, 1, 2},
      {"short click keeps its points", 5, true, false, false, 3, 5, 4},
      {"Shift let go while pressed keeps drawing", 5, false, true, false, 3, 5, 4},
      {"both up drop the lasso", 5, false, false, false, 3, 0, 0},
      {"space bar: nothing", 0, true, true, true, 3, 0, 3},
  };
  Object({kWhole});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SELECTION_ALPHA_QUADSELECT = c.count;
    nLASSO = c.points;
    for (int k = 0; k < c.points; ++k) LASSO[k][0] = 100 + 20 * k, LASSO[k][1] = 100;
    TabKeys[' '] = c.space;
    Frame(600, 600, c.shift, c.button);
    TabKeys[' '] = 0;
    EXPECT_EQ(SELECTION_ALPHA_QUADSELECT, c.countAfter);
    EXPECT_EQ(nLASSO, c.pointsAfter);
    EXPECT_EQ(Cleared(), 0);
  }
}

TEST_F(AlphaCut, SelfCrossingLassoCutsByEvenOdd) {
  // A five-pointed star drawn in one stroke around the quad's centre: its
  // middle pentagon is crossed twice and stays outside.
  std::vector<std::pair<int, int>> star;
  for (int k = 0; k < 5; ++k) {
    const double a = (-90.0 + 144.0 * k) * M_PI / 180.0;
    star.push_back({(int)lround(400 + 150 * cos(a)), (int)lround(300 + 150 * sin(a))});
  }
  Object({kWhole});
  Lasso(star);
  struct Probe {
    const char* name;
    float sx, sy;
    int alpha;
  } probes[] = {
      {"centre of the pentagon", 400, 300, 255},
      {"near the centre", 410, 310, 255},
      {"upper arm", 400, 210, 0},
      {"left arm", 320, 272, 0},
      {"outside the star", 305, 205, 255},
  };
  for (const Probe& p : probes) {
    const int x = (int)((p.sx - kWhole.x0) / (kWhole.x1 - kWhole.x0) * SIZE);
    const int y = (int)((p.sy - kWhole.y0) / (kWhole.y1 - kWhole.y0) * SIZE);
    EXPECT_EQ(Alpha(x, y), p.alpha) << p.name;
  }
}

TEST_F(AlphaCut, CutMaskEqualsTheTranscribedRule) {
  // tests/fixtures/painting/make_alphacut_mask.py: the quad at depth 1, where
  // every screen position and texel index of the samples is exact.
  CObject3D* o = Object({{384, 288, 640, 480, 1, 1, false}});
  const float corners[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {0.25f, 0.25f}, {-0.25f, 0.25f}};
  for (int c = 0; c < 4; ++c) o->Vertices[c].Stok = CVector{corners[c][0], corners[c][1], 1};
  Lasso({{400, 300}, {600, 320}, {450, 470}, {420, 280}, {630, 450}, {380, 420}});
  FILE* f = fopen(VELMORA_FIXTURES "/painting/alphacut_mask.txt", "r");
  ASSERT_NE(f, nullptr);
  char line[SIZE + 8];
  int differ = 0;
  for (int y = 0; y < SIZE; ++y) {
    ASSERT_NE(fgets(line, sizeof line, f), nullptr);
    for (int x = 0; x < SIZE; ++x) differ += (Alpha(x, y) == 0) != (line[x] == '1');
  }
  fclose(f);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(Cleared(), 1000);
}

TEST_F(AlphaCut, BackFacesAreCutOnlyWithoutCulling) {
  struct Case {
    int culling;
    bool away;
    int cleared;
  } cases[] = {
      {1, true, 0},
      {1, false, SIZE * SIZE},
      {0, true, SIZE * SIZE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "culling " << c.culling << " away " << c.away);
    Texture(SLOT, SIZE, SIZE);
    Quad q = kWhole;
    q.away = c.away;
    Object({q});
    FILTER_CULLING = c.culling;
    Lasso(Around(280, 180, 520, 420));
    EXPECT_EQ(Cleared(), c.cleared);
    EmptyEditorScene();
  }
}

TEST_F(AlphaCut, TakeBackRestoresTheStateBeforeTheLastCutExactly) {
  Object({kWhole});
  const std::vector<unsigned char> original = Pixels();
  // Left half of the quad, then the right half (texel column 32 starts at x 400).
  Lasso(Around(280, 180, 399, 420));
  const std::vector<unsigned char> afterFirst = Pixels();
  EXPECT_EQ(Cleared(), SIZE * SIZE / 2);
  Lasso(Around(399, 180, 520, 420));
  EXPECT_EQ(Cleared(), SIZE * SIZE);

  TakeBack();
  EXPECT_EQ(Pixels(), afterFirst);
  EXPECT_EQ(raw_texture_alpha_lasso[SLOT], nullptr);
  TakeBack();  // nothing kept any more
  EXPECT_EQ(Pixels(), afterFirst);

  Texture(SLOT, SIZE, SIZE);
  Lasso(Around(280, 180, 520, 420));
  TakeBack();
  EXPECT_EQ(Pixels(), original);
}

TEST_F(AlphaCut, TakeBackLeavesASlotWhoseImageWasReplaced) {
  // Another image in the slot since the cut: another size, or the same size
  // in a buffer of its own (a reload, another scene tab).
  for (int side : {SIZE / 2, (int)SIZE}) {
    SCOPED_TRACE(side);
    Texture(SLOT, SIZE, SIZE);
    Object({kWhole});
    Lasso(Around(280, 180, 520, 420));
    ASSERT_NE(raw_texture_alpha_lasso[SLOT], nullptr);
    Texture(SLOT, side, side);
    memset(Scene.Textures[SLOT].Pixels, 0x5a, (size_t)4 * side * side);
    const std::vector<unsigned char> replaced = Pixels();
    TakeBack();
    EXPECT_EQ(Pixels(), replaced);
    EXPECT_EQ(raw_texture_alpha_lasso[SLOT], nullptr);
    EmptyEditorScene();
  }
}

TEST_F(AlphaCut, FaceMappedFarBeyondItsTextureIsSkippedWithOneLine) {
  struct Case {
    float u;
    bool skipped;
  } cases[] = {{2.0f, false}, {2.1f, true}, {1000.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.u);
    Texture(SLOT, SIZE, SIZE);
    kit::ClearLog();
    // The left quad maps normally onto the texture's left half; the right one
    // spans u 0 .. c.u over its upper rows.
    Object({{300, 200, 400, 400, 0.5f, 1, false}, {400, 200, 500, 250, c.u, 0.1f, false}});
    Lasso(Around(280, 180, 520, 420));
    int lines = 0;
    for (int i = 0; i < kit::LogCount(); ++i) lines += strstr(kit::LogLineAt(i), "alpha cut skips face") != nullptr;
    EXPECT_EQ(lines, c.skipped ? 2 : 0);
    EXPECT_EQ(Alpha(10, 40), 0);  // the left quad is always cut
    EXPECT_EQ(Alpha(SIZE - 1, 1), c.skipped ? 255 : 0);
    EmptyEditorScene();
    FreeAlphaLassoCopies();
  }
}

TEST_F(AlphaCut, IdleFramesOrbitAndZoom) {
  int placed = 0;
  static int* counter;
  counter = &placed;
  CameraFocusHook = [] { ++*counter; };
  struct Case {
    const char* name;
    bool button;
    int dx, dy;
    float wheel, zoom;
    int dAngleX, dAngleY;
    float zoomAfter, velAfter;
  } cases[] = {
      {"drag turns", true, 3, -2, 0, 16, 12, -8, 16, 0},
      {"move without button", false, 3, -2, 0, 16, 0, 0, 16, 0},
      {"wheel zooms", false, 0, 0, 10, 16, 0, 0, 16.4f, 0.32f},
      {"distance kept at 0.5", false, 0, 0, 0, 0.2f, 0, 0, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SELECTION_ALPHA_QUADSELECT = 0;
    nLASSO = 5;
    Scene.CamXDep = 100, Scene.CamYDep = 200;
    Scene.CamZoom = c.zoom;
    velZoom = 0;
    WHEEL = c.wheel;
    axMouse = 500, ayMouse = 400;
    placed = 0;
    Frame(500 + c.dx, 400 + c.dy, false, c.button);
    EXPECT_EQ(Scene.CamXDep, 100 + c.dAngleX);
    EXPECT_EQ(Scene.CamYDep, 200 + c.dAngleY);
    EXPECT_NEAR(Scene.CamZoom, c.zoomAfter, 1e-5f);
    EXPECT_NEAR(velZoom, c.velAfter, 1e-5f);
    EXPECT_EQ(placed, 1);
    EXPECT_EQ(nLASSO, 0);
    EXPECT_EQ(axMouse, xMouse);
    EXPECT_EQ(ayMouse, yMouse);
  }
  WHEEL = 0;
}

TEST_F(AlphaCut, ReloadUploadsTheSlotAndRebuildsItsBump) {
  const std::vector<unsigned char> pixels = Pixels();
  ReloadTexture11(SLOT);
  EXPECT_EQ(Pixels(), pixels);
  EXPECT_TRUE(Render.IsActiveTexture(SLOT));

  const int bumpsOn = Scene.BumpMapsOn;
  Scene.BumpMapsOn = 1;
  TextureSlot& b = Scene.BumpMaps[SLOT];
  b.Pixels = (unsigned char*)malloc(SIZE * SIZE);
  for (int i = 0; i < SIZE * SIZE; ++i) b.Pixels[i] = (unsigned char)(i % SIZE * 4);
  b.Width = b.Height = SIZE;
  b.Present = 1;
  b.NormalMap = (unsigned char*)calloc(4 * SIZE * SIZE, 1);  // stale derived data
  ReloadTexture22(SLOT);
  EXPECT_EQ(b.NormalMap, nullptr);
  EXPECT_TRUE(Render.IsActiveTexture(SLOT + RENDER_NORMAL_OFFSET));
  EXPECT_EQ(Pixels(), pixels);

  Scene.BumpMapsOn = bumpsOn;

  ReloadTexture11(-1);  // out of range: nothing
  ReloadTexture22(SCENE_SLOTS);
}

}  // namespace alphacut_test
