// Edge tables of meshes: undirected lists and directed lists that pair each
// edge with its reverse so that the open list keeps the outline.
#pragma once

// The arrays grow when an add finds them full, so an add may move them: hold
// record indices, not pointers, across adds. Every search is linear and returns
// the first match in index order, or -1.

// One record of EdgeList: the undirected edge a-b.
struct EdgeL {
  int a, b;
  int mark;     // 0 when added; 1 once AddEdge_ met the edge again
  int data[3];  // free for the user
  int key;      // a + b, compared before the vertices
};

// One record of EdgeList2; key = (min << 16) + max.
struct EdgeL2 {
  unsigned a, b;
  unsigned key;
};

// One record of EdgeListD: the directed edge a->b.
struct EdgeD {
  int a, b;
  int mark;     // 0 when added by the pairing adds; a caller value with AddEdge0
  int data[4];  // free for the user, moved with the record
};

// One record of _EdgeListD.
struct EdgeD3 {
  int a, b;
  int mark;
};

// Undirected edges, each stored once.
class EdgeList {
 public:
  EdgeL* List;
  int nList;
  int nMax;

  EdgeList();
  ~EdgeList();
  EdgeList(const EdgeList&) = delete;
  EdgeList& operator=(const EdgeList&) = delete;

  void Init(int n);
  void Free();
  int WitchEdge(int a, int b);
  int WitchEdge2(int start, int a, int b);
  int WitchEdgeStrict(int a, int b);
  int Next(int v);
  void AddEdge(int a, int b);
  // The new index, or -(i + 1) when the edge already stands at index i.
  int iAddEdge(int a, int b);
  void AddEdge_(int a, int b);
  int AddEdgeR(int a, int b);
  void AddEdge2(int a, int b);
  void Del(int i);
  void DelDoubleEdges();
};

// Undirected edges found by a packed key; both ends are compared after a key
// match, so indices of 65,536 and above never merge distinct edges.
class EdgeList2 {
 public:
  EdgeL2* List;
  int nList;
  int nMax;

  EdgeList2();
  ~EdgeList2();
  EdgeList2(const EdgeList2&) = delete;
  EdgeList2& operator=(const EdgeList2&) = delete;

  void Init(int n);
  void Free();
  int WitchEdge(int a, int b);
  void AddEdge(int a, int b);
};

// Directed edges: the pairing adds move an edge whose reverse is open into
// Inner, so that Open keeps the outline of consistently wound triangles.
class EdgeListD {
 public:
  EdgeD* Open;
  int nOpen;
  EdgeD* Inner;
  int nInner;
  int nMax;  // capacity of each array

  EdgeListD();
  ~EdgeListD();
  EdgeListD(const EdgeListD&) = delete;
  EdgeListD& operator=(const EdgeListD&) = delete;

  void Init(int n);
  void Free();
  int QuelEdge(int a, int b);    // open b->a
  int QuelEdge0(int a, int b);   // open a->b
  int QuelEdge2(int a, int b);   // open, either direction
  int WitchEdge(int a, int b);   // open, either direction
  int QuelEdgeD(int a, int b);   // inner, either direction
  int QuelEdgeD2(int a, int b);  // inner a->b
  int nbEdge(int a, int b);
  int nbEdgeD(int a, int b);
  int Suivant(int v);
  int Next(int v);
  // Marks the first unvisited open edge touching v and returns its far end.
  int Next2(int v);
  // The same with vertices of one class counting as equal; cls has ncls
  // entries and an edge with an end outside them is passed over.
  int Next2(int v, const int* cls, int ncls);
  void AddEdge(int a, int b);
  void AddEdge22(int a, int b);
  void AddEdgeD(int a, int b);
  void AddEdgeD2(int a, int b);
  void AddEdge2(int a, int b);
  void AddEdge3(int a, int b);
  void AddEdge0(int a, int b, int mark);
  void Elimine(int i);
  void Elimine2(int i);
};

// The directed table on 12-byte records (re-triangulation after booleans).
class _EdgeListD {
 public:
  EdgeD3* Open;
  int nOpen;
  EdgeD3* Inner;
  int nInner;
  int nMax;

  _EdgeListD();
  ~_EdgeListD();
  _EdgeListD(const _EdgeListD&) = delete;
  _EdgeListD& operator=(const _EdgeListD&) = delete;

  void Init(int n);
  void Free();
  int QuelEdge(int a, int b);
  int QuelEdge0(int a, int b);
  int QuelEdge2(int a, int b);
  int WitchEdge(int a, int b);
  int QuelEdgeD(int a, int b);
  int Suivant(int v);
  int Next(int v);
  int Next2(int v);
  int Next2(int v, const int* cls, int ncls);
  void AddEdge(int a, int b);
  void AddEdge2(int a, int b);
  void AddEdge3(int a, int b);
  void AddEdge0(int a, int b, int mark);
  void Elimine(int i);
};

// Copies n / 4 32-bit words from src to dst, first word first (safe for moving
// records towards the start of one array); nothing when n < 4.
void memcopy(void* dst, const void* src, int n);
