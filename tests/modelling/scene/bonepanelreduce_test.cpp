// The skeleton reduction commands of the "Bones Edit" panel and its two
// display switches, driven through a test editor.
#include "modelling/scene/bonepanelreduce.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bone_panel_scene.h"
#include "bone_templates.h"
#include "mesh/object/object3d.h"
#include "modelling/scene/bonereduce.h"  // Required for: ReduceTreeStrict()

namespace bonepanelreduce_test {

class BonePanelReduce : public ::testing::Test {
 protected:
  BonePanelEditor e;
  void SetUp() override { e.Install(); }
  void TearDown() override {
    e.Remove();
    TOGGLE_SHOWBONESANDJOINTS = saved[0];
    TOGGLE_TRANSLATEBONES = saved[1];
  }
  int saved[2] = {TOGGLE_SHOWBONESANDJOINTS, TOGGLE_TRANSLATEBONES};

  // Nodes linked under parents[i] at pivots[i] (default (0, i, 0)); a strip of
  // two triangles a node, the vertices of node i's triangles bound to i.
  int Object(const std::vector<int>& parents, const std::vector<CVector>& pivots = {}) {
    const int n = static_cast<int>(parents.size());
    CObject3D* o = new CObject3D;
    o->Init(4 * n, 2 * n);
    for (int i = 0; i < n; ++i) {
      const CVector p = i < static_cast<int>(pivots.size()) ? pivots[i] : CVector{0, static_cast<float>(i), 0};
      const CVector corner[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
      for (int k = 0; k < 4; ++k) {
        CVertex& v = o->Vertices[4 * i + k];
        v.Stok = p + corner[k] * 0.5f;
        SetBoneIndex(v, 0, static_cast<unsigned short>(i));
        SetBoneWeight(v, 0, 1.0f);
      }
      o->Faces[2 * i].Init(4 * i, 4 * i + 1, 4 * i + 2);
      o->Faces[2 * i + 1].Init(4 * i, 4 * i + 2, 4 * i + 3);
    }
    o->SetFaces();
    const int w = e.AddObject(o);
    for (int i = 0; i < n; ++i) {
      CNode* node = new CNode(nullptr, i);
      node->Pivot = i < static_cast<int>(pivots.size()) ? pivots[i] : CVector{0, static_cast<float>(i), 0};
      e.AddTempNode(w, node);
    }
    for (int i = 0; i < n; ++i)
      if (parents[i] >= 0) Scene.WorldNodes[w][parents[i]]->Add(Scene.WorldNodes[w][i]);
    return w;
  }
  short Count(int w = 0) const { return Scene.WorldNodesCount[w]; }
  std::string Links(int w = 0) const { return NodeTableLinks(Scene.WorldNodes[w], Scene.WorldNodesCount[w]); }
};

std::vector<int> ReduceChain(int n) {
  std::vector<int> p(n);
  for (int i = 0; i < n; ++i) p[i] = i - 1;
  return p;
}

TEST_F(BonePanelReduce, ValuesOfTheGroup) {
  for (unsigned int v : {14081u, 14082u, 14083u, 14337u, 14338u, 32768u, 23040u, 25601u, 25602u, 35585u, 35586u,
                         35587u, 38657u, 38658u, 35840u, 6656u, 28928u}) {
    e.Remove();
    e.Install();
    EXPECT_TRUE(ReductionCommand(v)) << v;  // no object: nothing, no crash
  }
  for (unsigned int v : {0u, 14080u, 14084u, 2305u, 6657u, 38659u}) EXPECT_FALSE(ReductionCommand(v)) << v;
}

TEST_F(BonePanelReduce, MergePrevNext) {
  const struct {
    const char* name;
    std::vector<int> parents;
    int selected;
    const char* links;
  } cases[] = {
      {"the second child with one child: its child takes its place", {-1, 0, 0, 2, 0}, 2, "0:1,2,3 1: 2: 3:"},
      {"the root: nothing", {-1, 0, 1}, 0, "0:1 1:2 2:"},
      {"a fork: nothing", {-1, 0, 1, 1}, 1, "0:1 1:2,3 2: 3:"},
      {"a leaf: nothing", {-1, 0, 1}, 2, "0:1 1:2 2:"},
      {"no selection: nothing", {-1, 0, 1}, -1, "0:1 1:2 2:"},
      {"a slot outside the row: nothing", {-1, 0, 1}, 3, "0:1 1:2 2:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    e.Remove();
    e.Install();
    Object(c.parents);
    e.selectedTempNode = c.selected;
    EXPECT_TRUE(ReductionCommand(14083));
    EXPECT_EQ(Links(), c.links);
    EXPECT_EQ(e.Message(), "");
  }
}

TEST_F(BonePanelReduce, DissociateSelectsTheNewObject) {
  Object({-1, 0, 1});
  e.selectedTempNode = 2;
  EXPECT_TRUE(ReductionCommand(23040));
  ASSERT_EQ(Scene.nbWorld, 2);
  EXPECT_EQ(Scene.Focus, 1);
  EXPECT_EQ(Scene.FocusOld, 0);
  EXPECT_EQ(e.selectedTempNode, -1);
  EXPECT_EQ(Count(0), 2);
}

TEST_F(BonePanelReduce, DissociateWithoutNewObject) {
  Object({-1, 0, 1});
  Scene.FocusOld = -1;
  e.selectedTempNode = 0;  // the root is not separated
  EXPECT_TRUE(ReductionCommand(23040));
  EXPECT_EQ(Scene.nbWorld, 1);
  EXPECT_EQ(Scene.Focus, 0);
  EXPECT_EQ(Scene.FocusOld, -1);
  EXPECT_EQ(e.selectedTempNode, -1);
  EXPECT_EQ(Count(), 3);
}

TEST_F(BonePanelReduce, ReduceOneTargetsTheOwnCount) {
  // 30 nodes: "Reduce One" reduces below 30, as the strict reduction with
  // target 30 does; "Reduce for GLES" (52) leaves them.
  Object(ReduceChain(30));
  EXPECT_TRUE(ReductionCommand(25601));
  EXPECT_EQ(Count(), 30);
  EXPECT_TRUE(ReductionCommand(25602));
  const int one = Count();
  EXPECT_LT(one, 30);

  e.Remove();
  e.Install();
  Object(ReduceChain(30));
  EXPECT_EQ(ReduceTreeStrict(0, 30), one);
}

TEST_F(BonePanelReduce, NothingWithoutNodes) {
  CObject3D* o = new CObject3D;
  o->Init(3, 0);
  e.AddObject(o, BoneTemplateBiped());
  e.selectedTempNode = 0;
  for (unsigned int v : {14081u, 14082u, 14083u, 14337u, 14338u, 32768u, 23040u, 25601u, 25602u, 35585u, 35586u,
                         35587u, 38657u, 38658u, 35840u}) {
    EXPECT_TRUE(ReductionCommand(v)) << v;
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Scene.nbWorld, 1);
  }
  EXPECT_EQ(e.selectedTempNode, 0);
  EXPECT_EQ(e.Message(), "");
}

TEST_F(BonePanelReduce, SubdiviseAddsNodes) {
  Object({-1, 0, 1}, {{0, 0, 0}, {0, 3, 0}, {3, 3, 0}});
  EXPECT_TRUE(ReductionCommand(14081));
  EXPECT_GT(Count(), 3);
}

TEST_F(BonePanelReduce, SwitchesFlip) {
  const struct {
    unsigned int code;
    int* toggle;
  } cases[] = {{6656, &TOGGLE_SHOWBONESANDJOINTS}, {28928, &TOGGLE_TRANSLATEBONES}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    const struct {
      int before, after;
    } flips[] = {{0, 1}, {1, 0}, {2, 1}, {3, 0}};
    for (const auto& f : flips) {
      *c.toggle = f.before;
      EXPECT_TRUE(ReductionCommand(c.code));
      EXPECT_EQ(*c.toggle, f.after);
    }
    *c.toggle = 1;
    ReductionCommand(c.code);
    ReductionCommand(c.code);
    EXPECT_EQ(*c.toggle, 1);  // two clicks restore
  }
}

}  // namespace bonepanelreduce_test
