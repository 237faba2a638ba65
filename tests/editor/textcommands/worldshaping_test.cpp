// The replication lines replayed: each line makes the copies its operation
// makes from the same random-table position, and the shaped lines rebuild the
// logged path and give the later one back.
#include <string>
#include <vector>

#include "editor/dialogs/fractal.h"
#include "editor/dialogs/replication.h"
#include "editor/dialogs/shaped.h"
#include "editor/state/extra_drawing.h"  // Required for: BANK_OBJ_NUMBER, SHAPING
#include "foundation/random.h"           // Required for: initrandom()
#include "textcommands_fixture.h"

namespace textcommands_test {
namespace {

class WorldShaping : public LinesTest {
 protected:
  void SetUp() override {
    LinesTest::SetUp();
    saved_ = {POPULATED_scale, POPULATED_numbers, POPULATED_density, POPULATED_seed, FRACTAL_DEPTH,
              FRACTAL_NUMBERS, FRACTAL_PERCENT,   FRACTAL_SEED,      BANK_OBJ_NUMBER};
  }
  void TearDown() override {
    SHAPING.Free();
    int* const globals[] = {&POPULATED_scale, &POPULATED_numbers, &POPULATED_density, &POPULATED_seed, &FRACTAL_DEPTH,
                            &FRACTAL_NUMBERS, &FRACTAL_PERCENT,   &FRACTAL_SEED,      &BANK_OBJ_NUMBER};
    for (int k = 0; k < 9; ++k) *globals[k] = saved_[k];
    LinesTest::TearDown();
  }
  // The copies as numbers: name, position, rotation and the first vertex.
  static std::vector<std::string> Copies() {
    std::vector<std::string> out;
    char text[256];
    for (int i = 0; i < Scene.nbWorld; ++i) {
      const CObject3D* o = Scene.World[i];
      const CVector v = o->nVertices ? o->Vertices[0].Stok : CVector{0, 0, 0};
      snprintf(text, sizeof text, "%s %.4f %.4f %.4f %.1f %.1f %.1f %.4f %.4f %.4f", o->Name, o->Coo.x, o->Coo.y,
               o->Coo.z, o->Rot.x, o->Rot.y, o->Rot.z, v.x, v.y, v.z);
      out.push_back(text);
    }
    return out;
  }
  static void Start(bool selection) {
    Empty();
    SHAPING.Free();
    if (selection) {
      MakeScene(1, 0);
      Scene.Focus = 0;
    }
    Bank_Object[1] = Cube(1);
    initrandom();
  }
  std::vector<int> saved_;
};

}  // namespace

TEST_F(WorldShaping, ReplayedLinesMakeTheSameCopies) {
  const struct {
    const char* name;
    std::vector<const char*> lines;
    bool selection;
    int copies;
    int (*direct)();
  } cases[] = {
      {"grid", {"GRID XYZ 1 0 2 PC 25 1"}, false, 15, [] {
         BANK_OBJ_NUMBER = 1;
         return GRID(1, 0, 2, 25);
       }},
      {"grid of the selection", {"GRID XYZ 1 0 0 PC 0 -1"}, true, 3, [] {
         BANK_OBJ_NUMBER = -1;
         return GRID(1, 0, 0, 0);
       }},
      {"populate", {"POPULATED 50 3 40 9 1"}, false, 10, [] {
         POPULATED_scale = 50, POPULATED_numbers = 3, POPULATED_density = 40, POPULATED_seed = 9;
         BANK_OBJ_NUMBER = 1;
         return POPULATED();
       }},
      {"fractal", {"FRACTAL 2 4 50 3 1 1"}, false, 5, [] {
         FRACTAL_DEPTH = 2, FRACTAL_NUMBERS = 4, FRACTAL_PERCENT = 50, FRACTAL_SEED = 3;
         BANK_OBJ_NUMBER = 1;
         return FRACTALIZED(1);
       }},
      {"shaped",
       {"BACKUPSHAPE", "RESETSHAPE", "SHAPE 0.000 0.000 0.000", "SHAPE 5.000 0.000 2.000", "SHAPED 1 20 2",
        "RESTORESHAPE"},
       false, 5, [] {
         SHAPING.Add(CVector{0, 0, 0});
         SHAPING.Add(CVector{5, 0, 2});
         BANK_OBJ_NUMBER = 1;
         return SHAPED(2, 20);
       }},
  };
  for (const auto& c : cases) {
    Start(c.selection);
    EXPECT_EQ(c.direct(), c.copies) << c.name;
    const std::vector<std::string> made = Copies();
    Start(c.selection);
    SHAPING.Add(CVector{7, 7, 7});  // the path of later: back after the replay
    BANK_OBJ_NUMBER = 3;
    for (const char* line : c.lines) EXPECT_EQ(Run(line), 1) << c.name << ": " << line;
    EXPECT_EQ(Copies(), made) << c.name;
    ASSERT_EQ(SHAPING.Count(), 1) << c.name;
    EXPECT_EQ(SHAPING[0]->x, 7.0f) << c.name;
  }
}

TEST_F(WorldShaping, ShapedLineTakesItsBank) {
  SHAPING.Add(CVector{0, 0, 0});
  SHAPING.Add(CVector{4, 0, 0});
  for (const char* line : {"SHAPED 2 0 0", "SHAPED 4 0 0"}) {  // bank 2 empty; no bank 4
    EXPECT_EQ(Run(line), 1) << line;
    EXPECT_EQ(Scene.nbWorld, 0) << line;
  }
  Bank_Object[2] = Cube(1);
  EXPECT_EQ(Run("SHAPED 2 0 0"), 1);
  EXPECT_EQ(BANK_OBJ_NUMBER, 2);
  EXPECT_EQ(Scene.nbWorld, 4);  // radius 0.866: 4 / 0.866 copies
  EXPECT_STREQ(Scene.World[0]->Name, "SHAPED");
}

}  // namespace textcommands_test
