// The world built-ins called directly: argument records built in place, the
// editor scene on the recording render as the acting scene, the camera and
// world state at its start values, and the pending error read back.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

#include "editor/text/editinput.h"  // Required for: RENDERX, RENDERY
#include "foundation/globals.h"
#include "mesh/object/object3d.h"
#include "play_harness.h"
#include "render/api.h"
#include "render/vertexbuffer.h"
#include "shader/vertexprogram.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scene_tables.h"
#include "script_args.h"
#include "scriptapi/view.h"
#include "scriptapi/world/camera.h"
#include "scriptapi/world/passes.h"
#include "scriptapi/world/worldhooks.h"
#include "scriptapi/world/worldtab.h"

namespace world {

using Args = ::ScriptArgs;

// Three secondary surfaces of the renderer: nominal sides 256, 128 and 64,
// each half as high as wide.
// Their start sizes are kept as the editor's start-up keeps them, and no
// size request waits.
inline void ThreeSurfaces() {
  const int sides[3] = {256, 128, 64};
  Render.secondaryCount = 3;
  for (int k = 0; k < 3; ++k) {
    Render.secondaryRequested[k] = sides[k];
    Render.setupRenderTexture(k, sides[k], sides[k] / 2);
  }
  for (int k = 0; k < START_SURFACES; ++k) {
    ResizeWidthHeightSecondarySurfaceBase[k][0] = Render.secondaryWidth[k];
    ResizeWidthHeightSecondarySurfaceBase[k][1] = Render.secondaryHeight[k];
  }
  for (auto& pair : ResizeWidthHeightSecondarySurface) pair[0] = pair[1] = -1;
}

// The window as the drawing surface, its whole view: a quad queued inside it is kept.
inline void WindowView() {
  Render.SetParams(9, 13);
  Render.SetViewport(0, 0, 640, 480);
  Render.drawOn = 1;
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    play::Open();
    EmptyScene();
    Scene.Renderer = &Render;
    ActualScene = &Scene;
    RENDERX = 640;
    RENDERY = 480;
    LoadViewTab(nullptr, 0);
    LoadWorldTab(nullptr, 0);
    SCRIPT_VIEW_HOOKS = {nullptr, nullptr};
    SCRIPT_WORLD_HOOKS = {};
    Camera = Target = CVector{0, 0, 0};
    ROLL = 0;
    EYE_TYPE_VR = 0;
    MVIEW.Id();
    Scene.EyeMatrix.Id();
    // What earlier cases leave on the renderer: the output flag, the focal, mirrors, culling,
    // the drawing surface.
    Render.SetParams(9, 13);
    Render.drawOn = 1;
    Render.focal = 768.0f;
    Render.reflection.Id();
    Render.LoadReflectionMatrix(Render.reflection);
    force_reflection = 0;
    Scene.reflectionPlaneOn = 0;
    Scene.SetInverseCulling(0);
    Clear();
  }
  void TearDown() override {
    EmptyScene();
    SCRIPT_VIEW_HOOKS = {nullptr, nullptr};
    SCRIPT_WORLD_HOOKS = {};
    LoadViewTab(nullptr, 0);
    LoadWorldTab(nullptr, 0);
    Clear();
  }
  static void Clear() {
    SCRIPT_RUNTIME_ERROR = nullptr;
    SCRIPT_RUNTIME_ERROR_FN = nullptr;
  }
  static std::string Error() { return SCRIPT_RUNTIME_ERROR ? SCRIPT_RUNTIME_ERROR : ""; }
  static std::string ErrorFn() { return SCRIPT_RUNTIME_ERROR_FN ? SCRIPT_RUNTIME_ERROR_FN : ""; }
  // An object at p turned by r degrees, appended to the added (or world) table.
  static int Added(CVector p, CVector r = {0, 0, 0}) { return AddAdded(Placed(p, r)); }
  static int World(CVector p, CVector r = {0, 0, 0}) { return AddWorld(Placed(p, r)); }
  static CObject3D* Placed(CVector p, CVector r) {
    CObject3D* o = new CObject3D;
    o->Coo = p;
    o->Rot = r;
    return o;
  }
};

// The texts of a run's values against the expected ones: ints and texts
// exactly, each float ('~' marked) within tolerance.
inline void ExpectTexts(const std::vector<std::string>& got, const std::vector<std::string>& want,
                        float tolerance = 1e-4f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t k = 0; k < got.size(); ++k) {
    std::vector<std::string> a, b;
    std::stringstream ga(got[k]), wb(want[k]);
    for (std::string t; std::getline(ga, t, ',');) a.push_back(t);
    for (std::string t; std::getline(wb, t, ',');) b.push_back(t);
    ASSERT_EQ(a.size(), b.size()) << "value " << k << ": " << got[k] << " against " << want[k];
    for (size_t j = 0; j < a.size(); ++j) {
      if (!a[j].empty() && a[j][0] == '~' && !b[j].empty() && b[j][0] == '~')
        EXPECT_NEAR(std::stod(a[j].substr(1)), std::stod(b[j].substr(1)), tolerance) << "value " << k;
      else
        EXPECT_EQ(a[j], b[j]) << "value " << k;
    }
  }
}

// The named parameter of a compiled effect, or null.
inline const Env* Parameter(const CVertexBuffer* effect, const char* name) {
  if (!effect || !effect->effect) return nullptr;
  for (const CElement<Env>* e = effect->effect->parameters.First; e; e = e->next)
    if (strncmp(e->data.name, name, sizeof e->data.name) == 0) return &e->data;
  return nullptr;
}

inline void ExpectVector(const CVector& got, const CVector& want, const std::string& what, float tolerance = 1e-5f) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

inline void ExpectMatrix(const CMatrix& got, const CMatrix& want, const std::string& what, float tolerance = 1e-4f) {
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(got.m[k], want.m[k], tolerance) << what << " element " << k;
}

}  // namespace world
