// Fitting one object (or point set) onto another with the ICP fitters: samples
// drawn from the meshes, the fit run, and A's placement set (or the fit returned).
// A is the object that moves, B the one it is fitted onto; neither's vertices move.
// The placement operations return false, with A's placement as it was, when the
// fit met a failure (an unsound matrix or a result that is not finite).
#pragma once

#include "foundation/matrix.h"
#include "foundation/vector.h"

class CObject3D;

// Rigid point-to-plane fit over all faces (or the selected ones, CFace::tag2):
// A's rotation and position.
bool ICP_FIT(CObject3D* A, CObject3D* B);
bool ICP_FIT_SEL(CObject3D* A, CObject3D* B);
// Translation-only fit, held near (x, y, z) when that is longer than SMALLF: A's
// position.
bool ICP_FIT2(CObject3D* A, CObject3D* B, float x, float y, float z);
bool ICP_FIT2_SEL(CObject3D* A, CObject3D* B, float x, float y, float z);
// The translation-only fit on copies: A's new position (its current one when the
// fit failed); A and B unchanged.
CVector ICP_FIT_TRANSLATE(CObject3D* A, CObject3D* B);
// The rigid fit of A's vertices with tag2 onto B's, in world positions (Calc);
// the identity when either has none.
CMatrix ICP_FIT_VERTICESSEL(CObject3D* A, CObject3D* B);
// The points a onto the points b: mode >= 0 the translation alone, < 0 the full
// rigid transform.
CMatrix ICP_FIT_VECTORS(CVector* a, int na, CVector* b, int nb, float mode);
// A fit in view's image plane at the points' mean depth: scale >= 0 the
// translation, scaled and carried back through the inverse view; < 0 the rigid
// transform in view space.
CMatrix ICP_FIT_VECTORS_VIEW(CVector* a, int na, CVector* b, int nb, float scale, CMatrix& view);
// Vertex normals from each vertex's 10 nearest vertices, not oriented: into the
// world normals (NormCalc) when toWorld is non-zero, else the local ones (Norm).
void ICP_COMPUTE_NORMALS(CObject3D* object, int toWorld);
// World positions, and every vertex marked for sampling (tag 0, tag2 1).
void Calc(CObject3D* object);

// Shared with the scene's fits: the placement P(B), the fit matrix F of R and t,
// and the marks and samples of the faces' vertices.
CMatrix PlacementOf(const CObject3D* o);
class Matrix;
CMatrix FitMatrix(const Matrix& R, const Matrix& t);
// tag 0 on every vertex, then 1 on the vertices of every face (every selected one).
void MarkFaceVertices(CObject3D* o, bool selectedOnly);
// The local positions (Stok) of the vertices with tag set (and tag2 == 1 when
// both): 3 floats each into out (room for every vertex); the count.
int SampleMarked(const CObject3D* o, float* out, bool needTag2);
// How often a copy is subdivided before a fit: twice below a count of `other` / 8,
// once below `other` / 4, else never.
int DensifyLevel(int own, int other);
// A's rotation and position (rigid) or position from G = F·P(B).
void PlaceFitted(CObject3D* A, const CObject3D* B, const Matrix& R, const Matrix& t, bool rigid);
