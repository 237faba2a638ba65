// Metaball sets: the adders and their capacity, the segment functions, the
// potential and its normal against a double-precision evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "mesh/volumes/isosurface.h"
#include "mesh/volumes/metaballs.h"

namespace {

CVector MetaV(float x, float y, float z) { return CVector{x, y, z}; }

TEST(Metaballs, DefaultsAndAdders) {
  auto m = std::make_unique<CMetaballs>();
  EXPECT_EQ(m->nBalls, 0);
  EXPECT_EQ(m->nTubes, 0);
  EXPECT_EQ(m->nCells, -1);
  EXPECT_EQ(m->Centring, 1);
  EXPECT_EQ(m->VertexBuffer, 1);
  EXPECT_EQ(m->Normals, 1);
  EXPECT_EQ(m->Iter, 4);
  EXPECT_EQ(m->Built, 0);
  EXPECT_EQ(m->Extent, 100000.0f);
  EXPECT_TRUE(m->AddMetaball(MetaV(1, 2, 3), 0.5f));
  EXPECT_TRUE(m->SubMetaball(MetaV(4, 5, 6), 1.5f));
  EXPECT_TRUE(m->AddMetaballTube(MetaV(0, 0, 0), MetaV(0, 1, 0), 0.25f, 0.75f));
  EXPECT_TRUE(m->SubMetaballTube(MetaV(1, 0, 0), MetaV(2, 0, 0), 2, 3));
  ASSERT_EQ(m->nBalls, 2);
  EXPECT_EQ(m->Balls[0].negative, 0);
  EXPECT_EQ(m->Balls[1].negative, 1);
  EXPECT_EQ(m->Balls[1].radius, 1.5f);
  ASSERT_EQ(m->nTubes, 2);
  EXPECT_EQ(m->Tubes[0].vb, 0.75f);
  EXPECT_EQ(m->Tubes[0].negative, 0);
  EXPECT_EQ(m->Tubes[1].negative, 1);
  m->SetEquipotentielle(0.25f, 0.5f);
  EXPECT_EQ(m->Equipotentielle, 0.25f);
  EXPECT_FLOAT_EQ(m->Scale, 0.005f);
}

TEST(Metaballs, TheAddersRefuseTheNextBallOrTubeOnceFull) {
  auto m = std::make_unique<CMetaballs>();
  while (m->nBalls < METABALLS_MAX_BALLS) ASSERT_TRUE(m->AddMetaball(MetaV(0, 0, 0), 1));
  while (m->nTubes < METABALLS_MAX_TUBES) ASSERT_TRUE(m->SubMetaballTube(MetaV(0, 0, 0), MetaV(1, 0, 0), 1, 1));
  EXPECT_FALSE(m->AddMetaball(MetaV(0, 0, 0), 1));
  EXPECT_FALSE(m->SubMetaball(MetaV(0, 0, 0), 1));
  EXPECT_FALSE(m->AddMetaballTube(MetaV(0, 0, 0), MetaV(1, 0, 0), 1, 1));
  EXPECT_FALSE(m->SubMetaballTube(MetaV(0, 0, 0), MetaV(1, 0, 0), 1, 1));
  EXPECT_EQ(m->nBalls, METABALLS_MAX_BALLS);
  EXPECT_EQ(m->nTubes, METABALLS_MAX_TUBES);
  // A count set out of range by an owner refuses too.
  m->nBalls = -5;
  EXPECT_FALSE(m->AddMetaball(MetaV(0, 0, 0), 1));
}

TEST(Metaballs, SegmentFunctions) {
  const CVector a = MetaV(0, 0, 0), b = MetaV(2, 0, 0);
  struct Row {
    CVector p;
    float d2, s;
  } rows[] = {
      {MetaV(-1, 1, 0), 2, 1},     // before a: |p - a|^2, value at a
      {MetaV(1, 3, 0), 9, 2},      // over the middle: halfway value
      {MetaV(0.5f, 0, 2), 4, 1.5f},
      {MetaV(5, 0, 4), 25, 3},     // beyond b: |p - b|^2, value at b
  };
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(DistancePointSegment(r.p, a, b), r.d2);
    EXPECT_FLOAT_EQ(PotentielPointSegment(r.p, a, b, 1, 3), r.s);
  }
  EXPECT_FLOAT_EQ(dist(MetaV(1, 2, 3), MetaV(0, 0, 0)), 14);
}

TEST(Metaballs, EdgeCasesOfThePotential) {
  auto m = std::make_unique<CMetaballs>();
  // One ball: F = r / d^2.
  m->AddMetaball(MetaV(1, 1, 1), 3);
  EXPECT_FLOAT_EQ(m->Potentiel(MetaV(3, 1, 1)), 0.75f);
  // A negative ball of the same radius at the same centre: zero everywhere.
  m->SubMetaball(MetaV(1, 1, 1), 3);
  EXPECT_EQ(m->Potentiel(MetaV(3, 1, 1)), 0.0f);
  EXPECT_EQ(m->Potentiel(MetaV(-4, 2, 7)), 0.0f);
  // A tube with a = b: a ball of strength value-at-a.
  m->nBalls = 0;
  m->AddMetaballTube(MetaV(1, 1, 1), MetaV(1, 1, 1), 2, 9);
  EXPECT_FLOAT_EQ(m->Potentiel(MetaV(1, 3, 1)), 0.5f);
  // Beyond b: value-at-b / |p - b|^2.
  m->nTubes = 0;
  m->AddMetaballTube(MetaV(0, 0, 0), MetaV(1, 0, 0), 2, 8);
  EXPECT_FLOAT_EQ(m->Potentiel(MetaV(3, 0, 0)), 2.0f);
}

TEST(Metaballs, GradiantOfOneBallAndTheSwitchToDifferences) {
  auto m = std::make_unique<CMetaballs>();
  m->AddMetaball(MetaV(1, 0, 0), 2);
  const CVector n = m->Gradiant(MetaV(1, 3, 4));
  EXPECT_NEAR(n.x, 0, 1e-6);
  EXPECT_NEAR(n.y, 0.6, 1e-6);
  EXPECT_NEAR(n.z, 0.8, 1e-6);
  // A tube far away: the ball's normal now comes from differences, and
  // differs from the exact one by their error only.
  m->AddMetaballTube(MetaV(100, 0, 0), MetaV(101, 0, 0), 1e-6f, 1e-6f);
  const CVector d = m->Gradiant(MetaV(1, 3, 4));
  EXPECT_NEAR(d.y, 0.6, 1e-3);
  EXPECT_NEAR(d.z, 0.8, 1e-3);
  // Negative sources: the normal still points where the field falls.
  auto k = std::make_unique<CMetaballs>();
  k->SubMetaball(MetaV(0, 0, 0), 1);
  const CVector g = k->Gradiant(MetaV(0, 2, 0));
  EXPECT_NEAR(g.y, -1, 1e-6);
}

// The field and its gradient in double precision.
struct MetaballsDouble {
  const CMetaballs& m;
  static double D2Seg(const double p[3], const CVector& a, const CVector& b, double* s, double va, double vb) {
    const double ab[3] = {(double)b.x - a.x, (double)b.y - a.y, (double)b.z - a.z};
    const double ap[3] = {p[0] - a.x, p[1] - a.y, p[2] - a.z};
    const double t = ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2];
    const double L = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    double q[3];
    if (t <= 0) {
      *s = va;
      for (int i = 0; i < 3; ++i) q[i] = (&a.x)[i];
    } else if (L <= t) {
      *s = vb;
      for (int i = 0; i < 3; ++i) q[i] = (&b.x)[i];
    } else {
      *s = va + t * (vb - va) / L;
      for (int i = 0; i < 3; ++i) q[i] = (&a.x)[i] + t / L * ab[i];
    }
    return (p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]);
  }
  double F(const double p[3]) const {
    double f = 0;
    for (int i = 0; i < m.nBalls; ++i) {
      const CMetaBall& b = m.Balls[i];
      const double d2 = (p[0] - b.centre.x) * (p[0] - b.centre.x) + (p[1] - b.centre.y) * (p[1] - b.centre.y) +
                        (p[2] - b.centre.z) * (p[2] - b.centre.z);
      f += (b.negative ? -1.0 : 1.0) * b.radius / d2;
    }
    for (int i = 0; i < m.nTubes; ++i) {
      const CMetaTube& t = m.Tubes[i];
      double s;
      const double d2 = D2Seg(p, t.a, t.b, &s, t.va, t.vb);
      f += (t.negative ? -1.0 : 1.0) * s / d2;
    }
    return f;
  }
};

TEST(Metaballs, FieldAndNormalAgainstDoublePrecisionAtSeededPoints) {
  auto m = std::make_unique<CMetaballs>();
  std::mt19937 rng(1906);
  std::uniform_real_distribution<float> pos(-5, 5), str(0.5f, 2);
  for (int i = 0; i < 20; ++i) {
    const CVector c = MetaV(pos(rng), pos(rng), pos(rng));
    if (i % 5 == 4)
      m->SubMetaball(c, str(rng) * 0.2f);
    else
      m->AddMetaball(c, str(rng));
  }
  const MetaballsDouble ref{*m};
  // Balls only: the exact gradient.
  int checked = 0;
  for (int i = 0; i < 1000; ++i) {
    const double p[3] = {pos(rng) * 1.5, pos(rng) * 1.5, pos(rng) * 1.5};
    const CVector pf = MetaV((float)p[0], (float)p[1], (float)p[2]);
    const double pd[3] = {pf.x, pf.y, pf.z};
    const double f = ref.F(pd);
    // Points near a cancellation are left out of the relative check.
    double mag = 0;
    for (int b = 0; b < m->nBalls; ++b) mag += m->Balls[b].radius / dist(pf, m->Balls[b].centre);
    if (std::fabs(f) < 1e-2 * mag) continue;
    EXPECT_NEAR(m->Potentiel(pf), f, 1e-5 * std::fabs(f) + 1e-7) << i;
    double g[3] = {0, 0, 0};
    for (int b = 0; b < m->nBalls; ++b) {
      const CMetaBall& ball = m->Balls[b];
      const double d[3] = {pd[0] - ball.centre.x, pd[1] - ball.centre.y, pd[2] - ball.centre.z};
      const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
      for (int a = 0; a < 3; ++a) g[a] += (ball.negative ? 2.0 : -2.0) * ball.radius * d[a] / (d2 * d2);
    }
    const double gl = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    if (gl < 1e-3 * mag) continue;
    const CVector n = m->Gradiant(pf);
    // Up to the sign, which the step of 0.1 decides.
    const double dot = (n.x * g[0] + n.y * g[1] + n.z * g[2]) / gl;
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-4) << i;
    ++checked;
  }
  EXPECT_GT(checked, 500);

  // With five tubes: central differences, not divided by 2h.
  for (int i = 0; i < 5; ++i)
    m->AddMetaballTube(MetaV(pos(rng), pos(rng), pos(rng)), MetaV(pos(rng), pos(rng), pos(rng)), str(rng), str(rng));
  const MetaballsDouble ref2{*m};
  checked = 0;
  for (int i = 0; i < 1000; ++i) {
    const CVector pf = MetaV(pos(rng) * 1.5f, pos(rng) * 1.5f, pos(rng) * 1.5f);
    const double pd[3] = {pf.x, pf.y, pf.z};
    const double f = ref2.F(pd);
    double mag = 0;
    for (int b = 0; b < m->nBalls; ++b) mag += m->Balls[b].radius / dist(pf, m->Balls[b].centre);
    for (int t = 0; t < m->nTubes; ++t) mag += 2 / DistancePointSegment(pf, m->Tubes[t].a, m->Tubes[t].b);
    if (std::fabs(f) < 1e-2 * mag) continue;
    EXPECT_NEAR(m->Potentiel(pf), f, 1e-5 * std::fabs(f) + 1e-7) << i;
    ++checked;
  }
  EXPECT_GT(checked, 500);
  // The estimate at one point: the six differences, normalised.
  const CVector p = MetaV(0.3f, -0.7f, 1.1f);
  CVector g;
  const float h = 0.001f;
  g.x = m->Potentiel(MetaV(p.x + h, p.y, p.z)) - m->Potentiel(MetaV(p.x - h, p.y, p.z));
  g.y = m->Potentiel(MetaV(p.x, p.y + h, p.z)) - m->Potentiel(MetaV(p.x, p.y - h, p.z));
  g.z = m->Potentiel(MetaV(p.x, p.y, p.z + h)) - m->Potentiel(MetaV(p.x, p.y, p.z - h));
  g.Normalise();
  const CVector n = m->Gradiant(p);
  EXPECT_NEAR(std::fabs(n.x * g.x + n.y * g.y + n.z * g.z), 1.0, 1e-6);
  EXPECT_LT(m->Potentiel(p + 0.1f * n), m->Potentiel(p));
}

}  // namespace

namespace {

// The set read point by point through its public potential, as the sweep
// would read a plain field.
struct PointByPoint {
  const CMetaballs* set;
  int steps;
  void ExactSharing() {}
  float Value(const CVector& p) const { return set->Potentiel(p); }
  CVector Place(const CVector& P, float vP, const CVector& Q, float vQ, float) const {
    return set->EquiPotentielle(P, Q, vP, vQ, steps);
  }
};

}  // namespace

// Calculate reads the field in batches and keeps each edge's crossing: its
// mesh and normals are the ones of the potential read point by point, to the
// bit (balls and tubes of both signs, a tube of no length, counts that fill no
// whole batch; without tubes, the exact gradient; one refinement step or four).
class MetaballsBatches : public ::testing::TestWithParam<std::pair<bool, int>> {};

TEST_P(MetaballsBatches, TheMeshIsTheOneOfThePotentialReadPointByPoint) {
  const bool tubes = GetParam().first;
  auto m = std::make_unique<CMetaballs>();
  m->Centring = 0;
  m->VertexBuffer = 0;
  m->Iter = GetParam().second;
  m->AddMetaball(MetaV(0, 0, 0), 0.5f);
  m->AddMetaball(MetaV(0.7f, 0.2f, 0), 0.3f);
  m->SubMetaball(MetaV(0.3f, 0.5f, 0.1f), 0.05f);
  m->AddMetaball(MetaV(-0.6f, 0.1f, 0.4f), 0.25f);
  m->AddMetaball(MetaV(0.1f, -0.7f, -0.3f), 0.2f);
  if (tubes) {
    m->AddMetaballTube(MetaV(0, 0, 0), MetaV(0, 1.5f, 0), 0.3f, 0.1f);
    m->AddMetaballTube(MetaV(0, 1.5f, 0), MetaV(0.8f, 2.1f, 0.2f), 0.1f, 0.05f);
    m->AddMetaballTube(MetaV(0, 1.5f, 0), MetaV(-0.7f, 2, -0.3f), 0.12f, 0.04f);
    m->SubMetaballTube(MetaV(-0.2f, 0.6f, 0.5f), MetaV(0.2f, 0.6f, 0.5f), 0.02f, 0.02f);
    m->AddMetaballTube(MetaV(0.4f, -0.2f, 0.4f), MetaV(0.4f, -0.2f, 0.4f), 0.08f, 0.08f);
    m->AddMetaballTube(MetaV(0, 0, 0), MetaV(1.2f, -0.3f, 0.1f), 0.2f, 0.06f);
    m->AddMetaballTube(MetaV(0, 0, 0), MetaV(-1.1f, -0.2f, -0.4f), 0.2f, 0.06f);
  }
  m->SetEquipotentielle(3.8f, 0.0001f);
  m->CellSize = 0.07f;
  ASSERT_GT(m->Calculate(), 0);
  ASSERT_GT(m->Result.nFaces, 100);

  IsoSurfaceSweep<PointByPoint> sweep;
  PointByPoint field{m.get(), m->Iter};
  int mn[3], mx[3];
  for (int a = 0; a < 3; ++a) mn[a] = m->CellMin[a] - 3, mx[a] = m->CellMax[a] + 3;
  ASSERT_TRUE(sweep.Begin(mn, mx, m->CellSize));
  for (int i = 0; i < m->nBalls; ++i) ASSERT_TRUE(sweep.Activate(m->Balls[i].centre));
  for (int i = 0; i < m->nTubes; ++i)
    for (int s = 0; s < 20; ++s) {
      const CMetaTube& t = m->Tubes[i];
      ASSERT_TRUE(sweep.Activate(t.a + ((float)s * 0.05f) * (t.b - t.a)));
    }
  sweep.Evaluate(field);
  ASSERT_TRUE(sweep.Sweep(field, m->Equipotentielle));

  ASSERT_EQ(m->Result.nVertices, (int)sweep.vertices.size());
  ASSERT_EQ(m->Result.nFaces, (int)sweep.faces.size() / 3);
  for (int i = 0; i < m->Result.nVertices; ++i) {
    const CVertex& v = m->Result.Vertices[i];
    const CVector& w = sweep.vertices[(size_t)i];
    ASSERT_TRUE(v.Stok.x == w.x && v.Stok.y == w.y && v.Stok.z == w.z) << i;
    const CVector n = m->Gradiant(w);
    ASSERT_TRUE(v.Norm.x == n.x && v.Norm.y == n.y && v.Norm.z == n.z) << i;
  }
  for (int f = 0; f < m->Result.nFaces; ++f) {
    const CFace& face = m->Result.Faces[f];
    ASSERT_EQ(face.v0, sweep.faces[3 * (size_t)f]) << f;
    ASSERT_EQ(face.v1, sweep.faces[3 * (size_t)f + 1]) << f;
    ASSERT_EQ(face.v2, sweep.faces[3 * (size_t)f + 2]) << f;
  }
  m->Free();
}

INSTANTIATE_TEST_SUITE_P(Sets, MetaballsBatches,
                         ::testing::Values(std::make_pair(true, 4), std::make_pair(true, 1), std::make_pair(false, 4)));
