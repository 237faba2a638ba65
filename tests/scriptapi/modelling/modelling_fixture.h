// Shared set-up of the modelling built-in tests: the editor's scene emptied
// around each test, a resource folder of mesh scripts, and the mesh host's
// state put back.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "../objects/objects_fixture.h"
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "script/program.h"
#include "scriptapi/modelling/meshbuild.h"
#include "scriptapi/modelling/meshhost.h"
#include "scriptapi/modelling/modellinghooks.h"
#include "temp_dir.h"

namespace modelling_test {

using objects_test::Args;
using objects_test::ClearErrors;
using objects_test::Error;
using objects_test::ErrorFn;

// A resource folder whose Scripts folder holds the scripts a test writes;
// resourcedir points at it while the object lives.
class ScriptBundle {
 public:
  ScriptBundle() {
    memcpy(saved_, resourcedir, sizeof saved_);
    mkdir((dir_.path + "/Scripts").c_str(), 0755);
    snprintf(resourcedir, sizeof resourcedir, "%s", dir_.path.c_str());
  }
  ~ScriptBundle() { memcpy(resourcedir, saved_, sizeof saved_); }
  void Write(const std::string& name, const std::string& text) const {
    FILE* f = fopen((dir_.path + "/Scripts/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }

 private:
  TempDir dir_;
  char saved_[sizeof resourcedir];
};

class ModellingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EmptyScene();
    ActualScene = &Scene;
    ClearErrors();
    FreeMeshScripts();
    shape_artistmesh.Free();
    snprintf(prev_mesh_script, sizeof prev_mesh_script, "basic.mesh");
    SCRIPT_MODELLING_HOOKS = ScriptModellingHooks{nullptr, nullptr, nullptr};
  }
  void TearDown() override {
    FreeMeshScripts();
    shape_artistmesh.Free();
    EmptyScene();
    ClearErrors();
    SCRIPT_MODELLING_HOOKS = ScriptModellingHooks{nullptr, nullptr, nullptr};
  }
};

inline void Stroke(const std::vector<ArtistPoint>& points) {
  shape_artistmesh.Free();
  for (const ArtistPoint& p : points) shape_artistmesh.Add(p);
}

inline std::vector<ArtistPoint> StrokePoints() {
  std::vector<ArtistPoint> out;
  for (CElement<ArtistPoint>* e = shape_artistmesh.First; e; e = e->next) out.push_back(e->data);
  return out;
}

}  // namespace modelling_test
