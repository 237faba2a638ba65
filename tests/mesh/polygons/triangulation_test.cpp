// Tests of the polygon triangulation: ear cutting, closing fans, hole bridging,
// vertex copies, degenerate input, growing outputs and the shared call counter.

#include "mesh/polygons/triangulation.h"

#include <gtest/gtest.h>

#include <math.h>

#include <memory>
#include <thread>
#include <vector>

#include "mesh/object/object3d.h"

namespace {

struct Pt {
  float x, y;
};

const CVector Z{0, 0, 1};

// Vertices for a list of outlines, each outline indexing its own points.
struct Shape {
  std::vector<CVertex> V;
  std::vector<std::vector<int>> outlines;
  Shape& Outline(const std::vector<Pt>& pts) {
    std::vector<int> idx;
    for (const Pt& p : pts) {
      CVertex v{};
      v.Stok.Init(p.x, p.y, 0);
      idx.push_back((int)V.size());
      V.push_back(v);
    }
    outlines.push_back(idx);
    return *this;
  }
  void Figure(size_t k, CFigure& f) const {
    f.Free();
    for (int i : outlines[k]) f.Add(i);
  }
  void List(CList<CFigure>& l) const {
    l.Free();
    for (size_t k = 0; k < outlines.size(); ++k) Figure(k, *l.InsertLast());
  }
};

struct Out : CTriangulationOutput {
  ~Out() { Free(); }
  // Signed area about +z of triangle t (negative: clockwise seen from +z).
  double Area(int t) const {
    const CShortFace& f = Faces[t];
    const CVector a = Vertices[f.n0].Stok, b = Vertices[f.n1].Stok, c = Vertices[f.n2].Stok;
    return 0.5 * ((double)(b.x - a.x) * (c.y - a.y) - (double)(b.y - a.y) * (c.x - a.x));
  }
  double TotalArea() const {
    double s = 0;
    for (int t = 0; t < nFaces; ++t) s += Area(t);
    return s;
  }
  void ExpectClockwise() const {
    for (int t = 0; t < nFaces; ++t) EXPECT_LE(Area(t), 1e-6) << "triangle " << t;
  }
  void ExpectIndicesValid() const {
    for (int t = 0; t < nFaces; ++t) {
      for (int k : {Faces[t].n0, Faces[t].n1, Faces[t].n2}) {
        ASSERT_GE(k, 0);
        ASSERT_LT(k, nVertices);
      }
    }
  }
};

double Shoelace(const std::vector<Pt>& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Pt a = p[i], b = p[(i + 1) % p.size()];
    s += (double)a.x * b.y - (double)b.x * a.y;
  }
  return 0.5 * s;
}

std::vector<Pt> Circle(int n, float r, bool clockwise) {
  std::vector<Pt> p;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n * (clockwise ? -1 : 1);
    p.push_back(Pt{(float)(r * cos(a)), (float)(r * sin(a))});
  }
  return p;
}

}  // namespace

TEST(Triangulation, SmallOutlines) {
  Shape s;
  s.Outline({{0, 0}, {1, 0}}).Outline({{0, 0}, {1, 0}, {0, 1}});
  CFigure f;
  Out o;
  s.Figure(0, f);
  EXPECT_TRUE(TriangularisationSimple(s.V.data(), &f, Z, &o, 1, 2, 3, 4, 5));
  EXPECT_EQ(o.nFaces, 0);
  EXPECT_EQ(o.nVertices, 0);
  // Three points: one triangle in list order, counter-clockwise or not.
  s.Figure(1, f);
  EXPECT_TRUE(TriangularisationSimple2(s.V.data(), &f, Z, &o, 7, 8, 9, 10, 11, 12));
  ASSERT_EQ(o.nFaces, 1);
  EXPECT_EQ(o.nVertices, 3);
  const CShortFace& t = o.Faces[0];
  EXPECT_EQ(t.n0, 0);
  EXPECT_EQ(t.n1, 1);
  EXPECT_EQ(t.n2, 2);
  EXPECT_EQ(t.nT, 7);
  EXPECT_EQ(t.nT2, 8);
  EXPECT_EQ(t.nL, 9);
  EXPECT_EQ(t.nLV, 10);
  EXPECT_EQ(t.ref, 11);
  EXPECT_EQ(t.tag, 12);
}

TEST(Triangulation, ConvexOutlinesCloseWithOneFan) {
  // Clockwise: every node is passed over and the fan from the first point
  // covers the outline. Counter-clockwise: no ear, the fan reports false.
  for (bool cw : {true, false}) {
    Shape s;
    s.Outline(Circle(7, 1, cw));
    CFigure f;
    s.Figure(0, f);
    Out o;
    EXPECT_EQ(TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0), cw);
    ASSERT_EQ(o.nFaces, 5);
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(o.Faces[k].n0, 0);
      EXPECT_EQ(o.Faces[k].n1, k + 1);
      EXPECT_EQ(o.Faces[k].n2, k + 2);
    }
    EXPECT_NEAR(f_abs((float)o.TotalArea()), f_abs((float)Shoelace(Circle(7, 1, cw))), 1e-5);
  }
}

TEST(Triangulation, ConcaveOutlinesKeepAreaAndWinding) {
  struct Row {
    const char* name;
    std::vector<Pt> pts;  // clockwise about +z
  };
  std::vector<Pt> comb = {{0, 0}, {0, 3}};
  for (int k = 0; k < 4; ++k) {
    const float x = 1.0f + 2 * k;
    comb.insert(comb.end(), {{x, 3}, {x, 1}, {x + 1, 1}, {x + 1, 3}});
  }
  comb.insert(comb.end(), {{9, 3}, {9, 0}});
  std::vector<Pt> star;
  for (int i = 0; i < 10; ++i) {
    const double a = -2 * M_PI * i / 10;
    const float r = i % 2 ? 0.4f : 1.0f;
    star.push_back(Pt{(float)(r * cos(a)), (float)(r * sin(a))});
  }
  const Row rows[] = {
      {"L", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}},
      {"comb", comb},
      {"star", star},
      {"U with collinear points", {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 0}, {1.5f, 0}}},
  };
  for (const Row& r : rows) {
    Shape s;
    s.Outline(r.pts);
    CFigure f;
    s.Figure(0, f);
    Out o;
    EXPECT_TRUE(TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0)) << r.name;
    EXPECT_EQ(o.nVertices, (int)r.pts.size()) << r.name;
    EXPECT_EQ(o.nFaces, (int)r.pts.size() - 2) << r.name;
    EXPECT_NEAR(o.TotalArea(), Shoelace(r.pts), 1e-4) << r.name;
    o.ExpectClockwise();
    o.ExpectIndicesValid();
  }
}

// A dart (a clockwise quadrilateral with a reflex corner) is cut from its
// reflex corner, however near that corner lies to the opposite one: at a
// hundredth of the size the reflex corner lies within tol (SMALLF2) of it,
// as corners do around the pole of a finely divided sphere.
TEST(Triangulation, ADartIsCutFromItsReflexCorner) {
  const struct Row {
    const char* name;
    std::vector<Pt> pts;
  } darts[] = {
      {"reflex first corner", {{0.5f, -0.04f}, {1, 0}, {0.5f, -0.1f}, {0, 0}}},
      {"reflex second corner", {{0, 0}, {0.5f, -0.04f}, {1, 0}, {0.5f, -0.1f}}},
      {"reflex third corner", {{0.5f, -0.1f}, {0, 0}, {0.5f, -0.04f}, {1, 0}}},
      {"reflex last corner", {{1, 0}, {0.5f, -0.1f}, {0, 0}, {0.5f, -0.04f}}},
  };
  for (const Row& r : darts) {
    for (float scale : {1.0f, 0.01f}) {
      SCOPED_TRACE(testing::Message() << r.name << " at scale " << scale);
      std::vector<Pt> pts = r.pts;
      for (Pt& p : pts) p = Pt{p.x * scale, p.y * scale};
      Shape s;
      s.Outline(pts);
      CFigure f;
      s.Figure(0, f);
      Out o;
      EXPECT_TRUE(TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0));
      ASSERT_EQ(o.nFaces, 2);
      // Both triangles clockwise, covering the dart once: their unsigned areas
      // add up to its area.
      for (int t = 0; t < 2; ++t) EXPECT_LT(o.Area(t), 0) << "triangle " << t;
      EXPECT_NEAR(fabs(o.Area(0)) + fabs(o.Area(1)), -Shoelace(pts), 1e-6 * scale * scale);
    }
  }
}

TEST(Triangulation, SquareWithHole) {
  // Clockwise outline, counter-clockwise hole, given hole first.
  Shape s;
  s.Outline({{1, 1}, {3, 1}, {3, 3}, {1, 3}}).Outline({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
  CList<CFigure> l;
  s.List(l);
  Out o;
  const int before = count_number_of_triangularisation.load();
  EXPECT_TRUE(Triangularisation0(s.V.data(), &l, Z, &o, 1, 0, 0, 0, 6));
  EXPECT_EQ(count_number_of_triangularisation.load(), before + 1);
  EXPECT_EQ(l.Count(), 0);
  EXPECT_EQ(o.nFaces, 8);
  EXPECT_EQ(o.nVertices, 8);
  EXPECT_NEAR(o.TotalArea(), -(16.0 - 4.0), 1e-4);
  o.ExpectClockwise();
  o.ExpectIndicesValid();
  for (int t = 0; t < o.nFaces; ++t) EXPECT_EQ(o.Faces[t].tag, 6);
}

TEST(Triangulation, HolesOnALongOutline) {
  // A 60-point clockwise circle with three counter-clockwise square holes, one
  // of them tiny (dropped) and an empty one.
  Shape s;
  s.Outline(Circle(60, 10, true));
  s.Outline({{-6, -1}, {-4, -1}, {-4, 1}, {-6, 1}});
  s.Outline({{4, -1}, {6, -1}, {6, 1}, {4, 1}});
  s.Outline({{0, 5}, {0.005f, 5}, {0.005f, 5.005f}, {0, 5.005f}});
  s.Outline({{-1, -6}, {1, -6}, {1, -4}, {-1, -4}});
  CList<CFigure> l;
  s.List(l);
  l.InsertLast();
  Out o;
  EXPECT_TRUE(Triangularisation(s.V.data(), &l, Z, &o, 0, 0, 0, 0));
  EXPECT_NEAR(o.TotalArea(), Shoelace(Circle(60, 10, true)) + 12.0, 1e-2);
  EXPECT_EQ(o.nVertices, 72);
  o.ExpectClockwise();
  o.ExpectIndicesValid();
}

TEST(Triangulation, DegenerateInput) {
  struct Row {
    const char* name;
    std::vector<Pt> pts;
    bool one;  // also through the list entry with a single outline
  };
  const Row rows[] = {
      {"empty", {}, true},
      {"one point", {{1, 1}}, false},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}, true},
      {"all the same", {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, false},
      {"duplicate corners", {{0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}}, true},
      {"self-crossing", {{0, 0}, {2, 2}, {2, 0}, {0, 2}, {1, 3}, {-1, 1}}, false},
  };
  for (const Row& r : rows) {
    for (bool list : {false, true}) {
      if (list && !r.one) continue;
      Shape s;
      s.Outline(r.pts);
      Out o;
      if (list) {
        CList<CFigure> l;
        s.List(l);
        Triangularisation0(s.V.data(), &l, Z, &o, 0, 0, 0, 0, 0);
      } else {
        CFigure f;
        s.Figure(0, f);
        TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0);
      }
      EXPECT_LE(o.nFaces, r.pts.size() < 3 ? 0 : (int)r.pts.size() - 2) << r.name;
      EXPECT_LE(o.nVertices, (int)r.pts.size()) << r.name;
      o.ExpectIndicesValid();
    }
  }
  // Duplicate corners still cover the square.
  Shape s;
  s.Outline({{0, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 1}, {1, 0}});
  CFigure f;
  s.Figure(0, f);
  Out o;
  TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0);
  EXPECT_NEAR(o.TotalArea(), -1.0, 1e-5);
  // A negative index is refused without output.
  CFigure bad;
  for (int k : {0, 2, -3, 3, 5}) bad.Add(k);
  Out ob;
  EXPECT_FALSE(TriangularisationSimple(s.V.data(), &bad, Z, &ob, 0, 0, 0, 0, 0));
  EXPECT_EQ(ob.nFaces, 0);
}

TEST(Triangulation, VertexCopies) {
  Shape s;
  s.Outline({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  for (int i = 0; i < 4; ++i) {
    s.V[i].Map.x = 0.25f * i;
    s.V[i].Norm.Init(0, 0, 1);
    s.V[i].tag2 = 10 + i;
    s.V[i].tag = 99;
  }
  // Position, mapping, normal and tag2 are copied; tag is not.
  CFigure f;
  for (int k : {0, 1, 2, 3}) f.Add(k);
  Out o;
  TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0);
  ASSERT_EQ(o.nVertices, 4);
  EXPECT_EQ(o.nFaces, 2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o.Vertices[i].Map.x, 0.25f * i);
    EXPECT_EQ(o.Vertices[i].Norm.z, 1.0f);
    EXPECT_EQ(o.Vertices[i].tag2, 10 + i);
    EXPECT_EQ(o.Vertices[i].tag, 0);
  }
}

TEST(Triangulation, PointTests) {
  Shape s;
  s.Outline({{0, 0}, {0, 2}, {2, 0}, {0.5f, 0.5f}, {1, 0}, {0.0005f, 0.0005f}, {3, 3}});
  CFigure f;
  s.Figure(0, f);
  CVertex* V = s.V.data();
  // (0.5, 0.5) inside the clockwise triangle, on its side (1, 0) counts too,
  // (0.0005, 0.0005) lies within tol of a corner and is skipped.
  EXPECT_TRUE(TRIANGULARISATION_PointsInsideTriangle(V, &f, Z, 0, 1, 2));
  CFigure side;
  for (int k : {0, 1, 2, 4, 5}) side.Add(k);
  EXPECT_TRUE(TRIANGULARISATION_PointsInsideTriangle(V, &side, Z, 0, 1, 2));
  CFigure corner;
  for (int k : {0, 1, 2, 5, 6}) corner.Add(k);
  EXPECT_FALSE(TRIANGULARISATION_PointsInsideTriangle(V, &corner, Z, 0, 1, 2));
  EXPECT_FALSE(TRIANGULARISATION_PointsInsideTriangle(V, &f, Z, 0, 2, 1));  // counter-clockwise
  // Segments: a crossing, a touch at an end (inclusive only).
  Shape q;
  q.Outline({{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}, {1, 3}});
  CFigure e;
  e.Add(0);
  e.Add(1);
  CVertex* W = q.V.data();
  EXPECT_TRUE(TRIANGULARISATION_NouveauSegmentIntersectionnant(W, &e, Z, 2, 3, false));
  EXPECT_FALSE(TRIANGULARISATION_NouveauSegmentIntersectionnant(W, &e, Z, 4, 5, false));
  EXPECT_TRUE(TRIANGULARISATION_NouveauSegmentIntersectionnant(W, &e, Z, 5, 4, true));
  EXPECT_TRUE(TRIANGULARISATION_PlanSecant2(W, &e, 2, 3, Z));
  CFigure g;
  for (int k : {0, 1, 2}) g.Add(k);
  EXPECT_FALSE(TRIANGULARISATION_PlanSecant2(W, &g, 0, 1, Z));
  EXPECT_TRUE(TRIANGULARISATION_PlanSecant(W, &g, 0, 1, 0, -1, 0, 1));
  EXPECT_FALSE(TRIANGULARISATION_PlanSecant(W, &g, 0, 1, 0, -3, 0, 1));
  // Occurrences: the first point counts twice; a needle tip gives 1.
  EXPECT_EQ(FIGURE_Recurence(&g, W, 0), 2);
  EXPECT_EQ(FIGURE_Recurence(&g, W, 1), 1);
  EXPECT_EQ(FIGURE_Recurence(&g, W, 1, 0, 2), 0);
  EXPECT_EQ(FIGURE_Recurence(&g, W, 1, 0, 4), 1);
}

TEST(Triangulation, DegenerateAwareFan) {
  // Clockwise square with a point in the middle of its last side: the fan from
  // the first point would hold a zero-area triangle.
  Shape s;
  s.Outline({{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5f, 0}});
  for (int flag : {0, 1}) {
    CTriangulationContext c = TriangulationContext();
    c.fordegen = flag;
    CFigure f;
    s.Figure(0, f);
    Out o;
    EXPECT_TRUE(TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0, &c));
    ASSERT_EQ(o.nFaces, 3);
    EXPECT_EQ(o.Faces[0].n0, flag ? 1 : 0);
    int flat = 0;
    for (int t = 0; t < 3; ++t) flat += f_abs((float)o.Area(t)) < 1e-6f;
    EXPECT_EQ(flat, flag ? 0 : 1);
    EXPECT_NEAR(o.TotalArea(), -1.0, 1e-5);
  }
}

TEST(Triangulation, OutputsGrowPastAnyFixedSize) {
  // A remainder of 2500 points through the degenerate-aware fan, appended to an
  // output that already holds one triangle in a small caller array.
  Shape s;
  s.Outline(Circle(2500, 100, true));
  CFigure f;
  s.Figure(0, f);
  Out o;
  o.Vertices = (CVertex*)malloc(2 * sizeof(CVertex));
  o.VerticesCapacity = 2;
  o.Faces = (CShortFace*)malloc(sizeof(CShortFace));
  o.FacesCapacity = 1;
  o.nFaces = 1;
  o.Faces[0] = CShortFace{};
  CTriangulationContext c = TriangulationContext();
  c.fordegen = 1;
  EXPECT_TRUE(TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0, &c));
  EXPECT_EQ(o.nFaces, 1 + 2498);
  EXPECT_EQ(o.nVertices, 2500);
  EXPECT_GE(o.FacesCapacity, o.nFaces);
  EXPECT_FALSE(o.Failed);
}

// An output writing into a block of the caller's moves its vertices to an
// array of its own once the block is full, and leaves the block to the caller.
TEST(Triangulation, OutputsLeaveALentBlockWhenFull) {
  Shape s;
  s.Outline(Circle(2500, 100, true));
  CFigure f;
  s.Figure(0, f);
  std::unique_ptr<CVertex[]> block(new CVertex[2]());
  block[0].Stok = CVector{7, 8, 9};
  {
    Out o;
    o.Vertices = block.get();
    o.VerticesCapacity = 2;
    o.nVertices = 1;
    o.Borrowed = true;
    CTriangulationContext c = TriangulationContext();
    EXPECT_TRUE(TriangularisationSimple(s.V.data(), &f, Z, &o, 0, 0, 0, 0, 0, &c));
    EXPECT_FALSE(o.Borrowed);
    EXPECT_NE(o.Vertices, block.get());
    EXPECT_EQ(o.nVertices, 1 + 2500);
    EXPECT_EQ(o.Vertices[0].Stok.x, 7.0f);
    EXPECT_EQ(o.Vertices[0].Stok.z, 9.0f);
    EXPECT_FALSE(o.Failed);
  }  // the output frees its own array only
  EXPECT_EQ(block[0].Stok.y, 8.0f);
}

TEST(Triangulation, CounterFromTwoThreads) {
  Shape s;
  s.Outline({{1, 1}, {3, 1}, {3, 3}, {1, 3}}).Outline({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
  const int before = count_number_of_triangularisation.load();
  auto work = [&s]() {
    for (int i = 0; i < 200; ++i) {
      CList<CFigure> l;
      s.List(l);
      Out o;
      Triangularisation0(s.V.data(), &l, Z, &o, 0, 0, 0, 0, 0);
      EXPECT_EQ(o.nFaces, 8);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(count_number_of_triangularisation.load(), before + 400);
}
