// Ordering of a mesh along its longest axis: faces and vertices bucketed into
// 512 slices (stable within a slice) so that elements at the same place sit
// within a small window of indices, which the result reports.
#include <math.h>      // Required for: sqrtf()
#include <string.h>    // Required for: memcpy()

#include <memory>  // Required for: std::unique_ptr
#include <vector>

#include "foundation/hugepages.h"
#include "mesh/booleans/workers.h"
#include "mesh/object/duplicate.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/ordering.h"

namespace {

enum {
  BUCKETS = 512,
  SMALL_MESH = 256,  // fewer vertices than this are left as they are
};

// Slice of a coordinate on [lo, lo + 1 / inv]; outside 0..511 (or NaN) slice 256.
inline int Bucket(float k, float lo, float inv) {
  const float f = (k - lo) * 511.0f * inv;
  return f > -1.0f && f < (float)BUCKETS ? (int)f : BUCKETS / 2;
}

// A new array of n records left for the caller to fill (release with delete[]).
// Large ones ask for huge pages: faulting in hundreds of megabytes page by page
// costs as much as the copy itself.
template <class T>
T* NewArray(int n) {
  T* a = new T[n];
  AdviseHugePages(a, sizeof(T) * (size_t)n);
  return a;
}

// The last arrays a reordering released, kept for the next one: reusing them
// spares the kernel clearing the pages of fresh ones on every call. The two
// largest released arrays are kept, so that a small and a large mesh reordered
// in turn both find one.
template <class T>
class Spare {
 public:
  ~Spare() {
    for (Slot& s : slots_) delete[] s.a;
  }
  // An array of at least n records (the smallest kept one that fits), left for
  // the caller to fill.
  T* Take(int n) {
    Slot* best = nullptr;
    for (Slot& s : slots_)
      if (s.a && s.n >= n && (!best || s.n < best->n)) best = &s;
    if (!best) return NewArray<T>(n);
    T* a = best->a;
    *best = Slot();
    return a;
  }
  // Takes over an array of n records; the smallest of the three goes.
  void Keep(T* a, int n) {
    if (!a) return;
    Slot* low = &slots_[0];
    for (Slot& s : slots_)
      if (!s.a || (low->a && s.n < low->n)) low = &s;
    if (low->a && low->n >= n) {
      delete[] a;
      return;
    }
    delete[] low->a;
    *low = Slot{a, n};
  }

 private:
  struct Slot {
    T* a = nullptr;
    int n = 0;
  };
  Slot slots_[2];
};

thread_local Spare<CVertex> spareVertices;
thread_local Spare<CFace> spareFaces;

// Work arrays kept from call to call for the same reason; every pass below
// writes the entries it reads. A reordering that starts while another one on
// the same thread waits for its workers (a task taken meanwhile) uses arrays
// of its own.
struct Scratch {
  HugeVector<CVector> p;
  HugeVector<float> coord, key;
  HugeVector<int> uses, faceAt, vertexAt;
  HugeVector<unsigned char> placed;
};
thread_local Scratch scratch;
thread_local bool scratchTaken = false;

// Stable counting sort by slice: where[i] becomes the new position of element i.
// Returns the population of the fullest slice.
int Positions(const HugeVector<float>& key, float lo, float inv, HugeVector<int>& where) {
  const int n = (int)key.size();
  int start[BUCKETS + 1] = {};
  where.resize(n);
  for (int i = 0; i < n; ++i) {
    const int b = Bucket(key[i], lo, inv);
    where[i] = b;
    ++start[b + 1];
  }
  int fullest = 0;
  for (int b = 0; b < BUCKETS; ++b) {
    if (start[b + 1] > fullest) fullest = start[b + 1];
    start[b + 1] += start[b];
  }
  for (int i = 0; i < n; ++i) where[i] = start[where[i]]++;
  return fullest;
}

// Record i of a moves to at[i] within a; set(record, i) runs on each record as
// it lands. The permutation's cycles are cut at leaders (every 64th record): the
// leaders' records are set aside, then sixteen walks, one from each of sixteen
// leaders at a time, carry records along their cycles, each to the next
// leader's empty place, so that the fetches of the walks overlap; the cycles
// without a leader are walked after. placed is work room.
template <class T, class Set>
void Permute(T* a, int n, const HugeVector<int>& at, HugeVector<unsigned char>& placed, Set set) {
  enum { kStride = 64, kLanes = 16, FREE = 0, DONE = 1, EMPTY = 2 };
  struct Record {
    alignas(T) unsigned char b[sizeof(T)];
  };
  auto copy = [](void* to, const void* from) { memcpy(to, from, sizeof(T)); };
  auto fetch = [a, &at](int k) {
    const char* c = reinterpret_cast<const char*>(&a[k]);
    for (size_t o = 0; o < sizeof(T); o += 64) __builtin_prefetch(c + o, 1);
    __builtin_prefetch(c + sizeof(T) - 1, 1);
    __builtin_prefetch(&at[k]);
  };
  placed.assign((size_t)n, FREE);
  std::vector<int> leaders;
  std::vector<Record> held;
  leaders.reserve((size_t)n / kStride + 1);
  for (int i = 0; i < n; i += kStride) {
    if (at[i] == i) continue;
    leaders.push_back(i);
    placed[i] = EMPTY;
  }
  held.resize(leaders.size());
  for (size_t k = 0; k < leaders.size(); ++k) copy(held[k].b, &a[leaders[k]]);
  struct Walk {
    Record carry;
    int from, to;
  };
  Walk lanes[kLanes];
  int active = 0;
  size_t next = 0;
  // A lane takes the next leader's record; false when none is left.
  auto start = [&](Walk& w) {
    if (next >= leaders.size()) return false;
    copy(w.carry.b, held[next].b);
    w.from = leaders[next++];
    w.to = at[w.from];
    fetch(w.to);
    return true;
  };
  for (Walk& w : lanes) active += start(w) ? 1 : 0;
  bool live[kLanes];
  for (int k = 0; k < kLanes; ++k) live[k] = k < active;
  while (active > 0) {
    for (int k = 0; k < kLanes; ++k) {
      if (!live[k]) continue;
      Walk& w = lanes[k];
      T& carried = *reinterpret_cast<T*>(w.carry.b);
      set(carried, w.from);
      const int to = w.to;
      if (placed[to] == EMPTY) {
        copy(&a[to], w.carry.b);
        placed[to] = DONE;
        if (!start(w)) live[k] = false, --active;
        continue;
      }
      Record out;
      copy(out.b, &a[to]);
      copy(&a[to], w.carry.b);
      placed[to] = DONE;
      copy(w.carry.b, out.b);
      w.from = to;
      w.to = at[to];
      fetch(w.to);
    }
  }
  // The cycles no leader cut.
  Record carry, out;
  for (int i = 0; i < n; ++i) {
    if (placed[i] != FREE) continue;
    if (at[i] == i) {
      set(a[i], i);
      placed[i] = DONE;
      continue;
    }
    copy(carry.b, &a[i]);
    int from = i;
    for (int to = at[i];; to = at[to]) {
      set(*reinterpret_cast<T*>(carry.b), from);
      placed[to] = DONE;
      if (to == i) {
        copy(&a[i], carry.b);
        break;
      }
      copy(out.b, &a[to]);
      copy(&a[to], carry.b);
      copy(carry.b, out.b);
      from = to;
    }
  }
}

// Both orderings; with faceWindow the result is the window from the face slices
// and the edge lengths, otherwise the fullest vertex slice. With into (an object
// without records, o having no keys), o stays as it is and its records move
// straight into new arrays of into; -1 when none move (into left empty). With
// inPlace the records move within o's own arrays (no second copy of them).
int Reorder(CObject3D* o, bool faceWindow, CObject3D* into = nullptr, bool inPlace = false) {
  const int nv = o->nVertices, nf = o->nFaces;
  if (nv < SMALL_MESH || !o->Vertices) return into ? -1 : nv;
  CVertex* V = o->Vertices;
  std::unique_ptr<Scratch> own(scratchTaken ? new Scratch : nullptr);
  Scratch& work = own ? *own : scratch;
  struct Taken {
    bool was;
    ~Taken() { scratchTaken = was; }
  } taken{scratchTaken};
  scratchTaken = true;

  // The positions in a compact copy: the passes below read them at random.
  HugeVector<CVector>& p = work.p;
  p.resize(nv);
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < nv; ++i) {
    const CVector& q = p[i] = V[i].Stok;
    if (q.x < mn.x) mn.x = q.x;
    if (q.y < mn.y) mn.y = q.y;
    if (q.z < mn.z) mn.z = q.z;
    if (q.x > mx.x) mx.x = q.x;
    if (q.y > mx.y) mx.y = q.y;
    if (q.z > mx.z) mx.z = q.z;
  }
  const float dx = mx.x - mn.x, dy = mx.y - mn.y, dz = mx.z - mn.z;
  const int axis = dx >= dy && dx >= dz ? 0 : dy >= dz ? 1 : 2;
  HugeVector<float>& coord = work.coord;
  coord.resize(nv);
  for (int i = 0; i < nv; ++i) coord[i] = axis == 0 ? p[i].x : axis == 1 ? p[i].y : p[i].z;

  // Face keys: the mean of the corner coordinates. A face with a corner outside
  // the vertex array leaves the mesh as it is.
  HugeVector<float>& key = work.key;
  key.resize(nf);
  HugeVector<int>& uses = work.uses;
  uses.assign(faceWindow ? nv : 0, 0);
  float u = 10000000.0f, w = -10000000.0f;
  float longest = 0.0f, shortest = 100000.0f;
  for (int i = 0; i < nf; ++i) {
    const CFace& f = o->Faces[i];
    if ((unsigned)f.v0 >= (unsigned)nv || (unsigned)f.v1 >= (unsigned)nv || (unsigned)f.v2 >= (unsigned)nv)
      return into ? -1 : nv;
    const float c0 = coord[f.v0], c1 = coord[f.v1], c2 = coord[f.v2];
    const float k = key[i] = (c1 + c0 + c2) * 0.33333334f;
    if (!faceWindow) {
      if (k < u) u = k;
      if (k > w) w = k;
      continue;
    }
    for (float c : {c0, c1, c2}) {
      if (c < u) u = c;
      if (c > w) w = c;
    }
    ++uses[f.v0], ++uses[f.v1], ++uses[f.v2];
    const CVector &p0 = p[f.v0], &p1 = p[f.v1], &p2 = p[f.v2];
    const CVector e[3] = {p1 - p0, p2 - p0, p2 - p1};
    for (const CVector& d : e) {
      const float s = d.x * d.x + d.y * d.y + d.z * d.z;
      if (s > longest) longest = s;
      if (s < shortest) shortest = s;
    }
  }
  const float small = SMALLF2;
  if (into && !(w - u > small)) return -1;
  if (!(w - u > small)) {
    // Nothing moves; the keys stay written.
    for (int i = 0; i < nf; ++i) o->Faces[i].coef = key[i];
    if (faceWindow)
      for (int i = 0; i < nv; ++i) V[i].coef = coord[i];
    return nv;
  }

  // New places of the faces (by key) and of the vertices (by coordinate).
  const float lo = u - small, inv = 1.0f / (w + small - lo);
  HugeVector<int>& faceAt = work.faceAt;
  HugeVector<int>& vertexAt = work.vertexAt;
  const int fullestFaces = Positions(key, lo, inv, faceAt);
  float m = 10000000.0f, M = -10000000.0f;
  for (int i = 0; i < nv; ++i) {
    if (coord[i] < m) m = coord[i];
    if (coord[i] > M) M = coord[i];
  }
  const float vlo = m - small, vinv = 1.0f / (M + small - vlo);
  const int fullest = Positions(coord, vlo, vinv, vertexAt);

  long long window = 0;
  if (faceWindow) {
    // W: the fullest slice counting faces or corners; F: the spread of edge lengths.
    int corners[BUCKETS] = {};
    for (int i = 0; i < nv; ++i) corners[Bucket(coord[i], lo, inv)] += uses[i];
    int W = fullestFaces;
    for (int b = 0; b < BUCKETS; ++b)
      if (corners[b] > W) W = corners[b];
    // Not positive, not finite (a shortest edge of length 0) or past an int: 1.
    const float x = sqrtf(longest) * 0.01f * (1.0f / sqrtf(shortest));
    const long long F = x >= 1.0f && x < 2147483648.0f ? (long long)x : 1;
    window = W * F;
    if (window > 0x7FFFFFFF) window = 0x7FFFFFFF;
  }

  // Already in order (a mesh reordered before): the records stay where they are.
  bool same = true;
  for (int i = 0; i < nv && same; ++i) same = vertexAt[i] == i;
  for (int i = 0; i < nf && same; ++i) same = faceAt[i] == i;
  if (into && same) return -1;
  if (same) {
    if (faceWindow)
      for (int i = 0; i < nv; ++i) V[i].coef = coord[i];
    for (int i = 0; i < nf; ++i) {
      CFace& f = o->Faces[i];
      f.coef = key[i];
      f.v[0] = V + f.v0, f.v[1] = V + f.v1, f.v[2] = V + f.v2;
    }
    return faceWindow ? (int)window : fullest;
  }

  if (inPlace && !into) {
    Permute(V, nv, vertexAt, work.placed, [&](CVertex& d, int i) {
      if (faceWindow) d.coef = coord[i];
    });
    Permute(o->Faces, nf, faceAt, work.placed, [&](CFace& f, int i) {
      const int a = vertexAt[f.v0], b = vertexAt[f.v1], c = vertexAt[f.v2];
      f.coef = key[i];
      f.v0 = a, f.v1 = b, f.v2 = c;
      f.v[0] = V + a, f.v[1] = V + b, f.v[2] = V + c;
    });
  } else {
    // Move the records, renumbering the faces' corners on the way; every record
    // goes to a place of its own, so large meshes move in ranges on the workers
    // of the running call.
    CVertex* vertices = spareVertices.Take(nv);
    CFace* faces = spareFaces.Take(nf);
    const int parts = nv + nf >= 65536 ? SharedWorkers() : 1;
    RunRanges(nv, parts, 16384, [&](int, int from, int to) {
      for (int i = from; i < to; ++i) {
        CVertex& d = vertices[vertexAt[i]];
        memcpy(static_cast<void*>(&d), &V[i], sizeof(CVertex));
        if (faceWindow) d.coef = coord[i];
      }
    });
    CFace* F = o->Faces;
    RunRanges(nf, parts, 16384, [&](int, int first, int last) {
      for (int i = first; i < last; ++i) {
        const CFace& from = F[i];
        const int a = vertexAt[from.v0], b = vertexAt[from.v1], c = vertexAt[from.v2];
        CFace& to = faces[faceAt[i]];
        memcpy(static_cast<void*>(&to), &from, sizeof(CFace));
        to.coef = key[i];
        to.v0 = a, to.v1 = b, to.v2 = c;
        to.v[0] = vertices + a, to.v[1] = vertices + b, to.v[2] = vertices + c;
      }
    });
    if (into) {
      into->Faces = faces, into->nFaces = nf;
      into->Vertices = vertices, into->nVertices = nv;
      return faceWindow ? (int)window : fullest;
    }
    spareFaces.Keep(o->Faces, nf);
    o->Faces = faces;
    spareVertices.Keep(o->Vertices, nv);
    o->Vertices = vertices;
  }
  const int nk = o->nKeys < 0 ? 0 : o->nKeys > MAX_KEYS ? MAX_KEYS : o->nKeys;
  for (int k = 0; k < nk; ++k) {
    CShortVertex* old = o->Keys[k];
    if (!old) continue;
    CShortVertex* moved = NewArray<CShortVertex>(nv);
    for (int i = 0; i < nv; ++i) moved[vertexAt[i]] = old[i];
    delete[] old;
    o->Keys[k] = moved;
  }
  return faceWindow ? (int)window : fullest;
}

}  // namespace

int CObject3D::ReorderY() { return Reorder(this, false); }

int ReorderYInPlace(CObject3D* o) { return Reorder(o, false, nullptr, true); }

CObject3D* Duplicate2ReorderY(CObject3D* o) {
  if (o->nKeys <= 0 && o->Vertices && o->Faces) {
    CObject3D* r = DuplicateWithoutRecords(*o);
    if (Reorder(o, false, r) >= 0) return r;
    DeleteObject(r);
  }
  CObject3D* r = o->Duplicate2();
  r->ReorderY();
  return r;
}

int CObject3D::ReorderYFaces() { return Reorder(this, true); }
