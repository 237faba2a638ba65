// The warp of the scene's current world object along a path (the editor
// passes its shaping path).
#pragma once

template <class T>
class CList;
struct CVector;
class QEL;

// The current world object (the world table whatever TOGGLE_ADDED says) warped
// along the closed path with its x, y or z extent spread over the path's
// length. Nothing for a scene without such an object, a null path, a path of
// fewer than two points or of zero length.
void TransformWarpObjectX(QEL* scene, CList<CVector>* path);
void TransformWarpObjectY(QEL* scene, CList<CVector>* path);
void TransformWarpObjectZ(QEL* scene, CList<CVector>* path);
