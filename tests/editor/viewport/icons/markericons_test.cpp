// The marker objects' icons: which names get one, the icon's picture, size,
// place and colour for each kind, the hover size, the objects behind the eye,
// the mark under the current object's impostor, and the pass skipped in play.
#include "editor/viewport/markericons.h"

#include <string.h>

#include <algorithm>

#include "../frame/frame_fixture.h"
#include "../links/marker_counts.h"

namespace {

struct NameCase {
  const char* name;
  MarkerKind kind;
};

const NameCase kNames[] = {
    {"TAG", MARKER_TAG},        {"TAGX", MARKER_NONE},     {"TAG 2", MARKER_NONE},    {"tag", MARKER_NONE},
    {"PLAYER", MARKER_PLAYER},  {"PLAYER 1", MARKER_NONE}, {"CAMERA", MARKER_CAMERA}, {"CAMERA 2", MARKER_CAMERA},
    {"CAMERAMAN", MARKER_NONE}, {"camera", MARKER_NONE},   {"BOT", MARKER_BOT},       {"BOT left guard", MARKER_BOT},
    {"BOTTLE", MARKER_NONE},    {"", MARKER_NONE},         {" TAG", MARKER_NONE},
};

TEST(MarkerKindOf, FollowsTheNameTable) {
  CObject3D o;
  for (const NameCase& c : kNames) {
    memset(o.Name, 0, sizeof o.Name);
    strcpy(o.Name, c.name);
    EXPECT_EQ(MarkerKindOf(&o), c.kind) << '"' << c.name << '"';
  }
  EXPECT_EQ(MarkerKindOf(nullptr), MARKER_NONE);
  // A name filling its whole room without an end is read no further.
  memset(o.Name, 'B', sizeof o.Name);
  memcpy(o.Name, "BOT", 3);
  EXPECT_EQ(MarkerKindOf(&o), MARKER_NONE);
  memset(o.Name, 0, sizeof o.Name);
}

// FRAME_CLIGNO x 0.1 = pi / 2: the blink p is 1.
const float kBlinkPeak = 15.707963f;

class MarkerIcons : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    FRAME_CLIGNO = kBlinkPeak;
    DuzodClearLog();
  }
  void TearDown() override {
    FRAME_CLIGNO = 0;
    Render.END();
    ViewTest::TearDown();
  }
  // An added object at p named name, hidden until the pass shows it.
  static CObject3D* Added(const char* name, CVector p, const char* anim = nullptr) {
    CObject3D* o = PlacedBox(p, 1);
    strcpy(o->Name, name);
    if (anim) {
      o->AnimString = (char*)malloc(strlen(anim) + 1);
      strcpy(o->AnimString, anim);
    }
    Scene.AddedVisible[Scene.nbAdded] = 0;
    Scene.Added[Scene.nbAdded++] = o;
    return o;
  }
  // The first quad of the batch: corners relative to the viewport centre.
  static const float* Corner(int k) { return Render.quads.positions + 3 * k; }
  static const float* Colour() { return Render.quads.colours; }
};

struct IconCase {
  const char* name;
  const char* object;
  const char* anim;
  int addedCurrent, focus;
  int xm, ym;
  int slot;
  float half;
  float rgba[4];
};

// One object at (0, 0, 10), projected on (512, 384); p = 1.
const IconCase kIcons[] = {
    {"current tag pulses orange", "TAG", nullptr, 1, 0, 0, 0, 1016, 40, {1, 0.7f, 0, 0.5f}},
    {"tag of a camera takes the camera picture", "TAG", "KEY CAMERA 3", 1, 0, 0, 0, 1017, 40, {1, 0.7f, 0, 0.5f}},
    {"tag not current is red", "TAG", nullptr, 1, 1, 0, 0, 1016, 40, {1, 0, 0, 0.3f}},
    {"world objects current: the tag is red", "TAG", nullptr, 0, 0, 0, 0, 1016, 40, {1, 0, 0, 0.3f}},
    {"player", "PLAYER", nullptr, 0, 0, 0, 0, 1016, 52, {0, 0.8f, 0, 0.6f}},
    {"camera", "CAMERA", nullptr, 0, 0, 0, 0, 1017, 52, {1, 1, 1, 1.0f}},
    {"spaced camera", "CAMERA rear", nullptr, 0, 0, 0, 0, 1017, 52, {1, 1, 1, 1.0f}},
    {"bot", "BOT", nullptr, 0, 0, 0, 0, 1016, 52, {0, 0.8f, 1, 0.6f}},
    {"mouse at the tag's foot", "TAG", nullptr, 0, 0, 512, 384, 1016, 50, {1, 0, 0, 0.3f}},
    {"mouse at the bot's foot", "BOT", nullptr, 0, 0, 509, 377, 1016, 62, {0, 0.8f, 1, 0.6f}},
    {"mouse 4 px aside", "BOT", nullptr, 0, 0, 508, 384, 1016, 52, {0, 0.8f, 1, 0.6f}},
    {"mouse 1 px below the foot", "BOT", nullptr, 0, 0, 512, 385, 1016, 52, {0, 0.8f, 1, 0.6f}},
    {"mouse 8 px above the foot", "BOT", nullptr, 0, 0, 512, 376, 1016, 52, {0, 0.8f, 1, 0.6f}},
};

TEST_F(MarkerIcons, EachKindStandsOnItsObject) {
  for (const IconCase& c : kIcons) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    DuzodClearLog();
    Added(c.object, CVector{0, 0, 10}, c.anim);
    Added("OTHER", CVector{0, 0, 10});
    TOGGLE_ADDED = c.addedCurrent;
    Scene.Focus = c.focus;
    xMouse = c.xm;
    yMouse = c.ym;
    ParamsRecording seen;
    DrawMarkerObjectIcons();
    EXPECT_EQ(Render.textures[0], c.slot);
    EXPECT_EQ(Scene.AddedVisible[0], 1);
    EXPECT_EQ(Scene.AddedVisible[1], 0);
    EXPECT_EQ(SeenParams(), (ParamList{{4, 1}, {4, 5}, {6, 1}, {1, 1}, {1, 17}, {6, 0}}));
    ASSERT_EQ(QuadsDrawn(), 1);
    // Centred on x, its bottom edge on the point.
    EXPECT_FLOAT_EQ(Corner(0)[0], -c.half);
    EXPECT_FLOAT_EQ(Corner(1)[0], c.half);
    EXPECT_FLOAT_EQ(Corner(0)[1], -2 * c.half);
    EXPECT_FLOAT_EQ(Corner(2)[1], 0);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(Colour()[k], c.rgba[k], 1e-6) << k;
  }
}

TEST_F(MarkerIcons, BehindTheEyeShownButNotDrawn) {
  Added("CAMERA", CVector{0, 0, -10});
  Added("TAG", CVector{0, 0, 0});  // in the eye plane
  Added("BOTTLE", CVector{0, 0, -10});
  DrawMarkerObjectIcons();
  EXPECT_EQ(QuadsDrawn(), 0);
  EXPECT_EQ(Scene.AddedVisible[0], 1);
  EXPECT_EQ(Scene.AddedVisible[1], 1);
  EXPECT_EQ(Scene.AddedVisible[2], 0);
}

// The current added object carries an impostor object whose lowest vertex,
// turned and placed with the object, is 1.5 below it: the mark stands there.
TEST_F(MarkerIcons, ImpostorMarkAtTheLowestPoint) {
  CObject3D* o = Added("HOUSE", CVector{0, 2, 10});
  o->Rot = CVector{0, 0, 180};
  CObject3D* imp = Added("HOUSE IMPOSTOR", CVector{50, 50, 50});
  o->Impostor = 1;
  for (int k = 0; k < imp->nVertices; ++k) imp->Vertices[k].Stok.y += 1.0f;  // from 0.5..1.5 up
  TOGGLE_ADDED = 1;
  Scene.Focus = 0;
  DrawMarkerObjectIcons();
  ASSERT_EQ(QuadsDrawn(), 1);
  EXPECT_EQ(Render.textures[0], 1016);
  float x, y;
  Expected(0, 2 - 1.5f, 10, &x, &y);
  EXPECT_NEAR(Corner(0)[0], x - 27 - 512, 1e-3);
  EXPECT_NEAR(Corner(0)[1], y - 27 - 384, 1e-3);
  EXPECT_NEAR(Corner(2)[1] - Corner(0)[1], 54, 1e-3);
  const float want[4] = {1, 0.1f, 1, 0.6f};
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(Colour()[k], want[k]) << k;
  // The impostor's world positions stay where the mark measured them.
  for (int k = 0; k < imp->nVertices; ++k) {
    const CVertex& v = imp->Vertices[k];
    EXPECT_NEAR(v.Calc.x, -v.Stok.x, 1e-5);
    EXPECT_NEAR(v.Calc.y, 2 - v.Stok.y, 1e-5);
    EXPECT_NEAR(v.Calc.z, 10 + v.Stok.z, 1e-5);
  }
}

TEST_F(MarkerIcons, ImpostorMarkOnlyForAValidLinkOfTheCurrentAddedObject) {
  const struct {
    const char* name;
    int addedCurrent, focus, link;
    bool emptySlot;
    int quads;
  } rows[] = {
      {"valid link", 1, 0, 1, false, 1},
      {"world objects current", 0, 0, 1, false, 0},
      {"not the current object", 1, 1, 1, false, 0},
      {"no link", 1, 0, -1, false, 0},
      {"link past the table", 1, 0, 2, false, 0},
      {"link far past the table", 1, 0, 1 << 30, false, 0},
      {"link to an empty slot", 1, 0, 1, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    DuzodClearLog();
    CObject3D* o = Added("HOUSE", CVector{0, 0, 10});
    Added("IMPOSTOR", CVector{0, 0, 10});
    if (r.emptySlot) {
      Scene.Added[1]->Free();
      delete Scene.Added[1];
      Scene.Added[1] = nullptr;
    }
    o->Impostor = r.link;
    TOGGLE_ADDED = r.addedCurrent;
    Scene.Focus = r.focus;
    DrawMarkerObjectIcons();
    EXPECT_EQ(QuadsDrawn(), r.quads);
  }
}

class MarkerIconsFrame : public FrameTest {};

TEST_F(MarkerIconsFrame, NotDrawnWhilePlayingOrWithoutTheIcons) {
  CObject3D* o = PlacedBox(CVector{0, 0, 10}, 1);
  strcpy(o->Name, "TAG");
  Scene.Added[0] = o;
  Scene.nbAdded = 1;
  const struct {
    int anim, icons;
    bool ran;
  } rows[] = {{0, 1, true}, {1, 1, false}, {0, 0, false}};
  for (const auto& r : rows) {
    ANIM = r.anim;
    TOGGLE_INFOS_USER_FRIENDLY = r.icons;
    Frame();
    const std::vector<std::string> lines = Lines(r.ran);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "DrawMarkerObjectIcons"), lines.end()) << r.anim << " " << r.icons;
  }
}

}  // namespace
