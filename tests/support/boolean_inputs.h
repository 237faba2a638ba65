// Seeded inputs shared by the boolean tests, their reference generator and the
// benchmarks: closed meshes, query points and a checksum of both, so that a
// reference table is only compared with the inputs it was made from.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "mesh/object/object3d.h"
#include "fixture.h"
#include "test_rng.h"

// A torus (radii 1 and 0.4) of about 2,000 faces at the origin; its normals
// point into the tube.
inline void BooleanTorus(CObject3D* o) {
  o->Tore(1.0f, 0.4f, 26);
  o->Calculate();
}

// A sphere of radius 1 of about 2,000 faces pushed in and out by a smooth
// function of position (seam duplicates move alike).
inline void BooleanNoisySphere(CObject3D* o) {
  o->Sphere(1.0f, 32);
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    const float k = 1.0f + 0.08f * sinf(5.0f * p.x + 1.0f) * sinf(4.0f * p.y + 2.0f) * sinf(3.0f * p.z + 0.5f);
    p = p * k;
  }
  o->CalculateNormals(-1);
  o->Calculate();
}

// count points spread evenly over the box [lo, hi].
inline std::vector<CVector> BooleanPoints(uint32_t seed, int count, CVector lo, CVector hi) {
  Rng rng{seed};
  std::vector<CVector> points;
  for (int i = 0; i < count; ++i) {
    CVector p;
    p.x = lo.x + (hi.x - lo.x) * float(rng.Below(1u << 20)) / float(1u << 20);
    p.y = lo.y + (hi.y - lo.y) * float(rng.Below(1u << 20)) / float(1u << 20);
    p.z = lo.z + (hi.z - lo.z) * float(rng.Below(1u << 20)) / float(1u << 20);
    points.push_back(p);
  }
  return points;
}

// FNV-1a over the world positions, the face corners and the points.
inline uint32_t BooleanChecksum(const CObject3D* o, const std::vector<CVector>& points) {
  uint32_t h = 2166136261u;
  auto mix = [&h](const void* data, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  for (int i = 0; i < o->nVertices; ++i) mix(&o->Vertices[i].Calc, sizeof(CVector));
  for (int i = 0; i < o->nFaces; ++i) {
    const int v[3] = {o->Faces[i].v0, o->Faces[i].v1, o->Faces[i].v2};
    mix(v, sizeof v);
  }
  for (const CVector& p : points) mix(&p, sizeof p);
  return h;
}

// A sphere of radius r at c, its surface moved in and out by at most
// noise * r along the radius by a smooth function of direction and phase.
inline void BooleanBumpySphere(CObject3D* o, float r, int n, float noise, float phase, CVector c) {
  o->Sphere(r, n);
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    const CVector u = p * (1.0f / r);
    const float k = 1.0f + noise * sinf(5.0f * u.x + phase) * sinf(4.0f * u.y + 2.0f * phase) * sinf(3.0f * u.z + 0.5f);
    p = p * k;
  }
  o->Coo = c;
  o->CalculateNormals(-1);
  o->Calculate();
}

// Finely curved operands: neighbouring faces lie under 1 degree apart along
// one direction, so that many of them are within a coplanar merge's normal
// tolerance of each other, however many faces the other direction gets.

// A sphere of radius r at c, turned by rot (degrees): rows bands from pole to
// pole, segments faces around; wound outwards.
inline void BooleanFineSphere(CObject3D* o, float r, int rows, int segments, CVector c, CVector rot) {
  const double pi = 3.14159265358979;
  o->Init(2 + (rows - 1) * segments, 2 * segments * (rows - 1));
  o->Vertices[0].Stok = CVector{0, 0, -r};
  o->Vertices[1].Stok = CVector{0, 0, r};
  auto at = [&](int row, int j) {  // row 0 and rows are the poles
    return row == 0 ? 0 : row == rows ? 1 : 2 + (row - 1) * segments + j % segments;
  };
  for (int row = 1; row < rows; ++row)
    for (int j = 0; j < segments; ++j) {
      const double phi = -pi / 2 + pi * row / rows, theta = 2 * pi * j / segments;
      o->Vertices[at(row, j)].Stok =
          CVector{float(r * cos(phi) * cos(theta)), float(r * cos(phi) * sin(theta)), float(r * sin(phi))};
    }
  int f = 0;
  for (int row = 0; row < rows; ++row)
    for (int j = 0; j < segments; ++j) {
      const int a = at(row, j), b = at(row, j + 1), c2 = at(row + 1, j + 1), d = at(row + 1, j);
      if (row > 0) o->Faces[f++].Init(a, c2, b);
      if (row + 1 < rows) o->Faces[f++].Init(a, d, c2);
    }
  o->SetFaces();
  o->Coo = c;
  o->Rot = rot;
  o->CalculateNormals(-1);
  o->Calculate();
}

// A torus of radii R and r about z at c, turned by rot (degrees): ring faces
// around z, sides faces around the tube, one side lying flat at the bottom
// (and one at the top for an even count); wound outwards.
inline void BooleanFineTorus(CObject3D* o, float R, float r, int ring, int sides, CVector c, CVector rot) {
  const double pi = 3.14159265358979;
  o->Init(ring * sides, 2 * ring * sides);
  auto at = [&](int i, int k) { return (i % ring) * sides + k % sides; };
  for (int i = 0; i < ring; ++i)
    for (int k = 0; k < sides; ++k) {
      const double theta = 2 * pi * i / ring, psi = -pi / 2 + pi / sides + 2 * pi * k / sides;
      const double rho = R + r * cos(psi);
      o->Vertices[at(i, k)].Stok = CVector{float(rho * cos(theta)), float(rho * sin(theta)), float(r * sin(psi))};
    }
  int f = 0;
  for (int i = 0; i < ring; ++i)
    for (int k = 0; k < sides; ++k) {
      const int a = at(i, k), b = at(i + 1, k), c2 = at(i + 1, k + 1), d = at(i, k + 1);
      o->Faces[f++].Init(a, c2, b);
      o->Faces[f++].Init(a, d, c2);
    }
  o->SetFaces();
  o->Coo = c;
  o->Rot = rot;
  o->CalculateNormals(-1);
  o->Calculate();
}

// The operand pairs of the comparison tables, n setting the face counts
// (about 2n^2 faces a sphere):
// 0 two noisy spheres of radius 1 half overlapping; 1 a torus through a
// sphere; 2 a box with 8 x 8 cylinders through it (the second operand, about
// 2n^2 faces together); 3 two spheres overlapping by 1e-3 of their radius;
// finely curved, from BOOLEAN_FINE_PAIRS on, as fine whatever n: 4 two
// spheres of at least 200 rows (under 1 degree from row to row) half
// overlapping; 5 a torus of at least 400 faces around (under 1 degree apart)
// through a sphere as in 4.
enum { BOOLEAN_FINE_PAIRS = 4, BOOLEAN_PAIRS = 6 };
inline const char* BooleanPairName(int which) {
  static const char* names[BOOLEAN_PAIRS] = {"spheres",          "torus_sphere",     "box_cylinders",
                                             "touching_spheres", "fine_spheres",     "fine_torus_sphere"};
  return names[which];
}

inline void BooleanPair(int which, int n, CObject3D* a, CObject3D* b) {
  switch (which) {
    case 0:
      BooleanBumpySphere(a, 1.0f, n, 0.01f, 0.0f, CVector{0, 0, 0});
      BooleanBumpySphere(b, 1.0f, n, 0.01f, 1.3f, CVector{0.9f, 0.31f, 0.17f});
      break;
    case 1: {
      a->Tore(1.0f, 0.35f, n * 3 / 4);
      for (int f = 0; f < a->nFaces; ++f) {  // turned to face out of the tube
        const int t = a->Faces[f].v1;
        a->Faces[f].v1 = a->Faces[f].v2;
        a->Faces[f].v2 = t;
      }
      a->SetFaces();
      a->Rot = CVector{90, 0, 0};
      a->Coo = CVector{0.5f, 0.05f, 0.1f};
      a->CalculateNormals(-1);
      a->Calculate();
      BooleanBumpySphere(b, 0.8f, n, 0.01f, 0.7f, CVector{1.4f, 0.02f, 0.07f});
      break;
    }
    case 2: {
      a->Cube(2.0f, 0.5f, 2.0f);
      a->Coo = CVector{0.013f, 0.011f, 0.017f};
      a->Rot = CVector{0, 7, 0};  // no cylinder meets the faces' diagonals at a corner
      a->CalculateNormals(-1);
      a->Calculate();
      int segments = (2 * n * n) / (64 * 4);
      segments = segments < 6 ? 6 : segments;
      CObject3D c;
      c.Cylindre(1.0f, 0.08f, segments);
      // On a grid of 2^-20: the seam's copies of the first ring points (sin 2pi
      // is not 0 in float) become the points themselves, so that the
      // cylinders are closed exactly.
      auto snap = [](float x) { return roundf(x * 1048576.0f) / 1048576.0f; };
      for (int v = 0; v < c.nVertices; ++v) {
        CVector& p = c.Vertices[v].Stok;
        p = CVector{snap(p.x), snap(p.y), snap(p.z)};
      }
      b->Init(64 * c.nVertices, 64 * c.nFaces);
      for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
          const int k = i * 8 + j;
          for (int v = 0; v < c.nVertices; ++v) {
            const CVector p = c.Vertices[v].Stok;  // along y
            b->Vertices[k * c.nVertices + v].Stok = CVector{p.x + (i - 3.5f) * 0.23f, p.z, p.y + (j - 3.5f) * 0.23f};
            b->Vertices[k * c.nVertices + v].Map = c.Vertices[v].Map;
          }
          for (int f = 0; f < c.nFaces; ++f) {  // swapping y and z turns the winding
            const CFace& s = c.Faces[f];
            b->Faces[k * c.nFaces + f].Init(k * c.nVertices + s.v0, k * c.nVertices + s.v2, k * c.nVertices + s.v1);
          }
        }
      c.Free();
      b->SetFaces();
      b->CalculateNormals(-1);
      b->Calculate();
      break;
    }
    case 3:
      BooleanBumpySphere(a, 1.0f, n, 0.0f, 0.0f, CVector{0, 0, 0});
      BooleanBumpySphere(b, 1.0f, n, 0.0f, 0.0f, CVector{1.999f, 0, 0});
      break;
    default: {
      // About 2n^2 faces a side: rows (or faces around the torus) as many as
      // needed, the other direction what the count leaves.
      const int rows = n > 200 ? n : 200, ring = 2 * n > 400 ? 2 * n : 400;
      const int segments = n * n / rows > 3 ? n * n / rows : 3, sides = n * n / ring > 3 ? n * n / ring : 3;
      if (which == 4) {
        BooleanFineSphere(a, 1.0f, rows, segments, CVector{0, 0, 0}, CVector{0, 0, 0});
        BooleanFineSphere(b, 1.0f, rows, segments, CVector{0.9f, 0.31f, 0.17f}, CVector{20, 35, 10});
      } else {
        BooleanFineTorus(a, 1.0f, 0.35f, ring, sides, CVector{0.5f, 0.05f, 0.1f}, CVector{90, 0, 0});
        BooleanFineSphere(b, 0.8f, rows, segments, CVector{1.4f, 0.02f, 0.07f}, CVector{0, 0, 20});
      }
      break;
    }
  }
}

// The editor's own primitives as its creation commands build them with the
// generator parameters dx = dy = dz = 2 and num = 12 (no bevel), and the
// pairs the boolean commands' test places: A at the origin, B at b. The
// fusion merge takes the pairs whose meshes are fine enough for it.
enum { BOOLEAN_PRIMITIVE_SIZE = 2, BOOLEAN_PRIMITIVE_SEGMENTS = 12 };
enum { PRIMITIVE_SPHERE, PRIMITIVE_CUBE, PRIMITIVE_CYLINDER, PRIMITIVE_ENVIRO };
// The creation command of each: ADD SPHERE, ADD CUBE, ADD CYLINDER, ADD ENVIRO.
inline int BooleanPrimitiveCommand(int p) {
  static const int ids[4] = {40074, 40069, 40070, 15110};
  return ids[p];
}
inline void BooleanPrimitiveShape(int p, CVector at, CObject3D* o) {
  const float d = BOOLEAN_PRIMITIVE_SIZE;
  const int n = BOOLEAN_PRIMITIVE_SEGMENTS;
  switch (p) {
    case PRIMITIVE_SPHERE: o->OpenSphere(d, n); break;
    case PRIMITIVE_CUBE: o->Cube2(d, d, d); break;  // the outward box ADD CUBE makes
    case PRIMITIVE_CYLINDER: o->Cylindre2pair(d, d, 2 * n); break;
    default:
      o->OpenSphere3(d, 32);
      o->InverseOrientation();
      break;
  }
  o->Coo = at;
  o->Calculate();
}
struct BooleanPrimitivePair {
  const char* name;
  int a, b;
  CVector at;  // B's place
  bool fusion;
};
inline std::vector<BooleanPrimitivePair> BooleanPrimitivePairs() {
  return {
      {"sphere_sphere", PRIMITIVE_SPHERE, PRIMITIVE_SPHERE, CVector{1.9f, 0.6f, 0.3f}, true},
      {"sphere_cube", PRIMITIVE_SPHERE, PRIMITIVE_CUBE, CVector{1.3f, 0.7f, 0.4f}, false},
      {"cube_sphere", PRIMITIVE_CUBE, PRIMITIVE_SPHERE, CVector{1.4f, 0.5f, 0.35f}, false},
      {"sphere_cylinder", PRIMITIVE_SPHERE, PRIMITIVE_CYLINDER, CVector{1.5f, 0.4f, 0.3f}, true},
      {"enviro_sphere", PRIMITIVE_ENVIRO, PRIMITIVE_SPHERE, CVector{1.9f, 0.6f, 0.3f}, true},
  };
}

// A side table of tests/fixtures/booleans/: the checksum of its shape and points,
// its face count, and one answer per point ('i' inside, 'o' outside, 'b' in the
// band near the surface that is left out). False when it does not read.
struct SideTable {
  unsigned checksum = 0;
  int faces = 0;
  std::string answers;
};
inline bool ReadSideTable(const char* file, SideTable* t) {
  const std::vector<unsigned char> bytes = ReadFixture(file);
  const std::string text(bytes.begin(), bytes.end());
  size_t count = 0;
  if (sscanf(text.c_str(), "checksum %x faces %d points %zu", &t->checksum, &t->faces, &count) != 3) return false;
  const size_t at = text.find('\n');
  if (at == std::string::npos) return false;
  t->answers = text.substr(at + 1, count);
  return t->answers.size() == count;
}
