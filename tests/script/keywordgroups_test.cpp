// Keyword-group files: groups, sub-groups with element numbers, key values of
// every kind, comments and the storage bounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/keywordgroups.h"
#include "temp_dir.h"

namespace {

struct Storage {
  char* name[2] = {nullptr, nullptr};
  int size[4] = {-1, -1, -1, -1};
  int shadow[4] = {-1, -1, -1, -1};
  int shadow_x[4] = {-1, -1, -1, -1};
  int bold[4] = {-1, -1, -1, -1};
  int list[2 * LONGUEUR_DE_LISTE_MAX] = {};
  int list2[LONGUEUR_DE_LISTE_MAX] = {};
  ElsArea area[2] = {};
  ElsVec4 color[4] = {};
  int other = -1;
  int datax = -1;
};

std::vector<els> Table(Storage& s) {
  return {
      {ELS_GROUP, "DATA", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_TEXT, "NAME", s.name, nullptr, nullptr, nullptr, 0},
      {ELS_INT, "SIZE", nullptr, s.size, nullptr, nullptr, 0},
      {ELS_INT_LIST, "LIST", nullptr, s.list, nullptr, nullptr, 2},
      {ELS_INT_LIST, "SINGLE", nullptr, s.list2, nullptr, nullptr, 0},
      {ELS_AREA, "REGION", nullptr, nullptr, s.area, nullptr, 0},
      {ELS_AREA4, "FOUR", nullptr, nullptr, s.area, nullptr, 0},
      {ELS_SUBGROUP, "BODY", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_VEC4, "COLOR", nullptr, nullptr, nullptr, s.color, 4},
      {ELS_INT, "SHADOW_X", nullptr, s.shadow_x, nullptr, nullptr, 4},
      {ELS_INT, "SHADOW", nullptr, s.shadow, nullptr, nullptr, 4},
      {ELS_INT, "SHADOW_Y", nullptr, s.shadow, nullptr, nullptr, 4},
      {ELS_INT, "BOLD", nullptr, s.bold, nullptr, nullptr, 4},
      {ELS_SUBGROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_GROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_GROUP, "DATAX", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_INT, "V", nullptr, &s.datax, nullptr, nullptr, 0},
      {ELS_GROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_GROUP, "OTHER", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_INT, "V", nullptr, &s.other, nullptr, nullptr, 0},
      {ELS_GROUP_END, "", nullptr, nullptr, nullptr, nullptr, 0},
      {ELS_END, nullptr, nullptr, nullptr, nullptr, nullptr, 0},
  };
}

void Write(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

TEST(KeywordGroups, ReadsGroupsAndSubGroups) {
  TempDir dir;
  std::string path = dir.File("style.txt");
  Write(path,
        "# font style\r\n"
        "DATA\r\n{\r\n"
        "  NAME = \"Sans Bold\"\r\n"
        "  SIZE = 12\r\n"
        "  LIST=3,4,5\r\n"
        "  SINGLE=7\r\n"
        "  REGION=(1,2),(3,4)\r\n"
        "  BODY:1\r\n  {\r\n"
        "    COLOR=(0.5,0.25,1,1)\r\n"
        "    SHADOW_Y=3\r\n"
        "    BOLD=1 # a comment\r\n"
        "  }\r\n"
        "  BODY:9\r\n  {\r\n    BOLD=5\r\n  }\r\n"
        "}\r\n"
        "DATAX { \r\nV=4\r\n}\r\n"
        "OTHER\r\n{\r\nV=2 # }\r\nV=3\r\n}\r\n");
  Storage s;
  std::vector<els> table = Table(s);
  ReadScript(table.data(), path.c_str());
  ASSERT_NE(s.name[0], nullptr);
  EXPECT_STREQ(s.name[0], "Sans Bold");
  EXPECT_EQ(s.size[0], 12);
  EXPECT_EQ(s.list[0], 3);
  EXPECT_EQ(s.list[2], 5);
  EXPECT_EQ(s.list[3], -1);
  EXPECT_EQ(s.list2[0], 0);  // a single number stores nothing
  EXPECT_EQ(s.area[0].given, 1);
  EXPECT_FLOAT_EQ(s.area[0].x2, 3.0f);
  EXPECT_FLOAT_EQ(s.color[1].y, 0.25f);
  EXPECT_EQ(s.shadow[1], 3);  // SHADOW_Y is taken by SHADOW, listed first
  EXPECT_EQ(s.shadow_x[1], -1);
  EXPECT_EQ(s.bold[1], 1);
  EXPECT_EQ(s.bold[3], -1);  // element 9 is past the storage
  EXPECT_EQ(s.datax, 4);     // the longer keyword wins
  EXPECT_EQ(s.other, 2);     // a brace in a comment ends the group
  EXPECT_EQ(nlist_chaine_readscript, 1);
  FreeScript();
  EXPECT_EQ(nlist_chaine_readscript, 0);
}

TEST(KeywordGroups, UnreadableFileLeavesStorage) {
  Storage s;
  std::vector<els> table = Table(s);
  ReadScript(table.data(), "/nonexistent/style.txt");
  EXPECT_EQ(s.size[0], -1);
  EXPECT_EQ(s.name[0], nullptr);
}

}  // namespace
