// The links of the scene: stroke counts of tubes and attachments, the entries
// that are skipped (empty links, indices outside their table, counts above the
// record's room), and an attachment's ring and line against hand-computed
// projections.
#include <math.h>

#include "editor/viewport/links.h"
#include "marker_counts.h"

namespace {

// A tube entry: 2 screen rings of 16 strokes; 16 x 3 cylinder lines and 2 x 8
// x 16 cap lines, all projected 3D lines (which go into the 2D batch).
const int kTubeLines = 2 * 16 + 16 * 3 + 2 * 8 * 16;
// An attachment entry: a ring of 16 strokes and one line.
const int kAttachmentLines = 16 + 1;

class Links : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(Render.BEGIN());
    for (int i = 0; i < 3; ++i) {
      Scene.World[i] = PlacedBox(CVector{(float)i, 0, 10}, 1);
      Scene.Added[i] = PlacedBox(CVector{(float)i, 0, 10}, 1);
    }
    Scene.nbWorld = Scene.nbAdded = 3;
    Scene.SuperRendu = 0;
    DuzodClearLog();
  }
  void TearDown() override {
    Scene.SuperRendu = 0;
    Scene.nbLinks = 0;
    Render.END();
    ViewTest::TearDown();
  }
  static LinkRecord& Link(int world, short parent, std::initializer_list<short> children) {
    LinkRecord& l = Scene.Links[Scene.nbLinks++];
    memset(&l, 0, sizeof l);
    l.IsWorld = world;
    l.Parent = parent;
    for (short c : children) l.Children[l.nbChildren++] = c;
    return l;
  }
};

struct LinkCase {
  const char* name;
  int world;
  short parent;
  std::vector<short> children;
  short entries;  // the stored count, -1: as many as the children
  int calculated;
  int lines;
};

const LinkCase kLinks[] = {
    {"one tube", 1, 0, {1}, -1, 0, kTubeLines},
    {"two tubes from one source", 1, 0, {1, 2}, -1, 0, 2 * kTubeLines},
    {"one attachment", 0, 0, {2}, -1, 0, kAttachmentLines},
    {"no entries: nothing", 1, 0, {1}, 0, 0, 0},
    {"calculated scene: nothing", 1, 0, {1}, -1, 1, 0},
    {"target outside the world table skipped", 1, 0, {1, 3}, -1, 0, kTubeLines},
    {"negative target skipped", 0, 0, {-1, 1}, -1, 0, kAttachmentLines},
    {"source outside the added table: nothing", 0, 3, {1}, -1, 0, 0},
    // The unset entries name added object 0, so all 32 draw, and no more.
    {"damaged count: 32 entries read", 0, 0, {1}, 1000, 0, 32 * kAttachmentLines},
};

TEST_F(Links, DrawEveryUsableEntry) {
  for (const LinkCase& c : kLinks) {
    SCOPED_TRACE(c.name);
    Scene.nbLinks = 0;
    LinkRecord& l = Link(c.world, c.parent, {});
    for (short t : c.children) l.Children[l.nbChildren++] = t;
    if (c.entries >= 0) l.nbChildren = c.entries;
    Scene.SuperRendu = c.calculated;
    DuzodClearLog();
    DrawLinks();
    EXPECT_EQ(LineVertices(&Render.lines2D), 2 * c.lines);
    EXPECT_EQ(LineVertices(&Render.lines3D), 0);
  }
}

TEST_F(Links, DepthStateIsSetEvenWhenSkipped) {
  Link(1, 0, {1});
  for (int calculated : {0, 1}) {
    Scene.SuperRendu = calculated;
    ParamsRecording seen;
    DrawLinks();
    EXPECT_EQ(SeenParams(), (ParamList{{1, 1}})) << calculated;
  }
}

TEST_F(Links, ZeroRadiusGivesAPointEnd) {
  // Target 1 at (1, 0, 10), radius 0: its cap lines, drawn last, all collapse
  // to its projection (563.2, 384), 51.2 pixels right of the centre.
  Scene.World[1]->Radius = 0;
  Link(1, 0, {1});
  DrawLinks();
  const int pending = Render.lines2DCount;  // the batch's tail: the last cap lines
  ASSERT_GT(pending, 0);
  ASSERT_EQ(pending % 4, 0);
  for (int v = 0; v < pending; v += 4) {  // each pair of lines: one at A's cap, one at B's
    for (int e = 2; e < 4; ++e) {
      EXPECT_NEAR(Render.lines2D.positions[3 * (v + e)], 51.2f, 1e-3f) << v;
      EXPECT_NEAR(Render.lines2D.positions[3 * (v + e) + 1], 0, 1e-3f) << v;
    }
  }
  EXPECT_EQ(LineVertices(&Render.lines2D), 2 * kTubeLines);  // still drawn, of zero length
}

TEST_F(Links, AttachmentRingAndLine) {
  // Source at (0, 0, 10) turned 90 degrees about y; attachment point (1, 0, 0)
  // of its own coordinates: RotationDegre turns +x to -z, so P = (0, 0, 9)
  // lands on the centre (512, 384). Target 2 at (2, 0, 10): (614.4, 384).
  Scene.Added[0]->Rot = CVector{0, 90, 0};
  LinkRecord& l = Link(0, 0, {2});
  l.Offsets[0] = CVector{1, 0, 0};
  DrawLinks();
  ASSERT_EQ(Render.lines2DCount, 2 * kAttachmentLines);
  const float* p = Render.lines2D.positions;  // relative to the viewport centre
  const float* c = Render.lines2D.colours;
  for (int j = 0; j < 16; ++j) {
    const float a = (float)j * 3.14159265f / 8;
    EXPECT_NEAR(p[6 * j], 10 * cosf(a), 1e-3f) << j;
    EXPECT_NEAR(p[6 * j + 1], 10 * sinf(a), 1e-3f) << j;
    EXPECT_FLOAT_EQ(c[8 * j], 1);
    EXPECT_FLOAT_EQ(c[8 * j + 1], 1);
    EXPECT_FLOAT_EQ(c[8 * j + 2], 0);
  }
  const float* line = p + 6 * 16;
  EXPECT_NEAR(line[0], 0, 1e-3f);
  EXPECT_NEAR(line[3], 102.4f, 1e-3f);
  EXPECT_NEAR(line[4], 0, 1e-3f);
  EXPECT_FLOAT_EQ(c[8 * 16 + 1], 0);  // red
}

}  // namespace
