// Vertical probes through an object's faces (settling a lower layer of faces
// onto the one above, the highest or lowest crossing of a vertical line), the
// split of fully selected faces onto vertices of their own, and two small
// float helpers.
#pragma once

struct CVector;
struct CFace;
class CObject3D;

// Margin added to each face radius by the square prefilter of the vertical
// probes (0.1 at start); FlattenVerticalPose sets it to 0 and leaves it there.
extern float RAYON_MINIMAL_COLLIDE_REMODEL;
// Height of the last crossing found by IntersectFaceApprox.
extern float upperY;

// Lifts every vertex onto the highest face that a vertical segment of half
// height 0.1 x CalculateRadius through it crosses (CObject3D::IntersectFace on
// copies of the positions and normals taken before any vertex moves); a vertex
// whose segment crosses nothing keeps its height; key frames move by the same
// amount. Face centres and radii are
// recomputed (PrecalcDistFaces), the margin is set to 0, Modified is set.
// Faces whose corners leave the vertex array are never crossed. Null: nothing.
void FlattenVerticalPose(CObject3D* obj);

// The same probe at p with half height h, on the Calc positions and the face
// centres and radii already stored, with the current margin: the highest
// crossing height, -10000 when nothing is crossed (or no object or faces).
float yDown(CObject3D* obj, CVector& p, float h);

// Whether the segment a-b crosses face f (its corners' Stok and its Norm) with
// the ends strictly on either side of its plane and the crossing inside every
// edge within SMALLF2; the crossing height goes to upperY. obj only checks the
// corners: false when they leave its vertex array (no object: not checked
// beyond the face's corner pointers, which must then be set).
bool IntersectFaceApprox(CObject3D* obj, CVector& a, CVector& b, CFace* f);

// The lowest crossing height of the vertical line at (x, z), from -2R to 2R
// with R the stored Radius (CalculateRadius when none is stored), over every
// face but skipped whose stored centre and radius pass the square prefilter of
// the other probes; 1000000 when nothing is crossed.
float GetUpperObject(CObject3D* obj, float x, float z, int skipped);

// A new object in which the faces whose three vertices all have tag2 set come
// after the others on vertices of their own: those faces get tag and tag2 1 and
// their vertices tag and tag2 1, everything else 0 (faces' flags and tag3 too);
// every vertex keeps its mapping in Stok0.x, Stok0.y. The object values, the
// name, the property text and the key frames (each vertex its source's
// records) are the source's, Modified is set. The source keeps its geometry but its face tags
// say which faces were fully selected. With no face or every face fully
// selected, a plain copy (Duplicate2). Null for a null object or one with a face
// corner outside its vertex array.
CObject3D* DoubleVerticesSelected(CObject3D* obj);

// The absolute value.
float fnvoc(float f);
