// The ground grid on the recording device: its square, its 130 lines with the
// two coloured axes, the 30 arrow marks, the height it takes from the world
// objects, and when it is not drawn.
#include <cmath>
#include <map>
#include <tuple>

#include "../tabs_fixture.h"

namespace tabs_test {
namespace {

struct Segment {
  CVector a, b;
  float r, g, bl;
};

class Grid : public TabsTest {
 protected:
  void SetUp() override {
    TabsTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
  }
  void TearDown() override {
    Render.END();
    TabsTest::TearDown();
  }

  // Draws the grid and returns the lines it drew: the line batch's draw gives
  // their count, the batch still holds them afterwards.
  std::vector<Segment> DrawAndTakeLines() {
    DuzodClearLog();
    DrawGrid();
    Render.UpdateLines();
    int vertices = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* call = DuzodLogAt(i);
      if (call->applied && strcmp(call->name, "MTLDrawPrimitivesLines") == 0 && call->pointer_count > 0 &&
          call->pointers[0] == &Render.lines3D)
        vertices += call->ints[0];
    }
    EXPECT_LE(vertices, RENDER_LINE_VERTICES);  // one batch
    std::vector<Segment> out;
    const float* p = Render.lines3D.positions;
    const float* c = Render.lines3D.colours;
    for (int v = 0; v + 1 < vertices; v += 2)
      out.push_back({CVector{p[3 * v], p[3 * v + 1], p[3 * v + 2]}, CVector{p[3 * v + 3], p[3 * v + 4], p[3 * v + 5]},
                     c[4 * v], c[4 * v + 1], c[4 * v + 2]});
    return out;
  }

  int AppliedDrawsOf(const CVertexBuffer* geometry, int* indices) {
    int n = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* call = DuzodLogAt(i);
      if (!call->applied || strcmp(call->name, "MTLDrawPrimitives") != 0) continue;
      if (call->pointer_count < 1 || call->pointers[0] != geometry) continue;
      ++n;
      if (indices) *indices = call->ints[0];
    }
    return n;
  }
};

TEST_F(Grid, TheGridDrawsItsSquareLinesAxesAndMarks) {
  const std::vector<Segment> lines = DrawAndTakeLines();
  ASSERT_EQ(lines.size(), 130u);
  std::map<std::tuple<float, float, float>, int> byColour;
  int alongZ = 0, alongX = 0;
  for (const Segment& s : lines) {
    byColour[{s.r, s.g, s.bl}]++;
    EXPECT_FLOAT_EQ(s.a.y, 0);
    EXPECT_FLOAT_EQ(s.b.y, 0);
    if (s.a.z == -128 && s.b.z == 128 && s.a.x == s.b.x) ++alongZ;
    if (s.a.x == -128 && s.b.x == 128 && s.a.z == s.b.z) ++alongX;
  }
  EXPECT_EQ(alongZ, 65);
  EXPECT_EQ(alongX, 65);
  EXPECT_EQ((byColour[{0.8f, 0.8f, 0.8f}]), 96);  // j = -8 .. 7, offsets 4, 8, 12, both directions
  EXPECT_EQ((byColour[{0.0f, 0.0f, 0.0f}]), 32);  // k = -8 .. 8 but 0
  EXPECT_EQ((byColour[{0.0f, 0.0f, 1.0f}]), 1);
  EXPECT_EQ((byColour[{1.0f, 0.0f, 0.0f}]), 1);
  for (const Segment& s : lines) {
    if (s.r == 0 && s.g == 0 && s.bl == 1) {
      EXPECT_FLOAT_EQ(s.a.x, 0);  // the z axis in blue
      EXPECT_FLOAT_EQ(s.a.z, -128);
    }
    if (s.r == 1 && s.g == 0) {
      EXPECT_FLOAT_EQ(s.a.z, 0);  // the x axis in red
    }
  }

  // The square: one flat quad in grey 0.2 at the grid's height.
  EXPECT_EQ(AppliedDrawsOf(&Render.immediateQuadColour, nullptr), 1);
  const CVertexBuffer& quad = Render.immediateQuadColour;
  for (int v = 0; v < 4; ++v) {
    EXPECT_FLOAT_EQ(quad.positions[3 * v + 1], 0);
    EXPECT_FLOAT_EQ(std::abs(quad.positions[3 * v]), 128);
    EXPECT_FLOAT_EQ(quad.colours[4 * v], 0.2f);
  }

  // The marks: 15 on each axis, four triangles each, drawn in one call.
  int indices = 0;
  EXPECT_EQ(AppliedDrawsOf(triflatvb, &indices), 1);
  EXPECT_EQ(indices, 360);
  ASSERT_EQ(inittriflat, 1);
  const float* p = triflatvb->positions;
  // First mark on the z axis: its tip at (0, 0, 4), blue; first on the x axis at (4, 0, 0), red.
  EXPECT_FLOAT_EQ(p[3 * 2 + 2], 4.0f);
  EXPECT_FLOAT_EQ(p[3 * 2], 0.0f);
  EXPECT_FLOAT_EQ(triflatvb->colours[2], 1.0f);
  EXPECT_FLOAT_EQ(p[3 * 182], 4.0f);
  EXPECT_FLOAT_EQ(p[3 * 182 + 2], 0.0f);
  EXPECT_FLOAT_EQ(triflatvb->colours[4 * 180], 1.0f);
  // The last mark's base at z = 60 - 0.14.
  EXPECT_NEAR(p[3 * 177 + 2], 59.86f, 1e-4f);
  for (int t = 0; t < 1024; ++t) EXPECT_EQ(triflatvb->indices[3 * t + 2], 3 * t + 2);
}

TEST_F(Grid, TheGridStandsOnTheHighestWorldObject) {
  const float tops[] = {1.0f, 3.5f, -2.0f};
  for (float top : tops) {
    CObject3D* o = MakeCube("BLOCK", 1);
    o->Bounds[3] = top;
    AddWorld(o);
  }
  std::vector<Segment> lines = DrawAndTakeLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_FLOAT_EQ(lines[0].a.y, 3.5f);
  EXPECT_FLOAT_EQ(Render.immediateQuadColour.positions[1], 3.5f);
  EXPECT_FLOAT_EQ(triflatvb->positions[3 * 2 + 1], 3.5f);
  // While a load computes the lighting the grid lies at 0.
  processing_world_illumination = 1;
  lines = DrawAndTakeLines();
  EXPECT_FLOAT_EQ(lines[0].a.y, 0.0f);
  processing_world_illumination = 0;
}

TEST_F(Grid, DuringPlayTheGridIsDrawnOnlyWhenAsked) {
  ANIM = 1;
  TAG_ANIM_SHOWGRID = 0;
  DuzodClearLog();
  DrawGrid();
  Render.UpdateLines();
  EXPECT_EQ(DuzodLogCount(), 0);
  TAG_ANIM_SHOWGRID = 1;
  EXPECT_EQ(DrawAndTakeLines().size(), 130u);
  ANIM = 0;
}

TEST_F(Grid, WithTheGridSwitchedOffNothingIsDrawn) {
  TOGGLE_GRID = 0;
  EXPECT_TRUE(DrawAndTakeLines().empty());
  EXPECT_EQ(AppliedDrawsOf(&Render.immediateQuadColour, nullptr), 0);
  EXPECT_EQ(AppliedDrawsOf(triflatvb, nullptr), 0);
}

}  // namespace
}  // namespace tabs_test
