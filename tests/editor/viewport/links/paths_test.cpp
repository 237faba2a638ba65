// The animation paths: for every key a camera arrow and joining lines, the
// crosses and textures of tagged keys, the selected objects' arrows per table,
// and the lit arrow's states, counted on the recording device's log.
#include "editor/state/extra_startup.h"
#include "editor/state/extra_tabs.h"
#include "editor/state/extra_vlinks.h"
#include "editor/viewport/paths.h"
#include "marker_counts.h"
#include "render/vertexbuffer.h"

namespace {

int edgesDrawn = 0;
float edgesGrey = 0;
CMatrix edgesWorld;
void CountEdges(CObject3D*, float r, float, float) {
  ++edgesDrawn;
  edgesGrey = r;
  edgesWorld = Render.world;
}

class Paths : public ViewTest {
 protected:
  CObject3D* arrow = nullptr;

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    arrow = new CObject3D;
    arrow->Arrow(1.5f, 0.025f, 8);
    vbArrow = new CVertexBuffer;
    vbArrow->SetAPI(&Render);
    vbArrow->CreateFrom2(arrow, 0x20008D);
    Scene.World[0] = PlacedBox(CVector{0, 0, 10}, 1);
    Scene.Added[0] = PlacedBox(CVector{0, 0, 10}, 1);
    Scene.nbWorld = Scene.nbAdded = 1;
    TOGGLE_GRID = 1;
    TOGGLE_SELECTPATHS = 0;
    LEVELEDIT_TIME_DT = 1;
    edgesDrawn = 0;
    DrawEdgesColourHook = CountEdges;
    DuzodClearLog();
  }
  void TearDown() override {
    DrawEdgesColourHook = nullptr;
    AnimReleaseKeys(&Anim);
    Anim.allocated = Anim.frame = Anim.nbFrames = 0;
    memset(tag_anim_camera, 0, sizeof tag_anim_camera);
    memset(tag_anim_target, 0, sizeof tag_anim_target);
    memset(tag_anim_world, 0, sizeof tag_anim_world);
    memset(tag_anim_added, 0, sizeof tag_anim_added);
    TOGGLE_SELECTPATHS = 0;
    vbArrow->Release();
    delete vbArrow;
    vbArrow = nullptr;
    arrow->Free();
    delete arrow;
    Render.END();
    ViewTest::TearDown();
  }
  // Keys 0 to K: the camera at (0, 0, 5 + i), the target one unit to its right
  // (or on the camera), the objects along x.
  static void Keys(int K, bool onCamera = false) {
    ASSERT_TRUE(AnimCarveKeys(&Anim, K + 1));
    Anim.allocated = 1;
    Anim.frame = Anim.nbFrames = K;
    for (int i = 0; i <= K; ++i) {
      Anim.cameraKeys[i] = CVector{0, 0, 4.0f + (float)i};
      Anim.decalKeys[i] = CVector{0, 0, 1};
      Anim.targetKeys[i] = onCamera ? CVector{0, 0, 5.0f + (float)i} : CVector{1, 0, 5.0f + (float)i};
      Anim.positionKeys[0][i] = Anim.positionAddedKeys[0][i] = CVector{(float)i, 0, 10};
    }
  }
};

struct PathCase {
  const char* name;
  int K, grid, selectPaths, added, onCamera;
  int arrows, lines, edges;
};

// Per key: one camera arrow, and from key 1 two camera lines; with paths
// selected two crosses of three lines; the current object of the shown table
// adds an arrow and, from key 1, a line.
const PathCase kPaths[] = {
    {"grid hidden: nothing", 2, 0, 0, 0, 0, 0, 0, 0},
    {"one key: one arrow, no lines", 0, 1, 0, -1, 0, 1, 0, 0},
    {"three keys", 2, 1, 0, -1, 0, 3, 4, 0},
    {"crosses at camera and target", 0, 1, 1, -1, 0, 1, 6, 0},
    {"camera on its target: crosses, no arrow", 0, 1, 1, -1, 1, 0, 6, 0},
    {"world mode: the world object's path", 1, 1, 0, 0, 0, 4, 3, 0},
    {"added mode: the added object's path", 1, 1, 0, 1, 0, 4, 3, 0},
    {"tagged world keys pulse", 1, 1, 1, 0, 0, 4, 3 + 12, 2},
};

TEST_F(Paths, DrawEveryKey) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.name);
    AnimReleaseKeys(&Anim);
    Keys(c.K, c.onCamera);
    TOGGLE_GRID = c.grid;
    TOGGLE_SELECTPATHS = c.selectPaths;
    // -1: no table shows a path (world mode with the current object out of range).
    TOGGLE_ADDED = c.added < 0 ? 0 : c.added;
    Scene.Focus = Scene.FocusOld = c.added < 0 ? 5 : 0;
    for (int i = 0; i <= c.K; ++i) tag_anim_world[i] = tag_anim_added[i] = 1;
    edgesDrawn = 0;
    DuzodClearLog();
    DrawPaths();
    EXPECT_EQ(DrawsOf(vbArrow), c.arrows);
    EXPECT_EQ(LineVertices(&Render.lines3D), 2 * c.lines);
    EXPECT_EQ(edgesDrawn, c.edges);
  }
}

TEST_F(Paths, TaggedKeysPulseInPlace) {
  Keys(1);
  Anim.rotationKeys[0][1] = CVector{0, 0, 180};
  TOGGLE_SELECTPATHS = 1;
  tag_anim_world[1] = 1;
  PATH_TIME_DT = -0.07f;  // 0 once advanced
  DrawPaths();
  ASSERT_EQ(edgesDrawn, 1);
  EXPECT_NEAR(edgesGrey, 0.3f + 0.05f * 0.841471f, 1e-5f);  // sin(0 + 1 + 0)
  // Turned half round z, then moved to key 1's position (1, 0, 10).
  const float expected[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 0, 10, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(edgesWorld.m[k], expected[k], 1e-5f) << k;
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.world.m[k], k % 5 == 0 ? 1.0f : 0.0f);  // identity after
}

TEST_F(Paths, CrossAndBlackEdges) {
  DrawPoint(CVector{1, 2, 3}, 0.1f, 0.2f, 0.3f);
  ASSERT_EQ(Render.lines3DCount, 6);  // three lines of half-length 0.02, along x, y and z
  const float* p = Render.lines3D.positions;
  const float ends[6][3] = {{0.98f, 2, 3}, {1.02f, 2, 3}, {1, 1.98f, 3}, {1, 2.02f, 3}, {1, 2, 2.98f}, {1, 2, 3.02f}};
  for (int v = 0; v < 6; ++v)
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[3 * v + k], ends[v][k], 1e-6f) << v;
  EXPECT_FLOAT_EQ(Render.lines3D.colours[2], 0.3f);
  DrawEdgesObj(Scene.World[0], 5);
  DrawEdgesObj(nullptr, 5);
  EXPECT_EQ(edgesDrawn, 1);
  EXPECT_EQ(edgesGrey, 0);
}

// The texture the arrow of the first draw since `StartRecordingDraws` ran with.
unsigned long FirstArrowTexture() {
  for (const SeenDraw& d : SeenDraws())
    if (d.geometry == vbArrow) return d.record->fragmentTextures[0];
  return 0;
}

TEST_F(Paths, CameraArrowColourShowsTheTags) {
  for (int slot = 1091; slot <= 1095; ++slot) {
    unsigned char pixels[4 * 4 * 4];
    memset(pixels, slot & 255, sizeof pixels);
    Render.CreateTexture(slot, 4, 4, (char*)pixels, 4, 4, 0);
  }
  const struct {
    int selectPaths, camera, target, slot;
  } rows[] = {{0, 1, 1, 1091}, {1, 1, 1, 1095}, {1, 1, 0, 1094}, {1, 0, 1, 1093}, {1, 0, 0, 1091}};
  Keys(0);
  Scene.Focus = Scene.FocusOld = 5;  // no object path
  for (const auto& row : rows) {
    SCOPED_TRACE(row.slot);
    StartRecordingDraws();
    DrawArrow(CVector{0, 0, 10}, CVector{1, 0, 10}, 1, row.slot);
    const unsigned long expected = FirstArrowTexture();
    ASSERT_NE(expected, 0u);
    TOGGLE_SELECTPATHS = row.selectPaths;
    tag_anim_camera[0] = row.camera;
    tag_anim_target[0] = row.target;
    StartRecordingDraws();
    DrawPaths();
    EXPECT_EQ(FirstArrowTexture(), expected);
  }
}

TEST_F(Paths, ClockAdvancesEvenWithTheGridHidden) {
  Keys(0);
  TOGGLE_GRID = 0;
  LEVELEDIT_TIME_DT = 2;
  const float before = PATH_TIME_DT;
  DrawPaths();
  EXPECT_FLOAT_EQ(PATH_TIME_DT - before, 0.14f);
  EXPECT_EQ(DuzodLogCount(), 0) << LoggedNames();
}

TEST_F(Paths, ArrowStatesWithAndWithoutADirection) {
  for (float gap : {1.0f, 0.005f}) {
    DuzodClearLog();
    ParamsRecording seen;
    DrawArrow(CVector{0, 0, 10}, CVector{gap, 0, 10}, 1, 1090);
    EXPECT_EQ(DrawsOf(vbArrow), gap > 0.01f ? 1 : 0) << gap;
    // Culling 5, lighting on, specular on, blending off; lighting off after
    // (the mesh's own draw sets states in between).
    const ParamList& p = SeenParams();
    ASSERT_GE(p.size(), 5u);
    EXPECT_EQ(ParamList(p.begin(), p.begin() + 4), (ParamList{{4, 5}, {10, 1}, {15, 1}, {6, 0}})) << gap;
    EXPECT_EQ(p.back(), std::make_pair(10, 0)) << gap;
    EXPECT_FALSE(Render.lights[666].enabled) << gap;
    EXPECT_FALSE(Render.lights[667].enabled) << gap;
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.world.m[k], k % 5 == 0 ? 1.0f : 0.0f);
  }
}

struct TurnCase {
  const char* name;
  CVector rot;
  int tagged;
  CVector along;  // the arrow mesh's local z axis in the world
  float length;   // 1.5 x half the arrow length given
};

// Turns that map -y to a sign-free direction whatever the axis convention; the
// arrow's length does not follow the objects, only the tag.
const TurnCase kTurns[] = {
    {"unturned: along -y", {0, 0, 0}, 0, {0, -1, 0}, 0.25f},
    {"half a turn about x: along +y", {180, 0, 0}, 0, {0, 1, 0}, 0.25f},
    {"half a turn about z: along +y", {0, 0, 180}, 0, {0, 1, 0}, 0.25f},
    {"half a turn about y: still -y", {0, 180, 0}, 0, {0, -1, 0}, 0.25f},
    {"tagged: three times as long", {0, 0, 0}, 1, {0, -1, 0}, 0.75f},
};

TEST_F(Paths, ObjectArrowsPointAlongTheTurnedDownAxis) {
  for (const TurnCase& c : kTurns) {
    SCOPED_TRACE(c.name);
    AnimReleaseKeys(&Anim);
    Keys(0);
    Anim.rotationKeys[0][0] = c.rot;
    TOGGLE_ADDED = 0;
    Scene.Focus = Scene.FocusOld = 0;
    TOGGLE_SELECTPATHS = c.tagged;
    tag_anim_world[0] = c.tagged;
    StartRecordingDraws();
    DrawPaths();
    std::vector<SeenDraw> arrows;
    for (const SeenDraw& d : SeenDraws())
      if (d.geometry == vbArrow) arrows.push_back(d);
    ASSERT_EQ(arrows.size(), 2u);  // the camera's, then the object's
    float m[16];
    ASSERT_TRUE(DrawMatrix(arrows[1], "WORLD", m));
    const CVector z = {m[8], m[9], m[10]};
    EXPECT_NEAR(z.Norme(), c.length, 1e-4f);
    EXPECT_NEAR(z.x, c.along.x * c.length, 1e-4f);
    EXPECT_NEAR(z.y, c.along.y * c.length, 1e-4f);
    EXPECT_NEAR(z.z, c.along.z * c.length, 1e-4f);
    EXPECT_NEAR(m[12], 0, 1e-4f);  // from the object's key position (0, 0, 10)
    EXPECT_NEAR(m[14], 10, 1e-4f);
  }
}

}  // namespace
