// The context menus of the view's modes, the strip and the text editors:
// sizes, the rows the situations call for, element items and queuing.
#include "editor/menus/contextmenus.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>

#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "menu_walk.h"
#include "platform/duzod/bridge.h"
#include "platform/kit/drive.h"
#include "platform/kit/layout.h"
#include "platform/kit/window.h"

namespace {

using Strings = std::vector<std::string>;

class ContextMenus : public ::testing::Test {
 protected:
  void TearDown() override {
    kit::CloseMenus();
    nNSSTRINGS = 0;
    for (auto& s : NSSTRINGS) s[0] = 0;
    do_ID = -1;
  }
};

// Sizes of whole trees (commands / headings / submenus), counted from the
// trees as listed; the strip's is stated with its menu.
TEST_F(ContextMenus, SizesByType) {
  const struct {
    int type;
    MenuSize size;
  } kSizes[] = {
      {178, {2, 2, 0}},     {547, {12, 6, 2}},  {551, {2, 1, 0}},    {326, {7, 3, 0}},
      {311, {27, 9, 2}},    {15750, {68, 16, 5}}, {59000, {1, 1, 0}},  {59001, {1, 1, 0}},
      {59003, {4, 2, 0}},   {59004, {4, 2, 0}}, {59002, {87, 21, 11}}, {59005, {82, 20, 11}},
      {59006, {6, 3, 0}},
  };
  for (const auto& s : kSizes) {
    const kit::Menu* menu = selectMenu(s.type);
    ASSERT_NE(menu, nullptr);
    EXPECT_STREQ(menu->title, "Contextual Menu");
    EXPECT_EQ(SizeOf(menu), s.size) << s.type;
  }
}

TEST_F(ContextMenus, TypesWithoutATreeGiveAnEmptyMenu) {
  for (long long type : {-1LL, 0LL, 666666LL, 59007LL, 1LL << 40, -(1LL << 40)}) {
    const kit::Menu* menu = selectMenu(type);
    ASSERT_NE(menu, nullptr) << type;
    EXPECT_EQ(menu->count, 0) << type;
    EXPECT_EQ(theMenu, menu);
  }
}

// Every item queues its number; headings are greyed and queue nothing.
TEST_F(ContextMenus, ItemsQueueTheirNumberAndHeadingsNothing) {
  kit::Menu* menu = selectMenu(551);
  EXPECT_EQ(Titles(menu), (Strings{"__Lights__________", "Delete", "Parameters"}));
  EXPECT_FALSE(kit::PickMenuItem(menu, 0));
  EXPECT_EQ(do_ID, -1);
  ASSERT_TRUE(kit::DriverPickMenuItem(menu, "Parameters"));
  EXPECT_EQ(do_ID, 0) << "\"Parameters\" queues command 0";
  ASSERT_TRUE(kit::DriverPickMenuItem(menu, "Delete"));
  EXPECT_EQ(do_ID, 40110);
}

TEST_F(ContextMenus, RenderingMenusShareTheirFirstEntries) {
  const Strings first = Titles(selectMenu(178));
  ASSERT_EQ(first.size(), 4u);
  const Strings added = Titles(selectMenu(547));
  ASSERT_GT(added.size(), 4u);
  EXPECT_EQ(Strings(added.begin(), added.begin() + 4), first);
  EXPECT_EQ(added[4], "__Setup___________________");
}

// "Elements" lists the first nNSSTRINGS names, at most 32, queuing 1500 + k.
TEST_F(ContextMenus, ElementItems) {
  for (int k = 0; k < MENU_ELEMENTS; k++) snprintf(NSSTRINGS[k], sizeof NSSTRINGS[k], "elem%d", k);
  const struct {
    int names, items;
  } kCases[] = {{0, 0}, {-3, 0}, {1, 1}, {3, 3}, {32, 32}, {40, 32}};
  for (const auto& c : kCases) {
    nNSSTRINGS = c.names;
    kit::Menu* elements = Path(selectMenu(311), {"Create", "Elements"});
    ASSERT_NE(elements, nullptr) << "attached even when empty";
    ASSERT_EQ(elements->count, c.items) << c.names;
    for (int k = 0; k < c.items; k++) {
      EXPECT_EQ(elements->items[k].tag, 1500 + k);
      EXPECT_EQ(elements->items[k].title, "elem" + std::to_string(k));
    }
  }
  nNSSTRINGS = 3;
  kit::Menu* elements = Path(selectMenu(311), {"Create", "Elements"});
  ASSERT_TRUE(kit::DriverPickMenuItem(elements, "elem2"));
  EXPECT_EQ(do_ID, 1502);
}

// Names of one character, and names that fill their 256 bytes unterminated.
TEST_F(ContextMenus, ElementNamesAtTheirLimits) {
  nNSSTRINGS = 2;
  strcpy(NSSTRINGS[0], "x");
  memset(NSSTRINGS[1], 'n', sizeof NSSTRINGS[1]);
  kit::Menu* elements = Path(selectMenu(311), {"Create", "Elements"});
  ASSERT_EQ(elements->count, 2);
  EXPECT_STREQ(elements->items[0].title, "x");
  EXPECT_EQ(strlen(elements->items[1].title), sizeof elements->items[1].title - 1) << "cut for display";
  EXPECT_EQ(elements->items[1].tag, 1501);
}

// A new menu replaces the one shown, which the compositor stops showing.
TEST_F(ContextMenus, ANewMenuReleasesTheShownOne) {
  kit::Menu* first = selectMenu(326);
  kit::PopUpMenu(first, 10, 200);
  ASSERT_EQ(kit::OpenMenu(), first);
  kit::Menu* second = selectMenu(178);
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  EXPECT_EQ(theMenu, second);
  EXPECT_EQ(Titles(second).size(), 4u);
}

TEST_F(ContextMenus, StripResizeSubmenus) {
  const kit::Menu* strip = selectMenu(15750);
  EXPECT_EQ(Titles(strip).front(), "Undo");
  EXPECT_EQ(Titles(strip)[1], "Duplicate");
  kit::Menu* texture = Sub(strip, "Resize", 0);
  kit::Menu* bump = Sub(strip, "Resize", 1);
  ASSERT_NE(texture, nullptr);
  ASSERT_NE(bump, nullptr);
  const Strings sizes{"Resize 8192px", "Resize 4096px", "Resize 3072px", "Resize 2048px",
                      "Resize 1536px", "Resize 1024px", "Resize 768px",  "Resize 512px",
                      "Resize 256px",  "Resize /2",     "Upscale 2x"};
  const Strings textureTitles = Titles(texture), bumpTitles = Titles(bump);
  EXPECT_EQ(textureTitles.front(), "__Resize Texture______");
  EXPECT_EQ(bumpTitles.front(), "__Resize Bump________");
  EXPECT_EQ(Strings(textureTitles.begin() + 1, textureTitles.end()), sizes);
  EXPECT_EQ(Strings(bumpTitles.begin() + 1, bumpTitles.end()), sizes);
  EXPECT_EQ(texture->ItemWithTitle("Resize 4096px")->tag, 15789);
  EXPECT_EQ(bump->ItemWithTitle("Resize 4096px")->tag, 15790);
  int functions = 0;
  for (const std::string& t : Titles(strip)) functions += t == "__Functions__________________";
  EXPECT_EQ(functions, 3);
}

// The text editors' menus by state, and the two editors' own Cut/Copy/Paste.
TEST_F(ContextMenus, TextEditorMenus) {
  const struct {
    int type;
    Strings titles;
  } kTops[] = {
      {59000, {"__Special______________", "Go to Definition"}},
      {59003, {"__Edit_________________", "Cut", "Copy", "Paste", "__Special______________", "Go to Definition"}},
      {59001, {"__Special_________", "Open File..."}},
      {59004, {"__Edit____________", "Cut", "Copy", "Paste", "__Special_________", "Open File..."}},
      {59006,
       {"__Edit______________", "Cut", "Copy", "Paste", "__Shader___________", "Compile", "__File______________",
        "Load Shader", "Save Shader"}},
  };
  for (const auto& t : kTops) EXPECT_EQ(Titles(selectMenu(t.type)), t.titles) << t.type;
  EXPECT_EQ(Numbers(selectMenu(59003)), (std::vector<int>{58002, 58003, 58004, 58000}));
  EXPECT_EQ(Numbers(selectMenu(59006)), (std::vector<int>{15854, 15855, 15856, 15852, 15857, 15853}));
}

// With no text selected: Paste alone, no "__Stuffs" in "Special Effects", and
// "Selected Coordinate" for 15704.
TEST_F(ContextMenus, NothingSelectedInTheScriptEditor) {
  const kit::Menu* full = selectMenu(59002);
  const Strings fullTop = Titles(full);
  const Strings fullEffects = Titles(Sub(full, "Special Effects"));
  const Strings fullValues = Titles(Sub(full, "Values"));
  const kit::Menu* bare = selectMenu(59005);
  const Strings top = Titles(bare);
  EXPECT_EQ(Strings(top.begin(), top.begin() + 2), (Strings{"__Special_______", "Paste"}));
  EXPECT_EQ(bare->items[1].tag, 58004);
  EXPECT_EQ(Strings(top.begin() + 2, top.end()), Strings(fullTop.begin() + 4, fullTop.end()));
  EXPECT_EQ(Strings(fullTop.begin(), fullTop.begin() + 4), (Strings{"__Edit__________", "Cut", "Copy", "Paste"}));
  EXPECT_EQ(Titles(Sub(bare, "Special Effects")),
            (Strings{"__FX____________________", "Bloody", "WaterFalls", "Plasma", "Fired", "Foggy",
                     "__Videos________________", "Load/Play .MOVIE", "Load/Play .GIF"}));
  EXPECT_EQ(fullEffects.size(), 13u);
  EXPECT_EQ(fullEffects[9], "__Stuffs________________________");
  EXPECT_EQ(Titles(Sub(bare, "Values"))[3], "Selected Coordinate");
  EXPECT_EQ(Sub(bare, "Values")->items[3].tag, 15704);
  EXPECT_EQ(fullValues[3], "Selected Coordinates");
}

}  // namespace
