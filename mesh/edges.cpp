// Edge tables of meshes.
#include "mesh/edges.h"

EdgeListD::EdgeListD() : Open(nullptr), nOpen(0), Inner(nullptr), nInner(0), nMax(0) {}

EdgeListD::~EdgeListD() { Free(); }

void EdgeListD::Init(int n) {
  Free();
  if (n < 0) n = 0;
  Open = new EdgeD[n ? n : 1];
  Inner = new EdgeD[n ? n : 1];
  nOpen = nInner = 0;
  nMax = n;
}

void EdgeListD::Free() {
  delete[] Open;
  delete[] Inner;
  Open = Inner = nullptr;
  nOpen = nInner = 0;
}
