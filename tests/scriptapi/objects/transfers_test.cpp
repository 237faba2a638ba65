// Copies between the acting scene and the editor's scene: uploads, downloads
// and replacements with the copies' status words, the refusals of bad sources
// and full tables, the silent 0 of a bad destination, and the texture window's
// slot through the family's hook.
#include "objects_fixture.h"
#include "scriptapi/objects/objecthooks.h"
#include "scriptapi/objects/transfers.h"
#include "scriptapi/sceneobjects.h"

namespace objects_test {
namespace {

std::vector<int> released;
void RecordRelease(const QEL*, int table, int index, const CObject3D*) { released.push_back(table * 100 + index); }

class Transfers : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    AddWorld(Cube(1, 1, 0, 0));
    AddAdded(Cube(1, 2, 0, 0));
    secondary = new QEL;
    secondary->nbWorld = secondary->nbAdded = 0;
    CObject3D* o = Cube(2, 5, 0, 0);
    o->Status = 1;
    o->Env = 1;
    secondary->Added[secondary->nbAdded++] = o;
    static bool registered = ScriptAddObjectDrop(RecordRelease);
    (void)registered;
    released.clear();
  }
  void TearDown() override {
    ActualScene = &Scene;
    for (int i = 0; i < secondary->nbWorld; i++) DeleteObject(secondary->World[i]);
    for (int i = 0; i < secondary->nbAdded; i++) DeleteObject(secondary->Added[i]);
    secondary->nbWorld = secondary->nbAdded = 0;
    delete secondary;
    ObjectsTest::TearDown();
  }
  QEL* secondary = nullptr;
};

TEST_F(Transfers, UploadsGoToTheEditorsSceneAndLeaveTheActingOne) {
  ActualScene = secondary;
  EXPECT_EQ(script_uploadadded(Args().I(0).get()), 1);  // the editor's former world count
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(secondary->nbAdded, 1);
  EXPECT_EQ(secondary->nbWorld, 0);
  const CObject3D* w = Scene.World[1];
  EXPECT_EQ(w->Status, 0);
  EXPECT_EQ(w->Status2, 0);
  EXPECT_EQ(w->Env, 0);
  EXPECT_EQ(w->Modified, 1);
  EXPECT_EQ(w->Coo.x, 5.0f);
  EXPECT_EQ(script_uploadadded2(Args().I(0).get()), 1);
  EXPECT_EQ(Scene.Added[1]->Status2, 2);
  EXPECT_EQ(Error(), "");
}

TEST_F(Transfers, DownloadsCopyTheEditorsObjectsIntoTheActingScene) {
  EXPECT_EQ(script_downloadworld(Args().I(0).get()), 1);  // the editor's scene acting: the same table
  EXPECT_EQ(Scene.nbWorld, 2);
  EXPECT_NE(Scene.World[1], Scene.World[0]);
  EXPECT_EQ(Scene.World[1]->Coo.x, 1.0f);
  ActualScene = secondary;
  EXPECT_EQ(script_downloadadded(Args().I(0).get()), 0);
  EXPECT_EQ(script_downloadadded2(Args().I(0).get()), 1);
  EXPECT_EQ(script_downloadworld2(Args().I(1).get()), 2);
  EXPECT_EQ(secondary->World[0]->Status2, 0);
  EXPECT_EQ(secondary->Added[2]->Status2, 2);
  EXPECT_EQ(Error(), "");
}

TEST_F(Transfers, ReplacementsReleaseTheOldObjectAndRefuseSilentlyABadDestination) {
  ActualScene = secondary;
  for (int dest : {-1, 1, INT_MAX, INT_MIN}) {
    EXPECT_EQ(script_replaceadded(Args().I(0).I(dest).get()), 0) << dest;
    EXPECT_EQ(script_replaceadded2(Args().I(0).I(dest).get()), 0) << dest;
  }
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(Scene.World[0]->Coo.x, 1.0f);
  EXPECT_EQ(script_replaceadded(Args().I(0).I(0).get()), 1);
  EXPECT_EQ(Scene.World[0]->Coo.x, 5.0f);
  EXPECT_EQ(Scene.World[0]->Status2, 0);
  EXPECT_EQ(script_replaceadded2(Args().I(0).I(0).get()), 1);
  EXPECT_EQ(Scene.Added[0]->Status2, 2);
  EXPECT_EQ(released, (std::vector<int>{0, 100}));
  EXPECT_EQ(Scene.nbWorld, 1);
}

TEST_F(Transfers, BadSourcesAndFullTablesAreRefused) {
  const struct {
    int (*fn)(Variable*);
    const char* name;
    bool world_source;
    int error;
  } rows[] = {
      {script_uploadadded, "uploadAddedToScene", false, -1},
      {script_uploadadded2, "uploadAddedToSceneAdditionnals", false, -1},
      {script_replaceadded, "replaceAddedToScene", false, 0},
      {script_replaceadded2, "replaceAddedToSceneAdditionnals", false, 0},
      {script_downloadadded, "downloadAddedToScene", false, -1},
      {script_downloadadded2, "downloadAddedToSceneAdditionnals", false, -1},
      {script_downloadworld, "downloadWorldToScene", true, -1},
      {script_downloadworld2, "downloadWorldToSceneAdditionnals", true, -1},
  };
  for (const auto& r : rows) {
    for (int bad : BadIndices(1)) {
      ClearErrors();
      EXPECT_EQ(r.fn(Args().I(bad).I(0).get()), r.error) << r.name;
      EXPECT_EQ(Error(),
                r.world_source ? "Number of -World Objects- is overpassed." : "Number of -Additionnals- is overpassed.")
          << r.name;
      EXPECT_EQ(ErrorFn(), r.name);
    }
  }
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.nbAdded, 1);
  // A full destination: the destination's message, -1, nothing copied.
  const int world = Scene.nbWorld;
  Scene.nbWorld = SCENE_OBJECTS;
  ClearErrors();
  EXPECT_EQ(script_downloadadded(Args().I(0).get()), -1);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
  Scene.nbWorld = world;
  Scene.nbAdded = SCENE_OBJECTS;
  ClearErrors();
  EXPECT_EQ(script_downloadworld2(Args().I(0).get()), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  Scene.nbAdded = 1;
}

TEST_F(Transfers, TheTextureWindowsSlotComesThroughTheHook) {
  SCRIPT_OBJECTS_HOOKS.TextureWindowSlot = nullptr;
  EXPECT_EQ(script_gettextureindex(Args().get()), 0);
  SCRIPT_OBJECTS_HOOKS.TextureWindowSlot = [] { return 17; };
  EXPECT_EQ(script_gettextureindex(Args().get()), 17);
  SCRIPT_OBJECTS_HOOKS.TextureWindowSlot = nullptr;
}

}  // namespace
}  // namespace objects_test
