// Seeded closed objects shared by the plane-cut tests and their reference
// generator (bench/cgal/make_boolean_fixtures.cpp): each in its own space (Coo
// and Rot zero), at about 2,000 or 20,000 faces, and the cuts made of them.
#pragma once

#include <math.h>

#include "boolean_inputs.h"
#include "foundation/matrix.h"
#include "mesh/object/object3d.h"

enum { CUT_OBJECTS = 3, CUT_SIZES = 2 };

inline const char* CutObjectName(int which) {
  static const char* names[CUT_OBJECTS] = {"noisy_sphere", "torus", "box_cylinders"};
  return names[which];
}

// The placement baked into the vertices (normals turned), Coo and Rot zero.
inline void CutBake(CObject3D* o) {
  CMatrix rot;
  rot.Id();
  rot.RotationDegre(o->Rot);
  CMatrix placed = rot;
  placed.Translation(o->Coo);
  o->Apply(placed, rot);
  o->Coo.Init(0, 0, 0);
  o->Rot.Init(0, 0, 0);
  o->Calculate();
}

// 0 a sphere of radius 1 moved in and out by 8% of its radius (1,984 or
// 19,800 faces); 1 a torus of radii 1 and 0.35 turned upright (2,028 or
// 20,172); 2 the 8 x 8 cylinders that go through the box of the boolean
// pairs (2,048 or 19,968), closed apart and wound outwards.
inline void CutObject(int which, int size, CObject3D* o) {
  switch (which) {
    case 0:
      BooleanBumpySphere(o, 1.0f, size ? 100 : 32, 0.08f, 1.0f, CVector{0.013f, 0.011f, 0.017f});
      break;
    case 1:
      o->Tore(1.0f, 0.35f, size ? 82 : 26);
      for (int f = 0; f < o->nFaces; ++f) {  // turned to face out of the tube
        const int t = o->Faces[f].v1;
        o->Faces[f].v1 = o->Faces[f].v2;
        o->Faces[f].v2 = t;
      }
      o->SetFaces();
      o->Rot = CVector{90, 0, 0};
      o->Coo = CVector{0.05f, 0.03f, 0.02f};
      o->CalculateNormals(-1);
      break;
    default: {
      CObject3D box;
      BooleanPair(2, size ? 100 : 32, &box, o);
      box.Free();
      break;
    }
  }
  CutBake(o);
}

// The angles of the split that the tables record: the fracture's first cut.
inline void CutSplitAngles(float a[3]) {
  a[0] = 67;
  a[1] = 25;
  a[2] = 0;
}

// The normal of the plane cut that the tables record (a slant through the
// origin).
inline CVector CutPlaneNormal() { return CVector{0.31f, 1.0f, 0.23f}; }

// The fracture's root: the object normalised into its unit box about the
// box centre, as the scene's run gives it.
inline void CutFractureRoot(CObject3D* o) {
  CVector lo{10000000.0f, 10000000.0f, 10000000.0f}, hi{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    lo = CVector{fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z)};
    hi = CVector{fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z)};
  }
  const CVector c = (lo + hi) * 0.5f, d = hi - lo;
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    p = CVector{(p.x - c.x) / d.x, (p.y - c.y) / d.y, (p.z - c.z) / d.z};
  }
  o->CalculateNormals(-1);
  o->Calculate();
}
