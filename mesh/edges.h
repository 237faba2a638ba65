// Edge tables of meshes: undirected lists and directed lists that pair each
// edge with its reverse so that the open list keeps the outline.
#pragma once

// One record of EdgeListD: the directed edge a->b.
struct EdgeD {
  int a, b;
  int mark;
  int data[4];
};

class EdgeListD {
 public:
  EdgeD* Open;
  int nOpen;
  EdgeD* Inner;
  int nInner;
  int nMax;

  EdgeListD();
  ~EdgeListD();
  EdgeListD(const EdgeListD&) = delete;
  EdgeListD& operator=(const EdgeListD&) = delete;

  void Init(int n);
  void Free();
};
