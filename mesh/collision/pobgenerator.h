// CPOBGenerator: oriented boxes fitted to the faces of a mesh by the principal
// axes of their corner cloud, as single boxes or as trees split across the
// longest axis. Faces are chosen by their tag; a build leaves the face tags as
// it found them and every vertex tag marking the corners of the last box fitted.
// A face set without faces gives a box at the origin with the world axes and
// zero extents. Trees are built 20 levels deep at most, and a child that would
// hold every face of its node stays a leaf.
#pragma once

#include "foundation/matrix.h"

class CObject3D;
struct CPOB;

class CPOBGenerator {
 public:
  int stopDepth = 0;    // depth budget left at the last leaf that stopped early
  int leafCounter = 0;  // running leaf count; reset by a build called with tag 0

  // The box tree of the faces whose tag equals tag, depth levels below the root
  // at most. A node splits at the mean of its corners across its longest axis
  // when 8 faces or more lie wholly on the positive side; faces touching or
  // crossing the plane go to both children. With tag 0 the root's leafCount is
  // the number of leaves. Null for a null object, a face corner outside the
  // vertex array or a tag range that would overflow. The caller frees the
  // tree (CPhysicObject::FreePob).
  CPOB* POBFrom2(CObject3D* obj, int tag, int depth);
  // The same split at the box centre: second holds the faces wholly on the
  // positive side, first those wholly on the negative side, faces touching or
  // crossing the plane neither. The split needs 8 faces not wholly positive.
  CPOB* POBFrom2zero(CObject3D* obj, int tag, int depth);
  // The full tree split at the centre of the corners' axis-aligned bounds, faces
  // touching or crossing the plane in both children and no minimum face count,
  // so every branch reaches depth. Leaves are numbered in leafCount from
  // leafCounter on, depth first; the counter is never reset.
  CPOB* POBFrom2F(CObject3D* obj, int tag, int depth);
  // One box whose half sizes are the largest projections from the mean of the
  // corners, centred on the middle of the projected range.
  CPOB* POBFrom2Topo(CObject3D* obj, int tag);
  // One box, in world coordinates (Calc), of the faces whose texture index
  // differs from nt: centred on the mean of their corners, its extents the
  // largest and smallest projections from it.
  CPOB* POBFromEvictNT(CObject3D* obj, int nt);
  // One box whose scatter weights each face by 0.5 normal y + 0.5, so that
  // faces looking up count most (unweighted when the weights sum to 0).
  CPOB* POBFromPoints(CObject3D* obj, int tag);
  // POBFrom2 over a copy of the whole mesh cut five times into faces shorter
  // than 0.05 of its radius (a pass that would make more than 4,194,304
  // faces is not run). Null for a null object or a bad face corner.
  CPOB* POBFrom(CObject3D* obj, int depth);
  // An axis-aligned tree about the mean of the corners, split across the world
  // axis with the largest share of faces above the mean; a face whose corner
  // average equals the mean goes to neither child. The vertex tags are left
  // alone and no leaf is counted.
  CPOB* POBFrom1(CObject3D* obj, int tag, int depth);

  // Rows 0 to 2: the unit eigenvectors of the symmetric upper-left 3x3 of A.
  // Jacobi rotates the pair of the largest entry above the diagonal (see
  // foundation/jacobi.h); JacobiNew the first strictly largest of the six
  // entries off the diagonal, rows in order, and gives the identity at once for
  // a diagonal block (or one holding NaN).
  CMatrix Jacobi(const CMatrix& A);
  CMatrix JacobiNew(const CMatrix& A);

 private:
  enum class Split { Mean, Centre, Full };
  CPOB* Tree(CObject3D* obj, int tag, int depth, Split split);
  CPOB* AxisTree(CObject3D* obj, int tag, int depth);
};
