// Vertical drops onto a placed object: its faces in a box tree, searched along
// a vertical segment in face order as a plain scan of every face would be.
#pragma once

#include <vector>

#include "foundation/vector.h"
#include "mesh/booleans/boxtree.h"

class CObject3D;

class CGroundFaces {
 public:
  // Places obj (CObject3D::Calculate) and indexes its faces by their Calc
  // corners. An object with a face corner outside its vertex array, or none,
  // gets no faces.
  void Build(CObject3D* obj);
  // For each face in index order that the segment a-b crosses
  // (CObject3D::IntersectFace), b.y becomes the hit's y, so later faces are
  // tested against the shortened segment: b ends at the hit nearest to a.
  // True when any face was hit.
  bool Lower(const CVector& a, CVector& b) const;

 private:
  CObject3D* obj_ = nullptr;
  CBoxTree tree_;
};
