// Helpers shared by the mesh tests: an object released at the end of a test,
// winding directions, enclosed volume and face checks.
#pragma once

#include <gtest/gtest.h>

#include "mesh/object3d.h"

// Releases its arrays when the test ends.
struct Obj : CObject3D {
  ~Obj() { Free(); }
};

// The direction a face points to by the winding rule: (C - A) x (B - A).
inline CVector Winding(const CObject3D& o, const CFace& t) {
  const CVector a = o.Vertices[t.v0].Stok, b = o.Vertices[t.v1].Stok, c = o.Vertices[t.v2].Stok;
  CVector n;
  n.cross(c - a, b - a);
  return n;
}

// The same as a unit vector.
inline CVector WindingNormal(const CObject3D& o, const CFace& f) {
  CVector n = Winding(o, f);
  n.Normalise();
  return n;
}

// Enclosed volume, positive when the faces of a closed surface point outwards.
inline double Volume(const CObject3D& o) {
  double v = 0;
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const CVector a = o.Vertices[t.v0].Stok, b = o.Vertices[t.v1].Stok, c = o.Vertices[t.v2].Stok;
    v += (double)a.x * ((double)c.y * b.z - (double)c.z * b.y) + (double)a.y * ((double)c.z * b.x - (double)c.x * b.z) +
         (double)a.z * ((double)c.x * b.y - (double)c.y * b.x);
  }
  return v / 6;
}

inline void ExpectFace(const CFace& f, int a, int b, int c) {
  EXPECT_EQ(f.v0, a);
  EXPECT_EQ(f.v1, b);
  EXPECT_EQ(f.v2, c);
}

// Every face corner indexes a vertex, the cached pointers (when asked) match, and
// every face carries tag.
inline void ExpectFacesWellFormed(const CObject3D& o, int tag, bool pointers = true) {
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& t = o.Faces[f];
    const int c[3] = {t.v0, t.v1, t.v2};
    for (int i = 0; i < 3; ++i) {
      ASSERT_GE(c[i], 0) << "face " << f;
      ASSERT_LT(c[i], o.nVertices) << "face " << f;
      if (pointers) {
        EXPECT_EQ(t.v[i], o.Vertices + c[i]) << "face " << f;
      }
    }
    EXPECT_EQ(t.tag, tag) << "face " << f;
  }
}

// A generator that refused its arguments leaves the object empty.
inline void ExpectNoGeometry(const CObject3D& o) {
  EXPECT_EQ(o.nVertices, 0);
  EXPECT_EQ(o.nFaces, 0);
  EXPECT_EQ(o.Vertices, nullptr);
}
