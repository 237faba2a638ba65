// Tests of the CMatrix_MxN algebra: the linear solver, inversion, element-wise operations,
// rows and columns, rank-one inverse updates and the LCP method. Known answers come from
// numpy (/usr/bin/python3) unless a row says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/matrix_mxn.h"
#include "foundation/vector.h"
#include "tests/support/matrix_reference.h"

namespace {

void AlgSet(CMatrix_MxN& M, int rows, int cols, const std::vector<float>& v) {
  ASSERT_EQ(M.Init(rows, cols), 1);
  ASSERT_EQ((int)v.size(), rows * cols);
  for (int i = 0; i < rows * cols; i++) M.m[i] = v[i];
}

std::vector<float> AlgElements(const CMatrix_MxN* M) {
  if (!M || !M->m) return {};
  return std::vector<float>(M->m, M->m + M->rows * M->columns);
}

void AlgExpectNear(const CMatrix_MxN* M, int rows, int cols, const std::vector<double>& want, double tol) {
  ASSERT_NE(M, nullptr);
  ASSERT_EQ(M->rows, rows);
  ASSERT_EQ(M->columns, cols);
  for (int i = 0; i < rows * cols; i++)
    EXPECT_NEAR(M->m[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << "element " << i;
}

// Seeded generator (a 64-bit LCG): values in [-1, 1).
struct AlgRandom {
  uint64_t s;
  float Next() {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    return (float)((s >> 40) & 0xFFFFFF) / 8388608.0f - 1.0f;
  }
};

}  // namespace

TEST(MathsMatrixAlgebra, ResolveAXBKnownAnswers) {
  const float s = SMALLF;
  struct Case {
    const char* name;
    int n;
    std::vector<float> a, b;
    std::vector<double> x;
    int fault;
  } cases[] = {
      // Zero pivot: the back substitution divides by SMALLF.
      {"zero pivot", 2, {2, 0, 0, 0}, {4, 1}, {2, 100000}, 1},
      // No row exchange: nothing is eliminated.
      {"needs an exchange", 2, {0, 1, 1, 0}, {1, 2}, {(1.0f - 2.0f / s) / s, 2.0f / s}, 1},
      {"symmetric 3x3", 3, {4, 1, 2, 1, 3, 0, 2, 0, 5}, {1, 2, 3}, {-0.302325581, 0.76744186, 0.720930233}, 0},
      {"one element", 1, {-4}, {2}, {-0.5}, 0},
      {"NaN pivot", 1, {NAN}, {1}, {1.0 / s}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMatrix_MxN A, b;
    AlgSet(A, c.n, c.n, c.a);
    AlgSet(b, c.n, 1, c.b);
    int fault = -1;
    std::unique_ptr<CMatrix_MxN> x(A.ResolveAXB(&b, &fault));
    AlgExpectNear(x.get(), c.n, 1, c.x, 1e-6);
    EXPECT_EQ(fault, c.fault);
    EXPECT_EQ(memcmp(A.m, c.a.data(), c.a.size() * sizeof(float)), 0) << "the matrix does not change";
    EXPECT_EQ(AlgElements(&b), c.b) << "nor the right-hand side";
  }

  struct Refused {
    const char* name;
    int ar, ac, br, bc;
  } refused[] = {
      {"not square", 2, 3, 2, 1},
      {"b too short", 3, 3, 2, 1},
      {"b a row", 2, 2, 1, 2},
      {"b two columns", 2, 2, 2, 2},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    CMatrix_MxN A, b;
    A.Init(r.ar, r.ac);
    b.Init(r.br, r.bc);
    EXPECT_EQ(A.ResolveAXB(&b), nullptr);
  }
  CMatrix_MxN A, empty;
  A.Init(2, 2);
  EXPECT_EQ(A.ResolveAXB(nullptr), nullptr);
  EXPECT_EQ(A.ResolveAXB(&empty), nullptr);
  EXPECT_EQ(empty.ResolveAXB(&A), nullptr);
}

// The row-sparse elimination against the literal loops, on sparse and dense seeded systems
// (some with zero pivots): equal but for the sign of zeros.
TEST(MathsMatrixAlgebra, ResolveAXBMatchesLiteralElimination) {
  AlgRandom rnd{12345};
  for (int n = 15; n <= 150; n += 9) {
    for (int kind = 0; kind < 5; kind++) {
      SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind);
      CMatrix_MxN A, b;
      A.Init(n, n);
      b.Init(n, 1);
      const int top = 2 * n / 3;
      for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) {
          const float v = rnd.Next();
          // kind 0: dense; 1: about 10 % filled; 2: sparse with some empty diagonal
          // entries; 3: sparse, its zeros -0, with a NaN and an infinity far out;
          // 4: the joint systems' layout, a diagonal top block coupled only to the
          // rows and columns past it, so that no elimination writes its rows.
          const bool coupled = (r < top) != (c < top) && fabsf(v) < 0.1f;
          const bool keep = kind == 4 ? coupled : kind == 0 || fabsf(v) < (kind == 1 ? 0.1f : 0.05f);
          A.m[r * n + c] = keep ? v : kind == 3 ? -0.0f : 0.0f;
        }
        A.m[r * n + r] = (kind == 2 && r % 7 == 3) ? 0.0f : 4.0f + rnd.Next();
        b.m[r] = rnd.Next();
      }
      if (kind == 3) A.m[(n - 2) * n + n / 3] = NAN, A.m[(n / 2) * n + n - 1] = INFINITY;
      std::unique_ptr<CMatrix_MxN> x(A.ResolveAXB(&b));
      ASSERT_NE(x, nullptr);
      const std::vector<float> want = LiteralResolveAXB(A.m, b.m, n);
      for (int i = 0; i < n; i++)
        EXPECT_TRUE(x->m[i] == want[i] || (std::isnan(x->m[i]) && std::isnan(want[i])))
            << "x" << i << " " << x->m[i] << " " << want[i];
      // Eliminating in the matrix itself gives the same bits.
      std::unique_ptr<CMatrix_MxN> y(A.ResolveAXBInPlace(&b));
      ASSERT_NE(y, nullptr);
      EXPECT_EQ(memcmp(x->m, y->m, sizeof(float) * n), 0);
    }
  }
}

// The inversion that skips the zeros of the right half against the literal loops: the same
// bits (any NaN for a NaN), on matrices that need row exchanges, hold zeros, −0 or an
// infinite entry.
TEST(MathsMatrixAlgebra, InverseMatchesLiteralElimination) {
  AlgRandom rnd{777};
  for (int n = 1; n <= 80; n += 7) {
    for (int kind = 0; kind < 4; kind++) {
      SCOPED_TRACE(testing::Message() << "n " << n << " kind " << kind);
      CMatrix_MxN A;
      A.Init(n, n);
      for (int i = 0; i < n * n; i++) {
        const float v = rnd.Next();
        A.m[i] = kind == 0 ? v : (fabsf(v) < 0.3f ? v : (kind == 2 && v < 0 ? -0.0f : 0.0f));
      }
      for (int r = 0; r < n; r++) A.m[r * n + (r * 5 + 3) % n] += 2.0f;  // regular, with exchanges
      if (kind == 3 && n > 2) A.m[2 * n + n / 2] = INFINITY;
      std::unique_ptr<CMatrix_MxN> inv(A.Inverse());
      const std::vector<float> want = LiteralInverse(A.m, n);
      ASSERT_EQ(inv != nullptr, !want.empty());
      if (!inv) continue;
      for (size_t i = 0; i < want.size(); i++)
        EXPECT_TRUE(std::isnan(want[i]) ? std::isnan(inv->m[i]) : memcmp(&inv->m[i], &want[i], sizeof(float)) == 0)
            << "element " << i << " " << inv->m[i] << " " << want[i];
    }
  }
}

TEST(MathsMatrixAlgebra, InverseKnownAnswers) {
  struct Case {
    const char* name;
    int n;
    std::vector<float> a;
    std::vector<double> inv;  // empty: refused
  } cases[] = {
      // The pivot search exchanges the rows (known answer).
      {"exchange", 2, {0, 1, 1, 0}, {0, 1, 1, 0}},
      {"3x3", 3, {2, -1, 0, 1, 3, 1, 0, 2, 4},
       {0.416666667, 0.166666667, -0.041666667, -0.166666667, 0.333333333, -0.083333333, 0.083333333, -0.166666667,
        0.291666667}},
      {"zero pivot after the exchange", 2, {1, 2, 2, 4}, {}},
      {"zero column", 2, {0, 1, 0, 1}, {}},
      {"NaN pivot", 2, {NAN, 1, 1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMatrix_MxN A;
    AlgSet(A, c.n, c.n, c.a);
    const std::vector<float> before = AlgElements(&A);
    std::unique_ptr<CMatrix_MxN> inv(A.Inverse());
    if (c.inv.empty()) {
      EXPECT_EQ(inv, nullptr);
      CMatrix_MxN T;
      AlgSet(T, 1, 1, {9});
      EXPECT_EQ(T.Inverse(&A), 0);
      EXPECT_EQ(AlgElements(&T), std::vector<float>{9}) << "a singular A leaves this unchanged";
    } else {
      AlgExpectNear(inv.get(), c.n, c.n, c.inv, 1e-6);
      CMatrix_MxN T;
      ASSERT_EQ(T.Inverse(&A), 1);
      EXPECT_EQ(AlgElements(&T), AlgElements(inv.get())) << "Inverse(A) is Inverse()'s result";
    }
    EXPECT_EQ(AlgElements(&A).size(), before.size());
    EXPECT_EQ(memcmp(A.m, before.data(), before.size() * sizeof(float)), 0) << "this does not change";
  }
  CMatrix_MxN R, empty;
  R.Init(2, 3);
  EXPECT_EQ(R.Inverse(), nullptr);
  EXPECT_EQ(empty.Inverse(), nullptr);
}

TEST(MathsMatrixAlgebra, ElementWiseRowsAndColumns) {
  CMatrix_MxN A, B, T;
  AlgSet(A, 2, 3, {1, 2, 3, 4, 5, 6});
  AlgSet(B, 2, 3, {0.5f, -1, 2, 0, 10, -6});
  struct Case {
    const char* name;
    int (*op)(CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN& B);
    int rows, cols;
    std::vector<float> want;  // empty: refused, this unchanged
  } cases[] = {
      {"Duplicate", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Duplicate(&A); }, 2, 3, {1, 2, 3, 4, 5, 6}},
      {"Add", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN& B) { return T.Add(&A, &B); }, 2, 3,
       {1.5f, 1, 5, 4, 15, 0}},
      {"Sub", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN& B) { return T.Sub(&A, &B); }, 2, 3,
       {0.5f, 3, 1, 4, -5, 12}},
      {"Neg", [](CMatrix_MxN& T, CMatrix_MxN&, CMatrix_MxN& B) { return T.Neg(&B); }, 2, 3,
       {-0.5f, 1, -2, -0.0f, -10, 6}},
      {"Div", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Div(&A, 4); }, 2, 3,
       {0.25f, 0.5f, 0.75f, 1, 1.25f, 1.5f}},
      {"Line 1", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Line(&A, 1); }, 1, 3, {4, 5, 6}},
      {"Column 2", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Column(&A, 2); }, 2, 1, {3, 6}},
      {"LEn", [](CMatrix_MxN& T, CMatrix_MxN&, CMatrix_MxN&) { return T.LEn(4, 2, 7); }, 1, 4, {0, 0, 7, 0}},
      {"CEn", [](CMatrix_MxN& T, CMatrix_MxN&, CMatrix_MxN&) { return T.CEn(3, 0, -1); }, 3, 1, {-1, 0, 0}},
      {"Add in place", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Duplicate(&A) ? T.Add(&T, &T) : 0; },
       2, 3, {2, 4, 6, 8, 10, 12}},
      {"Sub shapes differ", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) {
         CMatrix_MxN C;
         C.Init(3, 2);
         return T.Sub(&A, &C);
       }, 0, 0, {}},
      {"Div by 0", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Div(&A, 0); }, 0, 0, {}},
      {"Line outside", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Line(&A, 2); }, 0, 0, {}},
      {"Column outside", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Column(&A, -1); }, 0, 0, {}},
      {"LEn outside", [](CMatrix_MxN& T, CMatrix_MxN&, CMatrix_MxN&) { return T.LEn(3, 3, 1); }, 0, 0, {}},
      {"Add missing", [](CMatrix_MxN& T, CMatrix_MxN& A, CMatrix_MxN&) { return T.Add(&A, nullptr); }, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlgSet(T, 1, 2, {8, 9});
    const int ok = c.op(T, A, B);
    if (c.want.empty()) {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(T.rows, 1);
      EXPECT_EQ(AlgElements(&T), (std::vector<float>{8, 9}));
      continue;
    }
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(T.rows, c.rows);
    EXPECT_EQ(T.columns, c.cols);
    EXPECT_EQ(AlgElements(&T), c.want);
  }
  EXPECT_EQ(AlgElements(&A), (std::vector<float>{1, 2, 3, 4, 5, 6}));

  // A result of the same element count keeps the target's array.
  CMatrix_MxN Bt;
  AlgSet(T, 3, 2, {0, 0, 0, 0, 0, 0});
  float* array = T.m;
  ASSERT_EQ(T.Add(&A, &B), 1);
  EXPECT_EQ(T.m, array);
  AlgSet(Bt, 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
  ASSERT_EQ(T.Mul(&A, &Bt), 1);
  EXPECT_EQ(T.m, array);
  EXPECT_EQ(AlgElements(&T), AlgElements(&A));

  CMatrix M;
  for (int i = 0; i < 16; i++) M.m[i] = (float)i;
  ASSERT_EQ(T.Load4x4(M), 1);
  EXPECT_EQ(T.rows, 4);
  EXPECT_EQ(AlgElements(&T), std::vector<float>(M.m, M.m + 16));
  EXPECT_EQ(T.m[1 * 4 + 2], 6.0f) << "element (1, 2) is m[6]";
  EXPECT_EQ(T.Load4x4(nullptr), 0);

  AlgSet(T, 3, 2, {1, 2, 3, 4, 5, 6});
  T.Swap(0, 2);
  EXPECT_EQ(AlgElements(&T), (std::vector<float>{5, 6, 3, 4, 1, 2}));
  T.Swap(1, 1);
  T.Swap(0, 3);
  EXPECT_EQ(AlgElements(&T), (std::vector<float>{5, 6, 3, 4, 1, 2}));
  CMatrix_MxN empty;
  empty.Swap(0, 1);
  EXPECT_EQ(empty.m, nullptr);
}

TEST(MathsMatrixAlgebra, RankOneExchanges) {
  CMatrix_MxN A, Ainv, c, r, outA, outAinv;
  AlgSet(A, 3, 3, {2, -1, 0, 1, 3, 1, 0, 2, 4});
  ASSERT_EQ(Ainv.Inverse(&A), 1);
  AlgSet(c, 3, 1, {1, 0, 2});
  AlgSet(r, 1, 3, {1, 1, 1});

  ASSERT_EQ(A.InvExchangeColumn(1, &A, &Ainv, &c, &outA, &outAinv), 1);
  EXPECT_EQ(AlgElements(&outA), (std::vector<float>{2, 1, 0, 1, 0, 1, 0, 2, 4}));
  AlgExpectNear(&outAinv, 3, 3, {0.25, 0.5, -0.125, 0.5, -1, 0.25, -0.25, 0.5, 0.125}, 1e-6);

  ASSERT_EQ(A.InvExchangeLine(2, &A, &Ainv, &r, &outA, &outAinv), 1);
  EXPECT_EQ(AlgElements(&outA), (std::vector<float>{2, -1, 0, 1, 3, 1, 1, 1, 1}));
  AlgExpectNear(&outAinv, 3, 3, {0.5, 0.25, -0.25, 0, 0.5, -0.5, -0.5, -0.75, 1.75}, 1e-6);

  // The exchanged matrix is singular: s + 1 = 0, both outputs empty.
  CMatrix_MxN I;
  AlgSet(I, 2, 2, {1, 0, 0, 1});
  AlgSet(c, 2, 1, {0, 5});
  AlgSet(r, 1, 2, {0, 0});
  struct Failed {
    const char* name;
    int (*call)(CMatrix_MxN* A, CMatrix_MxN* Ainv, CMatrix_MxN* I, CMatrix_MxN* c, CMatrix_MxN* r,
                CMatrix_MxN* outA, CMatrix_MxN* outAinv);
  } failed[] = {
      {"column s + 1 = 0", [](CMatrix_MxN*, CMatrix_MxN*, CMatrix_MxN* I, CMatrix_MxN* c, CMatrix_MxN*,
                              CMatrix_MxN* oA, CMatrix_MxN* oI) { return I->InvExchangeColumn(0, I, I, c, oA, oI); }},
      {"line s + 1 = 0", [](CMatrix_MxN*, CMatrix_MxN*, CMatrix_MxN* I, CMatrix_MxN*, CMatrix_MxN* r,
                            CMatrix_MxN* oA, CMatrix_MxN* oI) { return I->InvExchangeLine(1, I, I, r, oA, oI); }},
      {"column outside", [](CMatrix_MxN*, CMatrix_MxN*, CMatrix_MxN* I, CMatrix_MxN* c, CMatrix_MxN*,
                            CMatrix_MxN* oA, CMatrix_MxN* oI) { return I->InvExchangeColumn(2, I, I, c, oA, oI); }},
      {"column of the wrong size", [](CMatrix_MxN* A, CMatrix_MxN* Ainv, CMatrix_MxN*, CMatrix_MxN* c, CMatrix_MxN*,
                                      CMatrix_MxN* oA, CMatrix_MxN* oI) {
         return A->InvExchangeColumn(0, A, Ainv, c, oA, oI);
       }},
      {"line given a column", [](CMatrix_MxN*, CMatrix_MxN*, CMatrix_MxN* I, CMatrix_MxN* c, CMatrix_MxN*,
                                 CMatrix_MxN* oA, CMatrix_MxN* oI) { return I->InvExchangeLine(0, I, I, c, oA, oI); }},
  };
  for (const Failed& f : failed) {
    SCOPED_TRACE(f.name);
    AlgSet(outA, 1, 1, {3});
    AlgSet(outAinv, 1, 1, {4});
    EXPECT_EQ(f.call(&A, &Ainv, &I, &c, &r, &outA, &outAinv), 0);
    EXPECT_EQ(outA.m, nullptr);
    EXPECT_EQ(outAinv.m, nullptr);
  }
}

// Known answers: the first two rows as stated for the method, the others from numpy (a
// transcription of the method, and for the coupled system every complementary basis tried).
TEST(MathsMatrixAlgebra, ResolveLCP) {
  struct Case {
    const char* name;
    int n, m;
    std::vector<float> A11, A12, A21, A22, b1, b2;
    std::vector<double> x, z, w;
    int result;
  } cases[] = {
      {"q at least 0", 2, 1, {2, 0, 1, 4}, {1, -1}, {0, 0}, {1}, {2, 4}, {2}, {-1, -0.75}, {0}, {2}, 1},
      {"one pivot", 1, 1, {1}, {0}, {0}, {2}, {3}, {-4}, {-3}, {2}, {0}, 1},
      // The second pivot finds the ratio 1.5 at both positions: the first (z0) leaves.
      {"tie", 1, 2, {1}, {0, 0}, {0, 0}, {-1, 2, -2, 0}, {1}, {-3, 0}, {-1}, {0, 1.5}, {0, 0}, 1},
      {"coupled", 2, 3, {3, 1, 1, 2}, {1, 0, -1, 0, 1, 1}, {1, 0, 0, 1, 1, 1}, {4, 1, 0, 1, 3, 1, 0, 1, 2}, {1, -2},
       {-1, 2, -3}, {-0.09090909, 0.36363636}, {0.27272727, 0, 1.36363636}, {0, 4, 0}, 1},
      // A zero basic value over a negative d gives the ratio −0: taking it cycles.
      {"degenerate", 1, 2, {1}, {0, 0}, {0, 0}, {1, 2, 0, 1}, {0}, {-1, -1}, {0}, {0, 1}, {1, 0}, 1},
      // w = −z − 1 has no solution with z, w >= 0: the ray is unbounded.
      {"unbounded", 1, 1, {1}, {0}, {0}, {-1}, {0}, {-1}, {0}, {0}, {0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMatrix_MxN A11, A12, A21, A22, b1, b2, x, z, w;
    AlgSet(A11, c.n, c.n, c.A11);
    AlgSet(A12, c.n, c.m, c.A12);
    AlgSet(A21, c.m, c.n, c.A21);
    AlgSet(A22, c.m, c.m, c.A22);
    AlgSet(b1, c.n, 1, c.b1);
    AlgSet(b2, c.m, 1, c.b2);
    EXPECT_EQ(A11.ResolveLCP(&A11, &A12, &A21, &A22, &b1, &b2, &x, &z, &w), c.result);
    if (c.result) {
      AlgExpectNear(&x, c.n, 1, c.x, 1e-5);
      AlgExpectNear(&z, c.m, 1, c.z, 1e-5);
      AlgExpectNear(&w, c.m, 1, c.w, 1e-5);
    } else {
      EXPECT_EQ(z.rows, c.m);
      EXPECT_EQ(w.rows, c.m);
    }
  }

  // w = M z − 1 with M = I plus 2 above the diagonal takes 2m − 1 pivots (numpy): m = 25
  // is solved (z = e_m, w = 1 but w_m = 0), m = 26 stops at 50.
  for (int m : {25, 26}) {
    SCOPED_TRACE(testing::Message() << "pivots for m " << m);
    CMatrix_MxN A11, A12, A21, A22, b1, b2, x, z, w;
    AlgSet(A11, 1, 1, {1});
    A12.Init(1, m);
    A21.Init(m, 1);
    A22.Init(m, m);
    for (int i = 0; i < m; i++)
      for (int j = i; j < m; j++) A22.m[i * m + j] = i == j ? 1.0f : 2.0f;
    AlgSet(b1, 1, 1, {0});
    b2.Init(m, 1);
    for (int i = 0; i < m; i++) b2.m[i] = -1;
    const int result = A11.ResolveLCP(&A11, &A12, &A21, &A22, &b1, &b2, &x, &z, &w);
    EXPECT_EQ(result, m == 25 ? 1 : 0);
    if (result) {
      std::vector<double> wantZ(m, 0.0), wantW(m, 1.0);
      wantZ[m - 1] = 1;
      wantW[m - 1] = 0;
      AlgExpectNear(&z, m, 1, wantZ, 1e-5);
      AlgExpectNear(&w, m, 1, wantW, 1e-5);
    }
  }

  // A singular A11 or shapes that do not fit: the outputs stay as they were.
  CMatrix_MxN A11, I, b, x, z, w;
  AlgSet(A11, 1, 1, {0});
  AlgSet(I, 1, 1, {1});
  AlgSet(b, 1, 1, {-1});
  AlgSet(x, 1, 1, {7});
  EXPECT_EQ(I.ResolveLCP(&A11, &I, &I, &I, &b, &b, &x, &z, &w), 0);
  EXPECT_EQ(I.ResolveLCP(&I, &I, &I, &I, &b, nullptr, &x, &z, &w), 0);
  CMatrix_MxN wide;
  wide.Init(1, 2);
  EXPECT_EQ(I.ResolveLCP(&I, &wide, &I, &I, &b, &b, &x, &z, &w), 0);
  EXPECT_EQ(AlgElements(&x), std::vector<float>{7});
  EXPECT_EQ(z.m, nullptr);
}
