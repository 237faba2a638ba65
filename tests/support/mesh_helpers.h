// Helpers shared by the mesh tests: an object released at the end of a test,
// winding directions, enclosed volume and face checks.
#pragma once

#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>  // Required for: snprintf

#include <map>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"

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
// A new box [lo, hi] placed at its centre (Coo), faces wound outwards and
// carrying texture nT, named name, with the given Status.
inline CObject3D* PlacedBox(const char* name, CVector lo, CVector hi, int status, short nT) {
  CObject3D* o = new CObject3D;
  const CVector c = (lo + hi) * 0.5f;
  o->CubeWorld(lo.x - c.x, lo.y - c.y, lo.z - c.z, hi.x - c.x, hi.y - c.y, hi.z - c.z);
  if (Volume(*o) < 0) {
    for (int i = 0; i < o->nFaces; ++i) {
      const int t = o->Faces[i].v1;
      o->Faces[i].v1 = o->Faces[i].v2;
      o->Faces[i].v2 = t;
    }
    o->SetFaces();
  }
  o->CalculateNormals(-1);
  o->FillTexture(nT);
  o->Coo = c;
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = status;
  return o;
}


// The summed face areas of o (none for null), over the local positions or,
// with calc, the transformed ones.
inline double SurfaceArea(const CObject3D* o, bool calc = false) {
  double a = 0;
  for (int i = 0; o && i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const CVertex* v = o->Vertices;
    CVector n;
    if (calc)
      n.cross(v[f.v1].Calc - v[f.v0].Calc, v[f.v2].Calc - v[f.v0].Calc);
    else
      n.cross(v[f.v1].Stok - v[f.v0].Stok, v[f.v2].Stok - v[f.v0].Stok);
    a += 0.5 * n.Norme();
  }
  return a;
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

// One triangle by its three vertex numbers.
struct Tri {
  int a, b, c;
};

// An object with the given positions and triangles, face normals by the winding rule.
inline void Build(CObject3D& o, const std::vector<CVector>& points, const std::vector<Tri>& tris) {
  o.Init((int)points.size(), (int)tris.size());
  for (size_t i = 0; i < points.size(); ++i) o.Vertices[i].Stok = points[i];
  for (size_t i = 0; i < tris.size(); ++i) o.Faces[i].Init(tris[i].a, tris[i].b, tris[i].c);
  o.SetFaces();
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].Norm = WindingNormal(o, o.Faces[i]);
}

// Appends a flat grid at y = 0 of side x side quads of the given step, two
// triangles each: (a, c, b) and (b, c, d), a and b along x, c and d the next row.
inline void GridMesh(int side, std::vector<CVector>& p, std::vector<Tri>& t, float step = 1.0f) {
  const int first = (int)p.size();
  for (int z = 0; z <= side; ++z)
    for (int x = 0; x <= side; ++x) p.push_back({x * step, 0, z * step});
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      const int a = first + z * (side + 1) + x, b = a + 1, c = a + side + 1, d = c + 1;
      t.push_back({a, c, b});
      t.push_back({b, c, d});
    }
}

// A position rounded to 1/1000, for comparing positions as keys.
struct PosKey {
  long x, y, z;
  bool operator<(const PosKey& o) const { return x != o.x ? x < o.x : y != o.y ? y < o.y : z < o.z; }
};

inline PosKey Key(const CVector& p) { return {lroundf(p.x * 1000), lroundf(p.y * 1000), lroundf(p.z * 1000)}; }

// Every edge, taken by the positions of its ends, is held by exactly two faces in
// opposite directions.
inline void ExpectClosedByPosition(const CObject3D& o) {
  std::map<std::pair<PosKey, PosKey>, int> directed;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) ++directed[{Key(o.Vertices[c[e]].Stok), Key(o.Vertices[c[(e + 1) % 3]].Stok)}];
  }
  for (const auto& d : directed) {
    EXPECT_EQ(d.second, 1) << "edge held twice in one direction";
    EXPECT_EQ(directed.count({d.first.second, d.first.first}), 1u) << "edge without a reverse";
  }
}

// The cube [0, 2]^3: 8 corners (bit 0 x, bit 1 y, bit 2 z), 12 faces wound outwards.
inline void BuildCube02(CObject3D& o) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back({2.0f * (i & 1), 2.0f * (i >> 1 & 1), 2.0f * (i >> 2 & 1)});
  const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    tris.push_back({q[0], q[2], q[1]});
    tris.push_back({q[0], q[3], q[2]});
  }
  Build(o, p, tris);
}

// A cube over [lo, hi] on every axis with shared corners (index x + 2y + 4z),
// two triangles a side wound so that every normal points outwards.
inline void BuildCubeOutward(CObject3D& o, float lo, float hi) {
  std::vector<CVector> p;
  for (int i = 0; i < 8; ++i) p.push_back(CVector{i & 1 ? hi : lo, i & 2 ? hi : lo, i & 4 ? hi : lo});
  const float mid = (lo + hi) * 0.5f;
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
  std::vector<Tri> tris;
  for (const auto& q : quads) {
    CVector n, centre = (p[q[0]] + p[q[1]] + p[q[2]] + p[q[3]]) * 0.25f - CVector{mid, mid, mid};
    n.cross(p[q[2]] - p[q[0]], p[q[1]] - p[q[0]]);
    if (n.dot(centre) > 0) {
      tris.push_back({q[0], q[1], q[2]});
      tris.push_back({q[0], q[2], q[3]});
    } else {
      tris.push_back({q[0], q[3], q[2]});
      tris.push_back({q[0], q[2], q[1]});
    }
  }
  Build(o, p, tris);
}

// An object made with new, released with everything it owns when the test ends.
struct HeapObj {
  CObject3D* o = new CObject3D;
  ~HeapObj() { DeleteObject(o); }
  CObject3D* operator->() { return o; }
};

struct V3 {
  float x, y, z;
};

inline void ExpectEq(const CVector& got, V3 want, const char* what) {
  EXPECT_EQ(got.x, want.x) << what;
  EXPECT_EQ(got.y, want.y) << what;
  EXPECT_EQ(got.z, want.z) << what;
}
