// Removal of the faces that no view of a family of directions sees. Each view
// projects the whole object orthographically into a depth raster: x and z of
// the view become the raster's column and row, y the depth (nearest smallest).
// A face is seen when some pixel of it is not behind the nearest-depth image.
// The object keeps its seen faces and the vertices they use; when nothing is
// seen it keeps everything. Face tags end as the seen flags (0 seen, 1 not),
// transformed positions and (but for the single views) Stok0 as the last
// view's working values: Stok0 holds the raster column, row and depth.
#pragma once

struct CMatrix;
struct CVector;
class CObject3D;

// Views of base M: view 0 is M, views 1 to 36 M post-multiplied by fixed
// rotations, further views M again. In view 0 a face whose projected winding
// the cull sign s rejects is kept as seen.
void OptimizeUnseenProj(CObject3D* obj, const CMatrix& M, float s, int views);
// 37 views.
void OptimizeUnseenProj(CObject3D* obj, const CMatrix& M, float s);
// 37 views of the base rotated by (a, b, c) degrees.
void OptimizeUnseenProj(CObject3D* obj, float a, float b, float c, float s);
// The single view M, without rotations.
void OptimizeUnseenProj2(CObject3D* obj, const CMatrix& M, float s);

// 37 views around the view from above (along +y, the world's up being -y).
void OptimizeVerticalUpper(CObject3D* obj, float s);
// 37 views around the view along direction dir (the camera's target - eye).
void OptimizeVerticalUpperView(CObject3D* obj, float s, const CVector& dir);
// The single view along dir.
void OptimizeVerticalUpperView2(CObject3D* obj, float s, const CVector& dir);
// Six passes from six azimuths looking down at about 31 degrees, then the pass
// from above: a face stays only when every pass sees it.
void OptimizeVerticalUpperAround(CObject3D* obj, float s);
// 37 views along the shortest axis of the oriented box of the faces of tag 0,
// turned against the side most transformed face normals point to (times s).
void OptimizeVerticalUpperOrientation(CObject3D* obj, float s);
// 256 views over the sphere (16 elevations, 16 azimuths), no culling. Neither s
// nor flag changes the result.
void OptimizeVerticalUpper360(CObject3D* obj, float s, int flag);

