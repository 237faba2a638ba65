// The animation, script-option and attribute panels: their rows, the per-frame
// routines and the handlers, with the neighbouring tools replaced by recorders.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/menus/menus.h"
#include "editor/menus/panels_anim.h"
#include "editor/menus/panelrows.h"
#include "editor/state/extra_anim.h"
#include "editor/state/extra_startup.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor/text/editinput.h"
#include "editor/text/edittextfns.h"
#include "editor/toolkit/panel.h"
#include "platform/duzod/bridge.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/anim.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "script/program.h"

namespace {

const char* const RENDER = "Render Parameters / Animations";
const char* const SCRIPTS = "Animation Script Options";
const char* const ATTRIBS = "Events/Animations/Attribs";

// What the recorders saw.
std::vector<std::string> calls;
int scriptSlot = 0;
int framesAfterRework = 0;
int worldSeen = 0, addedSeen = 0;
std::vector<int> sent;

void Note(const char* what, int arg) { calls.push_back(std::string(what) + " " + std::to_string(arg)); }

void InstallRecorders() {
  AnimPanelSlots& s = ANIM_PANEL_SLOTS;
  s = {};
  s.GetKey = [](int k) { Note("GetKey", k); };
  s.SetNbFrames = [](int n) { Note("SetNbFrames", n); };
  s.Start = [] { Note("Start", 0); };
  s.ResetCamera = [] { Note("ResetCamera", 0); };
  s.ResetObject = [] { Note("ResetObject", 0); };
  s.ResetObjectStart = [] { Note("ResetObjectStart", 0); };
  s.SetKey = [](int k) { Note("SetKey", k); };
  s.SetCameraKey = [](int k) { Note("SetCameraKey", k); };
  // The reworks change the frame count as the real ones may.
  s.LinearAll = [] { Anim.nbFrames = framesAfterRework; };
  s.Repeat = [] { Anim.nbFrames = framesAfterRework; };
  s.SmoothAll = [] { Anim.nbFrames = framesAfterRework; };
  s.PushTextEditor = [](int k) { Note("Push", k); };
  s.PopTextEditor = [](int k) {
    Note("Pop", k);
    scriptSlot = k;
  };
  s.ModifySelectedWOAttributes = [](int v) { Note("Attr", v); };
  s.ModifySelectedWOEnv = [](bool on) { Note("Env", on ? 1 : 0); };
  s.scriptCheck = &scriptSlot;
  s.worldSeen = &worldSeen;
  s.addedSeen = &addedSeen;
}

class AnimPanels : public ::testing::Test {
 protected:
  CObject3D world[3], added[3];
  WPanel* render = nullptr;
  WPanel* scripts = nullptr;
  WPanel* attribs = nullptr;

  void SetUp() override {
    InstallShellClipboard();  // the editor's, as its start-up installs it
    calls.clear();
    sent.clear();
    scriptSlot = 0;
    InstallRecorders();
    render = newPanel();
    BuildPanel(render, RenderParametersPanel());
    scripts = newPanel();
    BuildPanel(scripts, AnimationScriptOptionsPanel());
    attribs = newPanel();
    BuildPanel(attribs, EventsAnimationsAttribsPanel());
    for (int i = 0; i < 3; i++) {
      Scene.World[i] = &world[i];
      Scene.Added[i] = &added[i];
    }
    Scene.nbWorld = Scene.nbAdded = 3;
    worldSeen = addedSeen = 3;
    Scene.Focus = 0;
    TOGGLE_ADDED = 0;
    TOGGLE_SELECTION = 0;
    ANIM = 0;
    FLAG_NEWOBJECT = 0;
    Anim.key = Anim.prev = 0;
    Anim.nbFrames = 10;
    Anim.speed = 40;
    Item(render, 10)->value = 10;
    Item(render, 8)->value = 40;
    Bouton[0] = 1;
    SendMessageHook = [](int target, int message, int id, int value) {
      if (target == 0 && message == 666 && value == 0) sent.push_back(id);
    };
  }
  void TearDown() override {
    ANIM_PANEL_SLOTS = {};
    SendMessageHook = nullptr;
    for (int i = 0; i < 3; i++) Scene.World[i] = Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
    memset(Anim.tags, 0, sizeof Anim.tags);
    memset(TempNodesCount, 0, sizeof TempNodesCount);
    TOGGLE_ADDED = TOGGLE_SELECTION = ANIM = 0;
    Anim.key = Anim.prev = Anim.nbFrames = Anim.speed = 0;
    Bouton[0] = 0;
    FLAG_NEWOBJECT = 0;
  }
  static WItem* Item(WPanel* p, int id) { return GetPanelItem(p, id); }
};

// ---- Rows ----

struct RowCase {
  const char* panel;
  int id;
  int kind;
  const char* text;
  unsigned int condition;
  int value, first, second;
};

// The rows the editor frame reads by id, and samples of each table.
const RowCase ROWS[] = {
    {RENDER, 0, PROP_SWITCH, "3D Grid and Informations;No Grid, no informations", PANEL_EDITING, 0, 0, 0},
    {RENDER, 1, PROP_SLIDER, "Dist", PANEL_ALWAYS, 0, 100, 2000},
    {RENDER, 3, PROP_SLIDER, "Key", PANEL_ALWAYS, 0, 0, 500},
    {RENDER, 4, PROP_SLIDER, "Prev", PANEL_ALWAYS, 0, 0, 500},
    {RENDER, 8, PROP_SLIDER, "Spd", PANEL_ALWAYS, 40, 10, 500},
    {RENDER, 10, PROP_SLIDER, "Nb", PANEL_ALWAYS, 10, 0, 500},
    {RENDER, 15, PROP_SWITCH, "Play Animation;Stop", PANEL_ALWAYS, 0, 0, 0},
    {RENDER, 19, PROP_SWITCH, "Don't execute script;Execute Script", PANEL_STOPPED, 1, 0, 0},
    {RENDER, 24, PROP_SWITCH, "No Camera Animation;Camera Animation", PANEL_EDITOR, 0, 0, 0},
    {RENDER, 33, PROP_SLIDER, "Glow", PANEL_ALWAYS, 0, 0, 20},
    {RENDER, 43, PROP_3BUTTONS, "Object Clipboard;with Quats;Camera", PANEL_EDITING, 0, 0, 0},
    {RENDER, 554, PROP_SEPARATOR, nullptr, PANEL_ALWAYS, 0, 0, 0},
    {SCRIPTS, 512, PROP_CSTEXT, "Script Choice", PANEL_ANCHOR, 0, 0, 0},
    {SCRIPTS, 1, PROP_2BUTTONS_CHECK, "Main Script;Second Script", PANEL_OBJNULL | PANEL_WORLD | PANEL_ADDED, 0, 0, 0},
    {SCRIPTS, 7, PROP_BUTTON, "Get Global Variables Names", PANEL_ALWAYS, 0, 0, 0},
    {ATTRIBS, 10, PROP_3BUTTONS_CHECK, "Empty;Plain;Exterior", PANEL_WORLD, 0, 0, 0},
    {ATTRIBS, 14, PROP_3BUTTONS_CHECK, "Cube;Mesh;Full Mesh", PANEL_ADDED, 0, 0, 0},
    {ATTRIBS, 523, PROP_CSTEXT, "World Objects Additionnal Attribs", PANEL_ALWAYS, 0, 0, 0},
};

TEST_F(AnimPanels, RowsCarryTheirKindTextConditionAndRangeById) {
  for (const RowCase& c : ROWS) {
    SCOPED_TRACE(std::string(c.panel) + " id " + std::to_string(c.id));
    const WItem* it = Item(GetPanelByName(c.panel), c.id);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->kind, c.kind);
    if (c.text)
      EXPECT_STREQ(it->text, c.text);
    else
      EXPECT_EQ(it->text, nullptr);
    EXPECT_EQ(it->condition, c.condition);
    EXPECT_EQ(it->value, c.value);
    if (c.kind == PROP_SLIDER) {
      EXPECT_EQ(it->first, c.first);
      EXPECT_EQ(it->second, c.second);
    }
  }
}

TEST_F(AnimPanels, TablesHoldEveryRowAndTheLiveTexts) {
  EXPECT_EQ(RenderParametersPanel().count, 44);
  EXPECT_EQ(AnimationScriptOptionsPanel().count, 8);
  EXPECT_EQ(EventsAnimationsAttribsPanel().count, 16);
  EXPECT_EQ(Item(render, 517)->text, PANEL_KeyNumber);
  EXPECT_EQ(Item(render, 521)->text, PANEL_VitesseAnim);
  EXPECT_EQ(Item(render, 523)->text, PANEL_Frames);
  // Icons are those pending when the row is added: "Spd" clears them.
  EXPECT_STREQ(Item(render, 7)->icons[1], "anim.png");
  EXPECT_EQ(Item(render, 8)->icons[0], nullptr);
  // Ids are unique within each panel, so every lookup by id finds its own row.
  for (const PanelTable& t : {RenderParametersPanel(), AnimationScriptOptionsPanel(), EventsAnimationsAttribsPanel()})
    for (int a = 0; a < t.count; a++)
      for (int b = a + 1; b < t.count; b++) EXPECT_NE(t.rows[a].id, t.rows[b].id) << t.title << " " << t.rows[a].id;
}

// ---- Per frame ----

TEST_F(AnimPanels, TextsShowFramesKeysAndSpeed) {
  Anim.key = 2;
  Anim.prev = 1;
  Item(render, 3)->value = 2;
  Item(render, 4)->value = 1;
  ManagePanelAnim();
  EXPECT_STREQ(PANEL_Frames, "Number of Frames: 10");
  EXPECT_STREQ(PANEL_KeyNumber, "Key: 2   Prev: 1");
  EXPECT_STREQ(PANEL_VitesseAnim, "Anim Speed: 40");
}

TEST_F(AnimPanels, KeySliderShowsTheNewFramesStaticFlagAndKeepsBothFlags) {
  Anim.tags[2] = 0;
  Anim.tags[5] = 1;
  Anim.key = 2;
  Item(render, 3)->value = 5;
  Item(render, 31)->value = 0;
  ManagePanelAnim();
  EXPECT_EQ(Item(render, 31)->value, 1);
  EXPECT_EQ(Anim.tags[2], 0);
  EXPECT_EQ(Anim.tags[5], 1);
  EXPECT_EQ(Anim.key, 5);
  EXPECT_EQ(calls, std::vector<std::string>{"GetKey 5"});
  // On the same key the switch is stored as that frame's flag.
  Item(render, 31)->value = 0;
  ManagePanelAnim();
  EXPECT_EQ(Anim.tags[5], 0);
}

TEST_F(AnimPanels, NewFrameCountRangesTheKeySlidersAndStartsAgain) {
  Item(render, 3)->value = 4;
  Item(render, 10)->value = 25;
  ManagePanelAnim();
  EXPECT_EQ(Anim.nbFrames, 25);
  EXPECT_EQ(Item(render, 3)->second, 25);
  EXPECT_EQ(Item(render, 4)->second, 25);
  EXPECT_EQ(Item(render, 3)->value, 0);
  EXPECT_EQ(Anim.key, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"SetNbFrames 25", "Start 0"}));
}

TEST_F(AnimPanels, PlayRefusedWithTemporaryNodes) {
  TempNodesCount[1] = 2;
  Item(render, 15)->value = 1;
  ManagePanelAnim();
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(Item(render, 15)->value, 0);
  EXPECT_EQ(DEFER, 1);
  EXPECT_STREQ(str_Attention, "You cannot run animation with Temporary Nodes active.");
  DEFER = 0;
}

TEST_F(AnimPanels, PlayThenStopPutsTheRestPoseBack) {
  strcpy(added[1].Name, "TAG");
  Item(render, 15)->value = 1;
  ManagePanelAnim();
  EXPECT_EQ(ANIM, 1);
  // The pose play starts from is recorded, for the stop to give back.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Start 0"), calls.end());
  EXPECT_EQ(Scene.AddedAnimated[1], 0);
  EXPECT_EQ(Scene.AddedVisible[1], 1);
  Item(render, 3)->value = 6;
  Item(render, 15)->value = 0;
  ManagePanelAnim();
  EXPECT_EQ(ANIM, 0);
  EXPECT_EQ(Item(render, 3)->value, 0);
  EXPECT_EQ(Anim.key, 0);
  EXPECT_EQ(calls.back(), "GetKey -1");
  strcpy(added[1].Name, "");
}

TEST_F(AnimPanels, NewObjectsTakeTheirPoseIntoEveryKey) {
  ASSERT_TRUE(AnimCarveKeys(&Anim, 11));
  Anim.allocated = 1;
  Anim.frame = 10;
  addedSeen = 2;
  added[2].Coo = CVector{1, 2, 3};
  ManagePanelAnim();
  EXPECT_EQ(addedSeen, 3);
  EXPECT_EQ(FLAG_NEWOBJECT, 1);
  EXPECT_EQ(INDEX_ADDED_FLAG_OBJECT, 2);
  for (int k : {0, 10}) {
    EXPECT_EQ(Anim.positionAddedKeys[2][k].y, 2.0f);
    EXPECT_EQ(Anim.quaternionKeys[2][k].s, 1.0f);
  }
  EXPECT_EQ(Anim.startPositionAdded[2].z, 3.0f);
  AnimReleaseKeys(&Anim);
  Anim.allocated = Anim.frame = 0;
}

TEST_F(AnimPanels, ValidateAnimRangesKeySlidersToTheFrameCount) {
  Anim.nbFrames = 7;
  Item(render, 3)->value = 3;
  ValidateAnim();
  EXPECT_EQ(Item(render, 3)->second, 7);
  EXPECT_EQ(Item(render, 4)->second, 7);
  EXPECT_EQ(Item(render, 3)->value, 0);
  EXPECT_EQ(Item(render, 10)->value, 7);
}

// ---- "Render Parameters / Animations" handler ----

struct ReworkCase {
  unsigned int code;
  int before, after, speed;
};
// The speed is multiplied by the integer quotient of the frame counts.
const ReworkCase REWORKS[] = {
    {9728, 10, 20, 80},  // Linearize: 10 to 20 doubles
    {9728, 10, 15, 40},  // 10 to 15: quotient 1
    {9984, 10, 30, 120},
    {9728, 0, 20, 40},   // from no frames: unchanged
    {9474, 10, 20, 40},  // smoothing ranges the sliders only
};

TEST_F(AnimPanels, ReworksRangeTheSlidersAndRescaleTheSpeed) {
  for (const ReworkCase& c : REWORKS) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.before) + " to " + std::to_string(c.after));
    Anim.nbFrames = c.before;
    framesAfterRework = c.after;
    Item(render, 8)->value = 40;
    Item(render, 3)->value = 3;
    Bouton[0] = 1;
    command_render_params(c.code);
    EXPECT_EQ(Item(render, 8)->value, c.speed);
    EXPECT_EQ(Item(render, 10)->value, c.after);
    EXPECT_EQ(Item(render, 3)->second, c.after);
    EXPECT_EQ(Item(render, 3)->value, 0);
    EXPECT_EQ(Bouton[0], 0);
  }
}

struct MorphCase {
  unsigned int code;
  int frame, count, expected;
};
const MorphCase MORPHS[] = {
    {9218, 1, 4, 0},   // Key Morphing-- at 1
    {9218, 0, 4, 0},   // stays at 0
    {9218, 3, 4, 2},
    {9217, 3, 4, 3},   // Key Morphing++ at the last frame stays
    {9217, -1, 4, 0},
    {9217, 1, 4, 2},
    {9217, 0, 0, 0},   // no morph frames
    {9217, 2147483647, 2147483647, 2147483646},
    {9218, 5, -2147483647 - 1, 0},
};

TEST_F(AnimPanels, KeyMorphingStepsWithinTheMorphFrames) {
  for (const MorphCase& c : MORPHS) {
    SCOPED_TRACE(std::to_string(c.code) + " at " + std::to_string(c.frame));
    world[0].CurrentKey = c.frame;
    world[0].nKeys = c.count;
    Bouton[0] = 1;
    command_render_params(c.code);
    EXPECT_EQ(world[0].CurrentKey, c.expected);
  }
  world[0].nKeys = 0;
}

TEST_F(AnimPanels, KeyStoringFollowsTheFollowingKeysSwitch) {
  Anim.key = 8;
  command_render_params(3073);
  EXPECT_EQ(calls, std::vector<std::string>{"SetKey 8"});
  calls.clear();
  Item(render, 26)->value = 1;
  Bouton[0] = 1;
  command_render_params(3329);
  EXPECT_EQ(calls, (std::vector<std::string>{"SetCameraKey 8", "SetCameraKey 9", "SetCameraKey 10"}));
}

struct ButtonCase {
  unsigned int code;
  const char* call;  // null: none
  int act;           // command_act after, -1 untouched
  bool cleared;
  int flag;          // FLAG_NEWOBJECT after (set to 5 before)
};
const ButtonCase BUTTONS[] = {
    {1794, "ResetCamera 0", -1, true, 0},
    {1793, "ResetObject 0", -1, true, 0},
    {1795, "ResetObjectStart 0", -1, true, 0},
    {6400, nullptr, 45, false, 5},
    {6913, nullptr, 39, false, 5},
    {6914, nullptr, 40, false, 5},
    {8192, nullptr, -1, false, 0},
    {11011, nullptr, -1, false, 5},
    {4242, nullptr, -1, false, 5},  // no such button
};

TEST_F(AnimPanels, ButtonsRunTheirToolAndClearTheMouseAsTabled) {
  for (const ButtonCase& c : BUTTONS) {
    SCOPED_TRACE(c.code);
    calls.clear();
    command_act = -1;
    FLAG_NEWOBJECT = 5;
    Anim.tags[3] = 1;
    Bouton[0] = 1;
    command_render_params(c.code);
    if (c.call)
      EXPECT_EQ(calls, std::vector<std::string>{c.call});
    else
      EXPECT_TRUE(calls.empty());
    EXPECT_EQ(command_act, c.act);
    EXPECT_EQ(Bouton[0], c.cleared ? 0 : 1);
    EXPECT_EQ(FLAG_NEWOBJECT, c.flag);
    if (c.code == 8192) {
      EXPECT_EQ(Anim.tags[3], 0);
    }
  }
  command_act = 0;
  // Nothing while the button is up.
  calls.clear();
  Bouton[0] = 0;
  command_render_params(1794);
  EXPECT_TRUE(calls.empty());
}

TEST_F(AnimPanels, LoadAnimRecordsTheLeftShift) {
  TabKeys[329] = 1;
  command_render_params(6913);
  EXPECT_EQ(ANIM_FILE_SHIFT, 1);
  TabKeys[329] = 0;
  command_render_params(6914);
  EXPECT_EQ(ANIM_FILE_SHIFT, 0);
  command_act = 0;
}

TEST_F(AnimPanels, UpdateAnimationRebuildsTheFrames) {
  Anim.nbFrames = 6;
  command_render_params(10496);
  EXPECT_EQ(calls, (std::vector<std::string>{"SetNbFrames 0", "SetNbFrames 6", "Start 0"}));
  EXPECT_EQ(Item(render, 4)->second, 6);
  EXPECT_EQ(Bouton[0], 0);
}

// ---- Script choice ----

TEST_F(AnimPanels, ScriptChecksActAsOneFourWayGroup) {
  WItem* b = Item(scripts, 2);
  b->first = -10;  // "Third Script" clicked
  ManagePanelScriptOptions();
  EXPECT_EQ(calls, (std::vector<std::string>{"Push 0", "Pop 2"}));
  EXPECT_EQ(Item(scripts, 1)->first, 0);
  EXPECT_EQ(Item(scripts, 1)->second, 0);
  EXPECT_EQ(b->first, -10);
  EXPECT_EQ(b->second, 0);
  // Unchanged choice: nothing is switched.
  calls.clear();
  ManagePanelScriptOptions();
  EXPECT_TRUE(calls.empty());
  // The slot keys switch the same way; other numbers are ignored.
  ChangePanelScriptOptions(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"Push 2", "Pop 1"}));
  EXPECT_EQ(Item(scripts, 1)->second, -10);
  EXPECT_EQ(b->first, 0);
  calls.clear();
  ChangePanelScriptOptions(4);
  ChangePanelScriptOptions(-1);
  ChangePanelScriptOptions(1);
  EXPECT_TRUE(calls.empty());
}

// The text waiting for the shell's clipboard, carriage returns dropped.
std::string Clipboard() {
  std::string s;
  for (const char* c = textforclipboard; c && *c; c++)
    if (*c != '\r') s += *c;
  return s;
}

TEST_F(AnimPanels, GlobalNamesNeedACompiledScript) {
  Program program;
  program.globals[0].type = VAR_INT;
  program.globals[0].name = strdup("count");
  program.globals[1].type = VAR_FLOAT;
  program.globals[1].name = strdup("speed");
  program.nglobals = 2;
  Program* current = &program;
  int compiled = 0;
  ANIM_PANEL_SLOTS.animProg = &current;
  ANIM_PANEL_SLOTS.animProgCompiled = &compiled;
  SetClip("before", 7);
  command_animscript(1792);
  EXPECT_EQ(Clipboard(), "before");
  compiled = 1;
  command_animscript(1793);
  EXPECT_EQ(Clipboard(), "before");
  command_animscript(1792);
  EXPECT_EQ(Clipboard(), "int count;\nfloat speed;\n");
}

// ---- Attributes ----

TEST_F(AnimPanels, PositionAndPhysicButtonsSendTheirCommands) {
  const unsigned int codes[] = {257, 258, 513, 514, 1025, 1026, 1281, 1282, 1793, 1794, 2049, 2050};
  for (unsigned int c : codes) command_ev_att_etc(c);
  EXPECT_EQ(sent, (std::vector<int>{40184, 40185, 40186, 40187, 40189, 40190, 40191, 40192, 243, 244, 281, 282}));
  sent.clear();
  Scene.Focus = -1;
  command_ev_att_etc(257);
  EXPECT_TRUE(sent.empty());
}

TEST_F(AnimPanels, AttributeButtonsCheckTheirGroupAndSetTheObject) {
  // World mode: the world group, and the added buttons refuse.
  Bouton[0] = 1;
  command_ev_att_etc(2563);
  EXPECT_EQ(Item(attribs, 10)->third, -10);
  EXPECT_EQ(Item(attribs, 10)->first, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"Attr 2"});
  EXPECT_EQ(Bouton[0], 0);
  calls.clear();
  Bouton[0] = 1;
  command_ev_att_etc(3074);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Bouton[0], 1);

  // Added mode: items 12 and 13 as one group; shapes in the physics byte.
  TOGGLE_ADDED = 1;
  Scene.Focus = 1;
  command_ev_att_etc(3330);
  EXPECT_EQ(calls, std::vector<std::string>{"Attr 5"});
  EXPECT_EQ(Item(attribs, 13)->second, -10);
  EXPECT_EQ(Item(attribs, 12)->first, 0);
  command_ev_att_etc(3074);
  EXPECT_EQ(Item(attribs, 12)->second, -10);
  EXPECT_EQ(Item(attribs, 13)->second, 0);
  command_ev_att_etc(3587);
  EXPECT_EQ(Scene.AddedProps[1], 6);
  EXPECT_EQ(Item(attribs, 14)->third, -10);
  added[1].Env = 1;
  calls.clear();
  command_ev_att_etc(3840);
  EXPECT_EQ(calls, std::vector<std::string>{"Env 0"});
  Scene.AddedProps[1] = 0;
}

TEST_F(AnimPanels, MultipleSelectionSetsEverySelectedObject) {
  TOGGLE_ADDED = 1;
  TOGGLE_SELECTION = 1;
  WorldObjectSelected[0] = WorldObjectSelected[2] = 1;
  added[0].Env = 0;
  added[2].Env = 1;
  command_ev_att_etc(3329);
  EXPECT_EQ(added[0].Status, 4);
  EXPECT_EQ(added[2].Status, 4);
  EXPECT_EQ(added[1].Status, 0);
  command_ev_att_etc(3840);
  EXPECT_EQ(added[0].Env, 1);
  EXPECT_EQ(added[2].Env, 0);
  EXPECT_TRUE(calls.empty());
  for (CObject3D& o : added) o.Status = o.Env = 0;
}

TEST_F(AnimPanels, AttribChecksFollowTheSelectedObject) {
  world[0].Status = 1;
  ManagePanelAttribs();
  EXPECT_EQ(Item(attribs, 10)->second, -10);
  TOGGLE_ADDED = 1;
  Scene.Focus = 2;
  added[2].Status = 4;
  Scene.AddedProps[2] = 5;
  ManagePanelAttribs();
  EXPECT_EQ(Item(attribs, 13)->first, -10);
  EXPECT_EQ(Item(attribs, 12)->first, 0);
  EXPECT_EQ(Item(attribs, 14)->second, -10);
  // Other values leave the checks.
  added[2].Status = 9;
  Scene.AddedProps[2] = 3;
  ManagePanelAttribs();
  EXPECT_EQ(Item(attribs, 13)->first, -10);
  EXPECT_EQ(Item(attribs, 14)->second, -10);
  world[0].Status = added[2].Status = 0;
  Scene.AddedProps[2] = 0;
}

// Selections outside the lists and counts past the tables: every handler and
// routine leaves the objects and panels alone.
TEST_F(AnimPanels, HostileSelectionsAreIgnored) {
  struct Situation {
    int focus, world, added, mode;
  };
  const Situation SITUATIONS[] = {{9000, 3, 3, 0}, {9000, 3, 3, 1}, {3, -5, 100000, 1}, {-7, 100000, -1, 0}};
  for (const Situation& c : SITUATIONS) {
    SCOPED_TRACE(c.focus);
    Scene.Focus = c.focus;
    Scene.nbWorld = c.world;
    Scene.nbAdded = c.added;
    worldSeen = addedSeen = 0;
    TOGGLE_ADDED = c.mode;
    for (unsigned int code = 0; code < 11100; code++) {
      Bouton[0] = 1;
      command_render_params(code);
      command_ev_att_etc(code);
      command_animscript(code);
    }
    ManagePanelAnim();
    ManagePanelAttribs();
    ManagePanelScriptOptions();
    for (const CObject3D& o : world) EXPECT_EQ(o.Status, 0);
    for (const CObject3D& o : added) EXPECT_EQ(o.Status, 0);
    EXPECT_EQ(Item(attribs, 10)->first, 0);
  }
  command_act = 0;
  Anim.nbFrames = 0;
}

}  // namespace
