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

}  // namespace meshes_test
