// Tree props: the prop taking the character's tree once, each vertex taking
// the bones of the nearest marked character vertex (the box, the side of the
// normal, the Full forms), the placed forms leaving the prop's own placement
// at zero and its local positions alone, the whole prop on one bone, and the
// refusals (past the table, no tree, a bone past the character's).
#include "modelling/bones/bonetree.h"
#include "objects_fixture.h"
#include "play_harness.h"
#include "play_scene.h"
#include "script/refuse.h"
#include "scriptapi/objects/props.h"

namespace objects_test {
namespace {

// A tree of n bones, 0 the root and the others its children, pivots along x.
CTree* Bones(int n) {
  CTree* t = new CTree;
  t->Root = new CNode(nullptr, 0);
  for (int i = 1; i < n; ++i) {
    CNode* b = new CNode(t->Root, i);
    b->Pivot.Init(float(5 * i), 0, 0);
    t->Root->Add(b);
  }
  for (int i = 0; i < n; ++i) {
    CNode* b = nullptr;
    t->GetNodeById(t->Root, &b, i);
    for (int k = 0; k < NODE_KEYS; ++k) {
      b->KeyQuaternion[k].Id();
      b->KeyEuler[k].Init(0, 0, 0);
      b->KeyTranslate[k].Init(0, 0, 0);
      b->KeyScale[k].Init(1, 1, 1);
    }
  }
  return t;
}

std::vector<int> Binding(const CVertex& v) {
  unsigned short ids[4];
  GetBoneIndices(v, ids);
  return {ids[0], ids[1], ids[2], ids[3], int(v.Diffuse.r * 100), int(v.Diffuse.g * 100)};
}

class Props : public ObjectsTest {
 protected:
  // The character (world 0): vertices at x = 0 on bone 1 (weights 0.7, 0.3) and
  // x = 10 on bone 2, and one far away at x = 50 on bone 3; four bones.
  // The prop (world 1): points at the given x, normals +x, its own one-bone tree.
  void Make(std::vector<float> xs, int status = 0) {
    CObject3D* c = Points({{0, 0, 0}, {10, 0, 0}, {50, 0, 0}});
    const unsigned short ids[3][4] = {{1, 2, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    for (int k = 0; k < 3; ++k) {
      SetBoneIndices(c->Vertices[k], ids[k]);
      c->Vertices[k].Diffuse.Init(k == 0 ? 0.7f : 1.0f, k == 0 ? 0.3f : 0.0f, 0, 0);
    }
    AddWorld(c);
    std::vector<CVector> p;  // alternately below and above the character's y = z = 0
    for (size_t k = 0; k < xs.size(); ++k) p.push_back({xs[k], k % 2 ? 1.0f : -1.0f, k % 2 ? 1.0f : -1.0f});
    CObject3D* prop = Points(p);
    for (int k = 0; k < prop->nVertices; ++k) prop->Vertices[k].Norm.Init(1, 0, 0);
    prop->Status = status;
    AddWorld(prop);
    Scene.WorldTrees[0] = Bones(4);
    Scene.WorldTrees[1] = own = Bones(1);
  }
  // The scene frees the trees its slots hold, and a prop shares the
  // character's: the prop's slot is emptied first, its own tree freed here.
  void Empty() {
    if (own && Scene.WorldTrees[1] != own) {
      own->Free();
      delete own;
      Scene.WorldTrees[1] = nullptr;
    }
    own = nullptr;
    EmptyScene();
  }
  void TearDown() override {
    Empty();
    ObjectsTest::TearDown();
  }
  CTree* own = nullptr;
};

TEST_F(Props, NearestMarkedVertexAndTheNormalsSide) {
  // The box from x = -1 to 11 holds the character's first two vertices.
  Make({-1, 1, 11});
  EXPECT_EQ(script_create_tree_prop_norm(Args().I(1).I(0).get()), 0);
  EXPECT_EQ(Scene.WorldTrees[1], Scene.WorldTrees[0]);
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[1]), (std::vector<int>{1, 2, 0, 0, 70, 30}));  // x = 1: bone 1
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[2]), (std::vector<int>{2, 0, 0, 0, 100, 0}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Scene.World[0]->Vertices[k].tag, k < 2 ? 1 : 0);
  // A second call does nothing: the prop's tree is the character's now.
  Scene.World[1]->Vertices[1].Diffuse.Init(0.5f, 0, 0, 0);
  script_create_tree_prop_norm(Args().I(1).I(0).get());
  EXPECT_FLOAT_EQ(Scene.World[1]->Vertices[1].Diffuse.r, 0.5f);
}

TEST_F(Props, TheSideTestAndTheFullForms) {
  // Status 0: a character vertex behind the prop vertex (against its +x normal).
  Make({-1, 1, 11});
  script_create_tree_prop(Args().I(1).I(0).get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[1]), (std::vector<int>{1, 2, 0, 0, 70, 30}));  // x = 0 lies behind x = 1
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[0]), (std::vector<int>{0, 0, 0, 0, 100, 0}));  // none behind x = -1
  Empty();
  // Status 1: only vertices in front.
  Make({-1, 1, 11}, 1);
  script_create_tree_prop(Args().I(1).I(0).get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[1]), (std::vector<int>{2, 0, 0, 0, 100, 0}));  // x = 10 ahead of x = 1
  Empty();
  // A box holding no character vertex: bone 0; the Full form finds the nearest.
  Make({20, 21, 30});
  script_create_tree_prop_norm(Args().I(1).I(0).get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[0]), (std::vector<int>{0, 0, 0, 0, 100, 0}));
  Empty();
  Make({20, 21, 30});
  script_create_tree_prop_full_norm(Args().I(1).I(0).get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[0]), (std::vector<int>{2, 0, 0, 0, 100, 0}));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Scene.World[0]->Vertices[k].tag, 1);
  Empty();
  Make({20, 21, 30});
  script_create_tree_prop_full(Args().I(1).I(0).get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[2]), (std::vector<int>{2, 0, 0, 0, 100, 0}));  // x = 10 behind x = 30
  EXPECT_EQ(Error(), "");
}

TEST_F(Props, PlacedFormsAndWholeProps) {
  Make({-1, 1, 11});
  Scene.World[1]->Coo = CVector{3, 4, 5};
  Scene.World[1]->Rot = CVector{10, 20, 30};
  Args a;
  a.I(1).I(0).Vec(0, 0, 0).Vec(0, 0, 0);
  EXPECT_EQ(script_create_tree_prop2_norm(a.get()), 0);
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[1]), (std::vector<int>{1, 2, 0, 0, 70, 30}));
  EXPECT_EQ(Floats3(&Scene.World[1]->Coo.x), (std::vector<float>{0, 0, 0}));
  EXPECT_EQ(Floats3(&Scene.World[1]->Rot.x), (std::vector<float>{0, 0, 0}));
  EXPECT_FLOAT_EQ(Scene.World[1]->Vertices[2].Stok.x, 11);  // local positions unchanged
  Empty();
  // Placed at x + 40: the far character vertex (bone 3) is the nearest, Full.
  Make({-1, 1, 11});
  Args b;
  b.I(1).I(0).Vec(40, 0, 0).Vec(0, 0, 0);
  script_create_tree_prop2_full_norm(b.get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[2]), (std::vector<int>{3, 0, 0, 0, 100, 0}));
  EXPECT_FLOAT_EQ(Scene.World[1]->Vertices[2].Stok.x, 11);
  Empty();
  // One bone for the whole prop: affect 3, or the pivot nearest the centroid.
  Make({-1, 1, 11});
  EXPECT_EQ(script_create_tree_prop2_node(Args().I(1).I(0).I(3).get()), 0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Binding(Scene.World[1]->Vertices[k]), (std::vector<int>{3, 3, 0, 0, 100, 0}));
  Empty();
  Make({4, 5, 6});
  script_create_tree_prop2_node(Args().I(1).I(0).I(-1).get());  // centroid x = 5: bone 1's pivot
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[0]), (std::vector<int>{1, 1, 0, 0, 100, 0}));
  Empty();
  Make({4, 5, 6});
  Args c;
  c.I(1).I(0).Vec(5, 0, 0).Vec(0, 0, 0).I(-1);  // centroid x = 10: bone 2's pivot
  script_create_tree_prop2_node_placed(c.get());
  EXPECT_EQ(Binding(Scene.World[1]->Vertices[0]), (std::vector<int>{2, 2, 0, 0, 100, 0}));
  EXPECT_EQ(Error(), "");
}

TEST_F(Props, Refusals) {
  Make({-1, 1, 11});
  const int bare = AddWorld(Cube());
  // A bone at or past the character's four: refused before the prop takes the tree.
  for (int affect : {4, 1000}) {
    ClearErrors();
    EXPECT_EQ(script_create_tree_prop2_node(Args().I(1).I(0).I(affect).get()), -1);
    EXPECT_NE(Error().find("Overbounds"), std::string::npos);
    EXPECT_EQ(Scene.WorldTrees[1], own);
    ClearErrors();
    Args a;
    a.I(1).I(0).Vec(0, 0, 0).Vec(0, 0, 0).I(affect);
    EXPECT_EQ(script_create_tree_prop2_node_placed(a.get()), -1);
    EXPECT_EQ(ErrorFn(), "createPropPlacedNodeBonesTree");
    EXPECT_EQ(Scene.WorldTrees[1], own);
  }
  const struct {
    int (*call)(Variable*);
    const char* name;
  } rows[] = {{script_create_tree_prop, "createPropBonesTree"},
              {script_create_tree_prop_full, "createPropFullBonesTree"},
              {script_create_tree_prop_norm, "createPropBonesTreeNoNorm"},
              {script_create_tree_prop_full_norm, "createPropFullBonesTreeNoNorm"},
              {script_create_tree_prop2, "createPropPlacedBonesTree"},
              {script_create_tree_prop2_full, "createPropPlacedFullBonesTree"},
              {script_create_tree_prop2_norm, "createPropPlacedBonesTreeNoNorm"},
              {script_create_tree_prop2_full_norm, "createPropPlacedFullBonesTreeNoNorm"},
              {script_create_tree_prop2_node, "createPropNodeBonesTree"}};
  for (const auto& r : rows) {
    ClearErrors();
    EXPECT_EQ(r.call(Args().I(1).I(7).Vec().Vec().I(0).get()), 0) << r.name;
    EXPECT_EQ(Error(), kScriptWorldOverpassed);
    EXPECT_EQ(ErrorFn(), r.name);
    ClearErrors();
    EXPECT_EQ(r.call(Args().I(bare).I(0).Vec().Vec().I(0).get()), -1) << r.name;
    EXPECT_EQ(Error(), kScriptNotBonesTree);
  }
  EXPECT_EQ(Scene.WorldTrees[1], own);
}

// The family's play script: world object 1 (no tree) refused as a prop.
TEST(PropsPlay, TheFamilyScript) {
  std::string differences;
  const play::Run run = play::RunAllModes(PlayScript("props.qes"), BuildPlayScene, 1, &differences);
  EXPECT_EQ(differences, "");
  ASSERT_TRUE(run.compiled) << run.messages;
  ASSERT_EQ(run.phases.size(), 3u);
  EXPECT_EQ(Texts(run), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(run.phases[0].error, "");
  EXPECT_EQ(run.phases[2].error, kScriptNotBonesTree);
  EXPECT_EQ(run.phases[2].error_fn, "createPropBonesTree");
}

}  // namespace
}  // namespace objects_test
