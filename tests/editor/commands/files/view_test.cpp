// The view commands: the height filter's stored values and what the view then
// hides, the impostor filter, the camera fits, solid and wireframe marking,
// the detail overlay, the snapshot framings and the refused topology repairs.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "commands_fixture.h"
#include "editor/state/extra_files.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/queues.h"
#include "editor/viewport/viewport.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace {

const char kNothing[] = "There is nothing to do with your selection.";

class ViewCommands : public CommandTest {
 protected:
  void TearDown() override {
    TAG_DONTDRAW = TAG_DONTDRAWIMP = TAG_DONTDRAW_TYP = 0;
    TAG_VIEW_WIREFRAME = SHOW_DETAILS = TAG_SNAPSHOT_OBJECT = 0;
    Scene.SuperRendu = 0;
    Target = CVector{0, 0, 0};
    CommandTest::TearDown();
  }
  // An object whose farthest vertices lie 2 from its origin, along the axes.
  static void RadiusTwo(CObject3D* o) {
    const CVector ends[8] = {{2, 0, 0}, {-2, 0, 0}, {0, 2, 0}, {0, -2, 0}, {0, 0, 2}, {0, 0, -2}, {0, 0, 0}, {1, 1, 0}};
    for (int i = 0; i < o->nVertices && i < 8; i++) o->Vertices[i].Stok = ends[i];
    o->Calculate();
  }
};

// Index k stores ~k for "above" and k + 1 for "behind", never 0, with the
// reference object's lowest or highest y and its table.
TEST_F(ViewCommands, HeightFilterValues) {
  for (float y : {0.0f, 4.0f, -3.0f}) World(0, y, 0);
  for (float y : {1.0f, 7.0f}) Added(0, y, 0);
  float low[3], high[3];
  for (int i = 0; i < 3; i++) {
    low[i] = high[i] = Scene.World[i]->Coo.y;
    for (int v = 0; v < Scene.World[i]->nVertices; v++) {
      const float y = Scene.World[i]->Vertices[v].Stok.y + Scene.World[i]->Coo.y;
      low[i] = fminf(low[i], y);
      high[i] = fmaxf(high[i], y);
    }
  }
  ASSERT_LT(low[0], high[0]);
  const struct {
    int id, added, index, value;
  } rows[] = {{569, 0, 0, -1}, {570, 0, 0, 1}, {569, 0, 2, -3}, {570, 0, 1, 2}, {570, 1, 1, 2}, {569, 1, 0, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id * 100 + r.added * 10 + r.index);
    TOGGLE_ADDED = r.added;
    Scene.Focus = r.index;
    Run(r.id);
    EXPECT_EQ(TAG_DONTDRAW, r.value);
    EXPECT_EQ(TAG_DONTDRAW_TYP, r.added);
    const CObject3D* o = r.added ? Scene.Added[r.index] : Scene.World[r.index];
    const float want = r.id == 569 ? o->Bounds[2] : o->Bounds[3];
    EXPECT_FLOAT_EQ(TAG_DONTDRAW_Y, want);
    if (!r.added) EXPECT_FLOAT_EQ(TAG_DONTDRAW_Y, r.id == 569 ? low[r.index] : high[r.index]);
  }
  EXPECT_EQ(Infos(), 0);
}

// What the view hides: below the reference for "above", above it for
// "behind" (added objects by their position), never the reference itself;
// the impostor filter is only set (the pickers and the draw apply it); "Draw All" clears both.
TEST_F(ViewCommands, FiltersHideFromTheView) {
  CObject3D* below = World(0, -5, 0);
  CObject3D* ref = World(0, 0, 0);
  CObject3D* over = World(0, 5, 0);
  CObject3D* addedBelow = Added(0, -5, 0);
  CObject3D* addedOver = Added(0, 5, 0);
  CObject3D* impostor = Added(0, 0, 0);
  impostor->Impostor = 0;
  Scene.Focus = 1;
  Run(569);
  EXPECT_TRUE(DontDraw(below));
  EXPECT_FALSE(DontDraw(ref));
  EXPECT_FALSE(DontDraw(over));
  EXPECT_TRUE(DontDrawAdd(addedBelow));
  EXPECT_FALSE(DontDrawAdd(addedOver));
  Run(15002);
  Run(570);
  EXPECT_FALSE(DontDraw(below));
  EXPECT_FALSE(DontDraw(ref));
  EXPECT_TRUE(DontDraw(over));
  EXPECT_FALSE(DontDrawAdd(addedBelow));
  EXPECT_TRUE(DontDrawAdd(addedOver));
  EXPECT_FALSE(DontDrawAdd(impostor));  // the impostor filter is the pickers' and the draw's, not the height rule's
  EXPECT_EQ(TAG_DONTDRAWIMP, 1);
  Run(571);
  EXPECT_EQ(TAG_DONTDRAW, 0);
  EXPECT_EQ(TAG_DONTDRAWIMP, 0);
  for (CObject3D* o : {below, ref, over}) EXPECT_FALSE(DontDraw(o));
  for (CObject3D* o : {addedBelow, addedOver, impostor}) EXPECT_FALSE(DontDrawAdd(o));
}

TEST_F(ViewCommands, NoCurrentObjectRefuses) {
  World();
  for (int id : {569, 570, 587}) {
    SCOPED_TRACE(id);
    for (int focus : {-1, 1}) {
      Scene.Focus = focus;
      TAG_DONTDRAW = 0;
      Scene.CamZoom = 16;
      const int infos = Infos();
      Run(id);
      EXPECT_EQ(Infos(), infos + 1);
      EXPECT_EQ(LastInfo(), kNothing);
      EXPECT_EQ(TAG_DONTDRAW, 0);
      EXPECT_FLOAT_EQ(Scene.CamZoom, 16);
    }
  }
}

// The box of each object's centre and its six axis points at one radius; the
// orbit distance is the nearer of its corners from the target.
TEST_F(ViewCommands, FitScene) {
  Scene.CamZoom = 16;
  Run(615);
  EXPECT_EQ(LastInfo(), kNothing);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 16);
  const struct {
    bool added;
    CVector target;
    float second;  // x of a second world object of radius 2, 0 for none
    float distance;
  } rows[] = {{false, {0, 0, 0}, 0, sqrtf(12.0f)},
              {true, {0, 0, 0}, 0, sqrtf(12.0f)},
              // box (-2, -2, -2) to (12, 2, 2): from (9, 0, 0) the maximum is nearer
              {false, {9, 0, 0}, 10, sqrtf(17.0f)}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.distance);
    EmptyTables();
    CObject3D* o = r.added ? Added() : World();
    RadiusTwo(o);
    o->Radius = -1;
    if (r.second != 0) RadiusTwo(World(r.second, 0, 0));
    Target = r.target;
    Run(615);
    EXPECT_NEAR(Scene.CamZoom, r.distance, 1e-5);
    EXPECT_FLOAT_EQ(o->Radius, 2);
  }
}

TEST_F(ViewCommands, FitObjectTakesItsRadius) {
  RadiusTwo(World());
  Run(587);
  EXPECT_FLOAT_EQ(Scene.CamZoom, 2);
}

// Both mark every object, whatever the setting was.
TEST_F(ViewCommands, SolidAndWireframeMarkEverything) {
  World();
  World();
  Added();
  const struct {
    int id, before, after;
  } rows[] = {{603, 0, 0}, {603, 1, 0}, {604, 1, 1}, {604, 0, 1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id * 10 + r.before);
    TAG_VIEW_WIREFRAME = r.before;
    for (CObject3D* o : {Scene.World[0], Scene.World[1], Scene.Added[0]}) o->Modified = 0;
    Run(r.id);
    EXPECT_EQ(TAG_VIEW_WIREFRAME, r.after);
    for (CObject3D* o : {Scene.World[0], Scene.World[1], Scene.Added[0]}) EXPECT_EQ(o->Modified, 1);
  }
}

// The overlay switches only in super-render mode, on its lowest bit.
TEST_F(ViewCommands, DetailsOnlyInSuperRender) {
  const struct {
    int superRender, before, after;
  } rows[] = {{0, 0, 0}, {0, 1, 1}, {1, 1, 0}, {1, 0, 1}, {1, 2, 1}, {1, 3, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.superRender * 10 + r.before);
    Scene.SuperRendu = r.superRender;
    SHOW_DETAILS = r.before;
    Run(57017);
    EXPECT_EQ(SHOW_DETAILS, r.after);
  }
}

TEST_F(ViewCommands, SnapshotFramings) {
  const int rows[][2] = {{16033, 1}, {16034, 3}, {16079, 11}, {16080, 33}};
  for (const auto& r : rows) {
    TAG_SNAPSHOT_OBJECT = 0;
    Run(r[0]);
    EXPECT_EQ(TAG_SNAPSHOT_OBJECT, r[1]) << r[0];
  }
}

// The hole closing and degenerate-face removal are not available: with a
// current object they refuse; without one they end silently.
TEST_F(ViewCommands, TopologyRepairsRefuse) {
  World();
  const struct {
    int selection, focus, messages;
  } rows[] = {{1, 0, 1}, {0, -1, 0}, {0, 0, 1}};
  for (int id : {16039, 16043})
    for (const auto& r : rows) {
      SCOPED_TRACE(id * 10 + r.selection);
      TOGGLE_SELECTION = r.selection;
      Scene.Focus = r.focus;
      const int infos = Infos();
      const int faces = Scene.World[0]->nFaces;
      Run(id);
      EXPECT_EQ(Infos(), infos + r.messages);
      if (r.messages) EXPECT_EQ(LastInfo(), kNothing);
      EXPECT_EQ(Scene.World[0]->nFaces, faces);
    }
}

}  // namespace
