// The mouse pick: the nearest object along the ray through the mouse, the face
// and point it leaves, the group masks, the table switch with its toolbar
// message and log line, the volume kinds, instances and bone-tree objects.
#include <vector>

#include "editor/core/undo/editlog.h"
#include "editor/selection/picking.h"
#include "modelling/bonetree.h"
#include "view_fixture.h"

namespace {

struct Message {
  int target, message, id, value;
};
std::vector<Message> messages;
void Record(int target, int message, int id, int value) { messages.push_back({target, message, id, value}); }

std::vector<int> posed;
int Pose(int n) {
  posed.push_back(n);
  Scene.World[n]->Calculate();
  return 1;
}

class Picking : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    messages.clear();
    posed.clear();
    SendMessageHook = Record;
  }
  // The mouse at pixel x of the middle row (the ray from the origin through
  // (2x / 1024 - 1, 0, 1)).
  static void MouseAt(int x) {
    xMouse = x;
    yMouse = VIEW_H / 2;
  }
  static const char* LastLogLine() {
    if (nScriptEdit_Log <= 0) return nullptr;
    return ScriptEdit_Log[nScriptEdit_Log - 1];
  }
  static int LogLines() { return nScriptEdit_Log; }
};

TEST_F(Picking, TheNearerObjectWinsAndKeepsTheFaceAndPoint) {
  AddWorld(PlacedBox({0, 0, 20}, 2));  // farther, first in the table
  AddWorld(PlacedBox({0, 0, 10}, 2));  // nearer
  MouseAt(563);
  EXPECT_EQ(GetObjectMouseCloser(1), 1);
  ASSERT_GE(FACE, 0);
  ASSERT_LT(FACE, Scene.World[1]->nFaces);
  const CFace& f = Scene.World[1]->Faces[FACE];
  EXPECT_NEAR(f.NormCalc.z, -1, 1e-5f);
  // The ray through pixel 563 meets the face z = 9 at x = 9 x (2 x 563 / 1024 - 1).
  const float x = 9 * (2 * 563 / 1024.0f - 1);
  EXPECT_NEAR(Pointer.x, x, 1e-4f);
  EXPECT_NEAR(Pointer.z, 9, 1e-4f);
  EXPECT_NEAR(PointerDecalageWorld.x, x, 1e-4f);
  EXPECT_NEAR(PointerDecalage.z, -1, 1e-4f);
  EXPECT_EQ(PointerDecalageWorldActive, 1);
  EXPECT_EQ(TEXTURE_FACE_POINTER, f.nT);
  EXPECT_EQ(FACE_NT, f.nT);
  EXPECT_TRUE(messages.empty()) << "no added object: no toolbar message";
}

TEST_F(Picking, AMissLeavesPointerAndClearsTheRest) {
  AddWorld(PlacedBox({0, 0, 10}, 2));
  Pointer = CVector{7, 7, 7};
  PointerDecalageWorldActive = 1;
  MouseAt(1000);  // far right of the box
  EXPECT_EQ(GetObjectMouseCloser(1), -1);
  EXPECT_EQ(FACE, -1);
  EXPECT_EQ(TEXTURE_FACE_POINTER, -1);
  EXPECT_EQ(PointerDecalageWorldActive, 0);
  EXPECT_FLOAT_EQ(Pointer.x, 7);
}

TEST_F(Picking, AnEmptySceneSendsNothingAndLogsNothing) {
  const int lines = LogLines();
  TOGGLE_ADDED = 1;
  EXPECT_EQ(GetObjectMouseCloser(1), -1);
  EXPECT_EQ(FACE, -1);
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(LogLines(), lines);
}

// Group 1 in front of group 0: the current group's mask decides.
TEST_F(Picking, TheCurrentGroupMaskDecidesWhatIsPicked) {
  AddWorld(PlacedBox({0, 0, 20}, 2, 0));
  AddWorld(PlacedBox({0, 0, 10}, 2, 1));
  const struct {
    int tab, mask, want;
  } rows[] = {{0, 15, 1}, {0, 1, 0}, {0, 2, 1}, {0, 0, -1}, {2, 1, 0}, {3, 12, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.mask);
    for (int& m : Scene.GroupMasks) m = 15;
    Scene.CurrentGroup = r.tab;
    Scene.GroupMasks[r.tab] = r.mask;
    MouseAt(512);
    EXPECT_EQ(GetObjectMouseCloser(1), r.want);
  }
}

// The 32-pixel gate of the view's left edge is the mouse dispatcher's: the pick
// itself answers there.
TEST_F(Picking, ThePickItselfHasNoLeftEdgeGate) {
  AddWorld(PlacedBox({-9.4f, 0, 10}, 1));
  MouseAt(10);
  EXPECT_EQ(GetObjectMouseCloser(1), 0);
}

TEST_F(Picking, ANearerAddedObjectSwitchesTheTableInModeOne) {
  AddWorld(PlacedBox({0, 0, 20}, 2));
  AddAdded(PlacedBox({0, 0, 10}, 2));
  const struct {
    const char* name;
    int mode, before, after;
    size_t lines;
  } rows[] = {
      {"mode 1 from world", 1, 0, 1, 1},
      {"mode 1 already added", 1, 1, 1, 0},
      {"mode 0 keeps world", 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const int start = LogLines();
    messages.clear();
    TOGGLE_ADDED = r.before;
    TOGGLE_TEMPNOADDED = 1;
    MouseAt(512);
    EXPECT_EQ(GetObjectMouseCloser(r.mode), 0);
    EXPECT_EQ(TOGGLE_ADDED, r.after);
    EXPECT_EQ(TOGGLE_TEMPNOADDED, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].target, 1);
    EXPECT_EQ(messages[0].message, 12);
    EXPECT_EQ(messages[0].id, 40164);
    EXPECT_EQ(messages[0].value, r.after ? 3 : 1);
    EXPECT_EQ((size_t)(LogLines() - start), r.lines);
    if (r.lines) {
      EXPECT_STREQ(LastLogLine(), "TOGGLE ADDED");
    }
  }
}

TEST_F(Picking, ANearerWorldObjectSwitchesBackAndTheButtonFollows) {
  AddWorld(PlacedBox({0, 0, 10}, 2));
  AddAdded(PlacedBox({0, 0, 20}, 2));
  const int start = LogLines();
  TOGGLE_ADDED = 1;
  MouseAt(512);
  EXPECT_EQ(GetObjectMouseCloser(1), 0);
  EXPECT_EQ(TOGGLE_ADDED, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].value, 1);
  EXPECT_EQ(LogLines(), start + 1);
  EXPECT_STREQ(LastLogLine(), "TOGGLE ADDED");
}

TEST_F(Picking, MultipleSelectionKeepsToTheActiveTable) {
  AddWorld(PlacedBox({0, 0, 20}, 2));
  AddAdded(PlacedBox({0, 0, 10}, 2));
  TOGGLE_SELECTION = 1;
  TOGGLE_ADDED = 0;
  MouseAt(512);
  EXPECT_EQ(GetObjectMouseCloser(1), 0);  // the world object: added objects are not tried
  EXPECT_EQ(TOGGLE_ADDED, 0);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].value, 1);
  TOGGLE_ADDED = 1;
  messages.clear();
  EXPECT_EQ(GetObjectMouseCloser(1), 0);  // the added object: world objects are not tried
  EXPECT_EQ(TOGGLE_ADDED, 1);
  EXPECT_EQ(messages[0].value, 3);
}

TEST_F(Picking, PlacingToolsLeaveTheAddedObjectsOut) {
  AddWorld(PlacedBox({0, 0, 20}, 2));
  AddAdded(PlacedBox({0, 0, 10}, 2));
  for (int* flag : {&TOGGLE_POZADDED, &ADD_PET_ON_FACE, &ADD_REP_SEGMENT, &TOGGLE_POZGREEN}) {
    *flag = 1;
    messages.clear();
    MouseAt(512);
    EXPECT_EQ(GetObjectMouseCloser(1), 0);
    EXPECT_EQ(TOGGLE_ADDED, 0);
    EXPECT_TRUE(messages.empty());
    *flag = 0;
  }
}

// A volume kind other than empty is picked through its back faces.
TEST_F(Picking, FilledVolumesArePickedFromInside) {
  CObject3D* o = PlacedBox({0, 0, 10}, 2);
  AddWorld(o);
  MouseAt(512);
  o->Status = 0;
  EXPECT_EQ(GetObjectMouseCloser(1), 0);
  EXPECT_NEAR(PointerDecalageWorld.z, 9, 1e-4f);
  o->Status = 1;
  EXPECT_EQ(GetObjectMouseCloser(1), 0);
  EXPECT_NEAR(PointerDecalageWorld.z, 11, 1e-4f);
  o->Status = 2;  // exterior: the plain-object filter decides
  FILTER_FULL = 0;
  EXPECT_EQ(GetObjectMouseCloser(1), -1);
  FILTER_FULL = 1;
  FILTER_VOID = 0;
  o->Status = 0;
  EXPECT_EQ(GetObjectMouseCloser(1), -1);
}

// Seen from above, the top face of an empty-kind box leaves Pointer where it was.
TEST_F(Picking, AFloorHitDoesNotMoveThePointerOfAnEmptyObject) {
  AddWorld(PlacedBox({0, 0, 0.8f}, 2));
  Camera = CVector{0, 5, 0};  // the ray runs from (0, 5, 0) toward (0, 0, 1)
  Pointer = CVector{7, 7, 7};
  MouseAt(512);
  EXPECT_EQ(GetObjectMouseCloser(1), 0);
  EXPECT_NEAR(PointerDecalageWorld.y, 1, 1e-4f);
  EXPECT_NEAR(PointerDecalageWorld.z, 0.8f, 1e-4f);
  EXPECT_FLOAT_EQ(Pointer.x, 7);
}

TEST_F(Picking, InstancesShowTheirSourceAtTheirOwnPlace) {
  CObject3D* source = PlacedBox({100, 0, 10}, 2);
  AddAdded(source);
  CObject3D* instance = PlacedBox({0, 0, 10}, 0.1f);  // its own geometry is tiny
  instance->Impostor = 0;
  instance->RadiusCalc = source->Radius;
  AddAdded(instance);
  MouseAt(563);  // 0.9 off the axis: inside the source's box, far outside the instance's own
  EXPECT_EQ(GetObjectMouseCloser(1), 1);
  EXPECT_NEAR(PointerDecalageWorld.z, 9, 1e-4f);
  TAG_DONTDRAWIMP = 1;
  EXPECT_EQ(GetObjectMouseCloser(1), -1);
}

// A world object with a bone tree is posed by its tree, skips the sphere test
// and is tried within three times its radius of the ray.
TEST_F(Picking, BoneTreeObjectsArePosedByTheirTree) {
  CObject3D* o = PlacedBox({0, 0, 10}, 2);
  AddWorld(o);
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[0] = tree;
  AltDOFrameHook = Pose;
  o->RadiusCalc = 0;  // the sphere test would miss
  MouseAt(512);
  EXPECT_EQ(GetObjectMouseCloser(1), 0);
  EXPECT_EQ(posed, std::vector<int>{0});
  // Facing sign -1: through the back face at z = 11.
  EXPECT_NEAR(PointerDecalageWorld.z, 11, 1e-4f);
}

}  // namespace
