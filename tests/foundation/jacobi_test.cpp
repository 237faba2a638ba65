// Tests of the Jacobi eigenvector iteration: eigenvectors of symmetric blocks built
// from seeded rotations, the diagonal and equal-diagonal cases, the identity outside.
#include "foundation/jacobi.h"

#include <gtest/gtest.h>

#include <cmath>

#include "test_rng.h"

namespace {

CMatrix Diagonal(float a, float b, float c) {
  CMatrix M;
  M.Id();
  M.m[0] = a, M.m[5] = b, M.m[10] = c;
  return M;
}

void ExpectIdentity(const CMatrix& V) {
  for (int k = 0; k < 16; k++) EXPECT_EQ(V.m[k], (k % 5 == 0) ? 1.0f : 0.0f) << "element " << k;
}

}  // namespace

// Qᵀ·D·Q has the rows of Q as eigenvectors; every row of the result is one of them
// (up to sign), each once, and V·A·Vᵀ is diagonal with D's values.
TEST(Jacobi, EigenvectorsOfRotatedDiagonals) {
  struct Case {
    unsigned seed;
    float d0, d1, d2;
  } cases[] = {{1, 9, 4, 1}, {2, 3, -2, 0.5f}, {3, 100, 10, 1}, {4, 0.02f, 0.5f, 7}, {5, 5, 0, 2.5f}};
  for (const Case& c : cases) {
    const CMatrix Q = SeededRotation(c.seed);
    const CMatrix A = Q.Transpose() * Diagonal(c.d0, c.d1, c.d2) * Q;
    const CMatrix V = Jacobi(A);
    bool used[3] = {false, false, false};
    for (int r = 0; r < 3; r++) {
      const CVector v = V.row(r);
      EXPECT_NEAR(v.Norme(), 1.0f, 1e-5f) << "seed " << c.seed;
      int best = -1;
      float bestDot = 0;
      for (int k = 0; k < 3; k++) {
        const CVector q = Q.row(k);
        const float d = std::fabs(v.x * q.x + v.y * q.y + v.z * q.z);
        if (d > bestDot) bestDot = d, best = k;
      }
      EXPECT_GT(bestDot, 1 - 1e-4f) << "seed " << c.seed << " row " << r;
      ASSERT_GE(best, 0);
      EXPECT_FALSE(used[best]) << "seed " << c.seed;
      used[best] = true;
    }
    const CMatrix D = V * A * V.Transpose();
    const float scale = std::fmax(std::fabs(c.d0), std::fmax(std::fabs(c.d1), std::fabs(c.d2)));
    EXPECT_NEAR(D.m[1], 0, 1e-4f * scale);
    EXPECT_NEAR(D.m[2], 0, 1e-4f * scale);
    EXPECT_NEAR(D.m[6], 0, 1e-4f * scale);
    for (int k = 12; k < 16; k++) EXPECT_EQ(V.m[k], k == 15 ? 1.0f : 0.0f);
    EXPECT_EQ(V.m[3], 0.0f);
    EXPECT_EQ(V.m[7], 0.0f);
    EXPECT_EQ(V.m[11], 0.0f);
  }
}

// No off-diagonal entry: nothing turns, the identity comes back exactly.
TEST(Jacobi, DiagonalGivesTheIdentity) {
  ExpectIdentity(Jacobi(Diagonal(3, -1, 7)));
  ExpectIdentity(Jacobi(Diagonal(0, 0, 0)));
}

// Two equal diagonal entries with a coupling between them are never rotated: the
// corner cloud of a square split along its diagonal keeps the world axes.
TEST(Jacobi, EqualDiagonalsKeepTheAxes) {
  CMatrix A = Diagonal(1, 1, 0);
  A.m[1] = A.m[4] = 1.0f / 3.0f;
  ExpectIdentity(Jacobi(A));
  // Within SMALLF counts as equal too.
  A.m[5] = 1 + 0.5f * SMALLF;
  ExpectIdentity(Jacobi(A));
}

// The coupled pair is turned once the other pairs are settled; an uncoupled
// equal pair elsewhere does not hold the iteration back.
TEST(Jacobi, CouplingBesideAnEqualPair) {
  CMatrix A = Diagonal(2, 2, 5);
  A.m[6] = A.m[9] = 1.0f;  // couples 1 and 2 only
  const CMatrix V = Jacobi(A);
  const CMatrix D = V * A * V.Transpose();
  EXPECT_NEAR(D.m[6], 0, 1e-4f);
  EXPECT_NEAR(D.m[1], 0, 1e-4f);
  // Axis 0 is untouched.
  EXPECT_NEAR(std::fabs(V.m[0]), 1.0f, 1e-6f);
}

TEST(Jacobi, ResolveIsTheSameIteration) {
  const CMatrix Q = SeededRotation(7);
  const CMatrix A = Q.Transpose() * Diagonal(4, 2, 1) * Q;
  const CMatrix V = Jacobi(A), W = JacobiResolve(A);
  for (int k = 0; k < 16; k++) EXPECT_EQ(V.m[k], W.m[k]);
}
