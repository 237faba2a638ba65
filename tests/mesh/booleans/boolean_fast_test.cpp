// The booleans against their steps as written (boolean_literal.h): the same
// pieces when only the inside answers change, the same volumes, areas, closed
// surfaces and inside points with the box-tree collision pass; the known
// answers on cubes; two calls at once; CGAL's volumes before and after the
// step that follows a boolean, and of the builder script's cuts.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "boolean_inputs.h"
#include "boolean_literal.h"
#include "closed_soup.h"
#include "fixture.h"
#include "mesh/booleans/boolean.h"
#include "mesh/booleans/boxtree.h"
#include "mesh/booleans/seam.h"
#include "mesh/booleans/workers.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "thread_count.h"

namespace {

// Faces' corners set, normals and world positions.
void Finish(CObject3D* o) {
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Calculate();
}

// World triangles of several objects, three points a face, with their area
// and an object of them.
struct Soup : ClosedSoup {
  double Area() const {
    double s = 0;
    for (size_t i = 0; i < p.size(); i += 3) {
      CVector n;
      n.cross(p[i + 1] - p[i], p[i + 2] - p[i]);
      s += 0.5 * n.Norme();
    }
    return s;
  }
  // An object of the triangles, for the inside test.
  CObject3D* Object() const {
    CObject3D* o = new CObject3D;
    o->Init(int(p.size()), Faces());
    for (size_t i = 0; i < p.size(); ++i) o->Vertices[i].Stok = p[i];
    for (int f = 0; f < Faces(); ++f) o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
    Finish(o);
    return o;
  }
};

float SegmentDistance(const CVector& p, const CVector& a, const CVector& b, float* t) {
  const CVector ab = b - a;
  const float l2 = ab.Norme2();
  *t = l2 > 0 ? (p - a).dot(ab) / l2 : 0;
  const float c = *t < 0 ? 0 : *t > 1 ? 1 : *t;
  return (p - (a + ab * c)).Norme();
}

// Closed as the comparison tables define it (closed_soup.h): the number of
// edges failing that.
int OpenEdges(const Soup& s, float weld) { return OpenSoupEdges(s.p, weld); }

float TriangleDistance(const CVector& p, const CVector& a, const CVector& b, const CVector& c) {
  CVector n;
  n.cross(b - a, c - a);
  const float len = n.Norme();
  if (len > 0) {
    n = n * (1.0f / len);
    const float d = (p - a).dot(n);
    const CVector q = p - n * d;
    CVector e[3] = {b - a, c - b, a - c};
    const CVector v[3] = {a, b, c};
    bool in = true;
    for (int k = 0; k < 3; ++k) {
      CVector x;
      x.cross(e[k], q - v[k]);
      in = in && x.dot(n) >= 0;
    }
    if (in) return fabsf(d);
  }
  float t;
  return std::min(SegmentDistance(p, a, b, &t), std::min(SegmentDistance(p, b, c, &t), SegmentDistance(p, c, a, &t)));
}

float SurfaceDistance(const Soup& s, const CVector& p) {
  float best = 1e30f;
  for (size_t i = 0; i < s.p.size(); i += 3) best = std::min(best, TriangleDistance(p, s.p[i], s.p[i + 1], s.p[i + 2]));
  return best;
}

// Seeded points of the operands' box on which two surfaces disagree about the
// inside, farther than 1e-4 x the diagonal from both.
int InsideDisagreements(const Soup& x, const Soup& y, CVector lo, CVector hi) {
  const float near = 1e-4f * (hi - lo).Norme();
  CObject3D* ox = x.Object();
  CObject3D* oy = y.Object();
  CInsideTest ix, iy;
  ix.Build(ox, 1);
  iy.Build(oy, 1);
  int bad = 0;
  for (const CVector& p : BooleanPoints(77, 10000, lo, hi))
    if (ix.Inside(p, 0) != iy.Inside(p, 0) && SurfaceDistance(x, p) > near && SurfaceDistance(y, p) > near) bad++;
  DeleteObject(ox);
  DeleteObject(oy);
  return bad;
}

// Bytes of a result: vertices and faces as they matter.
std::vector<unsigned char> Bytes(CObject3D* o) {
  std::vector<unsigned char> out;
  if (!o) return out;
  auto put = [&](const void* d, size_t n) { out.insert(out.end(), (const unsigned char*)d, (const unsigned char*)d + n); };
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    put(&v.Stok, sizeof v.Stok);
    put(&v.Map, sizeof v.Map);
    put(&v.Diffuse, sizeof v.Diffuse);
    put(&v.Map2, sizeof v.Map2);
  }
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    const int w[4] = {f.v0, f.v1, f.v2, f.nL};
    put(w, sizeof w);
    put(&f.Norm, sizeof f.Norm);
  }
  return out;
}

// The steps as written (Boolean's copies, the second tree), both sides from
// one run: *in the pieces mode 1 keeps, *out those mode 2 keeps. Counts the
// pieces and untouched faces whose inside answer the inside test gives
// otherwise, and the farthest of their centres from B's surface.
struct Differences {
  int pieces = 0, untouched = 0;
  float farthest = 0;
  double area = 0;  // of the pieces classified otherwise
};
void Literal(CObject3D* a, CObject3D* b, float bias, CObject3D** in, CObject3D** out, Differences* diff) {
  *in = *out = nullptr;
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D *A, *B;
  if (!literal::Prepare(&bsp, a, b, 1, true, &A, &B)) return;
  literal::Cut(&bsp, bias);
  CObject3D* r1 = literal::NewResult(&bsp, A);
  CObject3D* r2 = literal::NewResult(&bsp, A);
  literal::RebuildFull(&bsp, B, 1);
  int e1 = 0, e2 = 0;
  literal::Sort(&bsp, A, 1, bias, r1, &e1, r2, &e2);
  CInsideTest inside;
  inside.Build(B, 1);
  Soup surface;
  surface.Add(B);
  auto check = [&](CObject3D* r, int v0, int v1, int v2, int* count) {
    literal::WriteFace(r, 0, v0, v1, v2, 0, 0, 0, 0);
    const CVector c = (r->Vertices[v0].Calc + r->Vertices[v1].Calc + r->Vertices[v2].Calc) * (1.0f / 3.0f);
    if (bsp.FaceInside(bsp.Root, &r->Faces[0], bias) == inside.Inside(c, bias)) return;
    (*count)++;
    diff->farthest = std::max(diff->farthest, SurfaceDistance(surface, c));
    CVector n;
    n.cross(r->Vertices[v1].Calc - r->Vertices[v0].Calc, r->Vertices[v2].Calc - r->Vertices[v0].Calc);
    diff->area += 0.5 * n.Norme();
  };
  CObject3D* scratch = literal::NewResult(&bsp, A);
  for (int i = 0; i < bsp.nFaces; ++i) check(scratch, bsp.Faces[i].v0, bsp.Faces[i].v1, bsp.Faces[i].v2, &diff->pieces);
  DeleteObject(scratch);
  scratch = A->Duplicate2();
  for (int i = 0; i < A->nFaces; ++i)
    if (A->Faces[i].tag == -1) check(scratch, A->Faces[i].v0, A->Faces[i].v1, A->Faces[i].v2, &diff->untouched);
  DeleteObject(scratch);
  bsp.Free();
  bsp.FreeWorking();
  *in = e1 ? literal::Finish(r1, e1, A) : (DeleteObject(r1), nullptr);
  *out = e2 ? literal::Finish(r2, e2, A) : (DeleteObject(r2), nullptr);
  DeleteObject(A);
  DeleteObject(B);
}

CObject3D* CubeAt(CVector at, float size) {
  CObject3D* o = new CObject3D;
  o->Cube(size, size, size);
  o->Coo = at;
  o->Calculate();
  return o;
}

double Area(CObject3D* o) {
  Soup s;
  s.Add(o);
  return s.Area();
}

TEST(Boolean, CubeKnownAnswers) {
  CObject3D* a = CubeAt({1, 1, 1}, 2);  // [0,2]^3
  CObject3D* b = CubeAt({2, 2, 2}, 2);  // [1,3]^3
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* aOut = Boolean(&bsp, a, b, 2, 1, -1);
  CObject3D* bOut = Boolean(&bsp, b, a, 2, 1, 1);
  CObject3D* aIn = Boolean(&bsp, a, b, 1, 1, -1);
  CObject3D* bIn = Boolean(&bsp, b, a, 1, 1, 1);
  ASSERT_TRUE(aOut && bOut && aIn && bIn);
  CObject3D* bInTurned = bIn->Inverse2();
  struct Case {
    CObject3D *x, *y;
    double volume;
  } compositions[] = {{aOut, bOut, 15}, {aIn, bIn, 1}, {aOut, bInTurned, 7}};
  for (const Case& c : compositions) {
    Soup s;
    s.Add(c.x);
    s.Add(c.y);
    EXPECT_NEAR(s.Volume(), c.volume, 1e-4);
    EXPECT_EQ(OpenEdges(s, SMALLF), 0) << c.volume;
  }
  EXPECT_NEAR(Area(aIn), 3.0, 1e-4);
  EXPECT_NEAR(Area(aIn) + Area(aOut), 24.0, 1e-3);
  EXPECT_EQ(bsp.Root, nullptr);
  EXPECT_EQ(bsp.Faces, nullptr);
  EXPECT_EQ(bsp.Plans.Count(), 0);
  // Only the second cube's three faces crossing the first meet it: the far
  // parallel ones are left out by the box test.
  EXPECT_EQ(NumberOfPlanes(&bsp, a, b, 1, 1, 1), 3);
  for (CObject3D* o : {aOut, bOut, aIn, bIn, bInTurned}) DeleteObject(o);

  // Faces that never meet: null, even when one cube holds the other.
  CObject3D* inner = CubeAt({1, 1, 1}, 0.5f);
  inner->Rot = CVector{20, 35, 10};
  EXPECT_EQ(Boolean(&bsp, inner, a, 1, 1, 1), nullptr);
  EXPECT_EQ(NumberOfPlanes(&bsp, inner, a, 1, 1, 1), 0);
  CObject3D *kept = inner, *other = inner;
  Boolean2Parts(&bsp, inner, a, 1, 1, 1, &kept, &other);
  EXPECT_TRUE(kept == nullptr && other == nullptr);

  // A ghost cuts in place of the operand's own faces.
  CObject3D* far = CubeAt({20, 20, 20}, 2);
  far->child1 = CubeAt({2, 2, 2}, 2);
  CObject3D* cut = Boolean(&bsp, a, far, 1, 1, -1);
  ASSERT_NE(cut, nullptr);
  EXPECT_NEAR(Area(cut), 3.0, 1e-4);
  DeleteObject(cut);
  DeleteObject(far->child1);
  far->child1 = nullptr;

  // Faces of a lying in planes of b ([1,3] x [0,2] x [0,2]): behind them with
  // bias +1 (the four half faces and the face x = 2 inside), in front with -1.
  CObject3D* slab = new CObject3D;
  slab->Cube(2, 2, 2);
  slab->Coo = CVector{2, 1, 1};
  struct Tie {
    float bias;
    double area;
  } ties[] = {{1, 12}, {-1, 4}};
  for (const Tie& t : ties) {
    CObject3D* r = Boolean(&bsp, a, slab, 1, 1, t.bias);
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(Area(r), t.area, 1e-4) << t.bias;
    CObject3D* l = literal::Boolean(&bsp, a, slab, 1, 1, t.bias);
    EXPECT_NEAR(Area(l), t.area, 1e-4) << t.bias;
    DeleteObject(r);
    DeleteObject(l);
  }

  // Two parts: nothing on the kept side gives two nulls; everything on it, an
  // other part without faces. The small cube crosses a's face x = 2.
  CObject3D* small = CubeAt({2, 1, 1}, 0.5f);
  Boolean2Parts(&bsp, small, a, 3, 1, 1, &kept, &other);  // kept: not inside
  ASSERT_TRUE(kept && other);
  EXPECT_NEAR(Area(kept) + Area(other), 1.5, 1e-4);
  DeleteObject(kept);
  DeleteObject(other);
  CObject3D* touching = CubeAt({2.25f, 1, 1}, 0.5f);  // on a's face x = 2, outside
  Boolean2Parts(&bsp, touching, a, 1, 1, -1, &kept, &other);
  EXPECT_TRUE(kept == nullptr && other == nullptr);
  Boolean2Parts(&bsp, touching, a, 2, 1, -1, &kept, &other);
  ASSERT_TRUE(kept && other);
  EXPECT_EQ(other->nFaces, 0);
  EXPECT_NEAR(Area(kept), 1.5, 1e-4);
  DeleteObject(kept);
  DeleteObject(other);

  // tagBoolean: a face with a corner inside keeps tag 0, one without gets -1.
  EXPECT_TRUE(tagBoolean(&bsp, small, a, 1));
  int zero = 0, minus = 0;
  for (int i = 0; i < small->nFaces; ++i) (small->Faces[i].tag == 0 ? zero : minus)++;
  EXPECT_EQ(zero, 10);  // all but the two triangles of the face x = 2.25
  EXPECT_EQ(minus, 2);
  EXPECT_EQ(bsp.Root, nullptr);
  for (CObject3D* o : {a, b, inner, far, slab, small, touching}) DeleteObject(o);
}

// The box-tree collision pass tags what the all-pairs pass tags, on loose
// triangles (slivers among them) and triangles whose edges cross the others'
// planes within 1e-6 of their corners, with no (anti)parallel pair.
// A point within the band of a face: a piece lying on the face (normal
// parallel within SMALLF2) takes its side by the bias; a piece crossing it at
// an angle (a sliver beside a seam) takes the side it is on.
TEST(Boolean, BandRuleOnlyForPiecesLyingOnTheFace) {
  CObject3D* cube = CubeAt({1, 1, 1}, 2);  // [0,2]^3
  CInsideTest inside;
  inside.Build(cube, 1);
  const float h = 0.5f * SMALLF;
  const CVector in{1, 1, 2 - h}, out{1, 1, 2 + h};
  const float rad = 3.14159265f / 180;
  struct Case {
    float degrees;  // tilt of the piece's normal from the face's
    bool lying;
  } cases[] = {{0, true}, {1, true}, {180, true}, {5, false}, {45, false}, {90, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const CVector n{sinf(c.degrees * rad), 0, cosf(c.degrees * rad)};
    EXPECT_EQ(inside.Inside(in, -1, n), !c.lying);
    EXPECT_EQ(inside.Inside(out, 1, n), c.lying);
    EXPECT_TRUE(inside.Inside(in, 1, n));
    EXPECT_FALSE(inside.Inside(out, -1, n));
  }
  // Without a normal the band's rule holds for every point in it.
  EXPECT_FALSE(inside.Inside(in, -1));
  EXPECT_TRUE(inside.Inside(out, 1));
  DeleteObject(cube);
}

TEST(Boolean, CollisionPassMatchesAllPairs) {
  Rng rng{4243};
  auto unit = [&]() { return float(rng.Below(1u << 20)) / float(1u << 20); };
  auto make = [&](CObject3D* o, const CObject3D* near) {
    o->Init(900, 300);
    for (int f = 0; f < 300; ++f) {
      CVector p[3];
      const CVector c{unit(), unit(), unit()};
      for (int k = 0; k < 3; ++k) p[k] = c + CVector{unit() - 0.5f, unit() - 0.5f, unit() - 0.5f} * 0.3f;
      if (f % 3 == 1) {  // a sliver: the third corner almost on the first edge
        const float h = powf(10.0f, -3.0f - 3.0f * unit());
        p[2] = (p[0] + p[1]) * 0.5f + CVector{unit(), unit(), unit()} * h;
      }
      if (!near && f % 5 == 0)  // flat boxes: horizontal faces
        for (int k = 0; k < 3; ++k) p[k].z = c.z;
      if (near && f % 15 == 0) {  // a corner just above a horizontal face: met SMALLF past the edge's end
        const CVector m = (near->Vertices[3 * f].Stok + near->Vertices[3 * f + 1].Stok + near->Vertices[3 * f + 2].Stok) *
                          (1.0f / 3.0f);
        p[0] = m + CVector{0, 0, 0.4e-6f * (0.5f + unit())};
        p[1] = m + CVector{unit() - 0.5f, unit() - 0.5f, 0.1f + unit()} * 0.2f;
        p[2] = m + CVector{unit() - 0.5f, unit() - 0.5f, 0.1f + unit()} * 0.2f;
      }
      if (near && f % 3 == 2) {  // an edge through a corner of the other's face, just missing it
        const CVector q = near->Vertices[3 * f + int(rng.Below(3))].Stok;
        const CVector d{unit() - 0.5f, unit() - 0.5f, unit() - 0.5f};
        const float miss = 1e-6f * (unit() - 0.5f);
        p[0] = q - d * 0.2f + CVector{miss, -miss, miss};
        p[1] = q + d * 0.2f + CVector{miss, miss, -miss};
      }
      for (int k = 0; k < 3; ++k) o->Vertices[3 * f + k].Stok = p[k];
      o->Faces[f].Init(3 * f, 3 * f + 1, 3 * f + 2);
    }
    Finish(o);
  };
  CObject3D a, b;
  make(&a, nullptr);
  make(&b, &a);
  std::vector<int> tagA(a.nFaces, -1), tagB(b.nFaces, -1);
  int parallel = 0;
  for (int i = 0; i < a.nFaces; ++i)
    for (int k = 0; k < b.nFaces; ++k) {
      parallel += fabsf(a.Faces[i].NormCalc.dot(b.Faces[k].NormCalc)) > 1 - SMALLF;
      if (CalcFacesCollision(&a.Faces[i], &b.Faces[k]) || CalcFacesCollision(&b.Faces[k], &a.Faces[i]))
        tagA[i] = tagB[k] = 0;
    }
  ASSERT_EQ(parallel, 0);
  EXPECT_TRUE(BooleanCollide(&a, &b));
  int met = 0;
  for (int i = 0; i < a.nFaces; ++i) {
    EXPECT_EQ(a.Faces[i].tag, tagA[i]) << i;
    met += tagA[i] == 0;
  }
  for (int k = 0; k < b.nFaces; ++k) EXPECT_EQ(b.Faces[k].tag, tagB[k]) << k;
  EXPECT_GT(met, 100);
  a.Free();
  b.Free();
}

// The comparison with the steps as written, on the small operand pairs: the
// inside test alone keeps the same pieces face for face; with the box-tree
// collision pass the compositions keep their volume, area, closedness and
// inside points. The finely curved pairs are never small.
TEST(Boolean, AgreesWithTheStepsAsWritten) {
  for (int which = 0; which < BOOLEAN_FINE_PAIRS; ++which) {
    SCOPED_TRACE(BooleanPairName(which));
    CObject3D a, b;
    BooleanPair(which, 16, &a, &b);
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    // The editor's halves: (a, b, bias -1) and (b, a, bias +1), each with its
    // outside (mode 2) and inside (mode 1) pieces.
    CObject3D *fast[2][2], *steps[2][2];
    double misplaced = 0;  // area of the pieces the second tree places otherwise
    for (int half = 0; half < 2; ++half) {
      CObject3D* x = half ? &b : &a;
      CObject3D* y = half ? &a : &b;
      const float bias = half ? 1.0f : -1.0f;
      Differences diff;
      Literal(x, y, bias, &steps[half][0], &steps[half][1], &diff);
      // The second tree misplaces some pieces lying within its splits'
      // snapping of the surface; the inside test answers by the surface.
      EXPECT_EQ(diff.untouched, 0);
      EXPECT_LE(diff.farthest, 5e-3f);
      misplaced += diff.area;
      printf("%s half %d: %d pieces classified otherwise, farthest %g\n", BooleanPairName(which), half, diff.pieces,
             diff.farthest);
      for (int mode = 1; mode <= 2; ++mode) fast[half][mode - 1] = Boolean(&bsp, x, y, mode, 1, bias);
    }
    Soup operands;
    operands.Add(&a);
    operands.Add(&b);
    CVector lo = operands.p[0], hi = operands.p[0];
    for (const CVector& p : operands.p)
      for (int c = 0; c < 3; ++c) {
        (&lo.x)[c] = std::min((&lo.x)[c], (&p.x)[c]);
        (&hi.x)[c] = std::max((&hi.x)[c], (&p.x)[c]);
      }
    Soup sa, sb;
    sa.Add(&a);
    sb.Add(&b);
    const double volume = std::max(sa.Volume(), sb.Volume()), area = sa.Area() + sb.Area();
    double reach = 0;
    for (const CVector& p : operands.p) reach = std::max(reach, double(p.Norme()));
    for (int op = 0; op < 3; ++op) {  // union, intersection, difference
      SCOPED_TRACE(op);
      Soup s[2];
      int open[2];
      for (int k = 0; k < 2; ++k) {
        CObject3D* (*r)[2] = k ? fast : steps;
        if (op == 0) {
          s[k].Add(r[0][1]);
          s[k].Add(r[1][1]);
        } else if (op == 1) {
          s[k].Add(r[0][0]);
          s[k].Add(r[1][0]);
        } else {
          s[k].Add(r[0][1]);
          CObject3D* turned = r[1][0] ? r[1][0]->Inverse2() : nullptr;
          s[k].Add(turned);
          DeleteObject(turned);
        }
        open[k] = OpenEdges(s[k], SMALLF);
      }
      printf("%s op %d: open edges %d (as written) %d\n", BooleanPairName(which), op, open[0], open[1]);
      EXPECT_LE(open[1], open[0]);
      // A misplaced piece moves the volume by at most its area times the
      // operands' reach from the origin.
      EXPECT_NEAR(s[1].Volume(), s[0].Volume(), 1e-5 * volume + misplaced * reach);
      EXPECT_NEAR(s[1].Area(), s[0].Area(), 1e-5 * area + misplaced);
      // A solid of no volume holds no point; its sign is rounding (the
      // spheres' lens), which turns a parity test inside out.
      if (fabs(s[0].Volume()) > 1e-5 * volume) {
        EXPECT_EQ(InsideDisagreements(s[0], s[1], lo, hi), 0);
      }
    }
    for (int half = 0; half < 2; ++half)
      for (int mode = 0; mode < 2; ++mode) {
        DeleteObject(fast[half][mode]);
        DeleteObject(steps[half][mode]);
      }
    a.Free();
    b.Free();
  }
}

// A box minus a cylinder of many segments through it: the pieces of a face
// crossed by many planes stay few, and the difference is closed and encloses
// the box less the polygonal cylinder. Also the box with 64 such cylinders,
// where splitting each piece into triangles at every plane makes millions.
TEST(Boolean, FineCylinderDifferenceStaysSmall) {
  for (int segments : {80, 128}) {
    SCOPED_TRACE(segments);
    CObject3D box, cylinder;
    box.Cube(2, 2, 2);
    box.Rot = CVector{0, 0, 7};  // turned about the cylinder's axis
    for (int v = 0; v < box.nVertices; ++v) {  // a mapping linear in the position
      const CVector& p = box.Vertices[v].Stok;
      box.Vertices[v].Map.x = p.x + 0.5f * p.z;
      box.Vertices[v].Map.y = p.y - 0.25f * p.z;
    }
    box.Calculate();
    cylinder.Cylindre(4.0f, 0.5f, segments);  // along z, through the box
    cylinder.Calculate();
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    CObject3D* outside = Boolean(&bsp, &box, &cylinder, 2, 1, -1);
    CObject3D* inside = Boolean(&bsp, &cylinder, &box, 1, 1, 1);
    ASSERT_TRUE(outside && inside);
    CObject3D* turned = inside->Inverse2();
    Soup s;
    s.Add(outside);
    s.Add(turned);
    for (const CVector& p : s.p) ASSERT_TRUE(isfinite(p.x) && isfinite(p.y) && isfinite(p.z));
    const double pi = 3.14159265358979;
    const double hole = 2.0 * 0.5 * segments * 0.25 * sin(2 * pi / segments);
    EXPECT_NEAR(s.Volume(), 8.0 - hole, 1e-4);
    EXPECT_EQ(OpenEdges(s, SMALLF), 0);
    EXPECT_LE(outside->nFaces, 4 * segments + 20);
    // New corners carry the mapping of their place.
    for (int v = 0; v < outside->nVertices; ++v) {
      const CVertex& x = outside->Vertices[v];
      ASSERT_NEAR(x.Map.x, x.Stok.x + 0.5f * x.Stok.z, 1e-5f) << v;
      ASSERT_NEAR(x.Map.y, x.Stok.y - 0.25f * x.Stok.z, 1e-5f) << v;
    }
    EXPECT_LE(inside->nFaces, 4 * segments + 20);
    for (CObject3D* o : {outside, inside, turned}) DeleteObject(o);
    box.Free();
    cylinder.Free();
  }
  CObject3D a, b;
  BooleanPair(2, 80, &a, &b);  // 50 segments a cylinder
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* outside = Boolean(&bsp, &a, &b, 2, 1, -1);
  ASSERT_NE(outside, nullptr);
  EXPECT_LE(outside->nFaces, 64 * 4 * 50 * 2);
  DeleteObject(outside);
  a.Free();
  b.Free();
}

// A unit cube whose top (y = 1) is cut along its diagonal A-C in the ways
// below, the points E (at its middle) and F (at 0.3) beside the diagonal, off
// it by the given part of a weld; each triangle is turned to face out.
TEST(ClosedSoup, NeedlesAndTJunctionsWithinAWeldClose) {
  const float w = SMALLF;
  const CVector A{0, 1, 0}, B{1, 1, 0}, C{1, 1, 1}, D{0, 1, 1};
  // Off the diagonal towards D (e > 0) or B (e < 0), at t along it.
  auto beside = [&](float e, float t) { return CVector{t - e * w / sqrtf(2.0f), 1, t + e * w / sqrtf(2.0f)}; };
  const struct {
    const char* name;
    float e, f;  // E and F off the diagonal, in welds; 0 for none
    bool open, strictOpen;
  } rows[] = {
      {"two triangles", 0, 0, false, false},
      {"a needle A-C-E on D's side", 0.5f, 0, false, true},
      {"a T-junction at E on D's side", 0.5f, 0, false, false},
      {"a crack to E, two welds wide", 2.0f, 0, true, true},
      {"a T-junction at E, a needle at F on B's side", 0.5f, -0.5f, false, true},
  };
  for (size_t r = 0; r < sizeof rows / sizeof rows[0]; ++r) {
    const auto& row = rows[r];
    SCOPED_TRACE(row.name);
    const CVector E = beside(row.e, 0.5f), F = beside(row.f, 0.3f);
    std::vector<std::vector<CVector>> top;
    if (r == 0) top = {{A, B, C}, {A, C, D}};
    if (r == 1) top = {{A, B, C}, {A, C, E}, {A, E, D}, {E, C, D}};
    if (r == 2 || r == 3) top = {{A, B, C}, {A, E, D}, {E, C, D}};
    if (r == 4) top = {{A, B, F}, {B, C, F}, {F, C, A}, {A, E, D}, {E, C, D}};
    std::vector<std::vector<CVector>> faces = top;
    const CVector c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, A, B, C, D};
    const int quads[5][4] = {{0, 1, 2, 3}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads) {
      faces.push_back({c[q[0]], c[q[1]], c[q[2]]});
      faces.push_back({c[q[0]], c[q[2]], c[q[3]]});
    }
    Soup s;
    const CVector middle{0.5f, 0.5f, 0.5f};
    for (auto& t : faces) {
      CVector n;
      n.cross(t[2] - t[0], t[1] - t[0]);
      if (n.dot((t[0] + t[1] + t[2]) * (1.0f / 3.0f) - middle) < 0) std::swap(t[1], t[2]);
      s.p.insert(s.p.end(), t.begin(), t.end());
    }
    ASSERT_NEAR(s.Volume(), 1.0, 1e-5);
    EXPECT_EQ(OpenSoupEdges(s, w) > 0, row.open);
    EXPECT_EQ(OpenSoupEdges(s, w, true) > 0, row.strictOpen);
  }
}

// One of the 64 cylinders of the box pair at 100,000 faces a side (392
// segments): the top face's diagonal passes 6e-4 outside its rim, where the
// rim runs parallel to it, so that the pieces between them fan into flat
// triangles side by side. Dropping those left the union and the difference
// with 3 open edges, the rim's corners more than a weld from the side that
// stayed; kept, both close.
TEST(Boolean, RimAlongADiagonalStaysClosed) {
  CObject3D box, all;
  BooleanPair(2, 224, &box, &all);
  const int k = 42, nv = all.nVertices / 64, nf = all.nFaces / 64;
  CObject3D rod;
  rod.Init(nv, nf);
  for (int v = 0; v < nv; ++v) rod.Vertices[v] = all.Vertices[k * nv + v];
  for (int f = 0; f < nf; ++f) {
    const CFace& c = all.Faces[k * nf + f];
    rod.Faces[f].Init(c.v0 - k * nv, c.v1 - k * nv, c.v2 - k * nv);
  }
  all.Free();
  Finish(&rod);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* boxOut = Boolean(&bsp, &box, &rod, 2, 1, -1);
  CObject3D* rodOut = Boolean(&bsp, &rod, &box, 2, 1, 1);
  CObject3D* rodIn = Boolean(&bsp, &rod, &box, 1, 1, 1);
  ASSERT_TRUE(boxOut && rodOut && rodIn);
  CObject3D* rodInTurned = rodIn->Inverse2();
  const struct {
    const char* name;
    CObject3D* parts[2];
  } ops[2] = {{"union", {boxOut, rodOut}}, {"difference", {boxOut, rodInTurned}}};
  for (const auto& op : ops) {
    Soup s;
    s.Add(op.parts[0]);
    s.Add(op.parts[1]);
    EXPECT_EQ(OpenEdges(s, SMALLF), 0) << op.name;
  }
  for (CObject3D* o : {boxOut, rodOut, rodIn, rodInTurned}) DeleteObject(o);
  box.Free();
  rod.Free();
}

// Thin cylinders standing in the middle of a cube's faces: the seam is a closed
// loop inside one face, a hole in its piece joined to its outline. Union,
// intersection and difference are closed and enclose the polygonal volumes,
// and the cut corners carry the mapping of their place.
TEST(Boolean, SeamLoopsInsideOneFace) {
  CObject3D box, rods;
  box.Cube(2, 2, 2);
  for (int v = 0; v < box.nVertices; ++v) {  // a mapping linear in the position
    const CVector& p = box.Vertices[v].Stok;
    box.Vertices[v].Map.x = p.x + 0.5f * p.z;
    box.Vertices[v].Map.y = p.y - 0.25f * p.z;
  }
  box.Calculate();
  // Two rods along z, through the top and bottom faces, clear of the faces'
  // diagonals.
  const int segments = 24;
  CObject3D rod;
  rod.Cylindre(3.0f, 0.1f, segments);
  rods.Init(2 * rod.nVertices, 2 * rod.nFaces);
  const float at[2][2] = {{0.55f, -0.25f}, {-0.6f, 0.3f}};
  // On a grid of 2^-20, so that the copies of the first ring (sin 2 pi is not
  // 0 in float) are its points and the rods are closed.
  auto snap = [](float x) { return roundf(x * 1048576.0f) / 1048576.0f; };
  for (int r = 0; r < 2; ++r) {
    for (int v = 0; v < rod.nVertices; ++v) {
      const CVector p = rod.Vertices[v].Stok;
      rods.Vertices[r * rod.nVertices + v].Stok = CVector{snap(p.x) + at[r][0], snap(p.y) + at[r][1], snap(p.z)};
    }
    for (int f = 0; f < rod.nFaces; ++f) {
      const CFace& s = rod.Faces[f];
      rods.Faces[r * rod.nFaces + f].Init(r * rod.nVertices + s.v0, r * rod.nVertices + s.v1, r * rod.nVertices + s.v2);
    }
  }
  rod.Free();
  Finish(&rods);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* boxOut = Boolean(&bsp, &box, &rods, 2, 1, -1);
  CObject3D* boxIn = Boolean(&bsp, &box, &rods, 1, 1, -1);
  CObject3D* rodsOut = Boolean(&bsp, &rods, &box, 2, 1, 1);
  CObject3D* rodsIn = Boolean(&bsp, &rods, &box, 1, 1, 1);
  ASSERT_TRUE(boxOut && boxIn && rodsOut && rodsIn);
  CObject3D* rodsInTurned = rodsIn->Inverse2();
  const double pi = 3.14159265358979;
  const double section = 0.5 * segments * 0.01 * sin(2 * pi / segments);
  const double inside = 2 * 2.0 * section, rodsVolume = 2 * 3.0 * section;
  const struct {
    CObject3D* parts[2];
    double volume;
  } ops[3] = {{{boxOut, rodsOut}, 8.0 + rodsVolume - inside}, {{boxIn, rodsIn}, inside}, {{boxOut, rodsInTurned}, 8.0 - inside}};
  for (const auto& op : ops) {
    Soup s;
    s.Add(op.parts[0]);
    s.Add(op.parts[1]);
    EXPECT_NEAR(s.Volume(), op.volume, 1e-5) << op.volume;
    EXPECT_EQ(OpenEdges(s, SMALLF), 0) << op.volume;
  }
  for (CObject3D* o : {boxOut, boxIn}) {
    for (int v = 0; v < o->nVertices; ++v) {
      const CVertex& x = o->Vertices[v];
      ASSERT_NEAR(x.Map.x, x.Stok.x + 0.5f * x.Stok.z, 1e-5f) << v;
      ASSERT_NEAR(x.Map.y, x.Stok.y - 0.25f * x.Stok.z, 1e-5f) << v;
    }
  }
  for (CObject3D* o : {boxOut, boxIn, rodsOut, rodsIn, rodsInTurned}) DeleteObject(o);
  box.Free();
  rods.Free();
}

// Where an edge of one operand crosses a face of the other, both halves of a
// composition place the point from that edge and face alone, so that their
// seams meet: on these small pairs the intersection comes out closed (with
// each half's own crossings, 10 and 2 edges stayed open).
TEST(Boolean, HalvesShareTheirSeamPoints) {
  for (int which : {0, 1}) {
    SCOPED_TRACE(BooleanPairName(which));
    CObject3D a, b;
    BooleanPair(which, 10, &a, &b);
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    CObject3D* aIn = Boolean(&bsp, &a, &b, 1, 1, -1);
    CObject3D* bIn = Boolean(&bsp, &b, &a, 1, 1, 1);
    ASSERT_TRUE(aIn && bIn);
    Soup s;
    s.Add(aIn);
    s.Add(bIn);
    EXPECT_GT(s.Volume(), 0.05);
    EXPECT_EQ(OpenEdges(s, SMALLF), 0);
    DeleteObject(aIn);
    DeleteObject(bIn);
    a.Free();
    b.Free();
  }
}

// The seam cut over the collision pass's tree (wide boxes, its own order of
// visits) cuts the same pieces, bit for bit, as over a tree of B's tight
// boxes: the faces met are taken in B's order (in the order of visits, the
// points came out numbered and placed otherwise).
TEST(Boolean, SeamCutDoesNotDependOnTheTree) {
  for (int which : {0, 2, 5}) {
    SCOPED_TRACE(BooleanPairName(which));
    CObject3D a, b;
    BooleanPair(which, 32, &a, &b);
    Finish(&a);
    Finish(&b);
    CBoxTree faces;
    ASSERT_TRUE(BooleanCollide(&a, &b, &faces));
    CBSPVolumic given, own;
    ASSERT_TRUE(FillWorking(&given, &a));
    ASSERT_TRUE(FillWorking(&own, &a));
    std::vector<int> polygon[2];
    std::vector<CVector> probes[2];
    const bool cut = CutAlongSeam(&given, &b, SMALLF, &polygon[0], &probes[0], &faces);
    EXPECT_EQ(CutAlongSeam(&own, &b, SMALLF, &polygon[1], &probes[1]), cut);
    EXPECT_TRUE(cut);
    EXPECT_EQ(polygon[0], polygon[1]);
    ASSERT_EQ(probes[0].size(), probes[1].size());
    EXPECT_EQ(memcmp(probes[0].data(), probes[1].data(), probes[0].size() * sizeof(CVector)), 0);
    ASSERT_EQ(given.nFaces, own.nFaces);
    ASSERT_EQ(given.nVertices, own.nVertices);
    for (int i = 0; i < given.nFaces; ++i) {
      const CShortFaceMap &x = given.Faces[i], &y = own.Faces[i];
      ASSERT_TRUE(x.v0 == y.v0 && x.v1 == y.v1 && x.v2 == y.v2 && x.Face == y.Face && x.Cut == y.Cut) << i;
    }
    for (int j = 0; j < given.nVertices; ++j)
      ASSERT_EQ(memcmp(&given.Vertices[j].Calc, &own.Vertices[j].Calc, sizeof(CVector)), 0) << j;
    given.FreeWorking();
    own.FreeWorking();
    a.Free();
    b.Free();
  }
}

// Two bumpy spheres of about 100,000 faces a side: the seam runs nearly
// straight across a face, its points two SMALLF from each other, and the fan
// to the far corner gives flat triangles side by side; dropped together, their
// corners drifted past the weld from the side that stayed and the union kept
// 3 open edges.
TEST(Boolean, SideBySideFlatTrianglesLeaveNoGap) {
  CObject3D a, b;
  BooleanPair(0, 224, &a, &b);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* aOut = Boolean(&bsp, &a, &b, 2, 1, -1);
  CObject3D* bOut = Boolean(&bsp, &b, &a, 2, 1, 1);
  ASSERT_TRUE(aOut && bOut);
  Soup s;
  s.Add(aOut);
  s.Add(bOut);
  EXPECT_EQ(OpenEdges(s, SMALLF), 0);
  EXPECT_NEAR(s.Volume(), 6.99062613, 1e-5 * 4.19118183);  // CGAL's union (peer_224.txt)
  DeleteObject(aOut);
  DeleteObject(bOut);
  a.Free();
  b.Free();
}

// The form that takes its copies over gives Boolean's bytes: with a ghost on
// b (then cut by the ghost), and without a meeting (nothing, the copies freed).
TEST(Boolean, OfCopiesGivesBooleansBytes) {
  CObject3D a, b;
  BooleanPair(0, 12, &a, &b);
  CObject3D* far = CubeAt({40, 0, 0}, 1);
  for (int ghost = 0; ghost < 2; ++ghost) {
    if (ghost) b.child1 = CubeAt({0.3f, 0.2f, 0.1f}, 1.2f);
    for (int mode : {1, 2}) {
      SCOPED_TRACE(testing::Message() << "ghost " << ghost << ", mode " << mode);
      CBSPVolumic bsp;
      bsp.SplitBias = 1.0f;
      CObject3D* copied = Boolean(&bsp, &a, &b, mode, 1, -1);
      CObject3D* taken = BooleanOfCopies(&bsp, a.Duplicate2(), ghost ? [&] {
        CObject3D* c = b.Duplicate2();
        c->child1 = b.child1->Duplicate2();
        return c;
      }() : b.Duplicate2(), mode, 1, -1);
      ASSERT_TRUE(copied && taken);
      EXPECT_EQ(Bytes(taken), Bytes(copied));
      DeleteObject(copied);
      DeleteObject(taken);
      EXPECT_EQ(BooleanOfCopies(&bsp, a.Duplicate2(), far->Duplicate2(), mode, 1, -1), nullptr);
      EXPECT_EQ(BooleanOfCopies(nullptr, a.Duplicate2(), b.Duplicate2(), mode, 1, -1), nullptr);
    }
  }
  DeleteObject(far);
  a.Free();
  b.Free();
}

TEST(BooleanThreads, TwoCallsAtOnceGiveTheSequentialBytes) {
  CObject3D a, b;
  BooleanPair(0, 12, &a, &b);
  auto run = [](CObject3D* x, CObject3D* y, float bias, std::vector<unsigned char>* out) {
    CObject3D* cx = x->Duplicate2();
    CObject3D* cy = y->Duplicate2();
    CBSPVolumic bsp;
    bsp.SplitBias = 1.0f;
    CObject3D* r = Boolean(&bsp, cx, cy, 2, 1, bias);
    *out = Bytes(r);
    DeleteObject(r);
    DeleteObject(cx);
    DeleteObject(cy);
  };
  std::vector<unsigned char> first, second;
  run(&a, &b, -1, &first);
  run(&b, &a, 1, &second);
  ASSERT_FALSE(first.empty());
  for (int repeat = 0; repeat < 20; ++repeat) {
    std::vector<unsigned char> x, y;
    std::thread t1(run, &a, &b, -1.0f, &x);
    std::thread t2(run, &b, &a, 1.0f, &y);
    t1.join();
    t2.join();
    ASSERT_EQ(x, first);
    ASSERT_EQ(y, second);
  }
  a.Free();
  b.Free();
}

// Work split inside one call (the collision pass, the inside answers, the
// coplanar merge's triangulation, on the call's own threads): the bytes of
// one worker with 2 and 8, and no thread left behind. Sizes large enough for
// every split.
TEST(BooleanThreads, WorkersInsideOneCallGiveOneWorkersBytes) {
  const int before = ThreadCount();
  const int workers = BooleanWorkers();
  for (int which : {0, 2}) {
    SCOPED_TRACE(BooleanPairName(which));
    CObject3D a, b;
    BooleanPair(which, 66, &a, &b);
    std::vector<unsigned char> first[4];
    for (int count : {1, 2, 8}) {
      SetBooleanWorkers(count);
      CBSPVolumic bsp;
      bsp.SplitBias = 1.0f;
      CObject3D* outside = Boolean(&bsp, &a, &b, 2, 1, -1);
      CObject3D* inside = Boolean(&bsp, &b, &a, 1, 1, 1);
      ASSERT_TRUE(outside && inside);
      CObject3D* merged = b.OptimizeMeshBoolean();
      CObject3D* kept = outside->OptimizeMeshBoolean();
      const std::vector<unsigned char> bytes[4] = {Bytes(outside), Bytes(inside), Bytes(merged), Bytes(kept)};
      for (int k = 0; k < 4; ++k) {
        if (count == 1) first[k] = bytes[k];
        EXPECT_EQ(bytes[k], first[k]) << count << " workers, result " << k;
      }
      DeleteObject(outside);
      DeleteObject(inside);
      DeleteObject(merged);
      DeleteObject(kept);
    }
    a.Free();
    b.Free();
  }
  SetBooleanWorkers(workers);
  EXPECT_EQ(ThreadCount(), before);
}

// One row of a peer table: the pair's name and segments, the checksum of
// its operands, then CGAL's volumes of the two operands and of their union,
// intersection and difference.
struct PeerRow {
  int which = -1, segments = 0;
  unsigned checksum = 0;
  double peer[5] = {0, 0, 0, 0, 0};
};

std::vector<PeerRow> ReadPeerTable(const char* table) {
  std::vector<PeerRow> rows;
  const std::vector<unsigned char> bytes = ReadFixture(table);
  EXPECT_FALSE(bytes.empty()) << table;
  const std::string text(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? text.size() : end + 1;
    char name[64];
    PeerRow r;
    if (sscanf(line.c_str(), "%63s %d %x %lf %lf %lf %lf %lf", name, &r.segments, &r.checksum, &r.peer[0], &r.peer[1],
               &r.peer[2], &r.peer[3], &r.peer[4]) != 8)
      continue;
    r.which = 0;
    while (r.which < BOOLEAN_PAIRS && strcmp(BooleanPairName(r.which), name) != 0) r.which++;
    EXPECT_LT(r.which, BOOLEAN_PAIRS) << name;
    if (r.which < BOOLEAN_PAIRS) rows.push_back(r);
  }
  return rows;
}

// The row's operands, checked against the checksum the table was made from.
bool RowOperands(const PeerRow& row, CObject3D* a, CObject3D* b) {
  BooleanPair(row.which, row.segments, a, b);
  const std::vector<CVector> none;
  const bool same = (BooleanChecksum(a, none) ^ (BooleanChecksum(b, none) * 16777619u)) == row.checksum;
  EXPECT_TRUE(same) << "the inputs changed since the table was made";
  return same;
}

// Ten times tighter than the goal of 1e-4: each half is cut along the other
// operand's own faces (a merge of its nearly coplanar faces first moved the
// 20,000-face spheres' volumes by 3e-4).
double PeerTolerance(const PeerRow& row) { return 1e-5 * std::max(row.peer[0], row.peer[1]); }

// Union, intersection and difference of a row's operands as the boolean
// commands and the benchmark compose them: the four halves on four workers,
// each with its own record and copies, and each part then through the step
// after a boolean (OptimizeBooleanPart). The raw halves and the stepped parts
// beside CGAL's volumes; both closed, or (rawClosed false) the step opens no
// edge the raw halves did not leave open.
void CheckPeerRow(const PeerRow& row, bool rawClosed) {
  SCOPED_TRACE(testing::Message() << BooleanPairName(row.which) << " " << row.segments);
  CObject3D a, b;
  if (!RowOperands(row, &a, &b)) return;
  const double tolerance = PeerTolerance(row);
  struct Half {
    CObject3D *x, *y;
    int mode;
    float bias;
    CObject3D* out;
  } halves[4] = {{&a, &b, 2, -1, nullptr}, {&b, &a, 2, 1, nullptr}, {&a, &b, 1, -1, nullptr}, {&b, &a, 1, 1, nullptr}};
  std::vector<std::thread> workers;
  for (Half& h : halves)
    workers.emplace_back([&h] {
      CObject3D* x = h.x->Duplicate2();
      CObject3D* y = h.y->Duplicate2();
      CBSPVolumic bsp;
      bsp.SplitBias = 1.0f;
      h.out = Boolean(&bsp, x, y, h.mode, 1, h.bias);
      DeleteObject(x);
      DeleteObject(y);
    });
  for (std::thread& w : workers) w.join();
  CObject3D* aOut = halves[0].out;
  CObject3D* bOut = halves[1].out;
  CObject3D* aIn = halves[2].out;
  CObject3D* bIn = halves[3].out;
  CObject3D* bInTurned = bIn ? bIn->Inverse2() : nullptr;
  CObject3D* raw[5] = {aOut, bOut, aIn, bIn, bInTurned};
  CObject3D* stepped[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  workers.clear();
  for (int k = 0; k < 5; ++k)
    workers.emplace_back([&raw, &stepped, k] { stepped[k] = raw[k] ? OptimizeBooleanPart(raw[k]) : nullptr; });
  for (std::thread& w : workers) w.join();
  const int parts[3][2] = {{0, 1}, {2, 3}, {0, 4}};
  for (int op = 0; op < 3; ++op) {
    Soup before, after;
    for (int k : parts[op]) {
      before.Add(raw[k]);
      after.Add(stepped[k]);
    }
    for (const Soup* s : {&before, &after})
      for (const CVector& p : s->p) ASSERT_TRUE(isfinite(p.x) && isfinite(p.y) && isfinite(p.z));
    EXPECT_EQ(before.Faces() == 0, row.peer[2 + op] == 0) << op;
    EXPECT_EQ(after.Faces() == 0, row.peer[2 + op] == 0) << op;
    EXPECT_NEAR(before.Volume(), row.peer[2 + op], tolerance) << op;
    EXPECT_NEAR(after.Volume(), row.peer[2 + op], tolerance) << op << " after the step";
    const int openBefore = OpenEdges(before, SMALLF), openAfter = OpenEdges(after, SMALLF);
    if (rawClosed) {
      EXPECT_EQ(openBefore, 0) << op;
    }
    EXPECT_LE(openAfter, openBefore) << op << " after the step";
    printf("%s %d op %d: volume %.7f, after the step %.7f (CGAL %.7f), open edges %d, after the step %d\n",
           BooleanPairName(row.which), row.segments, op, before.Volume(), after.Volume(), row.peer[2 + op], openBefore,
           openAfter);
  }
  for (int k = 0; k < 5; ++k) {
    DeleteObject(raw[k]);
    DeleteObject(stepped[k]);
  }
  a.Free();
  b.Free();
}

// Union, intersection and difference of the operand pairs beside CGAL's exact
// corefinement (tests/fixtures/booleans/peer_32.txt and peer_100.txt, about
// 2,000 and 20,000 faces a side, made by velmora_boolean_fixtures): volumes,
// empty results, NaN, closed surfaces, before and after the step that
// follows a boolean.
TEST(Boolean, VolumesAgreeWithCgal) {
  int rows = 0;
  for (const char* table : {"booleans/peer_32.txt", "booleans/peer_100.txt"})
    for (const PeerRow& row : ReadPeerTable(table)) {
      CheckPeerRow(row, true);
      rows++;
    }
  EXPECT_EQ(rows, 2 * BOOLEAN_PAIRS);
}

// The same at about 100,000 faces a side (peer_224.txt), where the raw halves
// leave a few edges open (see the README). One row runs with the suite: the
// finely curved torus through a sphere, on which the merge that took faces
// within 2.6 degrees as one plane moved the volumes by up to 0.7% and opened
// 1,500 edges. The whole table, with the builder script's cuts at 20,000
// faces, runs as a test of its own (about two minutes under the sanitizers).
TEST(Boolean, VolumesAgreeWithCgalAt100k) {
  int rows = 0;
  for (const PeerRow& row : ReadPeerTable("booleans/peer_224.txt"))
    if (strcmp(BooleanPairName(row.which), "fine_torus_sphere") == 0) {
      CheckPeerRow(row, false);
      rows++;
    }
  EXPECT_EQ(rows, 1);
}

// The mesh builder script's cuts of a table's rows (each part through the
// step after a boolean, both joined) beside CGAL: "SUB" gives the union,
// "ADD" the intersection, closed, where the join holds the result (50,000
// faces). Returns the number of cuts compared.
int CheckScriptCuts(const char* table) {
  int cuts = 0;
  for (const PeerRow& row : ReadPeerTable(table)) {
    SCOPED_TRACE(testing::Message() << BooleanPairName(row.which) << " " << row.segments);
    CObject3D a, b;
    if (!RowOperands(row, &a, &b)) continue;
    const struct {
      const char* text;
      int op;
    } scripts[2] = {{"SUB BOOLEEN OBJ1 OBJ2\nRES ADD OBJ1 OBJ2\nEND\n", 0},
                    {"ADD BOOLEEN OBJ1 OBJ2\nRES ADD OBJ1 OBJ2\nEND\n", 1}};
    for (const auto& script : scripts) {
      CGenerator* g = NewGenerator(200000, 200000);
      EXPECT_NE(g, nullptr);
      if (!g) break;
      std::string text = script.text;
      g->ReadScript(&text[0], &a, &b);
      Soup s;
      for (int f = 0; f < g->nFaces; ++f) {
        const CFace& c = g->Faces[f];
        s.p.push_back(g->Vertices[c.v0].Stok);
        s.p.push_back(g->Vertices[c.v1].Stok);
        s.p.push_back(g->Vertices[c.v2].Stok);
      }
      DeleteGenerator(g);
      if (s.Faces() >= 50000) continue;  // clipped by the join
      const int open = OpenEdges(s, SMALLF);
      EXPECT_NEAR(s.Volume(), row.peer[2 + script.op], PeerTolerance(row)) << script.op;
      EXPECT_EQ(open, 0) << script.op;
      printf("%s %d script op %d: volume %.7f (CGAL %.7f), open edges %d\n", BooleanPairName(row.which), row.segments,
             script.op, s.Volume(), row.peer[2 + script.op], open);
      cuts++;
    }
    a.Free();
    b.Free();
  }
  return cuts;
}

// At about 2,000 faces a side (the 20,000-face rows run with the whole 100k
// table below; the cuts are the compositions' halves in other modes).
TEST(Boolean, BuilderScriptCutsAgreeWithCgal) { EXPECT_EQ(CheckScriptCuts("booleans/peer_32.txt"), 2 * BOOLEAN_PAIRS); }

TEST(Boolean, VolumesAgreeWithCgalAt100kEveryRow) {
  int rows = 0;
  for (const PeerRow& row : ReadPeerTable("booleans/peer_224.txt")) {
    CheckPeerRow(row, false);
    rows++;
  }
  EXPECT_EQ(rows, BOOLEAN_PAIRS);
  // Only the box with cylinders' union passes the join's 50,000 faces.
  EXPECT_EQ(CheckScriptCuts("booleans/peer_100.txt"), 2 * BOOLEAN_PAIRS - 1);
}

}  // namespace
