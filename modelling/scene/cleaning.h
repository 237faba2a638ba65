// Repair of non-number coordinates.
#pragma once

class CObject3D;

// When a component of the object's position or rotation is not a number: sets
// it to 0, cleans the vertex data (non-number coordinates, normals and mapping
// coordinates of vertices, key frames and faces set to 0; faces left invalid
// removed) and returns 1; otherwise 0, nothing changed. Null: 0.
int CleanNaNCoo(CObject3D* obj);
