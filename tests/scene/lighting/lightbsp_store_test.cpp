// Light shadow BSP stored form: round trips, the byte layout and hostile streams.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/datacontainer.h"
#include "scene/lighting/lightbsp.h"
#include "lightbsp_nodes.h"

namespace lightbsp_store_test {

using Bytes = std::vector<unsigned char>;

using lbsp_nodes::Inner;
using lbsp_nodes::Leaf;

Bytes Saved(CBSPLight* light) {
  CDataContainer data;
  data.setRaw();
  light->SaveBsp(&data);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(data.getData());
  return Bytes(p, p + data.getLength());
}

// Loads bytes into light; the reader must never run past them.
bool Load(CBSPLight* light, const Bytes& bytes) {
  CDataReader reader;
  reader.setRaw();
  if (!bytes.empty()) reader.get(bytes.data(), (int)bytes.size());
  bool ok = light->LoadBsp(&reader);
  EXPECT_EQ(reader.overrun, 0);
  EXPECT_LE((int)reader.cursor, reader.getSize() > 0 ? reader.getSize() : 0);
  return ok;
}

// One line per node in preorder: type, side, plane (inner nodes), child shape, index.
std::string Describe(const CBSPLightNode* root) {
  std::string s;
  std::vector<const CBSPLightNode*> stack;
  if (root) stack.push_back(root);
  int i = 0;
  while (!stack.empty()) {
    const CBSPLightNode* n = stack.back();
    stack.pop_back();
    char line[160];
    snprintf(line, sizeof line, "#%d idx=%d t=%d s=%d %c%c", i++, n->Index, n->Type, n->SidePlane,
             n->Child[0] ? 'F' : '-', n->Child[1] ? 'B' : '-');
    s += line;
    if (n->Child[0] || n->Child[1]) {
      snprintf(line, sizeof line, " %g %g %g %g", n->a, n->b, n->c, n->d);
      s += line;
    }
    s += "\n";
    if (n->Child[1]) stack.push_back(n->Child[1]);
    if (n->Child[0]) stack.push_back(n->Child[0]);
  }
  return s;
}

// Little-endian stream written by hand, apart from our own writer.
struct Stream {
  Bytes b;
  Stream& u8(unsigned v) { return b.push_back((unsigned char)v), *this; }
  Stream& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
  Stream& f32(float f) {
    unsigned bits;
    memcpy(&bits, &f, 4);
    return u16(bits & 0xFFFF).u16(bits >> 16);
  }
  Stream& leaf(unsigned type) { return u8(type).u8(0).u16(0xFFFF).u16(0xFFFF); }
  Stream& inner(unsigned front, unsigned back) {
    return u8(255).u8(1).u16(front).u16(back).f32(1).f32(0).f32(0).f32(-1);
  }
};

Bytes Fixture(const char* name) {
  std::ifstream f(std::string(VELMORA_FIXTURES) + "/lightbsp/" + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(LightBspStore, SavedTreesLoadWithTheSameNodesInPreorder) {
  CBSPLight light;
  light.Roots.Add(Inner(1, 0, 0, -2, Inner(0, 1, 0, 3, Leaf(0, 1), Leaf(1)), Leaf(1), 0));
  light.Roots.Add(Leaf(1, 1));
  light.Roots.Add(Inner(0, 0, 1, 0.5f, Leaf(0), Inner(-1, 0, 0, 4, Leaf(1), Inner(0, -1, 0, 7, Leaf(0), Leaf(1)))));
  // A tree from the builder: one occluder triangle.
  CList<CTriangles> groups;
  CTriangles* g = groups.InsertLast();
  g->Normal = CVector{0, 0, 2};
  g->Point = CVector{5, 5, 3};
  g->Flag = 1;
  g->List.Add(CTriangle{{CVector{0, 0, 3}, CVector{1, 0, 3}, CVector{0, 1, 3}}});
  CVector lp{0, 0, 10};
  ASSERT_NE(light.Add(&groups, lp), nullptr);

  Bytes bytes = Saved(&light);
  CBSPLight back;
  ASSERT_TRUE(Load(&back, bytes));
  ASSERT_EQ(back.Roots.Count(), light.Roots.Count());
  for (int t = 0; t < light.Roots.Count(); ++t) {
    std::string want = Describe(*light.Roots[t]);
    EXPECT_EQ(Describe(*back.Roots[t]), want) << "tree " << t;
    // Saving numbers the nodes: index equals the preorder position.
    std::vector<const CBSPLightNode*> stack{*back.Roots[t]};
    for (int i = 0; !stack.empty(); ++i) {
      const CBSPLightNode* n = stack.back();
      stack.pop_back();
      EXPECT_EQ(n->Index, i);
      if (n->Child[1]) stack.push_back(n->Child[1]);
      if (n->Child[0]) stack.push_back(n->Child[0]);
    }
  }
  // Loading appends; earlier trees stay.
  ASSERT_TRUE(Load(&back, bytes));
  EXPECT_EQ(back.Roots.Count(), 2 * light.Roots.Count());

  CBSPLightNode* found = nullptr;
  light.getNode(*light.Roots[2], 4, &found);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->d, 7.0f);
  CBSPLightNode* untouched = found;
  light.getNode(*light.Roots[2], 40, &untouched);
  EXPECT_EQ(untouched, found);
}

TEST(LightBspStore, EdgeCases) {
  struct Case {
    const char* name;
    std::vector<CBSPLightNode*> roots;
    Bytes bytes;
    int loaded;
  };
  std::vector<Case> cases = {
      {"no trees write only the count", {}, {0, 0}, 0},
      {"a null tree is written empty and skipped", {nullptr}, {1, 0, 0, 0}, 0},
      {"a single leaf is one six-byte record", {Leaf(1, 1)}, {1, 0, 1, 0, 1, 1, 0xFF, 0xFF, 0xFF, 0xFF}, 1},
      {"null trees between trees",
       {nullptr, Leaf(0), nullptr},
       {3, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
       1},
  };
  for (Case& c : cases) {
    CBSPLight light;
    for (CBSPLightNode* r : c.roots) light.Roots.Add(r);
    EXPECT_EQ(Saved(&light), c.bytes) << c.name;
    CBSPLight back;
    EXPECT_TRUE(Load(&back, c.bytes)) << c.name;
    EXPECT_EQ(back.Roots.Count(), c.loaded) << c.name;
  }
}

TEST(LightBspStore, HandWrittenFileLoadsAsLaidOut) {
  Bytes bytes = Fixture("small.bin");
  ASSERT_EQ(bytes.size(), 76u);
  CBSPLight light;
  ASSERT_TRUE(Load(&light, bytes));
  ASSERT_EQ(light.Roots.Count(), 2);
  EXPECT_EQ(Describe(*light.Roots[0]),
            "#0 idx=0 t=255 s=1 FB 1 0 0 -2\n"
            "#1 idx=1 t=0 s=0 --\n"
            "#2 idx=2 t=255 s=0 FB 0 1 0 1\n"
            "#3 idx=3 t=1 s=0 --\n"
            "#4 idx=4 t=0 s=1 --\n");
  EXPECT_EQ(Describe(*light.Roots[1]), "#0 idx=0 t=1 s=1 --\n");

  // The same trees, made by hand and saved, give the file byte for byte.
  CBSPLight made;
  made.Roots.Add(Inner(1, 0, 0, -2, Leaf(0), Inner(0, 1, 0, 1, Leaf(1), Leaf(0, 1), 0)));
  made.Roots.Add(nullptr);
  made.Roots.Add(Leaf(1, 1));
  EXPECT_EQ(Saved(&made), bytes);
}

TEST(LightBspStore, StreamCutAtEveryByteKeepsTheWholeTreesBefore) {
  Bytes bytes = Fixture("small.bin");
  ASSERT_EQ(bytes.size(), 76u);
  // The first tree ends at byte 66 and the last at 76.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    CBSPLight light;
    EXPECT_FALSE(Load(&light, Bytes(bytes.begin(), bytes.begin() + cut))) << cut;
    EXPECT_EQ(light.Roots.Count(), cut >= 66 ? 1 : 0) << cut;
  }
}

TEST(LightBspStore, TreesWithBadChildIndexesAreRefused) {
  struct Case {
    const char* name;
    Stream tree;
  };
  std::vector<Case> cases = {
      {"child outside the tree", Stream().u16(3).inner(1, 3).leaf(0).leaf(1)},
      {"child is its parent", Stream().u16(3).inner(0, 2).leaf(0).leaf(1)},
      {"child before its parent", Stream().u16(3).inner(1, 2).inner(0, 2).leaf(1)},
      {"two parents share a child", Stream().u16(4).inner(1, 2).inner(3, 0xFFFF).inner(3, 0xFFFF).leaf(1)},
      {"both children the same node", Stream().u16(2).inner(1, 1).leaf(0)},
      {"a node no parent names", Stream().u16(3).inner(1, 0xFFFF).leaf(0).leaf(1)},
  };
  for (Case& c : cases) {
    Stream s;
    s.u16(2);
    s.b.insert(s.b.end(), c.tree.b.begin(), c.tree.b.end());
    s.u16(1).leaf(1);
    CBSPLight light;
    EXPECT_FALSE(Load(&light, s.b)) << c.name;
    ASSERT_EQ(light.Roots.Count(), 1) << c.name;  // the following tree is still read
    EXPECT_EQ(Describe(*light.Roots[0]), "#0 idx=0 t=1 s=0 --\n") << c.name;
  }
}

TEST(LightBspStore, NodeCountLimits) {
  // A chain of inner nodes whose back children are leaves: 2k + 1 nodes.
  auto chain = [](int k) {
    CBSPLightNode* n = Leaf(0);
    for (int i = 0; i < k; ++i) n = Inner(1, 0, 0, (float)i, n, Leaf(1));
    return n;
  };
  CBSPLight light;
  light.Roots.Add(chain(32767));  // 65535 nodes: the most the form holds
  light.Roots.Add(chain(32768));  // 65537 nodes
  light.Roots.Add(Leaf(1));
  Bytes bytes = Saved(&light);
  ASSERT_GT(bytes.size(), 4u);
  EXPECT_EQ(bytes[2] | bytes[3] << 8, 65535);
  // Its last record is a leaf; the larger tree follows as an empty one.
  size_t after = bytes.size() - 2 - 6 - 2;
  EXPECT_EQ(bytes[after] | bytes[after + 1] << 8, 0);

  // Loading refuses trees above 30000 nodes and goes on with the next.
  CBSPLight back;
  EXPECT_FALSE(Load(&back, bytes));
  ASSERT_EQ(back.Roots.Count(), 1);
  EXPECT_EQ((*back.Roots[0])->Type, 1);

  CBSPLight small;
  small.Roots.Add(chain(14999));  // 29999 nodes load
  Bytes fits = Saved(&small);
  CBSPLight loaded;
  EXPECT_TRUE(Load(&loaded, fits));
  EXPECT_EQ(loaded.Roots.Count(), 1);
}

TEST(LightBspStore, CountsBeyondTheStreamAllocateNothing) {
  CBSPLight light;
  EXPECT_FALSE(Load(&light, Stream().u16(0xFFFF).u16(30000).leaf(1).b));
  EXPECT_FALSE(Load(&light, {}));
  EXPECT_EQ(light.Roots.Count(), 0);
}

}  // namespace lightbsp_store_test
