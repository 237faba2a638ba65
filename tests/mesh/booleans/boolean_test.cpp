// Cutting working triangles by plane lists and down volume trees, the triangle
// collision test and box helpers, and the booleans' steps on two cubes.
#include <gtest/gtest.h>
#include <math.h>

#include <algorithm>
#include <vector>

#include "boolean_literal.h"
#include "mesh/booleans/volumebsp.h"
#include "mesh/object/object3d.h"
#include "small_stack.h"

namespace {

// One working triangle (0,0,0) (2,0,0) (0,2,0) with mapping (x, y) / 2 and
// Source 10 + corner; room for exactly that.
void OneWorkingTriangle(CBSPVolumic* r) {
  r->FreeWorking();
  ASSERT_TRUE(r->Reserve(3, 1));
  const CVector p[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
  for (int k = 0; k < 3; ++k) {
    CShortVertexMap& v = r->Vertices[k];
    v = CShortVertexMap{};
    v.Stok = v.Calc = p[k];
    v.Map.x = p[k].x / 2;
    v.Map.y = p[k].y / 2;
    v.Source = 10 + k;
  }
  r->nVertices = 3;
  CShortFaceMap& f = r->Faces[0];
  f = CShortFaceMap{};
  f.v0 = 0, f.v1 = 1, f.v2 = 2;
  f.vp0 = &r->Vertices[0], f.vp1 = &r->Vertices[1], f.vp2 = &r->Vertices[2];
  f.nT = 7, f.nL = 3, f.Ref = 2;
  r->nFaces = 1;
}

float Area(const CShortFaceMap& f) {
  CVector n;
  n.cross(f.vp1->Calc - f.vp0->Calc, f.vp2->Calc - f.vp0->Calc);
  return n.z / 2;  // signed: the pieces keep the winding
}

TEST(FaceCut, PlaneListCutKeepsAttributesAndWinding) {
  CBSPVolumic r;
  OneWorkingTriangle(&r);
  r.Plans.Add(CPlane{1, 0, 0, -0.5f});  // x = 0.5: corner 1 alone in front
  r.Plans.Add(CPlane{0, 1, 0, -1.5f});  // y = 1.5: crosses the two pieces behind x = 0.5
  const int n = r.CutFacesMap(0, r.Faces, r.nFaces, 1.0f);
  EXPECT_EQ(n, 7);
  float total = 0;
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(r.Faces[i].nT, 7);
    EXPECT_EQ(r.Faces[i].Ref, 2);
    EXPECT_GE(Area(r.Faces[i]), -1e-6f);
    total += Area(r.Faces[i]);
  }
  EXPECT_NEAR(total, 2.0f, 1e-5f);
  // The first new point lies three quarters along 1 -> 2: mapping
  // interpolated, the nearer corner's source.
  EXPECT_FLOAT_EQ(r.Vertices[3].Calc.x, 0.5f);
  EXPECT_FLOAT_EQ(r.Vertices[3].Calc.y, 1.5f);
  EXPECT_FLOAT_EQ(r.Vertices[3].Map.x, 0.25f);
  EXPECT_EQ(r.Vertices[3].Source, 12);
  EXPECT_EQ(r.Vertices[3].Mark, 0);
  // Applying only the second plane (index 1) cuts once.
  OneWorkingTriangle(&r);
  EXPECT_EQ(r.CutFacesMap(1, r.Faces, r.nFaces, 1.0f), 3);
  // Another face array than the record's is refused.
  CShortFaceMap own[1] = {r.Faces[0]};
  EXPECT_EQ(r.CutFacesMap(0, own, 1, 1.0f), 1);
  r.Plans.Free();
  r.FreeWorking();
}

TEST(FaceCut, NearCornerRulesOfEachCutter) {
  // x = 0.0005: corner 1 alone in front, both crossings at t = 0.99975 from it
  // (within SMALLF3 of the far ends, not within SMALLF).
  CBSPVolumic r;
  r.Plans.Add(CPlane{1, 0, 0, -0.0005f});
  OneWorkingTriangle(&r);
  EXPECT_EQ(r.CutFaces(0, r.Faces, r.nFaces, 1.0f), 1);  // left uncut
  EXPECT_EQ(r.nVertices, 3);
  OneWorkingTriangle(&r);
  EXPECT_EQ(r.CutFacesMap(0, r.Faces, r.nFaces, 1.0f), 3);  // always cut
  EXPECT_EQ(r.nVertices, 5);
  r.Plans.Free();

  // A one-plane tree at the same place: InOut splits; InOutNoMap sends the
  // whole face to corner 1's side.
  CBSPNode* inside = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_INSIDE};
  CBSPNode* outside = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_OUTSIDE};
  r.Root = new CBSPNode{outside, inside, 1, 0, 0, -0.0005f, BSP_SPLIT};
  OneWorkingTriangle(&r);
  r.InOut(0, 0, r.Root, 1.0f);
  ASSERT_EQ(r.nFaces, 3);
  EXPECT_EQ(r.Faces[0].Code, -2);  // corner 1's piece, in front: outside leaf
  EXPECT_EQ(r.Faces[1].Code, -1);
  EXPECT_EQ(r.Faces[2].Code, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.Faces[i].Cut, 1);
  for (int v = 0; v < r.nVertices; ++v) EXPECT_EQ(r.Vertices[v].Mark, 0);
  OneWorkingTriangle(&r);
  r.InOutNoMap(0, 0, r.Root, 1.0f);
  ASSERT_EQ(r.nFaces, 1);
  EXPECT_EQ(r.Faces[0].Code, -2);
  EXPECT_EQ(r.Faces[0].Cut, 0);
  // Faces of another code are not walked.
  OneWorkingTriangle(&r);
  r.Faces[0].Code = 5;
  r.InOut(0, 0, r.Root, 1.0f);
  EXPECT_EQ(r.Faces[0].Code, 5);
  r.Free();
  r.FreeWorking();
}

// A 6 x 6 grid of working triangles on z = 0, slightly bent, every vertex Mark 3.
void WorkingGrid(CBSPVolumic* r) {
  r->FreeWorking();
  const int n = 6;
  ASSERT_TRUE(r->Reserve((n + 1) * (n + 1), 2 * n * n));
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      CShortVertexMap& v = r->Vertices[y * (n + 1) + x];
      v = CShortVertexMap{};
      v.Stok = v.Calc = CVector{x / float(n), y / float(n), 0.01f * float((x * 7 + y * 3) % 5)};
      v.Mark = 3;
    }
  r->nVertices = (n + 1) * (n + 1);
  r->nFaces = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      const int tri[2][3] = {{a, b, d}, {a, d, c}};
      for (const auto& t : tri) {
        CShortFaceMap& f = r->Faces[r->nFaces++];
        f = CShortFaceMap{};
        f.v0 = t[0], f.v1 = t[1], f.v2 = t[2];
        f.vp0 = &r->Vertices[t[0]], f.vp1 = &r->Vertices[t[1]], f.vp2 = &r->Vertices[t[2]];
      }
    }
}

// A tree of the given depth whose planes pass near points of the grid (some
// within the near-corner distance of a vertex), leaves alternately inside.
CBSPNode* GridTree(int depth, unsigned* seed) {
  auto next = [seed] {
    *seed = *seed * 1103515245u + 12345u;
    return float((*seed >> 8) & 0xFFFF) / 65535.0f;
  };
  if (depth == 0) return new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, next() < 0.5f ? BSP_INSIDE : BSP_OUTSIDE};
  const float angle = 6.2831853f * next(), px = next(), py = next();
  const float a = cosf(angle), b = sinf(angle), c = 0.2f * (next() - 0.5f);
  const float d = depth % 2 ? -(a * px + b * py) : -(a * (int(px * 6) / 6.0f) + 0.0005f);
  CBSPNode* front = GridTree(depth - 1, seed);
  CBSPNode* back = GridTree(depth - 1, seed);
  return new CBSPNode{front, back, depth % 2 ? a : 1.0f, depth % 2 ? b : 0.0f, depth % 2 ? c : 0.0f, d, BSP_SPLIT};
}

TEST(FaceCut, NoMapWalkByFacesMatchesTheWalkOverEveryVertex) {
  // Faces of another code (every fifth) stay out of the walk; faces sent to a
  // missing child (the back one under the root's front or back: 1 or 2) stop
  // there with the code of that side.
  struct Case {
    unsigned seed;
    bool skipSome;
    int missing;
  } cases[] = {{1, false, 0}, {7, false, 0}, {42, false, 0}, {1234, false, 0},
               {7, true, 0},  {42, false, 1}, {1234, true, 2}};
  for (const Case& k : cases) {
    const unsigned seed = k.seed;
    CBSPVolumic r;
    unsigned s = seed;
    r.Root = GridTree(5, &s);
    if (k.missing) {
      CBSPNode* above = k.missing == 1 ? r.Root->Front : r.Root->Back;
      CBSPVolumic::FreeNode(above->Back);
      above->Back = nullptr;
    }
    auto start = [&] {
      WorkingGrid(&r);
      if (k.skipSome)
        for (int i = 0; i < r.nFaces; i += 5) r.Faces[i].Code = 9;
    };
    start();
    r.InOutNoMap(0, 0, r.Root, 1.0f);
    const std::vector<CShortFaceMap> faces(r.Faces, r.Faces + r.nFaces);
    const std::vector<CShortVertexMap> vertices(r.Vertices, r.Vertices + r.nVertices);
    auto count = [&](int code) {
      return std::count_if(faces.begin(), faces.end(), [&](const CShortFaceMap& f) { return f.Code == code; });
    };
    EXPECT_EQ(count(9) > 0, k.skipSome) << seed;
    EXPECT_EQ(count(2 * 2 + 0) > 0, k.missing != 0) << seed;  // stopped at depth 2, behind
    start();
    r.InOutNoMapFaces(0, 0, r.Root, 1.0f);
    ASSERT_EQ(r.nFaces, int(faces.size())) << seed;
    ASSERT_EQ(r.nVertices, int(vertices.size())) << seed;
    EXPECT_GT(r.nFaces, 72) << seed;  // the tree cut something
    for (int i = 0; i < r.nFaces; ++i) {
      const CShortFaceMap &f = r.Faces[i], &g = faces[size_t(i)];
      EXPECT_TRUE(f.v0 == g.v0 && f.v1 == g.v1 && f.v2 == g.v2 && f.Code == g.Code && f.Cut == g.Cut)
          << seed << " face " << i;
      EXPECT_EQ(f.vp1, &r.Vertices[f.v1]);
    }
    for (int v = 0; v < r.nVertices; ++v) {
      const CShortVertexMap &p = r.Vertices[v], &q = vertices[size_t(v)];
      EXPECT_TRUE(p.Calc.x == q.Calc.x && p.Calc.y == q.Calc.y && p.Calc.z == q.Calc.z && p.Mark == q.Mark)
          << seed << " vertex " << v;
    }
    r.Free();
    r.FreeWorking();
  }
}

TEST(FaceCut, CuttersGrowTheArraysAndRebaseCorners) {
  CBSPVolumic r;
  OneWorkingTriangle(&r);
  for (int k = 1; k < 40; ++k) r.Plans.Add(CPlane{1, 0, 0, -0.05f * k});
  const int n = r.CutFacesMap(0, r.Faces, r.nFaces, 1.0f);
  EXPECT_GT(n, 40);
  EXPECT_GE(r.MaxFaces, n);
  float total = 0;
  for (int i = 0; i < n; ++i) {
    const CShortFaceMap& f = r.Faces[i];
    EXPECT_EQ(f.vp0, &r.Vertices[f.v0]);
    EXPECT_EQ(f.vp2, &r.Vertices[f.v2]);
    total += Area(f);
  }
  EXPECT_NEAR(total, 2.0f, 1e-4f);
  r.Plans.Free();
  r.FreeWorking();
}

// Faces of a small object for the collision test.
struct TwoFaces {
  CObject3D o;
  explicit TwoFaces(const CVector p[6]) {
    o.Init(6, 2);
    for (int k = 0; k < 6; ++k) o.Vertices[k].Stok = p[k];
    o.Faces[0].Init(0, 1, 2);
    o.Faces[1].Init(3, 4, 5);
    o.SetFaces();
    o.CalculateNormals(-1);
    o.Calculate();
  }
  ~TwoFaces() { o.Free(); }
};

TEST(FaceCut, CollisionAndBoxes) {
  struct Case {
    CVector p[6];
    bool hit;
  } cases[] = {
      // parallel, far apart
      {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 9}, {6, 5, 9}, {5, 6, 9}}, true},
      // a vertical triangle through the middle of a horizontal one
      {{{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {1, 1, -1}, {1, 1, 1}, {2, 1, 0}}, true},
      // the same, moved away
      {{{0, 0, 0}, {0, 4, 0}, {4, 0, 0}, {9, 9, -1}, {9, 9, 1}, {10, 9, 0}}, false},
  };
  for (const Case& c : cases) {
    TwoFaces t(c.p);
    CFace* f = &t.o.Faces[0];
    CFace* g = &t.o.Faces[1];
    EXPECT_EQ(CalcFacesCollision(f, g) || CalcFacesCollision(g, f), c.hit) << c.p[3].x;
  }
  EXPECT_TRUE(_BoxBox(CVector{0, 0, 0}, CVector{1, 1, 1}, CVector{1, 1, 1}, CVector{2, 2, 2}));  // touching
  EXPECT_FALSE(_BoxBox(CVector{0, 0, 0}, CVector{1, 1, 1}, CVector{0, 0, 1.01f}, CVector{2, 2, 2}));
  struct Mask {
    int a, b, c;
    bool equal;
  } masks[] = {{0, 0, -1, false}, {-1, 5, 3, true}, {1, 2, 5, true}, {1, 2, 4, false}};
  for (const Mask& m : masks) EXPECT_EQ(maskequiv(m.a, m.b, m.c), m.equal);
  // Boxes grown by half: 0.8 apart on x, each 2 wide, meet once scaled.
  const CVector p[6] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2.8f, 0, 0}, {4.8f, 0, 0}, {2.8f, 2, 0}};
  TwoFaces t(p);
  EXPECT_TRUE(CalcFacesCollisionTag(&t.o.Faces[0], &t.o.Faces[1]));
  const CVector q[6] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {4.2f, 0, 0}, {6.2f, 0, 0}, {4.2f, 2, 0}};
  TwoFaces u(q);
  EXPECT_FALSE(CalcFacesCollisionTag(&u.o.Faces[0], &u.o.Faces[1]));
  CShortFaceMap none{};
  CVector lo, hi;
  _Box(&none, &lo, &hi);
  EXPECT_EQ(lo.x, 10000.0f);
  EXPECT_EQ(hi.z, -10000.0f);
}

// Enclosed volume of an object's world faces (outward normal (P2-P0) x (P1-P0)).
double Volume(CObject3D* o) {
  if (!o) return 0;
  o->Calculate();
  double v = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CVector& a = o->Vertices[o->Faces[i].v0].Calc;
    const CVector& b = o->Vertices[o->Faces[i].v1].Calc;
    const CVector& c = o->Vertices[o->Faces[i].v2].Calc;
    CVector n;
    n.cross(c, b);
    v += double(a.dot(n)) / 6.0;
  }
  return v;
}

double Area(CObject3D* o) {
  o->Calculate();
  double area = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CVector& a = o->Vertices[o->Faces[i].v0].Calc;
    CVector n;
    n.cross(o->Vertices[o->Faces[i].v1].Calc - a, o->Vertices[o->Faces[i].v2].Calc - a);
    area += n.Norme() / 2;
  }
  return area;
}

CObject3D* CubeAt(float x, float size) {
  CObject3D* o = new CObject3D;
  o->Cube(size, size, size);
  o->Coo = CVector{x, x, x};
  return o;
}

TEST(LiteralBoolean, CubeCompositionsEncloseTheirVolumes) {
  CObject3D* a = CubeAt(1, 2);  // [0,2]^3
  CObject3D* b = CubeAt(2, 2);  // [1,3]^3
  EXPECT_NEAR(Volume(a), 8.0, 1e-4);
  CBSPVolumic bsp;
  bsp.SplitBias = 1.0f;
  CObject3D* aOut = literal::Boolean(&bsp, a, b, 2, 1, -1);
  CObject3D* bOut = literal::Boolean(&bsp, b, a, 2, 1, 1);
  CObject3D* aIn = literal::Boolean(&bsp, a, b, 1, 1, -1);
  CObject3D* bIn = literal::Boolean(&bsp, b, a, 1, 1, 1);
  ASSERT_TRUE(aOut && bOut && aIn && bIn);
  EXPECT_NEAR(Volume(aOut) + Volume(bOut), 15.0, 1e-3);  // union
  EXPECT_NEAR(Volume(aIn) + Volume(bIn), 1.0, 1e-3);     // intersection
  CObject3D* bInTurned = bIn->Inverse2();
  EXPECT_NEAR(Volume(aOut) + Volume(bInTurned), 7.0, 1e-3);  // difference
  // The corner inside (three unit squares) and the rest make up the first
  // cube's surface.
  EXPECT_NEAR(Area(aIn), 3.0, 1e-4);
  EXPECT_NEAR(Area(aIn) + Area(aOut), 24.0, 1e-3);
  EXPECT_EQ(bsp.Root, nullptr);
  EXPECT_EQ(bsp.Faces, nullptr);
  for (CObject3D* o : {aOut, bOut, bIn, bInTurned}) DeleteObject(o);

  // Faces that never meet: null, even when one cube holds the other (turned,
  // so that no face is parallel: parallel faces always count as meeting).
  CObject3D* inner = CubeAt(1, 0.5f);
  inner->Rot = CVector{20, 35, 10};
  EXPECT_EQ(literal::Boolean(&bsp, inner, a, 1, 1, 1), nullptr);
  // A ghost cuts in place of the operand's own faces.
  CObject3D* far = CubeAt(20, 2);
  far->child1 = CubeAt(2, 2);
  CObject3D* cut = literal::Boolean(&bsp, a, far, 1, 1, -1);
  ASSERT_NE(cut, nullptr);
  EXPECT_NEAR(Area(cut), 3.0, 1e-4);
  DeleteObject(cut);
  DeleteObject(far->child1);
  far->child1 = nullptr;
  for (CObject3D* o : {a, b, inner, far, aIn}) DeleteObject(o);
}

}  // namespace

// Trees as deep as a convex mesh has faces: built, cut with, listed and freed on
// a thread with a 64 KiB stack.
namespace {

struct DeepRun {
  int faces = 0, planes = 0, inside = 0, outside = 0;
  bool rootFreed = false;
};

void* RunDeep(void* arg) {
  DeepRun* out = static_cast<DeepRun*>(arg);
  CObject3D sphere;
  sphere.Sphere(1.0f, 51);
  out->faces = sphere.nFaces;
  CBSPVolumic bsp;
  bsp.Build(&sphere, 1.0f, 1.0f);
  // Small working triangles along the z axis, from inside the sphere to beyond
  // it: those inside walk the whole chain, those near the surface are cut there.
  bsp.Reserve(300, 100);
  for (int i = 0; i < 100; ++i) {
    const float z = -1.5f + 0.03f * i;
    const CVector p[3] = {{-0.01f, -0.01f, z}, {0.01f, -0.01f, z}, {0, 0.01f, z}};
    for (int k = 0; k < 3; ++k) {
      CShortVertexMap& v = bsp.Vertices[bsp.nVertices + k];
      v = CShortVertexMap{};
      v.Stok = v.Calc = p[k];
    }
    CShortFaceMap& f = bsp.Faces[bsp.nFaces++];
    f = CShortFaceMap{};
    f.v0 = bsp.nVertices, f.v1 = bsp.nVertices + 1, f.v2 = bsp.nVertices + 2;
    f.vp0 = &bsp.Vertices[f.v0], f.vp1 = &bsp.Vertices[f.v1], f.vp2 = &bsp.Vertices[f.v2];
    bsp.nVertices += 3;
  }
  bsp.InOut(0, 0, bsp.Root, 1.0f);
  for (int i = 0; i < bsp.nFaces; ++i) {
    out->inside += bsp.Faces[i].Code == -1;
    out->outside += bsp.Faces[i].Code == -2;
  }
  bsp.ListePlans(bsp.Root);
  out->planes = bsp.Plans.Count();
  bsp.Free();
  bsp.FreeWorking();
  out->rootFreed = bsp.Root == nullptr;
  sphere.Free();
  return nullptr;
}

TEST(VolumeTreeDepth, DeepTreesRunOnASmallStack) {
  DeepRun run;
  ASSERT_TRUE(RunOnSmallStack(RunDeep, &run, 64 * 1024));
  EXPECT_GE(run.faces, 5000);
  EXPECT_GT(run.planes, 2000);  // opposite faces share a plane
  EXPECT_GT(run.inside, 50);
  EXPECT_GT(run.outside, 25);
  EXPECT_TRUE(run.rootFreed);
}

// A hand-built chain of 17,000 split nodes: a face far behind every plane
// reaches the inside leaf at the end (its walk code passes 16 bits).
TEST(VolumeTreeDepth, WalkCodesPastSixteenBits) {
  const int depth = 17000;
  CBSPVolumic bsp;
  CBSPNode* leaf = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_INSIDE};
  for (int k = depth; k > 0; --k) {
    CBSPNode* outside = new CBSPNode{nullptr, nullptr, 0, 0, 0, 0, BSP_OUTSIDE};
    leaf = new CBSPNode{outside, leaf, 0, 0, 1, float(k), BSP_SPLIT};
  }
  bsp.Root = leaf;
  OneWorkingTriangle(&bsp);
  for (int k = 0; k < 3; ++k) bsp.Vertices[k].Calc.z = -30000.0f;
  bsp.InOut(0, 0, bsp.Root, 1.0f);
  EXPECT_EQ(bsp.Faces[0].Code, -1);
  bsp.Free();
  bsp.FreeWorking();
}

}  // namespace
