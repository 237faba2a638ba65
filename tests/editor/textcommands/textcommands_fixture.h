// Shared set-up of the command language tests: the editor's scene emptied, the
// modes and selection flags cleared, small cubes to act on, and the scene's
// objects released afterwards.
#pragma once

#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "editor/state/banks.h"
#include "editor/state/interface.h"
#include "editor/state/messages.h"
#include "editor/state/modes.h"
#include "editor/textcommands/textcommands.h"
#include "foundation/hostwindows.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"
#include "scene/selection.h"

namespace textcommands_test {

inline CObject3D* Cube(float s) {
  CObject3D* o = new CObject3D;
  o->Cube2i(s, s, s);
  return o;
}

// The geometry of two objects, compared element by element.
inline void ExpectSameMesh(const CObject3D* a, const CObject3D* b) {
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->nVertices, b->nVertices);
  ASSERT_EQ(a->nFaces, b->nFaces);
  for (int i = 0; i < a->nVertices; ++i) {
    EXPECT_EQ(a->Vertices[i].Stok.x, b->Vertices[i].Stok.x) << i;
    EXPECT_EQ(a->Vertices[i].Stok.y, b->Vertices[i].Stok.y) << i;
    EXPECT_EQ(a->Vertices[i].Stok.z, b->Vertices[i].Stok.z) << i;
  }
  for (int f = 0; f < a->nFaces; ++f) {
    EXPECT_EQ(a->Faces[f].v0, b->Faces[f].v0) << f;
    EXPECT_EQ(a->Faces[f].v1, b->Faces[f].v1) << f;
    EXPECT_EQ(a->Faces[f].v2, b->Faces[f].v2) << f;
  }
}

class LinesTest : public ::testing::Test {
 protected:
  ParamGen savedActif = PGActif, savedEdit = PGEdit;
  void SetUp() override {
    Empty();
    PGActif = ParamGen{8, 4, 4, 4, 8, 0, 0, 0, 2};
    PGEdit = PGActif;
    POK_INFO_Text[0] = 0;
  }
  void TearDown() override {
    Empty();
    PGActif = savedActif;
    PGEdit = savedEdit;
  }
  static void Empty() {
    for (int i = 0; i < Scene.nbWorld && i < SCENE_OBJECTS; ++i) DeleteObject(Scene.World[i]), Scene.World[i] = nullptr;
    for (int i = 0; i < Scene.nbAdded && i < SCENE_OBJECTS; ++i) DeleteObject(Scene.Added[i]), Scene.Added[i] = nullptr;
    for (int i = 0; i < SCENE_OBJECTS; ++i) Scene.WorldTrees[i] = nullptr, Scene.WorldNodesCount[i] = 0;
    for (CObject3D*& b : Bank_Object) DeleteObject(b), b = nullptr;
    Scene.nbWorld = Scene.nbAdded = 0;
    Scene.Focus = Scene.FocusOld = -1;
    Scene.FacesMode = Scene.VertexTagsMode = 0;
    Scene.CurrentGroup = 0;
    TOGGLE_ADDED = TOGGLE_SELECTION = 0;
    TOGGLE_TREEEDIT = TOGGLE_AMPOULES = TOGGLE_GREEN = 0;
    memset(WorldObjectSelected, 0, sizeof WorldObjectSelected);
  }
  // World and added cubes of side 1 (world i at x = i, added i at x = i, y = 10).
  static void MakeScene(int world, int added) {
    for (int i = 0; i < world; ++i) {
      Scene.World[i] = Cube(1);
      Scene.World[i]->Coo = CVector{(float)i, 0, 0};
    }
    for (int i = 0; i < added; ++i) {
      Scene.Added[i] = Cube(1);
      Scene.Added[i]->Coo = CVector{(float)i, 10, 0};
    }
    Scene.nbWorld = world;
    Scene.nbAdded = added;
  }
  static int Run(const char* line) { return script_command(line, &Scene); }
  static void ClearChanged() {
    for (int i = 0; i < Scene.nbWorld; ++i) Scene.World[i]->Modified = 0;
    for (int i = 0; i < Scene.nbAdded; ++i) Scene.Added[i]->Modified = 0;
  }
};

}  // namespace textcommands_test
