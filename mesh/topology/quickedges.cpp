// The per-vertex edge lists shared by the tessellations.
#include "mesh/topology/quickedges.h"

void QuickEdges::Init(int nVertices) {
  nLists = nVertices > 0 ? nVertices : 0;
  Lists = nLists > 0 ? new CList<QuickEdge>[nLists] : nullptr;
  nEdges = 0;
  EdgeA = EdgeB = EdgeShared = nullptr;
}

void QuickEdges::Add(int a, int b) {
  const int s = a < b ? a : b, l = a < b ? b : a;
  if (s < 0 || l >= nLists) return;
  for (CElement<QuickEdge>* e = Lists[s].First; e; e = e->next) {
    if (e->data.other == l) {
      e->data.shared = 1;
      return;
    }
  }
  Lists[s].Add(QuickEdge{l, nEdges++, 0});
}

void QuickEdges::Fill() {
  delete[] EdgeA;
  delete[] EdgeB;
  delete[] EdgeShared;
  EdgeA = new int[nEdges > 0 ? nEdges : 1];
  EdgeB = new int[nEdges > 0 ? nEdges : 1];
  EdgeShared = new int[nEdges > 0 ? nEdges : 1];
  for (int i = 0; i < nLists; ++i) {
    for (CElement<QuickEdge>* e = Lists[i].First; e; e = e->next) {
      EdgeA[e->data.num] = i;
      EdgeB[e->data.num] = e->data.other;
      EdgeShared[e->data.num] = e->data.shared;
    }
  }
}

int QuickEdges::Find(int a, int b) const {
  const int s = a < b ? a : b, l = a < b ? b : a;
  if (s < 0 || l >= nLists) return -1;
  for (const CElement<QuickEdge>* e = Lists[s].First; e; e = e->next)
    if (e->data.other == l) return e->data.num;
  return -1;
}

void QuickEdges::Free() {
  if (Lists) {
    delete[] Lists;  // each list releases its nodes
    Lists = nullptr;
  }
  nLists = nEdges = 0;
  delete[] EdgeA;
  delete[] EdgeB;
  delete[] EdgeShared;
  EdgeA = EdgeB = EdgeShared = nullptr;
}
