// The object context menu in its variants: sizes, headings, the entries that
// differ by type, and the numbers that repeat or run out of order.
#include "editor/menus/objectmenu.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>

#include "editor/menus/contextmenus.h"
#include "editor/state/queues.h"
#include "menu_walk.h"
#include "platform/duzod/bridge.h"
#include "platform/kit/drive.h"

namespace {

using Strings = std::vector<std::string>;
const int kTypes[] = {105, 312, 313, 328, 329, 330, 331, 335, 3999};

class ObjectMenu : public ::testing::Test {
 protected:
  void TearDown() override {
    nNSSTRINGS = 0;
    do_ID = -1;
  }
  // The heading that opens a top-level section, by the section's name.
  static std::string Heading(const kit::Menu* menu, const char* name) {
    const std::string start = std::string("__") + name + "_";
    for (const std::string& t : Titles(menu))
      if (t.compare(0, start.size(), start) == 0 && t.find_first_not_of('_', start.size()) == std::string::npos)
        return t;
    return "";
  }
};

// Commands (element items left out), headings and submenus ("Elements" in).
TEST_F(ObjectMenu, SizesByType) {
  const struct {
    int type;
    MenuSize size;
  } kSizes[] = {{105, {358, 105, 43}}, {312, {369, 104, 41}}, {313, {343, 101, 39}},
                {328, {357, 105, 43}}, {329, {342, 101, 39}}, {330, {348, 100, 39}},
                {331, {348, 100, 39}}, {335, {369, 102, 41}}, {3999, {345, 101, 40}}};
  nNSSTRINGS = 5;
  for (const auto& s : kSizes) EXPECT_EQ(SizeOf(selectMenu(s.type)), s.size) << s.type;
}

// The three submenus of "Operations", "Edition" and "Mapper" with all they hold.
TEST_F(ObjectMenu, SubmenuSizes) {
  const struct {
    const char* submenu;
    std::vector<int> types;
    MenuSize size;
  } kSizes[] = {
      {"Operations", {313, 329, 330, 331}, {41, 14, 4}}, {"Operations", {312, 335, 3999}, {43, 14, 5}},
      {"Operations", {105, 328}, {55, 17, 7}},           {"Face ops", {105, 312, 331, 3999}, {79, 21, 8}},
      {"Vertex ops", {105, 312, 331, 3999}, {37, 11, 2}}, {"Edition", {105, 312, 313, 328, 329, 3999}, {64, 15, 8}},
      {"Edition", {330, 331, 335}, {64, 14, 8}},         {"Mapper", {105, 312, 330, 335}, {65, 18, 5}},
  };
  for (const auto& s : kSizes)
    for (int type : s.types) EXPECT_EQ(SizeOf(Sub(selectMenu(type), s.submenu)), s.size) << s.submenu << " " << type;
}

TEST_F(ObjectMenu, TypesThreeThirtyAndThreeThirtyOneAreOneMenu) {
  nNSSTRINGS = 2;
  const kit::Menu* a = selectMenu(330);
  const Strings top = Titles(a);
  const MenuSize size = SizeOf(a);
  const kit::Menu* b = selectMenu(331);
  EXPECT_EQ(Titles(b), top);
  EXPECT_EQ(SizeOf(b), size);
  EXPECT_EQ(ObjectMenuRows(330).size(), ObjectMenuRows(331).size());
}

TEST_F(ObjectMenu, OtherTypesHaveNoObjectMenu) {
  for (int type : {-1, 0, 178, 311, 332, 15750}) EXPECT_TRUE(ObjectMenuRows(type).empty()) << type;
}

// The top-level headings: one name, three paddings.
TEST_F(ObjectMenu, HeadingPaddingsByType) {
  const struct {
    std::vector<int> types;
    const char *newer, *trees, *params;
  } kColumns[] = {
      {{105, 313, 3999}, "__New__________________________", "__Trees Morph_________________",
       "__Parameters__________________"},
      {{312, 328, 329}, "__New______________________", "__Trees Morph_____________", "__Parameters______________"},
      {{335}, "__New______________________", "", "__Parameters______________"},
      {{330, 331}, "__New____________________________________", "__Trees Morph___________________________",
       "__Parameters____________________________"},
  };
  for (const auto& c : kColumns)
    for (int type : c.types) {
      const kit::Menu* menu = selectMenu(type);
      EXPECT_EQ(Heading(menu, "New"), c.newer) << type;
      EXPECT_EQ(Heading(menu, "Trees Morph"), c.trees) << type;
      EXPECT_EQ(Heading(menu, "Parameters"), c.params) << type;
      EXPECT_EQ(Heading(menu, "Sets"), type == 312 || type == 335 ? "__Sets_____________________" : "") << type;
      EXPECT_EQ(Titles(menu).front(), "Undo") << type;
    }
}

// Type 335 goes from "Expand Morph" to Infos; type 312's Trees Morph holds
// "Get Key Morph" alone.
TEST_F(ObjectMenu, TreesMorphSection) {
  const Strings t335 = Titles(selectMenu(335));
  auto at = std::find(t335.begin(), t335.end(), "Expand Morph");
  ASSERT_NE(at, t335.end());
  EXPECT_EQ(*(at - 1), "Get this to Replicate");
  EXPECT_EQ(*(at + 1), "__Infos_____________________");
  const Strings t312 = Titles(selectMenu(312));
  at = std::find(t312.begin(), t312.end(), "__Trees Morph_____________");
  ASSERT_NE(at, t312.end());
  EXPECT_EQ(*(at + 1), "Get Key Morph");
  EXPECT_EQ(*(at + 2), "__Infos_____________________");
}

// Numbers that a title queues, by type, over the whole menu.
TEST_F(ObjectMenu, TitlesAndTheirNumbers) {
  const struct {
    int type;
    const char* title;
    std::vector<int> numbers;
  } kCases[] = {
      {3999, "Merge", {40119}},
      {312, "Merge", {15669}},
      {335, "Merge", {15669}},
      {105, "Merge", {40119}},  // "Volumes"
      {313, "Merge", {}},
      {3999, "Fit Selected", {16342}},
      {105, "Fit Selected", {16342}},
      {312, "Fit Selected", {16342}},
      {105, "Full Scene Scaling", {287, 289}},
      {335, "Full Scene Scaling", {287, 289}},
      {105, "Mapping Unwarp 0.5", {16348, 16352}},
      {105, "Mapping Unwarp 0.95", {16351, 16355}},
      {105, "Compile to Morph Object", {269}},
      {328, "Compile to Morph Object", {}},
      {330, "(OEF) Large", {315}},
      {329, "(OEF) Large", {}},
      {328, "Paste Texture", {271}},
      {313, "Paste Texture", {}},
      {312, "Convert to World", {277}},
      {105, "Convert to World", {}},
      {312, "Impostor", {15831}},
      {3999, "Impostor", {}},
  };
  for (const auto& c : kCases) {
    std::vector<int> found;
    NumbersOf(selectMenu(c.type), c.title, &found);
    EXPECT_EQ(found, c.numbers) << c.type << " " << c.title;
  }
}

TEST_F(ObjectMenu, SelectionAndVolumesPlaces) {
  EXPECT_EQ(Titles(Path(selectMenu(105), {"Operations"})),
            (Strings{"__Processings__", "Basics", "Volumes", "Tesselations", "Reduce", "Replace", "Duplicate"}));
  EXPECT_EQ(Titles(Path(selectMenu(313), {"Operations"})),
            (Strings{"__Processings__", "Basics", "Tesselations", "Reduce", "Replace", "Duplicate"}));
  EXPECT_EQ(Titles(Path(selectMenu(3999), {"Operations"})),
            (Strings{"__Processings__", "Basics", "Tesselations", "Reduce", "Selection", "Replace", "Duplicate"}));
  EXPECT_EQ(Numbers(Path(selectMenu(3999), {"Operations", "Selection"})), (std::vector<int>{40119, 16342}));
  EXPECT_EQ(Numbers(Path(selectMenu(335), {"Operations", "Selection"})), (std::vector<int>{15669, 16342}));
}

TEST_F(ObjectMenu, NumbersOutOfTitleOrder) {
  const kit::Menu* menu = selectMenu(105);
  EXPECT_EQ(Numbers(Path(menu, {"Face ops", "Replace Faces"})),
            (std::vector<int>{15696, 15697, 15698, 15699, 16200, 16201, 16202, 16203, 16204, 16205, 16206, 16207,
                              16208, 16209, 16210}));
  EXPECT_EQ(Numbers(Path(menu, {"Face ops", "Set Tags", "Basic Topology"})),
            (std::vector<int>{15650, 15651, 15652, 15653, 15654, 15655, 15676, 15678, 15680, 15677, 15679, 15681,
                              15646, 15648, 15647, 15649, 16446, 16451}));
  kit::Menu* rotation = Path(menu, {"Edition", "Rotation"});
  EXPECT_EQ(rotation->ItemWithTitle("Rotation 90 /x")->tag, 40024);
  EXPECT_EQ(rotation->ItemWithTitle("Rotation 90 /y")->tag, 40020);
  EXPECT_EQ(rotation->ItemWithTitle("Rotation 90 /z")->tag, 40022);
  EXPECT_EQ(Numbers(Path(rotation, {"Rotate 180"})), (std::vector<int>{16067, 40026, 16068}));
}

// Types 330, 331 and 335 keep "Set Coordinates" and "Set Dimensions X/Z" in
// Edition's Misc section; the others under their own Setup heading.
TEST_F(ObjectMenu, EditionSetupSection) {
  const Strings tail{"__Misc____________________", "Reset reflection", "Full Scene Scaling"};
  for (int type : kTypes) {
    const Strings t = Titles(Sub(selectMenu(type), "Edition"));
    const bool setup = !(type == 330 || type == 331 || type == 335);
    Strings want = tail;
    if (setup) want.push_back("__Setup___________________");
    want.push_back("Set Coordinates");
    want.push_back("Set Dimensions X/Z");
    ASSERT_GE(t.size(), want.size()) << type;
    EXPECT_EQ(Strings(t.end() - want.size(), t.end()), want) << type;
  }
}

// "Set": the world form, or the added form with two "__ Sets" headings.
TEST_F(ObjectMenu, SetSubmenuForms) {
  EXPECT_EQ(Numbers(Sub(selectMenu(329), "Set")), (std::vector<int>{557, 558, 559, 665, 666, 57108, 57109}));
  const Strings added = Titles(Sub(selectMenu(312), "Set"));
  EXPECT_EQ(std::count(added.begin(), added.end(), "__ Sets_________________________"), 2);
  EXPECT_EQ(added.size(), 23u);
}

TEST_F(ObjectMenu, ElementItems) {
  for (int k = 0; k < MENU_ELEMENTS; k++) snprintf(NSSTRINGS[k], sizeof NSSTRINGS[k], "e%d", k);
  const struct {
    int names;
    std::vector<int> first;
    int count;
  } kCases[] = {{0, {}, 0}, {3, {1500, 1501, 1502}, 3}, {40, {1500, 1501, 1502}, 32}};
  for (const auto& c : kCases) {
    nNSSTRINGS = c.names;
    for (int type : kTypes) {
      kit::Menu* elements = Path(selectMenu(type), {"Create", "Elements"});
      ASSERT_NE(elements, nullptr) << type;
      ASSERT_EQ(elements->count, c.count) << type << " " << c.names;
      for (size_t k = 0; k < c.first.size(); k++) EXPECT_EQ(elements->items[k].tag, c.first[k]);
      if (c.count == 32) {
        EXPECT_EQ(elements->items[31].tag, 1531);
      }
    }
  }
}

TEST_F(ObjectMenu, PickingQueues) {
  kit::Menu* menu = selectMenu(3999);
  ASSERT_TRUE(kit::DriverPickMenuItem(menu, "Undo"));
  EXPECT_EQ(do_ID, 40086);
  ASSERT_TRUE(kit::DriverPickMenuItem(Path(menu, {"Mapper", "Butcher"}), "Mapping Butcher 6 Faces"));
  EXPECT_EQ(do_ID, 15823);
  EXPECT_FALSE(kit::DriverPickMenuItem(menu, "__Misc_________________________")) << "headings cannot be chosen";
  EXPECT_EQ(do_ID, 15823);
}

}  // namespace

namespace {

// The marked table holds together: rows of a submenu are marked for no
// variant their submenu lacks, and each CLOSE carries its OPEN's mark.
TEST(ObjectMenuTable, MarksNestWithinTheirSubmenus) {
  int count = 0;
  const ObjectMenuRow* table = ObjectMenuTable(&count);
  ASSERT_GT(count, 0);
  std::vector<unsigned> open{OBJ_ALL};
  int fitSelected = 0;
  for (int i = 0; i < count; i++) {
    const ObjectMenuRow& r = table[i];
    SCOPED_TRACE(i);
    EXPECT_NE(r.types, 0u);
    EXPECT_EQ(r.types & ~OBJ_ALL, 0u);
    if (r.row.kind == MENU_CLOSE) {
      ASSERT_GT(open.size(), 1u);
      EXPECT_EQ(r.types, open.back());
      open.pop_back();
      continue;
    }
    EXPECT_EQ(r.types & ~open.back(), 0u) << r.row.title;
    if (r.row.kind == MENU_OPEN) open.push_back(r.types);
    if (r.row.kind == MENU_COMMAND && std::string(r.row.title) == "Fit Selected" && r.row.number == 16342)
      fitSelected++;
  }
  EXPECT_EQ(open.size(), 1u);
  EXPECT_EQ(fitSelected, 2) << "in \"Volumes\" and in \"Selection\"";
}

}  // namespace
