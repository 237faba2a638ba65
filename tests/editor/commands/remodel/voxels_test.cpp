// The voxel navigation and "Full Boolean" entries through the command entry:
// the level each voxel entry passes, the progress hook around it, the relief
// comparison's refusals and when the flatten dialog opens.
#include <string>
#include <vector>

#include "remodel_fixture.h"
#include "world/voxelnav.h"

namespace {

class VoxelCommands : public RemodelTest {};

TEST_F(VoxelCommands, EachEntryPassesItsResolution) {
  // Until the voxel navigation builder lands it builds nothing: the command
  // then has nothing to do.
  const struct {
    int id;
    bool shift;
    const char* operation;
    int level;
  } cases[] = {
      {15660, false, "CreateVoxelNavMesh", 4},           {15661, false, "CreateVoxelNavMesh", 8},
      {15662, false, "CreateVoxelNavMesh", 24},          {15663, true, "CreateVoxelNavMesh", 48},
      {16020, true, "CreateHorizontalVoxelNavMesh", 4},  {16022, false, "CreateHorizontalVoxelNavMesh", 24},
      {16023, false, "CreateHorizontalVoxelNavMesh", 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Reset();
    LastVoxelNavCall = {};
    AddWorld(Box("ground", 4));
    TabKeys[KEY_LSHIFT] = c.shift;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = 0;
    ASSERT_NE(LastVoxelNavCall.operation, nullptr);
    EXPECT_STREQ(LastVoxelNavCall.operation, c.operation);
    EXPECT_EQ(LastVoxelNavCall.level, c.level);
    EXPECT_EQ(LastVoxelNavCall.flag, c.shift ? 1 : 0);
    EXPECT_EQ(fonction_progress_traitment, nullptr);
    EXPECT_EQ(Message(),
              "Voxel navigation meshes are not built by this editor yet: they come with the world generation.");
  }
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
