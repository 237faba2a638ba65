// The keyword table and the keyword lines: the primitive rows with the
// generator values, the key suffixes of the step rows, the lookups, and lines
// longer than the 64 bytes a row once took.
#include <gtest/gtest.h>

#include <string>

#include "editor/state/editlog.h"
#include "editor/core/undo/keywords.h"
#include "editor/state/interface.h"  // PGActif
#include "editor/text/editinput.h"   // TabKeys
#include "scene/qel.h"

namespace {

class Keywords : public ::testing::Test {
 protected:
  ParamGen saved = PGActif;
  void SetUp() override {
    PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
    ClearEditInput();
  }
  void TearDown() override {
    PGActif = saved;
    ClearEditInput();
    MemoryStrReset();
  }
  static std::string Line(int type, const char* text = "") {
    const char* s = script_log(type, text);
    return s ? s : "(null)";
  }
};

TEST_F(Keywords, TheTableEndsWithItsSelectedRow) {
  EXPECT_STREQ(script_commands[0].keyword, "UNDO");
  EXPECT_EQ(script_commands[0].id, 40086);
  EXPECT_STREQ(script_commands[1].keyword, "ADD CUBE");
  EXPECT_EQ(script_commands[1].id, 40069);
  EXPECT_STREQ(script_commands[129].keyword, "CLOSECLOSE");
  EXPECT_EQ(script_commands[129].id, 325);
  EXPECT_STREQ(script_commands[130].keyword, "SELECTED");
  EXPECT_EQ(script_commands[130].id, -1);
  int rows = 0;
  for (const ScriptCommandRow& r : script_commands) rows += r.keyword != nullptr;
  EXPECT_EQ(rows, 131);
}

TEST_F(Keywords, LookupsTakeTheFirstRow) {
  const struct {
    int id, row;
  } cases[] = {{40151, 31}, {40157, 36}, {-1, -666}, {40086, 0}, {40069, 1}, {325, 129}, {16201, -666}, {0, -666}};
  for (const auto& c : cases) EXPECT_EQ(script_getId(c.id), c.row) << c.id;
}

TEST_F(Keywords, PrimitiveRowsCarryTheGeneratorValues) {
  const struct {
    int row;
    const char* line;
  } cases[] = {
      {1, "ADD CUBE 4.000 4.000 4.000"},
      {2, "ADD CYLINDER 4.000 4.000 16"},
      {4, "ADD STAIRS1 8.000 4.000 4.000 4.000 8 -1.000 0.000"},
      {5, "ADD STAIRS2 8.000 4.000 4.000 4.000 8 3.000 11.250"},  // 45 x 2 / 8 in single precision
      {6, "ADD SPHERE 4.000 8"},
      {7, "ADD GRID 32.000 32.000 8"},
      {8, "ADD PRISM 4.000 4.000"},
      {9, "ADD ARC 4.000 0.500 8"},
      {10, "ADD SPHERETRI 4.000 8"},
      {11, "ADD ENVIRO 4.000 8"},
      {12, "ADD HALFPIPE 4.000 8"},
      {13, "ADD CONE 4.000 4.000 8"},  // Cone(dy, dx, 2 num), as the creation command builds it
      {14, "ADD TORUS 4.000 2.000 12"},
      {15, "ADD OBJ1"},
      {67, "DELETE"},
      {130, "SELECTED"},
  };
  for (const auto& c : cases) EXPECT_EQ(Line(c.row), c.line) << c.row;
}

TEST_F(Keywords, HalvesRoundTowardZero) {
  PGActif.num = 7;
  EXPECT_EQ(Line(3), "ADD TUNNEL 2.000 4.000 4.000 3");
  PGActif.num = -7;
  EXPECT_EQ(Line(3), "ADD TUNNEL 2.000 4.000 4.000 -3");
  EXPECT_EQ(Line(13), "ADD CONE 4.000 4.000 -7");
}

TEST_F(Keywords, LargeValuesMakeLongerLines) {
  PGActif.dx = PGActif.dy = PGActif.dz = 2000000000;
  PGActif.num = 2000000000;
  EXPECT_EQ(Line(1), "ADD CUBE 2000000000.000 2000000000.000 2000000000.000");
  EXPECT_EQ(Line(2), "ADD CYLINDER 2000000000.000 2000000000.000 4000000000");  // 2 x p0 past an int
}

TEST_F(Keywords, SpecialTypes) {
  const int focus = Scene.Focus;
  Scene.Focus = 12;
  EXPECT_EQ(Line(-1), "SELECTED 12");
  Scene.Focus = focus;
  EXPECT_EQ(Line(-2, "PARAM"), "TOK PARAM");
  EXPECT_EQ(Line(0), "UNDO");
  EXPECT_EQ(Line(131), "(null)");
  EXPECT_EQ(Line(-3), "(null)");
}

// The lines read back as the commands ran: the cone's length, radius and half
// segment count (the first two apart so that their order shows), the scale
// 3/4 by its factor, the flips by the side of the box they keep unless the
// left Shift key mirrors across the local origin.
TEST_F(Keywords, LinesCarryTheParametersTheCommandsUsed) {
  PGActif = ParamGen{8, 4, 6, 2, 8, 0, 0, 0, 2};
  EXPECT_EQ(Line(13), "ADD CONE 6.000 4.000 8");
  EXPECT_EQ(Line(64), "SCALE MUL 0.75");
  const struct {
    int row;
    bool shift;
    const char* line;
  } flips[] = {
      {59, false, "FLIP X SIDE"}, {60, false, "FLIP Y SIDE"}, {61, false, "FLIP Z SIDE"}, {59, true, "FLIP X"}};
  for (const auto& c : flips) {
    TabKeys[329] = c.shift;
    EXPECT_EQ(Line(c.row), c.line) << c.row << " " << c.shift;
  }
}

TEST_F(Keywords, StepRowsTakeTheHeldKeys) {
  const struct {
    int row;
    bool space, control, enter;
    const char* line;
  } cases[] = {
      {82, true, false, false, "TPOSX SPACE"},
      {82, true, true, false, "TPOSX SPACE CTRL"},
      {82, true, true, true, "TPOSX"},
      {82, true, false, true, "TPOSX SPACE"},
      {96, true, false, true, "SPOSY SPACE RETURN"},
      {97, true, false, false, "SNEGY SPACE"},
      {89, false, true, false, "RNEGX"},
      {47, true, false, false, "ROT X 90"},
  };
  for (const auto& c : cases) {
    TabKeys[32] = c.space;
    TabKeys[332] = c.control;
    TabKeys[13] = c.enter;
    EXPECT_EQ(Line(c.row), c.line) << c.row << " " << c.space << c.control << c.enter;
  }
}

}  // namespace
