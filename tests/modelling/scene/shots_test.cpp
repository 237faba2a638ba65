// Shots and probes into texture slots on the recording device: the names, the
// slots and files they fill, the fitted distance, the six probe views and the
// polar map, the refusals, and the view put back.
#include "modelling/scene/shots.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "../../scene/draw_fixture.h"
#include "../../scene/scene_fixture.h"
#include "../../support/info_messages.h"
#include "../../support/temp_dir.h"
#include "foundation/globals.h"
#include "foundation/runtime.h"
#include "image/imagedata.h"
#include "render/api.h"
#include "render/textureslot.h"
#include "scene/probes.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

constexpr int kWindow = 13;
constexpr int kShotW = 32, kShotH = 16;  // surface 50043
const char kNoSlot[] = "Can not insert a new texture.";

// What the probe's drawing function saw for each of its views.
struct ShotsView {
  CVector camera, target;
  float roll, focal;
  unsigned char tag;
};
std::vector<ShotsView> views;
C3DAPIBASE* shotsApi = nullptr;
// Each view is cleared to a colour of its own: red 10 x (view + 1).
void ShotsRecordView(void*) {
  views.push_back({::Camera, ::Target, ROLL, shotsApi->focal, tagprobe});
  shotsApi->ClearVideoAndZBuffer(10.0f * views.size() / 255.0f, 0, 0, 0);
}
int shotsFunction;  // stands for a compiled script function

bool ShotsPngSize(const std::string& path, int* w, int* h) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char b[24];
  const size_t n = fread(b, 1, sizeof b, f);
  fclose(f);
  if (n != sizeof b || memcmp(b + 1, "PNG", 3) != 0 || memcmp(b + 12, "IHDR", 4) != 0) return false;
  *w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  *h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return true;
}

void ExpectSame(const CVector& a, const CVector& b, const char* what) {
  EXPECT_EQ(a.x, b.x) << what;
  EXPECT_EQ(a.y, b.y) << what;
  EXPECT_EQ(a.z, b.z) << what;
}

CVector4 ShotsClip(const float m[16], const CVector& p) {
  CMatrix M;
  memcpy(M.m, m, sizeof M.m);
  CVector4 v;
  v.Init(p);
  return v * M;
}

class ShotsTest : public RenderedSceneTest {
 protected:
  QEL* actual = nullptr;
  QEL* actualTexture = nullptr;
  TempDir dir;
  char savedPath[VELMORA_PATH_SIZE];
  CMatrix view;

  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_EQ(api->InitVideoWindowed(64, 48, 0), 1);
    api->SetParams(9, kWindow);
    api->SetViewport(0, 0, 64, 48);
    api->setupRenderTexture(5, kShotW, kShotH);
    actual = ActualScene;
    actualTexture = ActualTextureScene;
    ActualScene = q;
    ActualTextureScene = nullptr;
    shotsApi = api;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    views.clear();
    SceneRunFunctionHook = ShotsRecordView;
    memcpy(savedPath, ExecutablePath, sizeof savedPath);
    snprintf(ExecutablePath, sizeof ExecutablePath, "%s", dir.path.c_str());
    // The view each operation must put back.
    api->focal = 546.8f;
    api->projSize[0] = 64, api->projSize[1] = 48;
    api->SetProjection(64, 48);
    ::Camera = CVector{1, 2, 3};
    ::Target = CVector{4, 5, 6};
    ROLL = 0.5f;
    view.Id();
    view.View(CVector{7, 7, 7}, CVector{0, 0, 1}, 30);
    api->LoadViewMatrix(view);
    ASSERT_TRUE(api->BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    if (api->videoReady) api->END();
    duzod::record::SetLogging(false);
    DELETEVERTEXBUFFER(vbshot1);
    DELETEVERTEXBUFFER(vbshot);
    vbshot1 = vbshot = nullptr;
    SceneRunFunctionHook = nullptr;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    tagprobe = 0;
    for (int s = 0; s < SCENE_SLOTS; ++s) q->EraseTexture(s);
    memcpy(ExecutablePath, savedPath, sizeof savedPath);
    ActualScene = actual;
    ActualTextureScene = actualTexture;
    RenderedSceneTest::TearDown();
  }

  void Fill(int s, int w, int h, unsigned char value) {
    std::vector<char> p((size_t)w * h * 4, (char)value);
    q->InitTexture(s, p.data(), w, h);
    q->TextureUpdates[s].TextureChanged = 0;
  }
  void FillAllSlots() {
    for (int s = 0; s < SCENE_SLOTS; ++s) Fill(s, 1, 1, 9);
  }

  // Camera, target and view exact; focal distance and roll as whole parts.
  void ExpectViewBack() {
    EXPECT_EQ(tagprobe, 0);
    ExpectSame(::Camera, CVector{1, 2, 3}, "Camera");
    ExpectSame(::Target, CVector{4, 5, 6}, "Target");
    EXPECT_EQ(memcmp(api->view.m, view.m, sizeof view.m), 0);
    EXPECT_EQ(api->focal, 546.0f);
    EXPECT_EQ(ROLL, 0.0f);
    EXPECT_EQ(api->getState(74), kWindow);
  }

  std::vector<SeenDraw> ShotDraws() {
    std::vector<SeenDraw> out;
    for (const SeenDraw& d : SeenDraws())
      if (d.effect == vbshot) out.push_back(d);
    return out;
  }
};

TEST(ShotNames, WholePartsOf255TimesTheDirection) {
  const struct {
    CVector eye, target;
    const char* name;
  } rows[] = {
      {{-10, 0, 0}, {0, 0, 0}, "shot(255_0_0)"},
      {{0, 0, 10}, {0, 0, 0}, "shot(0_0_-255)"},
      {{0, 0, 0}, {3, -4, 0}, "shot(153_-204_0)"},
      {{1, 1, 1}, {1, 1, 1}, "shot(0_0_0)"},  // no direction
  };
  for (const auto& r : rows) {
    char name[64];
    ShotName(r.eye, r.target, name, sizeof name);
    EXPECT_STREQ(name, r.name);
  }
}

// The current world object drawn once into the first free slot (surface size),
// saved under its shot name; the view comes back.
TEST_F(ShotsTest, ShotFillsTheFirstFreeSlotAndItsFile) {
  Fill(0, 2, 2, 1);
  AddWorld(MakeCube("a", 1));
  q->Focus = 0;
  EXPECT_EQ(CreateNewTextureFromObject(CVector{-10, 0, 0}, CVector{0, 0, 0}, -1, 1, 0), 1);
  EXPECT_EQ(q->Textures[1].Width, kShotW);
  EXPECT_EQ(q->Textures[1].Height, kShotH);
  EXPECT_EQ(ShotDraws().size(), 1u);
  int w = 0, h = 0;
  ASSERT_TRUE(ShotsPngSize(dir.File("shot(255_0_0).png"), &w, &h));
  EXPECT_EQ(w, kShotW);
  EXPECT_EQ(h, kShotH);
  EXPECT_EQ(dir.Files().size(), 1u) << "no temporary file left";
  ExpectViewBack();
  // Unsaved: a slot, no file.
  EXPECT_EQ(CreateNewTextureFromObject(CVector{0, 0, 10}, CVector{0, 0, 0}, -1, 0, 0), 2);
  EXPECT_EQ(dir.Files().size(), 1u);
}

// The selected objects in multiple selection, the added ones in added mode.
TEST_F(ShotsTest, ShotDrawsTheObjectsOfTheSelection) {
  for (int i = 0; i < 3; ++i) AddWorld(MakeCube("w", 1));
  AddAdded(MakeCube("a", 1));
  const struct {
    int selection, added, focus;
    std::vector<int> selected;
    size_t draws;
  } rows[] = {
      {0, 0, 1, {}, 1}, {0, 0, 7, {}, 0}, {1, 0, 0, {0, 2}, 2}, {1, 0, 0, {}, 0}, {0, 1, 0, {}, 1},
  };
  for (const auto& r : rows) {
    TOGGLE_SELECTION = r.selection;
    TOGGLE_ADDED = r.added;
    q->Focus = r.focus;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    for (int i : r.selected) WorldObjectSelected[i] = 1;
    StartRecordingDraws();
    EXPECT_GE(CreateNewTextureFromObject(CVector{0, 0, -5}, CVector{0, 0, 0}, -1, 0, 0), 0);
    EXPECT_EQ(ShotDraws().size(), r.draws) << r.selection << r.added << r.focus;
  }
}

// A 2 x 1 x 0.5 box: the eye 1.3 x focal x 2 / window height from the box
// centre. Focal 16 x 768 / 48 = 256 (the view height is the window's): 13.8667.
TEST_F(ShotsTest, FittedShotFramesTheBox) {
  CObject3D* box = new CObject3D;
  box->Cube(2, 1, 0.5f);
  box->Coo = CVector{5, 1, 0};
  for (int f = 0; f < box->nFaces; ++f) box->Faces[f].nT = 0;
  AddWorld(box);
  q->Focus = 0;
  CVector lo{1000000, 1000000, 1000000}, hi{-1000000, -1000000, -1000000};
  BoxCalcC(box, lo, hi);
  ASSERT_NEAR(hi.x - lo.x, 2, 1e-5f);
  const CVector centre = (lo + hi) * 0.5f;
  const float distance = 1.3f * 256.0f * 2 / 48;
  ASSERT_GE(CreateNewTextureFromObject(CVector{5, 1, -40}, CVector{5, 1, 30}, -1, 0, 1), 0);
  const std::vector<SeenDraw> draws = ShotDraws();
  ASSERT_EQ(draws.size(), 1u);
  float vp[16];
  ASSERT_TRUE(DrawMatrix(draws[0], "VIEWPROJ", vp));
  const CVector4 c = ShotsClip(vp, centre);
  EXPECT_NEAR(c.w, distance, 1e-3f);
  EXPECT_NEAR(c.x / c.w, 0, 1e-4f);
  EXPECT_NEAR(c.y / c.w, 0, 1e-4f);
  ExpectViewBack();
}

// No free slot: the message, -1, nothing drawn, no file; the probe likewise,
// and a probe into a slot beyond the table or without pixels draws nothing.
TEST_F(ShotsTest, RefusalsDrawNothing) {
  AddWorld(MakeCube("a", 1));
  q->Focus = 0;
  {
    InfoMessages shown;
    FillAllSlots();
    EXPECT_EQ(CreateNewTextureFromObject(CVector{0, 0, -5}, CVector{0, 0, 0}, -1, 1, 1), -1);
    EXPECT_EQ(CreateNewTextureProbe(-1, CVector{0, 0, 0}, &shotsFunction, 1), -1);
    EXPECT_EQ(shown.texts(), (std::vector<std::string>{kNoSlot, kNoSlot}));
  }
  q->EraseTexture(3);
  EXPECT_EQ(CreateNewTextureProbe(3, CVector{0, 0, 0}, &shotsFunction, 0), -1) << "slot without pixels";
  EXPECT_EQ(CreateNewTextureProbe(SCENE_SLOTS, CVector{0, 0, 0}, &shotsFunction, 0), -1);
  api->secondaryWidth[5] = 0;
  EXPECT_EQ(CreateNewTextureFromObject(CVector{0, 0, -5}, CVector{0, 0, 0}, -1, 0, 0), -1) << "no surface";
  api->secondaryWidth[5] = kShotW;
  EXPECT_TRUE(views.empty());
  EXPECT_TRUE(SeenDraws().empty());
  EXPECT_TRUE(dir.Files().empty());
  EXPECT_FALSE(q->Textures[3].Present);
  EXPECT_EQ(api->focal, 546.8f) << "a refusal leaves the view alone";
  EXPECT_EQ(ROLL, 0.5f);
}

// Six views from the centre along the face table, focal H / 2, roll 0, then a
// 2048 x 2048 map with alpha 255 everywhere in a new slot and the two files.
TEST_F(ShotsTest, ProbeIntoANewSlot) {
  Fill(0, 2, 2, 1);
  const CVector p{1, -2, 3};
  EXPECT_EQ(CreateNewTextureProbe(-1, p, &shotsFunction, 1), 1);
  ASSERT_EQ(views.size(), 6u);
  const CVector dirs[6] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  for (int k = 0; k < 6; ++k) {
    const ShotsView& v = views[k];
    ExpectSame(v.camera, p, "camera");
    ExpectSame(v.target, p + dirs[k], "target");
    EXPECT_EQ(v.roll, 0.0f);
    EXPECT_EQ(v.focal, (float)(kShotH / 2));
    EXPECT_EQ(v.tag, 1);
  }
  const TextureSlot& t = q->Textures[1];
  ASSERT_TRUE(t.Present && t.Pixels);
  ASSERT_EQ(t.Width, 2048);
  ASSERT_EQ(t.Height, 2048);
  long long opaque = 0;
  for (size_t i = 3; i < (size_t)2048 * 2048 * 4; i += 4) opaque += t.Pixels[i] == 255;
  EXPECT_EQ(opaque, 2048LL * 2048);
  int w = 0, h = 0;
  ASSERT_TRUE(ShotsPngSize(dir.File("probe_polaris.png"), &w, &h));
  EXPECT_EQ(w, 2048);
  EXPECT_EQ(h, 2048);
  ASSERT_TRUE(ShotsPngSize(dir.File("probe_crux.png"), &w, &h));
  EXPECT_EQ(w, 3 * kShotW);
  EXPECT_EQ(h, 4 * kShotW);
  EXPECT_EQ(dir.Files().size(), 2u);
  EXPECT_EQ(probic.data, nullptr) << "the cross is released";
  ExpectViewBack();
  // Without the save flag only the slot.
  EXPECT_EQ(CreateNewTextureProbe(-1, p, nullptr, 0), 2);
  EXPECT_EQ(dir.Files().size(), 2u);
}

// A 64 x 16 slot gets the map of its width turned, written within its 16 rows:
// its rows are the map's last ones, all from cell (2, 1): the third view (+X,
// square faces), which the drawing function cleared to red 30. The slot is
// marked changed. A taller slot keeps its rows below the map.
TEST_F(ShotsTest, ProbeIntoASlotWritesWithinItsHeight) {
  api->setupRenderTexture(5, 16, 16);  // square faces
  Fill(4, 64, 16, 7);
  EXPECT_EQ(CreateNewTextureProbe(4, CVector{0, 0, 0}, &shotsFunction, 1), 4);
  EXPECT_EQ(views.size(), 6u);
  const TextureSlot& t = q->Textures[4];
  EXPECT_EQ(q->TextureUpdates[4].TextureChanged, 1);
  int wrong = 0;
  for (int y = 0; y < 15; ++y)  // row 15 is map row 48, at -45 degrees: ties with the sides
    for (int x = 0; x < 64; ++x) {
      const unsigned char* px = t.Pixels + ((size_t)y * 64 + x) * 4;
      wrong += px[0] != 30 || px[1] != 0 || px[2] != 0 || px[3] != 255;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(dir.Files().empty()) << "an existing slot writes no file";
  ExpectViewBack();
  // A slot taller than wide: the 16 x 16 map in its first rows, the rest kept.
  Fill(5, 16, 40, 7);
  EXPECT_EQ(CreateNewTextureProbe(5, CVector{0, 0, 0}, &shotsFunction, 0), 5);
  const TextureSlot& tall = q->Textures[5];
  int kept = 0, opaque = 0;
  for (int i = 0; i < 16 * 40; ++i) {
    const unsigned char* px = tall.Pixels + (size_t)i * 4;
    if (i < 16 * 16) opaque += px[3] == 255;
    else kept += px[0] == 7 && px[1] == 7 && px[2] == 7 && px[3] == 7;
  }
  EXPECT_EQ(opaque, 16 * 16);
  EXPECT_EQ(kept, 16 * 24);
}

}  // namespace
