// What the world generation tests of the scene share: an empty scene in world
// mode before and after each case, and a mesh's box.
#pragma once

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"
#include "scene_tables.h"

class WorldSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    EmptyScene();
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    for (int i = 0; i < 16; ++i) WorldObjectSelected[i] = 0;
    Scene.Focus = 0;
  }
  // The box of o's local positions.
  static void Extent(const CObject3D* o, CVector& lo, CVector& hi) {
    lo = CVector{1e9f, 1e9f, 1e9f}, hi = CVector{-1e9f, -1e9f, -1e9f};
    for (int i = 0; i < o->nVertices; ++i) GrowBox(&lo, &hi, o->Vertices[i].Stok);
  }
};
