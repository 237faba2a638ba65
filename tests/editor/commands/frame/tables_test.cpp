// The frame's tables as data: the 171 commands of the texture wait, the align
// and axis-mode tooltips, the ranges that have bodies and the boolean ids.
#include <gtest/gtest.h>

#include "editor/commands/dispatcher.h"
#include "editor/commands/booleans.h"

#include <set>
#include <string>

#include "editor/commands/commands.h"
#include "editor/core/interface/toolbar.h"
#include "editor/menus/actions.h"
#include "editor/menus/contextmenus.h"
#include "editor/menus/menutable.h"
#include "editor/menus/objectmenu.h"

TEST(CommandTables, TextureWaitHoldsTheListedIds) {
  EXPECT_EQ(TextureWaitIdCount(), 171);
  // Ends of the listed runs, and their neighbours outside.
  struct Row {
    int id;
    bool waits;
  } rows[] = {{440, false},   {441, true},    {442, false},   {15010, true},  {15321, true},  {15322, true},
              {15323, false}, {15750, false}, {15751, true},  {15761, true},  {15775, false}, {15776, true},
              {15796, true},  {15797, false}, {16304, true},  {16324, true},  {16325, false}, {16452, true},
              {16465, true},  {16466, false}, {16490, true},  {40002, false}, {40003, true},  {40004, true},
              {40005, false}, {40116, true},  {40118, true},  {40183, true},  {40233, false}, {46012, true},
              {57120, true},  {57123, true},  {57124, false}, {57285, true},  {57286, false}, {0, false},
              {-1, false}};
  for (const Row& r : rows) EXPECT_EQ(WaitsForTextures(r.id), r.waits) << r.id;
}

TEST(CommandTables, AlignAndAxisModeTooltips) {
  struct Row {
    int id;
    const char* text;
  } axis[] = {{40045, "TRANSLATION /X"}, {40051, "TRANSLATION /X"}, {40047, "TRANSLATION /Y"},
              {40048, "TRANSLATION /Y"}, {40049, "TRANSLATION /Z"}, {40050, "TRANSLATION /Z"},
              {40062, "ROTATION /X"},    {40063, "ROTATION /X"},    {40064, "ROTATION /Y"},
              {40065, "ROTATION /Y"},    {40066, "ROTATION /Z"},    {40067, "ROTATION /Z"},
              {40075, "SCALE /X"},       {40076, "SCALE /X"},       {40077, "SCALE /Y"},
              {40078, "SCALE /Y"},       {40079, "SCALE /Z"},       {40080, "SCALE /Z"},
              {40046, nullptr},          {40081, nullptr},          {40068, nullptr},
              {347, nullptr}},
    align[] = {{347, "ALIGN /X"},   {40225, "ALIGN /X"}, {348, "ALIGN /Y"}, {40226, "ALIGN /Y"},
               {349, "ALIGN /Z"},   {40227, "ALIGN /Z"}, {350, nullptr},    {40228, nullptr},
               {40045, nullptr}};
  for (const Row& r : axis) {
    const char* text = AxisModeTooltip(r.id);
    if (r.text) {
      ASSERT_NE(text, nullptr) << r.id;
      EXPECT_STREQ(text, r.text) << r.id;
    } else {
      EXPECT_EQ(text, nullptr) << r.id;
    }
  }
  for (const Row& r : align) {
    const char* text = AlignTooltip(r.id);
    if (r.text) {
      ASSERT_NE(text, nullptr) << r.id;
      EXPECT_STREQ(text, r.text) << r.id;
    } else {
      EXPECT_EQ(text, nullptr) << r.id;
    }
  }
}

TEST(CommandTables, RangesWithBodies) {
  struct Row {
    int id;
    bool inside;
  } rows[] = {{229, false},   {230, true},    {1473, true},   {1474, false},  {1500, false},  {14999, false},
              {15000, true},  {16497, true},  {16498, false}, {40001, false}, {40002, true},  {40305, true},
              {40306, false}, {44999, false}, {45000, true},  {45001, true},  {45002, false}, {45099, false},
              {45100, true},  {45101, true},  {45102, false}, {45999, false}, {46000, true},  {46103, true},
              {46104, false}, {56999, false}, {57000, true},  {57287, true},  {57288, false}, {57999, false},
              {58000, true},  {58004, true},  {58005, false}, {-5, false},    {3666777, false}};
  for (const Row& r : rows) EXPECT_EQ(DispatchedId(r.id), r.inside) << r.id;
}

TEST(CommandTables, BooleanIds) {
  for (int id : {324, 15806, 16242, 16358, 16359, 16360, 16361, 40034, 40035})
    EXPECT_TRUE(IfBooleanFunctions(id, 0)) << id;
  for (int id : {323, 325, 15805, 15807, 16241, 16243, 16357, 16362, 40033, 40036, 0})
    EXPECT_FALSE(IfBooleanFunctions(id, 0)) << id;
}

// Every id the main menu, the context menus, the object menu and the toolbar
// queue reaches a body, or a path of the frame's own (booleans, elements and
// the creation commands), or is one of the ids that only take the frame's
// steps.
TEST(CommandTables, EveryQueuedIdHasItsBody) {
  std::set<int> ids;
  for (const MenuAction& a : kMenuActions) ids.insert(a.number);
  for (int64_t type : {178, 311, 326, 547, 551, 15750, 59000, 59001, 59002, 59003, 59004, 59005, 59006}) {
    int n = 0;
    const MenuRow* rows = ContextMenuRows(type, &n);
    ASSERT_NE(rows, nullptr) << type;
    for (int i = 0; i < n; ++i)
      if (rows[i].kind == MENU_COMMAND) ids.insert(rows[i].number);
  }
  int n = 0;
  const ObjectMenuRow* rows = ObjectMenuTable(&n);
  for (int i = 0; i < n; ++i)
    if (rows[i].row.kind == MENU_COMMAND) ids.insert(rows[i].row.number);
  for (int b = 0; b < TOOLBAR_BUTTONS; ++b) ids.insert(buttons[b][TB_COMMAND]);
  ASSERT_GT(ids.size(), 1100u);

  const std::set<int> frameOnly = {0, 239, 541};
  const std::set<int> creation = {342,   345,   459,   592,   593,   626,   678,   15110, 15320, 40069, 40070, 40071,
                                  40072, 40073, 40074, 40100, 40101, 40102, 40103, 40170, 40203, 40212};
  std::string missing;
  for (int id : ids) {
    const bool element = id >= 1500 && id <= 1531;
    if (!FindCommand(id) && !IfBooleanFunctions(id, 0) && !element && !creation.count(id) && !frameOnly.count(id))
      missing += " " + std::to_string(id);
  }
  EXPECT_EQ(missing, "");
}
