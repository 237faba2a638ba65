// The voxel navigation and "Full Boolean" entries through the command entry:
// the shell each voxel entry builds, the progress hook around it, the relief
// comparison's refusals and when the flatten dialog opens.
#include <algorithm>
#include <string>
#include <vector>

#include "remodel_fixture.h"
#include "world/progress.h"

namespace {

class VoxelCommands : public RemodelTest {};

// Each entry builds at its resolution under the progress window: on a sphere
// the horizontal shell spans n / (n - 1) of its extent (boxes a voxel wide
// centred on the first and last cells); the plain entries build too.
TEST_F(VoxelCommands, EachEntryBuildsAtItsResolution) {
  const struct {
    int id;
    bool shift;
    int level;  // 0: the extent is not checked (the grid turns)
  } cases[] = {
      {15660, false, 0}, {15661, false, 0}, {15662, false, 0}, {15663, true, 0},
      {16020, true, 4},  {16021, false, 8}, {16022, false, 24}, {16023, false, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    CObject3D* ball = new CObject3D;
    ball->Sphere(1, 24);
    Scene.Focus = AddWorld(ball);
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    EXPECT_EQ(fonction_progress_traitment, nullptr);
    ASSERT_EQ(Scene.nbWorld, 2);
    const CObject3D* shell = Scene.World[1];
    ASSERT_GT(shell->nFaces, 0);
    if (c.level == 0) continue;
    float lo = 1e9f, hi = -1e9f, blo = 1e9f, bhi = -1e9f;
    for (int i = 0; i < shell->nVertices; ++i)
      lo = std::min(lo, shell->Vertices[i].Stok.x), hi = std::max(hi, shell->Vertices[i].Stok.x);
    for (int i = 0; i < ball->nVertices; ++i)
      blo = std::min(blo, ball->Vertices[i].Stok.x), bhi = std::max(bhi, ball->Vertices[i].Stok.x);
    EXPECT_NEAR(hi - lo, (bhi - blo) * c.level / (c.level - 1), 1e-3f);
  }
}

TEST_F(VoxelCommands, ProgressAndRefusals) {
  Run(15660);
  EXPECT_EQ(Message(), kNothingToDoText);
  AddWorld(Box("ground", 4));
  TOGGLE_SELECTION = 1;  // nothing selected
  Run(16020);
  EXPECT_EQ(Message(), kNothingToDoText);
  EXPECT_EQ(Scene.nbWorld, 1);
  TOGGLE_SELECTION = 0;
  const int n = Scene.nbWorld;
  Scene.nbWorld = SCENE_OBJECTS;
  Run(15660);
  Scene.nbWorld = n;
  EXPECT_EQ(Message(), "Number of -World Objects- is overpassed.");
  EXPECT_EQ(Scene.World[n], nullptr);
}

TEST_F(VoxelCommands, SubstractDiffNeedsTwoWorldObjects) {
  const struct {
    const char* name;
    bool added;
    int focus, previous;
  } cases[] = {{"added table", true, 0, 1}, {"same object", false, 1, 1}, {"no previous", false, 1, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("a"));
    AddWorld(Box("b"));
    AddAdded(Box("c"));
    AddAdded(Box("d"));
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    Run(15816);
    EXPECT_EQ(Message(), kNothingToDoText);
  }
}

TEST_F(VoxelCommands, FlattenOpensItsDialogForTwoWorldObjects) {
  const struct {
    const char* name;
    int id;
    bool added, selection;
    int previous;
    bool opens;
  } cases[] = {
      {"two world objects", 629, false, false, 0, true},
      {"impostors", 16450, false, false, 0, true},
      {"current is previous", 629, false, false, 1, false},
      {"added table", 629, true, false, 0, false},
      {"multiple selection", 16450, false, true, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    AddWorld(Box("a"));
    AddWorld(Box("b"));
    AddAdded(Box("c"));
    AddAdded(Box("d"));
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = 1;
    Scene.FocusOld = c.previous;
    Run(c.id);
    EXPECT_EQ(Dialogs(), c.opens ? std::vector<std::string>{"FlattenC"} : std::vector<std::string>{});
  }
}

}  // namespace
