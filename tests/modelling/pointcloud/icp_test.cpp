// The fitters: the base loop (shrinking inlier distance, stop rule, refusals, 2-D
// rows), each fitter's step, inliers and normals, the direction hold, the colour
// fitter's gradients and held rotation, and both rigid fits against Open3D.
#include <gtest/gtest.h>
#include <math.h>

#include <vector>

#include "modelling/pointcloud/icp.h"
#include "modelling/pointcloud/icpsteps.h"
#include "seeded.h"

namespace {

// A fitter whose steps return scripted sizes and record the inlier distances.
class ScriptedFit : public Icp {
 public:
  std::vector<float> distances;
  float stepSize = 1;
  int steps = 0;
  ScriptedFit(const float* M, int n, int d) : Icp(M, n, d) {}
  float fitStep(const float*, int, Matrix&, Matrix&) override {
    ++steps;
    return stepSize;
  }
  void getInliers(const float*, int T_num, Matrix&, Matrix&, float indist) override {
    distances.push_back(indist);
    activeCount = 0;
    for (int i = 0; i < T_num; ++i) active[activeCount++] = i;
  }
  float getResidual(const float*, int, Matrix&, Matrix&) override { return 0.5f; }
};

// Points on a grid of spacing `step`, n a side, z = 0 when flat.
std::vector<float> Grid(int n, float step, bool flat, int dims = 3) {
  std::vector<float> v;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < (flat ? 1 : n); ++k) {
        v.push_back(i * step);
        v.push_back(j * step);
        if (dims == 3) v.push_back(k * step);
      }
  return v;
}

std::vector<float> Shifted(std::vector<float> v, float dx, int dims = 3) {
  for (size_t i = 0; i < v.size(); i += dims) v[i] += dx;
  return v;
}

int Count(const std::vector<float>& v, int dims = 3) { return (int)v.size() / dims; }

TEST(PointCloudIcpBase, InlierDistancesShrinkToTheFloor) {
  const std::vector<float> M = Grid(3, 1, false);
  struct Case {
    float start;
    std::vector<float> expected;
  };
  const Case cases[] = {
      {0.04f, {0.04f, 0.05f, 0.05f}},
      {10.0f, {10.0f, 9.0f, 8.1f, 7.29f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    ScriptedFit f(M.data(), Count(M), 3);
    f.maxIterations = (int)c.expected.size() - 1;
    Matrix R = Matrix::eye(3), t(3, 1);
    EXPECT_EQ(f.fit(M.data(), Count(M), R, t, c.start), 0.5f);
    ASSERT_EQ(f.distances.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(f.distances[i], c.expected[i], 1e-5f);
    EXPECT_EQ(f.active, nullptr);
  }
  // Long runs settle at 0.05.
  ScriptedFit f(M.data(), Count(M), 3);
  f.maxIterations = 60;
  Matrix R = Matrix::eye(3), t(3, 1);
  f.fit(M.data(), Count(M), R, t, 10);
  EXPECT_FLOAT_EQ(f.distances.back(), 0.05f);
}

TEST(PointCloudIcpBase, TheStopRuleAndTheRefusals) {
  const std::vector<float> M = Grid(3, 1, false);
  for (float size : {0.0001f, 0.00011f}) {
    ScriptedFit f(M.data(), Count(M), 3);
    f.stepSize = size;
    Matrix R = Matrix::eye(3), t(3, 1);
    f.fit(M.data(), Count(M), R, t, -1);
    EXPECT_EQ(f.steps, size == 0.0001f ? 1 : 200) << size;
  }
  // Four model points: no tree, nothing moves.
  IcpPointToPoint few(M.data(), 4, 3);
  EXPECT_EQ(few.tree, nullptr);
  Matrix R = Matrix::eye(3), t(3, 1);
  t.at(0, 0) = 7;
  EXPECT_EQ(few.fit(M.data(), Count(M), R, t, -1), 0.0f);
  EXPECT_EQ(t.at(0, 0), 7.0f);
  EXPECT_EQ(R.at(0, 0), 1.0f);
  // Four template points, and a translation of the wrong shape.
  IcpPointToPoint f(M.data(), Count(M), 3);
  EXPECT_EQ(f.fit(M.data(), 4, R, t, -1), 0.0f);
  Matrix wrong(2, 1);
  EXPECT_EQ(f.fit(M.data(), Count(M), R, wrong, -1), 0.0f);
  EXPECT_TRUE(f.failed);
}

TEST(PointCloudIcpBase, TwoDimensionalModelsHoldFlatRows) {
  const std::vector<float> M = Grid(3, 1, true, 2);
  IcpPointToPoint f(M.data(), Count(M, 2), 2);
  ASSERT_NE(f.tree, nullptr);
  EXPECT_EQ(f.model.dims, 2);
  for (int i = 0; i < f.model.count; ++i) {
    EXPECT_EQ(f.model.values[3 * i], M[2 * i]);
    EXPECT_EQ(f.model.values[3 * i + 1], M[2 * i + 1]);
    EXPECT_EQ(f.model.values[3 * i + 2], 0.0f);
  }
  // A 2-D fit: the template shifted by 0.1 along x comes back.
  const std::vector<float> T = Shifted(M, 0.1f, 2);
  Matrix R = Matrix::eye(2), t(2, 1);
  f.fit(T.data(), Count(T, 2), R, t, -1);
  EXPECT_NEAR(t.at(0, 0), -0.1f, 1e-5f);
  EXPECT_NEAR(t.at(1, 0), 0.0f, 1e-5f);
}

// One step of a fitter from R = I, t = 0.
template <class F>
void OneStep(F& f, const std::vector<float>& T, Matrix& R, Matrix& t, int dims = 3) {
  f.maxIterations = 1;
  R = Matrix::eye(dims);
  t = Matrix(dims, 1);
  f.fit(T.data(), Count(T, dims), R, t, -1);
}

TEST(PointCloudIcpSteps, ATemplateOnItsModelStopsAtOnce) {
  const std::vector<float> M = Grid(4, 1, false);
  IcpPointToPoint f(M.data(), Count(M), 3);
  struct Counting : IcpPointToPoint {
    using IcpPointToPoint::IcpPointToPoint;
    int steps = 0;
    float last = -1;
    float fitStep(const float* T, int n, Matrix& R, Matrix& t) override {
      ++steps;
      return last = IcpPointToPoint::fitStep(T, n, R, t);
    }
  } c(M.data(), Count(M), 3);
  Matrix R = Matrix::eye(3), t(3, 1);
  c.fit(M.data(), Count(M), R, t, -1);
  EXPECT_EQ(c.steps, 1);
  EXPECT_LT(c.last, 1e-5f);
  EXPECT_NEAR((R - Matrix::eye(3)).l2norm(), 0, 1e-5f);
  EXPECT_NEAR(t.l2norm(), 0, 1e-5f);
}

TEST(PointCloudIcpSteps, AShiftComesBackInOneStep) {
  const std::vector<float> M = Grid(4, 1, false), T = Shifted(M, 0.01f);
  Matrix R, t;
  IcpPointToPoint p(M.data(), Count(M), 3);
  OneStep(p, T, R, t);
  EXPECT_NEAR(t.at(0, 0), -0.01f, 1e-5f);
  EXPECT_NEAR(t.at(1, 0), 0, 1e-5f);
  EXPECT_NEAR((R - Matrix::eye(3)).l2norm(), 0, 1e-5f);
  IcpPointTranslate q(M.data(), Count(M), 3);
  OneStep(q, T, R, t);
  EXPECT_NEAR(t.at(0, 0), -0.01f, 1e-6f);
  EXPECT_EQ(R.at(0, 1), 0.0f);
}

TEST(PointCloudIcpSteps, TheTranslationIsHeldNearTheDirection) {
  // Points 10 apart and the template 1 to their left: the step is (1, 0, 0).
  const std::vector<float> M = Grid(3, 10, false), T = Shifted(M, -1);
  struct Case {
    const char* name;
    float g[3];
    float expected[3];
  };
  const Case cases[] = {
      {"halved twice into the cone about y", {0, 1, 0}, {0.38268343f, 0.92387953f, 0}},
      {"cosine -0.95 is left alone", {-0.95f, 0.31224990f, 0}, {1, 0, 0}},
      {"cosine 0.9 is inside already", {0.9f, 0.43588989f, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IcpPointTranslate f(M.data(), Count(M), 3);
    f.setupGlobalDir(c.g[0], c.g[1], c.g[2]);
    Matrix R, t;
    OneStep(f, T, R, t);
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(t.at(a, 0), c.expected[a], 5e-3f);  // one Newton step
  }
}

TEST(PointCloudIcpSteps, InliersByDistance) {
  const std::vector<float> M = Grid(3, 10, false);
  // Each template point 0.4 or 0.6 from its model point along x.
  std::vector<float> T = M;
  for (size_t i = 0; i < T.size(); i += 3) T[i] += (i / 3) % 2 ? 0.6f : 0.4f;
  IcpPointToPoint f(M.data(), Count(M), 3);
  std::vector<int> active(Count(T));
  f.active = active.data();
  Matrix R = Matrix::eye(3), t(3, 1);
  f.getInliers(T.data(), Count(T), R, t, 0.25f);  // squared distance below 0.25: nearer than 0.5
  EXPECT_EQ(f.activeCount, (Count(T) + 1) / 2);
  for (int r = 0; r < f.activeCount; ++r) EXPECT_EQ(f.active[r] % 2, 0);
  f.active = nullptr;
}

TEST(PointCloudIcpSteps, NormalsOfAFlatPatch) {
  std::vector<float> M;
  SeededValues g(3);
  for (int i = 0; i < 10; ++i) M.insert(M.end(), {g.signed_(), g.signed_(), 0});
  IcpPointToPlane f(M.data(), 10, 3);
  float* normals = f.computeNormals(10, 5.0f);
  ASSERT_NE(normals, nullptr);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(fabsf(normals[3 * i + 2]), 1.0f, 1e-5f);
    EXPECT_NEAR(normals[3 * i], 0.0f, 1e-5f);
  }
  free(normals);
  IcpPointToPlane few(M.data(), 4, 3);
  EXPECT_EQ(few.computeNormals(10, 5.0f), nullptr);
}

TEST(PointCloudIcpSteps, AReflectionBecomesARotation) {
  // The cross-covariance of a mirrored set: V·Uᵀ would mirror.
  const float h[9] = {1, 0, 0, 0, 2, 0, 0, 0, -3};
  const Matrix R = Rotation(Matrix(3, 3, h));
  EXPECT_NEAR(R.det(), 1.0f, 1e-5f);
  EXPECT_NEAR((R * ~R - Matrix::eye(3)).l2norm(), 0, 1e-5f);
  // A point-to-point fit onto a mirror image stays a rotation.
  std::vector<float> M = Grid(3, 1, false), T = M;
  for (size_t i = 2; i < T.size(); i += 3) T[i] = -T[i];
  IcpPointToPoint f(M.data(), Count(M), 3);
  Matrix Rf = Matrix::eye(3), t(3, 1);
  f.fit(T.data(), Count(T), Rf, t, -1);
  EXPECT_NEAR(Rf.det(), 1.0f, 1e-4f);
}

TEST(PointCloudIcpSteps, NoActivePointChangesNothing) {
  const std::vector<float> M = Grid(3, 1, false), far = Shifted(M, 100);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind);
    IcpPointToPoint p(M.data(), Count(M), 3);
    IcpPointTranslate q(M.data(), Count(M), 3);
    Icp& f = kind ? (Icp&)q : (Icp&)p;
    Matrix R = Matrix::eye(3), t(3, 1);
    // No template point lies within the distance: every step has nothing to fit.
    const float residual = f.fit(far.data(), Count(far), R, t, 0.5f);
    EXPECT_EQ(residual, 0.0f);
    EXPECT_TRUE(AllFinite(R) && AllFinite(t));
    EXPECT_EQ(t.l2norm(), 0.0f);
  }
}

TEST(PointCloudIcpSteps, ThreeDimensionalPlaneFitterRefusesTwo) {
  const std::vector<float> M = Grid(3, 1, true, 2), T = Shifted(M, 0.1f, 2);
  IcpPointTranslatePlane f(M.data(), Count(M, 2), 2);
  f.modelNormals = f.computeNormals(10, 5.0f);
  std::vector<int> active(Count(T, 2));
  for (int i = 0; i < Count(T, 2); ++i) active[i] = i;
  f.active = active.data();
  f.activeCount = Count(T, 2);
  Matrix R = Matrix::eye(2), t(2, 1);
  EXPECT_EQ(f.fitStep(T.data(), Count(T, 2), R, t), 0.0f);
  EXPECT_EQ(t.l2norm(), 0.0f);
  f.getInliers(T.data(), Count(T, 2), R, t, 10);
  EXPECT_EQ(f.activeCount, 0);
  f.active = nullptr;
}

// ---- The colour fitter ----

struct Coloured {
  std::vector<float> model, records;
  int n;
  // A wavy surface z = 0.1 sin(x) cos(y) of n x n points, coloured by height or
  // all grey; the template records its points moved by `shift`.
  Coloured(int side, bool equalColours, float shift) : n(side * side) {
    for (int i = 0; i < side; ++i)
      for (int j = 0; j < side; ++j) {
        const float x = i * 0.2f, y = j * 0.2f, z = 0.1f * sinf(x) * cosf(y);
        model.insert(model.end(), {x, y, z});
        const float c = equalColours ? 0.5f : 0.5f + 2 * z;
        records.insert(records.end(), {x + shift, y, z, 0, 0, 1, c, c, c});
      }
  }
  void fill(IcpPointTransformationRGB& f, bool equalColours) const {
    f.modelNormals = f.computeNormals(10, 5.0f);
    f.modelColours = (float*)malloc(sizeof(float) * 3 * n);
    for (int i = 0; i < n; ++i)
      for (int a = 0; a < 3; ++a) f.modelColours[3 * i + a] = equalColours ? 0.5f : 0.5f + 2 * model[3 * i + 2];
  }
};

TEST(PointCloudIcpColour, EqualColoursHaveNoGradient) {
  const Coloured c(12, true, 0.05f);
  IcpPointTransformationRGB f(c.model.data(), c.n, 3);
  c.fill(f, true);
  std::vector<float> g(3 * c.n, 7.0f);
  Matrix R = Matrix::eye(3), t(3, 1);
  f.precalc(g.data(), c.records.data(), c.n, R, t);
  for (float x : g) EXPECT_EQ(x, 0.0f);
}

TEST(PointCloudIcpColour, GradientSystemsLeaveOutTheFirstEntry) {
  // Ten model points: k = 10, rows 0 to 8 from entries 1 to 9, row 9 = n'·9.
  Coloured c(12, false, 0);
  std::vector<float> model(c.model.begin(), c.model.begin() + 30);
  IcpPointTransformationRGB f(model.data(), 10, 3);
  f.modelNormals = f.computeNormals(10, 5.0f);
  f.modelColours = (float*)malloc(sizeof(float) * 30);
  for (int i = 0; i < 30; ++i) f.modelColours[i] = 0.1f * (i / 3) + 0.01f * (i % 3);
  const float rec[9] = {0.3f, 0.1f, 0.05f, 0, 0, 1, 0.2f, 0.3f, 0.4f};
  std::vector<float> five(9 * 5);
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 9; ++k) five[9 * i + k] = rec[k];
  float g[15];
  Matrix R = Matrix::eye(3), t(3, 1);
  f.precalc(g, five.data(), 5, R, t);
  // The same system in double precision, from the tree's own order of results.
  kdtree::KDTreeResult items[24];
  kdtree::KDTreeResultVector res;
  res.items = items;
  res.capacity = 24;
  const kdtree::floatvector q = {rec[0], rec[1], rec[2]};
  f.tree->n_nearest(q, 24, res);
  ASSERT_EQ(res.count, 10);
  double N[3][3] = {{0}}, b[3] = {0};
  for (int j = 0; j < 10; ++j) {
    double row[3], rhs = 0;
    if (j < 9) {
      const float* P = f.model.values + 3 * items[j + 1].index;
      const double v = (P[2] - q[2]);
      for (int a = 0; a < 3; ++a) row[a] = P[a] - (q[a] + (a == 2 ? v : 0));
      const float* cm = f.modelColours + 3 * items[j + 1].index;
      rhs = 0.3 * (cm[0] - rec[6]) + 0.6 * (cm[1] - rec[7]) + 0.1 * (cm[2] - rec[8]);
    } else {
      row[0] = row[1] = 0;
      row[2] = 9;
    }
    for (int a = 0; a < 3; ++a) {
      for (int k = 0; k < 3; ++k) N[a][k] += row[a] * row[k];
      b[a] += row[a] * rhs;
    }
  }
  Matrix Nm(3, 3), bm(3, 1);
  for (int a = 0; a < 3; ++a) {
    bm.at(a, 0) = (float)b[a];
    for (int k = 0; k < 3; ++k) Nm.at(a, k) = (float)N[a][k];
  }
  ASSERT_TRUE(bm.solve(Nm, 1e-20f));
  for (int a = 0; a < 3; ++a) EXPECT_NEAR(g[a], bm.at(a, 0), 1e-3f * (fabsf(bm.at(a, 0)) + 1));
  EXPECT_NEAR(g[2], 0.0f, 1e-3f);  // held in the tangent plane by the weighted last row
}

TEST(PointCloudIcpColour, AHeldRotationStillTurnsTheTranslation) {
  const Coloured c(14, false, 0.05f);
  IcpPointTransformationRGB f(c.model.data(), c.n, 3);
  c.fill(f, false);
  f.lockRotation = true;
  f.maxIterations = 100;
  Matrix R = Matrix::rotMatZ(0.01f), t(3, 1);
  const Matrix R0 = R;
  f.fit(c.records.data(), c.n, R, t, -1);
  EXPECT_FALSE(f.failed);
  EXPECT_EQ((R - R0).l2norm(), 0.0f);
  EXPECT_GT(t.l2norm(), 0.0f);
  // Unlocked, the fit brings the records back onto the model.
  IcpPointTransformationRGB g(c.model.data(), c.n, 3);
  c.fill(g, false);
  Matrix R2 = Matrix::eye(3), t2(3, 1);
  g.fit(c.records.data(), c.n, R2, t2, -1);
  EXPECT_NEAR(t2.at(0, 0), -0.05f, 0.02f);
}

TEST(PointCloudIcpColour, TwoDimensionsReturnAtOnce) {
  const std::vector<float> M = Grid(3, 1, true, 2);
  IcpPointTransformationRGB f(M.data(), Count(M, 2), 2);
  std::vector<float> T(9 * 9, 0.5f);
  Matrix R = Matrix::eye(2), t(2, 1);
  EXPECT_EQ(f.fitStep(T.data(), 9, R, t), 0.0f);
  EXPECT_EQ(f.getResidual(T.data(), 9, R, t), 0.0f);
}

// ---- Against Open3D ----

TEST(PointCloudIcpOpen3d, RigidFitsRecoverTheSameMotion) {
  const std::vector<std::string> lines = FixtureLines("pointcloud/icp.txt");
  ASSERT_GT(lines.size(), 5000u);
  const std::vector<double> motion = LineNumbers(lines[0], 1);
  std::vector<float> M, T;
  for (size_t i = 3; i < lines.size(); ++i) {
    const std::vector<double> p = LineNumbers(lines[i], 1);
    for (double x : p) M.push_back((float)x);
    for (int a = 0; a < 3; ++a)
      T.push_back((float)(motion[3 * a] * p[0] + motion[3 * a + 1] * p[1] + motion[3 * a + 2] * p[2] + motion[9 + a]));
  }
  ASSERT_EQ(Count(M), 5000);
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind ? "point to plane" : "point to point");
    const std::vector<double> want = LineNumbers(lines[1 + kind], 1);
    IcpPointToPoint p(M.data(), 5000, 3);
    IcpPointToPlane q(M.data(), 5000, 3);
    q.modelNormals = q.computeNormals(10, 5.0f);
    Icp& f = kind ? (Icp&)q : (Icp&)p;
    f.minDelta = 0;
    Matrix R = Matrix::eye(3), t(3, 1);
    f.fit(T.data(), 5000, R, t, -1);
    ASSERT_FALSE(f.failed);
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b) EXPECT_NEAR(R.at(a, b), want[4 * a + b], 1e-3);
      EXPECT_NEAR(t.at(a, 0), want[4 * a + 3], 1e-3);
      // Both undo the motion: R = Mᵀ.
      for (int b = 0; b < 3; ++b) EXPECT_NEAR(R.at(a, b), motion[3 * b + a], 1e-3);
    }
  }
}

}  // namespace
