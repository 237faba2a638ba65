// The "Mapper/Painting" and "Metaballs Generation" panels: their rows, the
// painting adjusters, brush options, mapping-editor keys and mappers, object
// symmetrisation, the metaball commands and fits, and the bump-map smoothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "editor/state/sprayundo.h"
#include "editor/core/undo/undo.h"
#include "editor/menus/mapperpanels.h"
#include "editor/menus/menus.h"
#include "editor/menus/panelmodes.h"
#include "editor/menus/panelrows.h"
#include "editor/state/extra_input.h"
#include "editor/state/extra_mapper.h"
#include "editor/state/extra_meta.h"
#include "editor/state/extra_modes.h"
#include "editor/state/extra_undo.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/text/editinput.h"
#include "editor/toolkit/panel.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"
#include "scene/editorhooks.h"
#include "scene/qel.h"
#include "scene/savestate.h"

namespace {

struct Message {
  int target, message, id, value;
};
std::vector<Message> sent;
void Record(int target, int message, int id, int value) { sent.push_back({target, message, id, value}); }

struct Vertex {
  float x, y, z;
  bool selected;
};

// A world or added object of the given vertices and triangles, owned by the scene.
CObject3D* MakeObject(const std::vector<Vertex>& vertices, const std::vector<int>& corners = {}) {
  CObject3D* o = new CObject3D;
  o->Init((int)vertices.size(), (int)corners.size() / 3);
  for (size_t i = 0; i < vertices.size(); ++i) {
    o->Vertices[i].Stok.Init(vertices[i].x, vertices[i].y, vertices[i].z);
    o->Vertices[i].tag = vertices[i].selected ? 1 : 0;
  }
  for (size_t f = 0; f + 2 < corners.size(); f += 3) o->Faces[f / 3].Init(corners[f], corners[f + 1], corners[f + 2]);
  o->SetFaces();
  return o;
}

int AddWorld(CObject3D* o, int status = 0, CVector at = {0, 0, 0}) {
  o->Status = status;
  o->Coo = at;
  Scene.World[Scene.nbWorld] = o;
  return Scene.nbWorld++;
}

class MapperPanels : public ::testing::Test {
 protected:
  static WPanel* mapper;
  static WPanel* metaballs;

  static void SetUpTestSuite() {
    mapper = newPanel();
    metaballs = newPanel();
  }

  void SetUp() override {
    BuildPanel(mapper, MapperPaintingPanel());
    BuildPanel(metaballs, MetaballsGenerationPanel());
    sent.clear();
    SendMessageHook = Record;
    memset(TabKeys, 0, sizeof TabKeys);
    Bouton[0] = Bouton[1] = 0;
    SPRAY_MANIA = MAPPEREDIT_MANIA = 0;
    TOGGLE_ADDED = 0;
    Scene.Focus = Scene.FocusOld = -1;
    Scene.nbLinks = 0;
    str_Attention[0] = 0;
    CALC_METABALLS = 0;
    command_act = -1;
  }

  void TearDown() override {
    SendMessageHook = nullptr;
    for (int i = 0; i < Scene.nbWorld; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded; ++i) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.nbLinks = 0;
    METABALLS.Free();
    FreeUndo();
  }

  WItem* Row(WPanel* p, int id) {
    WItem* it = GetPanelItem(p, id);
    EXPECT_NE(it, nullptr) << id;
    return it;
  }

  // A click with the left button down, as the panel frame hands it on.
  void Metaballs(unsigned int code) {
    Bouton[0] = 1;
    command_metaballs(code);
  }
};

WPanel* MapperPanels::mapper = nullptr;
WPanel* MapperPanels::metaballs = nullptr;

// --- rows ---------------------------------------------------------------------

TEST_F(MapperPanels, TablesHoldEveryRowWithUniqueIds) {
  struct Count {
    PanelTable table;
    int rows;
  } counts[] = {{MapperPaintingPanel(), 65}, {MetaballsGenerationPanel(), 14}};
  for (const Count& c : counts) {
    SCOPED_TRACE(c.table.title);
    EXPECT_EQ(c.table.count, c.rows);
    for (int i = 0; i < c.table.count; ++i)
      for (int j = i + 1; j < c.table.count; ++j) EXPECT_NE(c.table.rows[i].id, c.table.rows[j].id) << i << " " << j;
  }
  EXPECT_EQ(mapper->itemCount, 65);
  EXPECT_EQ(metaballs->itemCount, 14);
}

TEST_F(MapperPanels, SampleRowsKeepKindTextIconsConditionAndRange) {
  struct Sample {
    bool meta;
    int id, kind;
    const char* text;
    const char* icon0;
    unsigned int condition;
    int value, first, second;
  } samples[] = {
      {false, 512, PROP_CSTEXT, "Painting", nullptr, 0x40000, 0, 0, 0},
      {false, 1, PROP_2BUTTONS, "Size+;Size-", "size+.png", PANEL_SPRAY, 0, 0, 0},
      {false, 3, PROP_SWITCH, "Texture;BumpMap", "tex.png", PANEL_SPRAY, 0, 0, 0},
      {false, 4, PROP_BUTTON, "Smooth BumpMap", nullptr, PANEL_SPRAYBUMP, 0, 0, 0},
      {false, 522, PROP_CTEXT, nullptr, nullptr, PANEL_ALWAYS, 0, 0, 0},
      {false, 38, PROP_SLIDER, "V:", nullptr, PANEL_ALWAYS, 100, 0, 1000},
      {false, 6, PROP_2BUTTONS, "Zoom+;Zoom-", "zoom+.png", PANEL_MAPPEREDIT | 0x40000, 0, 0, 0},
      {false, 26, PROP_3BUTTONS, " x2 ; x4 ; x8 ", nullptr, PANEL_OBJ, 0, 0, 0},
      {false, 27, PROP_2BUTTONS, " /2; y map /2 ", nullptr, PANEL_OBJ, 0, 0, 0},
      {false, 575, PROP_SEPARATOR, nullptr, nullptr, PANEL_ALWAYS, 0, 0, 0},
      {false, 60, PROP_BUTTON_CHECK, "Paint Object Texture Alpha Select", "tex.png", PANEL_OBJ, 0, 0, 0},
      {true, 512, PROP_CSTEXT, "Create metaballs", nullptr, 0x40000, 0, 0, 0},
      {true, 1, PROP_2BUTTONS, "Add;Sub", "addm.png", PANEL_EDITING, 0, 0, 0},
      {true, 11, PROP_SLIDER, "Iter", nullptr, PANEL_ALWAYS, -1, 0, 20},
      {true, 13, PROP_3BUTTONS, "Dig All x2;Dig All x1.5;Dig All /2", nullptr, PANEL_EDITING, 0, 0, 0},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE(testing::Message() << (s.meta ? "metaballs " : "mapper ") << s.id);
    WItem* it = Row(s.meta ? metaballs : mapper, s.id);
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->kind, s.kind);
    if (s.text)
      EXPECT_STREQ(it->text, s.text);
    else
      EXPECT_EQ(it->text, nullptr);
    if (s.icon0)
      EXPECT_STREQ(it->icons[0], s.icon0);
    else
      EXPECT_EQ(it->icons[0], nullptr);
    EXPECT_EQ(it->condition, s.condition);
    if (s.value >= 0) {
      EXPECT_EQ(it->value, s.value);
    }
    if (s.kind == PROP_SLIDER) {
      EXPECT_EQ(it->first, s.first);
      EXPECT_EQ(it->second, s.second);
    }
  }
}

TEST_F(MapperPanels, MetaballSlidersShowTheSettingsWhenBuilt) {
  METABALLS_PERCENT = 27, METABALLS_POTENTIEL = 35, METABALLS_ITER = 4;
  BuildPanel(metaballs, MetaballsGenerationPanel());
  EXPECT_EQ(Row(metaballs, 6)->value, 27);
  EXPECT_EQ(Row(metaballs, 7)->value, 35);
  EXPECT_EQ(Row(metaballs, 11)->value, 4);
}

// --- painting -------------------------------------------------------------------

TEST_F(MapperPanels, PaintingAdjustersStepClampAndSpeedUp) {
  struct Case {
    const char* name;
    unsigned int code;
    int width;
    float opacity, held;
    int widthAfter;
    float opacityAfter, heldAfter;
  } cases[] = {
      {"Size+ at 63 reaches 64", 257, 63, 1, 1, 64, 1, 1.5f},
      {"Size+ at 64 stays", 257, 64, 1, 1, 64, 1, 1.5f},
      {"Size+ held steps by 4", 257, 10, 1, 5, 14, 1, 5.5f},
      {"Size- at 2 held past 5 gives 1", 258, 2, 1, 6, 1, 1, 6.5f},
      {"Size- at 2 once gives 1", 258, 2, 1, -1, 1, 1, 1.5f},
      {"Opacity- from 0.003 gives 0", 514, 16, 0.003f, 1, 16, 0, 1.5f},
      {"Opacity+ held past 5", 513, 16, 0.5f, 5.5f, 16, 0.55f, 6},
      {"Opacity+ at 5 is still slow", 513, 16, 0.5f, 5, 16, 0.505f, 5.5f},
      {"Opacity+ stops at 1", 513, 16, 0.999f, 1, 16, 1, 1.5f},
  };
  SPRAY_MANIA = 1;
  LEVELEDIT_TIME_DT = 0.5f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SPRAY_WIDTH = c.width, SPRAY_OPACITY = c.opacity, SPRAY_acc = c.held;
    command_mapper_painting(c.code);
    EXPECT_EQ(SPRAY_WIDTH, c.widthAfter);
    EXPECT_FLOAT_EQ(SPRAY_OPACITY, c.opacityAfter);
    EXPECT_FLOAT_EQ(SPRAY_acc, c.heldAfter);
  }
  SPRAY_MANIA = 0;
  SPRAY_WIDTH = 10;
  command_mapper_painting(257);
  EXPECT_EQ(SPRAY_WIDTH, 10) << "painting off";
  SPRAY_WIDTH = 16, SPRAY_OPACITY = 1, SPRAY_acc = -1;
}

TEST_F(MapperPanels, SmoothBumpMapSmoothsTheSlotAndDropsThePaintingUndo) {
  const int slot = 5, w = 9, h = 8;
  TextureSlot& b = Scene.BumpMaps[slot];
  b.Pixels = (unsigned char*)malloc(w * h);
  memset(b.Pixels, 0, w * h);
  b.Pixels[4 * w + 4] = 128;  // one spike: 128 x 8 / 128 is left at its centre
  b.Width = w, b.Height = h;
  undo_manager[slot][1].slot = slot;
  undo_manager[slot][1].base = (unsigned char*)malloc(w * h);
  SPRAY_MANIA = 1;
  NT_NUM_BUMPMAP = slot;
  Bouton[0] = 1;
  command_mapper_painting(1024);
  EXPECT_EQ(Bouton[0], 0);
  EXPECT_EQ(b.Pixels[4 * w + 4], 8);
  EXPECT_EQ(b.Pixels[4 * w + 5], 6);
  EXPECT_EQ(b.Pixels[0], 0);
  EXPECT_EQ(undo_manager[slot][1].slot, -1);
  EXPECT_EQ(undo_manager[slot][1].base, nullptr);
  // No slot, or one past the table: nothing to smooth.
  for (int n : {-1, (int)SCENE_SLOTS}) {
    NT_NUM_BUMPMAP = n;
    command_mapper_painting(1024);
  }
  EXPECT_EQ(b.Pixels[4 * w + 4], 8);
  free(b.Pixels);
  b.Pixels = nullptr;
  b.Width = b.Height = 0;
  NT_NUM_BUMPMAP = -1;
}

TEST_F(MapperPanels, AlphaSelectTogglesAndLeavesTheSelectionModes) {
  Scene.FacesMode = Scene.FaceCreationMode = Scene.VertexTagsMode = 1;
  SELECTION_ALPHA_QUADSELECT = -1;
  Bouton[0] = 1;
  command_mapper_painting(15360);
  EXPECT_EQ(SELECTION_ALPHA_QUADSELECT, 0);
  EXPECT_EQ(Scene.FacesMode + Scene.FaceCreationMode + Scene.VertexTagsMode, 0);
  EXPECT_EQ(Bouton[0], 0);
  ASSERT_EQ(sent.size(), 3u);
  const int buttons[] = {40096, 40222, 40202};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sent[k].target, 1);
    EXPECT_EQ(sent[k].message, 12);
    EXPECT_EQ(sent[k].id, buttons[k]);
    EXPECT_EQ(sent[k].value, 1);
  }
  command_mapper_painting(15360);
  EXPECT_EQ(SELECTION_ALPHA_QUADSELECT, -1);

  WItem* check = Row(mapper, 60);
  check->value = -10;
  SELECTION_ALPHA_QUADSELECT = 0;
  ResetAlphaSelect();
  EXPECT_EQ(check->value, 0);
  EXPECT_EQ(SELECTION_ALPHA_QUADSELECT, -1);
}

// --- mapping editor and mappers ---------------------------------------------------

TEST_F(MapperPanels, MappingEditorButtonsPressItsKeys) {
  struct Case {
    unsigned int code;
    int keys[2];
    int mouse;
  } cases[] = {
      {1537, {122, 301}, 0}, {1538, {122, 300}, 0}, {1793, {32, 0}, 1}, {1794, {13, 0}, 1},
      {1795, {77, 0}, 1},    {2049, {83, 0}, 1},    {2050, {82, 0}, 1}, {2304, {80, 0}, 1},
      {2560, {68, 0}, 1},
  };
  for (int on : {0, 1}) {
    MAPPEREDIT_MANIA = on;
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.code << " mapping edition " << on);
      memset(TabKeys, 0, sizeof TabKeys);
      Bouton[0] = 0;
      command_mapper_painting(c.code);
      int pressed = 0;
      for (int k = 0; k < EDIT_KEYS; ++k) pressed += TabKeys[k] != 0;
      EXPECT_EQ(pressed, on ? (c.keys[1] ? 2 : 1) : 0);
      for (int key : c.keys)
        if (key && on) {
          EXPECT_EQ(TabKeys[key], 1) << key;
        }
      EXPECT_EQ(Bouton[0], on ? c.mouse : 0);
    }
  }
  MAPPEREDIT_MANIA = 0;
  EXPECT_TRUE(sent.empty());
}

TEST_F(MapperPanels, MappersRunWithoutMappingEdition) {
  struct Case {
    unsigned int code;
    int id;
  } cases[] = {
      {3072, 40088}, {3328, 40157}, {3584, 40216}, {3840, 40220}, {4096, 40217}, {4352, 40221},
      {4608, 249},   {4864, 270},   {5120, 276},   {5376, 15115}, {5889, 15500}, {5891, 15502},
      {6146, 15511}, {6401, 15520}, {6659, 15552}, {6913, 15553}, {6914, 15555}, {7169, 15561},
      {7426, 15557}, {7680, 15620},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    sent.clear();
    Bouton[0] = 1;
    command_mapper_painting(c.code);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, 0);
    EXPECT_EQ(sent[0].message, 666);
    EXPECT_EQ(sent[0].id, c.id);
    EXPECT_EQ(sent[0].value, 0);
    EXPECT_EQ(Bouton[0], 0);
  }
  sent.clear();
  for (unsigned int code : {0u, 2051u, 3073u, 99999u}) command_mapper_painting(code);
  EXPECT_TRUE(sent.empty()) << "codes no row yields";
}

// --- brush ----------------------------------------------------------------------

TEST_F(MapperPanels, ThreeWayChecksChooseOneOrNone) {
  BRUSH_SYMETRY = 0;
  WItem* item = Row(mapper, 33);
  command_mapper_painting(8450);  // "Symetry /Y"
  EXPECT_EQ(BRUSH_SYMETRY, 2);
  EXPECT_EQ(item->first, 0);
  EXPECT_EQ(item->second, -10);
  EXPECT_EQ(item->third, 0);
  command_mapper_painting(8450);
  EXPECT_EQ(BRUSH_SYMETRY, 0) << "twice switches it off";
  EXPECT_EQ(item->first | item->second | item->third, 0);
  command_mapper_painting(8449);
  command_mapper_painting(8451);
  EXPECT_EQ(BRUSH_SYMETRY, 3);
  EXPECT_EQ(item->first, 0);
  EXPECT_EQ(item->third, -10);
  BRUSH_SYMETRY = 0;

  struct Group {
    unsigned int base;
    int* setting;
    int id;
  } groups[] = {{9216, &BRUSH_DEGRADE, 36}, {10496, &SLIDE_BRUSH_DEGRADE, 41}};
  for (const Group& g : groups) {
    *g.setting = 0;
    BRUSH_UPDATE_OBJ = 0;
    command_mapper_painting(g.base + 1);
    EXPECT_EQ(*g.setting, 1);
    EXPECT_EQ(Row(mapper, g.id)->first, -10);
    EXPECT_EQ(BRUSH_UPDATE_OBJ, 1);
    *g.setting = 0;
  }
}

TEST_F(MapperPanels, ThicknessSwitchesSlideAndTwistOff) {
  BRUSH_WITH_SLIDE = BRUSH_WITH_TWIST = 1, BRUSH_WITH_THICK = 0;
  Row(mapper, 35)->value = Row(mapper, 42)->value = -10;
  BRUSH_UPDATE_OBJ = 0;
  command_mapper_painting(14080);
  EXPECT_EQ(BRUSH_WITH_THICK, 1);
  EXPECT_EQ(BRUSH_WITH_SLIDE, 0);
  EXPECT_EQ(BRUSH_WITH_TWIST, 0);
  EXPECT_EQ(Row(mapper, 35)->value, 0);
  EXPECT_EQ(Row(mapper, 42)->value, 0);
  EXPECT_EQ(BRUSH_UPDATE_OBJ, 1);
  command_mapper_painting(8960);
  EXPECT_EQ(BRUSH_WITH_SLIDE, 1);
  EXPECT_EQ(BRUSH_WITH_THICK, 0);
  command_mapper_painting(8960);
  EXPECT_EQ(BRUSH_WITH_SLIDE, 0);
}

TEST_F(MapperPanels, BrushOptionsAndStepsStayInRange) {
  struct Flag {
    unsigned int code;
    int* option;
  } flags[] = {{8192, &BRUSH_DONT_CREATE_MORE_FACES}, {8704, &BRUSH_WITH_JOINED}, {14592, &BRUSH_WITHOUT_EDGES},
               {15104, &BRUSH_WITH_COLLAPSE},         {13568, &BRUSH_WITH_AVGNORMALS}, {13824, &BRUSH_WITH_BOUNDS},
               {14336, &BRUSH_WITH_FORMS},            {14848, &BRUSH_WITH_REPLICATE}};
  for (const Flag& f : flags) {
    *f.option = 0;
    command_mapper_painting(f.code);
    EXPECT_EQ(*f.option, 1) << f.code;
    command_mapper_painting(f.code);
    EXPECT_EQ(*f.option, 0) << f.code;
  }
  struct Step {
    unsigned int code;
    float* setting;
    float before, after;
  } steps[] = {
      {11777, &FORCE_BRUSH, 0.195f, 0.2f},        {11778, &FORCE_BRUSH, -0.195f, -0.2f},
      {12033, &SCALE_BRUSH, 0.99f, 1},            {12034, &SCALE_BRUSH, 0.06f, 0.05f},
      {12289, &FORCE_SLIDE_BRUSH, 0.1f, 0.11f},   {12290, &FORCE_SLIDE_BRUSH, 0.005f, 0},
      {11521, &angle_brush_slide, 350, 366},      {11522, &angle_brush_slide, -10, -26},
  };
  for (const Step& s : steps) {
    *s.setting = s.before;
    command_mapper_painting(s.code);
    EXPECT_FLOAT_EQ(*s.setting, s.after) << s.code;
  }
  // The fade sliders are read on every code.
  Row(mapper, 38)->value = 250, Row(mapper, 40)->value = 0, Row(mapper, 44)->value = 1000;
  command_mapper_painting(0);
  EXPECT_EQ(DEGRADE_BRUSH_COUNT, 250);
  EXPECT_EQ(SLIDE_DEGRADE_BRUSH_COUNT, 0);
  EXPECT_EQ(TWIST_DEGRADE_BRUSH_COUNT, 1000);
  FORCE_BRUSH = 0.02f, SCALE_BRUSH = 0.4f, FORCE_SLIDE_BRUSH = 0.05f, angle_brush_slide = 0;
}

TEST_F(MapperPanels, SymetrizeKeepsThePositiveHalfAndItsMirror) {
  // One triangle on each side of x = 0.
  CObject3D* o = MakeObject({{1, 0, 0, false}, {2, 1, 0, false}, {1, 0, 1, false},
                             {-1, 0, 0, false}, {-2, 1, 0, false}, {-1, 0, 1, false}},
                            {0, 1, 2, 3, 5, 4});
  Scene.Focus = AddWorld(o);
  command_mapper_painting(12800);
  EXPECT_EQ(Undo[0].kind, 888111) << "one step to undo, as a brush operation";
  CObject3D* r = Scene.World[Scene.Focus];
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nFaces, 2);
  ASSERT_EQ(r->nVertices, 6);
  EXPECT_EQ(r->Modified, 1);
  // The mirror's corners are the half's with x negated, in reversed winding.
  float xs[6];
  for (int i = 0; i < 6; ++i) xs[i] = r->Vertices[i].Stok.x;
  EXPECT_FLOAT_EQ(xs[0] + xs[3], 0);
  EXPECT_FLOAT_EQ(xs[1] + xs[4], 0);
  EXPECT_GT(xs[0], 0);
  const CFace& a = r->Faces[0];
  const CFace& b = r->Faces[1];
  CVector na, nb;
  na.cross(r->Vertices[a.v2].Stok - r->Vertices[a.v0].Stok, r->Vertices[a.v1].Stok - r->Vertices[a.v0].Stok);
  nb.cross(r->Vertices[b.v2].Stok - r->Vertices[b.v0].Stok, r->Vertices[b.v1].Stok - r->Vertices[b.v0].Stok);
  EXPECT_FLOAT_EQ(na.x, -nb.x) << "a mirror across x flips the normal's x";
  EXPECT_FLOAT_EQ(na.y, nb.y);
  EXPECT_FLOAT_EQ(na.z, nb.z);
}

TEST_F(MapperPanels, SymetrizeWithNothingOnThePositiveSideChangesNothing) {
  CObject3D* o = MakeObject({{-1, 0, 0, false}, {-2, 1, 0, false}, {0, 0, 1, false}}, {0, 1, 2});
  Scene.Focus = AddWorld(o);
  command_mapper_painting(12800);
  EXPECT_EQ(Scene.World[Scene.Focus], o);
  EXPECT_EQ(o->nFaces, 1);
  EXPECT_EQ(o->nVertices, 3);
  // No current object: nothing to do.
  Scene.Focus = 7;
  command_mapper_painting(13056);
  EXPECT_EQ(Scene.nbWorld, 1);
}

// --- metaballs -------------------------------------------------------------------

TEST_F(MapperPanels, MetaballCommandsActOnlyWithTheButtonDown) {
  command_metaballs(257);
  EXPECT_TRUE(sent.empty());
  struct Case {
    unsigned int code;
    int id, act, mouse;
  } cases[] = {{257, 345, -1, 0}, {258, 459, -1, 0}, {1024, 0, 5, 0}, {2048, 0, 10, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    sent.clear();
    command_act = -1;
    Metaballs(c.code);
    if (c.id) {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].target, 0);
      EXPECT_EQ(sent[0].message, 666);
      EXPECT_EQ(sent[0].id, c.id);
    }
    EXPECT_EQ(command_act, c.act);
    EXPECT_EQ(Bouton[0], c.mouse);
  }
  command_act = -1;
  Metaballs(1536);
  EXPECT_EQ(CALC_METABALLS, 1);
}

TEST_F(MapperPanels, FitDivMapsTheSelectedSpan) {
  struct Case {
    float span;
    int div;
  } cases[] = {{5, 45}, {0.1f, 1}, {100, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.span);
    TearDown();
    SetUp();
    Scene.Focus = AddWorld(MakeObject({{0, 3, 0, true}, {c.span, 1, 0, true}, {50, 0, 0, false}}));
    Metaballs(2305);
    EXPECT_EQ(Row(metaballs, 6)->value, c.div);
    EXPECT_EQ(CALC_METABALLS, 1);
  }
  // Along y the span of the same vertices is 2: 2 x 10.050251 - 5.0251255 = 15.07.
  Metaballs(2306);
  EXPECT_EQ(Row(metaballs, 6)->value, 15);
}

TEST_F(MapperPanels, FitDivWithoutSelectedVerticesSaysSo) {
  Scene.Focus = AddWorld(MakeObject({{0, 0, 0, false}, {5, 0, 0, false}}));
  Row(metaballs, 6)->value = 27;
  Metaballs(2307);
  EXPECT_STREQ(str_Attention, "You can not apply such operation without select vertices.");
  EXPECT_EQ(Row(metaballs, 6)->value, 27);
  EXPECT_EQ(CALC_METABALLS, 0);
}

// The surface near the selected vertex P = (1, 0, 0): one of its vertices 0.5
// away, so w = 0.5.
void OneSurfaceVertex() {
  METABALLS.Free();
  METABALLS.Result.Init(1, 1);
  METABALLS.Result.Vertices[0].Stok.Init(1.5f, 0, 0);
}

TEST_F(MapperPanels, EquiSkipsBallsWithoutRadius) {
  Scene.Focus = AddWorld(MakeObject({{0, 0, 0, false}, {1, 0, 0, true}}));
  // A ball of radius 0 right at P, which would divide 0 by 0, then one of
  // radius 2 three away: b = 3 / 2; "Val" = 70 / (1.5 + 0.5) = 35.
  AddWorld(MakeObject({{0, 0, 0, false}}), 666, {1, 0, 0});
  AddWorld(MakeObject({{2, 0, 0, false}}), 666, {4, 0, 0});
  OneSurfaceVertex();
  Metaballs(2560);
  EXPECT_EQ(METABALLS_POTENTIEL, 35);
  EXPECT_EQ(Row(metaballs, 7)->value, 35);
  EXPECT_EQ(CALC_METABALLS, 1);
  EXPECT_STREQ(str_Attention, "");
}

TEST_F(MapperPanels, EquiWithoutAUsableBallSaysSo) {
  Scene.Focus = AddWorld(MakeObject({{1, 0, 0, true}}));
  AddWorld(MakeObject({{0, 0, 0, false}}), 666, {1, 0, 0});
  AddWorld(MakeObject({{2, 0, 0, false}}), 667, {4, 0, 0});
  OneSurfaceVertex();
  METABALLS_POTENTIEL = 20;
  Metaballs(2560);
  EXPECT_STREQ(str_Attention, "You can not apply such operation only with a metaball.");
  EXPECT_EQ(METABALLS_POTENTIEL, 20);
}

TEST_F(MapperPanels, TubesLinkAndUnlinkThePreviousAndCurrentObjects) {
  for (int i = 0; i < 3; ++i) AddWorld(MakeObject({{1, 0, 0, false}}), 666, {(float)i, 0, 0});
  Scene.FocusOld = 0, Scene.Focus = 1;
  Metaballs(513);
  ASSERT_EQ(Scene.nbLinks, 1);
  EXPECT_EQ(Scene.Links[0].Parent, 0);
  EXPECT_EQ(Scene.Links[0].Children[0], 1);
  EXPECT_EQ(Scene.Links[0].IsWorld, 1);
  EXPECT_EQ(CALC_METABALLS, 1);
  // The parent's record also holds object 2; removing 0-1 leaves it and ends.
  Scene.Focus = 2;
  Metaballs(513);
  Scene.Focus = 1;
  Metaballs(515);
  ASSERT_EQ(Scene.nbLinks, 1);
  ASSERT_EQ(Scene.Links[0].nbChildren, 1);
  EXPECT_EQ(Scene.Links[0].Children[0], 2);
  Metaballs(515);
  EXPECT_EQ(Scene.Links[0].nbChildren, 1) << "nothing left between 0 and 1";
  // The same object twice, or added mode: no tube.
  Scene.nbLinks = 0;
  Scene.FocusOld = 1;
  Metaballs(514);
  TOGGLE_ADDED = 1, Scene.FocusOld = 0;
  Metaballs(514);
  EXPECT_EQ(Scene.nbLinks, 0);
}

TEST_F(MapperPanels, ScaleAllScalesOneKindOfBall) {
  AddWorld(MakeObject({{1, 0, 0, false}}), 666);
  AddWorld(MakeObject({{1, 0, 0, false}}), 667);
  AddWorld(MakeObject({{1, 0, 0, false}}), 0);
  struct Case {
    unsigned int code;
    float x[3];
  } cases[] = {{3073, {2, 1, 1}}, {3074, {3, 1, 1}}, {3331, {3, 0.5f, 1}}, {3329, {3, 1, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Metaballs(c.code);
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(Scene.World[i]->Vertices[0].Stok.x, c.x[i]) << i;
  }
  EXPECT_FLOAT_EQ(Scene.World[0]->CalculateRadius(), 3);
  EXPECT_EQ(CALC_METABALLS, 1);
}

TEST_F(MapperPanels, SlidersReadEachFrameAskForTheSurfaceOnChange) {
  METABALLS_ITER = 4, METABALLS_PERCENT = 27, METABALLS_POTENTIEL = 35;
  BuildPanel(metaballs, MetaballsGenerationPanel());
  ReadMetaballSliders();
  EXPECT_EQ(CALC_METABALLS, 0) << "nothing moved";
  Row(metaballs, 11)->value = 6;
  Row(metaballs, 7)->value = 40;
  ReadMetaballSliders();
  EXPECT_EQ(METABALLS_ITER, 6);
  EXPECT_EQ(METABALLS_PERCENT, 27);
  EXPECT_EQ(METABALLS_POTENTIEL, 40);
  EXPECT_EQ(CALC_METABALLS, 1);
  METABALLS_ITER = 4, METABALLS_POTENTIEL = 35;
}

// --- smoothing ------------------------------------------------------------------

// Expected images from numpy: the 2-D correlation of the image with the 7 x 7
// weights, each sum divided (rounded down) by the sum of the weights that fall
// inside the image; inputs from numpy's default_rng(58).
struct SmoothCase {
  int width, height;
  std::vector<unsigned char> in, out;
};
const SmoothCase SMOOTH_CASES[] = {
    {10, 9,
     {81,  163, 149, 130, 185, 101, 27,  79,  223, 168, 91,  145, 129, 198, 60,  225, 212, 197, 206, 243,
      204, 61,  59,  62,  199, 75,  147, 162, 43,  11,  91,  53,  50,  243, 114, 157, 70,  50,  135, 216,
      163, 107, 64,  251, 40,  151, 252, 35,  147, 162, 133, 73,  245, 69,  42,  78,  57,  52,  122, 96,
      204, 128, 115, 35,  190, 87,  95,  198, 177, 110, 205, 134, 29,  103, 204, 248, 5,   233, 205, 236,
      29,  105, 28,  150, 66,  159, 199, 136, 183, 149},
     {120, 124, 127, 132, 134, 133, 137, 143, 145, 150, 117, 120, 122, 134, 134, 139, 139, 141, 147, 152,
      115, 115, 121, 126, 129, 130, 131, 128, 135, 137, 116, 115, 119, 122, 122, 127, 126, 125, 128, 130,
      123, 119, 116, 121, 121, 121, 120, 124, 126, 129, 127, 118, 116, 116, 117, 120, 119, 124, 131, 135,
      124, 118, 116, 119, 117, 124, 132, 135, 143, 150, 119, 114, 116, 116, 117, 131, 139, 149, 153, 158,
      110, 106, 105, 112, 123, 134, 145, 155, 164, 165}},
    {7, 2,
     {234, 246, 33, 69, 95, 223, 68, 231, 50, 4, 87, 243, 183, 153},
     {149, 129, 119, 122, 124, 138, 142, 142, 124, 119, 118, 127, 142, 155}},
    {1, 5, {250, 151, 4, 108, 24}, {149, 122, 98, 84, 55}},
    {1, 1, {201}, {201}},
};

TEST(BigSmooth, MatchesTheNormalisedWeightedMean) {
  for (const SmoothCase& c : SMOOTH_CASES) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    std::vector<unsigned char> image = c.in;
    CalculeBigSmooth(image.data(), c.width, c.height);
    EXPECT_EQ(image, c.out);
  }
}

TEST(BigSmooth, ConstantStaysAndBadSizesChangeNothing) {
  std::vector<unsigned char> image(13 * 11, 77);
  CalculeBigSmooth(image.data(), 13, 11);
  EXPECT_EQ(image, std::vector<unsigned char>(13 * 11, 77));
  std::vector<unsigned char> white(64 * 3, 255);
  CalculeBigSmooth(white.data(), 64, 3);
  EXPECT_EQ(white, std::vector<unsigned char>(64 * 3, 255)) << "no sum overflows at 255";
  unsigned char one = 9;
  CalculeBigSmooth(&one, 0, 1);
  CalculeBigSmooth(&one, 1, -4);
  CalculeBigSmooth(nullptr, 4, 4);
  EXPECT_EQ(one, 9);
}

}  // namespace
