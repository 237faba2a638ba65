// The position dialog shows and sets the current object's place and turn; the
// quick property dialog adds its line once to the added objects' texts.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "dialogs_fixture.h"
#include "editor/dialogs/commandbridges.h"
#include "editor/dialogs/positions.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"   // Required for: TOGGLE_ADDED
#include "scene/selection.h"   // Required for: TOGGLE_SELECTION, WorldObjectSelected

namespace {

class PositionsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
  void TearDown() override {
    for (int i = 0; i < Scene.nbAdded; i++) {
      free(Scene.Added[i]->AnimString);
      Scene.Added[i]->AnimString = nullptr;
      delete Scene.Added[i];
      Scene.Added[i] = nullptr;
    }
    Scene.nbAdded = 0;
    for (int i = 0; i < Scene.nbWorld; i++) {
      delete Scene.World[i];
      Scene.World[i] = nullptr;
    }
    Scene.nbWorld = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    DialogTest::TearDown();
  }
  CObject3D* AddWorld() {
    CObject3D* o = new CObject3D;
    Scene.World[Scene.nbWorld++] = o;
    return o;
  }
  CObject3D* AddAdded(const char* text) {
    CObject3D* o = new CObject3D;
    o->AnimString = text ? strdup(text) : nullptr;
    Scene.Added[Scene.nbAdded++] = o;
    return o;
  }
  kit::TextField* Field(const char* name) const { return Get<kit::TextField>("coorot", name); }
  static std::string Text(const CObject3D* o) { return o->AnimString ? o->AnimString : ""; }
};

}  // namespace

TEST_F(PositionsTest, PositionShowsAndSetsTheCurrentObject) {
  CObject3D* o = AddWorld();
  o->Coo.Init(1.5f, -2, 0.25f);
  o->Rot.Init(0, 90, 180);
  o->Modified = 0;
  Scene.Focus = 0;
  ObjCooRotC();
  ASSERT_TRUE(Window("coorot")->visible);
  EXPECT_STREQ(Field("textX")->value, "1.5000");
  EXPECT_STREQ(Field("textY")->value, "-2.0000");
  EXPECT_STREQ(Field("textRY")->value, "90.0000");
  Field("textX")->SetString("2");
  Field("textZ")->SetString("not a number");  // left as it was
  Field("textRZ")->SetString("-45.5");
  ASSERT_TRUE(Press("coorot", "doOk"));
  EXPECT_FLOAT_EQ(o->Coo.x, 2.0f);
  EXPECT_FLOAT_EQ(o->Coo.z, 0.25f);
  EXPECT_FLOAT_EQ(o->Rot.z, -45.5f);
  EXPECT_EQ(o->Modified, 1);
  EXPECT_FALSE(Window("coorot")->visible);

  // With no valid current object the dialog changes nothing.
  Scene.Focus = 5;
  ObjCooRotC();
  Field("textX")->SetString("9");
  ASSERT_TRUE(Press("coorot", "doOk"));
  EXPECT_FLOAT_EQ(o->Coo.x, 2.0f);
}

TEST_F(PositionsTest, QuickPropertyAddsItsLineOnce) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
  } cases[] = {
      {"no text", nullptr, "NOSHADOW\r\n"},
      {"another line", "LOD:2", "LOD:2\r\nNOSHADOW\r\n"},
      {"a line ended by CR LF", "LOD:2\r\n", "LOD:2\r\n\r\nNOSHADOW\r\n"},
      {"the line already there", "DRAWFLAT\r\nNOSHADOW\r\n", "DRAWFLAT\r\nNOSHADOW\r\n"},
  };
  for (const Case& c : cases) {
    CObject3D* o = AddAdded(c.before);
    Scene.Focus = Scene.nbAdded - 1;
    QuickSetOfScriptC();
    Get<kit::TextField>("quickset", "nfo")->SetString("NOSHADOW");
    ASSERT_TRUE(Press("quickset", "doOk")) << c.name;
    EXPECT_EQ(Text(o), c.after) << c.name;
  }
  // Twice on the same object: there once.
  CObject3D* o = Scene.Added[0];
  QuickSetOfScriptC();
  Scene.Focus = 0;
  ASSERT_TRUE(Press("quickset", "doOk"));
  EXPECT_EQ(Text(o), "NOSHADOW\r\n");
}

TEST_F(PositionsTest, QuickPropertyTargetsTheSelectionOrNothing) {
  CObject3D* a = AddAdded(nullptr);
  CObject3D* b = AddAdded(nullptr);
  CObject3D* c = AddAdded(nullptr);
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  QuickSetOfScriptC();
  Get<kit::TextField>("quickset", "nfo")->SetString("HIDE");
  ASSERT_TRUE(Press("quickset", "doOk"));
  EXPECT_EQ(Text(a), "HIDE\r\n");
  EXPECT_EQ(Text(b), "");
  EXPECT_EQ(Text(c), "HIDE\r\n");
  // Multiple selection off and the current number outside the table: nothing.
  TOGGLE_SELECTION = 0;
  Scene.Focus = 7;
  QuickSetOfScriptC();
  Get<kit::TextField>("quickset", "nfo")->SetString("OTHER");
  ASSERT_TRUE(Press("quickset", "doOk"));
  EXPECT_EQ(Text(b), "");
}
