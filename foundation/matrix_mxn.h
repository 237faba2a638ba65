// CMatrix_MxN: a dense row-major float matrix of any size on the heap, the work matrix
// of the physics solver and of the small fitting computations.
#pragma once

struct CMatrix;

struct CMatrix_MxN {
  float* m;     // rows × columns elements, element (r, c) at r·columns + c; null when empty
  int rows;
  int columns;

  CMatrix_MxN() : m(nullptr), rows(0), columns(0) {}
  ~CMatrix_MxN() { Free(); }
  // Owns its array: copy with the explicit operations, never by value.
  CMatrix_MxN(const CMatrix_MxN&) = delete;
  CMatrix_MxN& operator=(const CMatrix_MxN&) = delete;

  // rows × columns zeros; the array is kept when the element count is unchanged. Returns 1,
  // or 0 (and leaves the matrix empty) for a negative, zero or too large shape.
  int Init(int nrows, int ncolumns);
  void Free();
  void Zero();
  void Id();
  void Mul(float f);
  // Copies B (or its nrows × ncols block at (brow, bcol)) into this at (row, col).
  // Returns 1 when a block was written, 0 when there was nothing to copy or the block
  // does not lie inside both matrices (then nothing is written).
  int Patch(int row, int col, const CMatrix_MxN* B);
  int Patch(int row, int col, const CMatrix_MxN* B, int brow, int bcol, int nrows, int ncols);
  // New matrices owned by the caller (delete).
  CMatrix_MxN* Transpose() const;
  CMatrix_MxN* TransposeSign() const;
  // this = A·B. Returns 1, or 0 (this unchanged) when either is missing or empty
  // or A's columns are not B's rows. A or B may be this.
  int Mul(const CMatrix_MxN* A, const CMatrix_MxN* B);
  // this = the inverse of the square A, the one Inverse() gives. Returns 1, or 0
  // (this unchanged) for a missing, empty or non-square A, or one that is singular:
  // a pivot at or below 1e-6 of the largest entry of its column, or a result that is
  // not finite. A may be this.
  int Inverse(const CMatrix_MxN* A);
  // 0 for a non-square or empty matrix; the element itself for 1x1.
  float Determinant() const;
  char* strlog() const;

  // --- algebra ---
  // Operations that write into this: on success this takes the result's shape (its
  // array kept when the element count is unchanged) and they return 1; on a missing
  // argument, a shape that does not fit or a failed allocation they return 0 and this
  // is unchanged. Arguments may be this.
  int Duplicate(const CMatrix_MxN* A);
  int Add(const CMatrix_MxN* A, const CMatrix_MxN* B);
  int Sub(const CMatrix_MxN* A, const CMatrix_MxN* B);
  int Neg(const CMatrix_MxN* A);
  // Every element of A times 1 / c; refused for c = 0.
  int Div(const CMatrix_MxN* A, float c);
  int Line(const CMatrix_MxN* A, int i);    // 1 × columns: row i of A
  int Column(const CMatrix_MxN* A, int i);  // rows × 1: column i of A
  int LEn(int n, int i, float v);           // 1 × n, element i = v, the others 0
  int CEn(int n, int i, float v);           // n × 1, element i = v, the others 0
  int Load4x4(const CMatrix* M);            // element (i, j) = M->m[4i + j]
  int Load4x4(const CMatrix& M);
  // Exchanges rows i and j; nothing for an empty matrix, i = j or a row outside.
  void Swap(int i, int j);
  // A new inverse of this (owned by the caller) by Gauss-Jordan elimination with row
  // pivoting, in floats; null when this is empty or not square, or when a pivot is 0
  // or not a number after the row exchange. This does not change.
  CMatrix_MxN* Inverse() const;
  // x with this·x = b, a new n × 1 matrix owned by the caller; null when this is not
  // square or b is not n × 1. Elimination in order with no row exchange; a diagonal
  // element left 0 or not a number is replaced by SMALLF in the back substitution,
  // and then *pivotFault (when given) is set to 1 (else 0).
  CMatrix_MxN* ResolveAXB(const CMatrix_MxN* b, int* pivotFault = nullptr) const;
  // The same, eliminating in this matrix's own storage: it is left overwritten.
  CMatrix_MxN* ResolveAXBInPlace(const CMatrix_MxN* b, int* pivotFault = nullptr);
  // outA = A with column k replaced by the column c, outAinv = its inverse updated
  // from Ainv by the rank-one rule. InvExchangeLine: row k replaced by the row r.
  // Both outputs are emptied first. Return 1, or 0 with both outputs empty for shapes
  // that do not fit or a denominator s + 1 that is 0 or not a number.
  int InvExchangeColumn(int k, const CMatrix_MxN* A, const CMatrix_MxN* Ainv, const CMatrix_MxN* c,
                        CMatrix_MxN* outA, CMatrix_MxN* outAinv) const;
  int InvExchangeLine(int k, const CMatrix_MxN* A, const CMatrix_MxN* Ainv, const CMatrix_MxN* r,
                      CMatrix_MxN* outA, CMatrix_MxN* outAinv) const;
  // Lemke's method on A11 x + A12 z + b1 = 0, w = A21 x + A22 z + b2, w, z >= 0,
  // w·z = 0 (this is not used). The ratio test takes only positions whose entering
  // column entry is positive. Returns 1 when a solution was reached (z0 left the
  // basis with no basic value below −SMALLF, or q >= 0); 0 after 50 pivots, when no
  // ratio position was found, z0 left with a negative value or an exchange failed (the
  // outputs hold the last basic solution), and for shapes that do not fit or a
  // singular A11 (the outputs unchanged).
  int ResolveLCP(const CMatrix_MxN* A11, const CMatrix_MxN* A12, const CMatrix_MxN* A21,
                 const CMatrix_MxN* A22, const CMatrix_MxN* b1, const CMatrix_MxN* b2, CMatrix_MxN* x,
                 CMatrix_MxN* z, CMatrix_MxN* w, bool unused = false) const;
  // --- end algebra ---

  // --- joints ---
  // Constraint blocks of one body in a joint (r the lever arm, a the world
  // hinge axis, c +1 for the first body and -1 for the second). Columns 0-2
  // act on the angular velocity, 3-5 on the linear one. Each sizes this and
  // clears it before writing; it returns 0 (this empty) when it cannot.
  // Rows 0-2: c (linear velocity + angular velocity x r); row 3: (r, 0, 0, 0).
  int Jacobian(const struct CVector& r, float c);
  // As Jacobian, with c k as the linear entries of rows 0-2.
  int JacobianSpring(const struct CVector& r, float c, float k);
  // Rows 0-2 of Jacobian.
  int Jacobian3(const struct CVector& r, float c);
  // Rows 0-2 of Jacobian, then (u, 0), (w, 0) and (r, 0), u and w the unit
  // vectors across the hinge axis.
  int JacobianPivot(const struct CVector& r, const struct CVector& a, float c);
  // Rows 0-4 of JacobianPivot.
  int JacobianPivotFixe(const struct CVector& r, const struct CVector& a, float c);
  // One row: (c n, c (n x (q - p))).
  int JacobianContact(const struct CVector& p, const struct CVector& n, const struct CVector& q, float c);
  // --- end joints ---

  // --- 2d ---
  // This becomes the 2 × 3 block (columns: angle, x, y) of a 2D joint anchor at
  // the turned lever (x, y), times sign: a link, a pivot (the lever unused) or a
  // spring whose translation columns are scaled by k.
  void Jacobian2D(float x, float y, float sign);
  void Jacobian2DPivot(float x, float y, float sign);
  void Jacobian2DSpring(float x, float y, float sign, float k);
  // --- end 2d ---
};
