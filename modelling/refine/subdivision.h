// Smooth subdivision ("nurbs"): every triangle cut into nine (fine) or four
// (coarse) triangles, coincident new vertices welded, then every vertex off an
// open border moved twice to the mean of its neighbours. The result is an
// ordinary object; there is no control mesh.
#pragma once

#include <stddef.h>  // Required for: size_t

#include <vector>

#include "foundation/vector.h"
#include "mesh/topology/edges.h"  // Required for: EdgeL

class CObject3D;

// The selected faces (tag2), or every face when none or all are selected,
// subdivided at the fine (nurbs) or coarse (nurbslow) level and repaired with
// CleanNaN. A partial selection comes back appended to the unselected faces,
// not welded to them. When nothing can be split the result is an unchanged
// copy; vertices no face uses are dropped. Null for a missing object or face
// corners outside the vertex array. The source is reordered and its face tags
// rewritten; the caller owns the result.
CObject3D* nurbs(CObject3D* obj);
CObject3D* nurbslow(CObject3D* obj);

// Every face whose three edges are longer than sqrt(SMALLF) split into nine
// (levelnurbs) or four (levelnurbslow), welded and smoothed twice; the other
// faces are left out. The source is reordered (ReorderY) and its face tags mark
// the split faces. Null when no face can be split, for face corners outside
// the vertex array or counts past an int. Key frames and NurbsLevel are not
// carried; the vertices no face uses are dropped.
CObject3D* levelnurbs(CObject3D* obj);
CObject3D* levelnurbslow(CObject3D* obj);

// The directed edges of one call, in order of entry: (a, b) and (b, a) are two
// records. A record's key is a + b; mark is 0 when it is added.
struct NurbsEdges {
  std::vector<EdgeL> List;
  CObject3D* obj = nullptr;
  // Per first vertex the last record entered from it, and per record the one
  // entered before it from the same vertex: -1 ends a chain.
  std::vector<int> head;
  std::vector<int> next;
};

// An empty list for the vertices of obj, with room for capacity records.
void EDGELIST_Init(NurbsEdges& e, CObject3D* obj, int capacity);
// The record (a, b), or -1.
int EDGELIST_WitchEdge(const NurbsEdges& e, int a, int b);
// Adds (a, b) unless it is there; ends outside the object's vertices are ignored.
void EDGELIST_AddEdge(NurbsEdges& e, int a, int b);
void EDGELIST_Free(NurbsEdges& e);

// The neighbours of every vertex as one flat array: vertex i's entries are
// list[first[i] ... first[i + 1] - 1]. Every face (a, b, c) gives a the entries
// b and c, b the entries a and c, c the entries a and b, duplicates kept.
struct NeighbourLists {
  std::vector<size_t> first;
  std::vector<int> list;
};

// The lists of obj's faces; false, with the lists empty, for corners outside
// the vertex array.
bool BuildNeighbourLists(NeighbourLists& n, const CObject3D* obj);
// p becomes the mean of the current positions of vertex v's neighbour entries;
// a vertex without entries (or outside the lists) gets its own position.
void medium2(const NeighbourLists& n, const CObject3D* obj, int v, CVector& p);
// Sets every vertex tag to 0, then 1 on the other corners of each face using v;
// the mean position of the tagged vertices (v's own position when none, the
// origin for an index outside the object).
CVector medium(CObject3D* obj, int v);
// The two vertices have the same link (coef read as an int) and lie within
// SMALLF of each other, squared, in position and in mapping.
bool closy(const CObject3D* obj, int a, int b);
