// Welding of coincident vertices (both welders), the two-sided copy, the planar
// split and face neighbours through a welded copy.
#include <gtest/gtest.h>

#include <stdlib.h>  // Required for: free()
#include <math.h>    // Required for: lroundf()
#include <string.h>  // Required for: memcpy(), strcpy()

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh_helpers.h"
#include "nearneighbours_literal.h"

namespace {

// The box [-1, 1]^3 with every side cut into n x n squares of two triangles,
// wound outwards: as a triangle soup (three vertices of its own per face) or
// with shared corners.
void BuildBox(CObject3D& o, int n, bool soup) {
  std::vector<CVector> points;
  std::vector<Tri> tris;
  std::map<std::vector<int>, int> shared;
  auto vertex = [&](const CVector& p) {
    if (soup) {
      points.push_back(p);
      return (int)points.size() - 1;
    }
    const std::vector<int> key = {(int)lroundf(p.x * 1000), (int)lroundf(p.y * 1000), (int)lroundf(p.z * 1000)};
    auto it = shared.find(key);
    if (it != shared.end()) return it->second;
    points.push_back(p);
    return shared[key] = (int)points.size() - 1;
  };
  for (int axis = 0; axis < 3; ++axis) {
    for (int side = -1; side <= 1; side += 2) {
      for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
          auto at = [&](int u, int v) {
            float c[3];
            c[axis] = (float)side;
            c[(axis + 1) % 3] = -1.0f + 2.0f * u / n;
            c[(axis + 2) % 3] = -1.0f + 2.0f * v / n;
            return CVector{c[0], c[1], c[2]};
          };
          const CVector q[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
          CVector w;
          w.cross(q[2] - q[0], q[1] - q[0]);
          const float out = axis == 0 ? w.x : axis == 1 ? w.y : w.z;
          const int order[4] = {0, out * side > 0 ? 1 : 3, 2, out * side > 0 ? 3 : 1};
          const int a = vertex(q[order[0]]), b = vertex(q[order[1]]), c = vertex(q[order[2]]);
          tris.push_back({a, b, c});
          const int a2 = vertex(q[order[0]]), c2 = vertex(q[order[2]]), d = vertex(q[order[3]]);
          tris.push_back({a2, c2, d});
        }
      }
    }
  }
  Build(o, points, tris);
}


// Every edge by index is held by one face in each direction.
void ExpectClosedByIndex(const CObject3D& o) {
  std::map<std::pair<int, int>, int> directed;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    for (int e = 0; e < 3; ++e) ++directed[{c[e], c[(e + 1) % 3]}];
  }
  for (const auto& d : directed) {
    EXPECT_EQ(d.second, 1);
    EXPECT_EQ(directed.count({d.first.second, d.first.first}), 1u) << d.first.first << "-" << d.first.second;
  }
}

// Two triangles over the unit square with separate vertices along the diagonal;
// the second triangle's copies of the diagonal get texture coordinates moved by mapShift.
void BuildTwoTriangles(CObject3D& o, float mapShift) {
  Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 2, 1}, {3, 5, 4}});
  o.Vertices[3].Map.x = o.Vertices[4].Map.x = mapShift;
}

TEST(Welding, TwoTrianglesAlongASplitEdge) {
  struct Case {
    const char* name;
    bool full;
    float mapShift;
    int vertices;
  } cases[] = {
      {"full welder, same mapping", true, 0.0f, 4},
      {"linear welder, same mapping", false, 0.0f, 4},
      {"full welder ignores the mapping", true, 0.5f, 4},
      {"linear welder keeps mapping seams", false, 0.5f, 6},
      {"linear welder below its mapping tolerance", false, 0.02f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    BuildTwoTriangles(o, c.mapShift);
    CObject3D* r = c.full ? o.ConvertLinearFull(SMALLF, 100) : o.ConvertLinear(1.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nVertices, c.vertices);
    ASSERT_EQ(r->nFaces, 2);
    ExpectFacesWellFormed(*r, 0);
    int common = 0;
    const CFace &a = r->Faces[0], &b = r->Faces[1];
    for (int x : {a.v0, a.v1, a.v2})
      for (int y : {b.v0, b.v1, b.v2}) common += x == y;
    EXPECT_EQ(common, c.vertices == 4 ? 2 : 0);
    // The kept faces look the same way as before.
    EXPECT_GT(r->Faces[0].Norm.z, 0.99f);
    EXPECT_GT(r->Faces[1].Norm.z, 0.99f);
    DeleteObject(r);
  }
}

TEST(Welding, DistanceTolerances) {
  // The linear welder's tolerance is a squared distance of tol x 0.00001.
  struct Case {
    const char* name;
    float gap, tol;
    int vertices;
  } cases[] = {
      {"within 0.0032 at tol 1", 0.003f, 1.0f, 4},
      {"beyond 0.0032 at tol 1", 0.004f, 1.0f, 5},
      {"tol 4 doubles the reach", 0.006f, 4.0f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Obj o;
    BuildTwoTriangles(o, 0.0f);
    o.Vertices[4].Stok.x += c.gap;
    CObject3D* r = o.ConvertLinear(c.tol);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nVertices, c.vertices);
    DeleteObject(r);
  }
}

TEST(Welding, CollapsedFace) {
  // Face 1's corners all stand at one place.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 2, 1}, {3, 4, 5}});
  CObject3D* linear = o.ConvertLinear(1.0f);
  ASSERT_NE(linear, nullptr);
  EXPECT_EQ(linear->nVertices, 3);
  ASSERT_EQ(linear->nFaces, 1);
  ExpectFace(linear->Faces[0], 0, 2, 1);
  DeleteObject(linear);

  Obj p;
  Build(p, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {{0, 2, 1}, {3, 4, 5}});
  CObject3D* full = p.ConvertLinearFull(SMALLF, 100);
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->nVertices, 3);
  ASSERT_EQ(full->nFaces, 2);
  ExpectFace(full->Faces[0], 0, 2, 1);
  ExpectFace(full->Faces[1], 1, 1, 1);
  DeleteObject(full);
}

TEST(Welding, FullWelderLimitedToTaggedFaces) {
  // Face 1 is tagged. Its vertex 3 sits on vertex 0 of untagged face 0 and
  // welds to it; vertex 6 of untagged face 2 sits on vertex 1 and stays, and
  // vertex 8 sits on tagged vertex 4 but is no candidate itself.
  Obj o;
  Build(o,
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}, {1, 0, 0}, {1, 1, 1}, {0, 0, 1}},
        {{0, 2, 1}, {3, 5, 4}, {6, 8, 7}});
  o.Faces[1].tag = 7;
  CObject3D* r = o.ConvertLinearFull(SMALLF, -1);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 8);
  ExpectFace(r->Faces[0], 0, 2, 1);
  ExpectFace(r->Faces[1], 0, 4, 3);
  ExpectFace(r->Faces[2], 5, 7, 6);
  EXPECT_EQ(r->Faces[1].tag, 7);
  DeleteObject(r);
}

TEST(Welding, FullWelderCarriesKeysAndAnimString) {
  Obj o;
  BuildTwoTriangles(o, 0.0f);
  o.nKeys = 2;
  for (int k = 0; k < 2; ++k) {
    o.Keys[k] = new CShortVertex[6]();
    for (int i = 0; i < 6; ++i) o.Keys[k][i].Stok = o.Vertices[i].Stok * (float)(k + 2);
  }
  o.AnimString = static_cast<char*>(malloc(8));
  memcpy(o.AnimString, "a\0b", 4);
  strcpy(o.Name, "twins");
  o.Coo.Init(1, 2, 3);
  o.Layer = 5;
  CObject3D* r = o.ConvertLinearFull(SMALLF, 100);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 4);
  ASSERT_EQ(r->nKeys, 2);
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 4; ++j) {
      const CVector want = r->Vertices[j].Stok * (float)(k + 2);
      EXPECT_EQ(r->Keys[k][j].Stok.x, want.x);
      EXPECT_EQ(r->Keys[k][j].Stok.y, want.y);
    }
  EXPECT_EQ(o.AnimString, nullptr);
  ASSERT_NE(r->AnimString, nullptr);
  EXPECT_STREQ(r->AnimString + 2, "b");
  EXPECT_STREQ(r->Name, "twins");
  EXPECT_EQ(r->Coo.z, 3.0f);
  EXPECT_EQ(r->Layer, 5);
  // Every source vertex learns the index of the vertex it became.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Key(r->Vertices[o.Vertices[i].tag2].Stok).x, Key(o.Vertices[i].Stok).x);
  DeleteObject(r);
}

TEST(Welding, LinearWelderKeepsTagsApart) {
  // Coincident vertices of faces with different tags stay separate; the name
  // follows, key frames do not.
  Obj o;
  BuildTwoTriangles(o, 0.0f);
  o.Faces[1].tag = 3;
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[6]();
  strcpy(o.Name, "pair");
  o.Layer = 4;
  CObject3D* r = o.ConvertLinear(1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 6);
  EXPECT_EQ(r->nKeys, 0);
  EXPECT_STREQ(r->Name, "pair");
  EXPECT_EQ(r->Layer, 0);
  EXPECT_EQ(r->Faces[1].tag, 3);
  DeleteObject(r);
}

TEST(Welding, LinearWelderMarksTheSourceWhenEveryFaceCollapses) {
  // One face whose corners stand at one place, on vertices with stale marks.
  Obj o;
  Build(o, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2}});
  for (int i = 0; i < 3; ++i) o.Vertices[i].tag = 7, o.Vertices[i].tag2 = 7;
  CObject3D* r = o.ConvertLinear(1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 1);
  EXPECT_EQ(r->nFaces, 0);
  EXPECT_EQ(r->Faces, nullptr);
  const int tag[3] = {1, 0, 0}, rep[3] = {-1, 0, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    int coef;
    memcpy(&coef, &o.Vertices[i].coef, 4);
    EXPECT_EQ(o.Vertices[i].tag, tag[i]);
    EXPECT_EQ(o.Vertices[i].tag2, 0);
    EXPECT_EQ(coef, rep[i]);
  }
  DeleteObject(r);
}

TEST(Welding, TriangleSoupOfAClosedBox) {
  // One square per side (36 vertices) and four per side (288 vertices, past the
  // size at which ReorderY sorts the source).
  struct Case {
    int n;
    bool full;
    int vertices;
  } cases[] = {{1, true, 8}, {1, false, 8}, {4, true, 98}, {4, false, 98}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "n " << c.n << (c.full ? " full" : " linear"));
    Obj o;
    BuildBox(o, c.n, true);
    ASSERT_NEAR(Volume(o), 8.0, 1e-4);
    CObject3D* r = c.full ? o.ConvertLinearFull(SMALLF, 100) : o.ConvertLinear(1.0f);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->nVertices, c.vertices);
    EXPECT_EQ(r->nFaces, 12 * c.n * c.n);
    ExpectFacesWellFormed(*r, 0);
    ExpectClosedByIndex(*r);
    EXPECT_NEAR(Volume(*r), 8.0, 1e-4);
    // The source was reordered, not changed in shape.
    EXPECT_NEAR(Volume(o), 8.0, 1e-4);
    if (o.nVertices >= 256) {
      for (int i = 1; i < o.nVertices; ++i) ASSERT_LE(o.Vertices[i - 1].Stok.x, o.Vertices[i].Stok.x + 0.01f);
    }
    DeleteObject(r);
  }
}

TEST(Welding, JitteredSoupWeldsWithinTolerance) {
  Obj o;
  BuildBox(o, 4, true);
  unsigned s = 12345;
  for (int i = 0; i < o.nVertices; ++i) {
    s = s * 1664525u + 1013904223u;
    o.Vertices[i].Stok.x += ((float)(s >> 8) / 16777216.0f - 0.5f) * 0.001f;
  }
  CObject3D* r = o.ConvertLinear(1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 98);
  ExpectClosedByIndex(*r);
  DeleteObject(r);
}

TEST(Welding, RefusedInput) {
  Obj empty;
  empty.Init(3, 0);
  EXPECT_EQ(empty.ConvertLinearFull(SMALLF, 100), nullptr);
  CObject3D* r = empty.ConvertLinear(1.0f);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nFaces, 0);
  DeleteObject(r);

  // A corner outside the vertex array: every rebuild refuses.
  for (int bad : {-1, 3, 1 << 30}) {
    Obj o;
    Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 2, 1}});
    o.Faces[0].v1 = bad;
    EXPECT_EQ(o.ConvertLinearFull(SMALLF, 100), nullptr);
    EXPECT_EQ(o.ConvertLinear(1.0f), nullptr);
    EXPECT_EQ(o.Dedouble2(), nullptr);
    EXPECT_EQ(o.PlanarOptimize(), nullptr);
    o.SetF012Near();  // no crash; the faces keep their corners
    EXPECT_EQ(o.Faces[0].v1, bad);
  }
}

TEST(Doubling, SingleTriangle) {
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  o.Faces[0].nT = 9;
  strcpy(o.Name, "leaf");
  o.nKeys = 1;
  o.Keys[0] = new CShortVertex[3]();
  CObject3D* r = o.Dedouble2();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->nVertices, 6);
  ASSERT_EQ(r->nFaces, 2);
  ExpectFace(r->Faces[0], 0, 1, 2);
  ExpectFace(r->Faces[1], 3, 5, 4);
  ExpectFacesWellFormed(*r, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r->Vertices[i + 3].Stok.x, r->Vertices[i].Stok.x);
  EXPECT_NEAR(r->Faces[0].Norm.dot(r->Faces[1].Norm), -1.0f, 1e-5f);
  EXPECT_NEAR(r->Faces[0].Norm.dot(WindingNormal(*r, r->Faces[0])), 1.0f, 1e-5f);
  EXPECT_EQ(r->Faces[1].nT, 9);
  EXPECT_STREQ(r->Name, "leaf");
  EXPECT_EQ(r->nKeys, 0);
  DeleteObject(r);

  CObject3D byValue = o.Dedouble();
  EXPECT_EQ(byValue.nVertices, 6);
  EXPECT_EQ(byValue.nFaces, 2);
  byValue.Free();
}

TEST(PlanarSplit, BoxOfSharedCorners) {
  Obj o;
  BuildBox(o, 1, false);
  ASSERT_EQ(o.nVertices, 8);
  strcpy(o.Name, "box");
  o.Layer = 3;
  CObject3D* r = o.PlanarOptimize();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 24);
  ASSERT_EQ(r->nFaces, 12);
  EXPECT_STREQ(r->Name, "");
  EXPECT_EQ(r->Layer, 3);
  // Regions 1..6 in order, two faces each, four vertices of their own each.
  std::map<int, std::vector<int>> used;
  for (int i = 0; i < 12; ++i) {
    const CFace& f = r->Faces[i];
    EXPECT_EQ(f.tag, i / 2 + 1);
    for (int v : {f.v0, f.v1, f.v2}) used[f.tag].push_back(v);
    // Same orientation as the side it came from, and a flat-shaded vertex normal.
    EXPECT_NEAR(f.Norm.dot(WindingNormal(*r, f)), 1.0f, 1e-5f);
    EXPECT_NEAR(r->Vertices[f.v0].Norm.dot(f.Norm), 1.0f, 1e-5f);
  }
  std::vector<int> owner(24, 0);
  for (auto& u : used) {
    std::sort(u.second.begin(), u.second.end());
    u.second.erase(std::unique(u.second.begin(), u.second.end()), u.second.end());
    EXPECT_EQ(u.second.size(), 4u);
    for (int v : u.second) ++owner[v];
  }
  for (int v = 0; v < 24; ++v) EXPECT_EQ(owner[v], 1) << v;
  ExpectClosedByPosition(*r);
  EXPECT_NEAR(Volume(*r), 8.0, 1e-4);
  DeleteObject(r);
}

TEST(PlanarSplit, CurvedStripKeepsSharedInnerVertices) {
  // Two coplanar triangles and a third folded up: regions {0, 1} and {2}.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 1}}, {{0, 2, 1}, {0, 3, 2}, {1, 2, 4}});
  CObject3D* r = o.PlanarOptimize();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->nVertices, 4 + 3);
  EXPECT_EQ(r->Faces[0].tag, 1);
  EXPECT_EQ(r->Faces[1].tag, 1);
  EXPECT_EQ(r->Faces[2].tag, 2);
  DeleteObject(r);
}

TEST(NearNeighbours, SplitCornersOfABox) {
  for (bool inverse : {false, true}) {
    SCOPED_TRACE(inverse ? "SetF012NearInv" : "SetF012Near");
    Obj box;
    BuildBox(box, 1, false);
    CObject3D* split = box.PlanarOptimize();
    ASSERT_NE(split, nullptr);
    for (int i = 0; i < split->nFaces; ++i) split->Faces[i].nL = 50, split->Faces[i].f01 = -7;
    if (inverse)
      split->SetF012NearInv();
    else
      split->SetF012Near();
    EXPECT_EQ(split->F012, 1);
    EXPECT_EQ(split->Modified, 1);
    for (int i = 0; i < split->nFaces; ++i) {
      const CFace& f = split->Faces[i];
      EXPECT_EQ(f.nL, i);
      EXPECT_EQ(f.tag, 0);
      const int c[3] = {f.v0, f.v1, f.v2};
      const int n[3] = {f.f01, f.f12, f.f20};
      int across = 0;
      for (int e = 0; e < 3; ++e) {
        ASSERT_GE(n[e], 0);
        ASSERT_LT(n[e], split->nFaces);
        ASSERT_NE(n[e], i);
        const CFace& g = split->Faces[n[e]];
        const PosKey a = Key(split->Vertices[c[e]].Stok), b = Key(split->Vertices[c[(e + 1) % 3]].Stok);
        int hits = 0;
        for (int v : {g.v0, g.v1, g.v2}) {
          const PosKey p = Key(split->Vertices[v].Stok);
          hits += (!(p < a) && !(a < p)) || (!(p < b) && !(b < p));
        }
        EXPECT_EQ(hits, 2);
        across += g.Norm.dot(f.Norm) < 0.5f;
      }
      EXPECT_EQ(across, 2) << "each triangle of a box side meets two other sides";
    }
    DeleteObject(split);
  }
}

}  // namespace

// Seeded sheets of split, jittered and shuffled corners with duplicate,
// collapsed and stray faces: the neighbours match the whole-copy form slot for
// slot, in both forms.
TEST(NearNeighbours, SameLinksAsTheWholeWeldedCopy) {
  unsigned x = 12345;
  auto next = [&x](int n) {
    x = x * 1103515245u + 12345u;
    return (int)((x >> 8) % (unsigned)n);
  };
  for (int round = 0; round < 24; ++round) {
    SCOPED_TRACE(round);
    const int side = 4 + next(28);
    std::vector<CVector> points;
    std::vector<CVector2> maps;
    std::vector<Tri> tris;
    // Each lattice corner comes once per face corner in a soup, else once,
    // and may gain copies: exact, within the weld distance, just beyond it,
    // or with a mapping too far to weld or near enough.
    const bool soup = next(2) == 0;
    std::vector<std::vector<int>> copies((side + 1) * (side + 1));
    auto corner = [&](int i, int j) {
      std::vector<int>& c = copies[i * (side + 1) + j];
      if (!soup && !c.empty() && next(4) != 0) return c[next((int)c.size())];
      CVector p{0.1f * i, 0.05f * (float)next(3), 0.1f * j};
      CVector2 m{0.01f * i, 0.01f * j};
      switch (next(6)) {
        case 1: p.x += 3e-6f; break;
        case 2: p.z += 2e-5f; break;
        case 3: m.x += 150.0f; break;
        case 4: m.y += 5.0f; break;  // still welds
        default: break;
      }
      points.push_back(p);
      maps.push_back(m);
      c.push_back((int)points.size() - 1);
      return c.back();
    };
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) {
        const int a = corner(i, j), b = corner(i + 1, j), c = corner(i, j + 1), d = corner(i + 1, j + 1);
        tris.push_back({a, b, c});
        tris.push_back({b, d, c});
        if (next(10) == 0) tris.push_back({a, b, c});  // a second face on the same edges
        if (next(15) == 0) tris.push_back({a, a, d});  // collapsed
        if (next(15) == 0) tris.push_back({d, c, b});  // the other winding
      }
    const int nv = (int)points.size();
    for (int k = 0; k < side; ++k) tris.push_back({next(nv), next(nv), next(nv)});
    // Shuffled vertex order.
    std::vector<int> order(nv);
    for (int i = 0; i < nv; ++i) order[i] = i;
    for (int i = nv - 1; i > 0; --i) std::swap(order[i], order[next(i + 1)]);
    Obj a, b;
    for (Obj* o : {&a, &b}) {
      o->Init(nv, (int)tris.size());
      for (int i = 0; i < nv; ++i) {
        o->Vertices[order[i]].Stok = points[i];
        o->Vertices[order[i]].Map = maps[i];
      }
      for (size_t i = 0; i < tris.size(); ++i) {
        CFace& f = o->Faces[i];
        f.Init(order[tris[i].a], order[tris[i].b], order[tris[i].c]);
        f.tag = (int)(i % 3), f.nL = 7, f.f01 = f.f12 = f.f20 = -5;
      }
      o->SetFaces();
    }
    for (bool inverse : {false, true}) {
      if (inverse)
        a.SetF012NearInv();
      else
        a.SetF012Near();
      LiteralNearNeighbours(&b, inverse);
      EXPECT_EQ(a.F012, b.F012);
      EXPECT_EQ(a.Modified, b.Modified);
      int linked = 0;
      for (int i = 0; i < a.nFaces; ++i) {
        const CFace &f = a.Faces[i], &g = b.Faces[i];
        ASSERT_EQ(f.f01, g.f01) << "face " << i;
        ASSERT_EQ(f.f12, g.f12) << "face " << i;
        ASSERT_EQ(f.f20, g.f20) << "face " << i;
        ASSERT_EQ(f.tag, g.tag);
        ASSERT_EQ(f.nL, g.nL);
        linked += (f.f01 >= 0) + (f.f12 >= 0) + (f.f20 >= 0);
      }
      EXPECT_GT(linked, a.nFaces) << "the sheet is linked";
    }
  }
}
