// The twist of the scene's current object: which table, and the refusals.
#include "modelling/scene/twist.h"

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene_tables.h"

namespace scene_twist_test {

// Points (1, 0, 0), (1, 1, 0), (1, 2, 0) in one face.
CObject3D* Column() {
  CObject3D* o = new CObject3D;
  Build(*o, {{1, 0, 0}, {1, 1, 0}, {1, 2, 0}}, {{0, 1, 2}});
  o->Modified = 0;
  return o;
}

bool Moved(const CObject3D* o) { return o->Vertices[0].Stok.x != 1.0f; }

class SceneTwist : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    EmptyScene();
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
  }
};

TEST_F(SceneTwist, TheCurrentObjectOfTheActiveTable) {
  struct Case {
    const char* name;
    int added, focus;
    bool done, worldMoved, addedMoved;
  } cases[] = {
      {"world", 0, 0, true, true, false},
      {"added", 1, 0, true, false, true},
      {"index past the table", 0, 1, false, false, false},
      {"negative index", 1, -1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    CObject3D* w = Column();
    CObject3D* a = Column();
    AddWorld(w);
    AddAdded(a);
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    EXPECT_EQ(Twist(90, 0, CVector{0, 1, 0}), c.done);
    EXPECT_EQ(Moved(w), c.worldMoved);
    EXPECT_EQ(Moved(a), c.addedMoved);
    EXPECT_EQ(w->Modified, c.worldMoved ? 1 : 0);
  }
  // An empty slot.
  Reset();
  AddWorld(nullptr);
  EXPECT_FALSE(Twist(90, 0, CVector{0, 1, 0}));
}

}  // namespace scene_twist_test
