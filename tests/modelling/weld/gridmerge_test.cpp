// The grid merge of close vertices: the snap, the border vertices meeting
// their nearest vertex, the selection of spoiled faces, and its small helpers.
#include "modelling/weld/gridmerge.h"

#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>

#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "mesh_helpers.h"

namespace gridmerge_test {

std::vector<short> Selection(const CObject3D& o) {
  std::vector<short> s;
  for (int i = 0; i < o.nFaces; ++i) s.push_back(o.Faces[i].tag2);
  return s;
}

void ExpectAt(const CObject3D& o, int i, const CVector& want) {
  EXPECT_FLOAT_EQ(o.Vertices[i].Stok.x, want.x) << "vertex " << i;
  EXPECT_FLOAT_EQ(o.Vertices[i].Stok.y, want.y) << "vertex " << i;
  EXPECT_FLOAT_EQ(o.Vertices[i].Stok.z, want.z) << "vertex " << i;
}

// The grid step: the mean over face edges of their smallest axis extent.
float Step(const CObject3D& o) {
  double sum = 0;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const CVector &a = o.Vertices[f.v0].Stok, &b = o.Vertices[f.v1].Stok, &c = o.Vertices[f.v2].Stok;
    for (const CVector& e : {b - a, c - b, a - c}) sum += fminf(fabsf(e.x), fminf(fabsf(e.y), fabsf(e.z)));
  }
  return (float)(sum / (3.0 * o.nFaces));
}

TEST(GridMerge, TwoIdenticalFacesSelectTheFirst) {
  // Flat faces (no snap); a closed cube far away keeps its faces unselected.
  Obj o;
  std::vector<CVector> p = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {0, 0, 0}, {2, 0, 0}, {0, 0, 2}};
  std::vector<Tri> t = {{0, 2, 1}, {3, 5, 4}};
  Build(o, p, t);
  MergeClose(&o);
  EXPECT_EQ(Selection(o), (std::vector<short>{1, 0}));
  for (int i = 0; i < 6; ++i) ExpectAt(o, i, p[i]);
  EXPECT_EQ(o.Modified, 1);
}

TEST(GridMerge, LoneTriangleCollapsesAndIsSelected) {
  // Flat, so no snap. Vertex 0 meets vertex 1 (equally near as 2, lower
  // index) at (0.5, 0, 0); vertex 2 then meets vertex 0 at its new place.
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  MergeClose(&o);
  ExpectAt(o, 0, {0.25f, 0, 0.5f});
  ExpectAt(o, 1, {0.5f, 0, 0});
  ExpectAt(o, 2, {0.25f, 0, 0.5f});
  EXPECT_EQ(Selection(o), (std::vector<short>{1}));
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(o.Vertices[i].tag, 1) << "border vertex " << i;
    EXPECT_EQ(o.Vertices[i].flags, -1) << "searched " << i;
  }
}

TEST(GridMerge, TwinSheetsMeetHalfwayAndOneOfEachPairIsSelected) {
  // Two flat quads 0.01 apart along x: every vertex is on the border and
  // meets its twin; the coinciding faces of the first sheet are selected.
  Obj o;
  std::vector<CVector> p;
  for (float dx : {0.0f, 0.01f})
    for (int c = 0; c < 4; ++c) p.push_back({dx + (c & 1), 0, (float)(c >> 1)});
  Build(o, p, {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}, {5, 6, 7}});
  MergeClose(&o);
  for (int c = 0; c < 4; ++c) {
    const CVector m = (p[c] + p[c + 4]) * 0.5f;
    ExpectAt(o, c, m);
    ExpectAt(o, c + 4, m);
  }
  EXPECT_EQ(Selection(o), (std::vector<short>{1, 1, 0, 0}));
}

// A cube of side 2 about centre, turned about the three axes so that no edge
// is parallel to an axis.
void TurnedCube(std::vector<CVector>& p, std::vector<Tri>& t, const CVector& centre) {
  Obj c;
  BuildCubeOutward(c, -1, 1);
  const int first = (int)p.size();
  const float a = 0.3f, b = 0.2f, g = 0.1f;
  for (int i = 0; i < 8; ++i) {
    CVector v = c.Vertices[i].Stok, w;
    w = {v.x, v.y * cosf(a) - v.z * sinf(a), v.y * sinf(a) + v.z * cosf(a)};
    v = {w.x * cosf(b) + w.z * sinf(b), w.y, -w.x * sinf(b) + w.z * cosf(b)};
    w = {v.x * cosf(g) - v.y * sinf(g), v.x * sinf(g) + v.y * cosf(g), v.z};
    p.push_back(w + centre);
  }
  for (int i = 0; i < c.nFaces; ++i) t.push_back({first + c.Faces[i].v0, first + c.Faces[i].v1, first + c.Faces[i].v2});
}

TEST(GridMerge, ClosedMeshesMoveOnlyByTheSnap) {
  // Two closed cubes whose nearest corners are closer than the step on every
  // axis but lie in different grid cells: they stay apart.
  std::vector<CVector> p;
  std::vector<Tri> t;
  TurnedCube(p, t, {10.1f, 5.3f, 2.7f});
  Obj one;
  Build(one, p, t);
  const float h = Step(one);
  ASSERT_GT(h, 0.05f);
  // Corner 0 of the second cube just across the grid lines from corner 7 of
  // the first.
  const CVector c7 = p[7];
  CVector near;
  for (int a = 0; a < 3; ++a) {
    const float v = (&c7.x)[a];
    (&near.x)[a] = (floorf(v / h) + 1.1f) * h;
  }
  CVector shift = near - p[0];
  for (int i = 0; i < 8; ++i) p.push_back(p[i] + shift);
  for (int i = 0; i < 12; ++i) t.push_back({t[i].a + 8, t[i].b + 8, t[i].c + 8});
  Obj o;
  Build(o, p, t);
  for (int a = 0; a < 3; ++a) ASSERT_LT(fabsf((&p[8].x)[a] - (&p[7].x)[a]), h);
  MergeClose(&o);
  for (int i = 0; i < o.nVertices; ++i) {
    CVector want = p[i];
    magnet(&want, h);
    ExpectAt(o, i, want);
    EXPECT_EQ(o.Vertices[i].tag, 0) << "no border vertex";
  }
  EXPECT_GT((o.Vertices[8].Stok - o.Vertices[7].Stok).Norme(), 0.05f);
  EXPECT_EQ(Selection(o), std::vector<short>(24, 0));
}

TEST(GridMerge, NeighboursFollowTheFaceReorder) {
  // 40 closed cubes along x (320 vertices, so both reorders move things): each
  // face's neighbours, renumbered with the faces, hold its edges.
  std::vector<CVector> p;
  std::vector<Tri> t;
  for (int i = 39; i >= 0; --i) TurnedCube(p, t, {3.0f * i, 0.5f, 0.25f});
  Obj o;
  Build(o, p, t);
  MergeClose(&o);
  auto has = [&](int face, int a, int b) {
    const CFace& f = o.Faces[face];
    const int c[3] = {f.v0, f.v1, f.v2};
    int n = 0;
    for (int v : c) n += v == a || v == b;
    return n == 2;
  };
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    ASSERT_GE(f.f01, 0);
    ASSERT_GE(f.f12, 0);
    ASSERT_GE(f.f20, 0);
    EXPECT_TRUE(has(f.f01, f.v0, f.v1)) << "face " << i;
    EXPECT_TRUE(has(f.f12, f.v1, f.v2)) << "face " << i;
    EXPECT_TRUE(has(f.f20, f.v2, f.v0)) << "face " << i;
  }
  EXPECT_EQ(Selection(o), std::vector<short>(o.nFaces, 0));
}

TEST(GridMerge, NoStepNoSnap) {
  // Every edge has an axis extent 0: h = 0 leaves the positions.
  Obj cube;
  BuildCube02(cube);
  std::vector<CVector> before;
  for (int i = 0; i < cube.nVertices; ++i) before.push_back(cube.Vertices[i].Stok);
  MergeClose(&cube);
  for (int i = 0; i < cube.nVertices; ++i) ExpectAt(cube, i, before[i]);
  EXPECT_EQ(Selection(cube), std::vector<short>(12, 0));
  // Without faces as well.
  Obj points;
  Build(points, {{0.3f, 0.7f, 0.1f}, {0.31f, 0.7f, 0.1f}}, {});
  MergeClose(&points);
  ExpectAt(points, 0, {0.3f, 0.7f, 0.1f});
  ExpectAt(points, 1, {0.31f, 0.7f, 0.1f});
  EXPECT_EQ(points.Modified, 1);
}

TEST(GridMerge, BorderVertexWithNothingWithin100Stays) {
  Obj o;
  std::vector<CVector> p = {{0, 0, 0}, {200, 0, 0}, {0, 0, 200}};
  Build(o, p, {{0, 2, 1}});
  MergeClose(&o);
  for (int i = 0; i < 3; ++i) {
    ExpectAt(o, i, p[i]);
    EXPECT_EQ(o.Vertices[i].flags, -1);
  }
  EXPECT_EQ(Selection(o), (std::vector<short>{0}));
}

TEST(GridMerge, RefusesBrokenFaces) {
  MergeClose(nullptr);
  Obj o;
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 2, 1}});
  o.Faces[0].v1 = 3;
  o.Modified = 0;
  MergeClose(&o);
  ExpectAt(o, 0, {0, 0, 0});
  EXPECT_EQ(o.Modified, 0);
}

TEST(GridMerge, Helpers) {
  struct Snap {
    float x, h, want;
  } snaps[] = {{1.25f, 0.5f, 1.0f}, {-1.25f, 0.5f, -1.0f}, {0.49f, 0.5f, 0.0f}, {1.25f, 0.0f, 1.25f}};
  for (const Snap& s : snaps) {
    CVector v{s.x, s.x, s.x};
    magnet(&v, s.h);
    EXPECT_EQ(v.x, s.want) << s.x << " on " << s.h;
    EXPECT_EQ(v.z, s.want);
  }
  magnet(nullptr, 1);

  Obj o;
  // Face 0 as made; face 1 turned over since; face 2 flattened onto a line.
  Build(o, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}}, {{0, 2, 1}, {0, 2, 1}, {0, 3, 1}});
  o.Faces[1].Norm = -o.Faces[1].Norm;
  o.Vertices[3].Stok = {0.5f, 0, 0};
  EXPECT_FALSE(normie(&o, 0));
  EXPECT_TRUE(normie(&o, 1));
  EXPECT_TRUE(normie(&o, 2));
  EXPECT_FALSE(normie(&o, 3));
  EXPECT_FALSE(normie(nullptr, 0));

  o.Vertices[3].Stok = {0, 0.003f, 0};  // squared distance 9e-6 from vertex 0
  EXPECT_TRUE(fv(&o, 0, 3));
  EXPECT_FALSE(fv(&o, 0, 1));
  EXPECT_FALSE(fv(&o, 0, 4));
  EXPECT_FALSE(fv(nullptr, 0, 0));
}

// The merge with plain scans of the windows, after the same reorders.
bool PlainRepeats(CObject3D* o, int l, int p) {
  const CFace &a = o->Faces[l], &b = o->Faces[p];
  const int s[3] = {a.v0, a.v1, a.v2}, t[3] = {b.v0, b.v1, b.v2};
  int count = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) count += fv(o, s[i], t[j]) && fv(o, s[(i + 1) % 3], t[(j + 1) % 3]);
  if (count == 3) return true;
  if (count != 2) return false;
  for (int q : {a.f01, a.f12, a.f20})
    if (q >= 0 && q < o->nFaces && (o->Faces[q].f01 == p || o->Faces[q].f12 == p || o->Faces[q].f20 == p))
      return true;
  return false;
}

void PlainMerge(CObject3D* o) {
  const long long P = o->ReorderY();
  const int nv = o->nVertices, nf = o->nFaces;
  CVertex* V = o->Vertices;
  const float h = Step(*o);
  for (int i = 0; i < nv; ++i) magnet(&V[i].Stok, h);
  o->SetF012Near();
  for (int i = 0; i < nv; ++i) V[i].tag = V[i].tag2 = 0, V[i].flags = 0;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    if (f.f01 < 0) V[f.v0].tag = V[f.v1].tag = 1;
    if (f.f12 < 0) V[f.v1].tag = V[f.v2].tag = 1;
    if (f.f20 < 0) V[f.v2].tag = V[f.v0].tag = 1;
  }
  for (long long k = 0; k < nv; ++k) {
    if (V[k].tag != 1) continue;
    float best = 10000;
    int pick = -1;
    for (long long u = k - 4 * P < 0 ? 0 : k - 4 * P; u < nv && u < k + 4 * P; ++u) {
      const float d2 = (V[k].Stok - V[u].Stok).Norme2();
      if (u != k && d2 < best) best = d2, pick = (int)u;
    }
    V[k].flags = -1;
    if (pick < 0) continue;
    CVector m = (V[k].Stok + V[pick].Stok) * 0.5f;
    magnet(&m, h);
    V[k].Stok = V[pick].Stok = m;
  }
  for (int i = 0; i < nf; ++i) o->Faces[i].tag2 = normie(o, i) ? 2 : 0;
  for (int i = 0; i < nf; ++i) o->Faces[i].tag = i;
  const long long R = o->ReorderYFaces();
  std::vector<int> now(nf);
  for (int i = 0; i < nf; ++i) now[o->Faces[i].tag] = i;
  for (int i = 0; i < nf; ++i) {
    CFace& f = o->Faces[i];
    for (int* n : {&f.f01, &f.f12, &f.f20}) *n = *n >= 0 ? now[*n] : -1;
  }
  for (long long l = 0; l < nf; ++l) {
    if (o->Faces[l].tag2 != 0) continue;
    for (long long p = l - 2 * R < 0 ? 0 : l - 2 * R; p < nf && p < l + 2 * R; ++p)
      if (p != l && o->Faces[p].tag2 == 0 && PlainRepeats(o, (int)l, (int)p)) {
        o->Faces[l].tag2 = 1;
        break;
      }
  }
  for (int i = 0; i < nf; ++i) {
    CFace& f = o->Faces[i];
    if (f.tag2 == 2) f.tag2 = 1;
    if (fv(o, f.v0, f.v1) || fv(o, f.v1, f.v2) || fv(o, f.v2, f.v0)) f.tag2 = 1;
  }
}

TEST(GridMerge, SameAsTheWindowScansOnALargeCrackedMesh) {
  // 40 x 40 quads of their own corners, moved up to 0.02 on every axis, a few
  // quads turned into slivers, and some faces repeated.
  std::vector<CVector> p;
  std::vector<Tri> t;
  srand(11);
  auto jitter = [] { return (rand() % 1000) * 0.00004f - 0.02f; };
  for (int z = 0; z < 40; ++z)
    for (int x = 0; x < 40; ++x) {
      const int a = (int)p.size();
      for (int c = 0; c < 4; ++c) p.push_back({x + (c & 1) + jitter(), jitter(), z + (c >> 1) + jitter()});
      if ((x * 7 + z) % 23 == 0) p[a + 3] = p[a] + CVector{0.001f, 0.0005f, 0.001f};
      t.push_back({a, a + 2, a + 1});
      t.push_back({a + 1, a + 2, a + 3});
      if ((x + 3 * z) % 17 == 0) t.push_back({a + 2, a + 1, a});
      if ((x + 5 * z) % 19 == 0) t.push_back({a + 2, a + 3, a + 1});
    }
  Obj ours, plain;
  Build(ours, p, t);
  Build(plain, p, t);
  MergeClose(&ours);
  PlainMerge(&plain);
  int selected = 0;
  for (int i = 0; i < ours.nVertices; ++i) {
    const CVector &a = ours.Vertices[i].Stok, &b = plain.Vertices[i].Stok;
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << i;
    ASSERT_EQ(ours.Vertices[i].tag, plain.Vertices[i].tag) << "vertex " << i;
  }
  for (int i = 0; i < ours.nFaces; ++i) {
    ASSERT_EQ(ours.Faces[i].tag2, plain.Faces[i].tag2) << "face " << i;
    ASSERT_EQ(ours.Faces[i].v0, plain.Faces[i].v0) << "face " << i;
    selected += ours.Faces[i].tag2;
  }
  EXPECT_GT(selected, 50);
  EXPECT_LT(selected, ours.nFaces / 2);
}

}  // namespace gridmerge_test
