// The queuing actions' table and the special actions.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include "editor/dialogs/dialogs.h"
#include "editor/menus/actions.h"
#include "editor/state/queues.h"
#include "foundation/globals.h"
#include "platform/kit/controls.h"
#include "platform/kit/log.h"
#include "platform/kit/services.h"

namespace {

TEST(MenuActions, TableHoldsEveryActionOnce) {
  std::set<std::string> selectors;
  std::map<int, int> perNumber;
  for (const MenuAction& a : kMenuActions) {
    ASSERT_NE(a.selector, nullptr);
    EXPECT_EQ(a.selector[strlen(a.selector) - 1], ':') << a.selector;
    selectors.insert(a.selector);
    perNumber[a.number]++;
  }
  EXPECT_EQ(selectors.size(), 1152u);
  EXPECT_EQ(perNumber.size(), 1146u);
  std::set<int> twice;
  for (const auto& p : perNumber)
    if (p.second > 1) twice.insert(p.first);
  EXPECT_EQ(twice, (std::set<int>{287, 315, 316, 496, 559, 40110}));
  // Actions per range of numbers.
  const struct {
    int first, last, actions;
  } ranges[] = {{0, 0, 1},         {230, 1473, 173},   {1500, 1531, 32}, {15000, 15499, 80},
                {15500, 15999, 292}, {16000, 16497, 396}, {40002, 40305, 90}, {45100, 45101, 2},
                {46000, 46103, 19},  {57000, 57287, 62},  {58000, 58004, 5}};
  int covered = 0;
  for (const auto& r : ranges) {
    int n = 0;
    for (const MenuAction& a : kMenuActions) n += a.number >= r.first && a.number <= r.last;
    EXPECT_EQ(n, r.actions) << r.first;
    covered += n;
  }
  EXPECT_EQ(covered, MENU_ACTIONS);  // no number outside the ranges
}

TEST(MenuActions, SelectorsQueueTheirNumbers) {
  const struct {
    const char* selector;
    int number;
  } cases[] = {
      {"idm_opentab:", 0},  // "Parameters" queues 0
      {"idm_delete:", 40110},  {"val_40110:", 40110},          {"val_315:", 315},
      {"idm_oef_large:", 315}, {"id_edition_fullscenescaling:", 287}, {"idm_fullscenescaling:", 287},
      {"id_element1:", 1500},  {"id_element32:", 1531},        {"id_file1:", 1464},
      {"id_file10:", 1473},    {"idm_remodelize_reduce1:", 16452}, {"idm_remodelize_reduce6:", 16457},
      {"idm_lightten19:", 15219}, {"shd_cut:", 15854},         {"idm_edit_paste:", 58004},
      {"idm_load:", 40003},    {"remodeltexture:", 16497},     {"idm_dlv:", 40228},
      {"idm_unlink:", 45101},  {"id_keys_align:", 46103},      {"idm_dispatchvertices:", 57287},
      {"id_create_rotation90x:", 40024}, {"id_edit_rotation90y:", 40020}, {"id_edit_rotation90z:", 40022},
  };
  for (const auto& c : cases) {
    do_ID = -1;
    EXPECT_EQ(MenuActionNumber(c.selector), c.number) << c.selector;
    EXPECT_TRUE(QueueMenuAction(c.selector)) << c.selector;
    EXPECT_EQ(do_ID, c.number) << c.selector;
  }
  // A second action replaces the first.
  QueueMenuAction("idm_load:");
  QueueMenuAction("idm_save:");
  EXPECT_EQ(do_ID, 40004);
  // Unknown names queue nothing.
  for (const char* bad : {"idm_load", "quit_app:", "id_module:", "", "idm_nothing:"}) {
    EXPECT_EQ(MenuActionNumber(bad), -1) << bad;
    EXPECT_FALSE(QueueMenuAction(bad)) << bad;
  }
  EXPECT_EQ(MenuActionNumber(nullptr), -1);
  EXPECT_EQ(do_ID, 40004);
  do_ID = -1;
}

TEST(MenuActions, ModuleActionReadsTheRepresentedIndex) {
  kit::MenuItem item;
  const struct {
    const char* text;
    int queued;
  } cases[] = {{"7", 7}, {"0", 0}, {"127", 127}, {"", -1}, {"x", -1}};
  for (const auto& c : cases) {
    do_EXEC = -1;
    kit::CopyText(item.represented, sizeof item.represented, c.text);
    id_module(&item, nullptr);
    EXPECT_EQ(do_EXEC, c.queued) << c.text;
  }
  id_module(nullptr, nullptr);
  EXPECT_EQ(do_EXEC, -1);
}

// A stand-in for the desktop's opener on PATH that writes what it was given.
class Opener : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/menuopenXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    const std::string script = dir + "/xdg-open";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << dir << "/opened\n";
    chmod(script.c_str(), 0755);
    const char* p = getenv("PATH");
    path = p ? p : "";
    setenv("PATH", dir.c_str(), 1);
    snprintf(page, sizeof page, "%s", UPDATE_WEB_PAGE);
    snprintf(parent, sizeof parent, "%s", parentdir);
  }
  void TearDown() override {
    setenv("PATH", path.c_str(), 1);
    snprintf(UPDATE_WEB_PAGE, sizeof UPDATE_WEB_PAGE, "%s", page);
    snprintf(parentdir, sizeof parentdir, "%s", parent);
    unlink((dir + "/opened").c_str());
    unlink((dir + "/xdg-open").c_str());
    rmdir(dir.c_str());
  }
  std::string Opened() {
    kit::WaitForChildren();
    std::ifstream f(dir + "/opened");
    std::string all, line;
    while (std::getline(f, line)) all += line + "\n";
    return all;
  }
  std::string dir, path;
  char page[sizeof UPDATE_WEB_PAGE];
  char parent[sizeof parentdir];
};

TEST_F(Opener, TutorialsAndOnlineOpenWithTheDesktop) {
  snprintf(parentdir, sizeof parentdir, "/home/u/Velmora");
  UPDATE_WEB_PAGE[0] = 0;
  kit::ClearLog();
  id_online(nullptr, nullptr);  // no page: a log line, nothing opened
  EXPECT_NE(kit::LastLogLine("menu"), nullptr);
  id_tutos(nullptr, nullptr);
  kit::WaitForChildren();  // one opener at a time: the file keeps their order
  snprintf(UPDATE_WEB_PAGE, sizeof UPDATE_WEB_PAGE, "http://velmora.example/");
  id_online(nullptr, nullptr);
  EXPECT_EQ(Opened(), "/home/u/Velmora/Tutorials/index.html\nhttp://velmora.example/\n");
  // No opener at all: ignored.
  setenv("PATH", "/nonexistent", 1);
  id_tutos(nullptr, nullptr);
  id_online(nullptr, nullptr);
}

}  // namespace
