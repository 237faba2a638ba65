// The edit view's object passes: the added-object count change and what it
// renames, the hover counter, the draw flags, the farthest-first order, the
// interior and exterior filters, and the selection outline while playing.
#include <math.h>

#include <algorithm>

#include "modelling/bones/bonetree.h"
#include "pass_fixture.h"

namespace {

using Names = std::vector<std::string>;

// Nothing current unless a test says so.
class EditPass : public PassTest {
 protected:
  void SetUp() override {
    PassTest::SetUp();
    Scene.Focus = Scene.FocusOld = -1;
    // No object under the pointer: the hover search runs in a frame of its own.
    count_tempwo = 1;
    TMPSELWO = -1;
  }
};

TEST_F(EditPass, TheCountChangeRunsOnceAddOrDeleteAndNotOnRename) {
  Place(true, {0, 0, 10}, "NAVMESH");
  EditViewBookkeeping();
  CObject3D* nav = Scene.Added[0];
  EXPECT_EQ(nav->Faces[0].nT, 1023);
  EXPECT_EQ(nav->Modified, 1);
  // Marks the count change's resets to see whether it ran again.
  auto mark = [&] {
    for (int j = 0; j < Scene.nbAdded; ++j) Scene.Added[j]->Flags = 512;
    AddedPlaySecond[0] = 7;
  };
  const struct {
    const char* name;
    void (*change)();
    bool ran;
  } rows[] = {
      {"nothing", [] {}, false},
      {"a rename", [] { snprintf(Scene.Added[0]->Name, sizeof Scene.Added[0]->Name, "%s", "TAG"); }, false},
      {"a new object", [] { AddAdded(PlacedBox({0, 0, 20}, 1)); }, true},
      {"the same count again", [] {}, false},
      {"a deleted object", [] {
         Scene.nbAdded--;
         DeleteObject(Scene.Added[Scene.nbAdded]);
         Scene.Added[Scene.nbAdded] = nullptr;
       }, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    mark();
    nav->Faces[1].nT = 5;
    r.change();
    EditViewBookkeeping();
    EXPECT_EQ(nav->Flags, r.ran ? 0 : 512);
    EXPECT_EQ(AddedPlaySecond[0], r.ran ? -666 : 7);
    EXPECT_EQ(nav->Faces[1].nT, r.ran ? 1023 : 5);  // "TAG" after the rename: 1023 at the next change
    EXPECT_EQ(prevsceneadded, Scene.nbAdded);
  }
}

TEST_F(EditPass, TagOrNavAnywhereWhitensTheFacesAndNavAddNamesTheMesh) {
  const struct {
    const char* name;
    bool white;
  } rows[] = {{"NAVMESH", true}, {"ROADNAVX", true}, {"ROADNAV", true}, {"TAG", true},
              {"TAGX", false},   {"nav", false},     {"NA V", false},   {"box", false}};
  for (const auto& r : rows) {
    const int n = Place(true, {0, 0, 10}, r.name);
    Scene.Added[n]->Faces[0].nT2 = 4;
    Scene.Added[n]->Modified = 0;
    Scene.AddedVisible[n] = 0;
  }
  // Navigation meshes: object 1's by its first "NAVADD1"; no leading zeros, no
  // index past the table.
  for (const char* name : {"NAVADD1", "NAVADD1", "NAVADD01", "NAVADD999", "NAVADD"}) Place(true, {0, 0, 5}, name);
  EditViewBookkeeping();
  for (int j = 0; j < 8; ++j) {
    SCOPED_TRACE(rows[j].name);
    const CObject3D* o = Scene.Added[j];
    for (int f = 0; f < o->nFaces; ++f) {
      EXPECT_EQ(o->Faces[f].nT == 1023, rows[j].white);
      EXPECT_EQ(o->Faces[f].nT2 == 1023, rows[j].white);
    }
    EXPECT_EQ(o->Modified, rows[j].white ? 1 : 0);
    EXPECT_EQ(Scene.AddedVisible[j], 1);
    EXPECT_EQ(o->NavLink, j == 1 ? 8 : -1);
  }
  for (int j = 0; j < ADDED_PLAY_SLOTS; j += 1023) {
    EXPECT_EQ(AddedPlayFirst[j], 0);
    EXPECT_EQ(AddedPlaySecond[j], -666);
    EXPECT_EQ(AddedPlayThird[j], -1);
  }
}

// Scene files fill names and impostor links: a name without its end, a number
// too long for an index and an impostor past the table are read safely.
TEST_F(EditPass, DamagedNamesAndLinksAreReadWithinTheirTables) {
  const int unterminated = Place(true, {0, 0, 10});
  memset(Scene.Added[unterminated]->Name, 'V', sizeof Scene.Added[unterminated]->Name);
  memcpy(Scene.Added[unterminated]->Name + sizeof Scene.Added[unterminated]->Name - 3, "NAV", 3);
  const int digits = Place(true, {0, 0, 11});
  memset(Scene.Added[digits]->Name, '9', sizeof Scene.Added[digits]->Name);
  memcpy(Scene.Added[digits]->Name, "NAVADD", 6);
  const int imp = Place(true, {0, 0, 12});
  Scene.Added[imp]->Impostor = 100000;
  Scene.Focus = imp;
  TOGGLE_ADDED = 1;
  ANIM = 1;
  EditPasses();
  ANIM = 0;
  EXPECT_EQ(Scene.Added[unterminated]->Faces[0].nT, 1023);
  EXPECT_EQ(Scene.Added[digits]->Faces[0].nT, 1023);
  for (int j = 0; j < Scene.nbAdded; ++j) EXPECT_EQ(Scene.Added[j]->NavLink, -1) << j;
  StartRecordingDraws();
  EditPasses();
  const Names drawn = Draws();
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "eff_sel_ts:added 2"), drawn.end());
}

TEST_F(EditPass, TheObjectUnderTheMouseIsSoughtOneFrameInFour) {
  for (int count = 0; count < 4; ++count) {
    SCOPED_TRACE(count);
    count_tempwo = count;
    TMPSELWO = 5;
    EditViewBookkeeping();
    EXPECT_EQ(TMPSELWO, count == 0 ? -1 : 5);
  }
}

TEST_F(EditPass, DrawFlagsByPlayKeysVisibilityAndImpostors) {
  const int plain = Place(false, {0, 0, 10});
  const int keyed = Place(false, {0, 0, 11});
  const int hidden = Place(false, {0, 0, 12});
  const int imp = Place(true, {0, 0, 10});
  Scene.World[keyed]->nKeys = 1;
  Scene.WorldVisible[hidden] = 0;
  Scene.Added[imp]->Impostor = 0;
  const struct {
    int play, impostorsOn;
    int plain, keyed, hidden, imp;
  } rows[] = {
      {0, 1, 1, 1, 1, 1},
      {0, 0, 1, 1, 1, 0},
      {1, 0, 1, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.play * 10 + r.impostorsOn);
    ANIM = r.play;
    Scene.ImpostorsOn = (unsigned char)r.impostorsOn;
    EditViewBookkeeping();
    ANIM = 0;
    EXPECT_EQ(Scene.World[plain]->Drawn, r.plain);
    EXPECT_EQ(Scene.World[keyed]->Drawn, r.keyed);
    EXPECT_EQ(Scene.World[hidden]->Drawn, r.hidden);
    EXPECT_EQ(Scene.Added[imp]->Drawn, r.imp);
  }
  Scene.World[keyed]->nKeys = 0;
}

TEST_F(EditPass, ObjectsAreDrawnFarthestFirst) {
  Place(false, {0, 0, 5});
  Place(false, {0, 0, 20});
  Place(false, {0, 0, 10});
  Place(true, {3, 0, 4});
  Place(true, {0, 30, 40});
  Scene.World[2]->Radius = NAN;  // counts as distance 0: the nearest
  EditPasses();
  EXPECT_EQ(Draws(), (Names{"world 1", "world 0", "world 2", "added 1", "added 0"}));
}

TEST_F(EditPass, InteriorAndExteriorFiltersAndKindThree) {
  Place(false, {0, 0, 13}, "plain", 1);
  Place(false, {0, 0, 12}, "exterior", 2);
  Place(false, {0, 0, 11}, "kind 3", 3);
  Place(false, {0, 0, 10}, "empty", 0);
  const struct {
    int filterVoid, filterFull;
    Names drawn;
  } rows[] = {
      {1, 1, {"world 0", "world 1", "world 3"}},
      {0, 1, {"world 1"}},
      {1, 0, {"world 0", "world 3"}},
      {0, 0, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.filterVoid * 10 + r.filterFull);
    FILTER_VOID = r.filterVoid;
    FILTER_FULL = r.filterFull;
    StartRecordingDraws();
    EditPasses();
    EXPECT_EQ(Draws(), r.drawn);
  }
}

// What the drawing loops leave out: a tree in skinning mode (only its skinned
// draw shows it), the object the sculpt tool draws, a hidden added object, a
// cleared draw flag.
TEST_F(EditPass, TheLoopsSkipWhatOthersDrawOrWhatIsHidden) {
  Place(false, {0, 0, 10});
  Place(true, {0, 0, 10});
  CTree tree;
  const struct {
    const char* name;
    void (*set)(CTree*);
    Names drawn;
  } rows[] = {
      {"nothing", [](CTree*) {}, {"world 0", "added 0"}},
      {"a tree not skinning", [](CTree* t) { Scene.WorldTrees[0] = t; }, {"world 0", "added 0"}},
      {"a skinning tree", [](CTree* t) { t->Applied = 1, Scene.WorldTrees[0] = t; }, {"skinning:world 0", "added 0"}},
      {"sculpting the current object", [](CTree*) { SCULPT_MANIA = 1, Scene.Focus = 0; }, {"added 0"}},
      {"sculpting another", [](CTree*) { SCULPT_MANIA = 1, Scene.Focus = 5; }, {"world 0", "added 0"}},
      {"added object hidden", [](CTree*) { Scene.AddedVisible[0] = 0; }, {"world 0"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    r.set(&tree);
    StartRecordingDraws();
    EditViewBookkeeping();
    DrawEditWorldObjects();
    DrawEditAddedObjects();
    EXPECT_EQ(Draws(), r.drawn);
    tree.Applied = 0;
    Scene.WorldTrees[0] = nullptr;
    Scene.WorldNodesCount[0] = 0;
    SCULPT_MANIA = 0;
    Scene.Focus = -1;
    Scene.AddedVisible[0] = 1;
  }
}

TEST_F(EditPass, TheCurrentObjectIsGlowedAndTintedAroundItsDrawing) {
  Place(false, {0, 0, 10});
  Place(false, {0, 0, 12});
  Scene.Focus = Scene.FocusOld = 0;
  EditPasses();
  EXPECT_EQ(Draws(), (Names{"world 1", "eff_sel_ts:world 0", "eff_dof:quad", "world 0", "eff_sel:world 0"}));
}

// The multiple selection's outline: one clear of SECONDARY8, the silhouettes of
// the selected objects, one composite; the objects then with their tints.
TEST_F(EditPass, TheOutlineIsClearedAndCompositedEvenWhilePlaying) {
  for (int family : {0, 1}) {
    for (int play : {0, 1}) {
      SCOPED_TRACE(family * 10 + play);
      EmptyEditorScene();
      Scene.Renderer = &Render;
      prevsceneadded = -1;
      const bool added = family == 1;
      Place(added, {0, 0, 10});
      Place(added, {0, 0, 12});
      const std::string t = added ? "added " : "world ";
      TOGGLE_ADDED = family;
      TOGGLE_SELECTION = 1;
      WorldObjectSelected[1] = 1;
      Scene.Focus = Scene.FocusOld = 0;
      StartRecordingDraws();
      ANIM = play;
      EditViewBookkeeping();
      if (added)
        DrawEditAddedObjects();
      else
        DrawEditWorldObjects();
      ANIM = 0;
      const Names want = play ? Names{"eff_dof2:quad", t + "1", t + "0"}
                              : Names{"eff_sel_ts:" + t + "1", "eff_sel_ts:" + t + "0", "eff_dof2:quad",
                                      t + "1", "eff_sel:" + t + "1", t + "0", "eff_sel:" + t + "0"};
      EXPECT_EQ(Draws(), want);
      EXPECT_EQ(Calls("MTLClearVideoAndZbuffer"), 1);
    }
  }
}

TEST_F(EditPass, SelectionColoursFollowTheIconFamily) {
  Place(false, {0, 0, 10});
  params_icons_family = 2;
  const float dt = LEVELEDIT_TIME_DT;
  LEVELEDIT_TIME_DT = 2;
  Ts = 1;
  SelectionEffectColours();
  EXPECT_FLOAT_EQ(Ts, 1.1f);
  const CVector4 tint = Held(eff_dof2, "TEINTE");
  EXPECT_FLOAT_EQ(tint.x, 0.8f);
  EXPECT_FLOAT_EQ(tint.y, 0.4f);
  EXPECT_FLOAT_EQ(tint.z, 0.8f);
  params_icons_family = 0;
  LEVELEDIT_TIME_DT = dt;
}

}  // namespace
