// Radial inversion of a mesh: the object turned inside out along its radii.
#pragma once

class CObject3D;

// A new object (the caller owns it) with every face turned over and every vertex
// moved along its own direction from the origin so that distances are inverted:
// with R the largest and m the smallest distance, a vertex at distance l goes to
// (R - l) / (R - m) + m. Each vertex's distance is left in its coef. A vertex at
// the origin stays there; when every vertex lies at one distance the turned copy
// keeps its positions. Null for a null object or one whose faces name corners
// outside its vertex array.
CObject3D* NegativeMesh(CObject3D* obj);
