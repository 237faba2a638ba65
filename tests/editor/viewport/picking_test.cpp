// The mouse pick: the nearest object along the ray through the mouse, the face
// and point it leaves, the group masks, the table switch with its toolbar
// message and log line, the volume kinds, instances and bone-tree objects.
#include <math.h>

#include <vector>

#include "editor/state/editlog.h"
#include "editor/selection/picking.h"
#include "editor/viewport/hoverpick.h"
#include "world/vegetal.h"
#include "modelling/bones/bonetree.h"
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

// One triangle per plane z (corners (-h, -h), (h, -h), (0, h)), turned toward
// the eye at the origin, of texture nT[k]; placed at p.
CObject3D* Sheets(CVector p, const std::vector<float>& zs, const std::vector<short>& nT = {}, float h = 50) {
  CObject3D* o = new CObject3D;
  const int n = (int)zs.size();
  o->Init(3 * n, n);
  for (int k = 0; k < n; ++k) {
    o->Vertices[3 * k + 0].Stok = CVector{-h, -h, zs[k]};
    o->Vertices[3 * k + 1].Stok = CVector{h, -h, zs[k]};
    o->Vertices[3 * k + 2].Stok = CVector{0, h, zs[k]};
    CFace& f = o->Faces[k];
    f.Init(3 * k, 3 * k + 1, 3 * k + 2);
    f.Norm = CVector{0, 0, -1};
    f.nT = k < (int)nT.size() ? nT[k] : 0;
  }
  o->SetFaces();
  o->Coo = p;
  o->Rot = CVector{0, 0, 0};
  o->Impostor = -1;
  o->Radius = o->CalculateRadius();
  o->RadiusCalc = o->Radius;
  return o;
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

// Every object picker: the nearer of two boxes wins in either table order,
// and FACE is a face of the winner.
TEST_F(Picking, EveryPickerTakesTheNearerOfTwoInEitherOrder) {
  int (*const pickers[])() = {GetObjectMouseCloser, GetObjectMouseCloserPOZ, GetObjectMouseCloserPOZNOADD,
                              QuickGetObjectMouseCloser, GetFaceObjectMouseAddedOrWorld};
  for (bool nearFirst : {true, false}) {
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE(testing::Message() << "picker " << k << " near first " << nearFirst);
      EmptyEditorScene();
      Scene.Renderer = &Render;
      AddWorld(PlacedBox({0, 0, nearFirst ? 10.0f : 20.0f}, 2));
      AddWorld(PlacedBox({0, 0, nearFirst ? 20.0f : 10.0f}, 2));
      MouseAt(512);
      const int want = nearFirst ? 0 : 1;
      EXPECT_EQ(pickers[k](), want);
      ASSERT_GE(FACE, 0);
      ASSERT_LT(FACE, Scene.World[want]->nFaces);
      EXPECT_NEAR(Scene.World[want]->Faces[FACE].NormCalc.z, -1, 1e-5f);
      EXPECT_NEAR(Pointer.z, 9, 1e-4f);
    }
  }
}

// The posing and quick pickers stop at an object's first crossed face; the
// main picker takes its nearest.
TEST_F(Picking, PosingTakesTheFirstCrossedFaceInFaceOrder) {
  AddWorld(Sheets({0, 0, 0}, {20, 10}, {7, 8}));
  MouseAt(512);
  const struct {
    const char* name;
    int (*pick)();
    int face;
    float z;
  } rows[] = {{"posing", GetObjectMouseCloserPOZ, 0, 20},
              {"posing, world only", GetObjectMouseCloserPOZNOADD, 0, 20},
              {"quick", QuickGetObjectMouseCloser, 0, 20},
              {"nearest", GetObjectMouseCloser, 1, 10}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Pointer = CVector{7, 7, 7};
    EXPECT_EQ(r.pick(), 0);
    EXPECT_EQ(FACE, r.face);
    EXPECT_EQ(FACE_NT, r.face + 7);
    EXPECT_NEAR(Pointer.z, r.z, 1e-4f);
  }
}

// In the multiple selection the posing pickers search the active table only.
TEST_F(Picking, PosingInTheMultipleSelectionKeepsToTheActiveTable) {
  AddWorld(PlacedBox({0, 0, 20}, 2));
  AddAdded(PlacedBox({0, 0, 10}, 2));
  MouseAt(512);
  const struct {
    int selection, added, poz, noadd;
    float z;
  } rows[] = {{0, 0, 0, 0, 9}, {1, 0, 0, 0, 19}, {1, 1, 0, -1, 9}};
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << r.selection << r.added);
    TOGGLE_SELECTION = r.selection;
    TOGGLE_ADDED = r.added;
    EXPECT_EQ(GetObjectMouseCloserPOZ(), r.poz);
    EXPECT_NEAR(Pointer.z, r.z, 1e-4f);
    EXPECT_EQ(GetObjectMouseCloserPOZNOADD(), r.noadd);
    EXPECT_EQ(TOGGLE_ADDED, r.added) << "posing never switches the table";
  }
}

// The floor rule of the main picker does not hold for the posing picker.
TEST_F(Picking, PosingMovesThePointerOnAFloor) {
  AddWorld(PlacedBox({0, 0, 0.8f}, 2));
  Camera = CVector{0, 5, 0};
  Pointer = CVector{7, 7, 7};
  MouseAt(512);
  ASSERT_EQ(GetObjectMouseCloser(1), 0);
  EXPECT_FLOAT_EQ(Pointer.x, 7);
  EXPECT_EQ(GetObjectMouseCloserPOZ(), 0);
  EXPECT_NEAR(Pointer.y, PointerDecalageWorld.y, 1e-4f);
  EXPECT_NEAR(Pointer.z, PointerDecalageWorld.z, 1e-4f);
}

// The face pickers compare squared distances with 50000: about 223.6 units.
TEST_F(Picking, TheFacePickersReachAbout223Units) {
  const struct {
    float z;
    int closer, face;
  } rows[] = {{100, 0, 0}, {220, 0, 0}, {300, 0, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.z);
    EmptyEditorScene();
    Scene.Renderer = &Render;
    AddWorld(PlacedBox({0, 0, r.z}, 2));
    Scene.Focus = 0;
    MouseAt(512);
    EXPECT_EQ(GetObjectMouseCloser(1), r.closer);
    EXPECT_EQ(GetFaceObjectMouse(), r.face);
    EXPECT_EQ(FACE >= 0, r.face == 0);
    EXPECT_EQ(GetFaceObjectMouseObject(4, Scene.World[0], 1.0f), r.face == 0 ? 4 : -1);
    EXPECT_EQ(GetFaceObjectMouseAddedOrWorld(), r.face);
  }
}

// The current-object pickers: the object of the current slot, -1 outside the
// table or on an empty slot; the facing sign by volume kind.
TEST_F(Picking, CurrentObjectPickersTestTheCurrentSlotOnly) {
  AddWorld(PlacedBox({0, 0, 10}, 2));
  AddWorld(nullptr);
  AddAdded(PlacedBox({0, 0, 20}, 2));
  MouseAt(512);
  const struct {
    const char* name;
    int (*pick)();
    int added, focus, status, want;
    float z;
  } rows[] = {
      {"light, world", GetObjectMouseCloserLight, 0, 0, 0, 0, 9},
      {"light, world, filled", GetObjectMouseCloserLight, 0, 0, 1, 0, 11},
      {"light, added", GetObjectAddedMouseCloserLight, 1, 0, 0, 0, 19},
      {"light, empty slot", GetObjectMouseCloserLight, 0, 1, 0, -1, 0},
      {"light, added past the table", GetObjectAddedMouseCloserLight, 1, 1, 0, -1, 0},
      {"tag, world", GetObjectMouseCloserTag, 0, 0, 1, 0, 11},
      {"tag, added", GetObjectMouseCloserTag, 1, 0, 0, 0, 19},
      {"tag, negative", GetObjectMouseCloserTag, 0, -1, 0, -1, 0},
      {"face, world", GetFaceObjectMouse, 0, 0, 0, 0, 9},
      {"face, added", GetFaceObjectMouse, 1, 0, 0, 0, 19},
      {"face, empty slot", GetFaceObjectMouse, 0, 1, 0, -1, 0},
      {"face, past the table", GetFaceObjectMouse, 0, 2, 0, -1, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TOGGLE_ADDED = r.added;
    Scene.Focus = r.focus;
    Scene.World[0]->Status = r.status;
    Pointer = CVector{7, 7, 7};
    FACE = 3;
    EXPECT_EQ(r.pick(), r.want);
    if (r.want < 0) {
      EXPECT_EQ(FACE, -1);
      EXPECT_FLOAT_EQ(Pointer.x, 7);
    } else {
      EXPECT_GE(FACE, 0);
      EXPECT_NEAR(Pointer.z, r.z, 1e-4f);
    }
  }
}

TEST_F(Picking, AFaceOfTheSkippedTextureIsLookedThrough) {
  AddWorld(Sheets({0, 0, 0}, {10, 20}, {5, 6}));
  MouseAt(512);
  EXPECT_EQ(GetFaceObjectMouse(5), 0);
  EXPECT_EQ(FACE, 1);
  EXPECT_NEAR(Pointer.z, 20, 1e-4f);
  EXPECT_EQ(GetFaceObjectMouse(), 0);
  EXPECT_EQ(FACE, 0);
  EXPECT_EQ(GetFaceObjectMouseObj(Scene.World[0], -1.0f), -1) << "the sign turns the faces away";
}

// Damaged tables: empty slots below the counts, and instance sources outside
// the table or naming an empty slot (the object's own faces then count).
TEST_F(Picking, EmptySlotsAndBadInstanceSourcesAreSafe) {
  AddWorld(nullptr);
  AddWorld(PlacedBox({0, 0, 20}, 2));
  AddAdded(nullptr);
  CObject3D* own = PlacedBox({0, 0, 10}, 2);
  AddAdded(own);
  MouseAt(512);
  for (int source : {-1, 0, 2, 1 << 20}) {
    SCOPED_TRACE(source);
    own->Impostor = source;
    TOGGLE_ADDED = 0;
    EXPECT_EQ(GetObjectMouseCloser(1), 1);
    EXPECT_EQ(TOGGLE_ADDED, 1);
    EXPECT_NEAR(PointerDecalageWorld.z, 9, 1e-4f);
    EXPECT_EQ(GetObjectMouseCloserPOZ(), 1);
    EXPECT_EQ(QuickGetObjectMouseCloser(), 1);
    EXPECT_EQ(QUICK_PICK_ADDED, 1);
    EXPECT_EQ(GetObjectMouseCloserPOZNOADD(), 1);
  }
}

// The quick picker has no layer or draw-flag test, and names its table.
TEST_F(Picking, TheQuickPickerNamesItsTable) {
  AddWorld(PlacedBox({0, 0, 10}, 2));
  AddAdded(PlacedBox({0, 0, 20}, 2));
  Scene.GroupMasks[0] = 0;
  MouseAt(512);
  EXPECT_EQ(GetObjectMouseCloser(1), -1);
  EXPECT_EQ(QuickGetObjectMouseCloser(), 0);
  EXPECT_EQ(QUICK_PICK_ADDED, 0);
  Scene.World[0]->Coo.x = 500;
  EXPECT_EQ(QuickGetObjectMouseCloser(), 0);
  EXPECT_EQ(QUICK_PICK_ADDED, 1);
  EXPECT_NEAR(Scene.IntersectionPoint.z, 19, 1e-4f);
}

// Vegetals are picked by a box around their meshes, built and freed per call.
TEST_F(Picking, VegetalsArePickedByTheirBoxes) {
  CVegetal* v[2];
  CObject3D* meshes[2];
  const float z[2] = {20, 10};
  for (int i = 0; i < 2; ++i) {
    v[i] = new CVegetal;
    meshes[i] = PlacedBox({0, 0, 0}, 2);
    v[i]->objects[0] = meshes[i];
    v[i]->position = CVector{0, 0, z[i]};
    Scene.Vegetals[i].Near = v[i];
  }
  Scene.nbVegetals = 2;
  CObject3D* box = CubeVegetal(v[1]);
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->Coo.z, 10);
  // Enlarged bounds +-1.05 about the vegetal; the box is half of them.
  float hi = -1;
  for (int k = 0; k < box->nVertices; ++k) hi = fmaxf(hi, box->Vertices[k].Stok.x);
  EXPECT_NEAR(hi, 0.525f, 1e-5f);
  box->Free();
  delete box;

  const struct {
    int x, want;
  } rows[] = {{512, 1}, {1000, -1}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    Pointer = CVector{7, 7, 7};
    Scene.IntersectionPoint = CVector{7, 7, 7};
    MouseAt(r.x);
    EXPECT_EQ(GetVegetalMouseCloser(), r.want);
    // A box off the ray by its perpendicular distance is never intersected.
    EXPECT_EQ(Scene.IntersectionPoint.x == 7, r.want < 0);
    if (r.want >= 0) {
      EXPECT_GE(FACE, 0);
      EXPECT_NEAR(Pointer.z, 10 - 0.525f, 1e-4f);
    } else {
      EXPECT_EQ(FACE, -1);
      EXPECT_FLOAT_EQ(Pointer.x, 7);
    }
  }
  Scene.nbVegetals = 0;
  for (int i = 0; i < 2; ++i) {
    Scene.Vegetals[i].Near = nullptr;
    v[i]->objects[0] = nullptr;
    meshes[i]->Free();
    delete meshes[i];
    delete v[i];
  }
}

// The local-space segment test: ends strictly on both sides, a point on an
// edge or a corner is a hit.
TEST_F(Picking, TheLocalFaceTest) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok = CVector{0, 0, 0};
  o->Vertices[1].Stok = CVector{1, 0, 0};
  o->Vertices[2].Stok = CVector{0, 1, 0};
  o->Faces[0].Init(0, 1, 2);
  o->Faces[0].Norm = CVector{0, 0, -1};
  o->SetFaces();
  const struct {
    const char* name;
    CVector a, b;
    bool hit;
  } rows[] = {
      {"inside", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 1}, true},
      {"inside, reversed", {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1}, true},
      {"on an edge", {0.5f, 0, -1}, {0.5f, 0, 1}, true},
      {"on the long edge", {0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, true},
      {"on a corner", {0, 0, -1}, {0, 0, 1}, true},
      {"outside", {0.8f, 0.8f, -1}, {0.8f, 0.8f, 1}, false},
      {"one side only", {0.2f, 0.2f, -2}, {0.2f, 0.2f, -1}, false},
      {"an end on the plane", {0.2f, 0.2f, -1}, {0.2f, 0.2f, 0}, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Intersection = CVector{7, 7, 7};
    EXPECT_EQ(IntersectFace2(r.a, r.b, &o->Faces[0]), r.hit);
    if (r.hit) {
      EXPECT_NEAR(Intersection.x, r.a.x, 1e-6f);
      EXPECT_NEAR(Intersection.z, 0, 1e-6f);
    } else {
      EXPECT_FLOAT_EQ(Intersection.x, 7);
    }
  }
  EXPECT_FALSE(IntersectFace2(CVector{0, 0, -1}, CVector{0, 0, 1}, nullptr));
  o->Free();
  delete o;
}

// The world-space segment test places the object's vertices where it stands
// now (its world normals as last calculated) and skips faces of one tag.
TEST_F(Picking, TheObjectSegmentTestSkipsOneTag) {
  CObject3D* o = PlacedBox({0, 0, -50}, 2);
  o->Calculate();
  o->Coo = CVector{0, 0, 10};
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
  const CVector a{0, 0, 0}, b{0, 0, 20}, aside{5, 0, 0}, asideEnd{5, 0, 20};
  EXPECT_TRUE(IntersectObjet(a, b, o, 1));
  EXPECT_NEAR(fabsf(Scene.IntersectionPoint.z - 10), 1, 1e-4f) << "a face of the box at its new place";
  EXPECT_FALSE(IntersectObjet(a, b, o, 0));
  EXPECT_FALSE(IntersectObjet(aside, asideEnd, o, 1));
  EXPECT_FALSE(IntersectObjet(a, b, nullptr, 1));
  o->Free();
  delete o;
}

// The face pickers agree with the plain segment test over every face: the
// nearest crossed face of a turned and moved fan, the mouse on the fan's
// shared corner, along an edge, inside a face and off the fan.
TEST_F(Picking, FacePicksMatchTheSegmentTestOverEveryFace) {
  CObject3D* o = new CObject3D;
  const int n = 6;
  o->Init(n + 1, n);
  o->Vertices[0].Stok = CVector{0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const float a = (float)k * 6.2831853f / n;
    o->Vertices[k + 1].Stok = CVector{10 * cosf(a), 10 * sinf(a), 0};
  }
  for (int k = 0; k < n; ++k) {
    o->Faces[k].Init(0, k + 1, (k + 1) % n + 1);
    o->Faces[k].Norm = CVector{0, 0, -1};
  }
  o->SetFaces();
  o->Coo = CVector{0.5f, -0.25f, 40};
  o->Rot = CVector{0, 0, 20};
  o->Impostor = -1;
  AddWorld(o);
  Scene.Focus = 0;
  o->Calculate();
  float cx, cy, ex, ey;
  Expected(o->Vertices[0].Calc.x, o->Vertices[0].Calc.y, o->Vertices[0].Calc.z, &cx, &cy);
  const CVector mid = (o->Vertices[1].Calc + o->Vertices[2].Calc) * 0.5f;
  Expected(mid.x, mid.y, mid.z, &ex, &ey);
  const int pixels[][2] = {{(int)cx, (int)cy}, {(int)ex, (int)ey}, {(int)(cx + ex) / 2, (int)(cy + ey) / 2},
                           {(int)cx + 1, (int)cy}, {10, 10}};
  for (const auto& px : pixels) {
    SCOPED_TRACE(testing::Message() << px[0] << "," << px[1]);
    xMouse = px[0];
    yMouse = px[1];
    const CVector p = Render.PickVecteur((float)xMouse, (float)yMouse, RENDERX, RENDERY);
    const CVector d = p - Camera, b = Camera + d * 1000.0f;
    int expected = -1;
    float best = 50000;
    for (int f = 0; f < o->nFaces; ++f) {
      if (!(o->Faces[f].NormCalc.dot(d) < 0) || !Scene.IntersectFace(Camera, b, &o->Faces[f])) continue;
      const CVector u = Scene.IntersectionPoint - Camera;
      if (u.dot(u) < best) best = u.dot(u), expected = f;
    }
    EXPECT_EQ(GetFaceObjectMouse(), expected < 0 ? -1 : 0);
    EXPECT_EQ(FACE, expected);
    EXPECT_EQ(GetFaceObjectMouseAddedOrWorld(), expected < 0 ? -1 : 0);
    EXPECT_EQ(FACE, expected);
  }
}

}  // namespace
