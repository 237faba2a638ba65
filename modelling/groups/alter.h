// Random moves and stretches of the connected pieces of an object (a heap of
// stones, a wall of bricks), one draw of the shared random table per piece,
// and the word form of the edit log's ALTER lines.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;

// Pieces are the faces connected through shared edges, coincident vertices
// counted as one (SetF012Near), numbered 1, 2 ... in the face tags in the order
// of their first face. Each piece draws r = staticrandom() in piece order and
// takes step = (r mod 20 - 10) x amount. Afterwards the vertex tags mark the
// corners of the last piece; Modified is set; normals are not recomputed.
// Key frames take the same change as the vertices they belong to.
//
// Moves every piece by step x direction (the direction as given: a zero
// direction moves nothing, though the draws are made). False, with nothing
// changed, for a null object, a face corner outside the vertex array, or an
// amount or direction that is no finite number.
bool AlterWorldObject(CObject3D* obj, float amount, CVector direction);
// Stretches every piece by 1 + step along the unit direction, the plane
// through the object's origin across it staying in place. A zero direction
// has no orientation: nothing is drawn or changed and the result is false, as
// for the refusals of AlterWorldObject.
bool AlterScaleWorldObject(CObject3D* obj, float amount, CVector direction);

// The ALTER line: direction word "X", "Y", "Z" (move along that axis),
// "SCALEX", "SCALEY", "SCALEZ" (stretch along it), "SCALE" (stretch along the
// normalised sum of the face normals), any other word (move along that sum);
// amount word "OBJECT", "DIV", "MUL" (0.025, 0.01, 0.05, times e for a move,
// e the smallest extent of the object's box), a number (as "%f"), or anything
// else for 0. A null word counts as an empty one; a number that is not finite
// counts as none. Returns what the operation returns.
bool AlterByWords(CObject3D* obj, const char* directionWord, const char* amountWord);
