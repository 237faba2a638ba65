// Node layouts from the bounding box: the plane and chain axis of known
// boxes, the links of each layout, the pivots and bindings of seeded clouds
// against a numpy transcription, zero extents and refusals.
#include "modelling/bones/nodelayouts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "modelling/bones/bonetree.h"
#include "modelling/bones/tempnodes.h"
#include "bone_templates.h"

namespace nodelayouts_test {

// A node table released at the end of a test.
struct NlTable {
  CNode* nodes[TEMP_NODES_MAX] = {};
  short count = 0;
  ~NlTable() {
    for (int k = 0; k < TEMP_NODES_MAX; ++k) {
      CNode* x = nodes[k];
      if (!x) continue;
      for (int j = k; j < TEMP_NODES_MAX; ++j)
        if (nodes[j] == x) nodes[j] = nullptr;
      delete x;
    }
  }
  // "id:child,child ..." over the table.
  std::string Links() const {
    return NodeTableLinks(nodes, count);
  }
};

void NlPoints(CObject3D& o, const std::vector<CVector>& p) {
  o.Init(static_cast<int>(p.size()), 0);
  for (size_t i = 0; i < p.size(); ++i) {
    o.Vertices[i].Stok = p[i];
    for (int k = 0; k < 4; ++k) SetBoneIndex(o.Vertices[i], k, 9), SetBoneWeight(o.Vertices[i], k, 0.5f);
  }
}

// The eight corners of [lo, hi] (x slowest).
std::vector<CVector> NlCorners(CVector lo, CVector hi) {
  std::vector<CVector> p;
  for (float x : {lo.x, hi.x})
    for (float y : {lo.y, hi.y})
      for (float z : {lo.z, hi.z}) p.push_back(CVector{x, y, z});
  return p;
}

// Which axes the pivots of nodes 1.. n-1 spread along ("x", "yz", ...).
std::string NlSpread(const NlTable& t) {
  std::string s;
  const char* names = "xyz";
  for (int a = 0; a < 3; ++a) {
    bool moves = false;
    for (int i = 2; i < t.count; ++i) {
      const CVector &p = t.nodes[i]->Pivot, &q = t.nodes[1]->Pivot;
      if ((a == 0 ? p.x - q.x : a == 1 ? p.y - q.y : p.z - q.z) != 0) moves = true;
    }
    if (moves) s += names[a];
  }
  return s;
}

std::string NlSlot0(const CObject3D& o) {
  std::string s;
  for (int i = 0; i < o.nVertices; ++i) s += (i ? " " : "") + std::to_string(BoneIndex(o.Vertices[i], 0));
  return s;
}

TEST(NodeLayouts, PlaneAndChainAxisOfKnownBoxes) {
  const struct {
    const char* name;
    unsigned int value;
    CVector lo, hi;
    const char* spread;
  } cases[] = {
      {"10 x 2 x 4: the grid in x-z", 30210, {0, 0, 0}, {10, 2, 4}, "xz"},
      {"10 x 2 x 4: the ring in x-z", 30209, {0, 0, 0}, {10, 2, 4}, "xz"},
      {"10 x 2 x 4: the plus in x-z", 30466, {0, 0, 0}, {10, 2, 4}, "xz"},
      {"10 x 2 x 4: Linic along x", 33793, {0, 0, 0}, {10, 2, 4}, "x"},
      {"cube: the crux in y-z", 30465, {-1, -1, -1}, {1, 1, 1}, "yz"},
      {"cube: the grid in y-z", 30211, {-1, -1, -1}, {1, 1, 1}, "yz"},
      {"cube: Linic along y", 33794, {-1, -1, -1}, {1, 1, 1}, "y"},
      {"cube: curtains on x and y", 30467, {-1, -1, -1}, {1, 1, 1}, "xy"},
      {"narrow in x: curtains on z and y", 30467, {0, 0, 0}, {1, 2, 3}, "yz"},
      {"flat in z: the grid in x-y", 30210, {0, 0, 0}, {3, 2, 1}, "xy"},
      {"longest in z: Linic along z", 33795, {0, 0, 0}, {1, 2, 3}, "z"},
      {"vertical chain along y", 33537, {0, 0, 0}, {10, 2, 4}, "y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    NlPoints(o, NlCorners(c.lo, c.hi));
    NlTable t;
    EXPECT_GT(NodeLayoutCommand(c.value, &o, t.nodes, t.count, false, false), 0);
    EXPECT_EQ(NlSpread(t), c.spread);
  }
}

TEST(NodeLayouts, LinksOfEachLayout) {
  const struct {
    const char* name;
    unsigned int value;
    int count;
    const char* links;
  } cases[] = {
      {"ring: 3's child 0, 0's child 1", 30209, 8, "0:1 1:2 2:4 3:0 4:7 5:3 6:5 7:6"},
      {"grid", 30210, 9, "0:5,4,7,2 1: 2:1,3 3: 4:1,6 5:3,8 6: 7:6,8 8:"},
      {"crux", 30465, 5, "0:1,2,3,4 1: 2: 3: 4:"},
      {"plus", 30466, 5, "0:1,2,3,4 1: 2: 3: 4:"},
      {"curtains", 30467, 9, "0:1,2,4 1:3 2:5 3:6 4:7 5:8 6: 7: 8:"},
      {"vertical chain", 33537, 4, "0:1 1:2 2:3 3:"},
      {"down chain x2", 38402, 6, "0:1 1:2 2:3 3:4 4:5 5:"},
      {"Linic chain x4", 33795, 8, "0:1 1:2 2:3 3:4 4:5 5:6 6:7 7:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    NlPoints(o, NlCorners({0, 0, 0}, {3, 2, 1}));
    NlTable t;
    EXPECT_EQ(NodeLayoutCommand(c.value, &o, t.nodes, t.count, false, false), c.count);
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.Links(), c.links);
    for (int i = 0; i < t.count; ++i) EXPECT_EQ(t.nodes[i]->Prev, nullptr);
    for (int i = t.count; i < TEMP_NODES_MAX; ++i) EXPECT_EQ(t.nodes[i], nullptr);
  }
}

TEST(NodeLayouts, GridTwoHasArmsOfTwoAndOffAxisCellsUnderTwoNeighbours) {
  Obj o;
  NlPoints(o, NlCorners({0, 0, 0}, {3, 2, 1}));
  NlTable t;
  ASSERT_EQ(TreeGrid(&o, t.nodes, t.count, 2), 25);
  // Cells in row order: (-2,0) 3, (-1,0) 8, (0,-2) 11, (0,-1) 12, (0,1) 13,
  // (0,2) 14, (1,0) 17, (2,0) 22.
  EXPECT_EQ(t.Links().substr(0, 14), "0:13,12,17,8 1");
  int listed[25] = {};
  for (int i = 0; i < 25; ++i)
    for (int k = 0; k < t.nodes[i]->NbChilds; ++k) ++listed[t.nodes[i]->Childs[k]->Id];
  const int axis[] = {3, 8, 11, 12, 13, 14, 17, 22};
  for (int i = 1; i < 25; ++i) {
    bool onAxis = false;
    for (int a : axis) onAxis |= a == i;
    EXPECT_EQ(listed[i], onAxis ? 1 : 2) << i;
  }
  // (0,-1) takes (0,-2), then (-1,-1) and (1,-1) as their row neighbour.
  ASSERT_EQ(t.nodes[12]->NbChilds, 3);
  EXPECT_EQ(t.nodes[12]->Childs[0]->Id, 11);
  EXPECT_EQ(t.nodes[12]->Childs[1]->Id, 7);
  EXPECT_EQ(t.nodes[12]->Childs[2]->Id, 16);
}

TEST(NodeLayouts, GridOffTheOriginKeepsTheRootAtTheOrigin) {
  Obj o;
  NlPoints(o, NlCorners({20, 5, -8}, {30, 7, -4}));
  NlTable t;
  ASSERT_EQ(TreeGrid(&o, t.nodes, t.count, 1), 9);
  EXPECT_EQ(t.nodes[0]->Pivot.x, 0);
  EXPECT_EQ(t.nodes[0]->Pivot.y, 0);
  EXPECT_EQ(t.nodes[0]->Pivot.z, 0);
  // Cells around the centre (25, 6, -6), spread 4 in x and 1.6 in z.
  const float want[8][2] = {{21, -7.6f}, {25, -7.6f}, {29, -7.6f}, {21, -6}, {29, -6}, {21, -4.4f}, {25, -4.4f}, {29, -4.4f}};
  for (int i = 1; i < 9; ++i) {
    EXPECT_FLOAT_EQ(t.nodes[i]->Pivot.x, want[i - 1][0]) << i;
    EXPECT_FLOAT_EQ(t.nodes[i]->Pivot.y, 6) << i;
    EXPECT_FLOAT_EQ(t.nodes[i]->Pivot.z, want[i - 1][1]) << i;
  }
  // Every vertex is nearer a grid node than the far root.
  for (int i = 0; i < o.nVertices; ++i) EXPECT_NE(BoneIndex(o.Vertices[i], 0), 0) << i;
}

TEST(NodeLayouts, ChainBindingByPosition) {
  const struct {
    const char* name;
    unsigned int value;
    std::vector<CVector> points;
    const char* slot0;
  } cases[] = {
      {"vertical: top 0, bottom 3", 33537, {{0, 3, 0}, {0, 0, 0}, {0, 1.5f, 0}, {0, 2.1f, 0}}, "0 3 1 0"},
      {"down: bottom 0, top 3", 38401, {{0, 3, 0}, {0, 0, 0}, {0, 1.5f, 0}, {0, 2.1f, 0}}, "3 0 1 2"},
      {"vertical x4: top 0, bottom 7", 33539, {{0, 7, 0}, {0, 0, 0}, {0, 3.5f, 0}}, "0 7 3"},
      {"Linic along x from the upper end", 33793, {{6, 0, 0}, {0, 1, 0}, {4.5f, 0, 1}}, "0 3 0"},
      {"flat in y: every vertex on node 0", 33537, {{0, 1, 0}, {5, 1, 0}, {2, 1, 3}}, "0 0 0"},
      {"flat in y, down: every vertex on node 0", 38403, {{0, 1, 0}, {5, 1, 0}, {2, 1, 3}}, "0 0 0"},
      {"a single point: node 0", 33794, {{2, 2, 2}}, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    NlPoints(o, c.points);
    NlTable t;
    EXPECT_GT(NodeLayoutCommand(c.value, &o, t.nodes, t.count, false, false), 0);
    EXPECT_EQ(NlSlot0(o), c.slot0);
    for (int i = 0; i < o.nVertices; ++i) {
      EXPECT_EQ(BoneWeight(o.Vertices[i], 0), 1.0f);
      for (int k = 1; k < 4; ++k) {
        EXPECT_EQ(BoneIndex(o.Vertices[i], k), 0);
        EXPECT_EQ(BoneWeight(o.Vertices[i], k), 0.0f);
      }
    }
    for (int i = 0; i < t.count; ++i) EXPECT_TRUE(t.nodes[i]->Pivot.Norme() == t.nodes[i]->Pivot.Norme());
  }
}

TEST(NodeLayouts, NearestNodeBindingTiesAndFarVertices) {
  NlTable t;
  const CVector pivots[3] = {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}};
  for (int i = 0; i < 3; ++i) t.nodes[i] = new CNode(nullptr, i), t.nodes[i]->Pivot = pivots[i];
  t.count = 3;
  Obj o;
  // Halfway between 0 and 1; on the twin pivots 1 and 2; 10000 or more away.
  NlPoints(o, {{1, 0, 0}, {2, 0, 0}, {10002, 0, 0}, {1.9f, 0, 0}});
  NearestNodeBinding(&o, t.nodes, 3);
  EXPECT_EQ(NlSlot0(o), "0 1 0 1");
}

TEST(NodeLayouts, SeededCloudsAgainstNumpy) {
  std::ifstream in(FixturePath("bones/node_layouts.txt"));
  ASSERT_TRUE(in.good());
  std::string line, word;
  std::vector<CVector> points;
  int layouts = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    s >> word;
    if (word == "object") {
      int n = 0;
      s >> n;
      points.assign(n, CVector{0, 0, 0});
      for (auto& p : points) {
        std::getline(in, line);
        std::istringstream v(line);
        v >> word >> p.x >> p.y >> p.z;
      }
      continue;
    }
    ASSERT_EQ(word, "layout");
    unsigned int value = 0;
    int n = 0;
    s >> value >> n;
    SCOPED_TRACE(value);
    Obj o;
    NlPoints(o, points);
    NlTable t;
    ASSERT_EQ(NodeLayoutCommand(value, &o, t.nodes, t.count, false, false), n);
    for (int i = 0; i < n; ++i) {
      std::getline(in, line);
      std::istringstream p(line);
      CVector want;
      p >> word >> want.x >> want.y >> want.z;
      EXPECT_NEAR(t.nodes[i]->Pivot.x, want.x, 1e-5f) << i;
      EXPECT_NEAR(t.nodes[i]->Pivot.y, want.y, 1e-5f) << i;
      EXPECT_NEAR(t.nodes[i]->Pivot.z, want.z, 1e-5f) << i;
    }
    std::getline(in, line);
    EXPECT_EQ(line, "k " + NlSlot0(o));
    ++layouts;
  }
  EXPECT_EQ(layouts, 3 * 15);
}

TEST(NodeLayouts, ReplacesThePreviousNodes) {
  Obj o;
  NlPoints(o, NlCorners({0, 0, 0}, {3, 2, 1}));
  NlTable t;
  ASSERT_EQ(TreeGrid(&o, t.nodes, t.count, 2), 25);
  t.nodes[3]->Add(t.nodes[3]);  // a hostile self link
  ASSERT_EQ(CreateNodalCrux(&o, t.nodes, t.count), 5);
  EXPECT_EQ(t.Links(), "0:1,2,3,4 1: 2: 3: 4:");
  for (int i = 5; i < TEMP_NODES_MAX; ++i) EXPECT_EQ(t.nodes[i], nullptr);
  EXPECT_EQ(o.Modified, 1);
}

TEST(NodeLayouts, RefusalsChangeNothing) {
  const struct {
    const char* name;
    unsigned int value;
    bool multiple, added, badCorner, empty;
    int result;
  } cases[] = {
      {"multiple selection", 30210, true, false, false, false, NODE_LAYOUT_REFUSED},
      {"added-object mode", 33537, false, true, false, false, NODE_LAYOUT_REFUSED},
      {"a face corner outside the vertices", 30467, false, false, true, false, NODE_LAYOUT_NONE},
      {"no vertices", 30209, false, false, false, true, NODE_LAYOUT_NONE},
      {"a value of another command", 30208, false, false, false, false, NODE_LAYOUT_NONE},
      {"a fourth button", 33540, false, false, false, false, NODE_LAYOUT_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    if (!c.empty) NlPoints(o, NlCorners({0, 0, 0}, {3, 2, 1}));
    if (c.badCorner) {
      o.Faces = new CFace[1]();
      o.nFaces = 1;
      o.Faces[0].Init(0, 1, 8);
    }
    NlTable t;
    t.nodes[0] = new CNode(nullptr, 0);
    t.nodes[1] = new CNode(nullptr, 1);
    t.nodes[0]->Add(t.nodes[1]);
    t.count = 2;
    EXPECT_EQ(NodeLayoutCommand(c.value, &o, t.nodes, t.count, c.multiple, c.added), c.result);
    EXPECT_EQ(t.count, 2);
    EXPECT_EQ(t.Links(), "0:1 1:");
    if (!c.empty) {
      EXPECT_EQ(NlSlot0(o), "9 9 9 9 9 9 9 9");
    }
  }
  NlTable t;
  EXPECT_EQ(NodeLayoutCommand(30209, nullptr, t.nodes, t.count, false, false), NODE_LAYOUT_NONE);
  Obj o;
  NlPoints(o, NlCorners({0, 0, 0}, {3, 2, 1}));
  EXPECT_EQ(TreeGrid(&o, t.nodes, t.count, 3), NODE_LAYOUT_NONE);
  EXPECT_EQ(CreateDownTree(&o, t.nodes, t.count, TEMP_NODES_MAX), NODE_LAYOUT_NONE);
  EXPECT_EQ(CreateDownTree(&o, t.nodes, t.count, TEMP_NODES_MAX - 1), TEMP_NODES_MAX);
  EXPECT_EQ(t.count, TEMP_NODES_MAX);
}

TEST(NodeLayouts, EveryCommandValueReachesALayout) {
  const unsigned int values[] = {30209, 30210, 30211, 30465, 30466, 30467, 33537, 33538,
                                 33539, 38401, 38402, 38403, 33793, 33794, 33795};
  const int nodes[] = {8, 9, 25, 5, 5, 9, 4, 6, 8, 4, 6, 8, 4, 6, 8};
  for (size_t i = 0; i < sizeof values / sizeof values[0]; ++i) {
    SCOPED_TRACE(values[i]);
    EXPECT_TRUE(IsNodeLayoutCommand(values[i]));
    Obj o;
    NlPoints(o, NlCorners({0, 0, 0}, {3, 2, 1}));
    NlTable t;
    EXPECT_EQ(NodeLayoutCommand(values[i], &o, t.nodes, t.count, false, false), nodes[i]);
  }
  for (unsigned int v : {30209u - 1, 30212u, 30464u, 33536u, 38404u, 33796u, 0u}) EXPECT_FALSE(IsNodeLayoutCommand(v));
}

}  // namespace nodelayouts_test
