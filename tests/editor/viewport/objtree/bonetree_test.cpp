// The selected object's bone tree: rings per node against the scene's own ring,
// glow links and the chosen bone's cross, nodes behind the eye, each node once
// per walk, the posed pivots and the names with right Alt held (view fixture,
// focal length 800; every node at depth 10 unless said).
#include <stdio.h>
#include <stdlib.h>  // Required for: calloc()
#include <string.h>

#include <memory>

#include "strokes.h"
#include "editor/state/extra_vprims.h"
#include "editor/toolkit/fonte.h"
#include "editor/viewport/bonetree.h"
#include "modelling/bones/bonetree.h"

namespace {

std::vector<EditQuad> glyphs;
void Glyph(const EditQuad& q) { glyphs.push_back(q); }

class BoneTree : public OwnStatesTest {
 protected:
  float keptFocal = 0;
  std::vector<std::unique_ptr<CNode>> nodes;
  CTree tree;
  int one = 0, small = 0, big = 0;  // strokes of a ring of 0.01875, 0.0375 and 0.1125 x 16

  void SetUp() override {
    OwnStatesTest::SetUp();
    keptFocal = Render.focal;
    Render.focal = 800;
    TOGGLE_SHOWBONESANDJOINTS = 1;
    SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    StartRecordingDraws();
    one = Ring(0.01875f);
    small = Ring(0.0375f);
    big = Ring(0.1125f);
    Render.Flush();
  }
  void TearDown() override {
    tree.Root = nullptr;  // the nodes belong to the test
    Render.focal = keptFocal;
    TOGGLE_SHOWBONESANDJOINTS = 1;
    SELECTED_PIVOT = PREV_SELECTED_PIVOT = -1;
    PrimsTest::TearDown();
  }
  // Strokes of the scene's ring at depth 10 for a radius of k x 16.
  static int Ring(float k) {
    const int before = AllStrokes();
    Scene.DrawCircle(CVector{0, 0, 10}, k * 16, 1, 1, 0, 0.3f);
    return AllStrokes() - before;
  }
  CNode* Node(int id, CVector pivot) {
    nodes.push_back(std::make_unique<CNode>());
    CNode* n = nodes.back().get();
    n->Id = id;
    n->Pivot = pivot;
    n->NbChilds = 0;
    return n;
  }
  // The walk from root; the strokes it made (the batch holds the last of them).
  int Walk(CNode* root) {
    Render.UpdateLines();
    const int before = AllStrokes();
    tree.Root = root;
    DrawNode(&tree, root, 16);
    return AllStrokes() - before;
  }
};

// Root with children a and b, both leading to one shared node; a leads back to
// the root too. Links: root-a, root-b, a-shared, a-root, b-shared (5 strokes each).
TEST_F(BoneTree, RingsPerNodeAndEachNodeOnce) {
  CNode* root = Node(0, {0, 0, 10});
  CNode* a = Node(1, {1, 0, 10});
  CNode* b = Node(2, {-1, 0, 10});
  CNode* shared = Node(3, {0, 1, 10});
  root->Add(a);
  root->Add(b);
  a->Add(shared);
  b->Add(shared);
  a->Add(root);
  const int links = 5 * 5, cross = 3;
  const int three = small + one + big;
  ASSERT_GT(one, 0);
  ASSERT_GT(big, small);

  const struct {
    const char* name;
    int selected, previous;
    bool hidden;
    int strokes;
  } rows[] = {
      {"plain: one yellow ring a node", -1, -1, false, 4 * one + links},
      {"selected pivot: three rings and the cross", 1, -1, false, 3 * one + three + cross + links},
      {"previous pivot: one ring of 0.0375", -1, 3, false, 3 * one + small + links},
      {"selected and previous", 1, 3, false, 2 * one + three + small + cross + links},
      {"previous equal to selected: the selected's rings only", 1, 1, false, 3 * one + three + cross + links},
      {"bones hidden: nothing", 1, 3, true, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SELECTED_PIVOT = r.selected;
    PREV_SELECTED_PIVOT = r.previous;
    TOGGLE_SHOWBONESANDJOINTS = r.hidden ? 0 : 1;
    EXPECT_EQ(Walk(root), r.strokes);
  }
}

// After the node's rings come (selected) the red cross, then the links: blue
// rims, the inner pair magenta from the selected node, else cyan, a white core;
// the child's ring last. Read from the end of the batch.
TEST_F(BoneTree, LinksAndCross) {
  CNode* root = Node(0, {0, 0, 10});
  CNode* child = Node(1, {1, 0, 10});
  root->Add(child);
  const struct {
    const char* name;
    int selected;
    int rings, cross;
    float inner[3];
  } rows[] = {
      {"plain", -1, one, 0, {0, 1, 1}},
      {"selected", 0, small + one + big, 3, {1, 0, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SELECTED_PIVOT = r.selected;
    ASSERT_EQ(Walk(root), r.rings + r.cross + 5 + one);
    const std::vector<Stroke> s = Strokes();
    ASSERT_GE((int)s.size(), r.cross + 5 + one);
    const size_t first = s.size() - (size_t)(r.cross + 5 + one);
    for (int k = 0; k < r.cross; ++k) {
      const Stroke& c = s[first + (size_t)k];
      EXPECT_FLOAT_EQ(c.r, 1);
      EXPECT_FLOAT_EQ(c.g + c.b, 0);
    }
    // From (512, 384) to the child at (563.2, 384).
    const Stroke* link = &s[first + (size_t)r.cross];
    EXPECT_FLOAT_EQ(link[0].b, 1);
    EXPECT_FLOAT_EQ(link[0].r + link[0].g, 0);
    EXPECT_NEAR(link[0].x1, 514, 1e-3f);
    EXPECT_NEAR(link[0].y1, 382, 1e-3f);
    EXPECT_NEAR(link[0].x2, 561.2f, 1e-3f);
    EXPECT_FLOAT_EQ(link[2].r, r.inner[0]);
    EXPECT_FLOAT_EQ(link[2].g, r.inner[1]);
    EXPECT_FLOAT_EQ(link[2].b, r.inner[2]);
    EXPECT_FLOAT_EQ(link[4].r + link[4].g + link[4].b, 3);
    EXPECT_NEAR(link[4].x1, 512, 1e-3f);
    EXPECT_NEAR(link[4].x2, 563.2f, 1e-3f);
  }
}

// A node behind the eye has no ring and no links, but its children are walked;
// a child behind the eye gets no link and its own subtree is still walked.
TEST_F(BoneTree, BehindTheEye) {
  const struct {
    const char* name;
    float z[3];  // root, child, grandchild
    int strokes;
  } rows[] = {
      {"all in front", {10, 10, 10}, 3 * one + 2 * 5},
      {"root behind: the child's ring and link", {-10, 10, 10}, 2 * one + 5},
      {"child behind: no link to it, nor from it", {10, -10, 10}, 2 * one},
      {"root in the eye plane", {0, 10, 10}, 2 * one + 5},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    CNode* root = Node(0, {0, 0, r.z[0]});
    CNode* child = Node(1, {1, 0, r.z[1]});
    CNode* grandchild = Node(2, {0, 1, r.z[2]});
    root->Add(child);
    child->Add(grandchild);
    EXPECT_EQ(Walk(root), r.strokes);
  }
}

// Pivots are drawn through the tree's matrix for their id: a node at the origin
// moved to depth 10 gets its ring about the centre; no matrix for the id, the pivot.
TEST_F(BoneTree, PosedPivots) {
  CNode* root = Node(0, {0, 0, 0});
  CNode* child = Node(1, {1, 0, 10});
  root->Add(child);
  ASSERT_TRUE(tree.GrowMatrices(1));
  tree.Matrices[0] = Moved(0, 0, 10);
  ASSERT_EQ(Walk(root), 2 * one + 5);
  const std::vector<Stroke> s = Strokes();
  ASSERT_GE((int)s.size(), 5 + one);
  const Stroke& core = s[s.size() - (size_t)one - 1];
  EXPECT_NEAR(core.x1, 512, 1e-3f) << "the link starts at the moved root";
  EXPECT_NEAR(core.x2, 563.2f, 1e-3f) << "and ends at the child's own pivot";
  tree.FreeMatrices();
}

// Right Alt shows each name in front of the eye at (x - 16, y), scale 0.3, in
// (1, 1, 0.7), between the states (4, 5), (6, 1) and (6, 0), (1, 1); names are
// read with a bound whatever the record holds.
TEST_F(BoneTree, NamesWithRightAlt) {
  const int w = 223 * 9, h = 40;
  unsigned char* strip = (unsigned char*)calloc((size_t)w * h * 4, 1);
  for (int g = 0; g < 223; ++g)
    for (int x = 1; x < 9; ++x)
      for (int y = 0; y < h; ++y) strip[((long)y * w + g * 9 + x) * 4 + 3] = 255;
  Rfont.SetAPI(&Render);
  ASSERT_EQ(Rfont.MemLoad(strip, w, h, nullptr, 1014), 1);
  EditQuadObserver = Glyph;

  CNode* root = Node(0, {0, 0, 10});
  CNode* hidden = Node(1, {0, 0, -10});
  root->Add(hidden);
  snprintf(root->Name, sizeof root->Name, "AB");
  memset(hidden->Name, 'x', sizeof hidden->Name);  // no end: behind the eye, not read anyway
  const struct {
    const char* name;
    bool key;
    int quads;
  } rows[] = {
      {"key up: no names", false, 0},
      {"key held: the root's two letters", true, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    TabKeys[336] = r.key ? 1 : 0;
    glyphs.clear();
    States().clear();
    Walk(root);
    const std::vector<EditQuad>& q = glyphs;
    ASSERT_EQ((int)q.size(), r.quads);
    const std::vector<std::pair<int, int>> want = {{4, 5}, {6, 1}, {6, 0}, {1, 1}};
    const std::vector<std::pair<int, int>> none;
    EXPECT_EQ(States(), r.key ? want : none);
    if (!r.quads) continue;
    EXPECT_NEAR(q[0].x, 512 - 16, 1e-3f);
    EXPECT_NEAR(q[0].y, 384, 1e-3f);
    EXPECT_NEAR(q[0].h, 40 * 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(q[0].r, 1);
    EXPECT_FLOAT_EQ(q[0].g, 1);
    EXPECT_FLOAT_EQ(q[0].b, 0.7f);
  }
  // A name filling its record is cut at its last byte.
  memset(root->Name, 'y', sizeof root->Name);
  glyphs.clear();
  Walk(root);
  EXPECT_EQ((int)glyphs.size(), (int)sizeof root->Name - 1);
  EditQuadObserver = nullptr;
  TabKeys[336] = 0;
  Rfont.Free();
  Rfont.SetAPI(nullptr);
}

TEST_F(BoneTree, NullTreeOrNode) {
  const int before = AllStrokes();
  DrawNode(nullptr, Node(0, {0, 0, 10}), 16);
  DrawNode(&tree, nullptr, 16);
  EXPECT_EQ(AllStrokes(), before);
}

}  // namespace
