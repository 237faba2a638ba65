// An open tab lent through the real tab records: the current tab's own file
// lends the copy its record saved, whose objects are the editor's, and giving it
// back after play puts the editor's objects back at the poses saved then.
#include <string.h>

#include "../tabs_fixture.h"
#include "editor/state/editlog.h"
#include "editor/core/undo/undo.h"
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/tabs/sceneonglet.h"
#include "editor/tabs/secondary.h"
#include "scene/secondaryscene.h"

namespace tabs_test {
namespace {

class LentTabs : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    FreeUndo();
    ScriptEditLogReset();
    memset(SCENES, 0, sizeof SCENES);
    InitSceneOnglet(0);
    NUM_SCN_ONGLETS = 0;
    NUMBER_OF_FILESBAR = 1;
    snprintf(str_directory_qel, sizeof str_directory_qel, "/levels");
    snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/levels/a.qel");
  }
  void TearDown() override {
    for (SecondaryScene*& s : SCENES) {
      delete s;
      s = nullptr;
    }
    // The current tab's state is in the globals, which the fixture empties.
    delete SCN_ONGLETS[0];
    SCN_ONGLETS[0] = nullptr;
    FreeUndo();
    ScriptEditLogReset();
    str_directory_qel[0] = 0;
    QEL_FILENAME[0] = 0;
    TabsTest::TearDown();
  }
};

TEST_F(LentTabs, TheCurrentTabLendsItsSavedCopyAndGetsItsPosesBack) {
  CObject3D* world = MakeCube("FLOOR", 4);
  CObject3D* added = MakeCube("BOX", 1);
  world->Coo.Init(1, 2, 3);
  added->Coo.Init(4, 5, 6);
  added->Rot.Init(0, 45, 0);
  AddWorld(world);
  AddAdded(added);
  Scene.SuperRendu = 1;
  ASSERT_EQ(SaveSceneOnglet(0), 1);
  SceneOnglet* tab = SCN_ONGLETS[0];

  ASSERT_EQ(SecondarySceneLoadInEditor(2, "a.qel"), 1);
  ASSERT_TRUE(SCENES[2]);
  EXPECT_EQ(SCENES[2]->scene, &tab->scene);
  EXPECT_NE(SCENES[2]->scene, &Scene);
  EXPECT_EQ(tab->scene.Added[0], added);  // the saved copy's objects are the editor's
  ASSERT_EQ(tab->nLinks, 1);

  // The script moves the lent objects.
  added->Coo.Init(-7, 0, 7);
  added->Rot.Init(90, 0, 0);
  world->Coo.Init(0, 0, 0);

  // After play the bar undoes each link.
  for (int k = 0; k < tab->nLinks; ++k) GiveBackLentTab(tab->links[k][0], tab->links[k][1]);
  tab->nLinks = 0;
  EXPECT_EQ(SCENES[2], nullptr);
  EXPECT_EQ(world->Coo.x, 1);
  EXPECT_EQ(world->Coo.y, 2);
  EXPECT_EQ(world->Coo.z, 3);
  EXPECT_EQ(added->Coo.x, 4);
  EXPECT_EQ(added->Coo.y, 5);
  EXPECT_EQ(added->Coo.z, 6);
  EXPECT_EQ(added->Rot.x, 0);
  EXPECT_EQ(added->Rot.y, 45);
  CMatrix m;
  m.Id();
  m.RotationDegre(0, 45, 0);
  m.Translation(4, 5, 6);
  EXPECT_EQ(memcmp(&m, &added->M, sizeof m), 0);
}

}  // namespace
}  // namespace tabs_test
