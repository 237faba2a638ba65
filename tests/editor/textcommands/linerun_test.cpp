// The lines' budget of meshes: a line that makes the scene's meshes grow past
// it is taken back whole (tables, objects it replaced or edited, current
// objects and modes) with its message; a line within it keeps its work and
// releases what it replaced.
#include <string>

#include "editor/textcommands/linerun.h"
#include "textcommands_fixture.h"

namespace textcommands_test {
namespace {

class LineBudget : public LinesTest {
 protected:
  long long savedCap = LineMeshCap;
  void TearDown() override {
    LineMeshCap = savedCap;
    LinesTest::TearDown();
  }
  static int Guarded(const char* line) { return script_command_guarded(line, &Scene); }
  // The budget a little above what the scene's meshes take now.
  static void CapAtScene() { LineMeshCap = SceneMeshBytes(&Scene) + 1024; }
};

const char kWhy[] = "it would make the scene's meshes larger than";

TEST_F(LineBudget, ReplayStopsAtTheBudgetAndKeepsTheSceneOfTheLinesBefore) {
  const char* const log[] = {"ADD GRID 1 1 40", "ADD GRID 1 1 40", "ADD GRID 1 1 40", "ADD GRID 1 1 40"};
  ASSERT_EQ(Guarded(log[0]), 1);
  ASSERT_EQ(Guarded(log[1]), 1);
  CapAtScene();  // room for the two grids only
  CObject3D* const first = Scene.World[0];
  CObject3D* const second = Scene.World[1];
  for (int k = 2; k < 4; ++k) {
    POK_INFO_Text[0] = 0;
    EXPECT_EQ(Guarded(log[k]), 0) << k;
    EXPECT_TRUE(script_refused()) << k;
    EXPECT_NE(std::string(POK_INFO_Text).find(kWhy), std::string::npos) << k << ": " << POK_INFO_Text;
    ASSERT_EQ(Scene.nbWorld, 2) << k;
    EXPECT_EQ(Scene.World[0], first);
    EXPECT_EQ(Scene.World[1], second);
    EXPECT_EQ(Scene.World[2], nullptr);
    EXPECT_EQ(Scene.Focus, 1) << "the current object as before the line";
  }
}

TEST_F(LineBudget, RefusedLinesGiveBackWhatTheyReplacedEditedOrAppended) {
  struct Row {
    const char* line;
    const char* what;
  } rows[] = {
      {"TESSELATE", "an object replaced by its result"},
      {"ADDTOSELECTED", "an object grown in place"},
      {"DUPLICATE", "an object appended and made current"},
  };
  for (const Row& r : rows) {
    Empty();
    MakeScene(2, 0);
    Scene.Focus = 1;
    Scene.FocusOld = 0;
    CObject3D* const current = Scene.World[1];
    CObject3D* const kept = current->Duplicate2();
    CapAtScene();
    EXPECT_EQ(Guarded(r.line), 0) << r.what;
    EXPECT_TRUE(script_refused()) << r.what;
    ASSERT_EQ(Scene.nbWorld, 2) << r.what;
    EXPECT_EQ(Scene.Focus, 1) << r.what;
    EXPECT_EQ(Scene.FocusOld, 0) << r.what;
    ExpectSameMesh(Scene.World[1], kept);
    EXPECT_EQ(Scene.World[1]->Coo.x, 1.0f) << r.what;
    DeleteObject(kept);
  }
}

TEST_F(LineBudget, LineWithinTheBudgetKeepsItsWork) {
  MakeScene(1, 0);
  Scene.Focus = 0;
  CObject3D* const before = Scene.World[0];
  const int faces = before->nFaces;
  EXPECT_EQ(Guarded("TESSELATE"), 1);
  EXPECT_FALSE(script_refused());
  ASSERT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.World[0]->nFaces, 4 * faces) << "the replaced cube is released (the leak check says so)";
  EXPECT_EQ(Guarded("DELETE"), 1);
  EXPECT_EQ(Scene.nbWorld, 0);
}

TEST_F(LineBudget, ShrinkingLinePassesAnOverfullScene) {
  MakeScene(2, 0);
  Scene.Focus = 1;
  LineMeshCap = 1;  // the scene is already past the budget, as a large loaded scene may be
  EXPECT_EQ(Guarded("DELETE"), 1);
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Guarded("ROT Y 90"), 1) << "a line that makes nothing grow runs";
  EXPECT_EQ(Guarded("DUPLICATE"), 0) << "one that grows the scene is refused";
  EXPECT_EQ(Scene.nbWorld, 1);
}

}  // namespace
}  // namespace textcommands_test
