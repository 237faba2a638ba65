// CMatrix_MxN: a dense row-major float matrix of any size on the heap, the work matrix
// of the physics solver and of the small fitting computations.
#pragma once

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
  // this = the inverse of the square A, by Gauss-Jordan elimination with row
  // pivoting. Returns 1, or 0 (this unchanged) for a missing, empty or non-square
  // A, or one that is singular: a pivot at or below 1e-6 of the largest entry of
  // its column, or not finite. A may be this.
  int Inverse(const CMatrix_MxN* A);
  // 0 for a non-square or empty matrix; the element itself for 1x1.
  float Determinant() const;
  char* strlog() const;

  // --- algebra ---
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
  // --- end 2d ---
};
