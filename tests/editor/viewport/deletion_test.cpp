// Deleting world and added objects, lights and vegetals: the indices each
// removal leaves, the side tables that travel with the moved object, the
// navigation-mesh names, the texture slots freed, and the undo that gives the
// saved scene back byte for byte.
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "../../support/temp_dir.h"
#include "editor/selection/deletion.h"
#include "editor/selection/objecttables.h"
#include "editor/state/extra_undo.h"
#include "editor/state/extra_vprims.h"
#include "modelling/bones/bonetree.h"
#include "scene/navmeshnames.h"
#include "scene/sceneio.h"
#include "view_fixture.h"
#include "world/vegetal.h"

namespace deletion_test {

enum { kDelete = 40110, kLightDelete = -2345, kVegetalDelete = -1234 };

std::vector<int> buttons;
void Record(int, int, int id, int) { buttons.push_back(id); }

CObject3D* Named(const char* name, float x) {
  CObject3D* o = PlacedBox({x, 0, 0}, 1);
  snprintf(o->Name, sizeof o->Name, "%s", name);
  return o;
}

// "W0".."W<n-1>" at x = 5 i, and "A0".. likewise at x = 5 i + 1.
void Objects(int world, int added) {
  for (int i = 0; i < world; ++i) AddWorld(Named(("W" + std::to_string(i)).c_str(), 5.0f * i));
  for (int i = 0; i < added; ++i) AddAdded(Named(("A" + std::to_string(i)).c_str(), 5.0f * i + 1));
}

std::string Names(CObject3D* const* table, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(s.empty() ? "" : " ") + (table[i] ? table[i]->Name : "-");
  return s;
}

CVertexBuffer* Buffer() {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->Init(3, 3);
  return vb;
}

// Every side table of world object i filled; the tree and nodes of its own.
void Dress(int i) {
  CTree* tree = new CTree;
  tree->Root = new CNode(nullptr, 0);
  Scene.WorldTrees[i] = tree;
  Scene.WorldNodes[i][0] = new CNode(nullptr, 0);
  Scene.WorldNodesCount[i] = 1;
  Scene.WorldVB[i] = Scene.WorldEdgesVB[i] = Buffer();  // one buffer in both tables
  Scene.WorldDynamicVB[i] = Buffer();
  Scene.WorldEditVB[i] = Buffer();
  Scene.WorldAttribute[i] = (unsigned char)(10 + i);
}

void DressAdded(int i) {
  Scene.AddedVB[i] = Buffer();
  Scene.AddedEdgesVB[i] = Buffer();
  Scene.AddedEditVB[i] = Buffer();
  Scene.AddedDiffuseVB[i] = Buffer();
  for (AddedPlacement*& p : Scene.AddedPlacements[i]) p = new AddedPlacement();
  Scene.AddedPlacements[i][0]->Position = CVector{(float)i, 0, 0};
  Scene.AddedProps[i] = (unsigned char)(20 + i);
}

class Deletion : public ViewTest {
 protected:
  anim_class* keptAnim = nullptr;
  anim_class* anim = nullptr;
  int keptMetaballs = 0, keptNode = 0;
  void SetUp() override {
    ViewTest::SetUp();
    keptMetaballs = CALC_METABALLS;
    keptNode = SELECTED_TEMP_NODE;
    buttons.clear();
    SendMessageHook = Record;
    keptAnim = Scene.anim;
    anim = new anim_class{};
    ASSERT_TRUE(AnimCarveKeys(anim, 3));
    anim->allocated = 1;
    anim->nbFrames = 2;
    Scene.anim = anim;
  }
  void Clear() {
    EmptyEditorScene();
    ResetModes();
    SendMessageHook = Record;
    buttons.clear();
  }
  void TearDown() override {
    CALC_METABALLS = keptMetaballs;
    SELECTED_TEMP_NODE = keptNode;
    Scene.anim = keptAnim;
    AnimReleaseKeys(anim);
    delete anim;
    ResetUndoAndEditLog();
    for (TextureSlot& t : Scene.Textures) t.Present = 0;
    ViewTest::TearDown();
  }
};

// ---------------------------------------------------------------------------
// Indices and modes after each removal.

TEST_F(Deletion, IndicesAndModesAfterEachRemoval) {
  enum Op { SINGLE, MULTI, BYNUM };
  const struct {
    const char* name;
    int world, added;
    bool addedKind;
    int toggleAdded;
    Op op;
    std::vector<int> selected;  // MULTI: the selection; BYNUM: the index
    int focus, focusOld;
    const char* after;  // the names of the active table
    int wantFocus, wantFocusOld, wantToggleAdded;
  } rows[] = {
      {"the only world object", 1, 0, false, 0, SINGLE, {}, 0, 0, "", -1, -1, 0},
      {"the only world object of a selection", 1, 1, false, 0, MULTI, {0}, 0, 0, "", 0, 0, 0},
      {"the only added object of a selection", 2, 1, true, 1, MULTI, {0}, 0, 0, "", 0, 0, 0},
      {"2 of 5 by number: a second index of 4 becomes 2", 5, 0, false, 0, BYNUM, {2}, 0, 4, "W0 W1 W4 W3", 0, 2, 0},
      {"1 of 5 by number with current 3", 5, 0, false, 0, BYNUM, {1}, 3, 1, "W0 W4 W2 W3", 2, 1, 0},
      {"by number past the table", 5, 0, false, 0, BYNUM, {5}, 3, 1, "W0 W1 W2 W3 W4", 3, 1, 0},
      {"1 and 4 of 5 selected", 5, 0, false, 0, MULTI, {1, 4}, 4, 3, "W0 W3 W2", 2, 2, 0},
      {"0 and 2 of 3 added selected", 1, 3, true, 1, MULTI, {0, 2}, 2, 0, "A1", 0, 0, 1},
      {"the last added object", 1, 1, true, 1, SINGLE, {}, 0, 0, "", 0, 0, 0},
      {"the last added object by number", 1, 1, true, 1, BYNUM, {0}, 0, 0, "", 0, 0, 0},
      {"a world object while no other added object is current", 2, 0, false, 1, SINGLE, {}, 0, 1, "W1", -1, 0, 1},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Objects(r.world, r.added);
    TOGGLE_ADDED = r.toggleAdded;
    CALC_METABALLS = 0;
    Scene.Focus = r.focus;
    Scene.FocusOld = r.focusOld;
    if (r.op == MULTI) {
      TOGGLE_SELECTION = 1;
      for (int i : r.selected) WorldObjectSelected[i] = 1;
    }
    if (r.op == BYNUM)
      r.addedKind ? DeleteAddedbyNum(r.selected[0]) : DeleteWorldbyNum(r.selected[0]);
    else
      r.addedKind ? DeleteAdded() : DeleteWorld();
    EXPECT_EQ(r.addedKind ? Names(Scene.Added, Scene.nbAdded) : Names(Scene.World, Scene.nbWorld), r.after);
    EXPECT_EQ(Scene.Focus, r.wantFocus);
    EXPECT_EQ(Scene.FocusOld, r.wantFocusOld);
    EXPECT_EQ(TOGGLE_ADDED, r.wantToggleAdded);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(WorldObjectSelected[i], 0) << i;
    if (r.op == MULTI) {
      EXPECT_EQ(TOGGLE_SELECTION, 0);
      EXPECT_EQ(CALC_METABALLS, 1);
      EXPECT_EQ(buttons, std::vector<int>{40179});
    }
    Clear();
  }
}

// ---------------------------------------------------------------------------
// The object moved into the freed slot brings its tables; the deleted one's are
// released (the sanitizer sees a leak or a double release).

TEST_F(Deletion, TheMovedWorldObjectBringsItsTables) {
  const char* ways[] = {"current", "by number", "selection"};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(ways[way]);
    Objects(5, 0);
    AddAdded(Named("NAV4", 0));
    AddAdded(Named("NAV2", 0));
    Dress(2);
    Dress(4);
    CTree* tree = Scene.WorldTrees[4];
    CNode* node = Scene.WorldNodes[4][0];
    CVertexBuffer *vb = Scene.WorldVB[4], *dynamic = Scene.WorldDynamicVB[4], *edit = Scene.WorldEditVB[4];
    CObject3D* moved = Scene.World[4];
    moved->Modified = 0;
    Scene.WorldVisible[4] = 0;
    anim->startPosition[4] = CVector{1, 2, 3};
    anim->positionKeys[4][2] = CVector{9, 9, 9};
    anim->rotationKeys[4][1] = CVector{0, 45, 0};
    Scene.Focus = 2;
    SELECTED_TEMP_NODE = 0;
    if (way == 0) DeleteWorldSelected();
    if (way == 1) DeleteWorldbyNum(2);
    if (way == 2) {
      TOGGLE_SELECTION = 1;
      WorldObjectSelected[2] = 1;
      DeleteWorld();
    }
    ASSERT_EQ(Scene.nbWorld, 4);
    EXPECT_EQ(Scene.World[2], moved);
    EXPECT_EQ(moved->Modified, 1);
    EXPECT_EQ(Scene.WorldTrees[2], tree);
    EXPECT_EQ(Scene.WorldNodes[2][0], node);
    EXPECT_EQ(Scene.WorldNodesCount[2], 1);
    EXPECT_EQ(Scene.WorldVB[2], vb);
    EXPECT_EQ(Scene.WorldEdgesVB[2], vb);
    EXPECT_EQ(Scene.WorldDynamicVB[2], dynamic);
    EXPECT_EQ(Scene.WorldEditVB[2], edit);
    EXPECT_EQ(Scene.WorldAttribute[2], 14);
    EXPECT_EQ(Scene.WorldVisible[2], 0);
    EXPECT_EQ(Scene.WorldVisible[4], 1);  // a later object appended there is shown
    EXPECT_EQ(SELECTED_TEMP_NODE, -1);
    EXPECT_FLOAT_EQ(anim->startPosition[2].y, 2);
    EXPECT_FLOAT_EQ(anim->positionKeys[2][2].x, 9);
    EXPECT_FLOAT_EQ(anim->rotationKeys[2][1].y, 45);
    EXPECT_EQ(Scene.World[4], nullptr);
    EXPECT_EQ(Scene.WorldTrees[4], nullptr);
    EXPECT_EQ(Scene.WorldNodes[4][0], nullptr);
    EXPECT_EQ(Scene.WorldNodesCount[4], 0);
    EXPECT_EQ(Scene.WorldVB[4], nullptr);
    EXPECT_EQ(Scene.WorldDynamicVB[4], nullptr);
    EXPECT_EQ(Names(Scene.Added, Scene.nbAdded), "NAV2 TRASH2");
    Clear();
  }
}

TEST_F(Deletion, TheMovedAddedObjectBringsItsTables) {
  const char* ways[] = {"current", "by number", "selection"};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(ways[way]);
    Objects(1, 4);
    AddAdded(Named("NAVADD4", 0));  // the last added object: a mesh of itself
    DressAdded(1);
    DressAdded(4);
    CVertexBuffer *vb = Scene.AddedVB[4], *edges = Scene.AddedEdgesVB[4], *edit = Scene.AddedEditVB[4];
    CVertexBuffer* diffuse = Scene.AddedDiffuseVB[4];
    AddedPlacement* place = Scene.AddedPlacements[4][0];
    CObject3D* moved = Scene.Added[4];
    anim->startRotationAdded[4] = CVector{0, 30, 0};
    anim->positionAddedKeys[4][2] = CVector{7, 7, 7};
    TOGGLE_ADDED = 1;
    Scene.Focus = 1;
    if (way == 0) DeleteAddedSelected();
    if (way == 1) DeleteAddedbyNum(1);
    if (way == 2) {
      TOGGLE_SELECTION = 1;
      WorldObjectSelected[1] = 1;
      DeleteAdded();
    }
    ASSERT_EQ(Scene.nbAdded, 4);
    EXPECT_EQ(Scene.Added[1], moved);
    EXPECT_EQ(moved->Modified, 1);
    EXPECT_STREQ(moved->Name, "TRASH");
    EXPECT_EQ(Scene.AddedVB[1], vb);
    EXPECT_EQ(Scene.AddedEdgesVB[1], edges);
    EXPECT_EQ(Scene.AddedEditVB[1], edit);
    EXPECT_EQ(Scene.AddedDiffuseVB[1], diffuse);
    EXPECT_EQ(Scene.AddedPlacements[1][0], place);
    EXPECT_EQ(Scene.AddedProps[1], 24);
    EXPECT_FLOAT_EQ(anim->startRotationAdded[1].y, 30);
    EXPECT_FLOAT_EQ(anim->positionAddedKeys[1][2].z, 7);
    EXPECT_EQ(Scene.Added[4], nullptr);
    EXPECT_EQ(Scene.AddedVB[4], nullptr);
    EXPECT_EQ(Scene.AddedPlacements[4][0], nullptr);
    Clear();
  }
}

// ---------------------------------------------------------------------------
// Navigation meshes are named after the object they serve.

TEST_F(Deletion, NavigationMeshNamesFollowTheTable) {
  const struct {
    const char* name;
    bool added;
    int world, n;
    const char* table;  // the added table
    const char* after;
  } rows[] = {
      {"world 1 of 3", false, 3, 1, "NAV0 NAV1 NAV2 NAVADD2", "NAV0 TRASH1 NAV1 NAVADD2"},
      {"the last world object", false, 3, 2, "NAV2 NAV1", "TRASH2 NAV1"},
      {"outside the table", false, 3, 3, "NAV2", "NAV2"},
      {"added 0 of 3", true, 0, 0, "A NAVADD3 NAVADD0 NAV2", "A NAVADD0 TRASH0 NAV2"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Objects(r.world, 0);
    const std::string names = r.table;
    for (size_t at = 0; at < names.size();) {
      size_t end = names.find(' ', at);
      if (end == std::string::npos) end = names.size();
      AddAdded(Named(names.substr(at, end - at).c_str(), 0));
      at = end + 1;
    }
    if (r.added)
      AddedManageNavMeshWhenDeleted(&Scene, r.n);
    else
      WorldManageNavMeshWhenDeleted(&Scene, r.n);
    EXPECT_EQ(Names(Scene.Added, Scene.nbAdded), r.after);
    EmptyEditorScene();
  }
  // The last world object named after itself.
  Objects(2, 0);
  snprintf(Scene.World[1]->Name, sizeof Scene.World[1]->Name, "NAV1");
  WorldManageNavMeshWhenDeleted(&Scene, 0);
  EXPECT_STREQ(Scene.World[1]->Name, "TRASH");
}

// Boxes live in the added table: world objects named like boxes keep their
// names (only the last object of the owner's own table takes "TRASH"), and
// the added object being deleted is not renamed.
TEST_F(Deletion, OnlyAddedObjectsAreRenamedAsBoxes) {
  Objects(5, 0);
  snprintf(Scene.World[0]->Name, sizeof Scene.World[0]->Name, "NAV2");
  snprintf(Scene.World[1]->Name, sizeof Scene.World[1]->Name, "NAV4");
  AddAdded(Named("NAV2", 0));
  AddAdded(Named("NAV4", 0));
  WorldManageNavMeshWhenDeleted(&Scene, 2);
  EXPECT_STREQ(Scene.World[0]->Name, "NAV2");
  EXPECT_STREQ(Scene.World[1]->Name, "NAV4");
  EXPECT_EQ(Names(Scene.Added, Scene.nbAdded), "TRASH2 NAV2");
  EmptyEditorScene();

  Objects(0, 0);
  AddAdded(Named("NAVADD0", 0));  // the added object being deleted
  AddAdded(Named("B", 0));
  AddAdded(Named("NAVADD0", 0));
  AddedManageNavMeshWhenDeleted(&Scene, 0);
  EXPECT_EQ(Names(Scene.Added, Scene.nbAdded), "NAVADD0 B TRASH0");
  EmptyEditorScene();
}

// ---------------------------------------------------------------------------
// Texture slots: freed only when no object outside the deletion uses them.

TEST_F(Deletion, TexturesStayWhileAnotherObjectUsesThem) {
  const struct {
    const char* name;
    bool addedKind, multi;
    int other;  // the second user of slot 5: -1 none, 1 world W1, 2 added A0, 3 world W1 as second texture
    bool freed;
  } rows[] = {
      {"used by the current object only", false, false, -1, true},
      {"also used by another world object", false, false, 1, false},
      {"also used by an added object", false, false, 2, false},
      {"also a second texture elsewhere", false, false, 3, false},
      {"both users selected", false, true, 1, true},
      {"added current, a world object uses it", true, false, 1, false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Objects(2, 2);
    CObject3D* doomed = r.addedKind ? Scene.Added[1] : Scene.World[0];
    for (int f = 0; f < doomed->nFaces; ++f) doomed->Faces[f].nT = f ? 5 : 900;  // 900: no slot
    for (int i = 0; i < 2; ++i)
      for (CObject3D* o : {Scene.World[i], Scene.Added[i]})
        if (o != doomed)
          for (int f = 0; f < o->nFaces; ++f) o->Faces[f].nT = 6;
    CObject3D* other = r.other == 2 ? Scene.Added[0] : Scene.World[1];
    if (r.other == 1 || r.other == 2) other->Faces[0].nT = 5;
    if (r.other == 3) other->Faces[0].nT2 = 5;
    Scene.Textures[5].Present = Scene.Textures[6].Present = 1;
    TOGGLE_ADDED = r.addedKind;
    Scene.Focus = r.addedKind ? 1 : 0;
    if (r.multi) {
      TOGGLE_SELECTION = 1;
      WorldObjectSelected[0] = WorldObjectSelected[1] = 1;
    }
    ClearTextureSelection();
    EXPECT_EQ(Scene.Textures[5].Present, r.freed ? 0 : 1);
    EXPECT_EQ(Scene.Textures[6].Present, 1);  // the added objects show it
    Scene.Textures[5].Present = Scene.Textures[6].Present = 0;
    Clear();
  }
}

TEST_F(Deletion, FacesOfTheSameThreeVertices) {
  CObject3D* o = PixelMesh({{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 1, 2}, {2, 0, 1}, {1, 2, 3}});
  AddWorld(o);
  EXPECT_TRUE(confou(o, 0, 1));
  EXPECT_FALSE(confou(o, 0, 2));
  EXPECT_FALSE(confou(o, 0, 3));
  int marks[SCENE_SLOTS] = {};
  o->Faces[0].nT = 3;
  o->Faces[1].nT = 447;
  o->Faces[2].nT = 448;
  NTSTexturesObject(o, marks);
  int marked = 0;
  for (int m : marks) marked += m;
  EXPECT_EQ(marked, 2);
  EXPECT_EQ(marks[3] + marks[447], 2);
  unNTSTexturesObject(o, marks);
  EXPECT_EQ(marks[3] + marks[447], 0);
}

// ---------------------------------------------------------------------------
// Lights and vegetals.

TEST_F(Deletion, TheMovedLightBringsItsFalloff) {
  for (int i = 0; i < 3; ++i) {
    Render.SetLightPoint(i, CVector{(float)i, 0, 0}, 1, 1, 1, 10.0f + i, 50);
    Scene.LightPenumbra[i] = 0.5f + i;
  }
  Render.lightCount = Scene.nbLights = 3;
  SelectedLight = 0;
  DeleteAmpoules();
  EXPECT_EQ(Scene.nbLights, 2);
  EXPECT_FLOAT_EQ(Render.lights[0].pos[0], 2);
  EXPECT_FLOAT_EQ(Scene.LightPenumbra[0], 2.5f);
}

TEST_F(Deletion, AClonePairTakesOverTheGeometryOfTheDeletedVegetal) {
  CObject3D* mesh[2] = {PlacedBox({0, 0, 0}, 1), PlacedBox({0, 0, 0}, 1)};
  for (int i = 0; i < 2; ++i) {
    CVegetalParams* params = new CVegetalParams();
    VegetalPair pair{new CVegetal, new CVegetal};
    for (CVegetal* v : {pair.Near, pair.Far}) {
      v->params = params;
      v->shared = i;  // pair 1 shows the geometry of pair 0
      v->position = CVector{10.0f * i, 0, 0};
    }
    pair.Near->objects[0] = mesh[0];
    pair.Far->objects[0] = mesh[1];
    Scene.Vegetals[i] = pair;
    Scene.VegetalData[i] = static_cast<unsigned char*>(calloc(112, 1));
  }
  Scene.nbVegetals = 2;
  TOGGLE_GREEN = 1;
  Scene.Focus = 0;
  DeleteVegetal();
  ASSERT_EQ(Scene.nbVegetals, 1);
  EXPECT_EQ(Scene.Vegetals[0].Near->objects[0], mesh[0]);
  EXPECT_EQ(Scene.Vegetals[0].Near->shared, 0);  // owned now: the scene's release frees it once
  EXPECT_EQ(Scene.Vegetals[0].Far->shared, 0);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(TOGGLE_GREEN, 1);
}

// ---------------------------------------------------------------------------
// Undo through the record the delete command takes.

TEST_F(Deletion, UndoGivesTheSavedSceneBack) {
  TempDir dir;
  const struct {
    const char* name;
    int id, value;
    std::function<void()> before;
    std::function<void()> remove;
  } rows[] = {
      {"world object 1 of 3", kDelete, 0, [] { Scene.Focus = 1; }, DeleteWorld},
      {"the last two world objects selected", kDelete, 0,
       [] {
         TOGGLE_SELECTION = 1;
         WorldObjectSelected[1] = WorldObjectSelected[2] = 1;
       },
       DeleteWorld},
      {"the last added object", kDelete, 0,
       [] {
         TOGGLE_ADDED = 1;
         Scene.Focus = 1;
       },
       DeleteAdded},
      {"the last added object selected", kDelete, 0,
       [] {
         TOGGLE_ADDED = TOGGLE_SELECTION = 1;
         WorldObjectSelected[1] = 1;
         Scene.AddedProps[1] = 0;  // a selection's undo holds no shape codes: the freed slot's is 0
       },
       DeleteAdded},
      {"the last light", kLightDelete, 0,
       [] {
         TOGGLE_AMPOULES = 1;
         SelectedLight = 1;
       },
       DeleteAmpoules},
      {"the last vegetal", kVegetalDelete, 1,
       [] {
         for (int i = 0; i < 2; ++i) {
           unsigned char* record = static_cast<unsigned char*>(calloc(112, 1));
           SetVegetalRecordFloat(record, 9, 1.5f + i);
           VegetalPair pair{new CVegetal, new CVegetal};
           pair.Near->params = pair.Far->params = SceneVegetalParams(record);
           pair.Near->position = pair.Far->position = CVector{4.0f * i, 0, 1};
           Scene.Vegetals[i] = pair;
           Scene.VegetalData[i] = record;
         }
         Scene.nbVegetals = 2;
         TOGGLE_GREEN = 1;
         Scene.Focus = 1;
       },
       DeleteVegetal},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Objects(3, 2);
    for (int i = 0; i < 3; ++i) Scene.World[i]->Rot = CVector{0, 20.0f * i, 0};
    for (int i = 0; i < 2; ++i) {
      Render.SetLightPoint(i, CVector{(float)i, 1, 2}, 1, 0.5f, 0.25f, 10.0f + i, 50);
      Scene.LightPenumbra[i] = 0.5f;
    }
    Render.lightCount = Scene.nbLights = 2;
    Scene.FocusOld = -1;
    r.before();
    std::vector<unsigned char> saved[3];
    const char* files[3] = {"s0.qel", "s1.qel", "s2.qel"};
    auto save = [&](int k) { saved[k] = SavedScene(dir, files[k]); };
    save(0);
    backup_undo(r.id, r.value);
    ASSERT_EQ(nb_Undo, 1);
    r.remove();
    FinishUndoLines();
    save(1);
    EXPECT_NE(saved[1], saved[0]);
    execute_undo();
    save(2);
    EXPECT_EQ(saved[2], saved[0]);
    ResetUndoAndEditLog();
    Clear();
    Render.lightCount = 0;
  }
}

}  // namespace deletion_test
