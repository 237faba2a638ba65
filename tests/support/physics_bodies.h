// Bodies for the physics tests: cubes, spheres and volume-tree bodies placed
// with their matrices set as a step would set them. Helpers may be added at
// the end.
#pragma once

#include <cmath>
#include <initializer_list>

#include "foundation/quaternion.h"
#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "physics/physic.h"

namespace physics_bodies {

inline CVector V(float x, float y, float z) { return CVector{x, y, z}; }

// A turn of `degrees` about `axis`.
inline CQuaternion Turn(CVector axis, float degrees) {
  CQuaternion q;
  q.AxisAngle(axis, degrees * 3.14159265358979f / 180.0f);
  return q;
}

inline CQuaternion NoTurn() {
  CQuaternion q;
  q.Id();
  return q;
}

// The matrices the step rebuilds each iteration from position and orientation.
inline void SetMatrices(CPhysicObject& b) {
  b.worldMatrix = b.ActualMatrix();
  b.orientationMatrix = b.ActualOrientationMatrix();
}

inline void Place(CPhysicObject& b, CVector position, CQuaternion orientation) {
  b.position = position;
  b.orientation = orientation;
  SetMatrices(b);
}

// A cube of half sizes h along its body axes; its bounding radius is |h|.
inline void MakeCube(CPhysicObject& b, CVector position, CVector h, CQuaternion orientation = NoTurn()) {
  b.IsACube();
  b.axisX = V(1, 0, 0), b.axisY = V(0, 1, 0), b.axisZ = V(0, 0, 1);
  b.sizeX = h.x, b.sizeY = h.y, b.sizeZ = h.z;
  b.radius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
  Place(b, position, orientation);
}

inline void MakeSphere(CPhysicObject& b, CVector position, float r) {
  b.IsASphere();
  b.radius = r;
  Place(b, position, NoTurn());
}

// A leaf box of half sizes h centred at `centre` in its body's frame, made
// with new so that a body can own it.
inline CPOB* NewLeaf(CVector h, CVector centre = V(0, 0, 0)) {
  CPOB* node = new CPOB{};
  node->InitCube(2 * h.x, 2 * h.y, 2 * h.z);
  node->centre = centre;
  node->leafCount = 1;
  return node;
}

// A volume-tree body that owns `tree`.
inline void MakePobBody(CPhysicObject& b, CPOB* tree, CVector position, CQuaternion orientation = NoTurn()) {
  b.IsAPob();
  b.pob = tree;
  Place(b, position, orientation);
}

// An environment holding the given bodies in order, with margin e.
inline void Hold(CPhysic& env, std::initializer_list<CPhysicObject*> bodies, float e = 0) {
  for (CPhysicObject* b : bodies) env.NewObject(b);
  env.ctx.enveloppe = e;
}

// A new two-triangle quad over x0..x1 and z0..z1 at height y, its faces
// turned up (toward -y). The caller frees and deletes it.
inline CObject3D* NewUpwardQuad(float x0, float x1, float z0, float z1, float y) {
  CObject3D* q = new CObject3D;
  q->Init(4, 2);
  q->Vertices[0].Stok.Init(x0, y, z0);
  q->Vertices[1].Stok.Init(x1, y, z0);
  q->Vertices[2].Stok.Init(x1, y, z1);
  q->Vertices[3].Stok.Init(x0, y, z1);
  q->Faces[0].Init(0, 1, 2);
  q->Faces[1].Init(0, 2, 3);
  q->SetFaces();
  q->CalculateNormals(-1);
  if (q->Faces[0].Norm.y > 0) {
    q->Faces[0].Init(0, 2, 1);
    q->Faces[1].Init(0, 3, 2);
    q->SetFaces();
    q->CalculateNormals(-1);
  }
  return q;
}

// The same quad cut into n x n cells of two triangles each.
inline CObject3D* NewUpwardGrid(float x0, float x1, float z0, float z1, float y, int n) {
  CObject3D* q = new CObject3D;
  q->Init((n + 1) * (n + 1), 2 * n * n);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      q->Vertices[j * (n + 1) + i].Stok.Init(x0 + (x1 - x0) * float(i) / float(n), y,
                                             z0 + (z1 - z0) * float(j) / float(n));
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      q->Faces[2 * (j * n + i)].Init(a, c, b);
      q->Faces[2 * (j * n + i) + 1].Init(a, d, c);
    }
  q->SetFaces();
  q->CalculateNormals(-1);
  return q;
}

}  // namespace physics_bodies
