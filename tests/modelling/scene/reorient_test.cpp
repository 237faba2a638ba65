// Box re-orientation of the chosen object, or of the flagged objects in
// multiple selection, in the active table.
#include "modelling/scene/reorient.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

namespace scene_reorient_test {

// A box long along z, moved off the origin: re-oriented, its position becomes
// its centre and its rotation turns x onto z.
CObject3D* LongBox() {
  CObject3D* o = new CObject3D;
  BuildCubeOutward(*o, -1, 1);
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.z *= 5;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].Stok.x += 3;
  return o;
}

bool Processed(const CObject3D* o) { return o->Coo.x > 2.9f; }

class SceneReorient : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    for (int& s : WorldObjectSelected) s = 0;
  }
};

TEST_F(SceneReorient, ChosenOrFlagged) {
  struct Case {
    const char* name;
    int added, selection, chosen;
    int flags[3];
    bool world[3], addedDone[3];
  } cases[] = {
      {"chosen world object", 0, 0, 1, {1, 0, 1}, {false, true, false}, {false, false, false}},
      {"chosen added object", 1, 0, 2, {0, 0, 0}, {false, false, false}, {false, false, true}},
      {"chosen past the table", 0, 0, 3, {0, 0, 0}, {false, false, false}, {false, false, false}},
      {"flagged added objects", 1, 1, 0, {1, 0, 1}, {false, false, false}, {true, false, true}},
      {"flagged world objects", 0, 1, 1, {0, 1, 1}, {false, true, true}, {false, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D *w[3], *a[3];
    for (int i = 0; i < 3; ++i) AddWorld(w[i] = LongBox()), AddAdded(a[i] = LongBox());
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    for (int i = 0; i < 3; ++i) WorldObjectSelected[i] = c.flags[i];
    int want = 0;
    for (int i = 0; i < 3; ++i) want += c.world[i] + c.addedDone[i];
    EXPECT_EQ(OrientationObjects(c.chosen), want);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Processed(w[i]), c.world[i]) << "world " << i;
      EXPECT_EQ(Processed(a[i]), c.addedDone[i]) << "added " << i;
    }
  }
  // Empty flagged slots are skipped.
  Reset();
  AddWorld(nullptr);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = 1;
  EXPECT_EQ(OrientationObjects(0), 0);
  WorldObjectSelected[0] = 0;
  TOGGLE_SELECTION = 0;
}

}  // namespace scene_reorient_test
