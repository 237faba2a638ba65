// Binding the vertices no bone growth reached: a coarse voxel grid painted with
// the bones of the bound faces, the unbound faces gathered into groups, one
// bone for each group from the nearest painted cells or a vote.
#pragma once

#include <vector>

class CObject3D;

// The progress range AffectCloseVoxel reports into (0.6 and 0.2, or 0 and 0.5).
extern float start_percent;
extern float length_percent;

// Per vertex, the faces that use it in face order (each face once per corner
// that names the vertex). Built by AffectCloseVoxel for its run and released
// before it returns.
struct ClosieLists {
  std::vector<int> First;  // vertex v's faces are Faces[First[v]] .. Faces[First[v + 1] - 1]
  std::vector<int> Faces;
  void Build(const CObject3D* obj);
  void Release();
};
extern ClosieLists closiecorres;

// Grid of the voxel affectation over the object's local positions: cells per
// axis and the painting threshold (base / 96) squared. An axis of zero extent
// has one cell.
struct VoxelGridSize {
  int n[3];
  float base;
  float threshold;
};
VoxelGridSize VoxelGridOf(CObject3D* obj);
// The grid painted with the faces of tag 1 (0 empty, else bone + 1), cell
// (x, y, z) at (x ny + y) nz + z; empty for an object with a face corner
// outside its vertex array.
std::vector<int> VoxelBoundGrid(CObject3D* obj);

// Face f and, through neighbours, every face of tag 0 connected to it take
// tag; then, after the faces reached from it, each corner's two vertex rings
// (FillIt). Nothing when f's tag is not 0. Needs closiecorres.
void TagClosieToClosie(CObject3D* obj, int face, int tag);
// Every face in vertex's list, and every face in the list of a vertex of
// those, takes tag whatever its tag was. Needs closiecorres.
void FillIt(CObject3D* obj, int vertex, int tag);

// Caller: bone slot 0 of every vertex below nRNT_Nodes or 6666 for none, face
// tag 1 for a face without a 6666 corner, else 0. Every group of unbound faces
// (with two vertex rings of margin) gets one bone in slot 0; face tags are
// left as the group numbers (1 bound, 2 and up), vertex tags and face
// selection marks (tag2) at 0. Nothing for an object with a face corner
// outside its vertex array, or one whose grid would pass 2^27 cells.
void AffectCloseVoxel(CObject3D* obj);
