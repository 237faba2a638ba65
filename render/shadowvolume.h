// Directed-edge table shared by the shadow-volume builders and the CPU
// silhouette: for each directed edge a to b of a mesh, the first two faces
// holding it, in face order. Open addressing over malloc'd slots: memory in
// proportion to the edges.
#pragma once

#include <stdint.h>  // Required for: uint64_t

struct DirectedEdgeSlot {
  uint64_t key;  // (a << 32) | b, or kEmpty
  int first;     // first face holding a to b
  int second;    // second face holding it, -1 none
};

class DirectedEdgeTable {
 public:
  static const uint64_t kEmpty = ~0ULL;

  DirectedEdgeSlot* slots = nullptr;
  uint64_t mask = 0;  // slot count - 1
  int count = 0;      // entries held

  DirectedEdgeTable() = default;
  ~DirectedEdgeTable() { Free(); }
  DirectedEdgeTable(const DirectedEdgeTable&) = delete;
  DirectedEdgeTable& operator=(const DirectedEdgeTable&) = delete;

  // Room for `entries` directed edges; false when it cannot be allocated.
  bool Init(int entries);
  void Free();
  // Records face f as holding a to b (a and b not negative). Returns the slot,
  // or -1 when the table is full; `added` tells whether the edge was new.
  int Add(int a, int b, int f, bool* added);
  // The slot of a to b, -1 when no face holds it.
  int Find(int a, int b) const;
  // The first face holding a to b, -1 none.
  int First(int a, int b) const {
    const int s = Find(a, b);
    return s < 0 ? -1 : slots[s].first;
  }
};
