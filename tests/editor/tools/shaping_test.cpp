// The shaping path: the default circle, the step actions on the whole path
// and on its tagged points, the tagging rectangle, the point under the mouse,
// the drawing of the path and its copy in a tab's record.
#include <math.h>

#include <vector>

#include "../viewport/view_fixture.h"
#include "editor/commands/commands.h"    // Required for: FindCommand()
#include "editor/commands/dispatcher.h"  // Required for: EditorSendMessage()
#include "editor/state/modes.h"
#include "editor/textcommands/textcommands.h"  // Required for: script_command()
#include "editor/tools/shaping.h"
#include "editor/tools/shapingactions.h"
#include "scene/editorhooks.h"  // Required for: SendMessage()

namespace shaping_test {

const int kSpace = 32;

std::vector<CVector> Path() {
  std::vector<CVector> p;
  for (CElement<CVector>* e = SHAPING.First; e; e = e->next) p.push_back(e->data);
  return p;
}

void SetPath(const std::vector<CVector>& points) {
  SHAPING.Free();
  for (const CVector& p : points) SHAPING.Add(p);
}

void ExpectNear(const CVector& a, const CVector& b, float eps, const char* what, int i) {
  EXPECT_NEAR(a.x, b.x, eps) << what << " point " << i;
  EXPECT_NEAR(a.y, b.y, eps) << what << " point " << i;
  EXPECT_NEAR(a.z, b.z, eps) << what << " point " << i;
}

struct Segment {
  CVector a, b, colour;
};

class ShapingTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    SHAPING.Free();
    ResetShapping();
    SELECTSHAPE = -1;
    TOGGLE_SELECTSHAPE = 0;
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    Render.paramsObserver = nullptr;
    Render.END();
    SHAPING.Free();
    ResetShapping();
    SELECTSHAPE = -1;
    TOGGLE_SELECTSHAPE = 0;
    SendMessageHook = nullptr;
    ViewTest::TearDown();
  }

  // The 3D lines one drawing of the path sends, in order.
  static std::vector<Segment> DrawnLines(void (*observer)(int, int) = nullptr) {
    Render.Flush();
    DuzodClearLog();
    Render.paramsObserver = observer;
    DrawShapingShape(false);
    Render.paramsObserver = nullptr;
    Render.Flush();
    int vertices = 0, batches = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (strncmp(c->name, "MTLDraw", 7) != 0 || c->int_count < 1 || c->pointer_count < 1) continue;
      if (c->pointers[0] != &Render.lines3D) continue;
      vertices = c->ints[0];
      ++batches;
    }
    EXPECT_LE(batches, 1) << "the test paths fit one batch";
    std::vector<Segment> s;
    const float* p = Render.lines3D.positions;
    const float* c = Render.lines3D.colours;
    for (int v = 0; v + 1 < vertices; v += 2)
      s.push_back({CVector{p[3 * v], p[3 * v + 1], p[3 * v + 2]}, CVector{p[3 * v + 3], p[3 * v + 4], p[3 * v + 5]},
                   CVector{c[4 * v], c[4 * v + 1], c[4 * v + 2]}});
    return s;
  }
};

TEST_F(ShapingTest, TheDefaultPathIsAClosedCircleWithoutTags) {
  SetPath({CVector{1, 2, 3}});
  tags_shaping[5] = 1;
  InitShaping();
  const std::vector<CVector> p = Path();
  ASSERT_EQ(p.size(), 37u);
  ExpectNear(p[0], CVector{8, 0, 0}, 1e-6f, "first", 0);
  ExpectNear(p[9], CVector{0, 0, 8}, 1e-5f, "quarter", 9);
  ExpectNear(p[36], p[0], 1e-5f, "closing", 36);
  EXPECT_EQ(tags_shaping.size(), (size_t)SHAPING_POINTS);
  for (int t : tags_shaping) ASSERT_EQ(t, 0);
  // Every segment of the circle has the chord of 10 degrees.
  EXPECT_NEAR(SizeShaping(), 16 * sin(5 * M_PI / 180), 1e-5);
}

TEST_F(ShapingTest, SizeIsTheMeanSegmentLength) {
  const struct {
    std::vector<CVector> points;
    float size;
  } cases[] = {
      {{}, 0},
      {{CVector{1, 1, 1}}, 0},
      {{CVector{0, 0, 0}, CVector{3, 4, 0}}, 5},
      {{CVector{0, 0, 0}, CVector{3, 4, 0}, CVector{3, 4, 1}}, 3},
  };
  for (const auto& c : cases) {
    SetPath(c.points);
    EXPECT_FLOAT_EQ(SizeShaping(), c.size) << c.points.size() << " points";
  }
}

TEST_F(ShapingTest, MovesShiftEveryPointByTheStep) {
  for (int large = 0; large < 2; ++large) {
    for (int action = 0; action < 6; ++action) {
      SCOPED_TRACE(testing::Message() << "action " << action << (large ? " with Space" : ""));
      InitShaping();
      const std::vector<CVector> before = Path();
      TabKeys[kSpace] = large;
      Bouton[0] = 1;
      DoACTShaping(action);
      EXPECT_EQ(Bouton[0], 0) << "the click is consumed";
      const float step = (action % 2 ? 1 : -1) * (large ? 0.5f : 0.05f);
      const std::vector<CVector> after = Path();
      for (size_t i = 0; i < after.size(); ++i) {
        CVector want = before[i];
        (&want.x)[action / 2] += step;
        ExpectNear(after[i], want, 1e-6f, "moved", (int)i);
      }
    }
  }
}

TEST_F(ShapingTest, ScalingsActAboutTheCentroidCountingTheClosingPointTwice) {
  InitShaping();
  DoACTShaping(12);
  // (8 - 8/37) * 1.05 + 8/37
  EXPECT_NEAR(Path()[0].x, 8.389189f, 1e-4f);
  EXPECT_NEAR(Path()[0].y, 0, 1e-6f);
  for (int action = 12; action < 18; ++action) {
    InitShaping();
    const std::vector<CVector> before = Path();
    DoACTShaping(action);
    const std::vector<CVector> after = Path();
    const CVector c = {8.0f / 37, 0, 0};
    const float f = action % 2 ? 0.95f : 1.05f;
    for (size_t i = 0; i < after.size(); ++i) {
      CVector want = before[i] - c;
      (&want.x)[(action - 12) / 2] *= f;
      ExpectNear(after[i], want + c, 2e-5f, "scaled", (int)i);
    }
  }
}

TEST_F(ShapingTest, ATaggedPointTurnsAboutTheWholePathsCentroid) {
  const CVector c = {8.0f / 37, 0, 0};
  double turns[2][6];
  for (int large = 0; large < 2; ++large) {
    for (int action = 6; action < 12; ++action) {
      SCOPED_TRACE(testing::Message() << "action " << action << (large ? " with Space" : ""));
      InitShaping();
      TOGGLE_SELECTSHAPE = 1;
      tags_shaping[4] = 1;
      TabKeys[kSpace] = large;
      const std::vector<CVector> before = Path();
      DoACTShaping(action);
      const std::vector<CVector> after = Path();
      for (size_t i = 0; i < after.size(); ++i)
        if (i != 4) ExpectNear(after[i], before[i], 0, "untagged", (int)i);
      // About the action's axis: that coordinate stays, the other two turn by the step about c.
      const int axis = (action - 6) / 2, u = (axis + 1) % 3, v = (axis + 2) % 3;
      const CVector a = before[4] - c, b = after[4] - c;
      EXPECT_NEAR((&b.x)[axis], (&a.x)[axis], 1e-5f);
      const double turn = atan2((&b.x)[v], (&b.x)[u]) - atan2((&a.x)[v], (&a.x)[u]);
      EXPECT_NEAR(fabs(turn), large ? 10 * M_PI / 180 : M_PI / 180, 1e-5);
      EXPECT_NEAR(b.Norme(), a.Norme(), 1e-4f);
      turns[large][action - 6] = turn;
    }
    // The minus action turns the other way.
    for (int k = 0; k < 6; k += 2) EXPECT_NEAR(turns[large][k], -turns[large][k + 1], 1e-6) << k;
  }
}

TEST_F(ShapingTest, PointEditModeWithoutTagsMovesNothing) {
  InitShaping();
  TOGGLE_SELECTSHAPE = 1;
  const std::vector<CVector> before = Path();
  for (int action = -1; action <= 18; ++action) {
    Bouton[0] = 1;
    DoACTShaping(action);
    EXPECT_EQ(Bouton[0], 0) << action;
  }
  const std::vector<CVector> after = Path();
  for (size_t i = 0; i < after.size(); ++i) ExpectNear(after[i], before[i], 0, "untagged", (int)i);
  // Out-of-range actions leave every point with the mode off as well.
  TOGGLE_SELECTSHAPE = 0;
  DoACTShaping(18);
  DoACTShaping(-1);
  for (size_t i = 0; i < after.size(); ++i) ExpectNear(Path()[i], before[i], 0, "unknown action", (int)i);
  // An empty path still consumes the click.
  SHAPING.Free();
  Bouton[0] = 1;
  DoACTShaping(1);
  EXPECT_EQ(Bouton[0], 0);
}

TEST_F(ShapingTest, MulyTransformsOnePointAboutACentre) {
  SetPath({CVector{1, 0, 0}, CVector{2, 0, 0}});
  CMatrix m;
  m.Id();
  m.Scaling(2, 2, 2);
  m.Translation(0, 1, 0);
  muly(1, CVector{1, 0, 0}, m);
  ExpectNear(Path()[1], CVector{3, 1, 0}, 1e-6f, "transformed", 1);
  ExpectNear(Path()[0], CVector{1, 0, 0}, 0, "kept", 0);
  for (int index : {-1, 2}) muly(index, CVector{0, 0, 0}, m);  // outside the path
  ExpectNear(Path()[0], CVector{1, 0, 0}, 0, "kept", 0);
  ExpectNear(Path()[1], CVector{3, 1, 0}, 0, "kept", 1);
}

// Points 0 to 3 at the pixels (100, 100), (200, 200), (300, 100) and (150, 150).
TEST_F(ShapingTest, TheRectangleTagsThePointsStrictlyInside) {
  const float px[4][2] = {{100, 100}, {200, 200}, {300, 100}, {150, 150}};
  std::vector<CVector> points;
  for (const auto& p : px) points.push_back(AtPixel(p[0], p[1]));
  const struct {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<int> tags;
  } cases[] = {
      {"corners in order", 90, 90, 210, 210, {1, 1, 0, 1}},
      {"corners reversed", 210, 210, 90, 90, {1, 1, 0, 1}},
      {"x reversed only", 210, 90, 90, 210, {1, 1, 0, 1}},
      {"points on the left and top edges", 100, 100, 301, 201, {0, 1, 0, 1}},
      {"one pixel inside", 99, 99, 301, 201, {1, 1, 1, 1}},
      {"zero width", 150, 0, 150, 768, {0, 0, 0, 0}},
      {"elsewhere", 400, 400, 500, 500, {0, 0, 0, 0}},
  };
  SetPath(points);
  for (const auto& c : cases) {
    int quads = 0, lines = 0;
    std::tie(quads, lines) = Queued([&] { SelectVerticesShaping(c.x1, c.y1, c.x2, c.y2); });
    EXPECT_EQ(quads, 1) << c.name;
    EXPECT_EQ(lines, 4) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tags_shaping[(size_t)i], c.tags[(size_t)i]) << c.name << " point " << i;
  }
  // Only the tagged points move in point-edit mode.
  SelectVerticesShaping(90, 90, 210, 210);
  TOGGLE_SELECTSHAPE = 1;
  DoACTShaping(3);
  const std::vector<CVector> after = Path();
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(after[(size_t)i].y - points[(size_t)i].y, i == 2 ? 0 : 0.05f, 1e-6f) << i;
}

TEST_F(ShapingTest, TagsGrowWithALongPath) {
  const int n = SHAPING_POINTS + 904;
  SetPath(std::vector<CVector>((size_t)n, AtPixel(300, 300)));
  SelectVerticesShaping(290, 290, 310, 310);
  ASSERT_GE(tags_shaping.size(), (size_t)n);
  EXPECT_EQ(tags_shaping[(size_t)n - 1], 1);
  TOGGLE_SELECTSHAPE = 1;
  DoACTShaping(1);
  EXPECT_NEAR(Path().back().x - AtPixel(300, 300).x, 0.05f, 1e-6f);
  ResetShapping();
  EXPECT_EQ(ShapingTag(n - 1), 0);
  DoACTShaping(1);
  EXPECT_NEAR(Path().back().x - AtPixel(300, 300).x, 0.05f, 1e-6f) << "untagged after the reset";
}

TEST_F(ShapingTest, ThePointerTakesTheLastPointWithinTenPixels) {
  const struct {
    const char* name;
    std::vector<std::pair<float, float>> pixels;
    bool found;
    int pointer;
  } cases[] = {
      {"two within reach: the later", {{515, 384}, {505, 390}, {700, 700}}, true, 1},
      {"the earlier alone within reach", {{503, 380}, {700, 700}}, true, 0},
      {"exactly ten pixels off", {{522, 384}, {512, 374}}, false, -1},
      {"nine pixels off on both axes", {{521, 393}}, true, 0},
  };
  for (const auto& c : cases) {
    std::vector<CVector> points;
    for (const auto& p : c.pixels) points.push_back(AtPixel(p.first, p.second));
    SetPath(points);
    PointerShaping = CVector{-7, -7, -7};
    EXPECT_EQ(IfShaping(), c.found) << c.name;
    const CVector want = c.pointer >= 0 ? points[(size_t)c.pointer] : CVector{-7, -7, -7};
    ExpectNear(PointerShaping, want, 0, c.name, c.pointer);
  }
}

TEST_F(ShapingTest, ThePathIsDrawnAsSegmentsAndDiamonds) {
  const CVector p0 = {1, 2, 5}, p1 = {2, 2, 5};
  const CVector blue = {0, 0, 1}, cyan = {0, 1, 1}, red = {1, 0, 0};
  SetPath({p0});
  EXPECT_TRUE(DrawnLines().empty()) << "one point draws nothing";

  SetPath({p0, p1});
  std::vector<Segment> s = DrawnLines();
  ASSERT_EQ(s.size(), 5u);
  ExpectNear(s[0].a, p0, 0, "segment", 0);
  ExpectNear(s[0].b, p1, 0, "segment", 1);
  ExpectNear(s[0].colour, blue, 0, "segment colour", 0);
  const CVector dx = {0.1f, 0, 0}, dy = {0, 0.1f, 0};
  const CVector diamond[4][2] = {{p0 - dx, p0 - dy}, {p0 + dx, p0 - dy}, {p0 + dx, p0 + dy}, {p0 - dx, p0 + dy}};
  for (int k = 0; k < 4; ++k) {
    ExpectNear(s[(size_t)k + 1].a, diamond[k][0], 1e-6f, "diamond", k);
    ExpectNear(s[(size_t)k + 1].b, diamond[k][1], 1e-6f, "diamond", k);
    ExpectNear(s[(size_t)k + 1].colour, red, 0, "first marker", k);
  }

  const struct {
    const char* name;
    int selected, pointEdit, tag1;
    CVector segment, marker1;
    size_t lines;
  } cases[] = {
      {"not selected", -1, 0, 0, blue, blue, 10},
      {"selected", 1, 0, 0, cyan, blue, 10},
      {"tag shown in point-edit mode", 1, 1, 1, cyan, blue, 14},
      {"tag hidden outside the mode", 1, 0, 1, cyan, blue, 10},
      {"a tag of 2 is not shown", 1, 1, 2, cyan, blue, 10},
  };
  SetPath({p0, p1, CVector{3, 2, 5}});
  for (const auto& c : cases) {
    SELECTSHAPE = c.selected;
    TOGGLE_SELECTSHAPE = c.pointEdit;
    tags_shaping[1] = c.tag1;
    s = DrawnLines();
    ASSERT_EQ(s.size(), c.lines) << c.name;
    ExpectNear(s[0].colour, c.segment, 0, c.name, 0);
    ExpectNear(s[5].colour, c.segment, 0, c.name, 1);
    ExpectNear(s[6].colour, c.marker1, 0, c.name, 1);
    if (c.lines == 14) ExpectNear(s[10].colour, red, 0, c.name, 1);
  }
}

TEST_F(ShapingTest, TheDrawingBiasesTheDepthAndPutsItBack) {
  static std::vector<std::pair<int, int>> seen;
  seen.clear();
  SetPath({CVector{0, 0, 5}, CVector{1, 0, 5}});
  // The states the drawing sets itself, not those of the line batch it sends.
  DrawnLines([](int kind, int value) {
    if (!Render.drawingLines) seen.push_back({kind, value});
  });
  const std::vector<std::pair<int, int>> want = {{1, 1}, {11, 4}, {6, 0}, {11, 0}};
  EXPECT_EQ(seen, want);
}

TEST_F(ShapingTest, ATabRecordKeepsTheFirstPointsAndTagsOfThePath) {
  std::vector<CVector> points;
  for (int i = 0; i < SHAPING_POINTS + 10; ++i) points.push_back(CVector{(float)i, 1, 2});
  SetPath(points);
  SelectVerticesShaping(0, 0, 0, 0);  // grows the tags
  tags_shaping[7] = tags_shaping[SHAPING_POINTS + 2] = 1;
  PointerShaping = CVector{4, 5, 6};
  std::vector<unsigned char> block((size_t)ShapingTabBytes(), 0xAB);
  SaveShapingTab(block.data());

  InitShaping();
  PointerShaping = CVector{0, 0, 0};
  LoadShapingTab(block.data(), 1);
  const std::vector<CVector> back = Path();
  ASSERT_EQ(back.size(), (size_t)SHAPING_POINTS);
  ExpectNear(back.back(), points[SHAPING_POINTS - 1], 0, "last kept", SHAPING_POINTS - 1);
  EXPECT_EQ(ShapingTag(7), 1);
  EXPECT_EQ(ShapingTag(8), 0);
  EXPECT_EQ(ShapingTag(SHAPING_POINTS + 2), 0);
  ExpectNear(PointerShaping, CVector{4, 5, 6}, 0, "pointer", 0);

  // A fresh tab starts from the default circle.
  LoadShapingTab(block.data(), 0);
  EXPECT_EQ(SHAPING.Count(), 37);
  EXPECT_EQ(ShapingTag(7), 0);
}

TEST_F(ShapingTest, TheLinesThatReplaceThePathClearItsTags) {
  for (const char* line : {"RESETSHAPE", "RESTORESHAPE"}) {
    InitShaping();
    ASSERT_EQ(script_command("BACKUPSHAPE", &Scene), 1);
    tags_shaping[2] = 1;
    ASSERT_EQ(script_command(line, &Scene), 1);
    EXPECT_EQ(ShapingTag(2), 0) << line;
  }
  EXPECT_EQ(SHAPING.Count(), 37) << "the path given back";
}

// A step in point-edit mode gives the same path through the step command and
// through the edit-log line.
TEST_F(ShapingTest, TheMoveCommandAndTheMoveLineAgree) {
  FindCommand(0);
  SendMessageHook = EditorSendMessage;
  std::vector<CVector> paths[2];
  for (int way = 0; way < 2; ++way) {
    InitShaping();
    TOGGLE_SELECTSHAPE = SELECTSHAPE = 1;
    tags_shaping[3] = tags_shaping[20] = 1;
    if (way == 0)
      SendMessage(0, 666, 40045, 0);
    else
      EXPECT_EQ(script_command("TPOSX", &Scene), 1);
    paths[way] = Path();
  }
  InitShaping();
  const std::vector<CVector> start = Path();
  ASSERT_EQ(paths[0].size(), start.size());
  ASSERT_EQ(paths[1].size(), start.size());
  for (size_t i = 0; i < start.size(); ++i) {
    ExpectNear(paths[0][i], paths[1][i], 0, "command against line", (int)i);
    const float dx = paths[0][i].x - start[i].x;
    EXPECT_NEAR(dx, i == 3 || i == 20 ? -0.05f : 0.0f, 1e-6f) << i;
  }
}

}  // namespace shaping_test
