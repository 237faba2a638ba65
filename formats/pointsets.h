// Point sets read from scans: vertex normals estimated and turned outward, the
// plane through tagged points, and the re-meshing of a coloured, oriented cloud
// into triangles with its colours baked into a PNG.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Every vertex normal from its nearest points, then flipped so that the normals
// point outward consistently: cells of a grid over the box (256 cells an axis,
// fewer for a sparse cloud: at least three points an occupied cell on average,
// at least 16 cells) seed the vertices that face away from their slice's
// centroid (slice groups joined by sides and corners), and the seeds' agreement
// spreads to neighbouring cells in up to 128 passes. Vertex tags are left
// holding the pass in which a vertex was reached (0 for none).
void CalculateNormalsVertices(CObject3D* obj);

// The unit normal (a, b, -1) of the least-squares plane z = a x + b y + c
// through the vertices whose tag is not 0; (0, 0, -1) for fewer than three of
// them or points on a vertical plane.
CVector NormalCloud(CObject3D* obj);

// A new mesh grown over the averaged cells of a grid of `resolution` cells
// along the longest side of the widened box of the vertices (faces ignored,
// vertices with a coordinate that is not finite left out). With a png path the
// vertex colours are baked into a texture written there (option 2) and mapped
// onto the faces. The result takes the source's name and settings; null only
// for a null source. A cloud of radius 0 gives an object without faces.
CObject3D* ReModelizeObjectTriangulateOnlyVertices(CObject3D* obj, int resolution, const char* png);
// The same faces without texture or settings, the front's directed edges kept
// in an n x n bitmap of the cell vertices instead of a hash set: for comparison.
CObject3D* ReModelizeObjectTriangulateOnlyVerticesBitmap(CObject3D* obj, int resolution);

// The cells of that grid along x, y and z, after a cloud occupying more than
// 60,000 cells is gridded again at 40,000 / count of each; false, with zeros,
// for a cloud without finite points or of radius 0.
bool PointCloudGrid(CObject3D* obj, int resolution, int dims[3]);

// The re-meshing resolution the PLY reader uses for point clouds: 140 unless
// the editor installs its Shift-key rule.
typedef int (*PointCloudResolutionFunction)();
extern PointCloudResolutionFunction PointCloudResolutionHook;
int PointCloudResolution();
