// The light markers: sprites, range circles, the edited light's ring and the
// bulb icons, counted on the recording device's log for the cases that decide
// what is drawn, and the segment rule as a table.
#include <math.h>

#include "editor/state/extra_input.h"
#include "editor/viewport/lightmarkers.h"
#include "marker_counts.h"

namespace {

struct SegmentCase {
  const char* name;
  float radius, width;
  int segments;
};

// n = min(trunc(64 sqrt(radius / width)), 84) + 16.
const SegmentCase kSegments[] = {
    {"range of a light at depth 10", 76.8f, 1024, 33},  // 64 sqrt(0.075) = 17.53
    {"sprite ring at depth 10", 38.4f, 1024, 28},       // 64 sqrt(0.0375) = 12.39
    {"zoomed in: at most 100", 1e9f, 1024, 100},
    {"just under the cap", 1.7f * 1024, 1024, 99},      // 64 sqrt(1.7) = 83.45
    {"zero radius", 0, 1024, 16},
    {"below the smallest normal", 1e-40f, 1, 16},
    {"negative radius", -5, 1024, 16},
    {"not a number", NAN, 1024, 16},
    {"infinite", INFINITY, 1024, 100},
};

TEST(LightCircleSegments, FollowTheScreenRadius) {
  for (const SegmentCase& c : kSegments) EXPECT_EQ(LightCircleSegments(c.radius, c.width), c.segments) << c.name;
}

class LightMarkers : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    Render.focal = 768;
    ANIM = 0;
    TAG_ANIM_LIGHTS = 1;
    TOGGLE_INFOS_USER_FRIENDLY = 1;
    Scene.SuperRendu = 0;
    Scene.attenuationScale = 1;
    DuzodClearLog();
  }
  void TearDown() override {
    Render.lightCount = 0;
    ANIM = 0;
    TAG_ANIM_LIGHTS = 1;
    TOGGLE_INFOS_USER_FRIENDLY = 1;
    Scene.SuperRendu = 0;
    Render.END();
    ViewTest::TearDown();
  }
  static void AddLight(CVector p, float attenuation) {
    CLight3D& l = Render.lights[Render.lightCount++];
    l.pos[0] = p.x, l.pos[1] = p.y, l.pos[2] = p.z;
    l.attenuation = attenuation;
  }
  static const float* QuadColour(int q) { return Render.quads.colours + 4 * (4 * q); }
};

struct LightCase {
  const char* name;
  float z, attenuation;
  int anim, showLights, icons, calculated, editing, selected;
  int quads, lineVertices;
};

// One light on the axis at depth z, S = 768, W = 1024: the sprite and the bulb
// are one quad each; the range circles draw 33 segments of 2 x 5 strokes at
// depth 10, the edited light's ring 28 segments of 5 strokes.
const LightCase kLights[] = {
    {"sprite, circles and bulb", 10, 1, 0, 1, 1, 0, 0, -1, 2, 33 * 10 * 2},
    {"behind the camera: nothing", -10, 1, 0, 1, 1, 0, 0, -1, 0, 0},
    {"in the eye plane: nothing", 0, 1, 0, 1, 1, 0, 0, -1, 0, 0},
    {"zero attenuation: no circles", 10, 0, 0, 1, 1, 0, 0, -1, 2, 0},
    {"zoomed in: 100 segments", 0.05f, 1, 0, 1, 1, 0, 0, -1, 2, 100 * 10 * 2},
    {"calculated scene: no circles", 10, 1, 0, 1, 1, 1, 0, -1, 2, 0},
    {"icons hidden: sprite and circles", 10, 1, 0, 1, 0, 0, 0, -1, 1, 33 * 10 * 2},
    {"play showing lights: sprite only", 10, 1, 1, 1, 1, 0, 0, -1, 1, 0},
    {"play hiding lights: nothing", 10, 1, 1, 0, 1, 0, 0, -1, 0, 0},
    {"edited light: yellow ring", 10, 1, 0, 1, 1, 1, 1, 0, 2, 28 * 5 * 2},
    {"no light selected: no ring", 10, 1, 0, 1, 1, 1, 1, -1, 2, 0},
    {"selected but not editing: no ring", 10, 1, 0, 1, 1, 1, 0, 0, 2, 0},
};

TEST_F(LightMarkers, DrawWhatTheModesAsk) {
  for (const LightCase& c : kLights) {
    SCOPED_TRACE(c.name);
    DuzodClearLog();
    Render.lightCount = 0;
    AddLight(CVector{0, 0, c.z}, c.attenuation);
    ANIM = c.anim;
    TAG_ANIM_LIGHTS = c.showLights;
    TOGGLE_INFOS_USER_FRIENDLY = c.icons;
    Scene.SuperRendu = c.calculated;
    TOGGLE_AMPOULES = c.editing;
    SelectedLight = c.selected;
    DrawLightMarkers();
    EXPECT_EQ(QuadsDrawn(), c.quads);
    EXPECT_EQ(LineVertices(&Render.lines2D), c.lineVertices);
    EXPECT_EQ(LineVertices(&Render.lines3D), 0);
  }
}

TEST_F(LightMarkers, PlayHidingLightsSetsTheEntryStatesOnly) {
  AddLight(CVector{0, 0, 10}, 1);
  ANIM = 1;
  TAG_ANIM_LIGHTS = 0;
  ParamsRecording seen;
  DrawLightMarkers();
  EXPECT_EQ(SeenParams(), (ParamList{{10, 0}, {4, 1}, {4, 5}, {6, 18}, {1, 17}}));
}

TEST_F(LightMarkers, TheEditedLightsBulbIsPink) {
  const struct {
    int selected;
    float green;
  } rows[] = {{-1, 1.0f}, {0, 0.7f}, {1, 1.0f}};
  for (const auto& row : rows) {
    Render.lightCount = 0;
    AddLight(CVector{0, 0, 10}, 1);
    SelectedLight = row.selected;
    DrawLightMarkers();
    // The bulb is the last quad queued after the batch was emptied.
    const float* c = QuadColour(0);
    EXPECT_FLOAT_EQ(c[0], 1) << row.selected;
    EXPECT_FLOAT_EQ(c[1], row.green) << row.selected;
    EXPECT_FLOAT_EQ(c[2], row.green) << row.selected;
    EXPECT_FLOAT_EQ(c[3], 0.8f) << row.selected;
    // 96 x 96 at the projection (512, 384), relative to the viewport centre.
    EXPECT_FLOAT_EQ(Render.quads.positions[0], -48);
    EXPECT_FLOAT_EQ(Render.quads.positions[3], 48);
  }
}

TEST_F(LightMarkers, SpriteHalfSideIsHalfTheFocalOverTheDepth) {
  const struct {
    float focal, z, side;
  } rows[] = {{768, 10, 76.8f}, {768, 20, 38.4f}, {1536, 10, 153.6f}};
  const int surface = Render.surface;
  Render.surface = -1;  // the primary surface: S is the focal length
  Scene.SuperRendu = 1;
  TOGGLE_INFOS_USER_FRIENDLY = 0;
  for (const auto& row : rows) {
    Render.lightCount = 0;
    Render.focal = row.focal;
    AddLight(CVector{0, 0, row.z}, 1);
    DrawLightMarkers();
    EXPECT_NEAR(Render.quads.positions[0], -0.5f * row.side, 1e-3f) << row.z;
    EXPECT_NEAR(Render.quads.positions[3] - Render.quads.positions[0], row.side, 1e-3f) << row.z;
    Render.Flush();
  }
  Render.surface = surface;
}

TEST_F(LightMarkers, SceneScaleMultipliesTheAttenuation) {
  // Attenuation 0.5 at depth 10 alone: q = 153.6, 40 segments; with the scale
  // 2, a F = 1: q = 76.8, 33 segments.
  Render.lightCount = 0;
  AddLight(CVector{0, 0, 10}, 0.5f);
  Scene.attenuationScale = 2;
  TOGGLE_INFOS_USER_FRIENDLY = 0;
  DrawLightMarkers();
  EXPECT_EQ(LineVertices(&Render.lines2D), 33 * 10 * 2);
}

struct AddedBulbCase {
  const char* name;
  float att0, att1;
  CVector rot, slot;
  int quads;
  float x, y, t0;  // corner relative to the viewport centre, first v coordinate
};

// The object stands at (0, 0, 10); its first slot's light at `slot` in its own
// coordinates: the bulb is 54 x 54 round that point's projection, upside down
// (v from 1) when the light is not below the object.
const AddedBulbCase kAddedBulbs[] = {
    {"first slot in use, above: upside down", 1, -1, {0, 0, 0}, {0, 1, 0}, 1, -27, 38.4f - 27, 1},
    {"second slot only: at the first slot's place", -1, 1, {0, 0, 0}, {0, -1, 0}, 1, -27, -38.4f - 27, 0},
    {"turned half round z: the slot above ends below", 0, -1, {0, 0, 180}, {0, 1, 0}, 1, -27, -38.4f - 27, 0},
    {"both slots free: none", -1, -1, {0, 0, 0}, {0, 1, 0}, 0, 0, 0, 0},
};

TEST_F(LightMarkers, AddedObjectsWithLightsGetBulbs) {
  for (const AddedBulbCase& c : kAddedBulbs) {
    SCOPED_TRACE(c.name);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    CObject3D* o = PlacedBox(CVector{0, 0, 10}, 1);
    o->Rot = c.rot;
    o->Lights[0].Att = c.att0;
    o->Lights[1].Att = c.att1;
    o->Lights[0].Pos = c.slot;
    Scene.Added[0] = o;
    Scene.nbAdded = 1;
    DuzodClearLog();
    DrawLightMarkers();
    EXPECT_EQ(QuadsDrawn(), c.quads);
    if (!c.quads) continue;
    EXPECT_NEAR(Render.quads.positions[0], c.x, 1e-3f);
    EXPECT_NEAR(Render.quads.positions[1], c.y, 1e-3f);
    EXPECT_NEAR(Render.quads.positions[3] - Render.quads.positions[0], 54, 1e-3f);
    EXPECT_FLOAT_EQ(Render.quads.texcoords0[1], c.t0);  // v of the first corner
    EXPECT_FLOAT_EQ(QuadColour(0)[3], 0.8f);
  }
}

}  // namespace
