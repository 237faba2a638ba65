// Script panels: the side-panel API table, loading the resources' .panel scripts
// and reporting refused ones, an OPEN() that never ends stopped from outside,
// clicks reaching LOOP() as COMMAND and PARAM, the panel built-ins and the
// queue of editor command lines.
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "render/api.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "script/program.h"
#include "script/registry.h"
#include "script/scriptlog.h"
#include "script/stop.h"

namespace {

const std::string kResources = std::string(VELMORA_FIXTURES) + "/panels/resources";

std::vector<std::string> Ran;
std::vector<int> Undos;
void RecordCommand(const char* line) { Ran.push_back(line); }
void RecordUndo(int id, int) { Undos.push_back(id); }
int Current = 0;
int GetCurrent() { return Current; }
std::vector<int> Visited;
void SetCurrent(int i) {
  Current = i;
  Visited.push_back(i);
}
int FiveObjects() { return 5; }

const TranslationVars* Entry(const char* signature) {
  for (const TranslationVars& e : TranslatePanel)
    if (e.kind == TR_FUNCTION && strcmp(e.text, signature) == 0) return &e;
  return nullptr;
}

class ScriptPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    snprintf(resourcedir, sizeof resourcedir, "%s", kResources.c_str());
    command_act = 0;
    Bouton[0] = 0;
    MAIN_DISABLE_MOUSE_PANEL = 0;
    TOGGLE_SELECTION = 0;
    SCRIPT_RUNTIME_ERROR = nullptr;
    Ran.clear();
    Undos.clear();
    Visited.clear();
    nscript_panel_commands = 0;
  }
  void TearDown() override {
    FreeGenericPanels();
    Panels.Free();
    InstallPanelHooks(nullptr);
    TOGGLE_SELECTION = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    SCRIPT_RUNTIME_ERROR = nullptr;
    Bouton[0] = 0;
    resourcedir[0] = 0;
  }
  WPanel* Titled(const char* title) {
    for (WPanel* p = Panels.GetFirst(); p; p = Panels.GetNext())
      if (p->title && strcmp(p->title, title) == 0) return p;
    return nullptr;
  }
  // The click the frame hands on: left button held, the panel's code.
  void Click(WPanel* p, int code) {
    Bouton[0] = 1;
    command_generic_panel(p, code);
  }
};

TEST(TranslatePanelTable, LayoutConstantsAndSignatures) {
  int constants = 0, functions = 0, ends = 0;
  for (int i = 1; i < TRANSLATE_PANEL_SIZE; ++i) {
    const TranslationVars& e = TranslatePanel[i];
    if (e.kind == TR_END) {
      ++ends;
      EXPECT_TRUE(i == 50 || i == 130) << i;
    } else if (e.kind == TR_FUNCTION) {
      ++functions;
    } else {
      ++constants;
    }
  }
  EXPECT_STREQ(TranslatePanel[0].text, "");
  EXPECT_EQ(constants, 49);
  EXPECT_EQ(functions, 79);
  EXPECT_EQ(ends, 2);
  EXPECT_EQ(Classpanel[0].id, -1);
  // Names in table order; BOX, MESH and FULLMESH twice.
  EXPECT_STREQ(TranslatePanel[1].text, "COMMAND");
  EXPECT_STREQ(TranslatePanel[14].text, "PROP_SWITCH");
  EXPECT_STREQ(TranslatePanel[30].text, "PANEL_VOID");
  EXPECT_EQ(*TranslatePanel[30].int_ptr, -1);
  EXPECT_STREQ(TranslatePanel[49].text, "PI");
  for (const char* name : {"BOX", "MESH", "FULLMESH"})
    EXPECT_EQ(std::count_if(TranslatePanel, TranslatePanel + 50,
                            [&](const TranslationVars& e) { return e.text && strcmp(e.text, name) == 0; }),
              2)
        << name;
  // PI: one unit in the last place below the float nearest to pi.
  EXPECT_EQ(*TranslatePanel[49].float_ptr, std::nextafter(3.14159265358979f, 0.0f));
  EXPECT_STREQ(TranslatePanel[51].text, "int ok()");
  EXPECT_STREQ(TranslatePanel[67].text, "int newObject(int nv,int nf)");
  EXPECT_STREQ(TranslatePanel[129].text, "int setRot(float x,float y,float z)");
  // Every signature through the front end's parameter reader.
  for (int i = 51; i < 130; ++i) {
    std::string s = TranslatePanel[i].text;
    const std::string params = s.substr(s.find('(') + 1, s.rfind(')') - s.find('(') - 1);
    if (params.empty()) continue;
    Fonction fn;
    EXPECT_TRUE(TraitementDefinitionDeParametres(&fn, params.c_str())) << s;
    fn.Release();
  }
}

TEST(TranslatePanelTable, MeshEntriesAreRunTimeErrorsUntilBound) {
  SCRIPT_RUNTIME_ERROR = nullptr;
  const TranslationVars* e = Entry("int newCube(float x,float y,float z)");
  ASSERT_NE(e, nullptr);
  Variable args[3];
  EXPECT_EQ(e->int_function(args), -1);
  EXPECT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
  SCRIPT_RUNTIME_ERROR = nullptr;
  const TranslationVars* w = Entry("float getWeight(int nv,int i)");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->float_function(args), -1.0f);
  SCRIPT_RUNTIME_ERROR = nullptr;
}

TEST_F(ScriptPanelTest, EveryNameHoldingPanelLoadsWithoutChangingTheWorkingFolder) {
  char before[4096], after[4096];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  InitGenericPanels();
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
  EXPECT_EQ(nPANELprog, 6);
  EXPECT_EQ(Panels.Count(), 6);
  WPanel* titled = Titled("Title only");
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(titled->itemCount, 0);
  EXPECT_EQ(titled->scriptPanel, 1);
  EXPECT_EQ(titled->titleTexture, 2011);
  EXPECT_EQ(titled->bodyTexture, 2010);
  EXPECT_NE(Titled("Backup"), nullptr);
  WPanel* tools = Titled("Tools");
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->itemCount, 3);
  EXPECT_EQ(tools->items[0].command, 512);
  EXPECT_EQ(tools->items[1].kind, PROP_3BUTTONS);
  EXPECT_EQ(tools->items[1].condition, 0xFFFFFFFFu);
  EXPECT_EQ(tools->items[2].kind, PROP_SLIDER);
  // The front end binds a call to the first built-in of its name, so scripts
  // reach the three-argument "add"; the ranged entry fills a slider directly.
  PANEL = tools;
  const TranslationVars* ranged = Entry("int add(char *name,int type,int var,int range0,int range1,int drawing)");
  ASSERT_NE(ranged, nullptr);
  Variable args[6];
  char name[] = "Size";
  args[0].text = name;
  const int values[] = {0, PROP_SLIDER, 5, 0, 10, 3};
  for (int i = 1; i < 6; ++i) args[i].ival = values[i];
  ranged->int_function(args);
  args[0].text = nullptr;
  ASSERT_EQ(tools->itemCount, 4);
  const WItem& slider = tools->items[3];
  EXPECT_STREQ(slider.text, "Size");
  EXPECT_EQ(slider.value, 5);
  EXPECT_EQ(slider.first, 0);
  EXPECT_EQ(slider.second, 10);
  EXPECT_EQ(slider.third, 3);
  EXPECT_EQ(slider.condition, 0xFFFFFFFFu);
}

TEST_F(ScriptPanelTest, RefusesMissingOversizedAndSeventeenthScripts) {
  EXPECT_EQ(LoadPanel("missing.panel"), 0);
  EXPECT_EQ(LoadPanel("../../huge.panel"), 0);
  EXPECT_EQ(Panels.Count(), 0);
  for (int i = 0; i < PANEL_MAX_SCRIPTS; ++i) ASSERT_EQ(LoadPanel("titled.panel"), 1);
  EXPECT_EQ(LoadPanel("titled.panel"), 0);
  EXPECT_EQ(nPANELprog, PANEL_MAX_SCRIPTS);
}

// A refused script still becomes a panel, and its title bar and the log say why:
// a string literal of 3,000 characters makes a statement longer than the reader
// takes; a script without LOOP() fails its preparation.
TEST_F(ScriptPanelTest, RefusedScriptsSayWhyInTheTitleBarAndTheLog) {
  struct Case {
    const char* file;
    const char* title;
    const char* log;
  } cases[] = {
      {"../../long_literal.panel", "../../long_literal.panel: statement too long...",
       "Panel script ../../long_literal.panel refused: In line 3, In function OPEN, \"\" -> [statement too "
       "long...]\n"},
      {"../../no_loop.panel", "../../no_loop.panel: Missing LOOP() definition.", nullptr},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadPanel(c.file), 1) << c.file;
    const std::string log = testing::internal::GetCapturedStdout();
    WPanel* p = PANEL_panels[nPANELprog - 1];
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->title, nullptr) << c.file;
    EXPECT_STREQ(p->title, c.title);
    EXPECT_EQ(p->itemCount, 0) << "OPEN() of a refused script does not run";
    EXPECT_EQ(p->scriptPanel, 1);
    if (c.log) { EXPECT_EQ(log, c.log); }
    EXPECT_NE(log.find(std::string("Panel script ") + c.file + " refused: "), std::string::npos) << log;
  }
  // The script log is as it was: off and empty.
  EXPECT_EQ(active_mode_debug, DEBUG_OFF);
  EXPECT_EQ(list_debug_strings.Count(), 0);
  // Scripts that read and prepare cleanly run OPEN() and log nothing.
  testing::internal::CaptureStdout();
  ASSERT_EQ(LoadPanel("titled.panel"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(PANEL_panels[nPANELprog - 1]->title, "Title only");
}

// The panels are loaded at start-up, OPEN() on the editor's thread: one that
// loops is stopped by the request that closing the window sets (here from a
// second thread), the start-up goes on, and the log names the script.
TEST_F(ScriptPanelTest, EndlessOpenIsStoppedAndItsPanelKept) {
  snprintf(resourcedir, sizeof resourcedir, "%s/panels/looping", VELMORA_FIXTURES);
  std::thread closer([] {
    usleep(100000);
    ScriptRequestStop();
  });
  testing::internal::CaptureStdout();
  InitGenericPanels();
  const std::string log = testing::internal::GetCapturedStdout();
  closer.join();
  ScriptClearStop();
  ASSERT_EQ(nPANELprog, 1);
  WPanel* p = Titled("Looping");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->itemCount, 1) << "OPEN() ends where it was stopped";
  EXPECT_NE(log.find("OPEN["), std::string::npos) << log;
  EXPECT_NE(log.find("]: Script stopped.\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Panel script loop.panel stopped in OPEN: Script stopped."), std::string::npos) << log;
  // The request cleared, the panel's LOOP() answers clicks.
  Click(p, 0);
  EXPECT_EQ(command_act, 1000007);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
}

// A script the reader refuses part-way keeps the functions it read, never
// prepared: a click on its panel runs none of them.
TEST_F(ScriptPanelTest, AClickOnARefusedScriptsPanelRunsNothing) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(LoadPanel("../../refused_loop.panel"), 1);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("refused_loop.panel refused"), std::string::npos) << log;
  WPanel* p = PANEL_panels[nPANELprog - 1];
  ASSERT_NE(p, nullptr);
  Click(p, 0);
  EXPECT_EQ(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_EQ(command_act, 0);
}

TEST_F(ScriptPanelTest, ClicksReachLoopAsCommandAndParam) {
  ASSERT_EQ(LoadPanel("tools.panel"), 1);
  WPanel* tools = Titled("Tools");
  ASSERT_NE(tools, nullptr);
  // Row 300 arrives as 300 & 255.
  Click(tools, 300 * 256 + 2);
  EXPECT_EQ(command_act, 1000000 + 44 * 16 + 2);
  EXPECT_EQ(VAR_COMMAND, 44);
  EXPECT_EQ(VAR_PARAM, 2);
  // No code, or the button up: nothing runs.
  command_act = 0;
  Click(tools, -1);
  Bouton[0] = 0;
  command_generic_panel(tools, 256);
  EXPECT_EQ(command_act, 0);
  // A real click on the third sub-button through the panel's mouse handling.
  tools->open = true;
  tools->foldProgress = -666;
  FONT_SCALING_TEMP = 1;
  const float W = 240, y = 0;
  int code = -1;
  const float rowY = y + 0.3f * HEIGHT_PANEL_TITLEBAR + 2 * HEIGHT_PANEL_TITLEBAR + 2 + HEIGHT_PANEL_TITLEBAR / 2;
  for (float x = W - 2; x > 0 && code == -1; x -= 1) {
    xMouse = (int)(Render.GetWidth() - W + x);
    yMouse = (int)rowY;
    Bouton[0] = 1;
    tools->repeatDelay = 0;
    code = tools->manage(W, y, 0xFFFFFFFFu);
  }
  EXPECT_EQ(code, 256 + 3);
  command_generic_panel(tools, code);
  EXPECT_EQ(command_act, 1000000 + 1 * 16 + 3);
}

TEST_F(ScriptPanelTest, ModifyAndGetValueTouchOnlyExistingItems) {
  ASSERT_EQ(LoadPanel("values.panel"), 1);
  WPanel* p = Titled("Values");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->items[0].value, 0);
  EXPECT_EQ(p->items[1].value, 4);
  EXPECT_EQ(p->items[1].third, 7);
  Click(p, 0);
  // value 4, third 7; selectors 4 and -1 and index 77 give 0.
  EXPECT_EQ(command_act, 1000000 + 4700);
}

TEST_F(ScriptPanelTest, SendMessageDefersTheEditorCommand) {
  const TranslationVars* e = Entry("int SendMessage(int msg_id)");
  ASSERT_NE(e, nullptr);
  Variable arg;
  arg.ival = 230;
  EXPECT_EQ(e->int_function(&arg), 0);
  EXPECT_EQ(command_act, 1000230);
}

TEST_F(ScriptPanelTest, GenScriptDoTwiceRunsTheQueueTwice) {
  ASSERT_EQ(LoadPanel("queue.panel"), 1);
  WPanel* p = Titled("Queue");
  ASSERT_NE(p, nullptr);
  // No editor installed: the lines stay and nothing runs.
  Click(p, 0);
  EXPECT_TRUE(Ran.empty());
  EXPECT_EQ(nscript_panel_commands, 2);
  PanelHooks hooks = {};
  hooks.script_command = RecordCommand;
  hooks.backup_undo = RecordUndo;
  InstallPanelHooks(&hooks);
  Click(p, 0);
  Click(p, 0);
  EXPECT_EQ(Ran, (std::vector<std::string>{"CUBE 1", "SCALE 2", "CUBE 1", "SCALE 2"}));
  EXPECT_EQ(Undos, (std::vector<int>{-666, -666}));
}

TEST_F(ScriptPanelTest, QueueSplitsLinesAndKeepsItsBounds) {
  script_panel_genscriptaddop("  one line kept whole  ");
  script_panel_genscriptaddop("\t first\n\n   second\nthird");
  ASSERT_EQ(nscript_panel_commands, 4);
  EXPECT_STREQ(script_panel_command[0], "  one line kept whole  ");
  EXPECT_STREQ(script_panel_command[1], "first");
  EXPECT_STREQ(script_panel_command[2], "second");
  EXPECT_STREQ(script_panel_command[3], "third");
  script_panel_genscriptclean();
  EXPECT_EQ(nscript_panel_commands, 0);
  // Script text literals end their lines with CR LF: an empty middle line is skipped, no line keeps its CR.
  script_panel_genscriptaddop("ADD CUBE\r\n\r\n  SELECTED DEL\r\n");
  ASSERT_EQ(nscript_panel_commands, 2);
  EXPECT_STREQ(script_panel_command[0], "ADD CUBE");
  EXPECT_STREQ(script_panel_command[1], "SELECTED DEL");
  script_panel_genscriptclean();
  const std::string longLine(300, 'x');
  script_panel_genscriptaddop(longLine.c_str());
  EXPECT_EQ(strlen(script_panel_command[0]), (size_t)PANEL_QUEUE_LINE - 1);
  const int dropped = nscript_panel_dropped;
  for (int i = 0; i < PANEL_QUEUE_LINES + 10; ++i) script_panel_genscriptaddop("l");
  EXPECT_EQ(nscript_panel_commands, PANEL_QUEUE_LINES);
  EXPECT_EQ(nscript_panel_dropped - dropped, 11);
}

char* Property = nullptr;
char** CurrentProperty() { return &Property; }

TEST_F(ScriptPanelTest, AddedObjectPropertyTextGrowsWithinItsBlock) {
  auto call = [](const char* signature, const char* text) {
    Variable arg;
    arg.text = const_cast<char*>(text);
    Entry(signature)->int_function(&arg);
    arg.text = nullptr;
  };
  // Not editing added objects: nothing happens.
  call("int AddAddedString(char *str)", "x");
  PanelHooks hooks = {};
  hooks.CurrentAddedProperty = CurrentProperty;
  InstallPanelHooks(&hooks);
  call("int AddAddedString(char *str)", "b");
  EXPECT_STREQ(Property, "b\r\n");
  call("int AddAddedString(char *str)", "c");
  call("int AddAddedStringAtBegin(char *str)", "a");
  EXPECT_STREQ(Property, "a\r\nb\r\n\r\nc");
  const std::string longText(3000, 'y');
  call("int AddAddedString(char *str)", longText.c_str());
  EXPECT_EQ(strlen(Property), 2047u);
  Variable none;
  Entry("int ResetAddedString()")->int_function(&none);
  EXPECT_EQ(Property, nullptr);
}

TEST_F(ScriptPanelTest, MeshBuiltInFailsAtRunTime) {
  ASSERT_EQ(LoadPanel("mesh.panel"), 1);
  testing::internal::CaptureStdout();
  Click(Titled("Mesh"), 0);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(SCRIPT_RUNTIME_ERROR, nullptr);
  EXPECT_STREQ(SCRIPT_RUNTIME_ERROR, "Function not available.");
}

TEST_F(ScriptPanelTest, MultipleSelectionRunsLoopOncePerSelectedObject) {
  ASSERT_EQ(LoadPanel("tools.panel"), 1);
  PanelHooks hooks = {};
  hooks.GetCurrentObject = GetCurrent;
  hooks.SetCurrentObject = SetCurrent;
  hooks.SelectionObjectCount = FiveObjects;
  InstallPanelHooks(&hooks);
  Current = 2;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[1] = WorldObjectSelected[3] = WorldObjectSelected[7] = 1;
  Click(Titled("Tools"), 256 + 1);
  EXPECT_EQ(Visited, (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(Current, 2);
}

}  // namespace
