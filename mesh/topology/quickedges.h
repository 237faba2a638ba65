// QuickEdges: the undirected edges of a mesh numbered in order of first entry,
// kept in one list per vertex (the edges whose smaller index it is), so that
// entering or finding an edge walks one short list.
#pragma once

#include "foundation/list.h"

struct QuickEdge {
  int other;   // larger vertex index
  int num;     // edge number
  int shared;  // 1 once the edge was entered a second time
};

struct QuickEdges {
  CList<QuickEdge>* Lists;
  int nLists;
  int nEdges;
  int* EdgeA;       // per edge: smaller vertex index
  int* EdgeB;       // per edge: larger vertex index
  int* EdgeShared;  // per edge: shared flag

  // Empty lists for nVertices vertices (a negative count is none).
  void Init(int nVertices);
  // Records the edge a-b (either order); indices outside 0 ... nLists - 1 are ignored.
  void Add(int a, int b);
  // Allocates and fills EdgeA, EdgeB and EdgeShared once every edge is in.
  void Fill();
  // Number of the edge a-b (either order), -1 when it was never entered.
  int Find(int a, int b) const;
  void Free();
};
