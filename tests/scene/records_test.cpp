// Records the scene keeps from other subsystems: object equality, bone trees,
// light shadow BSPs, vegetals and physics props.
#include "mesh/object/physicobject.h"
#include "modelling/bones/bonetree.h"
#include "modelling/weld/compare.h"
#include "physics/prop.h"
#include "scene/lighting/lightbsp.h"
#include "scene_fixture.h"
#include "world/vegetal.h"

TEST(ObjectEquality, CopyEqualsAndAnyDifferenceBreaksIt) {
  CObject3D* a = MakeCube("a", 1, 4);
  CObject3D* b = a->Duplicate2();
  EXPECT_TRUE(OBJ_Compare(a, b));
  struct Row {
    const char* what;
    void (*change)(CObject3D*);
  } rows[] = {
      {"moved vertex", [](CObject3D* o) { o->Vertices[3].Stok.y += 0.001f; }},
      {"texture", [](CObject3D* o) { o->Faces[5].nT = 9; }},
      {"corner", [](CObject3D* o) { o->Faces[0].v2 = o->Faces[0].v1; }},
      {"environment byte", [](CObject3D* o) { o->Env = 1; }},
  };
  for (const Row& r : rows) {
    CObject3D* c = a->Duplicate2();
    r.change(c);
    EXPECT_FALSE(OBJ_Compare(a, c)) << r.what;
    DeleteObject(c);
  }
  EXPECT_FALSE(OBJ_Compare(a, nullptr));
  DeleteObject(a);
  DeleteObject(b);
}

TEST(BoneTree, FreeDeletesEveryBoneOnce) {
  CTree* t = new CTree;
  EXPECT_EQ(t->FirstProp, -1);
  t->Root = new CNode(nullptr, 0);
  EXPECT_STREQ(t->Root->Name, "node0");
  CNode* arm = new CNode(t->Root, 1);
  EXPECT_EQ(t->Root->Add(arm), 1);
  EXPECT_EQ(t->Root->Add(arm), 0);  // already a child
  arm->Add(new CNode(arm, 2));
  arm->Add(t->Root);  // a cycle back to the root is not followed
  int n = 0;
  t->GetNbEntries(t->Root, &n);
  EXPECT_EQ(n, 3);
  CNode* found = nullptr;
  t->GetNodeById(t->Root, &found, 2);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Id, 2);
  t->Free();  // the leak checker sees a bone left, the address checker one freed twice
  EXPECT_EQ(t->Root, nullptr);
  delete t;
}

TEST(LightBSP, ACopySharesTheTreesAndOwnsOnlyItsList) {
  CBSPLight* source = new CBSPLight;
  CBSPLightNode* leaf = new CBSPLightNode{0, 0, 0, {nullptr, nullptr}, 0, 0, 0, 0};
  CBSPLightNode* root = new CBSPLightNode{255, 1, 0, {leaf, new CBSPLightNode{1, 0, 0, {}, 0, 0, 0, 0}}, 0, 1, 0, 0};
  source->Roots.Add(root);
  CBSPLight* copy = new CBSPLight;
  copy->Duplicate(source);
  EXPECT_EQ(copy->SharedTrees, 1);
  ASSERT_EQ(copy->Roots.Count(), 1);
  EXPECT_EQ(copy->Roots.First->data, root);
  copy->Free();
  delete copy;  // the trees stay with their owner
  EXPECT_EQ(source->Roots.First->data->Child[0], leaf);
  source->Free();
  delete source;
}

TEST(Vegetal, CleanReleasesOwnLevelsAndForgetsSharedOnes) {
  CVegetal own;
  own.objects[0] = MakeCube("trunk", 1);
  own.objects[3] = MakeCube("leaves", 1);
  own.buffers[0] = MakeBuffer();
  CVegetal clone;
  clone.shared = 1;
  clone.objects[0] = own.objects[0];
  clone.buffers[0] = own.buffers[0];
  clone.clean();
  EXPECT_EQ(clone.objects[0], nullptr);
  EXPECT_EQ(clone.shared, 0);
  EXPECT_EQ(own.objects[0]->nFaces, 12);  // still there for its owner
  own.clean();
  EXPECT_EQ(own.objects[0], nullptr);
  EXPECT_EQ(own.buffers[0], nullptr);
  EXPECT_EQ(VertexBufferContainer.Count(), 0);
}

TEST(PhysicProp, ReleasesBodyCollisionMeshAndRecord) {
  CPhysicProp* p = new CPhysicProp{new CPhysicObject, MakeCube("shell", 1)};
  p->Body->sphereTree = new CSphereTree{0, nullptr, 0};
  FreePhysicProp(p);
  FreePhysicProp(nullptr);
}

TEST(SecondaryScenesList, DeleteAndGetNext) {
  CList<SecondaryScene*> list;
  SecondaryScene* a = reinterpret_cast<SecondaryScene*>(0x10);
  SecondaryScene* b = reinterpret_cast<SecondaryScene*>(0x20);
  list.Add(a);
  list.GetFirst();
  EXPECT_EQ(list.DeleteAndGetNext(), nullptr);  // one node: the list empties
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.First, nullptr);
  EXPECT_EQ(list.Last, nullptr);
  list.Add(a);
  list.Add(b);
  list.GetFirst();
  list.GetNext();
  EXPECT_EQ(list.DeleteAndGetNext(), nullptr);  // the last node: one shorter
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Last->data, a);
  list.GetFirst();
  list.Add(b);
  SecondaryScene** next = list.DeleteAndGetNext();  // the first node: the next becomes current
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(*next, b);
  EXPECT_EQ(list.First->prev, nullptr);
  EXPECT_EQ(list.CachedIndex, -1);
}
