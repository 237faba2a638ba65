// Re-expressing an object in the frame of its own oriented bounding box.
#pragma once

class CObject3D;

// Bakes the placement into the vertices, moves the position to the vertex mean
// (the vertices about it), then makes the box axes the local axes: local x
// along the longest box axis, the others in turn (equal extents: the later
// axis wins), the rotation (degrees) turning them back so that the object looks
// as before. Key frames take the same changes. Face tags end 0, normals are
// recomputed and Modified is set. An object without vertices keeps its shape;
// a null object, or one with a face corner outside its vertex array, is left
// as it was.
void OrientationHighVertical(CObject3D* obj);
