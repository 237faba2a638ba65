// Edge tables of meshes: EdgeList, EdgeList2, the directed EdgeListD and
// _EdgeListD, and the word copy memcopy that goes with them.
#include "mesh/topology/edges.h"

#include <stdint.h>  // Required for: uint32_t
#include <stdlib.h>  // Required for: calloc(), realloc(), free()
#include <string.h>  // Required for: memcpy(), memmove(), memset()

static_assert(sizeof(EdgeL) == 28, "EdgeList record: seven int32");
static_assert(sizeof(EdgeL2) == 12, "EdgeList2 record: three uint32");
static_assert(sizeof(EdgeD) == 28, "EdgeListD record: seven int32");
static_assert(sizeof(EdgeD3) == 12, "_EdgeListD record: three int32");

namespace {

// Init reserves at most this many records at once; the tables grow past it on
// demand, so an absurd size hint costs nothing until edges arrive.
const int kInitMax = 1 << 22;
// No table grows beyond this many records: further adds are refused.
const int kGrowMax = 1 << 28;

int ClampInit(int n) {
  if (n < 0) return 0;
  return n > kInitMax ? kInitMax : n;
}

// A zero-filled array of n records (at least one, so that an empty table still
// has its arrays), or null when the allocator refuses.
template <class T>
T* Alloc(int n) {
  return static_cast<T*>(calloc(n > 0 ? (size_t)n : 1, sizeof(T)));
}

// The capacity that follows cap, or -1 when the table may not grow further.
int NextCapacity(int cap) {
  if (cap >= kGrowMax) return -1;
  if (cap < 8) return 16;
  return cap > kGrowMax / 2 ? kGrowMax : cap * 2;
}

// Resizes arr from cap to newCap records, zero-filling the new ones; false
// (arr untouched) when the allocator refuses.
template <class T>
bool Resize(T*& arr, int cap, int newCap) {
  T* p = static_cast<T*>(realloc(arr, sizeof(T) * (size_t)newCap));
  if (!p) return false;
  if (!arr) cap = 0;
  memset(p + cap, 0, sizeof(T) * (size_t)(newCap - cap));
  arr = p;
  return true;
}

// Sum key of EdgeList, in 32-bit wrap-around arithmetic.
int SumKey(int a, int b) { return (int)((uint32_t)a + (uint32_t)b); }

bool SameUndirected(int a0, int b0, int a, int b) { return (a0 == a && b0 == b) || (a0 == b && b0 == a); }

// Index of a free slot at the end of an EdgeList, growing it; -1 when full.
int Room(EdgeList& t) {
  if (t.nList < 0) t.nList = 0;
  if (t.nList < t.nMax && t.List) return t.nList;
  const int cap = NextCapacity(t.nList > t.nMax ? t.nList : t.nMax);
  if (cap < 0 || !Resize(t.List, t.List ? t.nMax : 0, cap)) return -1;
  t.nMax = cap;
  return t.nList;
}

int Append(EdgeList& t, int a, int b) {
  const int i = Room(t);
  if (i < 0) return -1;
  EdgeL& r = t.List[i];
  r.a = a;
  r.b = b;
  r.mark = 0;
  r.key = SumKey(a, b);
  t.nList = i + 1;
  return i;
}

uint32_t PackedKey(uint32_t a, uint32_t b) {
  const uint32_t lo = a < b ? a : b;
  const uint32_t hi = a < b ? b : a;
  return (lo << 16) + hi;
}

// ---------------------------------------------------------------------------
// The two directed tables share everything but their record type.

// Makes room for one more record in both arrays; false when the table is full.
template <class T>
bool Reserve(T& t) {
  if (t.nOpen < 0) t.nOpen = 0;
  if (t.nInner < 0) t.nInner = 0;
  if (t.Open && t.Inner && t.nOpen < t.nMax && t.nInner < t.nMax) return true;
  int used = t.nOpen > t.nInner ? t.nOpen : t.nInner;
  if (t.nMax > used) used = t.nMax;
  const int cap = NextCapacity(used);
  if (cap < 0) return false;
  if (!Resize(t.Open, t.Open ? t.nMax : 0, cap) || !Resize(t.Inner, t.Inner ? t.nMax : 0, cap)) return false;
  t.nMax = cap;
  return true;
}

template <class R>
int FindDirected(const R* list, int n, int a, int b) {
  for (int i = 0; i < n; ++i)
    if (list[i].a == a && list[i].b == b) return i;
  return -1;
}

template <class R>
int FindEither(const R* list, int n, int a, int b) {
  for (int i = 0; i < n; ++i)
    if (SameUndirected(list[i].a, list[i].b, a, b)) return i;
  return -1;
}

template <class R>
int CountEither(const R* list, int n, int a, int b) {
  int count = 0;
  for (int i = 0; i < n; ++i)
    if (SameUndirected(list[i].a, list[i].b, a, b)) ++count;
  return count;
}

template <class R>
int FindNext(const R* list, int n, int v) {
  for (int i = 0; i < n; ++i)
    if (list[i].mark == 0 && list[i].a == v) return i;
  return -1;
}

template <class T>
void AppendOpen(T& t, int a, int b, int mark) {
  if (!Reserve(t)) return;
  auto& r = t.Open[t.nOpen++];
  r.a = a;
  r.b = b;
  r.mark = mark;
}

// Moves open record i (whole) to the end of Inner; the hole closes by moving
// the following records down (keepOrder) or by the last open record.
template <class T>
void MoveToInner(T& t, int i, bool keepOrder) {
  if (i < 0 || i >= t.nOpen || !Reserve(t)) return;
  t.Inner[t.nInner++] = t.Open[i];
  const int last = t.nOpen - 1;
  if (keepOrder) {
    memmove(t.Open + i, t.Open + i + 1, sizeof(t.Open[0]) * (size_t)(last - i));
  } else if (i != last) {
    t.Open[i] = t.Open[last];
  }
  t.nOpen = last;
}

template <class T>
void PairingAdd(T& t, int a, int b, bool keepOrder) {
  const int i = FindDirected(t.Open, t.nOpen, b, a);
  if (i >= 0)
    MoveToInner(t, i, keepOrder);
  else
    AppendOpen(t, a, b, 0);
}

// Pairing add that leaves an edge alone once its pair was closed.
template <class T>
void PairingAddOnce(T& t, int a, int b, bool keepOrder) {
  const int c = FindDirected(t.Open, t.nOpen, b, a);
  if (c >= 0) {
    MoveToInner(t, c, keepOrder);
  } else if (FindEither(t.Inner, t.nInner, a, b) < 0) {
    AppendOpen(t, a, b, 0);
  }
}

template <class R>
int WalkNext(R* list, int n, int v) {
  for (int i = 0; i < n; ++i) {
    R& r = list[i];
    if (r.mark != 0) continue;
    if (r.a == v) {
      r.mark = 1;
      return r.b;
    }
    if (r.b == v) {
      r.mark = 1;
      return r.a;
    }
  }
  return -1;
}

template <class R>
int WalkNextByClass(R* list, int n, int v, const int* cls, int ncls) {
  if (!cls || v < 0 || v >= ncls) return -1;
  const int c = cls[v];
  for (int i = 0; i < n; ++i) {
    R& r = list[i];
    if (r.mark != 0) continue;
    if (r.a < 0 || r.a >= ncls || r.b < 0 || r.b >= ncls) continue;
    if (cls[r.a] == c) {
      r.mark = 1;
      return r.b;
    }
    if (cls[r.b] == c) {
      r.mark = 1;
      return r.a;
    }
  }
  return -1;
}

template <class T, class R>
void InitDirected(T& t, int n) {
  n = ClampInit(n);
  t.Open = Alloc<R>(n);
  t.Inner = Alloc<R>(n);
  t.nOpen = t.nInner = 0;
  t.nMax = t.Open && t.Inner ? n : 0;
}

template <class T>
void FreeDirected(T& t) {
  free(t.Open);
  free(t.Inner);
  t.Open = t.Inner = nullptr;
  t.nOpen = t.nInner = 0;
  t.nMax = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// EdgeList

EdgeList::EdgeList() : List(nullptr), nList(0), nMax(0) {}

EdgeList::~EdgeList() { Free(); }

void EdgeList::Init(int n) {
  Free();
  n = ClampInit(n);
  List = Alloc<EdgeL>(n);
  nList = 0;
  nMax = List ? n : 0;
}

void EdgeList::Free() {
  free(List);
  List = nullptr;
  nList = 0;
  nMax = 0;
}

int EdgeList::WitchEdge(int a, int b) { return WitchEdge2(0, a, b); }

int EdgeList::WitchEdge2(int start, int a, int b) {
  if (start < 0 || start >= nList) return -1;
  const int key = SumKey(a, b);
  for (int i = start; i < nList; ++i)
    if (List[i].key == key && SameUndirected(List[i].a, List[i].b, a, b)) return i;
  return -1;
}

int EdgeList::WitchEdgeStrict(int a, int b) { return FindDirected(List, nList, a, b); }

int EdgeList::Next(int v) { return FindNext(List, nList, v); }

void EdgeList::AddEdge(int a, int b) {
  if (WitchEdge(a, b) < 0) Append(*this, a, b);
}

int EdgeList::iAddEdge(int a, int b) {
  const int i = WitchEdge(a, b);
  if (i >= 0) return -(i + 1);
  return Append(*this, a, b);
}

void EdgeList::AddEdge_(int a, int b) {
  const int i = WitchEdge(a, b);
  if (i >= 0)
    List[i].mark = 1;
  else
    Append(*this, a, b);
}

int EdgeList::AddEdgeR(int a, int b) { return Append(*this, a, b); }

void EdgeList::AddEdge2(int a, int b) { Append(*this, a, b); }

void EdgeList::Del(int i) {
  if (i < 0 || i >= nList) return;
  memmove(List + i, List + i + 1, sizeof(EdgeL) * (size_t)(nList - 1 - i));
  --nList;
}

void EdgeList::DelDoubleEdges() {
  for (int i = 0; i < nList; ++i) {
    for (int k = i + 1; k < nList; ++k) {
      if (SameUndirected(List[k].a, List[k].b, List[i].a, List[i].b)) {
        Del(k);
        Del(i);
        return;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// EdgeList2

EdgeList2::EdgeList2() : List(nullptr), nList(0), nMax(0) {}

EdgeList2::~EdgeList2() { Free(); }

void EdgeList2::Init(int n) {
  Free();
  n = ClampInit(n);
  List = Alloc<EdgeL2>(n);
  nList = 0;
  nMax = List ? n : 0;
}

void EdgeList2::Free() {
  free(List);
  List = nullptr;
  nList = 0;
  nMax = 0;
}

int EdgeList2::WitchEdge(int a, int b) {
  const uint32_t ua = (uint32_t)a, ub = (uint32_t)b;
  const uint32_t key = PackedKey(ua, ub);
  for (int i = 0; i < nList; ++i) {
    const EdgeL2& r = List[i];
    if (r.key == key && ((r.a == ua && r.b == ub) || (r.a == ub && r.b == ua))) return i;
  }
  return -1;
}

void EdgeList2::AddEdge(int a, int b) {
  if (WitchEdge(a, b) >= 0) return;
  if (nList < 0) nList = 0;
  if (nList >= nMax || !List) {
    const int cap = NextCapacity(nList > nMax ? nList : nMax);
    if (cap < 0 || !Resize(List, List ? nMax : 0, cap)) return;
    nMax = cap;
  }
  EdgeL2& r = List[nList++];
  r.a = (uint32_t)a;
  r.b = (uint32_t)b;
  r.key = PackedKey(r.a, r.b);
}

// ---------------------------------------------------------------------------
// EdgeListD

EdgeListD::EdgeListD() : Open(nullptr), nOpen(0), Inner(nullptr), nInner(0), nMax(0) {}

EdgeListD::~EdgeListD() { Free(); }

void EdgeListD::Init(int n) {
  Free();
  InitDirected<EdgeListD, EdgeD>(*this, n);
}

void EdgeListD::Free() { FreeDirected(*this); }

int EdgeListD::QuelEdge(int a, int b) { return FindDirected(Open, nOpen, b, a); }
int EdgeListD::QuelEdge0(int a, int b) { return FindDirected(Open, nOpen, a, b); }
int EdgeListD::QuelEdge2(int a, int b) { return FindEither(Open, nOpen, a, b); }
int EdgeListD::WitchEdge(int a, int b) { return FindEither(Open, nOpen, a, b); }
int EdgeListD::QuelEdgeD(int a, int b) { return FindEither(Inner, nInner, a, b); }
int EdgeListD::QuelEdgeD2(int a, int b) { return FindDirected(Inner, nInner, a, b); }
int EdgeListD::nbEdge(int a, int b) { return CountEither(Open, nOpen, a, b); }
int EdgeListD::nbEdgeD(int a, int b) { return CountEither(Inner, nInner, a, b); }
int EdgeListD::Suivant(int v) { return FindNext(Open, nOpen, v); }
int EdgeListD::Next(int v) { return FindNext(Open, nOpen, v); }
int EdgeListD::Next2(int v) { return WalkNext(Open, nOpen, v); }
int EdgeListD::Next2(int v, const int* cls, int ncls) { return WalkNextByClass(Open, nOpen, v, cls, ncls); }
void EdgeListD::AddEdge(int a, int b) { PairingAdd(*this, a, b, true); }
void EdgeListD::AddEdge22(int a, int b) { PairingAdd(*this, a, b, false); }
void EdgeListD::AddEdgeD(int a, int b) { PairingAddOnce(*this, a, b, true); }
void EdgeListD::AddEdgeD2(int a, int b) { PairingAddOnce(*this, a, b, false); }

void EdgeListD::AddEdge2(int a, int b) {
  if (FindDirected(Open, nOpen, b, a) < 0) AppendOpen(*this, a, b, 0);
}

void EdgeListD::AddEdge3(int a, int b) {
  if (FindEither(Open, nOpen, a, b) < 0) AppendOpen(*this, a, b, 0);
}

void EdgeListD::AddEdge0(int a, int b, int mark) { AppendOpen(*this, a, b, mark); }
void EdgeListD::Elimine(int i) { MoveToInner(*this, i, true); }
void EdgeListD::Elimine2(int i) { MoveToInner(*this, i, false); }

// ---------------------------------------------------------------------------
// _EdgeListD

_EdgeListD::_EdgeListD() : Open(nullptr), nOpen(0), Inner(nullptr), nInner(0), nMax(0) {}

_EdgeListD::~_EdgeListD() { Free(); }

void _EdgeListD::Init(int n) {
  Free();
  InitDirected<_EdgeListD, EdgeD3>(*this, n);
}

void _EdgeListD::Free() { FreeDirected(*this); }

int _EdgeListD::QuelEdge(int a, int b) { return FindDirected(Open, nOpen, b, a); }
int _EdgeListD::QuelEdge0(int a, int b) { return FindDirected(Open, nOpen, a, b); }
int _EdgeListD::QuelEdge2(int a, int b) { return FindEither(Open, nOpen, a, b); }
int _EdgeListD::WitchEdge(int a, int b) { return FindEither(Open, nOpen, a, b); }
int _EdgeListD::QuelEdgeD(int a, int b) { return FindEither(Inner, nInner, a, b); }
int _EdgeListD::Suivant(int v) { return FindNext(Open, nOpen, v); }
int _EdgeListD::Next(int v) { return FindNext(Open, nOpen, v); }
int _EdgeListD::Next2(int v) { return WalkNext(Open, nOpen, v); }
int _EdgeListD::Next2(int v, const int* cls, int ncls) { return WalkNextByClass(Open, nOpen, v, cls, ncls); }
void _EdgeListD::AddEdge(int a, int b) { PairingAdd(*this, a, b, true); }

void _EdgeListD::AddEdge2(int a, int b) {
  if (FindDirected(Open, nOpen, b, a) < 0) AppendOpen(*this, a, b, 0);
}

void _EdgeListD::AddEdge3(int a, int b) {
  if (FindEither(Open, nOpen, a, b) < 0) AppendOpen(*this, a, b, 0);
}

void _EdgeListD::AddEdge0(int a, int b, int mark) { AppendOpen(*this, a, b, mark); }
void _EdgeListD::Elimine(int i) { MoveToInner(*this, i, true); }

// ---------------------------------------------------------------------------

void memcopy(void* dst, const void* src, int n) {
  if (n < 4 || !dst || !src) return;
  unsigned char* d = static_cast<unsigned char*>(dst);
  const unsigned char* s = static_cast<const unsigned char*>(src);
  const int words = n / 4;
  for (int w = 0; w < words; ++w) {
    uint32_t x;
    memcpy(&x, s + 4 * w, 4);
    memcpy(d + 4 * w, &x, 4);
  }
}
