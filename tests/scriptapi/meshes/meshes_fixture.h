// Shared set-up of the mesh built-in tests: the editor's scene acting and
// emptied around each test, no current object, and the hooks unset.
#pragma once

#include <gtest/gtest.h>

#include "../objects/objects_fixture.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scriptapi/meshes/current.h"
#include "scriptapi/meshes/meshhooks.h"

namespace meshes_test {

using objects_test::Args;
using objects_test::ClearErrors;
using objects_test::Error;
using objects_test::ErrorFn;

class MeshesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    ActualScene = &Scene;
    ClearErrors();
    ScriptSetCurrentObject(nullptr, 0, -1);
    SCRIPT_MESHES_HOOKS = ScriptMeshesHooks{nullptr, nullptr};
  }
  void TearDown() override {
    EmptyScene();
    ActualScene = &Scene;
    ClearErrors();
    ScriptSetCurrentObject(nullptr, 0, -1);
    SCRIPT_MESHES_HOOKS = ScriptMeshesHooks{nullptr, nullptr};
  }
  int Call(int (*f)(Variable*), Args a = Args()) { return f(a.get()); }
};

// Bank slots of the scene below (the hook's four banks and the replication source).
inline CObject3D* mesh_banks[5];

inline void FreeMeshBanks() {
  for (CObject3D*& b : mesh_banks) {
    DeleteObject(b);
    b = nullptr;
  }
}

// A cube as world object 0, two cubes as added objects, added object 0 with
// its four stored placements and object 1 with only the first, and the banks.
inline void BuildMeshesScene() {
  FreeMeshBanks();
  ScriptSetCurrentObject(nullptr, 0, -1);
  SCRIPT_MESHES_HOOKS.BankSlot = [](int k) { return &mesh_banks[k]; };
  AddWorld(objects_test::Cube(1, 1, 2, 3));
  AddAdded(objects_test::Cube(1, 4, 5, 6));
  AddAdded(objects_test::Cube(2));
  for (int k = 0; k < 4; k++)
    Scene.AddedPlacements[0][k] = new AddedPlacement{{float(k), 1, 2}, {3, float(k), 4}, {5, 6, float(k)}};
  Scene.AddedPlacements[1][0] = new AddedPlacement{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}};
}

}  // namespace meshes_test
