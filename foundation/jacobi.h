// Eigenvectors of a symmetric 3x3 block by Jacobi plane rotations: the principal
// axes of the box fits and of the plane and point-cloud orientations.
#pragma once

#include "foundation/matrix.h"

// Rows 0 to 2 of the result are the eigenvectors of the symmetric upper-left
// 3x3 block of A (V·A·Vᵀ is diagonal there, up to the stop tolerance); the rest
// is the identity's. Each pass rotates the pair of the largest entry above the
// diagonal, ties going to (2, 1), then (2, 0), then (1, 0); a pair whose
// diagonal entries differ by at most SMALLF is not rotated. Stops when the
// off-diagonal sum of squares is below 1e-8, or after 500 passes. Never fails.
CMatrix Jacobi(const CMatrix& A);
// The same, also giving the number of passes run (1 to 500) in *passes.
CMatrix Jacobi(const CMatrix& A, int* passes);

// The same iteration under the name the group boxes use.
inline CMatrix JacobiResolve(const CMatrix& A) { return Jacobi(A); }
