// The view's context menu of a running scene module: the script's menu through
// the toolkit's flat form into kit menus, the choice handed back to the
// windowing frame, the empty and refused cases, and the flat entries a script
// may leave malformed (no end entry, an end of submenu at the top, deep nesting,
// texts that fill their field).
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/menus/viewcontext.h"
#include "editor/text/variant.h"
#include "foundation/globals.h"
#include "platform/kit/controls.h"
#include "platform/kit/window.h"
#include "script/program.h"
#include "script/scriptlog.h"
#include "script/virtualtextfile.h"
#include "toolkit_fixture.h"

using namespace toolkit_test;

namespace {

std::vector<int> ran;  // EVENT_ID as the script's handler saw it
int Note(Variable* args) {
  ran.push_back(args[0].ival);
  return 0;
}
const TranslationVars kApi[] = {
    {TR_INT_CONSTANT, "", nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_INT_CONSTANT, "MESSAGE_ID", &EVENT_ID, nullptr, nullptr, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {TR_FUNCTION, "int note(int v)", nullptr, nullptr, Note, nullptr, nullptr},
    {TR_END, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
const TranslationClass kClasses[] = {{-1, 0, nullptr}};

// A module script with one handler that notes the event id it runs for.
struct Handler {
  Program prog;
  Fonction* fn = nullptr;
  Handler() {
    ActiveDebug(DEBUG_OFF);
    VirtualTextFile file;
    file.Mem("{\nvoid onMenu()\n{\n  note(MESSAGE_ID);\n}\nvoid OPEN()\n{\n}\nvoid LOOP()\n{\n}\nvoid CLOSE()\n{\n}\n}\n");
    if (prog.ReadProgramFromFile(&file) && prog.Prepare(kApi, kClasses))
      for (Fonction* f = prog.functions; f; f = f->next)
        if (f->name && !strcmp(f->name, "onMenu")) fn = f;
    file.Free();
  }
};

// What a built menu shows, one line per item, submenus indented: "A", "B >",
// "  C", "(D)" for a greyed one.
std::string Shown(const kit::Menu* menu, int depth = 0) {
  std::string out;
  for (int i = 0; menu && i < menu->count; i++) {
    const kit::MenuItem& item = menu->items[i];
    out += std::string(2 * depth, ' ');
    out += item.Enabled() ? std::string(item.title) : "(" + std::string(item.title) + ")";
    if (item.submenu) out += " >";
    out += "\n";
    if (item.submenu) out += Shown(item.submenu, depth + 1);
  }
  return out;
}

ContextMenuEntry Entry(int kind, int id, const char* text, int opens = 0, int grayed = 0) {
  ContextMenuEntry e = {};
  e.kind = (uint8_t)kind;
  e.id = id;
  snprintf(e.text, sizeof e.text, "%s", text);
  e.opens_submenu = (uint8_t)opens;
  e.grayed = (uint8_t)grayed;
  return e;
}

using ViewContextMenu = ToolkitTest;

TEST_F(ViewContextMenu, ScriptMenuShowsAsBuiltAndItsChoiceReachesTheHandler) {
  Handler script;
  ASSERT_NE(script.fn, nullptr);
  ran.clear();
  int module = 1;
  SCENEMODULE = &module;
  // A (1000), B holding C (1001), and D greyed.
  bwMenu* menu = new bwMenu;
  bwMenu* sub = new bwMenu;
  windowing_menus[2] = menu;
  windowing_menus[3] = sub;
  menu->Append(1000, "A", true);
  sub->Append(1001, "C", true);
  menu->AppendSubMenu(sub, "B");
  menu->Append(1002, "D", false);
  EventAppend(eventsmenusctxt, &neventsmenusctxt, 2, 1000, script.fn);
  EventAppend(eventsmenusctxt, &neventsmenusctxt, 3, 1001, script.fn);
  CONTEXTUAL = 2;
  PROCESS_WINDOWING(0);  // the flat form
  ASSERT_GT(nContextMenuTmpItems, 0);

  MenuTree tree;
  kit::Menu* root = BuildScriptContextMenu(tree, ContextMenuTmpItems, nContextMenuTmpItems);
  EXPECT_STREQ(root->title, "Contextual Menu");
  EXPECT_EQ(Shown(root), "A\nB >\n  C\n(D)\n");
  // Headings and submenu labels cannot be chosen.
  EXPECT_FALSE(kit::PickMenuItem(root, 1));
  EXPECT_FALSE(kit::PickMenuItem(root, 2));
  EXPECT_EQ(SCENEMODULEACT, -1);
  ASSERT_TRUE(kit::PickMenuItem(root->items[1].submenu, 0));
  EXPECT_EQ(SCENEMODULEACT, 21001);
  nContextMenuTmpItems = 0;  // the editor's frame took the menu
  PROCESS_WINDOWING(0);
  EXPECT_EQ(ran, std::vector<int>{1001});
  EXPECT_EQ(SCENEMODULEACT, -1);
}

TEST_F(ViewContextMenu, EmptyAndRefusedMenus) {
  // The flat form of an empty menu is its end entry alone.
  const ContextMenuEntry only[] = {Entry(2, 0, "")};
  MenuTree tree;
  kit::Menu* root = BuildScriptContextMenu(tree, only, 1);
  ASSERT_NE(root, nullptr);
  EXPECT_STREQ(root->title, "Contextual Menu");
  EXPECT_EQ(root->count, 0);
  EXPECT_EQ(BuildScriptContextMenu(tree, nullptr, 5)->count, 0);
  EXPECT_EQ(BuildScriptContextMenu(tree, only, -3)->count, 0);
  // A negative value shows nothing, and without a main window nothing pops up.
  void* before = theMenu;
  contextmenuvalue = -1;
  setContextMenu();
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  EXPECT_EQ(theMenu, before);
  contextmenuvalue = 0;
  setContextMenu();  // built, but without a main window not shown
  EXPECT_EQ(kit::OpenMenu(), nullptr);
  contextmenuvalue = -1;
}

TEST_F(ViewContextMenu, MalformedFlatEntries) {
  std::vector<ContextMenuEntry> deep;
  for (int level = 0; level < 20; level++) deep.push_back(Entry(0, 0, ("L" + std::to_string(level)).c_str(), 1));
  deep.push_back(Entry(0, 7, "leaf"));
  for (int level = 0; level < 20; level++) deep.push_back(Entry(1, 0, ""));
  deep.push_back(Entry(0, 8, "after"));
  deep.push_back(Entry(2, 0, ""));
  std::string deepShown;
  for (int level = 0; level < 15; level++) deepShown += std::string(2 * level, ' ') + "L" + std::to_string(level) + " >\n";
  deepShown += std::string(30, ' ') + "leaf\nafter\n";

  const struct {
    const char* name;
    std::vector<ContextMenuEntry> entries;
    int count;  // -1: all
    const char* shown;
  } cases[] = {
      {"read up to the count without an end entry", {Entry(0, 1, "one"), Entry(0, 2, "two"), Entry(0, 3, "three")}, 2,
       "one\ntwo\n"},
      {"nothing past the end entry", {Entry(0, 1, "one"), Entry(2, 0, ""), Entry(0, 2, "two")}, -1, "one\n"},
      {"an end of submenu at the top is ignored",
       {Entry(1, 0, ""), Entry(0, 1, "one"), Entry(1, 0, ""), Entry(0, 2, "two")}, -1, "one\ntwo\n"},
      {"a submenu left open ends with the entries", {Entry(0, 0, "S", 1), Entry(0, 1, "in")}, -1, "S >\n  in\n"},
      {"unknown kinds are skipped", {Entry(9, 1, "x"), Entry(0, 2, "two")}, -1, "two\n"},
      {"sixteen levels at most: deeper entries go into the sixteenth", deep, -1, deepShown.c_str()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Exactly count entries on the heap: a read past them is caught.
    const int n = c.count < 0 ? (int)c.entries.size() : c.count;
    std::vector<ContextMenuEntry> held(c.entries.begin(), c.entries.begin() + n);
    MenuTree tree;
    EXPECT_EQ(Shown(BuildScriptContextMenu(tree, held.data(), n)), c.shown);
  }
  // A leaf of the sixteenth level still answers with its id.
  MenuTree tree;
  kit::Menu* m = BuildScriptContextMenu(tree, deep.data(), (int)deep.size());
  for (int level = 0; level < 15; level++) m = m->items[0].submenu;
  ASSERT_EQ(m->count, 1);
  SCENEMODULEACT = -1;
  EXPECT_TRUE(kit::PickMenuItem(m, 0));
  EXPECT_EQ(SCENEMODULEACT, 7);
  SCENEMODULEACT = -1;
}

TEST_F(ViewContextMenu, TextsThatFillTheirFieldAndFullMenus) {
  std::vector<ContextMenuEntry> entries(300, Entry(0, 5, "x"));
  memset(entries[0].text, 'a', sizeof entries[0].text);  // no terminator
  MenuTree tree;
  kit::Menu* root = BuildScriptContextMenu(tree, entries.data(), (int)entries.size());
  ASSERT_EQ(root->count, kit::MENU_ITEMS);  // the rest is dropped
  EXPECT_EQ(strlen(root->items[0].title), sizeof root->items[0].title - 1);
  EXPECT_EQ(root->items[0].title[0], 'a');
}

}  // namespace
