// Bone markers: the screen ring's pieces, depths and mouse test (view fixture,
// focal length 800: radius 0.5 at depth 10 is a 40 px ring about (512, 384)),
// one node with its links, and the walk of a tree drawn once per node.
#include <math.h>

#include <memory>

#include "editor/state/extra_vprims.h"
#include "editor/viewport/bonemarkers.h"
#include "modelling/bones/bonetree.h"
#include "prims_fixture.h"

namespace {

class Bones : public PrimsTest {
 protected:
  float keptFocal = 0;
  std::vector<std::unique_ptr<CNode>> nodes;

  void SetUp() override {
    PrimsTest::SetUp();
    keptFocal = Render.focal;
    Render.focal = 800;
    TOGGLE_SHOWBONESANDJOINTS = 1;
    SELECTED_TEMP_NODE = SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    StartRecordingDraws();
  }
  void TearDown() override {
    Render.focal = keptFocal;
    TOGGLE_SHOWBONESANDJOINTS = 1;
    SELECTED_TEMP_NODE = SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    PrimsTest::TearDown();
  }
  CNode* Node(int id, CVector pivot) {
    nodes.push_back(std::make_unique<CNode>());
    CNode* n = nodes.back().get();
    n->Id = id;
    n->Pivot = pivot;
    n->NbChilds = 0;
    return n;
  }
  // Strokes of the 2D line batch since the test began, those already drawn
  // (a full batch) included.
  static int AllStrokes() {
    int flushed = 0;
    for (int i = 0; i < DuzodLogCount(); ++i) {
      const DuzodCall* c = DuzodLogAt(i);
      if (c->applied && strncmp(c->name, "MTLDraw", 7) == 0 && c->pointer_count > 0 &&
          c->pointers[0] == &Render.lines2D)
        ++flushed;
    }
    return flushed * Render.lines2D.vertex_capacity / 2 + Render.lines2DCount / 2;
  }
};

// Depth-buffer value of view depth z under the fixture's projection.
float DepthOf(float z) {
  const float zn = 0.1f, zf = 3000.0f;
  return zf / (zf - zn) - zn * zf / (zf - zn) / z;
}

TEST_F(Bones, RingPiecesAndMouseTest) {
  const struct {
    const char* name;
    CVector p;
    float radius;
    int mx;
    float result;
    int pieces;  // 16 + trunc(32 sqrt(s / 1024)), at most 32; 0 nothing drawn
  } rows[] = {
      {"inside: the view depth", {0, 0, 10}, 0.5f, 551, 10, 22},
      {"on the edge: no hit", {0, 0, 10}, 0.5f, 552, -666, 22},
      {"radius 0: 16 pieces, never hit", {0, 0, 10}, 0, 512, -666, 16},
      {"a large ring: 32 pieces", {0, 0, 10}, 100, 512, 10, 32},
      {"negative radius: nothing drawn", {0, 0, 10}, -0.5f, 512, -666, 0},
      {"behind the eye: nothing", {0, 0, -10}, 0.5f, 512, -666, 0},
      {"in the eye plane: nothing", {0, 0, 0}, 0.5f, 512, -666, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.Flush();
    xMouse = r.mx;
    yMouse = 384;
    EXPECT_FLOAT_EQ(DrawCircle(r.p, r.radius, 0, 1, 0, 0.3f), r.result);
    const std::vector<Stroke> s = Strokes();
    ASSERT_EQ((int)s.size(), 5 * r.pieces);
    if (!r.pieces) continue;
    // Each piece's black outline (four shifted strokes) first, then the ring.
    const float d = DepthOf(10 - 0.3f);
    EXPECT_FLOAT_EQ(s[0].r + s[0].g + s[0].b, 0);
    EXPECT_NEAR(s[0].x1, 512 + 40 * (r.radius / 0.5f) + 1, 1e-2f);
    EXPECT_NEAR(s[0].z1, d + SMALLF, 1e-6f);
    EXPECT_NEAR(s[0].z2, d, 1e-6f);
    const Stroke& ring = s[4 * r.pieces];
    EXPECT_FLOAT_EQ(ring.g, 1);
    EXPECT_NEAR(ring.x1, 512 + 40 * (r.radius / 0.5f), 1e-2f);
    EXPECT_NEAR(ring.z1, d, 1e-6f);
    EXPECT_NEAR(ring.z2, d, 1e-6f);
  }
}

// Size 16: rings of radius 0.3 (24 px, 16 + 4 pieces, 100 strokes).
TEST_F(Bones, SingleNode) {
  const struct {
    const char* name;
    CVector pivot;
    int id, highlight;
    bool hidden;
    float result;
    int ringStrokes, crossStrokes;
    float r, g, b;  // of the ring
  } rows[] = {
      {"plain: yellow", {0, 0, 10}, 3, 0, false, 10, 100, 0, 1, 1, 0},
      {"highlighted: blue", {0, 0, 10}, 3, 1, false, 10, 100, 0, 0, 0.4f, 1},
      {"the bone-editing node: red with a cross", {0, 0, 10}, 7, 0, false, 10, 100, 3, 1, 0, 0},
      {"behind the eye: no ring, the links stay", {0, 0, -10}, 3, 0, false, -666, 0, 0, 0, 0, 0},
      {"bones hidden: nothing", {0, 0, 10}, 3, 0, true, -666, 0, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Render.Flush();
    SELECTED_TEMP_NODE = 7;
    TOGGLE_SHOWBONESANDJOINTS = r.hidden ? 0 : 1;
    xMouse = 512, yMouse = 384;
    CNode* n = Node(r.id, r.pivot);
    n->Add(Node(9, {1, 0, 10}));
    n->Add(nullptr);  // a hole in the list is passed over
    EXPECT_FLOAT_EQ(DrawSingleNode(n, 16, r.highlight), r.result);
    const std::vector<Stroke> s = Strokes();
    const int links = r.hidden ? 0 : 5;  // the glow pattern to the child
    ASSERT_EQ((int)s.size(), r.ringStrokes + r.crossStrokes + links);
    if (r.ringStrokes) {
      const Stroke& ring = s[r.ringStrokes - 1];
      EXPECT_FLOAT_EQ(ring.r, r.r);
      EXPECT_FLOAT_EQ(ring.g, r.g);
      EXPECT_FLOAT_EQ(ring.b, r.b);
    }
    for (int k = 0; k < r.crossStrokes; ++k) {
      const Stroke& c = s[r.ringStrokes + k];
      EXPECT_FLOAT_EQ(c.r, 1);
      EXPECT_FLOAT_EQ(c.g, 0);
      if (k < 2) EXPECT_NEAR(c.z1, DepthOf(10 - 0.3f), 1e-6f) << "the x and y strokes, pulled";
    }
    if (links) {
      const Stroke& core = s.back();  // white core from the node to the child at x 592
      EXPECT_FLOAT_EQ(core.r + core.g + core.b, 3);
      EXPECT_NEAR(core.x2, 512 + 512 / 10.0f, 1e-3f);
    }
  }
  EXPECT_FLOAT_EQ(DrawSingleNode(nullptr, 16, 0), -666);
}

// The tree's walk, counted against the landed ring of the scene: every node at
// depth 10, rings of 0.01875 x size, three (0.0375, 0.01875, 0.1125 x size) on
// the selected and previous pivots.
TEST_F(Bones, TreeWalkDrawsEachNodeOnce) {
  const float size = 16;
  auto ringStrokes = [&](float radius) {
    const int before = AllStrokes();
    Scene.DrawCircle(CVector{0, 0, 10}, radius * size, 1, 1, 0, 0.3f);
    return AllStrokes() - before;
  };
  const int one = ringStrokes(0.01875f);
  const int three = ringStrokes(0.0375f) + one + ringStrokes(0.1125f);
  ASSERT_GT(one, 0);
  ASSERT_GT(three, 3 * one - 1);

  CTree tree;
  CNode* root = Node(0, {0, 0, 10});
  CNode* a = Node(1, {1, 0, 10});
  CNode* b = Node(2, {-1, 0, 10});
  CNode* shared = Node(3, {0, 1, 10});
  root->Add(a);
  root->Add(b);
  a->Add(shared);
  b->Add(shared);
  a->Add(root);  // back to the root
  tree.Root = root;

  const struct {
    const char* name;
    int selected, previous;
    bool hidden;
    int strokes;
  } rows[] = {
      // Four rings and the grey lines root-a, root-b, a-shared, a-root, b-shared.
      {"plain", -1, -1, false, 4 * one + 5},
      {"selected pivot", 1, -1, false, 3 * one + three + 5},
      {"selected and previous pivots", 1, 3, false, 2 * one + 2 * three + 5},
      {"bones hidden", 1, 3, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SELECTED_PIVOT = r.selected;
    PREV_SELECTED_PIVOT = r.previous;
    TOGGLE_SHOWBONESANDJOINTS = r.hidden ? 0 : 1;
    const int before = AllStrokes();
    DrawNodeOld(&tree, root, size);
    EXPECT_EQ(AllStrokes() - before, r.strokes);
  }
  tree.Root = nullptr;  // the nodes belong to the test
}

// A node behind the eye keeps its subtree: the child in front still gets its ring.
TEST_F(Bones, TreeWalkGoesOnBehindTheEye) {
  CTree tree;
  CNode* root = Node(0, {0, 0, -10});
  CNode* child = Node(1, {0, 0, 10});
  root->Add(child);
  tree.Root = root;
  const int before = AllStrokes();
  Scene.DrawCircle(CVector{0, 0, 10}, 0.01875f * 16, 1, 1, 0, 0.3f);
  const int one = AllStrokes() - before;
  ASSERT_GT(one, 0);
  DrawNodeOld(&tree, root, 16);
  EXPECT_EQ(AllStrokes() - before, 2 * one) << "the child's ring only, no grey line";
  tree.Root = nullptr;
}

}  // namespace
