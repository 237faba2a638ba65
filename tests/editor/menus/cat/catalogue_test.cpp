// The panel list: the column's order with the panel scripts in their
// place, lookups by title and id, rows built from a table, the settings copied
// at start-up, the state mask by editing situation, and the built-in tables'
// counts and text ids once they are filled.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "column_fixture.h"
#include "editor/menus/paneltexts.h"
#include "editor/state/extra_cat.h"
#include "editor/state/extra_meta.h"
#include "editor/state/extra_viewport.h"
#include "scene/anim.h"
#include "script/registryvars.h"

namespace {

const char* const ORDER[] = {"Informations",
                             "Animation Script Options",
                             "Options Viewer",
                             "Create Objects",
                             "Modes",
                             "Object Functions",
                             "Mapper/Painting",
                             "Bones Edit",
                             "Bones and Props",
                             "Events/Animations/Attribs",
                             "Metaballs Generation",
                             "Render Parameters / Animations",
                             "Modes",  // the fixture's panel script
                             "Keyboard shortcuts",
                             "Contextual Informations"};

class PanelList : public ColumnTest {
 protected:
  void SetUp() override {
    ColumnTest::SetUp();
    snprintf(resourcedir, sizeof resourcedir, "%s", PANEL_RESOURCES);
  }
  void TearDown() override {
    resourcedir[0] = 0;
    ColumnTest::TearDown();
  }
  static std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    for (CElement<WPanel>* e = Panels.First; e; e = e->next) titles.push_back(e->data.title ? e->data.title : "");
    return titles;
  }
};

TEST_F(PanelList, FifteenPlacesWithThePanelScriptsBeforeTheShortcuts) {
  InitUserOptions();
  ASSERT_EQ(Titles(), std::vector<std::string>(std::begin(ORDER), std::end(ORDER)));
  int place = 0;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next, place++) {
    EXPECT_EQ(e->data.scriptPanel, place == 12 ? 1 : 0) << place;
    if (place == 12) continue;
    EXPECT_EQ(e->data.titleTexture, 2011) << place;
    EXPECT_EQ(e->data.bodyTexture, 2010) << place;
    EXPECT_EQ(e->data.render, &Render);
    EXPECT_EQ(e->data.panelFont, &font);
    EXPECT_EQ(e->data.altFont, &fontzg);
  }
}

TEST_F(PanelList, TheBuiltInModesIsFoundDespiteTheScriptOfThatTitle) {
  InitUserOptions();
  WPanel* modes = GetPanelByName("Modes");
  ASSERT_NE(modes, nullptr);
  EXPECT_EQ(modes->scriptPanel, 0);
  EXPECT_EQ(modes, &Panels.First->next->next->next->next->data);
  for (const char* missing : {"modes", "Modes ", "", "Panel"}) EXPECT_EQ(GetPanelByName(missing), nullptr) << missing;
  EXPECT_EQ(GetPanelByName(nullptr), nullptr);
}

TEST_F(PanelList, ASecondBuildKeepsThePanelsAndLoadsNoScriptAgain) {
  InitUserOptions();
  std::vector<WPanel*> first;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) first.push_back(&e->data);
  InitUserOptions();
  std::vector<WPanel*> second;
  for (CElement<WPanel>* e = Panels.First; e; e = e->next) second.push_back(&e->data);
  EXPECT_EQ(first, second);
  EXPECT_EQ(nPANELprog, 1);
  // A list emptied since (the program's end, a test) gets the column anew.
  FreeGenericPanels();
  Panels.Free();
  resourcedir[0] = 0;
  InitUserOptions();
  EXPECT_EQ(Panels.Count(), 14);
}

TEST_F(PanelList, StartUpClearsTheJointsSetsTheStatusLineAndBindsTheFonts) {
  aTree_elbow_L[0] = aTree_elbow_R[8191] = aTree_knee_L[17] = aTree_knee_R[4000] = 5;
  snprintf(str_comment_velmora, sizeof str_comment_velmora, "Loaded in 1.0000s");
  fontz.SetAlpha(0.25f);
  Scene.GlowLevel = 6;
  LEVEL_HIGHLIGHT = 5;
  InitUserOptions();
  EXPECT_EQ(aTree_elbow_L[0] + aTree_elbow_R[8191] + aTree_knee_L[17] + aTree_knee_R[4000], 0);
  EXPECT_STREQ(str_comment_velmora, "...");
  for (Fonte* f : {&font, &fontz, &fontzg, &Rfont, &Rfont2}) EXPECT_EQ(f->api, &Render);
  for (Fonte* f : {&font, &fontz, &fontzg}) EXPECT_EQ(f->glyphAlpha, 1);
  EXPECT_EQ(Scene.GlowLevel, 0);
  EXPECT_EQ(LEVEL_HIGHLIGHT, 0);
}

// The rows whose start value comes from the settings; rows a table does not
// hold yet are passed over.
TEST_F(PanelList, RowsStartFromTheCurrentSettings) {
  Render.focal = 768.9f;
  Anim.key = 2;
  Anim.prev = 1;
  Anim.speed = 40;
  Anim.nbFrames = 12;
  METABALLS_PERCENT = 11;
  METABALLS_POTENTIEL = 12;
  METABALLS_ITER = 13;
  Scene.NotBumpFromHeight = 1;
  Scene.TextureRawDataOption = 1;
  TOGGLE_INFOS_USER_FRIENDLY = 1;
  KEYFRAMER_KEYNUM = 7;
  InitUserOptions();
  struct Case {
    const char* panel;
    int id, value;
  } cases[] = {{"Render Parameters / Animations", 1, 768}, {"Render Parameters / Animations", 3, 2},
               {"Render Parameters / Animations", 4, 1},   {"Render Parameters / Animations", 8, 40},
               {"Render Parameters / Animations", 10, 12}, {"Render Parameters / Animations", 33, 0},
               {"Render Parameters / Animations", 34, 0},  {"Metaballs Generation", 6, 11},
               {"Metaballs Generation", 7, 12},            {"Metaballs Generation", 11, 13},
               {"Options Viewer", 15, 1},                  {"Options Viewer", 16, 1},
               {"Options Viewer", 30, 1},                  {"Modes", 2, 0},
               {"Bones Edit", 32, 7},                      {"Bones and Props", 32, 7}};
  int found = 0;
  for (const Case& c : cases) {
    const WItem* it = GetPanelItem(GetPanelByName(c.panel), c.id);
    if (!it) continue;
    found++;
    EXPECT_EQ(it->value, c.value) << c.panel << " " << c.id;
  }
  Anim.key = Anim.prev = Anim.speed = Anim.nbFrames = 0;
  METABALLS_ITER = 4;
  Scene.NotBumpFromHeight = Scene.TextureRawDataOption = 0;
  KEYFRAMER_KEYNUM = 0;
  EXPECT_GT(found, 0) << "no built-in table is filled";
}

TEST_F(PanelList, ViewDistancesThatAreNoNumberOrTooLargeStayInAnInt) {
  struct Case {
    float focal;
    int shown;
  } cases[] = {{NAN, 0}, {1e30f, 2147483647}, {-1e30f, -2147483647 - 1}, {99.99f, 99}};
  for (const Case& c : cases) {
    Render.focal = c.focal;
    InitUserOptions();
    const WItem* it = GetPanelItem(GetPanelByName("Render Parameters / Animations"), 1);
    ASSERT_NE(it, nullptr) << "the animation table is empty";
    EXPECT_EQ(it->value, c.shown) << c.focal;
  }
}

TEST_F(PanelList, ATableBecomesRowsWithTheirIdsIconsConditionsAndValues) {
  const PanelRow rows[] = {
      {PROP_CSTEXT, "Primitives", {nullptr, nullptr, nullptr}, PANEL_ANCHOR, 0, 0, 0, 0, 512},
      {PROP_3BUTTONS, "Cone;Prism;Arc", {"cone.png", "prism.png", "arc.png"}, 0x7, 0, 0, 0, 0, 2},
      {PROP_3BUTTONS_CHECK, "Interior;Exterior;In Selection", {"a.png", nullptr, nullptr}, PANEL_ALWAYS, 0, -10, -10,
       0, 1},
      {PROP_SLIDER, "NT", {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 3, 0, 448, 0, 5},
      {PROP_SEPARATOR | PANEL_ANCHOR, nullptr, {nullptr, nullptr, nullptr}, PANEL_ALWAYS, 0, 0, 0, 0, 20},
  };
  WPanel* p = newPanel();
  p->img(0, "left.png");  // pending names from before are not kept
  BuildPanel(p, PANEL_TABLE("Create Objects", rows));
  ASSERT_EQ(p->itemCount, 5);
  EXPECT_STREQ(p->title, "Create Objects");
  for (int i = 0; i < 5; i++) {
    const WItem& it = p->items[i];
    const PanelRow& r = rows[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(it.kind, r.kind);
    EXPECT_EQ(it.text, r.text);
    EXPECT_EQ(it.condition, r.condition);
    EXPECT_EQ(it.value, r.value);
    EXPECT_EQ(it.first, r.first);
    EXPECT_EQ(it.second, r.second);
    EXPECT_EQ(it.command, r.id);
    for (int k = 0; k < 3; k++) EXPECT_EQ(it.icons[k], r.icons[k]) << k;
    EXPECT_EQ(GetPanelItem(p, r.id), &p->items[i]);
  }
  EXPECT_EQ(GetPanelItem(p, 3), nullptr);
  EXPECT_EQ(GetPanelItem(nullptr, 2), nullptr);
  // A second build empties the panel first.
  BuildPanel(p, PANEL_TABLE("Create Objects", rows));
  EXPECT_EQ(p->itemCount, 5);
  BuildPanel(nullptr, PANEL_TABLE("Create Objects", rows));
}

TEST_F(PanelList, ATableLongerThanAPanelStopsAtItsCapacity) {
  static PanelRow rows[PANEL_MAX_ITEMS + 100];
  for (int i = 0; i < PANEL_MAX_ITEMS + 100; i++) rows[i] = Row(PROP_TEXT, "t", PANEL_ALWAYS, 512 + i);
  WPanel* p = newPanel();
  BuildPanel(p, PANEL_TABLE("Long", rows));
  EXPECT_EQ(p->itemCount, (int)PANEL_MAX_ITEMS);
  EXPECT_EQ(p->items[PANEL_MAX_ITEMS - 1].command, 512 + PANEL_MAX_ITEMS - 1);
  EXPECT_EQ(GetPanelItem(p, 512 + PANEL_MAX_ITEMS), nullptr);
  // No rows, or a negative count, add nothing.
  BuildPanel(p, PanelTable{"None", nullptr, 5});
  EXPECT_EQ(p->itemCount, 0);
  BuildPanel(p, PanelTable{"Negative", rows, -3});
  EXPECT_EQ(p->itemCount, 0);
}

// Masks by situation (bits by hand from the table of bits).
TEST_F(PanelList, TheStateMaskFollowsTheEditingSituation) {
  CTree* const tree = reinterpret_cast<CTree*>(&Scene);  // only tested against null
  struct Case {
    const char* name;
    int world, added, focus, previous, added_mode, calculated, with_tree, nodes;
    unsigned int mask;
  } cases[] = {
      {"nothing selected", 0, 0, 0, 0, 0, 0, 0, 0, 0x18001},
      {"index past the objects", 2, 0, 2, 0, 0, 0, 0, 0, 0x18001},
      {"calculated lighting", 2, 0, 0, 0, 0, 1, 0, 0, 0x18001},
      {"added object", 0, 1, 0, 0, 1, 0, 0, 0, 0x18014},
      {"added mode without one", 2, 0, 0, 0, 1, 0, 0, 0, 0x18001},
      {"world object", 1, 0, 0, 0, 0, 0, 0, 0, 0x18412},
      {"with bones", 1, 0, 0, 0, 0, 0, 1, 0, 0x18112},
      {"with temporary nodes", 1, 0, 0, 0, 0, 0, 0, 3, 0x18612},
      {"previous one different", 2, 0, 1, 0, 0, 0, 0, 0, 0x18432},
      {"previous one past the objects", 2, 0, 1, 5, 0, 0, 0, 0, 0x18412},
      {"previous one none", 2, 0, 1, -1, 0, 0, 0, 0, 0x18412},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < c.world; i++) Scene.World[i] = PlacedBox(CVector{0, 0, 5}, 1);
    for (int i = 0; i < c.added; i++) Scene.Added[i] = PlacedBox(CVector{0, 0, 5}, 1);
    Scene.nbWorld = c.world;
    Scene.nbAdded = c.added;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    TOGGLE_ADDED = c.added_mode;
    Scene.SuperRendu = c.calculated;
    Scene.WorldTrees[c.focus] = c.with_tree ? tree : nullptr;
    Scene.WorldNodesCount[c.focus] = (short)c.nodes;
    EXPECT_EQ(PanelStateMask(), c.mask);
    Scene.WorldTrees[c.focus] = nullptr;
    Scene.WorldNodesCount[c.focus] = 0;
    EmptyEditorScene();
    Scene.Renderer = &Render;
  }
  TOGGLE_ADDED = 0;
  Scene.SuperRendu = 0;
  Scene.Focus = Scene.FocusOld = 0;
}

TEST_F(PanelList, ModesAndSelectionsAddTheirBits) {
  Scene.World[0] = PlacedBox(CVector{0, 0, 5}, 1);
  Scene.nbWorld = 1;
  const unsigned int base = 0x18412;
  struct Case {
    const char* name;
    int* flag;
    int on;
    unsigned int added;
  } cases[] = {
      {"pose-added", &TOGGLE_POZADDED, 1, 0x20000},   {"lights", &Render.lightCount, 2, 0x1000},
      {"vertices", &NB_SELECTED_VERTICES, 4, 0x4000}, {"mapping edition", &MAPPEREDIT_MANIA, 1, 0x40},
      {"painting", &SPRAY_MANIA, 1, 0x80},
  };
  for (const Case& c : cases) {
    *c.flag = c.on;
    EXPECT_EQ(PanelStateMask(), base | c.added) << c.name;
    *c.flag = 0;
  }
  SPRAY_MANIA = TAG_BUMP_TEXTURE = 1;
  EXPECT_EQ(PanelStateMask(), base | 0x880) << "painting the bump map";
  SPRAY_MANIA = TAG_BUMP_TEXTURE = 0;
  Scene.World[0]->Faces[3].tag2 = 1;
  EXPECT_EQ(PanelStateMask(), base | 0x2000) << "a selected face";
  Scene.World[0]->Faces[3].tag2 = 0;
  // Playing or a running module leave the one bit; the animation paused is no play.
  ANIM = 1;
  TOGGLE_POZADDED = 1;
  EXPECT_EQ(PanelStateMask(), 0x10000u);
  ANIM = 0;
  TOGGLE_POZADDED = 0;
  SCENEMODULE = &Scene;
  EXPECT_EQ(PanelStateMask(), 0x10000u);
  SCENEMODULE = nullptr;
  ANIM = 2;
  EXPECT_EQ(PanelStateMask(), base & ~0x8000u);
  ANIM = 0;
}

// The built-in tables, once their owners fill them: each panel's row count,
// and the text rows whose id is below 512 (all others carry the toolkit's
// number plus 512).
TEST_F(PanelList, FilledTablesHaveTheirRowCountsAndTextIds) {
  struct Count {
    PanelTable (*table)();
    int rows;
  } counts[] = {{InformationsPanel, 30},        {AnimationScriptOptionsPanel, 8},  {OptionsViewerPanel, 24},
                {CreateObjectsPanel, 19},       {ModesPanel, 29},                  {ObjectFunctionsPanel, 28},
                {MapperPaintingPanel, 65},      {BonesEditPanel, 136},             {BonesAndPropsPanel, 67},
                {EventsAnimationsAttribsPanel, 16}, {MetaballsGenerationPanel, 14}, {RenderParametersPanel, 44},
                {KeyboardShortcutsPanel, 24},   {ContextualInformationsPanel, 1}};
  struct Low {
    const char* panel;
    int id;
  } lows[] = {{"Options Viewer", 6},   {"Options Viewer", 20},  {"Options Viewer", 22},  {"Mapper/Painting", 31},
              {"Mapper/Painting", 37}, {"Mapper/Painting", 39}, {"Mapper/Painting", 43}, {"Mapper/Painting", 49}};
  int filled = 0;
  for (const Count& c : counts) {
    const PanelTable t = c.table();
    if (t.count == 0) continue;
    filled++;
    EXPECT_EQ(t.count, c.rows) << t.title;
    for (int i = 0; i < t.count; i++) {
      const PanelRow& r = t.rows[i];
      const int kind = r.kind & ~PANEL_ANCHOR;
      if (kind != PROP_TEXT && kind != PROP_SEPARATOR && kind != PROP_CTEXT && kind != PROP_CSTEXT) continue;
      if (r.id >= 512) continue;
      bool listed = false;
      for (const Low& l : lows) listed = listed || (!strcmp(l.panel, t.title) && l.id == r.id);
      EXPECT_TRUE(listed) << t.title << " row " << i << " id " << r.id;
    }
  }
  // The two section separators keep their plain numbers.
  InitUserOptions();
  for (int id : {20, 22}) {
    if (const WItem* it = GetPanelItem(GetPanelByName("Options Viewer"), id)) {
      EXPECT_EQ(it->kind, 0x40002) << id;
    }
  }
  EXPECT_GT(filled, 0) << "no built-in table is filled";
}

}  // namespace
