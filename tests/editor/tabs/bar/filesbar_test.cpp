// The tab bar on the recording back end: which clicks switch, open or close a
// tab (and which are ignored), the renderer's main containers after tab 0
// closes, lent tabs given back after play, the exact file look-up, the path
// shortening on the view font's widths, and the bar's slide while playing.
#include <stdio.h>
#include <string.h>

#include <string>

#include "../tabs_fixture.h"
#include "editor/state/folders.h"
#include "editor/state/interface.h"
#include "editor/tabs/filesbar.h"
#include "editor/tabs/scriptanim.h"
#include "editor/text/editinput.h"
#include "editor/text/variant.h"
#include "editor/toolkit/fonte.h"
#include "foundation/globals.h"
#include "render/texture.h"
#include "scene/secondaryscene.h"

namespace tabs_test {
namespace {

// A view 627 pixels wide with the bar 24 high: tabs of (627 - 24 - 3) / n,
// 200 pixels each with three tabs, 150 with four; "+" after the last.
constexpr int kView = 627, kBar = 24;

class FilesBarTest : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    keptWidth = RENDERX;
    RENDERX = kView;
    FONT_SCALING_TEMP = 1;
    Render.displayScale = 1;
    FORCE_DRAW_RIGHT_WINDOW = 0;
    params_icons_family = 0;
    DEFERRED_PROCESSING = 0;
    MAINSEL = 0;
    QEL_FILENAME[0] = 0;
    mainTextures = Render.ownTextures;
    mainLightmaps = Render.ownLightmaps;
    Open(1);
  }
  void TearDown() override {
    Drop();
    Bouton[0] = 0;
    ANIM = 0;
    DEFERRED_PROCESSING = 0;
    MAINSEL = 0;
    SIZE_FILEBAR_H_TMP = SIZE_FILEBAR_H_BASE = SIZE_FILEBAR_H_TMP_ACTIVE = 0;
    RENDERX = keptWidth;
    QEL_FILENAME[0] = 0;
    for (SecondaryScene*& s : SCENES) {
      delete s;
      s = nullptr;
    }
    TabsTest::TearDown();
  }

  // n open tabs, tab 0 current; each tab's file "/scenes/tN.qel". Tab 0
  // draws with the renderer's main containers, the others with their own.
  void Open(int n) {
    Drop();
    InitSceneOnglet(0);
    SaveSceneOnglet(0);
    for (int i = 1; i < n; ++i) InitSceneOnglet(i);
    for (int i = 0; i < n; ++i)
      snprintf(SCN_ONGLETS[i]->QEL_FILENAME, sizeof SCN_ONGLETS[i]->QEL_FILENAME, "/scenes/t%d.qel", i);
    NUMBER_OF_FILESBAR = n;
    NUM_SCN_ONGLETS = NUM_SCN_ONGLETS_ACTIVE = 0;
    snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/scenes/t0.qel");
    SIZE_FILEBAR_H_TMP = SIZE_FILEBAR_H_TMP_ACTIVE = kBar;  // as the drawing leaves them when not playing
  }
  // Back on tab 0, every other tab freed as a close frees it, then tab 0's
  // record; the globals are tab 0's, which the fixture empties.
  void Drop() {
    if (NUM_SCN_ONGLETS != 0 && SCN_ONGLETS[0] && SCN_ONGLETS[NUM_SCN_ONGLETS]) {
      SaveSceneOnglet(NUM_SCN_ONGLETS);
      NUM_SCN_ONGLETS = 0;
      LoadSceneOnglet(0, 1);
    }
    for (int k = 0; k < SCN_ONGLETS_SLOTS; ++k) {
      if (!SCN_ONGLETS[k] || k == NUM_SCN_ONGLETS) continue;
      FreeSO(SCN_ONGLETS[k], k != 0);
      delete SCN_ONGLETS[k];
      SCN_ONGLETS[k] = nullptr;
    }
    delete SCN_ONGLETS[NUM_SCN_ONGLETS];
    SCN_ONGLETS[NUM_SCN_ONGLETS] = nullptr;
    ActualScene = &Scene;
    NUMBER_OF_FILESBAR = 1;
    NUM_SCN_ONGLETS = NUM_SCN_ONGLETS_ACTIVE = 0;
  }
  // One mouse pass with the pointer at (x, y) and the left button as given.
  static bool Press(int x, int y, int button = 1) {
    xMouse = x, yMouse = y, Bouton[0] = button;
    const bool consumed = FilesBar();
    Bouton[0] = 0;
    return consumed;
  }

  int keptWidth = 0;
  CTextureAPIContainer* mainTextures = nullptr;
  CTextureAPIContainer* mainLightmaps = nullptr;
};

TEST_F(FilesBarTest, TheBarHeightFollowsTheFontScalingAndTheInterfaceScale) {
  const struct {
    float fontScaling, interfaceScale;
    int height;
  } cases[] = {{1, 1, 24}, {2, 1, 32}, {1, 2, 36}, {2, 2, 48}, {0.5f, 1, 19}};
  for (const auto& c : cases) {
    FONT_SCALING_TEMP = c.fontScaling;
    Render.displayScale = c.interfaceScale;
    EXPECT_EQ(FilesBarHeight(), c.height) << c.fontScaling << " " << c.interfaceScale;
  }
  FONT_SCALING_TEMP = 1;
  Render.displayScale = 1;
  Press(900, 900, 0);
  EXPECT_EQ(SIZE_FILEBAR_H, kBar);
}

TEST_F(FilesBarTest, ClicksSwitchOpenOrAreIgnored) {
  const struct {
    const char* what;
    int tabs, x, y, button, anim, deferred, mainsel;
    bool consumed;
    int current, tabsAfter;
  } cases[] = {
      {"another tab switches", 3, 300, 10, 1, 0, 0, 0, true, 1, 3},
      {"the last tab switches", 3, 599, 23, 1, 0, 0, 0, true, 2, 3},
      {"the current tab is taken and nothing changes", 3, 100, 10, 1, 0, 0, 0, true, 0, 3},
      {"a tab boundary belongs to no tab", 3, 200, 10, 1, 0, 0, 0, false, 0, 3},
      {"below the bar", 3, 300, kBar, 1, 0, 0, 0, false, 0, 3},
      {"no button", 3, 300, 10, 0, 0, 0, 0, false, 0, 3},
      {"while playing", 3, 300, 10, 1, 1, 0, 0, false, 0, 3},
      {"while textures load", 3, 300, 10, 1, 0, 1, 0, false, 0, 3},
      {"plus opens a fourth tab", 3, 612, 10, 1, 0, 0, 0, true, 3, 4},
      {"plus's left edge", 3, 600, 10, 1, 0, 0, 0, false, 0, 3},
      {"plus during a selection drag", 3, 612, 10, 1, 0, 0, 1, false, 0, 3},
      {"plus while playing", 3, 612, 10, 1, 1, 0, 0, false, 0, 3},
      {"plus with four tabs open", 4, 612, 10, 1, 0, 0, 0, false, 0, 4},
      {"the close box of one tab", 1, 10, 10, 1, 0, 0, 0, true, 0, 1},
      {"another tab's close box switches to it", 3, 210, 10, 1, 0, 0, 0, true, 1, 3},
  };
  for (const auto& c : cases) {
    Open(c.tabs);
    ANIM = c.anim;
    DEFERRED_PROCESSING = c.deferred;
    MAINSEL = (unsigned char)c.mainsel;
    SceneOnglet* before[SCN_ONGLETS_SLOTS];
    memcpy(before, SCN_ONGLETS, sizeof before);
    EXPECT_EQ(Press(c.x, c.y, c.button), c.consumed) << c.what;
    ANIM = 0;
    DEFERRED_PROCESSING = 0;
    MAINSEL = 0;
    EXPECT_EQ(NUM_SCN_ONGLETS, c.current) << c.what;
    EXPECT_EQ(NUM_SCN_ONGLETS_ACTIVE, c.current) << c.what;
    EXPECT_EQ(NUMBER_OF_FILESBAR, c.tabsAfter) << c.what;
    for (int i = 0; i < c.tabs; ++i) EXPECT_EQ(SCN_ONGLETS[i], before[i]) << c.what << " " << i;
    for (int i = 0; i < c.tabsAfter; ++i) EXPECT_NE(SCN_ONGLETS[i], nullptr) << c.what << " " << i;
    for (int i = c.tabsAfter; i < SCN_ONGLETS_SLOTS; ++i) EXPECT_EQ(SCN_ONGLETS[i], nullptr) << c.what << " " << i;
  }
}

TEST_F(FilesBarTest, ClosingTheLastOfThreeMakesTab1Current) {
  Open(3);
  SceneOnglet* kept[2] = {SCN_ONGLETS[0], SCN_ONGLETS[1]};
  ASSERT_TRUE(Press(410, 10));  // tab 2 becomes current
  ASSERT_EQ(NUM_SCN_ONGLETS, 2);
  EXPECT_TRUE(Press(410, 10));  // its close box
  EXPECT_EQ(NUMBER_OF_FILESBAR, 2);
  EXPECT_EQ(NUM_SCN_ONGLETS, 1);
  EXPECT_EQ(SCN_ONGLETS[0], kept[0]);
  EXPECT_EQ(SCN_ONGLETS[1], kept[1]);
  EXPECT_EQ(SCN_ONGLETS[2], nullptr);
  EXPECT_EQ(SCN_ONGLETS[0]->textures, mainTextures);
}

TEST_F(FilesBarTest, ClosingTab0OfThreeGivesTheOldTab1TheMainContainers) {
  Open(3);
  SceneOnglet* second = SCN_ONGLETS[1];
  SceneOnglet* third = SCN_ONGLETS[2];
  // Tab 1 draws with containers of its own.
  ASSERT_NE(second->textures, mainTextures);
  CTextureAPIContainer* ownLightmaps = second->lightmaps;
  EXPECT_TRUE(Press(10, 10));
  EXPECT_EQ(NUMBER_OF_FILESBAR, 2);
  EXPECT_EQ(NUM_SCN_ONGLETS, 0);
  EXPECT_EQ(SCN_ONGLETS[0], second);
  EXPECT_EQ(SCN_ONGLETS[1], third);
  EXPECT_EQ(SCN_ONGLETS[2], nullptr);
  EXPECT_EQ(Render.ownTextures, mainTextures);  // the main texture container lives on
  EXPECT_EQ(second->textures, Render.ownTextures);
  EXPECT_EQ(second->lightmaps, Render.ownLightmaps);
  EXPECT_EQ(Render.ownLightmaps, ownLightmaps);  // the tab's light maps are the main ones now
  Render.SetTextureContainer(Render.ownTextures);
  Render.SetLightmapContainer(Render.ownLightmaps);
}

TEST_F(FilesBarTest, LentTabsAreGivenBackAtTheFirstPassAfterPlay) {
  Open(2);
  SceneOnglet* cur = SCN_ONGLETS[0];
  SceneOnglet* lent = SCN_ONGLETS[1];
  CObject3D* added = MakeCube("BOX", 1);
  CObject3D* world = MakeCube("FLOOR", 1);
  lent->scene.Added[0] = added;
  lent->scene.World[0] = world;
  lent->scene.nbAdded = lent->scene.nbWorld = 1;
  lent->savedAddedCoo[0].Init(1, 2, 3);
  lent->savedAddedRot[0].Init(0, 90, 0);
  lent->savedWorldCoo[0].Init(-4, 0, 0);
  lent->savedWorldRot[0].Init(0, 0, 0);
  added->Coo.Init(9, 9, 9);
  added->Rot.Init(10, 20, 30);
  world->Coo.Init(7, 7, 7);
  lent->scene.AddedVisible[0] = lent->scene.WorldVisible[0] = 0;
  lent->scene.AddedOnlyShadows[0] = 1;
  const int slot = 77;
  SCENES[slot] = new SecondaryScene;
  SCENES[slot]->index = slot;
  SCENES[slot]->scene = &lent->scene;
  SCENES[slot]->lentByTab = 1;
  cur->nLinks = 1;
  cur->links[0][0] = 1;
  cur->links[0][1] = slot;
  EXPECT_TRUE(isUsedAsSecondaryForAnim(1));
  EXPECT_FALSE(isUsedAsSecondaryForAnim(0));

  ANIM = 1;
  Press(900, 900, 0);
  EXPECT_EQ(cur->nLinks, 1);  // still playing: still lent
  EXPECT_NE(SCENES[slot], nullptr);
  EXPECT_FLOAT_EQ(added->Coo.x, 9);

  ANIM = 0;
  Press(900, 900, 0);
  EXPECT_EQ(cur->nLinks, 0);
  EXPECT_EQ(SCENES[slot], nullptr);
  EXPECT_FALSE(isUsedAsSecondaryForAnim(1));
  EXPECT_FLOAT_EQ(added->Coo.x, 1);
  EXPECT_FLOAT_EQ(added->Coo.z, 3);
  EXPECT_FLOAT_EQ(added->Rot.y, 90);
  EXPECT_FLOAT_EQ(world->Coo.x, -4);
  EXPECT_FLOAT_EQ(world->Coo.y, 0);
  // The added object's matrix: a quarter turn about y, then the position.
  EXPECT_NEAR(added->M.m[12], 1, 1e-5f);
  EXPECT_NEAR(added->M.m[13], 2, 1e-5f);
  EXPECT_NEAR(added->M.m[14], 3, 1e-5f);
  EXPECT_NEAR(added->M.m[0], 0, 1e-5f);
  EXPECT_NEAR(added->M.m[5], 1, 1e-5f);
  EXPECT_EQ(lent->scene.AddedVisible[0], 1);
  EXPECT_EQ(lent->scene.WorldVisible[0], 1);
  EXPECT_EQ(lent->scene.AddedOnlyShadows[0], 0);
}

TEST_F(FilesBarTest, ClosingALentTabDeletesWhatTheBorrowerKeptOfIt) {
  Open(2);
  SceneOnglet* borrower = SCN_ONGLETS[0];
  ASSERT_TRUE(Press(450, 10));  // tab 1 current
  const int slot = 9;
  SecondaryScene* s = new SecondaryScene;
  s->index = slot;
  s->scene = &SCN_ONGLETS[1]->scene;
  s->lentByTab = 1;
  borrower->SCENES[slot] = s;
  borrower->nLinks = 1;
  borrower->links[0][0] = 1;
  borrower->links[0][1] = slot;
  EXPECT_TRUE(Press(310, 10));  // tab 1's close box
  EXPECT_EQ(NUMBER_OF_FILESBAR, 1);
  EXPECT_EQ(NUM_SCN_ONGLETS, 0);
  EXPECT_EQ(SCN_ONGLETS[0], borrower);
  EXPECT_EQ(borrower->SCENES[slot], nullptr);
  EXPECT_EQ(borrower->nLinks, 0);
}

TEST_F(FilesBarTest, TheOtherPlayingTabsAdvanceWhileTheCurrentOnePlays) {
  Open(3);
  // Tab 1 was left playing; tab 2 was not.
  SaveSceneOnglet(0);
  NUM_SCN_ONGLETS = 1;
  LoadSceneOnglet(1, 1);
  ANIM = 1;
  SaveSceneOnglet(1);
  NUM_SCN_ONGLETS = 0;
  LoadSceneOnglet(0, 1);
  ASSERT_EQ(ANIM, 0);
  const struct {
    const char* what;
    int playing, links;
    long ran;
  } cases[] = {
      {"the current tab stopped", 0, 0, 0},
      {"the current tab plays", 1, 0, 1},
      {"the current tab plays with a borrowed tab", 1, 1, 0},
  };
  for (const auto& c : cases) {
    ANIM = c.playing;
    SCN_ONGLETS[0]->nLinks = c.links;
    EXPECT_EQ(RunAllOtherFilesInBar(), c.ran) << c.what;
    EXPECT_EQ(NUM_SCN_ONGLETS, 0) << c.what;
    EXPECT_EQ(NUM_SCN_ONGLETS_ACTIVE, 0) << c.what;
    EXPECT_EQ(ANIM, c.playing) << c.what;  // the current tab's state is back
    EXPECT_STREQ(QEL_FILENAME, "/scenes/t0.qel") << c.what;
    EXPECT_EQ(Render.drawOn, 1) << c.what;
  }
  SCN_ONGLETS[0]->nLinks = 0;
  ANIM = 0;
}

TEST_F(FilesBarTest, OpenScenesAreFoundByTheirExactPath) {
  Open(3);
  snprintf(SCN_ONGLETS[2]->QEL_FILENAME, sizeof SCN_ONGLETS[2]->QEL_FILENAME, "C:\\scenes\\win.qel");
  const struct {
    const char* path;
    int tab;
  } cases[] = {
      {"/scenes/t0.qel", 0},       {"/scenes/t1.qel", 1},  {"C:\\scenes\\win.qel", 2},
      {"C:/scenes/win.qel", -1},   {"\\scenes\\t1.qel", -1}, {"/scenes/T1.qel", -1},
      {"/scenes/t1.qel ", -1},     {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(getNumSceneInEditor(c.path), c.tab) << c.path;
  EXPECT_EQ(getNumSceneInEditor(nullptr), -1);
  // The current tab is read from the live file name.
  snprintf(QEL_FILENAME, sizeof QEL_FILENAME, "/scenes/renamed.qel");
  EXPECT_EQ(getNumSceneInEditor("/scenes/renamed.qel"), 0);
}

void ResourceFonts(char* out, int size) { snprintf(out, (size_t)size, "%s/Fonts", VELMORA_RESOURCES); }

// The interface fonts as the editor builds them from the fonts folder; the
// bar writes with the white one.
class ShortNames : public FilesBarTest {
 protected:
  void SetUp() override {
    FilesBarTest::SetUp();
    EditHooks hooks = {};
    hooks.GetDirectoryFonts = ResourceFonts;
    InstallEditHooks(&hooks);
    for (Fonte* f : {&font, &fontz, &fontzg}) f->SetAPI(&Render);
    ASSERT_EQ(InitFonts(), 1);
    InstallEditHooks(nullptr);
  }
  void TearDown() override {
    KillFonts();
    for (Fonte* f : {&font, &fontz, &fontzg}) f->SetAPI(nullptr);
    FilesBarTest::TearDown();
  }
  static float Width(const char* text) { return fontz.LenStrings(text, 0.5f); }
};

TEST_F(ShortNames, APathTooWideKeepsItsFirstComponentAndTheShortestTailThatFits) {
  const char* deep = "/home/ann/games/levels/forest.qel";
  const char* relative = "work\\maps\\old\\castle.qel";
  const char* flat = "averyveryverylongscenename.qel";
  // The widths are those of texts of the font; a text fits when it is narrower.
  const struct {
    const char* path;
    const char* widthOf;  // the limit is this text's width plus delta
    float delta;
    const char* shown;
  } cases[] = {
      {deep, deep, 0.01f, deep},
      {deep, "/.../ann/games/levels/forest.qel", 0.01f, "/.../ann/games/levels/forest.qel"},
      {deep, "/.../ann/games/levels/forest.qel", 0, "/.../games/levels/forest.qel"},
      {deep, "/.../levels/forest.qel", 0.01f, "/.../levels/forest.qel"},
      {deep, "/.../forest.qel", 0.01f, "/.../forest.qel"},
      {deep, "/.../forest.qel", 0, ".../forest.qel"},
      {deep, "...qel", 0.01f, "...qel"},
      {deep, "...l", 0.01f, "...l"},
      {deep, "...l", 0, "..."},
      {relative, "work\\...\\old\\castle.qel", 0.01f, "work\\...\\old\\castle.qel"},
      {relative, "work\\...\\castle.qel", 0.01f, "work\\...\\castle.qel"},
      {flat, "...longscenename.qel", 0.01f, "...longscenename.qel"},
      {"", "", 0, ""},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    char* shown = tempStringFromChar(&path[0], Width(c.widthOf) + c.delta, &fontz, 0.5f);
    EXPECT_STREQ(shown, c.shown) << c.path << " / " << c.widthOf << " + " << c.delta;
  }
  // A name that fits is returned as it is, not copied.
  char fits[] = "/a.qel";
  EXPECT_EQ(tempStringFromChar(fits, 1000, &fontz, 0.5f), fits);
}

TEST_F(FilesBarTest, WhilePlayingTheBarSlidesInUnderThePointerAndOut) {
  ASSERT_TRUE(Render.BEGIN());
  Render.SetViewport(0, 0, 640, 480);
  const float quadOrigin = Render.quadDecal[1], lineOrigin = Render.lineDecal[1];
  ANIM = 1;
  DrawAlpha = 0;
  const struct {
    int mouseY;
    float alpha;
    int offset, active;
  } steps[] = {
      // Above max(4, alpha x 24) the bar comes in by 0.1 a frame; from there
      // down it goes by 0.05 a frame.
      {2, 0.1f, -21, 2},   {3, 0.2f, -19, 4},   {4, 0.15f, -20, 3},
      {3, 0.25f, -18, 6},  {6, 0.2f, -19, 4},   {200, 0.15f, -20, 3},
  };
  for (const auto& s : steps) {
    yMouse = s.mouseY;
    xMouse = 300;
    FilesBarDraw(0);
    EXPECT_NEAR(DrawAlpha, s.alpha, 1e-5f) << s.mouseY;
    EXPECT_EQ(SIZE_FILEBAR_H_TMP, s.offset) << s.mouseY;
    EXPECT_EQ(SIZE_FILEBAR_H_TMP_ACTIVE, s.active) << s.mouseY;
    EXPECT_EQ(SIZE_FILEBAR_H_BASE, kBar);
    EXPECT_FLOAT_EQ(Render.quadDecal[1], quadOrigin);  // the origin is put back after drawing
    EXPECT_FLOAT_EQ(Render.lineDecal[1], lineOrigin);
  }
  DrawAlpha = 0.02f;
  yMouse = 200;
  FilesBarDraw(0);
  EXPECT_EQ(DrawAlpha, 0);
  ANIM = 0;
  FilesBarDraw(0);
  EXPECT_EQ(SIZE_FILEBAR_H_TMP, kBar);
  EXPECT_EQ(SIZE_FILEBAR_H_TMP_ACTIVE, kBar);
  EXPECT_EQ(SIZE_FILEBAR_H_BASE, 0);
  Render.Flush();
  Render.END();
}

}  // namespace
}  // namespace tabs_test
