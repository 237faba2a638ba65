// Row tables built into kit menus: nesting, headings, queuing and bad tables.
#include "editor/menus/menutable.h"

#include <gtest/gtest.h>

#include "editor/state/queues.h"
#include "platform/kit/controls.h"
#include "platform/kit/window.h"

namespace {

const MenuRow ROWS[] = {
    {MENU_HEADING, "__Files___", 0},
    {MENU_COMMAND, "Load", 40003},
    {MENU_OPEN, "Export", 0},
    {MENU_HEADING, "__Format__", 0},
    {MENU_COMMAND, ".OBJ Export", 524},
    {MENU_CLOSE, nullptr, 0},
    {MENU_SPECIAL, "Quit", 7},
    {MENU_COMMAND, "Save", 40004},
};

TEST(MenuTable, NestsHeadingsCommandsAndSpecials) {
  MenuTree tree;
  int specials = 0;
  kit::Menu* root = BuildMenuRows(tree, "Files", ROWS, sizeof ROWS / sizeof *ROWS,
                                  [&](MenuTree&, kit::Menu* m, const MenuRow& row) {
                                    specials += row.number;
                                    AddMenuHeading(m, row.title);
                                  });
  ASSERT_EQ(root, tree.root);
  EXPECT_STREQ(root->title, "Files");
  ASSERT_EQ(root->count, 5);
  EXPECT_FALSE(root->items[0].Enabled());  // headings are greyed
  EXPECT_EQ(root->items[1].tag, 40003);
  ASSERT_NE(root->items[2].submenu, nullptr);
  EXPECT_STREQ(root->items[2].submenu->title, "Export");
  EXPECT_EQ(root->items[2].submenu->count, 2);
  EXPECT_EQ(root->items[2].submenu->items[1].tag, 524);
  EXPECT_STREQ(root->items[4].title, "Save");  // after the submenu closed
  EXPECT_EQ(specials, 7);
  EXPECT_EQ(tree.MenuCount(), 2);

  do_ID = -1;
  EXPECT_TRUE(kit::PickMenuItem(root->items[2].submenu, 1));
  EXPECT_EQ(do_ID, 524);
  EXPECT_FALSE(kit::PickMenuItem(root, 0));  // a heading cannot be chosen
  EXPECT_EQ(do_ID, 524);
  do_ID = -1;
}

TEST(MenuTable, StrayClosesAndOverfullMenusAreSafe) {
  MenuTree tree;
  std::vector<MenuRow> rows{{MENU_CLOSE, nullptr, 0}, {MENU_CLOSE, nullptr, 0}};
  for (int i = 0; i < kit::MENU_ITEMS + 5; i++) rows.push_back({MENU_COMMAND, "x", i});
  rows.push_back({MENU_OPEN, "lost", 0});  // no room left: its rows go nowhere
  rows.push_back({MENU_COMMAND, "inside", 1});
  rows.push_back({MENU_OPEN, "deeper", 0});
  kit::Menu* root = BuildMenuRows(tree, "m", rows.data(), (int)rows.size());
  EXPECT_EQ(root->count, kit::MENU_ITEMS);
  EXPECT_EQ(tree.MenuCount(), 1);
  EXPECT_EQ(BuildMenuRows(tree, "empty", nullptr, 3)->count, 0);
}

}  // namespace
