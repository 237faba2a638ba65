// What the ray tracer tests share: small meshes, the identity view and an
// emptied scene before and after each case.
#pragma once

#include <gtest/gtest.h>

#include "mesh/object/object3d.h"
#include "publish/raytrace/prepare.h"
#include "scene/qel.h"
#include "scene_tables.h"

// A cube of the given edge at `at`, turned by rot (degrees).
inline CObject3D* RayBox(CVector at, float side = 1.0f, CVector rot = {0, 0, 0}) {
  CObject3D* o = new CObject3D;
  o->Cube(side, side, side);
  o->Coo = at;
  o->Rot = rot;
  return o;
}

// One triangle in the plane z = z0 facing -z (towards an eye at the origin),
// mapped (0, 0), (0, 1), (1, 0) at its corners.
inline CObject3D* RayTriangle(float z0, float size = 4.0f) {
  CObject3D* o = new CObject3D;
  o->Init(3, 1);
  o->Vertices[0].Stok.Init(-size, -size, z0);
  o->Vertices[1].Stok.Init(-size, size, z0);
  o->Vertices[2].Stok.Init(size, -size, z0);
  o->Vertices[0].Map.Init(0, 0);
  o->Vertices[1].Map.Init(0, 1);
  o->Vertices[2].Map.Init(1, 0);
  o->Faces[0].Init(0, 2, 1);
  o->SetFaces();
  o->CalculateFaceNormals();
  for (int i = 0; i < 3; ++i) o->Vertices[i].Norm = o->Faces[0].Norm;
  return o;
}

inline CMatrix RayIdentity() {
  CMatrix m;
  m.Id();
  return m;
}

inline void ExpectNearVector(const CVector& a, const CVector& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

class RaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear(); }
  void TearDown() override {
    for (int k = 0; k < SCENE_OBJECTS; ++k) Scene.WorldTrees[k] = nullptr;
    Scene.Vegetals[0].Near = nullptr;
    Scene.nbVegetals = 0;
    FreeTextureSlots();
    Clear();
  }
  static void Clear() {
    EmptyScene();
    for (int i = 0; i < SCENE_CLONES; ++i) Scene.Clones[i].Source = -1;
    FrameSides().Clear();
  }
};
