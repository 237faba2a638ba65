// The rough codes and principal axes of strokes: the known strokes with their
// four codes, the probe lines' and crossings' exclusions, degenerate and
// over-long strokes, and the axes against numpy's eigenvectors.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "scriptapi/strokes/rough.h"
#include "scriptapi/strokes/segments.h"
#include "stroke_lines.h"

namespace {

using recg_test::Chain;
using recg_test::Stroke;

TEST(RoughCodes, KnownStrokes) {
  Stroke x;
  x.Add(0, 0, 1, 1);
  x.Add(0, 1, 1, 0);
  Stroke square = Chain({0, 0, 1, 0, 1, 1, 0, 1, 0, 0});
  Stroke three_crossing_at_one_point = x;
  three_crossing_at_one_point.Add(0.52f, 0.4f, 0.48f, 0.6f);
  Stroke nearly_parallel;
  nearly_parallel.Add(0, 0, 1, 1);
  nearly_parallel.Add(0, 0.2f, 1, 0.8f);
  Stroke vertical;
  vertical.Add(0, 0, 0, 1);
  Stroke point;
  point.Add(0.5f, 0.5f, 0.5f, 0.5f);
  const struct {
    const char* name;
    Stroke s;
    int rough, probe, extremity, turn;  // -1: not checked
  } rows[] = {
      {"X of two segments", x, 1, 66, 7, 1},
      {"three joined, turning back", Chain({0, 0, 0.5f, 0, 0.2f, 0.02f, 0.2f, 1}), 256, -1, -1, 16},
      {"out and straight back", Chain({0, 0, 1, 0, 0, 0.01f}), 0, -1, -1, 0},
      {"on the box edges", square, 0, 0, -1, 0},
      {"three crossings at one point", three_crossing_at_one_point, 2, -1, -1, 1},
      {"nearly parallel crossing", nearly_parallel, -1, -1, -1, 0},
      {"single vertical segment", vertical, 0, 0, 32, 0},
      {"empty", Stroke{}, 0, 0, 0, 0},
      {"a point: both extents 0", point, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    NB = 17;
    int rough = -9, probe = -9, extremity = -9, turn = -9;
    processpatternGrossomodo(r.s.starts.data(), r.s.ends.data(), r.s.n(), &rough, &probe, &extremity, &turn);
    if (r.rough >= 0) {
      EXPECT_EQ(rough, r.rough);
    }
    if (r.probe >= 0) {
      EXPECT_EQ(probe, r.probe);
    }
    if (r.extremity >= 0) {
      EXPECT_EQ(extremity, r.extremity);
    }
    if (r.turn >= 0) {
      EXPECT_EQ(turn, r.turn);
    }
    EXPECT_EQ(NB, 17);  // the signature's count is left alone
  }
}

// Only the working copy's 256 segments are read: a pen lift past them adds nothing.
TEST(RoughCodes, StrokesPastTheWorkingCopyAreCut) {
  const struct {
    int lift_at, n, gaps;
  } rows[] = {{100, 300, 1}, {260, 300, 0}, {255, 256, 1}, {256, 300, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.lift_at);
    Stroke s;
    for (int i = 0; i < r.n; ++i) {
      const float y = i >= r.lift_at ? 60.0f : 0.0f;
      s.Add((float)i, y, (float)i + 1, y);
    }
    int rough, probe, extremity, turn;
    processpatternGrossomodo(s.starts.data(), s.ends.data(), s.n(), &rough, &probe, &extremity, &turn);
    EXPECT_EQ(rough % 16, r.gaps);
  }
}

TEST(RoughCodes, UndefinedCoordinatesCountAsFalse) {
  Stroke s;
  s.Add(NAN, 0, 1, INFINITY);
  s.Add(0, 1, NAN, NAN);
  int rough, probe, extremity, turn;
  processpatternGrossomodo(s.starts.data(), s.ends.data(), s.n(), &rough, &probe, &extremity, &turn);
  EXPECT_EQ(probe, 0);
  EXPECT_EQ(turn, 0);
}

// Crossing test: proper crossings only, more than 0.001 in from the ends.
TEST(SegIntersect, ProperCrossingsOnly) {
  const struct {
    const char* name;
    CVector a, b, c, d;
    int result;
    float x, y;
  } rows[] = {
      {"X", {0, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 0, 0}, 1, 0.5f, 0.5f},
      {"shared endpoint", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0, 0, 0},
      {"touching", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, 0, 0, 0},
      {"0.0005 in from an end", {0, 0, 0}, {1, 0, 0}, {0.0005f, -1, 0}, {0.0005f, 1, 0}, 0, 0, 0},
      {"0.002 in from an end", {0, 0, 0}, {1, 0, 0}, {0.002f, -1, 0}, {0.002f, 1, 0}, 1, 0.002f, 0},
      {"zero-length second", {0, 0, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}, 0, 0, 0},
      {"apart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 2, 0}, 0, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    ptIntersection = CVector{-7, -7, -7};
    EXPECT_EQ(segintersect(&r.a, &r.b, &r.c, &r.d), r.result);
    EXPECT_NEAR(ptIntersection.x, r.result ? r.x : -7, 1e-5f);
    EXPECT_NEAR(ptIntersection.y, r.result ? r.y : -7, 1e-5f);
    EXPECT_FLOAT_EQ(ptIntersection.z, -7);
  }
}

// Covariance of (0,0) (2,1) (2,1) (3,3) (3,3) (1,2): numpy's eigh gives the in-plane
// eigenvectors (0.6913484, 0.72252155, 0) and (-0.72252155, 0.6913484, 0).
TEST(Orientation2D, AxesAreThePrincipalAxes) {
  Stroke s = Chain({0, 0, 2, 1, 3, 3, 1, 2});
  CVector a1, a2;
  Orientation2D(s.starts.data(), s.ends.data(), s.n(), &a1, &a2);
  const CVector major = {0.6913484f, 0.72252155f, 0}, minor = {-0.72252155f, 0.6913484f, 0};
  const float d1 = fabsf(a1.x * major.x + a1.y * major.y + a1.z * major.z);
  const float d2 = fabsf(a2.x * major.x + a2.y * major.y + a2.z * major.z);
  const float e1 = fabsf(a1.x * minor.x + a1.y * minor.y + a1.z * minor.z);
  const float e2 = fabsf(a2.x * minor.x + a2.y * minor.y + a2.z * minor.z);
  EXPECT_TRUE((d1 > 0.9999f && e2 > 0.9999f) || (e1 > 0.9999f && d2 > 0.9999f)) << d1 << " " << e1;
  EXPECT_NEAR(a1.Norme(), 1, 1e-5f);
  EXPECT_NEAR(a2.Norme(), 1, 1e-5f);
}

TEST(Orientation2D, AnEmptyStrokeGivesTheAxesXAndY) {
  CVector a1 = {5, 5, 5}, a2 = {5, 5, 5};
  Orientation2D(nullptr, nullptr, 0, &a1, &a2);
  EXPECT_FLOAT_EQ(a1.x, 1);
  EXPECT_FLOAT_EQ(a1.y, 0);
  EXPECT_FLOAT_EQ(a2.y, 1);
  EXPECT_FLOAT_EQ(a2.z, 0);
}

}  // namespace
