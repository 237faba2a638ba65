// Script-made objects and the current object, called directly: creation into
// the tables, the banks, the selectors and flags, the capacities, and the
// current object checked against its slot at every use.
#include <gtest/gtest.h>
#include <limits.h>

#include <vector>

#include "meshes_fixture.h"
#include "scriptapi/meshes/meshedit.h"
#include "scriptapi/sceneobjects.h"

namespace meshes_test {
namespace {

class Current : public MeshesTest {};

TEST_F(Current, CreationAppendsAtTheFormerCount) {
  Scene.SceneID = 6;
  AddAdded(new CObject3D);
  EXPECT_EQ(Call(script_new_object, Args().I(0).I(0)), 1);
  EXPECT_EQ(Scene.Added[1]->nVertices, 0);
  EXPECT_EQ(Scene.Added[1]->Modified, 1);
  EXPECT_EQ(Call(script_new_object_a, Args().I(4).I(2)), 2);
  EXPECT_EQ(Call(script_new_object_w, Args().I(3).I(1)), 0);
  EXPECT_EQ(Scene.World[0]->nFaces, 1);
  struct Case {
    int (*f)(Variable*);
    Args a;
  };
  std::vector<Case> prims;
  prims.push_back({script_new_sphere, Args().F(1).I(6)});
  prims.push_back({script_new_cube, Args().F(1).F(2).F(3)});
  prims.push_back({script_new_grid, Args().F(1).F(1).I(4)});
  prims.push_back({script_new_tore, Args().F(2).F(0.5f).I(8)});
  for (auto& c : prims) {
    const int n = c.f(c.a.get());
    ASSERT_GE(n, 0);
    EXPECT_EQ(Scene.Added[n]->SceneID, 0);  // the primitives keep group 0
    EXPECT_GT(Scene.Added[n]->nFaces, 0);
  }
  EXPECT_EQ(Scene.Added[1]->SceneID, 6);
  EXPECT_EQ(Scene.Added[2]->SceneID, 6);
  EXPECT_EQ(Scene.World[0]->SceneID, 6);
  EXPECT_EQ(object_create, nullptr);  // creation never changes the current object
}

TEST_F(Current, DuplicatesAndBanks) {
  CObject3D* cube = objects_test::Cube(1, 3, 4, 5);
  cube->Rot.Init(10, 20, 30);
  AddAdded(cube);
  const int d = Call(script_new_duplicate, Args().I(0));
  ASSERT_EQ(d, 1);
  EXPECT_EQ(Scene.Added[1]->Coo.y, 4.0f);
  EXPECT_EQ(Scene.Added[1]->Rot.z, 30.0f);
  static CObject3D* banks[5];
  for (CObject3D*& b : banks) b = nullptr;
  EXPECT_EQ(Call(script_new_object1), -1);  // no hook: no bank
  SCRIPT_MESHES_HOOKS.BankSlot = [](int k) { return &banks[k]; };
  EXPECT_EQ(Call(script_new_object2), -1);  // an empty bank
  EXPECT_EQ(Call(script_set_object1, Args().I(0)), 0);
  ASSERT_NE(banks[0], nullptr);
  EXPECT_EQ(banks[0]->Coo.x, 0.0f);
  const int a = Call(script_new_object1), b = Call(script_new_object1);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  EXPECT_NE(Scene.Added[a], Scene.Added[b]);
  Scene.Added[a]->Vertices[0].Stok.x = 99;
  EXPECT_NE(Scene.Added[b]->Vertices[0].Stok.x, 99.0f);
  EXPECT_NE(banks[0]->Vertices[0].Stok.x, 99.0f);
  EXPECT_EQ(Scene.Added[a]->Rot.x, 0.0f);
  // A bad index keeps the slot.
  CObject3D* kept = banks[1] = new CObject3D;
  EXPECT_EQ(Call(script_set_object2, Args().I(Scene.nbAdded)), 0);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  EXPECT_EQ(ErrorFn(), "setObjectBank2");
  EXPECT_EQ(banks[1], kept);
  ClearErrors();
  int (*setters[])(Variable*) = {script_set_object3, script_set_object4, script_set_replicate};
  int (*readers[])(Variable*) = {script_new_object3, script_new_object4, script_new_replicate};
  for (int k = 0; k < 3; k++) {
    Call(setters[k], Args().I(0));
    EXPECT_GE(Call(readers[k]), 0);
  }
  for (CObject3D*& bank : banks) {
    DeleteObject(bank);
    bank = nullptr;
  }
  EXPECT_EQ(Error(), "");
}

TEST_F(Current, SelectionFlagsAndTheCurrentObject) {
  AddAdded(objects_test::Cube());
  AddWorld(objects_test::Cube());
  EXPECT_EQ(Call(script_envmap, Args().I(1)), -1);  // none yet
  EXPECT_EQ(Call(script_settagshadow, Args().I(1)), 0);
  EXPECT_EQ(Call(script_select_object, Args().I(0)), 0);
  EXPECT_EQ(added_create, 0);
  EXPECT_EQ(world_create, -1);
  CObject3D* o = Scene.Added[0];
  Call(script_settagshadow, Args().I(1));
  EXPECT_EQ(o->Status & 8, 8);
  Call(script_settagshadow, Args().I(2));
  EXPECT_EQ(o->Status & 8, 8);
  Call(script_settagshadow, Args().I(0));
  EXPECT_EQ(o->Status & 8, 0);
  o->Modified = 0;
  Call(script_envmap, Args().I(2));
  EXPECT_EQ(o->Env, 0);
  EXPECT_EQ(o->Modified, 1);
  Call(script_envmap, Args().I(1));
  EXPECT_EQ(o->Env, 1);
  EXPECT_EQ(Call(script_set_status), 0);
  const int v1 = o->Faces[0].v1;
  Call(script_invorientation);
  EXPECT_EQ(o->Faces[0].v2, v1);
  EXPECT_EQ(Call(script_select_world, Args().I(0)), 0);
  EXPECT_EQ(world_create, 0);
  EXPECT_EQ(added_create, -1);
  for (int bad : {-1, 1, INT_MAX}) {
    EXPECT_EQ(Call(script_select_object, Args().I(bad)), -1);
    EXPECT_EQ(world_create, 0);  // unchanged
  }
  // An empty slot clears the current object.
  AddAdded(nullptr);
  EXPECT_EQ(Call(script_select_object, Args().I(1)), -1);
  EXPECT_EQ(object_create, nullptr);
  EXPECT_EQ(Call(script_get_vertices), -1);
  EXPECT_EQ(Call(script_set_status), -1);
}

TEST_F(Current, TheCurrentObjectNeverOutlivesItsObject) {
  AddAdded(objects_test::Cube());
  Call(script_select_object, Args().I(0));
  ASSERT_NE(ScriptCurrentObject(), nullptr);
  // Released through the one release: the drop clears it.
  CObject3D* o = Scene.Added[0];
  Scene.Added[0] = nullptr;
  ScriptReleaseObject(&Scene, SCRIPT_ADDED_TABLE, 0, o);
  EXPECT_EQ(object_create, nullptr);
  // The scene emptied behind its back: the slot check clears it.
  Scene.Added[0] = objects_test::Cube();
  Call(script_select_object, Args().I(0));
  EmptyScene();
  EXPECT_EQ(Call(script_get_vertices), -1);
  EXPECT_EQ(object_create, nullptr);
  // Another scene acting: the slot is another scene's.
  AddAdded(objects_test::Cube());
  Call(script_select_object, Args().I(0));
  QEL* other = new QEL;
  ActualScene = other;
  EXPECT_EQ(ScriptCurrentObject(), nullptr);
  ActualScene = &Scene;
  delete other;
}

TEST_F(Current, ModifyScaleAndTheirRefusals) {
  AddAdded(objects_test::Cube(1, 1, 1, 1));
  Call(script_select_object, Args().I(0));
  EXPECT_EQ(Call(script_modify_object, Args().I(0).I(5).I(3)), 0);
  ASSERT_NE(object_create, nullptr);
  EXPECT_EQ(object_create, Scene.Added[0]);
  EXPECT_EQ(object_create->nVertices, 5);
  EXPECT_EQ(Scene.nbAdded, 1);
  AddAdded(objects_test::Cube(2));
  const float x = Scene.Added[1]->Vertices[0].Stok.x;
  Call(script_scale_add, Args().I(1).F(2).F(3).F(4));
  EXPECT_EQ(Scene.Added[1]->Vertices[0].Stok.x, 2 * x);
  for (auto f : {script_modify_object, script_new_duplicate, script_scale_add}) {
    ClearErrors();
    Args a;
    a.I(2).I(1).I(1).F(1);
    EXPECT_EQ(f(a.get()), -1);
    EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  }
  for (auto counts : {std::make_pair(-1, 0), std::make_pair(0, SCRIPT_MESH_MAX_COUNT + 1)}) {
    ClearErrors();
    EXPECT_EQ(Call(script_new_object, Args().I(counts.first).I(counts.second)), -1);
    EXPECT_EQ(Error().compare(0, 10, "Overbounds"), 0);
    EXPECT_EQ(Call(script_modify_object, Args().I(0).I(counts.first).I(counts.second)), -1);
  }
  EXPECT_EQ(Scene.nbAdded, 2);
  // Full tables.
  ClearErrors();
  while (Scene.nbAdded < SCENE_OBJECTS) AddAdded(new CObject3D);
  EXPECT_EQ(Call(script_new_cube, Args().F(1).F(1).F(1)), -1);
  EXPECT_EQ(Error(), "Number of -Additionnals- is overpassed.");
  ClearErrors();
  while (Scene.nbWorld < SCENE_OBJECTS) AddWorld(new CObject3D);
  EXPECT_EQ(Call(script_new_object_w, Args().I(0).I(0)), -1);
  EXPECT_EQ(Error(), "Number of -World Objects- is overpassed.");
}

}  // namespace
}  // namespace meshes_test

namespace meshes_test {
namespace {

TEST_F(Current, ATabKeepsItsCurrentObject) {
  AddAdded(objects_test::Cube());
  Call(script_select_object, Args().I(0));
  std::vector<unsigned char> block((size_t)CurrentObjectTabBytes());
  SaveCurrentObjectTab(block.data());
  LoadCurrentObjectTab(nullptr, 0);
  EXPECT_EQ(ScriptCurrentObject(), nullptr);
  LoadCurrentObjectTab(block.data(), 1);
  EXPECT_EQ(ScriptCurrentObject(), Scene.Added[0]);
  // Back in a tab whose scene changed since: no current object.
  LoadCurrentObjectTab(block.data(), 1);
  EmptyScene();
  EXPECT_EQ(ScriptCurrentObject(), nullptr);
}

}  // namespace
}  // namespace meshes_test
