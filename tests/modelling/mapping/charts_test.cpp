// Chart projections: the flat test, the axis and scale pair each form picks,
// the cylinder wrap, the upright turn, the per-chart list forms against the
// tag scans, orientation of flat charts, zero ranges and refused objects.
#include "modelling/mapping/charts.h"

#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "mesh_helpers.h"

namespace charts_test {

// A closed box [-sx, sx] x [-sy, sy] x [-sz, sz] of 12 faces, all of chart 1.
void ChBox(Obj& o, float sx, float sy, float sz) {
  BuildCubeOutward(o, -1, 1);
  for (int i = 0; i < o.nVertices; ++i) {
    CVector& p = o.Vertices[i].Stok;
    p.x *= sx, p.y *= sy, p.z *= sz;
  }
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].Norm = WindingNormal(o, o.Faces[i]), o.Faces[i].tag = 1;
  o.Radius = 10;
}

// An octahedron with tips at (+-sx, 0, 0), (0, +-sy, 0), (0, 0, +-sz), chart 1:
// its corner cloud is symmetric, so its box has the world axes.
void ChOcta(Obj& o, float sx, float sy, float sz) {
  Build(o, {{sx, 0, 0}, {-sx, 0, 0}, {0, sy, 0}, {0, -sy, 0}, {0, 0, sz}, {0, 0, -sz}},
        {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 1;
  o.Radius = 10;
}

// An open tube about y of radius 1 and height 4, charts 1 (lower half) and 2.
void ChTube(Obj& o) {
  std::vector<CVector> p;
  std::vector<Tri> t;
  const int seg = 16, rows = 6;
  for (int r = 0; r <= rows; ++r)
    for (int s = 0; s < seg; ++s) {
      const float a = 6.2831853f * s / seg;
      p.push_back({cosf(a), -2 + 4.0f * r / rows + 0.1f * sinf(3 * a), sinf(a)});
    }
  for (int r = 0; r < rows; ++r)
    for (int s = 0; s < seg; ++s) {
      const int a = r * seg + s, b = r * seg + (s + 1) % seg;
      t.push_back({a, a + seg, b});
      t.push_back({b, a + seg, b + seg});
    }
  Build(o, p, t);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = i < o.nFaces / 2 ? 1 : 2;
  o.Radius = 3;
}

std::vector<float> Pairs(const CObject3D& o) {
  std::vector<float> r;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    for (const CVector2* m : {&f.mp0, &f.mp1, &f.mp2}) r.push_back(m->u), r.push_back(m->v);
  }
  return r;
}

TEST(ChartProjection, FlatTest) {
  Obj plane;
  std::vector<CVector> p;
  std::vector<Tri> t;
  GridMesh(4, p, t);
  for (CVector& q : p) q = CVector{q.x, q.z, 5.0f};  // the plane z = 5
  Build(plane, p, t);
  for (int i = 0; i < plane.nFaces; ++i) plane.Faces[i].tag = 3;
  plane.Radius = 10;
  Obj box;
  ChBox(box, 1, 1, 1);
  const struct {
    CObject3D* o;
    int chart, flat;
  } rows[] = {
      {&plane, 3, 1},  // z range 0 < 0.5
      {&box, 1, 0},    // centres span 4/3 on every axis
      {&box, 9, 1},    // no faces: the ranges stay negative
  };
  for (const auto& r : rows) EXPECT_EQ(IsPlanarTag(r.o, r.chart), r.flat) << r.chart;
  box.Faces[3].v1 = 99;
  EXPECT_EQ(IsPlanarTag(&box, 9), 0);
  EXPECT_EQ(IsPlanarTag(nullptr, 1), 0);
}

TEST(ChartProjection, ScalePairsAndAxisChoice) {
  const float R = 10, ring = 1.8006326f;
  const struct {
    CVector size;  // half sizes = box extents
    bool octahedron, planar;
    float sU, sV;
  } rows[] = {
      {{1, 2, 4}, true, true, 4 * R / 2, 4 * R / 4},                // N = A0: (e1, e2)
      {{4, 2, 1}, true, true, 4 * R / 2, 4 * R / 4},                // N = A2: (e1, e0)
      {{1, 2, 4}, true, false, 4 * R / 4, ring * R / sqrtf(5.0f)},  // normals near A0: A2 along, then across
      {{1, 1, 1}, false, false, 4 * R / 1, ring * R / sqrtf(2.0f)},  // faces along N: the largest, A2
  };
  for (const auto& r : rows) {
    Obj o;
    if (r.octahedron)
      ChOcta(o, r.size.x, r.size.y, r.size.z);
    else
      ChBox(o, r.size.x, r.size.y, r.size.z);
    float su = 0, sv = 0;
    OrientedMappingTag(&o, 1, r.planar, &su, &sv);
    EXPECT_FLOAT_EQ(su, r.sU) << r.size.x;
    EXPECT_FLOAT_EQ(sv, r.sV) << r.size.x;
    for (int i = 0; i < o.nVertices; ++i) EXPECT_EQ(o.Vertices[i].tag, 1);
  }
  // The cube projects along A2 = z: corners above each other share their pair.
  Obj o;
  ChBox(o, 1, 1, 1);
  float su, sv;
  OrientedMappingTag(&o, 1, true, &su, &sv);
  std::vector<CVector2> at(8, CVector2{{-1}, {-1}});
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    const int c[3] = {f.v0, f.v1, f.v2};
    const CVector2* m[3] = {&f.mp0, &f.mp1, &f.mp2};
    for (int k = 0; k < 3; ++k) at[c[k]] = *m[k];
  }
  for (int i = 0; i < 4; ++i) {  // vertex i + 4 lies above vertex i
    EXPECT_FLOAT_EQ(at[i].u, at[i + 4].u);
    EXPECT_FLOAT_EQ(at[i].v, at[i + 4].v);
    for (float x : {at[i].u, at[i].v}) EXPECT_TRUE(fabsf(x - 0.001f / 2.002f) < 1e-6f || fabsf(x - 2.001f / 2.002f) < 1e-6f);
  }
}

TEST(ChartProjection, CylinderWrapAndZeroRange) {
  const float a[3] = {0.95f, 0.02f, 0.05f};
  Obj o;
  std::vector<CVector> p;
  for (float u : a) p.push_back({sinf(u * 6.2831853f), 0, cosf(u * 6.2831853f)});
  Build(o, p, {{0, 1, 2}});
  o.Faces[0].tag = 1;
  CMatrix id;
  id.Id();
  CylindricalMapping(&o, 1, id);
  // 0.02 and 0.05 become 1.02 and 1.05, then the chart spans 0.95 to 1.05.
  EXPECT_NEAR(o.Faces[0].mp0.u, 0.0f, 1e-4f);
  EXPECT_NEAR(o.Faces[0].mp1.u, 0.7f, 1e-4f);
  EXPECT_NEAR(o.Faces[0].mp2.u, 1.0f, 1e-4f);
  EXPECT_EQ(o.Faces[0].mp0.v, 0.0f);  // v untouched

  // All corners at one angle: the low end, not a division by zero.
  Obj line;
  Build(line, {{0, 0, 1}, {0, 1, 2}, {0, 2, 3}}, {{0, 1, 2}});
  line.Faces[0].tag = 1;
  CylindricalMapping(&line, 1, id);
  for (const CVector2* m : {&line.Faces[0].mp0, &line.Faces[0].mp1, &line.Faces[0].mp2}) EXPECT_EQ(m->u, 0.0f);
}

TEST(ChartProjection, CylindricalChartFillsUnitSquare) {
  Obj o;
  ChTube(o);
  float su, sv;
  OrientedMappingTag(&o, 1, false, &su, &sv);
  float lo[2] = {1, 1}, hi[2] = {0, 0};
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    if (f.tag != 1) continue;
    for (const CVector2* m : {&f.mp0, &f.mp1, &f.mp2}) {
      lo[0] = fminf(lo[0], m->u), hi[0] = fmaxf(hi[0], m->u);
      lo[1] = fminf(lo[1], m->v), hi[1] = fmaxf(hi[1], m->v);
    }
  }
  for (int k = 0; k < 2; ++k) {
    EXPECT_FLOAT_EQ(lo[k], 0.0f);
    EXPECT_FLOAT_EQ(hi[k], 1.0f);
  }
  EXPECT_TRUE(isfinite(su) && su > 0);
  EXPECT_TRUE(isfinite(sv) && sv > 0);
}

TEST(ChartProjection, ListFormsEqualTagScans) {
  for (int form = 0; form < 3; ++form) {
    Obj a, b;
    ChTube(a);
    ChTube(b);
    for (int chart = 1; chart <= 2; ++chart) {
      std::vector<int> faces;
      for (int i = 0; i < b.nFaces; ++i)
        if (b.Faces[i].tag == chart) faces.push_back(i);
      float su1 = 0, sv1 = 0, su2 = 0, sv2 = 0;
      if (form == 2) {
        OrientedMappingTagUp(&a, chart, true);
        OrientedMappingUpFaces(&b, faces.data(), (int)faces.size(), true);
      } else {
        OrientedMappingTag(&a, chart, form == 1, &su1, &sv1);
        OrientedMappingFaces(&b, faces.data(), (int)faces.size(), form == 1, &su2, &sv2);
      }
      EXPECT_EQ(su1, su2);
      EXPECT_EQ(sv1, sv2);
      EXPECT_EQ(IsPlanarTag(&a, chart), IsPlanarFaces(&b, faces.data(), (int)faces.size()));
    }
    EXPECT_EQ(Pairs(a), Pairs(b)) << form;
  }
}

TEST(ChartProjection, FlatChartKeepsOneOrientation) {
  // A tilted, gently rippled grid: every triangle's mapped area has one sign.
  for (bool up : {false, true}) {
    Obj o;
    std::vector<CVector> p;
    std::vector<Tri> t;
    GridMesh(8, p, t, 0.5f);
    for (CVector& q : p) q = CVector{q.x, 0.3f * q.x + 0.02f * sinf(3 * q.z), q.z + 0.2f * q.x};
    Build(o, p, t);
    for (int i = 0; i < o.nFaces; ++i) o.Faces[i].tag = 1;
    o.Radius = 6;
    float su, sv;
    if (up)
      OrientedMappingTagUp(&o, 1, true);
    else
      OrientedMappingTag(&o, 1, true, &su, &sv);
    int pos = 0, neg = 0;
    for (int i = 0; i < o.nFaces; ++i) {
      const CFace& f = o.Faces[i];
      const float area = (f.mp1.u - f.mp0.u) * (f.mp2.v - f.mp0.v) - (f.mp2.u - f.mp0.u) * (f.mp1.v - f.mp0.v);
      (area > 0 ? pos : neg)++;
      for (const CVector2* m : {&f.mp0, &f.mp1, &f.mp2}) {
        EXPECT_GE(m->u, 0.0f);
        EXPECT_LE(m->u, 1.0f);
        EXPECT_GE(m->v, 0.0f);
        EXPECT_LE(m->v, 1.0f);
      }
    }
    EXPECT_TRUE(pos == 0 || neg == 0) << pos << " " << neg;
  }
}

TEST(ChartProjection, UprightApplyFalseAndRefusals) {
  Obj o;
  ChTube(o);
  for (int i = 0; i < o.nFaces; ++i) o.Faces[i].mp1.Init(0.25f, 0.5f);
  const std::vector<float> before = Pairs(o);
  OrientedMappingTagUp(&o, 1, false);
  EXPECT_EQ(Pairs(o), before);
  o.Faces[0].v0 = -1;
  float su = 7, sv = 7;
  OrientedMappingTag(&o, 1, false, &su, &sv);
  OrientedMappingTagUp(&o, 1, true);
  EXPECT_EQ(Pairs(o), before);
  EXPECT_EQ(su, 0.0f);
  EXPECT_EQ(sv, 0.0f);
}

TEST(ChartProjection, SmallHelpers) {
  const struct {
    int c;
    float u, v;
  } rows[] = {{-1, 0.2f, 0.3f}, {0, 0.7f, 0.2f}, {1, 0.8f, 0.7f}, {3, 0.2f, 0.3f}};
  for (const auto& r : rows) {
    CVector2 uv{{0.2f}, {0.3f}};
    const CVector2 got = rotateMap(uv, r.c);
    EXPECT_FLOAT_EQ(uv.u, r.u) << r.c;
    EXPECT_FLOAT_EQ(uv.v, r.v) << r.c;
    EXPECT_EQ(got.u, uv.u);
  }
  CVector down{1, -2, 3}, up{1, 2, 3}, flat{1, 0, 3};
  EXPECT_EQ(Upie(down).y, -2);
  EXPECT_EQ(Upie(up).x, -1);
  EXPECT_EQ(Upie(up).y, -2);
  EXPECT_EQ(Upie(flat).y, 0);
}

}  // namespace charts_test
