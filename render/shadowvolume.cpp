// Edge buffers of stencil shadow volumes: every edge of a mesh as a degenerate
// quad whose two sides carry the normals of the two faces at the edge,
// optionally followed (or accompanied) by the mesh's faces as the volume's
// caps.
#include "render/shadowvolume.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: floor(), isfinite()
#include <stdlib.h>  // Required for: malloc(), realloc(), free()
#include <string.h>  // Required for: memset()

#include "mesh/object/object3d.h"
#include "mesh/topology/edges.h"
#include "mesh/topology/normals.h"
#include "render/vertexbuffer.h"

// ---------------------------------------------------------------------------
// Directed-edge table.

namespace {

uint64_t EdgeKey(int a, int b) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
}

uint64_t Mix(uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  k ^= k >> 33;
  return k;
}

}  // namespace

bool DirectedEdgeTable::Init(int entries) {
  Free();
  if (entries < 0) return false;
  // At most two thirds full.
  uint64_t size = 16;
  const uint64_t want = static_cast<uint64_t>(entries) + static_cast<uint64_t>(entries) / 2 + 1;
  while (size < want) size <<= 1;
  slots = static_cast<DirectedEdgeSlot*>(malloc(sizeof(DirectedEdgeSlot) * size));
  if (!slots) return false;
  for (uint64_t i = 0; i < size; ++i) slots[i] = DirectedEdgeSlot{kEmpty, -1, -1};
  mask = size - 1;
  count = 0;
  return true;
}

void DirectedEdgeTable::Free() {
  free(slots);
  slots = nullptr;
  mask = 0;
  count = 0;
}

int DirectedEdgeTable::Add(int a, int b, int f, bool* added) {
  *added = false;
  if (!slots) return -1;
  const uint64_t key = EdgeKey(a, b);
  for (uint64_t i = Mix(key) & mask, probes = 0; probes <= mask; i = (i + 1) & mask, ++probes) {
    DirectedEdgeSlot& s = slots[i];
    if (s.key == key) {
      if (s.second < 0 && s.first != f) s.second = f;
      return static_cast<int>(i);
    }
    if (s.key == kEmpty) {
      // Keep one slot free so that every search ends.
      if (static_cast<uint64_t>(count) + 1 >= mask) return -1;
      s.key = key;
      s.first = f;
      s.second = -1;
      ++count;
      *added = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

int DirectedEdgeTable::Find(int a, int b) const {
  if (!slots || a < 0 || b < 0) return -1;
  const uint64_t key = EdgeKey(a, b);
  for (uint64_t i = Mix(key) & mask;; i = (i + 1) & mask) {
    const DirectedEdgeSlot& s = slots[i];
    if (s.key == key) return static_cast<int>(i);
    if (s.key == kEmpty) return -1;
  }
}

// ---------------------------------------------------------------------------
// Edge collection.

namespace {

int VertexCount(const CObject3D* obj) { return obj && obj->Vertices && obj->nVertices > 0 ? obj->nVertices : 0; }
int FaceCount(const CObject3D* obj) { return obj && obj->Faces && obj->nFaces > 0 ? obj->nFaces : 0; }

bool Inside(int v, int n) { return v >= 0 && v < n; }
bool FaceInside(const CFace& f, int n) { return Inside(f.v0, n) && Inside(f.v1, n) && Inside(f.v2, n); }

// One edge of an edge buffer: a to b as first met, the first face holding a to
// b and the first holding b to a (-1 none).
struct BufferEdge {
  int a, b, f1, f2;
};

// The edges of a mesh in the order they are first met: a list keeping each
// edge in the direction first met with the first face holding each direction,
// and a flat open-addressing table from the two ends (in either order) to the
// list entry. Both grow together, the table at most three quarters full, so
// memory follows the edges.
class EdgeCollector {
 public:
  BufferEdge* edges = nullptr;
  int count = 0;

  EdgeCollector() = default;
  ~EdgeCollector() {
    free(slots_);
    free(edges);
  }
  EdgeCollector(const EdgeCollector&) = delete;
  EdgeCollector& operator=(const EdgeCollector&) = delete;

  // Room for the edges of a mesh of `vertices` and `faces` whose pieces are
  // closed or open surfaces (about vertices + faces, by Euler's formula, and at
  // most three a face); more as they come. False without memory.
  bool Init(int vertices, int faces) {
    long long want = static_cast<long long>(vertices) + faces;
    if (want > 3LL * faces) want = 3LL * faces;
    want += 16;
    return Resize(want > INT_MAX ? INT_MAX : static_cast<int>(want));
  }

  // Face f holds a to b: a new edge, or the second face of the edge met the
  // other way first. The edge's index, or -1 when memory runs out; `added`
  // tells a new edge. An edge from a vertex to itself has its face on both
  // sides.
  int Meet(int a, int b, int f, bool* added) {
    *added = false;
    const uint32_t lo = static_cast<uint32_t>(a < b ? a : b), hi = static_cast<uint32_t>(a < b ? b : a);
    uint32_t i = Slot(lo, hi);
    for (;; i = (i + 1) & mask_) {
      const EdgeSlot& s = slots_[i];
      if (s.edge < 0) break;
      if (s.lo == lo && s.hi == hi) {
        BufferEdge& e = edges[s.edge];
        if (e.f2 < 0 && e.a == b) e.f2 = f;
        return s.edge;
      }
    }
    if (count == capacity_) {
      if (!Grow()) return -1;
      for (i = Slot(lo, hi); slots_[i].edge >= 0; i = (i + 1) & mask_) {
      }
    }
    slots_[i] = EdgeSlot{lo, hi, count};
    edges[count] = BufferEdge{a, b, f, a == b ? f : -1};
    *added = true;
    return count++;
  }

 private:
  struct EdgeSlot {
    uint32_t lo, hi;
    int edge;  // -1 free
  };
  EdgeSlot* slots_ = nullptr;
  uint32_t mask_ = 0;
  int shift_ = 64;
  int capacity_ = 0;

  uint32_t Slot(uint32_t lo, uint32_t hi) const {
    const uint64_t k = ((static_cast<uint64_t>(lo) << 32) | hi) * 0x9E3779B97F4A7C15ULL;
    return static_cast<uint32_t>(k >> shift_);
  }

  bool Grow() {
    if (capacity_ >= INT_MAX) return false;
    return Resize(capacity_ > INT_MAX / 2 ? INT_MAX : 2 * capacity_);
  }

  // A list of `capacity` entries and a table over it, the edges kept.
  bool Resize(int capacity) {
    int bits = 4;
    while ((1ULL << bits) * 3 < static_cast<uint64_t>(capacity) * 4) ++bits;
    if (bits > 31) return false;
    const uint32_t size = 1u << bits;
    BufferEdge* list = static_cast<BufferEdge*>(realloc(edges, sizeof(BufferEdge) * static_cast<size_t>(capacity)));
    if (!list) return false;
    edges = list;
    EdgeSlot* table = static_cast<EdgeSlot*>(malloc(sizeof(EdgeSlot) * size));
    if (!table) return false;
    memset(table, 0xff, sizeof(EdgeSlot) * size);
    free(slots_);
    slots_ = table;
    mask_ = size - 1;
    shift_ = 64 - bits;
    capacity_ = capacity;
    for (int e = 0; e < count; ++e) {
      const uint32_t a = static_cast<uint32_t>(edges[e].a), b = static_cast<uint32_t>(edges[e].b);
      const uint32_t lo = a < b ? a : b, hi = a < b ? b : a;
      uint32_t i = Slot(lo, hi);
      while (slots_[i].edge >= 0) i = (i + 1) & mask_;
      slots_[i] = EdgeSlot{lo, hi, e};
    }
    return true;
  }
};

// The edges of a mesh in the order their first direction is met, faces in order
// and each face's edges v0-v1, v1-v2, v2-v0. Faces with a corner outside the
// mesh are left out, and with skipDegenerate faces with two equal corners too.
// False when memory runs out.
bool CollectEdges(const CObject3D* obj, bool skipDegenerate, EdgeCollector* out) {
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  if (nf > INT_MAX / 3 || !out->Init(nv, nf)) return false;
  bool added = false;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    if (skipDegenerate && (face.v0 == face.v1 || face.v1 == face.v2 || face.v2 == face.v0)) continue;
    if (out->Meet(face.v0, face.v1, f, &added) < 0 || out->Meet(face.v1, face.v2, f, &added) < 0 ||
        out->Meet(face.v2, face.v0, f, &added) < 0)
      return false;
  }
  return true;
}

// Welded vertex numbers: each vertex takes the lowest earlier unwelded vertex
// closer than SMALLF, else its own number. Found through a hash of cubic cells
// of side 2 x SMALLF: along each axis a point can only meet the neighbour cell
// on the side of the cell's half it lies in, so at most eight cells are
// searched. Null when memory runs out.
int* WeldVertices(const CObject3D* obj) {
  const int nv = VertexCount(obj);
  int* welded = static_cast<int*>(malloc(sizeof(int) * (static_cast<size_t>(nv) + 1)));
  if (!welded) return nullptr;
  for (int i = 0; i < nv; ++i) welded[i] = i;
  const float d = SMALLF;
  if (!(d > 0) || nv == 0) return welded;
  const double d2 = static_cast<double>(d) * d;
  const double side = 2.0 * static_cast<double>(d);

  // Cells: open addressing from a cell key to the newest vertex of its chain.
  uint64_t size = 16;
  while (size < static_cast<uint64_t>(nv) * 2) size <<= 1;
  struct Cell {
    int64_t x, y, z;
    int head;  // -1 free
  };
  Cell* cells = static_cast<Cell*>(malloc(sizeof(Cell) * size));
  int* next = static_cast<int*>(malloc(sizeof(int) * (static_cast<size_t>(nv) + 1)));
  if (!cells || !next) {
    free(cells);
    free(next);
    free(welded);
    return nullptr;
  }
  for (uint64_t i = 0; i < size; ++i) cells[i].head = -1;
  const uint64_t mask = size - 1;
  // The cell along one axis and the neighbours to search: -1 and/or +1, with a
  // margin against rounding near the cell's middle.
  struct Axis {
    int64_t cell;
    int from, to;
  };
  auto axis = [side](float v) -> Axis {
    const double t = static_cast<double>(v) / side;
    const double c = floor(t);
    const double limit = 4.0e18;  // far cells share one: only slower, never wrong
    if (c > limit || c < -limit) return Axis{c > 0 ? static_cast<int64_t>(limit) : -static_cast<int64_t>(limit), -1, 1};
    const double half = t - c;
    return Axis{static_cast<int64_t>(c), half < 0.51 ? -1 : 0, half > 0.49 ? 1 : 0};
  };
  auto slotOf = [&](int64_t x, int64_t y, int64_t z) -> uint64_t {
    const uint64_t h = Mix(static_cast<uint64_t>(x) * 0x9E3779B97F4A7C15ULL ^
                           Mix(static_cast<uint64_t>(y) + 0x632BE59BD9B4E019ULL) ^ (static_cast<uint64_t>(z) << 1));
    for (uint64_t i = h & mask;; i = (i + 1) & mask)
      if (cells[i].head < 0 || (cells[i].x == x && cells[i].y == y && cells[i].z == z)) return i;
  };

  for (int i = 0; i < nv; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    // A position that is not finite is closer than nothing.
    if (!isfinite(p.x) || !isfinite(p.y) || !isfinite(p.z)) continue;
    const Axis ax = axis(p.x), ay = axis(p.y), az = axis(p.z);
    int best = -1;
    for (int dx = ax.from; dx <= ax.to; ++dx)
      for (int dy = ay.from; dy <= ay.to; ++dy)
        for (int dz = az.from; dz <= az.to; ++dz) {
          const uint64_t s = slotOf(ax.cell + dx, ay.cell + dy, az.cell + dz);
          for (int j = cells[s].head; j >= 0; j = next[j]) {
            if (best >= 0 && j > best) continue;
            const CVector& q = obj->Vertices[j].Stok;
            const double ex = static_cast<double>(p.x) - q.x, ey = static_cast<double>(p.y) - q.y,
                         ez = static_cast<double>(p.z) - q.z;
            if (ex * ex + ey * ey + ez * ez < d2) best = j;
          }
        }
    if (best >= 0) {
      welded[i] = best;
      continue;
    }
    const uint64_t s = slotOf(ax.cell, ay.cell, az.cell);
    if (cells[s].head < 0) cells[s].x = ax.cell, cells[s].y = ay.cell, cells[s].z = az.cell;
    next[i] = cells[s].head;
    cells[s].head = i;
  }
  free(cells);
  free(next);
  return welded;
}

// The edges between two faces that are not coplanar, over welded vertices, in
// the order they are first met, each with the ends it was first met with; the
// faces are the first holding the welded edge in each direction. False (and no
// list) when memory runs out.
bool CollectWeldedEdges(const CObject3D* obj, const int* welded, BufferEdge** out, int* count) {
  *out = nullptr;
  *count = 0;
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  EdgeCollector all;
  if (nf > INT_MAX / 3 || !all.Init(nv, nf)) return false;
  bool added = false;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    const int w[4] = {welded[face.v0], welded[face.v1], welded[face.v2], welded[face.v0]};
    for (int k = 0; k < 3; ++k)
      if (w[k] != w[k + 1] && all.Meet(w[k], w[k + 1], f, &added) < 0) return false;
  }
  // Kept in place: the list only shrinks.
  const float limit = 1.0f - SMALLF2;
  int kept = 0;
  for (int e = 0; e < all.count; ++e) {
    const BufferEdge& w = all.edges[e];
    if (w.f2 < 0 || w.f2 == w.f1) continue;
    if (obj->Faces[w.f1].Norm.dot(obj->Faces[w.f2].Norm) > limit) continue;
    // The ends met first: the first corner pair of the first face over the
    // welded edge in its first direction.
    const CFace& face = obj->Faces[w.f1];
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    int k = 0;
    while (k < 2 && !(welded[c[k]] == w.a && welded[c[k + 1]] == w.b)) ++k;
    all.edges[kept++] = BufferEdge{c[k], c[k + 1], w.f1, w.f2};
  }
  *out = all.edges;
  *count = kept;
  all.edges = nullptr;
  return true;
}

// ---------------------------------------------------------------------------
// Writing. The builders write straight into the arrays Init made (a format
// without an attribute has no array, and nothing is written there).

// The format word the builders store: an attached effect keeps its flag.
int BuiltFormat(const CVertexBuffer* vb, int word) { return word | (vb->effect ? (vb->format & VB_EFFECT) : 0); }

// Source tables of `entries` entries, the old ones dropped; false without
// memory.
bool NewSources(CVertexBuffer* vb, int entries) {
  free(vb->source_vertex);
  free(vb->source_face);
  const size_t n = static_cast<size_t>(entries > 0 ? entries : 0) + 1;
  vb->source_vertex = static_cast<int*>(malloc(n * sizeof(int)));
  vb->source_face = static_cast<int*>(malloc(n * sizeof(int)));
  if (vb->source_vertex && vb->source_face) {
    vb->source_vertex[n - 1] = vb->source_face[n - 1] = 0;
    return true;
  }
  free(vb->source_vertex);
  free(vb->source_face);
  vb->source_vertex = vb->source_face = nullptr;
  return false;
}

// A build without source tables drops the old ones, which no longer match.
void DropSources(CVertexBuffer* vb) {
  free(vb->source_vertex);
  free(vb->source_face);
  vb->source_vertex = vb->source_face = nullptr;
}

inline void Put3(float* a, int n, const CVector& v) {
  float* p = a + 3 * static_cast<size_t>(n);
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}

inline void Put2(float* a, int n, float u, float v) {
  float* p = a + 2 * static_cast<size_t>(n);
  p[0] = u;
  p[1] = v;
}

inline CVector Negated(const CVector& v) { return CVector{-v.x, -v.y, -v.z}; }

// Vertices 4e to 4e + 3 of an edge quad: positions a, b, b, a, normals n1, n1,
// n2, n2, coordinate set 0 from uv (four pairs) when the arrays exist.
struct QuadWriter {
  float* pos;
  float* nor;
  float* tex;
  const CVertex* v;
  void Write(int e, int a, int b, const CVector& n1, const CVector& n2, const float uv[8]) const {
    const int i = 4 * e;
    if (pos) {
      const CVector &A = v[a].Stok, &B = v[b].Stok;
      Put3(pos, i, A);
      Put3(pos, i + 1, B);
      Put3(pos, i + 2, B);
      Put3(pos, i + 3, A);
    }
    if (nor) {
      Put3(nor, i, n1);
      Put3(nor, i + 1, n1);
      Put3(nor, i + 2, n2);
      Put3(nor, i + 3, n2);
    }
    if (tex) {
      float* t = tex + 2 * static_cast<size_t>(i);
      for (int k = 0; k < 8; ++k) t[k] = uv[k];
    }
  }
};

QuadWriter Writer(CVertexBuffer* vb, const CObject3D* obj) {
  return QuadWriter{vb->positions, vb->normals, vb->texcoords0, obj->Vertices};
}

// Source entries of an edge quad: vertices a, b, b, a with faces c1, c1, c2, c2.
inline void QuadSources(CVertexBuffer* vb, int e, int a, int b, int c1, int c2) {
  int* sv = vb->source_vertex + 4 * static_cast<size_t>(e);
  int* sf = vb->source_face + 4 * static_cast<size_t>(e);
  sv[0] = a, sv[1] = b, sv[2] = b, sv[3] = a;
  sf[0] = c1, sf[1] = c1, sf[2] = c2, sf[3] = c2;
}

// Each vertex of an edge quad copies the skin of its mesh vertex.
void QuadSkin(CVertexBuffer* vb, const CObject3D* obj, int e, int a, int b) {
  const int ends[4] = {a, b, b, a};
  for (int k = 0; k < 4; ++k) CopyVertexSkin(vb, 4 * e + k, obj->Vertices[ends[k]]);
}

// Caps: face f's corners at base + 3f with its normal (negated when asked),
// coordinate set 0 (1, 1), or zeros and source -1 for a corner outside the
// mesh. pos and nor are the arrays to fill (a stream's, or the base arrays).
void WriteCaps(CVertexBuffer* vb, const CObject3D* obj, int base, float* pos, float* nor, bool coords,
               bool sources, bool skin, bool negate) {
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  float* tex = coords ? vb->texcoords0 : nullptr;
  const CVector zero{0, 0, 0};
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    const CVector n = negate ? Negated(face.Norm) : face.Norm;
    for (int k = 0; k < 3; ++k) {
      const int i = base + 3 * f + k;
      const bool ok = Inside(c[k], nv);
      if (pos) Put3(pos, i, ok ? obj->Vertices[c[k]].Stok : zero);
      if (nor) Put3(nor, i, n);
      if (tex) Put2(tex, i, 1, 1);
      if (sources) {
        vb->source_vertex[i] = ok ? c[k] : -1;
        vb->source_face[i] = negate ? ~f : f;
      }
      if (skin && ok) CopyVertexSkin(vb, i, obj->Vertices[c[k]]);
    }
  }
}

// Indices of the merged and facing builders: per edge (4e, 4e + 2, 4e + 1),
// (4e, 4e + 3, 4e + 2), then per cap face (v, v + 2, v + 1).
void MergedIndices(CVertexBuffer* vb, int edges, int capFaces) {
  vb->LockIndices();
  if (int* out = vb->indices) {
    for (int e = 0, v = 0; e < edges; ++e, v += 4, out += 6) {
      out[0] = v, out[1] = v + 2, out[2] = v + 1;
      out[3] = v, out[4] = v + 3, out[5] = v + 2;
    }
    for (int f = 0, v = 4 * edges; f < capFaces; ++f, v += 3, out += 3) {
      out[0] = v, out[1] = v + 2, out[2] = v + 1;
    }
  }
  vb->UnlockIndices();
}

// Indices of the plain and dynamic builders: (4e, 4e + 1, 4e + 2), (4e, 4e + 2,
// 4e + 3).
void QuadIndices(CVertexBuffer* vb, int edges) {
  vb->LockIndices();
  if (int* out = vb->indices) {
    for (int e = 0, v = 0; e < edges; ++e, v += 4, out += 6) {
      out[0] = v, out[1] = v + 1, out[2] = v + 2;
      out[3] = v, out[4] = v + 2, out[5] = v + 3;
    }
  }
  vb->UnlockIndices();
}

// Positions, coordinate set 0, normals, edge buffer: the one-argument forms'
// format.
const unsigned kEdgeFormat = VB_POSITIONS | VB_TEX0 | VB_NORMALS | VB_SHADOW_VOLUME;

// Counts that fit the buffer's int sizes.
bool Fits(long long vertices, long long indices) { return vertices <= INT_MAX && indices <= INT_MAX; }

}  // namespace

// ---------------------------------------------------------------------------
// Builders.

void CVertexBuffer::CreateDegeneratedEdges(CObject3D* obj) { CreateDegeneratedEdges(obj, kEdgeFormat); }

void CVertexBuffer::CreateDegeneratedEdges(CObject3D* obj, unsigned word) {
  if (VertexCount(obj) == 0 || FaceCount(obj) == 0) return;
  EdgeCollector c;
  if (!CollectEdges(obj, false, &c)) return;
  const int E = c.count;
  if (!Fits(4LL * E, 6LL * E)) return;
  format = BuiltFormat(this, static_cast<int>(word));
  Init(4 * E, 6 * E, 0);
  groups_used = 0;
  DropSources(this);
  static const float kCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const QuadWriter w = Writer(this, obj);
  const CFace* faces = obj->Faces;
  for (int e = 0; e < E; ++e) {
    const BufferEdge& d = c.edges[e];
    const CVector& n1 = faces[d.f1].Norm;
    w.Write(e, d.a, d.b, n1, d.f2 >= 0 ? faces[d.f2].Norm : Negated(n1), kCoords);
  }
  UnlockVertices();
  QuadIndices(this, E);
}

void CVertexBuffer::CreateDegeneratedEdgesDynamic(CObject3D* obj) { CreateDegeneratedEdgesDynamic(obj, kEdgeFormat); }

void CVertexBuffer::CreateDegeneratedEdgesDynamic(CObject3D* obj, unsigned word) {
  if (VertexCount(obj) == 0 || FaceCount(obj) == 0) return;
  int* welded = WeldVertices(obj);
  if (!welded) return;
  BufferEdge* edges = nullptr;
  int E = 0;
  const bool collected = CollectWeldedEdges(obj, welded, &edges, &E);
  free(welded);
  if (!collected || !Fits(4LL * E, 6LL * E)) {
    free(edges);
    return;
  }
  format = BuiltFormat(this, static_cast<int>(word));
  Init(4 * E, 6 * E, (word & VB_MORPH) ? 1 : 0);
  groups_used = 0;
  const bool sources = NewSources(this, 4 * E);
  static const float kCoords[8] = {0, 0, 1, 0, 1, 1, 0, 1};
  const QuadWriter w = Writer(this, obj);
  const CFace* faces = obj->Faces;
  for (int e = 0; e < E; ++e) {
    // Both faces exist: the edge was kept only then.
    const BufferEdge& d = edges[e];
    w.Write(e, d.a, d.b, faces[d.f1].Norm, faces[d.f2].Norm, kCoords);
    if (sources) QuadSources(this, e, d.a, d.b, d.f1, d.f2);
  }
  UnlockVertices();
  QuadIndices(this, E);
  free(edges);
}

void CVertexBuffer::CreateDegeneratedEdgesDynamicMerged(CObject3D* obj) {
  CreateDegeneratedEdgesDynamicMerged(obj, kEdgeFormat);
}

void CVertexBuffer::CreateDegeneratedEdgesDynamicMerged(CObject3D* obj, unsigned word) {
  if (VertexCount(obj) == 0 || FaceCount(obj) == 0) return;
  EdgeCollector c;
  if (!CollectEdges(obj, true, &c)) return;
  const int E = c.count;
  const bool caps = !(word & VB_NO_CAPS);
  const int F = caps ? FaceCount(obj) : 0;
  if (!Fits(4LL * E + 3LL * F, 6LL * E + 3LL * F)) return;
  int streams = 0;
  if (word & VB_MORPH) streams = (word & VB_KEY_STREAMS) ? KeyCount(obj) : 1;

  format = BuiltFormat(this, static_cast<int>(word));
  Init(4 * E + 3 * F, 6 * E + 3 * F, streams);
  groups_used = 0;
  if (!(word & VB_EDGE_SOURCES)) DropSources(this);
  const bool sources = (word & VB_EDGE_SOURCES) && NewSources(this, 4 * E + 3 * F);
  const bool skin = (word & VB_SKINNING) != 0;

  const QuadWriter w = Writer(this, obj);
  const CFace* faces = obj->Faces;
  for (int e = 0; e < E; ++e) {
    const BufferEdge& d = c.edges[e];
    const CVector& n1 = faces[d.f1].Norm;
    const float k = d.f2 >= 0 ? 1.0f : 0.0f;
    const float uv[8] = {1, 0, 1, 0, k, 0, k, 0};
    w.Write(e, d.a, d.b, n1, d.f2 >= 0 ? faces[d.f2].Norm : Negated(n1), uv);
    if (sources) QuadSources(this, e, d.a, d.b, d.f1, d.f2 >= 0 ? d.f2 : ~d.f1);
    if (skin) QuadSkin(this, obj, e, d.a, d.b);
  }
  edge_vertex_count = 4 * E;
  if (caps) WriteCaps(this, obj, 4 * E, positions, normals, true, sources, skin, true);
  UnlockVertices();

  // Key-frame streams: the geometry of each key frame with its own face
  // normals.
  if ((word & VB_MORPH) && (word & VB_KEY_STREAMS) && stream_count > 0) {
    const int nv = VertexCount(obj), nf = FaceCount(obj);
    for (int i = 0; i < nv; ++i) {
      obj->Vertices[i].Calc = obj->Vertices[i].Stok;
      obj->Vertices[i].NormCalc = obj->Vertices[i].Norm;
    }
    for (int f = 0; f < nf; ++f) obj->Faces[f].NormCalc = obj->Faces[f].Norm;
    for (int s = 0; s < stream_count; ++s) {
      const CShortVertex* key = obj->Keys[s];
      if (!key) continue;
      for (int i = 0; i < nv; ++i) obj->Vertices[i].Stok = key[i].Stok;
      for (int f = 0; f < nf; ++f) FaceNormalePrecalcBase(&obj->Faces[f], obj);
      LockStream(s);
      const QuadWriter ws{stream_positions ? stream_positions[s] : nullptr,
                          stream_normals ? stream_normals[s] : nullptr, nullptr, obj->Vertices};
      for (int e = 0; e < E; ++e) {
        const BufferEdge& d = c.edges[e];
        const CVector& n1 = faces[d.f1].Norm;
        ws.Write(e, d.a, d.b, n1, d.f2 >= 0 ? faces[d.f2].Norm : Negated(n1), nullptr);
      }
      if (caps) WriteCaps(this, obj, 4 * E, ws.pos, ws.nor, false, false, false, true);
      UnlockStream();
    }
    for (int i = 0; i < nv; ++i) {
      obj->Vertices[i].Stok = obj->Vertices[i].Calc;
      obj->Vertices[i].Norm = obj->Vertices[i].NormCalc;
    }
    for (int f = 0; f < nf; ++f) obj->Faces[f].Norm = obj->Faces[f].NormCalc;
    locked_stream = -1;
  }

  MergedIndices(this, E, F);
  if (caps) edge_triangle_count = 2 * E;
}

void CVertexBuffer::CreateDegeneratedEdgesDynamicFacing(CObject3D* obj) {
  CreateDegeneratedEdgesDynamicFacing(obj, kEdgeFormat);
}

void CVertexBuffer::CreateDegeneratedEdgesDynamicFacing(CObject3D* obj, unsigned word) {
  if (VertexCount(obj) == 0 || FaceCount(obj) == 0) return;
  EdgeCollector c;
  if (!CollectEdges(obj, true, &c)) return;
  const int E = c.count;
  const int F = FaceCount(obj);
  const bool caps = !(word & VB_NO_CAPS);
  if (!Fits(4LL * E, 6LL * E) || (caps && !Fits(3LL * F, 3LL * F))) return;
  const unsigned stored = word & ~static_cast<unsigned>(VB_NO_CAPS);
  const int streams = (word & VB_MORPH) ? 1 : 0;
  const bool skin = (word & VB_SKINNING) != 0;

  format = BuiltFormat(this, static_cast<int>(stored));
  Init(4 * E, 6 * E, streams);
  groups_used = 0;
  const bool sources = NewSources(this, 4 * E);
  const QuadWriter w = Writer(this, obj);
  const CFace* faces = obj->Faces;
  static const float kBoth[8] = {1, 0, 1, 0, 1, 0, 1, 0};
  static const float kOne[8] = {1, 0, 1, 0, 0, 0, 0, 0};
  for (int e = 0; e < E; ++e) {
    const BufferEdge& d = c.edges[e];
    const bool both = d.f2 >= 0;
    // The list keeps each edge in the direction of its first face.
    const int c2 = both ? d.f2 : d.f1;
    w.Write(e, d.a, d.b, faces[d.f1].Norm, faces[c2].Norm, both ? kBoth : kOne);
    if (sources) QuadSources(this, e, d.a, d.b, d.f1, c2);
    if (skin) QuadSkin(this, obj, e, d.a, d.b);
  }
  UnlockVertices();
  MergedIndices(this, E, 0);

  if (!caps) return;
  // The caps in a buffer of their own, which this buffer owns: each face's
  // corners with its normal.
  if (!cap_buffer || cap_buffer == this) cap_buffer = new CVertexBuffer;
  CVertexBuffer* cap = cap_buffer;
  cap->format = BuiltFormat(cap, static_cast<int>(stored));
  cap->Init(3 * F, 3 * F, streams);
  cap->groups_used = 0;
  const bool capSources = NewSources(cap, 3 * F);
  WriteCaps(cap, obj, 0, cap->positions, cap->normals, true, capSources, skin, false);
  cap->UnlockVertices();
  cap->LockIndices();
  if (int* out = cap->indices)
    for (int i = 0; i < 3 * F; ++i) out[i] = i;
  cap->UnlockIndices();
}

// ---------------------------------------------------------------------------
// Helpers of the welded path, over the whole mesh and the list.

bool CDED_Valid(CObject3D* obj, int a, int b, int* welded) {
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  if (!welded || !Inside(a, nv) || !Inside(b, nv)) return false;
  const int wa = welded[a], wb = welded[b];
  int d = -1, c = -1;
  for (int f = 0; f < nf && (d < 0 || c < 0); ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    const int w[4] = {welded[face.v0], welded[face.v1], welded[face.v2], welded[face.v0]};
    for (int k = 0; k < 3; ++k) {
      if (d < 0 && w[k] == wa && w[k + 1] == wb) d = f;
      if (c < 0 && w[k] == wb && w[k + 1] == wa) c = f;
    }
  }
  if (d < 0 || c < 0 || d == c) return false;
  return obj->Faces[d].Norm.dot(obj->Faces[c].Norm) <= 1.0f - SMALLF2;
}

int CDED_WitchEdge(EdgeList* list, int* welded, int a, int b) {
  if (!list || !welded || a == b) return -1;
  const int wa = welded[a], wb = welded[b];
  if (wa == wb) return -1;
  for (int i = 0; i < list->nList; ++i) {
    const int la = welded[list->List[i].a], lb = welded[list->List[i].b];
    if ((la == wa && lb == wb) || (la == wb && lb == wa)) return i;
  }
  return -1;
}
