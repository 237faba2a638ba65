// Face-normal functions of the mesh object and the spatial grid of vertex
// indices that the large-mesh smoothing pass searches.
#pragma once

#include "foundation/vector.h"  // Required for: CVector

class CObject3D;
struct CFace;

// Robust unit normal from Stok (first corner whose edges are long enough and not
// parallel), stored in the face's Norm and added to its three vertices' Norm.
// 1 when a normal was found; 0 (normal (0, 0, 0)) for a degenerate face.
int FaceNormalePrecalc(CFace* face, CObject3D* obj);
// The same normal, added only to the corners whose tag is 0.
int FaceNormalePrecalcTag(CFace* face, CObject3D* obj);
// Norm = unit (P2 - P0) x (P1 - P0) of Stok; vertices untouched. Returns 1.
int FaceNormalePrecalcBase(CFace* face, CObject3D* obj);
// NormCalc = unit (P2 - P0) x (P1 - P0) of Calc; vertices untouched. Returns 1.
int FaceNormalePrecalcBase2(CFace* face, CObject3D* obj);
// Adds the unnormalised (P2 - P0) x (P1 - P0) of Stok to the NormCalc of the corners.
void FaceNormalePrecalc2(CFace face, CObject3D* obj);
// Norm = the longer of the cross products at corners 0 and 1, made unit; the
// unnormalised corner-0 product is added to the corners' Norm.
void FaceNormalePrecalcXX(CFace& face, CObject3D* obj);
// Norm = the unnormalised (P2 - P0) x (P1 - P0), added as is to the corners' Norm.
void FaceNormalePrecalcXX2(CFace& face, CObject3D* obj);
// Smoothing contributions: the face's unit normal is added to every vertex with
// tag2 set that shares the cell key (coef) and the place of one of its corners,
// counting in the vertex tag. The plain form scans every vertex (or the MCV rows),
// _a the index window SmoothWindow, _a_grid the grid cell of the face centre too.
void FaceNormalePrecalc_allsmoothing(CFace* face, CObject3D* obj);
void FaceNormalePrecalc_allsmoothing_a(CFace* face, CObject3D* obj);
void FaceNormalePrecalc_allsmoothing_a_grid(CFace* face, CObject3D* obj);

struct CVertex;

// The plain normal pass (CalculateNormals(-1) of an object without key frames)
// taken a run of faces at a time, in array order, so that a caller writing the
// faces can give them their normals while they are in the cache. Begin, then
// Faces over every face in order, then Finish; one pass at a time per thread.
void PlainNormalsBegin(const CVertex* V, int nv);
void PlainNormalsFaces(CFace* f, int n);
void PlainNormalsFinish(CVertex* V);

// The plain pass's arithmetic, for callers that make the faces and know who
// uses which vertex: the face normal of corners p0, p1, p2 (1 when it counts
// towards its corners), and a vertex's normal from the sum, starting at
// (0, 0, 0), of its faces' counted normals in face order.
int PlainFaceNormal(const CVector& p0, const CVector& p1, const CVector& p2, CVector& n);
void PlainVertexNormal(CVector& sum);

// The plain pass over part of an object without key frames: the normals of the
// faces listed in faces and of the vertices listed in vertices (both lists
// increasing). A listed vertex whose faces are all listed, and every listed
// face, get exactly what the whole pass would give them.
void PlainNormalsOf(CObject3D* o, const int* faces, int nfaces, const int* vertices, int nvertices);

// Vertex indices sorted into at most 80 x 80 x 80 cells of the padded vertex box.
// Cell (ix, iy, iz) is number (iz * ny + iy) * nx + ix; its entries, in the order
// they were appended, are items[first[c]] .. items[first[c + 1] - 1].
class GridObject3D {
 public:
  enum { MAX_CELLS = 80 };

  int nx = 0, ny = 0, nz = 0;  // cells along x, y, z, each 1..80 after Affect
  CVector min{}, max{};        // padded bounds of the vertex positions
  CVector size{};              // max - min
  int* first = nullptr;        // nx * ny * nz + 1 offsets into items
  int* items = nullptr;
  int nItems = 0;

  GridObject3D() = default;
  ~GridObject3D() { Free(); }
  GridObject3D(const GridObject3D&) = delete;
  GridObject3D& operator=(const GridObject3D&) = delete;

  // Sizes the grid from the object's vertices and faces and lists every vertex
  // in its cell, and in the side neighbours it lies within 5 % of a cell from.
  void Affect(CObject3D* obj);
  // Cell index of a point (clamped into the grid); -1 before Affect.
  int CellOf(const CVector& p) const;
  int Count(int cell) const { return first[cell + 1] - first[cell]; }
  const int* Items(int cell) const { return items + first[cell]; }
  void Free();
};
