// The plain scene view: which objects UpdateFrame draws under which group
// masks, in what order and under which placement; the camera step.
#include <vector>

#include "editor/state/messages.h"
#include "editor/viewport/viewport.h"
#include "view_fixture.h"

namespace {

// The vertex format of the editor's object buffers (colours and mapping).
const unsigned kEditorFormat = 144703623;

int gridCalls = 0;
void CountGrid() { ++gridCalls; }

class SceneView : public ViewTest {
 protected:
  struct Placed {
    CObject3D* o;
    CVertexBuffer* vb;
  };
  std::vector<Placed> world, added;

  void SetUp() override {
    ViewTest::SetUp();
    gridCalls = 0;
    DrawGridHook = CountGrid;
    Scene.Focus = Scene.FocusOld = -1;  // nothing selected: no glows or tints
    // World objects in groups 0 and 1, added objects in groups 0 and 3, each
    // table in its farthest-first order.
    const struct {
      CVector p;
      int layer;
      bool isAdded;
    } rows[] = {
        {{-2, 0, 11}, 0, false}, {{2, 0, 10}, 1, false}, {{0, 2, 13}, 0, true}, {{0, -2, 12}, 3, true}};
    for (const auto& r : rows) {
      CObject3D* o = PlacedBox(r.p, 1, r.layer);
      CVertexBuffer* vb = Render.CreateMultiGroupFrom(o, kEditorFormat);
      ASSERT_NE(vb, nullptr);
      if (r.isAdded) {
        Scene.AddedVB[AddAdded(o)] = vb;
        added.push_back({o, vb});
      } else {
        Scene.WorldVB[AddWorld(o)] = vb;
        world.push_back({o, vb});
      }
    }
    Scene.Focus = -1;  // nothing under edit: no axes or box over the objects
    ASSERT_TRUE(Render.BEGIN());
    StartRecordingDraws();
  }
  void TearDown() override {
    Render.END();
    ViewTest::TearDown();
  }
};

// The scene's draws, in order, by the objects they drew.
std::vector<const CVertexBuffer*> DrawnBuffers(const std::vector<SeenDraw>& draws) {
  std::vector<const CVertexBuffer*> out;
  for (const SeenDraw& d : draws) out.push_back(d.geometry);
  return out;
}

TEST_F(SceneView, DrawsEveryShownObjectUnderItsPlacement) {
  snprintf(str_context_help_warning, sizeof str_context_help_warning, "%s", "stale");
  UpdateFrame(true);
  EXPECT_STREQ(str_context_help_warning, "");
  const std::vector<SeenDraw> draws = SeenDraws();
  EXPECT_EQ(gridCalls, 0);  // the frame step draws the grid before the view
  const std::vector<const CVertexBuffer*> want = {world[0].vb, world[1].vb, added[0].vb, added[1].vb};
  EXPECT_EQ(DrawnBuffers(draws), want);
  const Placed* order[] = {&world[0], &world[1], &added[0], &added[1]};
  for (size_t k = 0; k < draws.size() && k < 4; ++k) {
    SCOPED_TRACE(k);
    float m[16];
    ASSERT_TRUE(DrawMatrix(draws[k], "WORLD", m));
    EXPECT_FLOAT_EQ(m[12], order[k]->o->Coo.x);
    EXPECT_FLOAT_EQ(m[13], order[k]->o->Coo.y);
    EXPECT_FLOAT_EQ(m[14], order[k]->o->Coo.z);
  }
  // The view leaves the identity world matrix behind it.
  CMatrix id;
  id.Id();
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(Render.world.m[k], id.m[k]) << k;
}

TEST_F(SceneView, TheCurrentGroupMaskChoosesWhatIsDrawn) {
  const struct {
    const char* name;
    int tab, mask;
    std::vector<int> world, added;  // indices drawn
  } rows[] = {
      {"all groups", 0, 15, {0, 1}, {0, 1}},
      {"mask 1 draws only group 0", 0, 1, {0}, {0}},
      {"group 1 hidden on tab 2", 2, 15 & ~2, {0}, {0, 1}},
      {"group 3 alone", 1, 8, {}, {1}},
      {"nothing", 3, 0, {}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    for (int& m : Scene.GroupMasks) m = 15;
    Scene.CurrentGroup = r.tab;
    Scene.GroupMasks[r.tab] = r.mask;
    StartRecordingDraws();
    UpdateFrame(true);
    std::vector<const CVertexBuffer*> want;
    for (int i : r.world) want.push_back(world[(size_t)i].vb);
    for (int i : r.added) want.push_back(added[(size_t)i].vb);
    EXPECT_EQ(DrawnBuffers(SeenDraws()), want);
  }
}

// The wireframe view draws the objects that ask for it as lines; the frame
// fills again after each object loop, so the markers and the interface drawn
// later are filled.
TEST_F(SceneView, TheWireframeViewFillsAgainAfterTheObjects) {
  TAG_VIEW_WIREFRAME = 1;
  UpdateFrame(true);
  TAG_VIEW_WIREFRAME = 0;
  int lastFill = -1, lines = 0;
  for (int i = 0; i < DuzodLogCount(); ++i) {
    const auto* c = DuzodLogAt(i);
    if (!c->applied) continue;
    if (strcmp(c->name, "MTLFillMode") == 0) {
      lines += c->ints[0] == 333;
      if (c->ints[0] == 334) lastFill = i;
    }
  }
  EXPECT_GT(lines, 0);
  EXPECT_GT(lastFill, 0);
  EXPECT_EQ(DuzodGetState()->fill_mode, 334);
}

TEST_F(SceneView, ObjectsWithoutBufferOrSlotAreSkipped) {
  Scene.World[0] = nullptr;  // an empty slot below the count (its buffer stays with the scene)
  Scene.AddedVB[1] = nullptr;
  UpdateFrame(false);
  const std::vector<const CVertexBuffer*> want = {world[1].vb, added[0].vb};
  EXPECT_EQ(DrawnBuffers(SeenDraws()), want);
  DeleteObject(world[0].o);
  added[1].vb->Release();
  delete added[1].vb;
}

TEST_F(SceneView, NothingIsHiddenWithoutAFilter) {
  EXPECT_FALSE(DontDraw(world[0].o));
  EXPECT_FALSE(DontDrawAdd(added[0].o));
  EXPECT_FALSE(DontDraw(nullptr));
}

TEST_F(ViewTest, ProcessBuildsTheViewFromTheCamera) {
  Camera = CVector{0, 0, -10};
  Target = CVector{0, 0, 0};
  ROLL = 0;
  Process();
  CMatrix want;
  want.Id();
  want.View(Camera, Target - Camera, 0);
  for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(MVIEW.m[k], want.m[k]) << k;
  // The target lands in the middle of the view.
  Render.LoadViewMatrix(MVIEW);
  Render.LoadProjMatrix(ViewPerspective());
  const CVector p = Render.Project(Target);
  EXPECT_NEAR(p.x, 512, 1e-3);
  EXPECT_NEAR(p.y, 384, 1e-3);
}

}  // namespace
