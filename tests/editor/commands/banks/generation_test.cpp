// The generation commands: the bank test, the sampled copies and the swept
// sections along the shaping path, the procedural details, the break dialogs,
// the added impostors, the hazard morph and the reproducible fractal and
// population.
#include <math.h>

#include "banks_fixture.h"
#include "editor/dialogs/bridges.h"         // Required for: CG_BANK
#include "editor/dialogs/fractal.h"         // Required for: FRACTALIZED()
#include "editor/dialogs/pmeshes.h"         // Required for: pmesh_var_keepmapping...
#include "editor/dialogs/poses.h"           // Required for: REGARDSTOWINDMORPH
#include "editor/dialogs/replication.h"     // Required for: POPULATED()
#include "editor/state/extra_drawing.h"     // Required for: SHAPING
#include "foundation/list.h"
#include "foundation/random.h"           // Required for: staticrandom()
#include "modelling/cut/fracturecuts.h"  // Required for: SimiliVoronoiPatch

namespace {

class GenerationCommands : public BankTest {
 protected:
  void SetUp() override {
    BankTest::SetUp();
    saved = SHAPING;
  }
  void TearDown() override {
    SHAPING = saved;
    BankTest::TearDown();
  }
  // The shaping path: the given points.
  static void Path(const std::vector<CVector>& points) {
    SHAPING.Free();
    for (const CVector& p : points) SHAPING.Add(p);
  }

 private:
  CList<CVector> saved;
};

// A section of side s: s is half the path's mean segment length, a quarter
// with Shift, doubled with Control. Along a path of two segments of 10 on the
// z axis, the farthest section point from the axis is at s (line, circles),
// s sqrt 2 (quad) or s sqrt 5 (triangle).
TEST_F(GenerationCommands, SectionsSweptAlongThePath) {
  struct Case {
    const char* name;
    int id;
    bool shift, control;
    float radius;
  };
  const float s = 5;
  const Case cases[] = {
      {"With Circle 8, Shift: radius 2.5", 15876, true, false, 2.5f},
      {"With Circle 8, Shift and Control: radius 5", 15876, true, true, 5},
      {"With Circle 16", 15877, false, false, s},
      {"With Circle 16, Control", 15877, false, true, 2 * s},
      {"With Line", 15873, false, false, s},
      {"With Triangle", 15874, false, false, s * sqrtf(5)},
      {"With Quad", 15875, false, false, s * sqrtf(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Path({CVector{0, 0, 0}, CVector{0, 0, 10}, CVector{0, 0, 20}});
    TabKeys[KEY_LSHIFT] = c.shift;
    TabKeys[KEY_LCONTROL] = c.control;
    Run(c.id);
    TabKeys[KEY_LSHIFT] = TabKeys[KEY_LCONTROL] = 0;
    ASSERT_EQ(Scene.nbAdded, 1);
    CObject3D* o = Scene.Added[0];
    o->Calculate();
    float far = 0;
    for (int i = 0; i < o->nVertices; ++i) {
      const CVector& p = o->Vertices[i].Calc;
      far = fmaxf(far, sqrtf(p.x * p.x + p.y * p.y));
    }
    EXPECT_NEAR(far, c.radius, 1e-4f);
    EXPECT_EQ(Last("tooltip"), "");
  }
  // A full added table: the capacity message, nothing added.
  Reset();
  Path({CVector{0, 0, 0}, CVector{0, 0, 10}, CVector{0, 0, 20}});
  for (int i = 0; i < SCENE_OBJECTS; ++i) AddAdded(Box("full", 0.1f));
  Run(15876);
  EXPECT_EQ(Message(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS);
}

TEST_F(GenerationCommands, SampledCopiesAlongThePath) {
  struct Case {
    const char* name;
    int id;
    bool bank, added;
    int focus;
    const char* message;
    int copies;
  };
  const Case cases[] = {
      {"From Bank1", 15869, true, false, 0, "", 3},
      {"From Bank4, empty", 15872, false, false, 0, "You must set up BANK objects first.", 0},
      {"From Selected: the current added object", 16345, false, true, 1, "", 3},
      {"From Selected: the current world object", 16345, false, false, 0, "", 3},
      {"From Selected without a current object", 16345, true, false, -1, kNothingToDo, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Path({CVector{0, 0, 0}, CVector{4, 0, 0}, CVector{8, 0, 0}, CVector{12, 0, 0}});
    if (c.bank)
      for (CObject3D*& b : Bank_Object) b = Box("bank", 0.5f);  // 8 vertices
    AddWorld(Mesh("world", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}));
    AddAdded(Box("other added"));
    AddAdded(Mesh("added", {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}));
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    const int models[2] = {c.bank ? 8 : 3, 4};
    SetToolbarButtonState(40179, 1);
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Scene.nbAdded, 2 + c.copies);
    for (int k = 2; k < Scene.nbAdded; ++k) EXPECT_EQ(Scene.Added[k]->nVertices, models[c.added]);
    EXPECT_EQ(TOGGLE_SELECTION, c.copies > 0 ? 1 : 0);
    EXPECT_EQ(ButtonPressed(40179), c.copies > 0);
    EXPECT_EQ(BANK_OBJ_NUMBER, c.id == 16345 ? -1 : c.id - 15869);
  }
  // A table without room for every copy: the capacity message, nothing added.
  Reset();
  Path({CVector{0, 0, 0}, CVector{4, 0, 0}, CVector{8, 0, 0}});
  Bank_Object[0] = Box("bank");
  for (int i = 0; i < SCENE_OBJECTS - 1; ++i) AddAdded(Box("full", 0.1f));
  Run(15869);
  EXPECT_EQ(Message(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(Scene.nbAdded, (int)SCENE_OBJECTS - 1);
  EXPECT_EQ(TOGGLE_SELECTION, 0);
}

TEST_F(GenerationCommands, ProceduralDetailsOfABank) {
  pmesh_var_keepmapping = 1;
  pmesh_var_scale = 0;
  pmesh_var_grid = 3;
  pmesh_var_decal = 7;
  struct Case {
    const char* name;
    int id;
    bool bank, selection, current;
    const char* message;
    bool opens;  // the dialog, whose OK logs the line
  };
  const Case cases[] = {
      {"Add Bank 2 details", 505, true, false, true, "", true},
      {"Add Bank 4 details", 507, true, false, true, "", true},
      {"empty bank", 504, false, false, true, "You must set Bank object relative.", false},
      {"multiple selection", 506, true, true, true, kNothingToDo, false},
      {"no current object", 504, true, false, false, kNothingToDo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    if (c.bank)
      for (CObject3D*& b : Bank_Object) b = Box("bank");
    AddWorld(Box("wall", 2, 1));
    Scene.Focus = c.current ? 0 : 1;
    TOGGLE_SELECTION = c.selection;
    BANK_OBJ_NUMBER = -5;
    const int lines = (int)Log().size();
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    if (c.opens) {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{"PMeshesC"});
      EXPECT_EQ(BANK_OBJ_NUMBER, c.id - 504);
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ((int)Log().size(), lines + (Log().size() > (size_t)lines ? 1 : 0));
    }
    // The line waits for the dialog's OK and the settings it takes.
    EXPECT_NE(LastLog().rfind("PROCEDURALBANK", 0), 0u);
  }
}

TEST_F(GenerationCommands, BreakDialogs) {
  const char kPlain[] = "Broke function applies only to a PLAIN/EXTERIOR world object.";
  const char kPlainObject[] = "Broke function applies only to a PLAIN/EXTERIOR world Object.";
  const char kDual[] = "Broke patch function applies only to a dual selected world Object.";
  struct Case {
    const char* name;
    int id;
    bool added, selection;
    int focus, previous;  // over world objects of kind 1, 0, 2
    const char* message;
    const char* tooltip;  // with the break dialog
    int patch, broke;     // SimiliVoronoiPatch, SimiliVoronoiPatchBroke
  };
  const Case cases[] = {
      {"Broken Objects: plain object", 57024, false, false, 0, 1, "", "BREAKING OBJECT", -1, -1},
      {"Broken Objects: empty object", 57024, false, false, 1, 0, kPlainObject, nullptr, -1, -1},
      {"Broken Objects: a selection", 57024, false, true, 1, 0, "", "BREAKING OBJECTS", -1, -1},
      {"Broken Objects: added mode", 57024, true, false, 0, 1, kPlain, nullptr, -1, -1},
      {"Broken Objects: no current object", 57024, false, false, 3, 0, kNothingToDo, nullptr, -1, -1},
      {"Patch: exterior onto plain", 57217, false, false, 0, 2, "", "BREAKING OBJECT", 0, 2},
      {"Patch: the same object twice", 57217, false, false, 2, 2, kDual, nullptr, 2, 2},
      {"Patch: previous object empty", 57217, false, false, 0, 1, kPlainObject, nullptr, 0, 1},
      {"Patch: a selection", 57217, false, true, 0, 2, kDual, nullptr, 0, 2},
      {"Patch: added mode", 57217, true, false, 0, 2, kPlain, nullptr, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    const int kinds[3] = {1, 0, 2};
    for (int k : kinds) AddWorld(Box("rock", 1, k));
    TOGGLE_ADDED = c.added;
    TOGGLE_SELECTION = c.selection;
    Scene.Focus = c.focus;
    Scene.FocusOld = c.previous;
    SimiliVoronoiPatch = SimiliVoronoiPatchBroke = 9;
    Run(c.id);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Last("tooltip"), c.tooltip ? c.tooltip : "");
    EXPECT_EQ(Dialogs().size(), c.tooltip ? 1u : 0u);
    if (c.tooltip) {
      EXPECT_EQ(Dialogs()[0], "BrokenC");
    }
    EXPECT_EQ(SimiliVoronoiPatch, c.patch);
    EXPECT_EQ(SimiliVoronoiPatchBroke, c.broke);
  }
}

TEST_F(GenerationCommands, ImpostorAndHazardMorphDialogs) {
  struct Case {
    const char* name;
    int id;
    int worlds, addeds, focus;
    bool added;
    const char* dialog;
  };
  const Case cases[] = {
      {"Create Added Impostors", 57150, 2, 0, 1, false, "MeshImpC"},
      {"Create Added Impostors, added mode: the world index", 57150, 2, 3, 1, true, "MeshImpC"},
      {"Create Added Impostors past the world table", 57150, 2, 3, 2, true, nullptr},
      {"Hazard morph over added objects only", 57170, 0, 1, 0, true, "GenerateHazardMorphC"},
      {"Hazard morph without any object", 57170, 0, 0, 0, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    for (int i = 0; i < c.worlds; ++i) AddWorld(Box("w"));
    for (int i = 0; i < c.addeds; ++i) AddAdded(Box("a"));
    TOGGLE_ADDED = c.added;
    Scene.Focus = c.focus;
    CG_BANK = REGARDSTOWINDMORPH = 5;
    Run(c.id);
    if (c.dialog) {
      EXPECT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
      EXPECT_EQ(Message(), "");
    } else {
      EXPECT_TRUE(Dialogs().empty());
      EXPECT_EQ(Message(), kNothingToDo);
    }
    EXPECT_EQ(CG_BANK, c.id == 57150 ? -1 : 5);
    EXPECT_EQ(REGARDSTOWINDMORPH, c.id == 57170 && c.dialog ? 0 : 5);
  }
}

// The dialog's work after the command, twice from the same bank with the
// same values and other random draws between: the same copies.
TEST_F(GenerationCommands, FractalAndPopulationRunTwiceGiveTheSameResult) {
  POPULATED_scale = 100;
  POPULATED_numbers = 3;
  POPULATED_density = 50;
  POPULATED_seed = 2;
  FRACTAL_DEPTH = 3;
  FRACTAL_NUMBERS = 3;
  FRACTAL_PERCENT = 50;
  FRACTAL_SEED = 1;
  struct Case {
    const char* name;
    int id;
    const char* dialog;
    int (*work)();
  };
  const Case cases[] = {
      {"Create Populated From Bank2", 57102, "PopulatedC", [] { return POPULATED(); }},
      {"Create Fractalized From Bank2", 693, "FractalC", [] { return FRACTALIZED(0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<float>> runs;
    for (int run = 0; run < 2; ++run) {
      Reset();
      Bank_Object[1] = Box("bank");
      Run(c.id);
      ASSERT_EQ(Dialogs(), std::vector<std::string>{c.dialog});
      ASSERT_GT(c.work(), 1);
      std::vector<float> placed;
      for (int i = 0; i < Scene.nbWorld; ++i) {
        const CObject3D* o = Scene.World[i];
        placed.insert(placed.end(), {o->Coo.x, o->Coo.y, o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z});
      }
      runs.push_back(placed);
      for (int k = 0; k < 17; ++k) staticrandom();
    }
    EXPECT_EQ(runs[0], runs[1]);
  }
}

}  // namespace
