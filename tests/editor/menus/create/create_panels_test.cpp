// The "Create Objects", "Modes" and "Object Functions" panels: their rows, the
// commands their buttons start, the per-frame reading of the "Modes" checks,
// the replicate model's operations with its history, and the batches.
#include <gtest/gtest.h>
#include <string.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "editor/menus/menus.h"
#include "editor/menus/panelmodes.h"
#include "editor/menus/panelrows.h"
#include "editor/menus/panels_create.h"
#include "editor/state/banks.h"
#include "editor/state/extra_create.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_viewport.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/queues.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "foundation/hostwindows.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "platform/duzod/input.h"
#include "platform/kit/window.h"
#include "render/texturestrip.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

std::vector<std::tuple<int, int, int, int>> sent;
void Record(int target, int message, int id, int value) { sent.emplace_back(target, message, id, value); }

// A mesh of the given positions and faces, named name.
CObject3D* Mesh(const char* name, const std::vector<CVector>& p, const std::vector<std::array<int, 3>>& f) {
  CObject3D* o = new CObject3D;
  o->Init((int)p.size(), (int)f.size());
  for (size_t i = 0; i < p.size(); i++) o->Vertices[i].Stok = p[i];
  for (size_t i = 0; i < f.size(); i++) o->Faces[i].Init(f[i][0], f[i][1], f[i][2]);
  o->SetFaces();
  strncpy(o->Name, name, OBJECT_NAME_SIZE - 1);
  o->Modified = 0;
  return o;
}

CObject3D* Triangle(const char* name = "tri") {
  return Mesh(name, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {{0, 1, 2}});
}

// Two quads of a unit square; their shared corners weld.
CObject3D* Square(const char* name) {
  return Mesh(name, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {3, 4, 5}});
}

class Panels : public ::testing::Test {
 protected:
  static WPanel* create;
  static WPanel* modes;
  static WPanel* functions;

  void SetUp() override {
    if (!modes) {
      create = newPanel();
      modes = newPanel();
      functions = newPanel();
    }
    BuildPanel(create, CreateObjectsPanel());
    BuildPanel(modes, ModesPanel());
    BuildPanel(functions, ObjectFunctionsPanel());
    sent.clear();
    SendMessageHook = Record;
    COMMAND_CREATE_FUNCTION = -1;
    command_act = -1;
    Bouton[0] = 1;
    TabKeys[KEY_LEFT_SHIFT] = 0;
    TOGGLE_ADDED = 0;
    Scene.Focus = 0;
    MODE1 = MODE3 = MODE4 = MODE5 = MODE6 = 0;
    MODE2 = 1;
    MODECUT = SPOUZE_FORMS = POZADDED_SINGLE = 0;
    ADD_PET_ON_FACE = ADD_REP_SEGMENT = 0;
    POZADDED_SELECTMODE = 0;
    old_act_texture_selection = -1;
    SELECTED_TEXTURE = -1;
    str_Attention[0] = 0;
    WAIT_TOOLTIP = 0;
    ReplicateAdded = Triangle("model");
  }

  void TearDown() override {
    SendMessageHook = nullptr;
    for (CObject3D** slot : {&ReplicateAdded, &ReplicateAdded2, &ReplicateAdded3, &ReplicateAdded4}) {
      CObject3D* o = *slot;
      *slot = nullptr;
      if (o && o != ReplicateAdded && o != ReplicateAdded2 && o != ReplicateAdded3 && o != ReplicateAdded4) DeleteObject(o);
    }
    for (int i = 0; i < Scene.nbAdded; i++) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    for (int i = 0; i < Scene.nbWorld; i++) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    Scene.nbAdded = Scene.nbWorld = 0;
    TOGGLE_ADDED = 0;
    Bouton[0] = 0;
  }

  static WItem* Row(WPanel* p, int id) { return GetPanelItem(p, id); }
  void AddAdded(CObject3D* o) { Scene.Added[Scene.nbAdded++] = o; }
};
WPanel* Panels::create = nullptr;
WPanel* Panels::modes = nullptr;
WPanel* Panels::functions = nullptr;

// ---- Rows ---------------------------------------------------------------

TEST_F(Panels, RowCountsAndTitles) {
  struct Count {
    PanelTable table;
    const char* title;
    int rows;
  };
  const Count counts[] = {{CreateObjectsPanel(), "Create Objects", 19},
                          {ModesPanel(), "Modes", 29},
                          {ObjectFunctionsPanel(), "Object Functions", 28}};
  for (const Count& c : counts) {
    EXPECT_STREQ(c.table.title, c.title);
    EXPECT_EQ(c.table.count, c.rows) << c.title;
  }
  // The frame finds the face-selection switch and the "NT" slider by id and the
  // strip writes the slider by place: both give the same rows.
  EXPECT_EQ(Row(modes, 2), &modes->items[2]);
  EXPECT_EQ(Row(modes, 5), &modes->items[5]);
  EXPECT_EQ(create->itemCount, 19);
  EXPECT_EQ(modes->itemCount, 29);
  EXPECT_EQ(functions->itemCount, 28);
}

TEST_F(Panels, SampleRows) {
  struct Sample {
    WPanel** panel;
    int id;
    int kind;
    const char* text;
    unsigned int condition;
    const char* icon0;
    const char* icon2;
    int value, first, second, third;
  };
  const unsigned int creatable = PANEL_OBJNULL | PANEL_WORLD | PANEL_ADDED;
  const Sample samples[] = {
      {&create, 512, PROP_CSTEXT, "Primitives", PANEL_ALWAYS, nullptr, nullptr, 0, 0, 0, 0},
      {&create, 1, PROP_3BUTTONS, "Cube;Cylindre;Tunnel", creatable, "cube.png", "tunnel.png", 0, 0, 0, 0},
      {&create, 3, PROP_3BUTTONS, "Sphere;Triangle;Tore", creatable, "sphere.png", "tore.png", 0, 0, 0, 0},
      {&create, 10, PROP_2BUTTONS, "Bank 1;Bank 2", PANEL_OBJ, "one.png", nullptr, 0, 0, 0, 0},
      {&create, 16, PROP_BUTTON, "Delete", PANEL_OBJ, nullptr, nullptr, 0, 0, 0, 0},
      {&create, 18, PROP_BUTTON, "Convert to World", PANEL_ADDED, nullptr, nullptr, 0, 0, 0, 0},
      {&modes, 512, PROP_CSTEXT, "Visibility", PANEL_ANCHOR, nullptr, nullptr, 0, 0, 0, 0},
      {&modes, 1, PROP_3BUTTONS_CHECK, "Interior;Exterior;In Selection", PANEL_ALWAYS, "cube_i.png", "cube_s.png", 0, -10, -10, 0},
      {&modes, 2, PROP_SWITCH, "Normal Selecting Faces;Only Continuous Selecting Faces", PANEL_ALWAYS, "detach.png", nullptr, 0, 0, 0, 0},
      {&modes, 5, PROP_SLIDER, "NT", PANEL_ALWAYS, nullptr, nullptr, 0, 0, 448, 0},
      {&modes, 6, PROP_3BUTTONS_CHECK, "Replicates;No Added Warp;Silly Impostors", PANEL_ALWAYS, "apply.png", "round.png", 0, -10, 0, 0},
      {&modes, 521, PROP_SEPARATOR, nullptr, PANEL_ALWAYS, nullptr, nullptr, 0, 0, 0, 0},
      {&modes, 16, PROP_3BUTTONS, "Scale 3/4;Scale 4/3;Negate", PANEL_POSEADDED, nullptr, nullptr, 0, 0, 0, 0},
      {&modes, 26, PROP_BUTTON_CHECK, "Segment Pose", PANEL_POSEADDED, "xyz.png", nullptr, 0, 0, 0, 0},
      {&modes, 28, PROP_BUTTON, "Flatten Vertical", PANEL_ALWAYS, "apply.png", nullptr, 0, 0, 0, 0},
      {&functions, 512, PROP_CSTEXT, "Single Object", PANEL_ANCHOR, nullptr, nullptr, 0, 0, 0, 0},
      {&functions, 12, PROP_2BUTTONS, "Boolean Add;Boolean Sub", PANEL_SELPREV, "add.png", nullptr, 0, 0, 0, 0},
      {&functions, 15, PROP_BUTTON, "Delete", PANEL_SELECTFACES, nullptr, nullptr, 0, 0, 0, 0},
      {&functions, 533, PROP_CTEXT, "Options for optimizations", PANEL_ALWAYS, nullptr, nullptr, 0, 0, 0, 0},
      {&functions, 23, PROP_BUTTON, "Linearize Additionnals (no double)", PANEL_ALWAYS, nullptr, nullptr, 0, 0, 0, 0},
      {&functions, 28, PROP_BUTTON, "Dispatch Alpha Texture MapCoord 1/3", PANEL_WORLD | PANEL_ADDED, nullptr, nullptr, 0, 0, 0, 0},
  };
  for (const Sample& s : samples) {
    const WItem* it = Row(*s.panel, s.id);
    ASSERT_NE(it, nullptr) << (*s.panel)->title << " " << s.id;
    SCOPED_TRACE(s.text ? s.text : "(separator)");
    EXPECT_EQ(it->kind, s.kind);
    if (s.text)
      EXPECT_STREQ(it->text, s.text);
    else
      EXPECT_EQ(it->text, nullptr);
    EXPECT_EQ(it->condition, s.condition);
    EXPECT_STREQ(it->icons[0] ? it->icons[0] : "", s.icon0 ? s.icon0 : "");
    EXPECT_STREQ(it->icons[2] ? it->icons[2] : "", s.icon2 ? s.icon2 : "");
    EXPECT_EQ(it->value, s.value);
    EXPECT_EQ(it->first, s.first);
    EXPECT_EQ(it->second, s.second);
    EXPECT_EQ(it->third, s.third);
  }
}

// A row acts when its condition shares a bit with the frame's mask.
TEST_F(Panels, ActiveRowsByState) {
  struct Case {
    WPanel** panel;
    int id;
    unsigned int mask;
    bool active;
  };
  const unsigned int nothing = PANEL_OBJNULL | PANEL_STOPPED | PANEL_EDITOR;
  const unsigned int world = PANEL_WORLD | PANEL_OBJ | PANEL_NOTBONES | PANEL_STOPPED | PANEL_EDITOR;
  const Case cases[] = {
      {&create, 1, nothing, true},  {&create, 16, nothing, false}, {&create, 16, world, true},
      {&create, 18, world, false},  {&create, 17, world, true},    {&create, 1, PANEL_EDITOR, false},
      {&modes, 2, PANEL_EDITOR, true}, {&modes, 16, world, false},  {&modes, 16, world | PANEL_POSEADDED, true},
      {&modes, 512, world, false},  {&functions, 11, world, false}, {&functions, 11, world | PANEL_SELPREV, true},
      {&functions, 15, world | PANEL_SELECTFACES, true},          {&functions, 28, nothing, false},
  };
  for (const Case& c : cases) {
    const WItem* it = Row(*c.panel, c.id);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ((it->condition & c.mask) != 0, c.active) << (*c.panel)->title << " " << c.id;
  }
}

// ---- What the buttons start ----------------------------------------------

TEST_F(Panels, CreateObjectsCommands) {
  struct Case {
    unsigned int code;
    int create, send, act;
  };
  const Case cases[] = {
      {257, 40069, -1, -1}, {258, 40070, -1, -1}, {259, 40071, -1, -1}, {513, 626, -1, -1},
      {515, 40212, -1, -1}, {770, 342, -1, -1},   {1027, 593, -1, -1},  {1280, 40203, -1, -1},
      {1793, -1, 40100, -1}, {2050, -1, 40103, -1}, {2561, -1, 254, -1}, {2818, -1, 260, -1},
      {3329, -1, -1, 0},    {3586, -1, -1, 3},    {4096, -1, 40110, -1}, {4352, -1, 261, -1},
      {4608, -1, 277, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    sent.clear();
    COMMAND_CREATE_FUNCTION = command_act = -1;
    Bouton[0] = 1;
    command_create(c.code);
    EXPECT_EQ(COMMAND_CREATE_FUNCTION, c.create);
    EXPECT_EQ(command_act, c.act);
    if (c.send < 0) {
      EXPECT_TRUE(sent.empty());
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], std::make_tuple(0, 666, c.send, 0));
    }
    EXPECT_EQ(Bouton[0], 0);
  }
  // A code of no button leaves everything, the mouse press included.
  Bouton[0] = 1;
  command_create(260);
  command_create(4097);
  EXPECT_EQ(COMMAND_CREATE_FUNCTION, -1);
  EXPECT_EQ(Bouton[0], 1);
}

TEST_F(Panels, ObjectFunctionsCommands) {
  struct Case {
    unsigned int code;
    int act, send;
  };
  const Case cases[] = {
      {257, 25, -1}, {259, 32, -1}, {515, 28, -1}, {769, 22, -1}, {1027, 16, -1}, {1283, 17, -1},
      {1539, 31, -1}, {1794, 34, -1}, {2304, 4, -1}, {2818, 43, -1}, {3074, 19, -1}, {3328, 21, -1},
      {3840, -1, 40152}, {4353, -1, 268}, {4354, -1, 40208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    sent.clear();
    command_act = -1;
    Bouton[0] = 1;
    command_objectfunctions(c.code);
    EXPECT_EQ(command_act, c.act);
    if (c.send >= 0) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0], std::make_tuple(0, 666, c.send, 0));
    }
    EXPECT_EQ(Bouton[0], 0);
  }
}

TEST_F(Panels, VisibilityFiltersRunTheirCommandsAndShowTheirState) {
  const unsigned int codes[] = {257, 258, 259};
  for (unsigned int c : codes) command_modes(c);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(std::get<2>(sent[0]), 40094);
  EXPECT_EQ(std::get<2>(sent[1]), 40095);
  EXPECT_EQ(std::get<2>(sent[2]), 40233);

  FILTER_VOID = 0, FILTER_FULL = 1, FILTER_CULLING = 1;
  ManagePanelModes();
  const WItem* it = Row(modes, 1);
  EXPECT_EQ(it->first, 0);
  EXPECT_EQ(it->second, -10);
  EXPECT_EQ(it->third, -10);
  FILTER_VOID = 1, FILTER_FULL = 0, FILTER_CULLING = 0;
  ManagePanelModes();
  EXPECT_EQ(it->first, -10);
  EXPECT_EQ(it->second, 0);
  EXPECT_EQ(it->third, 0);
}

TEST_F(Panels, CloseFacesSelectedWithoutFacesSaysNothingToDo) {
  Scene.World[Scene.nbWorld++] = Triangle("w");
  command_objectfunctions(4864);
  EXPECT_STREQ(str_Attention, "There is nothing to do with your selection.");
  EXPECT_EQ(Bouton[0], 0);
}

// ---- "Modes" checks read each frame ---------------------------------------

TEST_F(Panels, PoseModeChoice) {
  struct Case {
    const char* name;
    int row, button;  // the button checked before the frame
    bool model;
    int selectMode;
    int* mode;
  };
  const Case cases[] = {
      {"replicates", 6, 0, true, 0, &MODE2},
      {"silly impostors", 6, 2, true, 1, &MODE3},
      {"silly impostors without a model", 6, 2, false, 2, &MODE1},
      {"replicates without a model", 6, 0, false, 2, &MODE1},
      {"no added warp", 6, 1, false, 4, &MODE5},
      {"flat texture", 4, 1, true, 3, &MODE4},
      {"inflate", 4, 2, true, 5, &MODE6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildPanel(modes, ModesPanel());
    MODE1 = MODE3 = MODE4 = MODE5 = MODE6 = 0;
    MODE2 = 1;
    if (!c.model) DeleteObject(ReplicateAdded), ReplicateAdded = nullptr;
    if (!ReplicateAdded) ReplicateAdded = c.model ? Triangle("model") : nullptr;
    WItem* textures = Row(modes, 4);
    WItem* replicates = Row(modes, 6);
    replicates->first = 0;  // "Replicates" starts checked
    int* states[2][3] = {{&textures->first, &textures->second, &textures->third},
                         {&replicates->first, &replicates->second, &replicates->third}};
    *states[c.row == 4 ? 0 : 1][c.button] = -10;
    if (c.mode == &MODE2) MODE2 = 0;  // so that the check is new
    ManagePanelPatch();
    EXPECT_EQ(POZADDED_SELECTMODE, c.selectMode);
    EXPECT_EQ(*c.mode, 1);
    EXPECT_EQ(MODE1 + MODE2 + MODE3 + MODE4 + MODE5 + MODE6, 1);
    int checked = 0;
    for (auto& row : states)
      for (int* s : row) checked += *s < 0;
    EXPECT_EQ(checked, 1);
  }
}

TEST_F(Panels, ExclusiveChecks) {
  WItem* pet = Row(modes, 12);
  WItem* cut = Row(modes, 7);
  pet->first = -10;
  cut->second = -10;
  ManagePanelPatch();
  EXPECT_EQ(ADD_PET_ON_FACE, 1);
  EXPECT_EQ(MODECUT, 2);
  pet->second = -10;  // "Bosse" now checked too
  cut->third = -10;
  ManagePanelPatch();
  EXPECT_EQ(ADD_PET_ON_FACE, 2);
  EXPECT_EQ(pet->first, 0);
  EXPECT_EQ(MODECUT, 3);
  EXPECT_EQ(cut->second, 0);
  pet->second = 0;
  cut->third = 0;
  ManagePanelPatch();
  EXPECT_EQ(ADD_PET_ON_FACE, 0);
  EXPECT_EQ(MODECUT, 0);

  Row(modes, 8)->second = -10;
  Row(modes, 26)->value = -10;
  ManagePanelPatch();
  EXPECT_EQ(SPOUZE_FORMS, 0);
  EXPECT_EQ(POZADDED_SINGLE, 1);
  EXPECT_EQ(ADD_REP_SEGMENT, 1);
}

TEST_F(Panels, TextureSliderSelectsTheStripEntry) {
  const int savedCount = NBRE_TEXTURES_TRENDER;
  NBRE_TEXTURES_TRENDER = 3;
  CORRESPONDACE_TEXTURE[0] = 4, CORRESPONDACE_TEXTURE[1] = 9, CORRESPONDACE_TEXTURE[2] = 12;
  WItem* nt = Row(modes, 5);
  nt->value = 9;
  ManagePanelPatch();
  EXPECT_EQ(SELECTED_TEXTURE, 1);
  EXPECT_EQ(old_act_texture_selection, 9);
  SELECTED_TEXTURE = 2;  // the strip chose another entry: the same value changes nothing
  ManagePanelPatch();
  EXPECT_EQ(SELECTED_TEXTURE, 2);
  nt->value = 10;
  ManagePanelPatch();
  EXPECT_EQ(SELECTED_TEXTURE, -1);
  NBRE_TEXTURES_TRENDER = savedCount;
}

// ---- The replicate model ------------------------------------------------

TEST_F(Panels, ScaleAndNegateChangeHeightsOnly) {
  struct Case {
    unsigned int code;
    float y[3];
  };
  // From the model's heights 2, 5 and 8.
  const Case cases[] = {{4097, {1.5f, 3.75f, 6.0f}}, {4098, {2.6666667f, 6.666667f, 10.666667f}}, {4099, {6, 3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TearDown();
    SetUp();
    command_modes(c.code);
    const CVertex* v = ReplicateAdded->Vertices;
    for (int i = 0; i < 3; i++) {
      EXPECT_FLOAT_EQ(v[i].Stok.x, 1 + 3 * i);
      EXPECT_FLOAT_EQ(v[i].Stok.y, c.y[i]);
      EXPECT_FLOAT_EQ(v[i].Stok.z, 3 + 3 * i);
    }
    EXPECT_EQ(Bouton[0], 0);
  }
}

TEST_F(Panels, TwoFlipsRestoreTheModelAndPushTwoSteps) {
  CObject3D* first = ReplicateAdded;
  command_modes(5377);
  CObject3D* flipped = ReplicateAdded;
  EXPECT_FLOAT_EQ(flipped->Vertices[1].Stok.x, -4);
  command_modes(5377);
  EXPECT_EQ(ReplicateAdded2, flipped);
  EXPECT_EQ(ReplicateAdded3, first);
  EXPECT_EQ(ReplicateAdded4, nullptr);
  for (int i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(ReplicateAdded->Vertices[i].Stok.x, first->Vertices[i].Stok.x);
    EXPECT_FLOAT_EQ(ReplicateAdded->Vertices[i].Stok.y, first->Vertices[i].Stok.y);
  }
  const CFace& f = ReplicateAdded->Faces[0];
  EXPECT_EQ(f.v0 + f.v1 * 3 + f.v2 * 9, 0 + 1 * 3 + 2 * 9);  // orientation inverted twice
}

TEST_F(Panels, QuarterTurnsCancel) {
  command_modes(4610);  // +90 /Y
  EXPECT_NEAR(ReplicateAdded->Vertices[0].Stok.y, 2, 1e-5);
  EXPECT_NEAR(ReplicateAdded->Vertices[0].Stok.x * ReplicateAdded->Vertices[0].Stok.x +
                  ReplicateAdded->Vertices[0].Stok.z * ReplicateAdded->Vertices[0].Stok.z, 10, 1e-4);
  command_modes(4866);  // -90 /Y
  EXPECT_NEAR(ReplicateAdded->Vertices[0].Stok.x, 1, 1e-5);
  EXPECT_NEAR(ReplicateAdded->Vertices[0].Stok.z, 3, 1e-5);
}

// The version leaving the history is released (the leak check at exit sees
// any that is not), unless a slot still holds it.
TEST_F(Panels, HistoryReleasesWhatLeavesIt) {
  for (int i = 0; i < 6; i++) command_modes(4097);
  EXPECT_NE(ReplicateAdded4, nullptr);
  EXPECT_NE(ReplicateAdded4, ReplicateAdded3);

  // The oldest version also held one step newer: it stays alive.
  CObject3D* shared = ReplicateAdded3;
  DeleteObject(ReplicateAdded4);
  ReplicateAdded4 = shared;
  DeleteObject(ReplicateAdded2);
  ReplicateAdded2 = nullptr;
  command_modes(4097);
  EXPECT_EQ(ReplicateAdded4, shared);
  EXPECT_EQ(ReplicateAdded4->nVertices, 3);

  // Left Shift replaces the model by its copy and releases the old one.
  TabKeys[KEY_LEFT_SHIFT] = 1;
  CObject3D* history = ReplicateAdded2;
  command_modes(4098);
  EXPECT_EQ(ReplicateAdded2, history);
}

TEST_F(Panels, NoModelMeansNoOperation) {
  DeleteObject(ReplicateAdded);
  ReplicateAdded = nullptr;
  command_modes(4097);
  command_modes(5378);
  command_modes(2560);
  EXPECT_EQ(ReplicateAdded, nullptr);
  EXPECT_EQ(ReplicateAdded2, nullptr);
}

// Faces naming vertices the object lacks: every operation stays inside the
// arrays, and a batch that cannot convert keeps the object.
TEST_F(Panels, FacesWithMissingCornersAreLeftSafe) {
  const std::vector<CVector> p = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  DeleteObject(ReplicateAdded);
  ReplicateAdded = Mesh("broken", p, {{0, 1, 7}});
  for (unsigned int code : {4097u, 4099u, 4610u, 5377u}) command_modes(code);
  EXPECT_EQ(ReplicateAdded->nFaces, 1);

  CObject3D* o = Mesh("broken", p, {{0, 1, 2}, {0, -1, 2}});
  AddAdded(o);
  for (unsigned int code : {5376u, 5632u, 5888u, 6912u}) command_objectfunctions(code);
  EXPECT_EQ(Scene.Added[0], o);
  EXPECT_FALSE(SetObjectDouble(o));
  EXPECT_FALSE(SetObjectWithAlpha(o));
}

TEST_F(Panels, ChangeToImpostor) {
  AddAdded(Square("other"));
  command_modes(2560);
  EXPECT_EQ(ReplicateAdded->Impostor, -1);
  EXPECT_EQ(WAIT_TOOLTIP, 0);
  EXPECT_EQ(Bouton[0], 1);

  AddAdded(Triangle("model"));
  command_modes(2560);
  EXPECT_EQ(ReplicateAdded->Impostor, 1);
  EXPECT_EQ(WAIT_TOOLTIP, 50);
  EXPECT_STREQ(kit::ToolTipText(), "ADDED POSE TO IMPOSTOR FOUND !");
}

TEST_F(Panels, AutoAndFlattenNeedASelectedObject) {
  Scene.Focus = 3;  // no such object
  command_modes(5889);
  EXPECT_EQ(Bouton[0], 0);  // cleared first
  Bouton[0] = 1;
  command_modes(7168);
  EXPECT_EQ(Bouton[0], 1);
}

// ---- Face markings and batches --------------------------------------------

// Face 0 and its reversed copy at place `at` among faces that have no double;
// with 4 vertices the window is 4, so a face meets the 8 faces from k - 8 on.
struct DoubleCase {
  int at;
  bool found;
};
class Doubles : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(Doubles, WindowRule) {
  const DoubleCase c = GetParam();
  std::vector<std::array<int, 3>> faces(c.at + 4, std::array<int, 3>{0, 1, 3});
  faces[0] = {0, 1, 2};
  faces[c.at] = {0, 2, 1};
  CObject3D* o = Mesh("d", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, faces);
  EXPECT_EQ(SetObjectDouble(o), c.found);
  EXPECT_EQ(o->Faces[0].flags, c.found ? 0 : 1);
  EXPECT_EQ(o->Faces[c.at].flags, c.found ? 0 : 1);
  EXPECT_EQ(o->Faces[c.at + 1].flags, 1);
  DeleteObject(o);
}

INSTANTIATE_TEST_SUITE_P(Create, Doubles,
                         ::testing::Values(DoubleCase{1, true}, DoubleCase{7, true}, DoubleCase{8, true},
                                           DoubleCase{9, false}, DoubleCase{20, false}));

TEST(FaceMarks, NullAndEmptyObjects) {
  EXPECT_FALSE(SetObjectDouble(nullptr));
  EXPECT_FALSE(SetObjectAlpha(nullptr));
  EXPECT_FALSE(SetObjectWithAlpha(nullptr));
  CObject3D empty;
  EXPECT_FALSE(SetObjectDouble(&empty));
}

std::vector<std::string> progress;
void RecordProgress(const char* text, float) { progress.emplace_back(text ? text : ""); }

// Each batch opens the progress window with its title, moves it after every
// object of the list and closes it.
TEST_F(Panels, BatchProgress) {
  struct Case {
    unsigned int code;
    const char* title;
  };
  const Case cases[] = {
      {5376, "Linerarize additionnals..."},
      {5632, "Linerarize additionnals with no alpha..."},
      {5888, "Linerarize additionnals with no double faces..."},
      {6912, "Dispatch MapCoord with alpha..."},
      {7168, "Dispatch MapCoord with alpha..."},
  };
  AddAdded(Square("a"));
  AddAdded(Square("NAVb"));
  TOGGLE_ADDED = 1;
  SetProgressBarCHook = RecordProgress;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    progress.clear();
    command_objectfunctions(c.code);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], c.title);
    EXPECT_EQ(ProgressBarOpen, 0);
  }
  SetProgressBarCHook = nullptr;
}

TEST_F(Panels, LinearizeSkipsWhatIsNotPlain) {
  AddAdded(Square("plain"));
  AddAdded(Square("NAVMESH"));
  AddAdded(Square("replicate"));
  Scene.Added[2]->Impostor = 0;
  CObject3D* before[3] = {Scene.Added[0], Scene.Added[1], Scene.Added[2]};
  command_objectfunctions(5376);
  EXPECT_NE(Scene.Added[0], before[0]);
  EXPECT_EQ(Scene.Added[0]->nVertices, 4);
  EXPECT_EQ(Scene.Added[0]->Modified, 1);
  EXPECT_STREQ(Scene.Added[0]->Name, "plain");
  EXPECT_EQ(Scene.Added[1], before[1]);
  EXPECT_EQ(Scene.Added[1]->nVertices, 6);
  EXPECT_EQ(Scene.Added[2], before[2]);
  EXPECT_EQ(Bouton[0], 0);
}

// The object welds mappings within 0.1 x SMALLF2, its child within SMALLF2: a
// corner pair whose mappings lie 0.0005 apart stays apart in the object and
// becomes one in the child.
TEST_F(Panels, LinearizeConvertsTheChildWithItsOwnTolerance) {
  const float smallf2 = SMALLF2;
  ASSERT_FLOAT_EQ(smallf2, 0.001f);
  AddAdded(Square("parent"));
  Scene.Added[0]->child = Square("child");
  Scene.Added[0]->Vertices[3].Map.x = 0.0005f;
  Scene.Added[0]->child->Vertices[3].Map.x = 0.0005f;
  command_objectfunctions(5632);  // no face shows alpha: the whole object
  ASSERT_NE(Scene.Added[0]->child, nullptr);
  EXPECT_EQ(Scene.Added[0]->nVertices, 5);
  EXPECT_EQ(Scene.Added[0]->child->nVertices, 4);
  EXPECT_EQ(SMALLF2, smallf2);
}

// Both faces are doubles of each other, so none is flagged: the selective
// conversion welds nothing and an unwelded copy takes the slot, child and all.
TEST_F(Panels, LinearizeOfDoublesOnlyGivesAnUnweldedCopy) {
  CObject3D* o = Mesh("doubles", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
  o->child = Mesh("child", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 1}});
  AddAdded(o);
  command_objectfunctions(5888);
  const CObject3D* r = Scene.Added[0];
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 2);
  EXPECT_EQ(r->nVertices, 3);
  ASSERT_NE(r->child, nullptr);
  EXPECT_EQ(r->child->nFaces, 2);
  EXPECT_EQ(r->Modified, 1);
}

TEST_F(Panels, DispatchVisitsTheObjectsOfTheMode) {
  Scene.World[Scene.nbWorld++] = Square("w");
  Scene.World[Scene.nbWorld++] = Square("NAVw");
  AddAdded(Square("a"));
  Scene.Added[0]->child = Square("c");
  CObject3D* child = Scene.Added[0]->child;
  command_objectfunctions(6912);
  EXPECT_EQ(Scene.World[0]->Modified, 1);
  EXPECT_EQ(Scene.World[1]->Modified, 0);
  EXPECT_EQ(Scene.Added[0]->Modified, 0);
  TOGGLE_ADDED = 1;
  command_objectfunctions(7168);
  EXPECT_EQ(Scene.Added[0]->Modified, 1);
  EXPECT_EQ(Scene.Added[0]->child, child);
}

}  // namespace
