// Trees for the world tests: the vegetation dialog's default parameters, the
// pieces of a generated level mesh (tubes by their ring centres, leaf card
// pairs by their centres) and the transcription's pieces.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "default_tree.h"
#include "fixture.h"
#include "mesh/object/object3d.h"
#include "world/vegetal.h"


struct TreePiece {
  int level;
  std::string kind;  // "wood" (base P, tip E) or "leaf" (centre M)
  CVector a, b;
};

inline CVector Mean(const CObject3D* o, int first, int n) {
  CVector s = {0, 0, 0};
  for (int i = first; i < first + n; ++i) s = s + o->Vertices[i].Stok;
  return s * (1.0f / (float)n);
}

// The pieces of level l's mesh: tubes of `sides` sides (ring 0 the tip, the
// last ring the base; horn = four rings) or leaf pairs of 8 vertices.
inline std::vector<TreePiece> MeshPieces(const CObject3D* o, int l, const char* kind, int sides, bool horn) {
  std::vector<TreePiece> out;
  if (!o) return out;
  const int ring = sides + 1;
  const int size = std::string(kind) == "leaf" ? 8 : (horn ? 4 : 2) * ring;
  for (int first = 0; first + size <= o->nVertices; first += size) {
    TreePiece p{l, kind, {0, 0, 0}, {0, 0, 0}};
    if (p.kind == "leaf") {
      p.a = Mean(o, first, 8);
    } else {
      p.b = Mean(o, first, sides);
      p.a = Mean(o, first + size - ring, sides);
    }
    out.push_back(p);
  }
  return out;
}

// The transcription's pieces of one seed, level by level in order.
inline std::vector<TreePiece> FixturePieces(int seed, int level) {
  const std::vector<unsigned char> bytes = ReadFixture("world/trees_tube.txt");
  std::istringstream in(std::string(bytes.begin(), bytes.end()));
  std::vector<TreePiece> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    int s, l;
    TreePiece p{};
    w >> s >> l >> p.kind >> p.a.x >> p.a.y >> p.a.z;
    if (p.kind == "wood") w >> p.b.x >> p.b.y >> p.b.z;
    p.level = l;
    if (s == seed && l == level) out.push_back(p);
  }
  return out;
}

inline void ExpectNear(const CVector& a, const CVector& b, float tol, const std::string& what) {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

inline CVector Direction(const TreePiece& p) {
  CVector d = p.b - p.a;
  d.Normalise();
  return d;
}
