// Object order and impostor groups on the editor scene: moves with their keys,
// bounds of the indices, grouping of equal added objects and the selection.
#include <string>

#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/order.h"
#include "scene/selection.h"
#include "scene_fixture.h"

class Order : public ::testing::Test {
 protected:
  QEL& s = Scene;
  void SetUp() override {
    SceneQuotedTextHook = RSSQuotedText;
    s.IgnoreTextureKeywords = 0;
  }
  void TearDown() override {
    for (int i = 0; i < ANIM_SLOTS; ++i) {
      delete[] Anim.positionKeys[i];
      delete[] Anim.rotationKeys[i];
      delete[] Anim.positionAddedKeys[i];
      delete[] Anim.rotationAddedKeys[i];
      delete[] Anim.quaternionKeys[i];
    }
    memset(&Anim, 0, sizeof Anim);
    EmptyScene(&s);
    SceneQuotedTextHook = nullptr;
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
  // n world objects named W0.. with keys 0..frames holding (object, key, 0).
  void MakeWorld(int n, int frames) {
    for (int i = 0; i < n; ++i) {
      s.World[i] = MakeCube(("W" + std::to_string(i)).c_str(), 1);
      s.WorldAttribute[i] = static_cast<unsigned char>(10 + i);
    }
    s.nbWorld = n;
    if (frames <= 0) return;
    Anim.allocated = 1;
    Anim.nbFrames = frames;
    for (int i = 0; i < ANIM_SLOTS; ++i) {
      Anim.positionKeys[i] = new CVector[frames + 1];
      Anim.rotationKeys[i] = new CVector[frames + 1];
      for (int k = 0; k <= frames; ++k) {
        Anim.positionKeys[i][k].Init(float(i), float(k), 0);
        Anim.rotationKeys[i][k].Init(0, float(i), float(k));
      }
      Anim.startPosition[i].Init(float(i), 0, 0);
    }
  }
};

TEST_F(Order, MoveWorldToBeyondTheTableGoesToTheLastIndexWithItsKeys) {
  MakeWorld(5, 3);
  MoveWorldTo(2, 100);
  const char* names[5] = {"W0", "W1", "W3", "W4", "W2"};
  const int keyOwner[5] = {0, 1, 3, 4, 2};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(s.World[i]->Name, names[i]) << i;
    EXPECT_EQ(s.WorldAttribute[i], 10 + keyOwner[i]) << i;
    EXPECT_EQ(Anim.startPosition[i].x, float(keyOwner[i])) << i;
    for (int k = 0; k <= 3; ++k) {  // every key, nbFrames + 1 of them
      EXPECT_EQ(Anim.positionKeys[i][k].x, float(keyOwner[i])) << i << "," << k;
      EXPECT_EQ(Anim.rotationKeys[i][k].y, float(keyOwner[i])) << i << "," << k;
      EXPECT_EQ(Anim.positionKeys[i][k].y, float(k));
    }
    EXPECT_EQ(s.World[i]->Modified, 1);
  }
  EXPECT_EQ(s.Focus, 4);
}

TEST_F(Order, IndicesAreBoundedAndAMoveOntoItselfChangesNothing) {
  MakeWorld(5, 0);
  s.Focus = 1;
  MoveWorldTo(3, 3);
  EXPECT_EQ(s.Focus, 1);
  MoveWorldTo(7, 0);  // no object 7
  MoveWorldTo(-1, 0);
  EXPECT_STREQ(s.World[0]->Name, "W0");
  EXPECT_EQ(s.Focus, 1);
  MoveWorldTo(3, -4);  // a negative target is the first index
  EXPECT_STREQ(s.World[0]->Name, "W3");
  EXPECT_STREQ(s.World[1]->Name, "W0");
  EXPECT_EQ(s.Focus, 0);
}

TEST_F(Order, MoveAddedCarriesItsPropsByteAndQuaternionKeys) {
  for (int i = 0; i < 3; ++i) {
    s.Added[i] = MakeCube(("A" + std::to_string(i)).c_str(), 1);
    s.AddedProps[i] = static_cast<unsigned char>(i);
  }
  s.nbAdded = 3;
  Anim.allocated = 1;
  Anim.nbFrames = 1;
  for (int i = 0; i < ANIM_SLOTS; ++i) {
    Anim.quaternionKeys[i] = new CQuaternion[2];
    Anim.quaternionKeys[i][0].Init(float(i), 0, 0, 0);
    Anim.quaternionKeys[i][1].Init(float(i), 1, 0, 0);
  }
  MoveAddedTo(0, 2);
  EXPECT_STREQ(s.Added[2]->Name, "A0");
  EXPECT_STREQ(s.Added[0]->Name, "A1");
  EXPECT_EQ(s.AddedProps[2], 0);
  EXPECT_EQ(s.AddedProps[0], 1);
  EXPECT_EQ(Anim.quaternionKeys[2][1].s, 0.0f);
  EXPECT_EQ(Anim.quaternionKeys[0][1].s, 1.0f);
  EXPECT_EQ(s.Focus, 2);
}

TEST_F(Order, GroupingReplacesEqualCopiesByImpostorsOfTheBase) {
  for (int i = 0; i < 10; ++i) s.Added[i] = MakeCube(("obj" + std::to_string(i)).c_str(), i == 5 || i == 9 || i == 2 ? 3 : 1 + 0.1f * i, 33);
  s.nbAdded = 10;
  s.Added[5]->Coo.Init(7, 8, 9);
  s.Added[5]->Shading = 2 | 8;
  s.Added[9]->SceneID = 77;
  s.SceneID = 41;
  ImpostorsGroupingBase(2);
  EXPECT_STREQ(s.Added[2]->Name, "BASEIMP2");
  for (int i : {5, 9}) {
    EXPECT_STREQ(s.Added[i]->Name, "TAGBASEIMP2") << i;
    EXPECT_STREQ(s.Added[i]->AnimString, "IMPOSTORNAME \"BASEIMP2\"") << i;
    EXPECT_EQ(s.Added[i]->Impostor, 2) << i;
    EXPECT_EQ(s.Added[i]->nFaces, 12);
    EXPECT_EQ(s.Added[i]->Faces[0].nT, 33);
  }
  EXPECT_EQ(s.Added[5]->Coo.z, 9.0f);
  // The cube keeps the shading word of the object it replaces and takes the
  // scene's identifier.
  EXPECT_EQ(s.Added[5]->Shading, 2 | 8);
  EXPECT_EQ(s.Added[9]->Shading, 0);
  EXPECT_EQ(s.Added[5]->SceneID, 41);
  EXPECT_EQ(s.Added[9]->SceneID, 41);
  EXPECT_STREQ(s.Added[4]->Name, "obj4");
  ImpostorsGroupingBase(5);  // an impostor is never a base
  EXPECT_STREQ(s.Added[5]->Name, "TAGBASEIMP2");
}

TEST_F(Order, GroupingAllSkipsImpostorsAndTheirBases) {
  for (int i = 0; i < 6; ++i) s.Added[i] = MakeCube(("o" + std::to_string(i)).c_str(), i < 3 ? 2 : 1);
  s.nbAdded = 6;
  ImpostorsGroupingAll();
  EXPECT_STREQ(s.Added[0]->Name, "BASEIMP0");
  EXPECT_STREQ(s.Added[1]->Name, "TAGBASEIMP0");
  EXPECT_STREQ(s.Added[2]->Name, "TAGBASEIMP0");
  EXPECT_STREQ(s.Added[3]->Name, "BASEIMP3");
  EXPECT_STREQ(s.Added[4]->Name, "TAGBASEIMP3");
  ImpostorsGroupingAll();  // the impostor cubes are all equal, yet nothing changes
  EXPECT_STREQ(s.Added[1]->Name, "TAGBASEIMP0");
  EXPECT_STREQ(s.Added[4]->Name, "TAGBASEIMP3");
  EXPECT_EQ(s.Added[4]->Impostor, 3);
}

TEST_F(Order, LongNamesStayWithinTheNameField) {
  std::string longName(127, 'n');
  for (int i = 0; i < 2; ++i) s.Added[i] = MakeCube(longName.c_str(), 1);
  s.nbAdded = 2;
  s.Focus = 0;
  ImpostorsGrouping(0);
  size_t n = strlen(s.Added[0]->Name);
  ASSERT_LT(n, 128u);
  EXPECT_EQ(s.Added[0]->Name[n - 1], '0');  // the index appended to the cut name
  EXPECT_EQ(s.Added[0]->Name[0], 'n');
  EXPECT_EQ(strncmp(s.Added[1]->Name, "TAG", 3), 0);
  EXPECT_LT(strlen(s.Added[1]->Name), 128u);
}

static int toolbarState = -1;
static void RecordToolbar(int target, int message, int id, int value) {
  if (target == 1 && message == 12 && id == 40179) toolbarState = value;
}

TEST_F(Order, SelectEqualObjectsTurnsOnMultipleSelection) {
  for (int i = 0; i < 4; ++i) s.Added[i] = MakeCube("x", i % 2 ? 1 : 2);
  s.nbAdded = 4;
  s.Focus = 2;
  WorldObjectSelected[1] = 1;
  SendMessageHook = RecordToolbar;
  ImpostorsGroupingSelect();
  SendMessageHook = nullptr;
  int want[4] = {1, 0, 1, 0};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WorldObjectSelected[i], want[i]) << i;
  EXPECT_EQ(TOGGLE_SELECTION, 1);
  EXPECT_EQ(toolbarState, 3);
}
