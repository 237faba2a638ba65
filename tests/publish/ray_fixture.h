// What the ray tracer tests share: small meshes, the identity view and an
// emptied scene before and after each case.
#pragma once

#include <gtest/gtest.h>

#include <vector>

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

// A hundred quads facing an eye at the origin that looks down +z, at depths
// from zNear to zFar, overlapping, spread over a 4:3 view: added to the
// scene as objects of two faces (0, 2, 1) and (0, 3, 2). Their corners, four
// a quad, in the order of the objects.
inline std::vector<CVector> RayHundredQuads(float zNear, float zFar, unsigned seed = 12345) {
  auto next = [&seed](float lo, float hi) {
    seed = seed * 1103515245u + 12345u;
    return lo + (hi - lo) * (float)((seed >> 8) & 0xFFFF) / 65535.0f;
  };
  std::vector<CVector> corners;
  for (int q = 0; q < 100; ++q) {
    const float z = next(zNear, zFar), cx = next(-0.6f, 0.6f) * z, cy = next(-0.45f, 0.45f) * z;
    const float hw = next(0.01f, 0.05f) * z, hh = next(0.01f, 0.05f) * z;
    CObject3D* o = new CObject3D;
    o->Init(4, 2);
    const float c[4][2] = {{cx - hw, cy - hh}, {cx - hw, cy + hh}, {cx + hw, cy + hh}, {cx + hw, cy - hh}};
    for (int i = 0; i < 4; ++i) {
      o->Vertices[i].Stok.Init(c[i][0], c[i][1], z);
      corners.push_back(o->Vertices[i].Stok);
    }
    o->Faces[0].Init(0, 2, 1);
    o->Faces[1].Init(0, 3, 2);
    o->SetFaces();
    o->CalculateFaceNormals();
    for (int i = 0; i < 4; ++i) o->Vertices[i].Norm = o->Faces[0].Norm;
    AddAdded(o);
  }
  return corners;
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
