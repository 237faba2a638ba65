// Rebuilding a mesh from a sampling of it: a grid re-triangulation, a quadric
// reduction, a voxel rebuild of the volume or of the surface, each with its
// texture baked from the source. None frees or changes its argument (they
// work on copies): the caller replaces the object by the result and releases
// the old one.
#pragma once

#include <vector>

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
struct CGenerator;

// A new surface grown over the mean points of the occupied cells of a grid
// over obj (at most `resolution` cells across its smallest extent), with
// obj's first face texture, name and settings. Mode 0 keeps the vertex colours
// and mean mapping; 1 projects obj's mapping (edges cut at their midpoints);
// 2 bakes a texture of the vertex colours; 3 a texture of obj's look ("Object
// is obsolete with this triangulation" when that fails). Filter 0 keeps every
// face, other values only those with a directed edge no other face repeats.
// No face grown: obj's welded copy. Null for a mode outside 0 to 3, an object
// without faces, with corners outside its vertex array or without extent.
// None of these changes its arguments: they work on copies.
CObject3D* ReModelizeObjectTriangulate(CObject3D* obj, int resolution, int mode, int filter);
// The vertices ReModelizeObjectTriangulate grows its surface over (the cell
// means, doubled layers thinned, in vertex order), for the same arguments;
// false when there are none.
bool DelaunayCellVertices(CObject3D* obj, int resolution, std::vector<CVector>& means);
// obj reduced to `percent` % of its faces (method 1: borders not kept; percent
// -666: a copy, and the bump map off), welded and textured from obj's look
// ("Object is obsolete with this triangulation" when the bake fails).
CObject3D* ReModelizeObjectReduce(CObject3D* obj, int percent, int method);
// The closed, smoothed surface of obj's voxels (50, 100, 150 or 200 a side for
// level 0 to 3) with a new spherical texture of the colours its z rays met
// (64 (level + 1) texels a side), taking obj's name and settings. No free
// slot: "Can not insert a new texture." and the faces keep obj's first face
// texture. Null as for ReModelizeObjectSurface.
CObject3D* ReModelizeObject(CObject3D* obj, int level);
// obj welded, with a texture baked from reference's look. Null for an object
// or reference without faces or with corners outside its vertices.
CObject3D* ReModelizeObjectPrev(CObject3D* obj, CObject3D* reference);
// obj in place: a new texture and mapping projected from its Delaunay re-mesh
// at 20 with a texture of obj's look.
void ReTexturageMappingDelaunay(CObject3D* obj);
// A copy of obj without the faces that meet an earlier kept face: two parallel
// faces only when they lie in one plane (within SMALLF3) and overlap there,
// two others only when they share no corner.
// A copy of obj when it has no face; null for corners outside its vertices.
CObject3D* SuppressRedondant(CObject3D* obj);
// Vertex tag 1, or 0 for a vertex with a coordinate that is NaN (infinities count).
void CleanNaNVertices(CObject3D* obj);

// Whether a face of the builder (any, but `skip`) uses vertex a, b or c.
bool SommetCommun(CGenerator* g, int a, int b, int c);
bool SommetCommun(CGenerator* g, int a, int b, int c, int skip);
// The last face using a, the last other one using b and the last other than
// both using c: true when these three differ (at most one missing); false for
// an empty builder.
bool SommetCommunDisjoint(CGenerator* g, int a, int b, int c);

// The closed, smoothed surface of obj's voxels (50, 100, 150 or 200 a side for
// level 0 to 3), taking obj's first face texture, name and settings. Colour
// mode 0 re-maps obj's texture onto it, 1 bakes a new texture from obj's look
// ("Object is obsolete with this triangulation" when that fails: the surface
// is returned all the same). Null for a level outside 0 to 3, a mode other
// than 0 and 1, an object without faces, with corners outside its vertex
// array, without extent, or whose voxels give no surface.
CObject3D* ReModelizeObjectSurface(CObject3D* obj, int level, int mode);
// The same surface without the colour transfer.
CObject3D* VoxelVolum(CObject3D* obj, int level);
// The reduced form: the z rays alone (the faces turned for a kind-0 object, no
// way out for lone hits), no orientation fix, the mapping taken from the
// nearest source face along each vertex's normal; placed at its mean with its
// vertices about it. Null as above.
CObject3D* ReModelizeObjectTest(CObject3D* obj, int level);

// Hits a voxel ray keeps, in face order; later ones are ignored.
enum { VOXEL_RAY_HITS = 8192 };

// The inside cells of obj (Calc positions, face centres and radii made) along
// z into g1, x into g2 and y into g3: n^3 bytes each, cell (x, y, z) at
// x + n y + n^2 z, set to 255 between the entering and leaving hits of the n^2
// rays of each axis (ray k at lo + k c on its cross axes). 1 when some z ray
// enters through a face whose normal z is negative: the faces look outward.
int CalculateMergedVoxel(CObject3D* obj, int n, unsigned char* g1, unsigned char* g2, unsigned char* g3, CVector lo,
                         float cx, float cy, float cz, CVector hi);
// The vote of the three grids into g1: 255 where two or three say inside,
// 0 where none does; where one does, the merged cell below it (y - 1), 0 in row 0.
void VoxelVote(unsigned char* g1, const unsigned char* g2, const unsigned char* g3, int n);
// dst := the 5 x 5 x 5 smoothing of src (cells outside the grid count 0).
void VoxelSmooth(const unsigned char* src, unsigned char* dst, int n);
// The plain vote: 255 where two or three grids say inside, else 0.
void VoxelVoteTwo(unsigned char* g1, const unsigned char* g2, const unsigned char* g3, int n);
// The texel of a W x W spherical texture for the direction of P from the origin.
void SphericalTexel(const CVector& P, int W, int* column, int* row);
// Four passes of empty texels (alpha 0) copying a filled neighbour, then white
// for those left; every alpha 255.
void FillTextureHoles(unsigned char* rgba, int W);

// Groups a connected-face table holds (1 .. QIB_GROUPS); later ones are left alone.
enum { QIB_GROUPS = 1023 };
// The connected face groups of obj numbered 1, 2, ... in the face tags (each
// from its lowest face); the next free number. 1 for an object without faces.
int TagGroupCloseToCloseObject(CObject3D* obj);
// The texels under the mapping box of the faces tagged `group` (w x h RGBA,
// freed by the caller), their vertices tagged and their Map2 the mapping within
// the box. Null for no such face, a box reaching outside [0, 1], a slot without
// pixels or an empty box.
unsigned char* ptrExtract(CObject3D* obj, int group, int* width, int* height);
// The w x h edge map of an RGBA crop: 0xFF where the colour class changes
// between a pixel and the next in its row (alpha below 190 is class 0), else 0;
// the last column 0.
void ColourEdges(const unsigned char* rgba, int w, int h, unsigned char* map);
// The points of the faces tagged `group` whose Map2 falls on a set byte of the
// w x h edge map, (w + h) / 8 steps along each barycentric direction (new[],
// the caller deletes them). Null with count 0 for none or w + h below 8.
CVector* CalculatePointCloudsColors(CObject3D* obj, int group, const unsigned char* map, int w, int h, int* count);
// Each connected group of obj with edges between colour classes in its texture
// crop moves the nearest later such group a tenth of the way onto it, in the
// plane seen from the origin toward their mean centre; then the normals.
void RepositionneQIB(CObject3D* obj);
