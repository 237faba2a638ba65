// One-shot alignment of two objects from nearest-vertex pairs: each vertex of the
// moving object is paired with the nearest unpaired vertex of the other, the
// weighted mean displacement gives the translation and the principal axes of the
// displacements (Jacobi) the linear part. Without any pair the result is the
// identity. Work fields: vertex tag, Stok0 (the displacement) and coef (the
// weight); face tag and the face mark (CFace::flags).
#pragma once

#include "foundation/matrix.h"

class CObject3D;

// The matrix from the displacements (Stok0) and weights (coef) of o's vertices;
// vertical: the heights are left out (T.y and every d.y count as 0).
CMatrix AffineFromDisplacements(const CObject3D* o, int vertical);
// All vertices, equal weights: the matrix bringing a onto b.
void AffineTransformPointCloudBasic(CMatrix& X, CObject3D* a, CObject3D* b, int vertical);
// Cleaned copies, overlap-weighted pairs (16 with the vertical flag), a yaw
// tolerance of 50 degrees and a translation refinement; with the flag a's faces
// outside the overlap get face mark 1.
CMatrix AffineTransformPointCloud(CObject3D* a, CObject3D* b, int vertical);
// a's placement moved by the basic matrix; a's new position.
CVector MakeAffineTransformFit(CObject3D* a, CObject3D* b);
// a's vertices moved by the overlap-weighted matrix, vertical motion excluded.
void MakeAffineTransformFitRotateUp(CObject3D* a, CObject3D* b);
