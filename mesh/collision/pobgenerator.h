// CPOBGenerator: oriented boxes fitted to the faces of a mesh by the principal
// axes of their corner cloud, as single boxes or as trees split across the
// longest axis. Faces are chosen by their tag; a build leaves the face tags as
// it found them and every vertex tag marking the corners of the last box fitted.
#pragma once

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

 private:
  enum class Split { Mean, Centre, Full };
  CPOB* Tree(CObject3D* obj, int tag, int depth, Split split);
};
