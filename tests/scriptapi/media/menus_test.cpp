// Script menus: enabling by id, the submenus that would lead back refused,
// empty and outside slots, full menus, the fonts menu's ranges and flat list
// with its events over a folder of 16 or 17 names, the chosen font written
// within the variable, hiding, the context menu, freeing a parent that leaves
// its submenus; the family's play script in the three executors.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/variant.h"  // Required for: EDIT_HOOKS
#include "media_fixture.h"
#include "scriptapi/media/menus.h"
#include "scriptapi/media/windowing.h"  // Required for: script_contextmenu_drawn()
#include "temp_dir.h"

namespace {

using media::Args;

std::string fonts_folder;

void FontsFolder(char* out, int size) { snprintf(out, size_t(size), "%s", fonts_folder.c_str()); }

class Menus : public media::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    hooks_ = EDIT_HOOKS;
    EDIT_HOOKS.GetDirectoryFonts = FontsFolder;
  }
  void TearDown() override {
    EDIT_HOOKS = hooks_;
    fonts_folder.clear();
    ReadFontsFiles();
    MediaTest::TearDown();
  }
  // Font files named by names, plus a file that is no font.
  void Fonts(const std::vector<std::string>& names) {
    for (const std::string& n : names) WriteBytes(dir_.File(n), {});
    WriteBytes(dir_.File("notes.txt"), {});
    fonts_folder = dir_.path;
  }
  static std::vector<std::string> Seventeen() {
    return {"arial.ttf", "Zeta.ttf", "9lives.ttf", "Bold.ttf", "dune.ttf", "Hero.ttf", "mono.ttf", "Nine.ttf",
            "pica.ttf",  "Quad.ttf", "tiny.ttf",   "Ulm.ttf",  "vera.ttf", "wide.ttf", "Xeno.ttf", "yolk.ttf",
            "cx.ttf"};
  }
  static int Menu() { return script_newmenu(Args()); }
  static bwMenu* M(int slot) { return windowing_menus[slot]; }
  TempDir dir_;
  EditHooks hooks_;
};

TEST_F(Menus, EnablingIsById) {
  const int m = Menu();
  EXPECT_EQ(script_menu_append(Args().I(m).I(7).S("Seven").I(0)), 0);
  EXPECT_FALSE(M(m)->items[0].enabled);
  EXPECT_EQ(script_menu_append(Args().I(m).I(7).S("Again").I(1)), 0);
  EXPECT_TRUE(M(m)->items[0].enabled);
  EXPECT_TRUE(M(m)->items[1].enabled);
  EXPECT_EQ(script_menu_append(Args().I(m).I(8).S("Eight").I(2)), 0);  // only 1 enables
  EXPECT_FALSE(M(m)->items[2].enabled);
  EXPECT_STREQ(M(m)->items[1].text, "Again");
  EXPECT_EQ(M(m)->items[1].id, 7);
}

TEST_F(Menus, ASubmenuThatLeadsBackIsRefused) {
  const int a = Menu(), b = Menu(), c = Menu();
  const int bar = script_newmenubar(Args());
  EXPECT_EQ(script_menu_appendsubmenu(Args().I(a).I(b).S("b")), 0);
  EXPECT_EQ(script_menu_appendsubmenu(Args().I(b).I(c).S("c")), 0);
  const struct {
    int menu, sub;
    int want;
  } cases[] = {{a, a, -1}, {c, a, -1}, {b, a, -1}, {c, b, -1}, {a, c, 0}, {c, 5, 0}};
  for (const auto& t : cases)
    EXPECT_EQ(script_menu_appendsubmenu(Args().I(t.menu).I(t.sub).S("s")), t.want) << t.menu << " " << t.sub;
  EXPECT_EQ(M(a)->count, 2);
  EXPECT_EQ(M(c)->count, 1);
  EXPECT_EQ(M(c)->items[0].submenu, nullptr);  // an empty slot's submenu
  EXPECT_EQ(script_menubar_appendsubmenu(Args().I(bar).I(a).S("a")), 0);
  EXPECT_EQ(windowing_menubars[bar]->items[0].submenu, M(a));
  EXPECT_EQ(windowing_menubars[bar]->items[0].id, -1);
  EXPECT_EQ(Error(), "");
}

TEST_F(Menus, EmptySlotsAreSilentAndOutsideSlotsRefused) {
  using Fn = int (*)(Variable*);
  const struct {
    Fn fn;
    int slot;
    const char* message;
  } cases[] = {
      {script_menu_append, 3, ""},
      {script_menu_appendsubmenu, 3, ""},
      {script_menubar_append, 3, ""},
      {script_menubar_appendsubmenu, 3, ""},
      {script_hidemenu, 3, ""},
      {script_hidemenubar, 3, ""},
      {script_refreshcontextual, 3, ""},
      {script_menu_append, -1, "Overbounds (menuAppend in ) -1 of [0..512]"},
      {script_menubar_append, 512, "Overbounds (menuBarAppend in ) 512 of [0..512]"},
      {script_hidemenu, 600, "Overbounds (hideMenu in ) 600 of [0..512]"},
      {script_hidemenubar, -2, "Overbounds (hideMenuBar in ) -2 of [0..512]"},
      {script_refreshcontextual, 512, "Overbounds (refreshContextual in ) 512 of [0..512]"},
      {script_freemenu, 512, "Overbounds (freeMenu in ) 512 of [0..512]"},
      {script_menu_appendfonts, -1, "Overbounds (menuAppendFonts in ) -1 of [0..512]"},
  };
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(c.fn(Args().I(c.slot).I(0).S("x").I(1)), -1) << c.message;
    EXPECT_EQ(Error(), c.message);
  }
  EXPECT_EQ(CONTEXTUAL, -1);
  const int m = Menu();
  ClearError();
  EXPECT_EQ(script_menu_appendsubmenu(Args().I(m).I(512).S("x")), -1);
  EXPECT_EQ(Error(), "Overbounds (menuAppendSubMenu in ) 512 of [0..512]");
  EXPECT_EQ(M(m)->count, 0);
  EXPECT_EQ(script_freemenu(Args().I(m + 1)), 0);  // an empty slot frees nothing
}

TEST_F(Menus, AFullMenuTakesNothing) {
  const int m = Menu(), bar = script_newmenubar(Args());
  for (int i = 0; i < MENU_MAX_ITEMS; ++i) {
    ASSERT_EQ(script_menu_append(Args().I(m).I(i).S("e").I(1)), 0);
    ASSERT_EQ(script_menubar_append(Args().I(bar).I(i).S("e")), 0);
  }
  const struct {
    int (*fn)(Variable*);
    int slot;
    const char* message;
  } cases[] = {{script_menu_append, m, "Overbounds (menuAppend in ) 512 of [0..512]"},
               {script_menu_appendsubmenu, m, "Overbounds (menuAppendSubMenu in ) 512 of [0..512]"},
               {script_menubar_append, bar, "Overbounds (menuBarAppend in ) 512 of [0..512]"},
               {script_menubar_appendsubmenu, bar, "Overbounds (menuBarAppendSubMenu in ) 512 of [0..512]"},
               {script_menu_appendfonts, m, "Overbounds (menuAppendFonts in ) 512 of [0..512]"}};
  for (const auto& c : cases) {
    ClearError();
    EXPECT_EQ(c.fn(Args().I(c.slot).I(m).S("x").I(1)), -1);
    EXPECT_EQ(Error(), c.message);
  }
  EXPECT_EQ(M(m)->count, MENU_MAX_ITEMS);
  EXPECT_EQ(windowing_menus[m + 1], nullptr);
}

// The entries of the range menu whose caption is caption.
std::vector<std::string> RangeOf(const bwMenu* fonts, const std::string& caption) {
  std::vector<std::string> names;
  for (int i = 0; i < fonts->count; ++i)
    if (caption == fonts->items[i].text && fonts->items[i].submenu)
      for (int k = 0; k < fonts->items[i].submenu->count; ++k) names.push_back(fonts->items[i].submenu->items[k].text);
  return names;
}

TEST_F(Menus, SeventeenFontsGoIntoTheSixRanges) {
  Fonts(Seventeen());
  const int m = Menu();
  EXPECT_EQ(script_menu_appendfonts(Args().I(m).I(4).S("nosuch")), 17);
  ASSERT_EQ(M(m)->count, 1);
  EXPECT_STREQ(M(m)->items[0].text, "Fonts");
  EXPECT_EQ(M(m)->items[0].id, -1);
  const bwMenu* fonts = M(m)->items[0].submenu;
  ASSERT_EQ(fonts, M(m + 1));
  ASSERT_EQ(fonts->count, 6);
  const char* captions[6] = {"A to C          ", "D to G          ", "H to M          ",
                             "N to P          ", "Q to T          ", "U to Z          "};
  int listed = 0;
  for (int r = 0; r < 6; ++r) {
    EXPECT_STREQ(fonts->items[r].text, captions[r]);
    EXPECT_EQ(strlen(fonts->items[r].text), 16u);
    EXPECT_EQ(fonts->items[r].submenu, M(m + 2 + r));
    listed += fonts->items[r].submenu->count;
  }
  EXPECT_EQ(listed, 16);  // the 9-name goes nowhere
  const std::vector<std::string> ac = RangeOf(fonts, captions[0]), uz = RangeOf(fonts, captions[5]);
  EXPECT_NE(std::find(ac.begin(), ac.end(), "arial.ttf"), ac.end());
  EXPECT_NE(std::find(uz.begin(), uz.end(), "Zeta.ttf"), uz.end());
  EXPECT_EQ(ac.size(), 3u);
  EXPECT_EQ(uz.size(), 6u);
  // Each entry's id names its font.
  for (int r = 0; r < 6; ++r)
    for (int k = 0; k < fonts->items[r].submenu->count; ++k) {
      const Item& it = fonts->items[r].submenu->items[k];
      ASSERT_GE(it.id - 10000, 0);
      ASSERT_LT(it.id - 10000, nfontfiles);
      EXPECT_STREQ(fontfiles[it.id - 10000], it.text);
    }
  EXPECT_EQ(neventsmenusctxt, 0);  // an unknown function binds nothing
}

TEST_F(Menus, SixteenFontsMakeOneFlatList) {
  std::vector<std::string> names = Seventeen();
  names.pop_back();
  Fonts(names);
  const int m = Menu();
  EXPECT_EQ(script_menu_appendfonts(Args().I(m).I(4).S("f")), 16);
  const bwMenu* fonts = M(m)->items[0].submenu;
  ASSERT_EQ(fonts, M(m + 1));
  ASSERT_EQ(fonts->count, 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(fonts->items[i].id, 10000 + i);
    EXPECT_STREQ(fonts->items[i].text, fontfiles[i]);
  }
  EXPECT_EQ(windowing_menus[m + 2], nullptr);
}

TEST_F(Menus, AFontsMenuWithoutItsSlotsTakesNone) {
  Fonts(Seventeen());
  for (int i = 0; i < WINDOWING_SLOTS - 6; ++i) ASSERT_EQ(Menu(), i);
  EXPECT_EQ(script_menu_appendfonts(Args().I(0).I(0).S("f")), -1);
  EXPECT_EQ(Error(), "Overbounds (menuAppendFonts in ) 7 of [0..6]");
  for (int i = WINDOWING_SLOTS - 6; i < WINDOWING_SLOTS; ++i) EXPECT_EQ(windowing_menus[i], nullptr);
  EXPECT_EQ(M(0)->count, 0);
}

TEST_F(Menus, TheChosenFontIsWrittenWithinTheVariable) {
  Fonts(Seventeen());
  const int m = Menu();
  ASSERT_EQ(script_menu_appendfonts(Args().I(m).I(0).S("f")), 17);
  const struct {
    int id;
    bool path;
    int capacity;
    std::string want;
  } cases[] = {{9999, true, 256, "old"},
               {10017, true, 256, "old"},
               {10017, false, 256, "old"},
               {10003, false, 256, fontfiles[3]},
               {10003, false, 4, std::string(fontfiles[3]).substr(0, 3)},
               {10016, true, 1024, fonts_folder + "/" + fontfiles[16]},
               {10016, true, 8, (fonts_folder + "/").substr(0, 7)}};
  for (const auto& c : cases) {
    Args a;
    a.I(c.id).S("old", c.capacity);
    EXPECT_EQ((c.path ? script_fontmenus_handling : script_fontmenus_handlingname)(a), 0);
    EXPECT_EQ(a.Text(1), c.want) << c.id;
  }
}

TEST_F(Menus, HidingReturnsTheSlotAndTheContextMenuOpensAtThePointer) {
  const int m = Menu(), bar = script_newmenubar(Args());
  script_menu_append(Args().I(m).I(1).S("One").I(1));
  M(m)->shown = true;
  EXPECT_EQ(script_hidemenu(Args().I(m)), m);
  EXPECT_FALSE(M(m)->shown);
  EXPECT_EQ(script_hidemenubar(Args().I(bar)), bar);
  Bouton[0] = Bouton[1] = 1;
  EXPECT_EQ(script_contextmenu(Args()), 1);
  EXPECT_EQ(script_refreshcontextual(Args().I(m)), 0);
  EXPECT_EQ(CONTEXTUAL, m);
  EXPECT_TRUE(M(m)->shown);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(Bouton[1], 0);
  EXPECT_EQ(script_contextmenu(Args()), 0);
  windowing_menubars[bar]->shown = true;
  EXPECT_EQ(script_refreshwindowing(Args()), 0);
  EXPECT_FALSE(windowing_menubars[bar]->shown);
}

// A context menu whose slot is freed is closed: a menu made later in that slot
// does not open by itself; freeing another menu leaves it open.
TEST_F(Menus, AFreedContextMenuIsClosed) {
  const struct {
    const char* how;
    void (*free)(int slot);
  } cases[] = {{"freeMenu", [](int slot) { script_freemenu(Args().I(slot)); }},
               {"freeAllMenus", [](int) { script_freeallmenus(Args()); }},
               {"play stop and start", [](int) {
                  FREE_WINDOWING();
                  INIT_WINDOWING();
                }}};
  for (const auto& t : cases) {
    const int other = Menu(), m = Menu();
    ASSERT_EQ(script_refreshcontextual(Args().I(m)), 0);
    EXPECT_EQ(script_contextmenu_drawn(Args()), 1) << t.how;
    t.free(m);
    EXPECT_EQ(script_contextmenu_drawn(Args()), 0) << t.how;
    EXPECT_EQ(CONTEXTUAL, -1) << t.how;
    script_freeallmenus(Args());
    EXPECT_EQ(Menu(), other) << t.how;
    EXPECT_EQ(Menu(), m) << t.how;
    EXPECT_EQ(script_contextmenu_drawn(Args()), 0) << t.how;
    script_freeallmenus(Args());
  }
  const int a = Menu(), b = Menu();
  script_refreshcontextual(Args().I(b));
  EXPECT_EQ(script_freemenu(Args().I(a)), 0);
  EXPECT_EQ(CONTEXTUAL, b);
}

TEST_F(Menus, FreeingAParentLeavesItsSubmenusInTheirSlots) {
  const int parent = Menu(), sub = Menu();
  script_menu_appendsubmenu(Args().I(parent).I(sub).S("s"));
  EXPECT_EQ(script_freemenu(Args().I(parent)), 0);
  EXPECT_EQ(M(parent), nullptr);
  ASSERT_NE(M(sub), nullptr);
  // Freeing a submenu empties the entries that named it.
  const int other = Menu();
  script_menu_appendsubmenu(Args().I(other).I(sub).S("s"));
  EXPECT_EQ(script_freemenu(Args().I(sub)), 0);
  EXPECT_EQ(M(other)->items[0].submenu, nullptr);
  EXPECT_EQ(script_freeallmenus(Args()), 0);
  script_newmenubar(Args());
  EXPECT_EQ(script_freeallmenubars(Args()), 0);
  for (int i = 0; i < WINDOWING_SLOTS; ++i) ASSERT_TRUE(!windowing_menus[i] && !windowing_menubars[i]);
}

TEST_F(Menus, ThePlayScript) {
  Fonts(Seventeen());
  const auto build = [] {
    Reset();
    EDIT_HOOKS.GetDirectoryFonts = FontsFolder;
  };
  std::string differences;
  const play::Run run = play::RunAllModes(play::FixtureScript("scriptapi/media/menus.qes"), build, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_GT(nfontfiles, 0);
  const std::string first = std::string(fontfiles[0]).substr(0, 3);
  const std::vector<std::string> want = {"0", "1", "0", "0", "0", "-1", "-1", "0", "0", "0", "-1", "2", "17", "0",
                                         "",  "0", "",  "0", first, "0", "0", "0", "0", "0", "1", "0",
                                         "0", "0", "0", "0", "0", "0", "0", "-1"};
  EXPECT_EQ(play::EmittedTexts(run), want);
  ASSERT_FALSE(run.phases.empty());
  for (size_t k = 0; k + 1 < run.phases.size(); ++k) EXPECT_EQ(run.phases[k].error, "") << run.phases[k].name;
  EXPECT_EQ(run.phases.back().error, "Overbounds (menuAppend in CLOSE) 512 of [0..512]");
}

}  // namespace
