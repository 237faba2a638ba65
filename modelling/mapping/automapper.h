// Automatic box-like mapping: every face projected flat along the one of 2,048
// view directions over the sphere that sees it most squarely, the projection
// following the object's rotation but not its position.
#pragma once

class CObject3D;
struct CMatrix;
struct CVector;

enum {
  AUTOMAP_DIRECTIONS = 2048,
  // Every face, either side: accepted when |s| > 0.7, scored |s|.
  AUTOMAP_BOTH_SIDES = 0,
  // The selected faces (every face when none is): accepted when s < -0.7,
  // scored -s.
  AUTOMAP_SELECTED = 1,
};

// Direction k = 64 (i + 16) + j of the sampling: its view rotation (no
// translation) and the unit direction D the faces are scored against, s being
// D . the face's rotated normal. Uses the world up vector as it stands.
void AutoMapDirection(int k, CMatrix* view, CVector* d);

// Maps obj in place with the given scale (every caller passes 0.5): each face
// takes its best direction (the first strict maximum of its score in direction
// order) and each vertex the projection (x, y) x scale of the greatest
// direction among its faces'. Face tags end 0 and coef holds each face's best
// score; a face no direction accepts keeps its mapping. The selected form
// first selects every face when none is. Sets Modified and the world up
// vector to (0, -1, 0) at the end. False, with nothing changed, for a null
// object or a face corner outside the vertex array.
bool AutomaticMapping(CObject3D* obj, float scale, int mode);
