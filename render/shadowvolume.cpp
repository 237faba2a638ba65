// Edge buffers of stencil shadow volumes: every edge of a mesh as a degenerate
// quad whose two sides carry the normals of the two faces at the edge,
// optionally followed (or accompanied) by the mesh's faces as the volume's
// caps.
#include "render/shadowvolume.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: floor(), isfinite()
#include <stdlib.h>  // Required for: malloc(), calloc(), free()
#include <string.h>  // Required for: memcpy()

#include "mesh/edges.h"
#include "mesh/normals.h"
#include "mesh/object3d.h"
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

// The edges of a mesh in the order their first direction is met, faces in order
// and each face's edges v0-v1, v1-v2, v2-v0; every face holding a direction is
// counted, the first one kept. Faces with a corner outside the mesh are left
// out, and with skipDegenerate faces with two equal corners too. False (and no
// list) when memory runs out.
bool CollectEdges(const CObject3D* obj, bool skipDegenerate, BufferEdge** out, int* count) {
  *out = nullptr;
  *count = 0;
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  if (nf > INT_MAX / 3) return false;
  DirectedEdgeTable table;
  if (!table.Init(3 * nf)) return false;
  // Slot of each new edge's first direction, in list order.
  int* order = static_cast<int*>(malloc(sizeof(int) * (static_cast<size_t>(3) * nf + 1)));
  if (!order) return false;
  int edges = 0;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    if (skipDegenerate && (face.v0 == face.v1 || face.v1 == face.v2 || face.v2 == face.v0)) continue;
    const int corners[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      const int a = corners[k], b = corners[k + 1];
      const bool reverseKnown = table.Find(b, a) >= 0;
      bool added = false;
      const int slot = table.Add(a, b, f, &added);
      if (slot < 0) {
        free(order);
        return false;
      }
      if (added && !reverseKnown) order[edges++] = slot;
    }
  }
  BufferEdge* list = static_cast<BufferEdge*>(malloc(sizeof(BufferEdge) * (static_cast<size_t>(edges) + 1)));
  if (!list) {
    free(order);
    return false;
  }
  for (int e = 0; e < edges; ++e) {
    const DirectedEdgeSlot& s = table.slots[order[e]];
    const int a = static_cast<int>(s.key >> 32), b = static_cast<int>(s.key & 0xffffffffu);
    list[e] = BufferEdge{a, b, s.first, table.First(b, a)};
  }
  free(order);
  *out = list;
  *count = edges;
  return true;
}

// Welded vertex numbers: each vertex takes the lowest earlier unwelded vertex
// closer than SMALLF, else its own number. Found through a hash of cells of
// side SMALLF, so that the search is linear; null when memory runs out.
int* WeldVertices(const CObject3D* obj) {
  const int nv = VertexCount(obj);
  int* welded = static_cast<int*>(malloc(sizeof(int) * (static_cast<size_t>(nv) + 1)));
  if (!welded) return nullptr;
  for (int i = 0; i < nv; ++i) welded[i] = i;
  const float d = SMALLF;
  if (!(d > 0) || nv == 0) return welded;
  const double d2 = static_cast<double>(d) * d;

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
  auto coordinate = [d](float v) -> int64_t {
    const double c = floor(static_cast<double>(v) / d);
    const double limit = 4.0e18;  // far cells share one: only slower, never wrong
    return c > limit    ? static_cast<int64_t>(limit)
           : c < -limit ? -static_cast<int64_t>(limit)
                        : static_cast<int64_t>(c);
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
    const int64_t cx = coordinate(p.x), cy = coordinate(p.y), cz = coordinate(p.z);
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          const uint64_t s = slotOf(cx + dx, cy + dy, cz + dz);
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
    const uint64_t s = slotOf(cx, cy, cz);
    if (cells[s].head < 0) cells[s].x = cx, cells[s].y = cy, cells[s].z = cz;
    next[i] = cells[s].head;
    cells[s].head = i;
  }
  free(cells);
  free(next);
  return welded;
}

// The edges between two faces that are not coplanar, over welded vertices, in
// the order they are first met; the faces are the first holding the welded edge
// in each direction.
bool CollectWeldedEdges(const CObject3D* obj, const int* welded, BufferEdge** out, int* count) {
  *out = nullptr;
  *count = 0;
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  if (nf > INT_MAX / 3) return false;
  DirectedEdgeTable directed, seen;
  if (!directed.Init(3 * nf) || !seen.Init(3 * nf)) return false;
  bool added = false;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    const int w[4] = {welded[face.v0], welded[face.v1], welded[face.v2], welded[face.v0]};
    for (int k = 0; k < 3; ++k)
      if (directed.Add(w[k], w[k + 1], f, &added) < 0) return false;
  }
  BufferEdge* list = static_cast<BufferEdge*>(malloc(sizeof(BufferEdge) * (static_cast<size_t>(3) * nf + 1)));
  if (!list) return false;
  int edges = 0;
  const float limit = 1.0f - SMALLF2;
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    if (!FaceInside(face, nv)) continue;
    const int c[4] = {face.v0, face.v1, face.v2, face.v0};
    for (int k = 0; k < 3; ++k) {
      const int a = c[k], b = c[k + 1];
      const int wa = welded[a], wb = welded[b];
      if (wa == wb) continue;
      const int lo = wa < wb ? wa : wb, hi = wa < wb ? wb : wa;
      if (seen.Add(lo, hi, f, &added) < 0) {
        free(list);
        return false;
      }
      if (!added) continue;
      const int d = directed.First(wa, wb), o = directed.First(wb, wa);
      if (d < 0 || o < 0 || d == o) continue;
      if (obj->Faces[d].Norm.dot(obj->Faces[o].Norm) > limit) continue;
      list[edges++] = BufferEdge{a, b, d, o};
    }
  }
  *out = list;
  *count = edges;
  return true;
}

// ---------------------------------------------------------------------------
// Writing.

// The format word the builders store: an attached effect keeps its flag.
int BuiltFormat(const CVertexBuffer* vb, int word) { return word | (vb->effect ? (vb->format & VB_EFFECT) : 0); }


// Source tables of `entries` entries, the old ones dropped; false without
// memory.
bool NewSources(CVertexBuffer* vb, int entries) {
  free(vb->source_vertex);
  free(vb->source_face);
  const size_t n = static_cast<size_t>(entries > 0 ? entries : 0) + 1;
  vb->source_vertex = static_cast<int*>(calloc(n, sizeof(int)));
  vb->source_face = static_cast<int*>(calloc(n, sizeof(int)));
  if (vb->source_vertex && vb->source_face) return true;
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

void Source(CVertexBuffer* vb, int n, int vertex, int face) {
  if (!vb->source_vertex || n < 0 || n >= vb->vertex_capacity) return;
  vb->source_vertex[n] = vertex;
  vb->source_face[n] = face;
}

// Normal of a source_face entry: ~f is face f's normal negated.
CVector FaceNormal(const CObject3D* obj, int code) {
  const int f = code < 0 ? ~code : code;
  CVector n = obj->Faces[f].Norm;
  if (code < 0) n.neg();
  return n;
}

// The two sides of each edge as (a, b, b, a) with their source faces.
void EdgeCodes(const BufferEdge& e, int codes[4]) {
  codes[0] = codes[1] = e.f1;
  codes[2] = codes[3] = e.f2 >= 0 ? e.f2 : ~e.f1;
}

// Caps: face f's corners at base + 3f with its normal negated, or zeros and no
// source for a corner outside the mesh.
void WriteCaps(CVertexBuffer* vb, const CObject3D* obj, int base, bool sources, bool skin, bool negate) {
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    CVector n = face.Norm;
    if (negate) n.neg();
    for (int k = 0; k < 3; ++k) {
      const int i = base + 3 * f + k;
      const bool ok = Inside(c[k], nv);
      vb->SetVertex(i, ok ? obj->Vertices[c[k]].Stok : CVector{0, 0, 0});
      vb->SetNormal(i, n);
      vb->SetTexCoo(i, 1, 1);
      if (sources) Source(vb, i, ok ? c[k] : -1, negate ? ~f : f);
      if (skin && ok) CopyVertexSkin(vb, i, obj->Vertices[c[k]]);
    }
  }
}

// Positions and normals of the edge quads and caps into the selected arrays.
void WriteGeometry(CVertexBuffer* vb, const CObject3D* obj, const BufferEdge* edges, int count, bool caps) {
  for (int e = 0; e < count; ++e) {
    int codes[4];
    EdgeCodes(edges[e], codes);
    const int ends[4] = {edges[e].a, edges[e].b, edges[e].b, edges[e].a};
    for (int k = 0; k < 4; ++k) {
      vb->SetVertex(4 * e + k, obj->Vertices[ends[k]].Stok);
      vb->SetNormal(4 * e + k, FaceNormal(obj, codes[k]));
    }
  }
  if (!caps) return;
  const int nv = VertexCount(obj), nf = FaceCount(obj);
  for (int f = 0; f < nf; ++f) {
    const CFace& face = obj->Faces[f];
    const int c[3] = {face.v0, face.v1, face.v2};
    CVector n = face.Norm;
    n.neg();
    for (int k = 0; k < 3; ++k) {
      const int i = 4 * count + 3 * f + k;
      vb->SetVertex(i, Inside(c[k], nv) ? obj->Vertices[c[k]].Stok : CVector{0, 0, 0});
      vb->SetNormal(i, n);
    }
  }
}

// Indices of the merged and facing builders: per edge (4e, 4e + 2, 4e + 1),
// (4e, 4e + 3, 4e + 2), then per cap face (v, v + 2, v + 1).
void MergedIndices(CVertexBuffer* vb, int edges, int capFaces) {
  vb->LockIndices();
  for (int e = 0; e < edges; ++e) {
    vb->SetIndices(2 * e, 4 * e, 4 * e + 2, 4 * e + 1);
    vb->SetIndices(2 * e + 1, 4 * e, 4 * e + 3, 4 * e + 2);
  }
  for (int f = 0; f < capFaces; ++f) {
    const int v = 4 * edges + 3 * f;
    vb->SetIndices(2 * edges + f, v, v + 2, v + 1);
  }
  vb->UnlockIndices();
}

// Indices of the plain and dynamic builders: (4e, 4e + 1, 4e + 2), (4e, 4e + 2,
// 4e + 3).
void QuadIndices(CVertexBuffer* vb, int edges) {
  vb->LockIndices();
  for (int e = 0; e < edges; ++e) {
    vb->SetIndices(2 * e, 4 * e, 4 * e + 1, 4 * e + 2);
    vb->SetIndices(2 * e + 1, 4 * e, 4 * e + 2, 4 * e + 3);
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
  BufferEdge* edges = nullptr;
  int E = 0;
  if (!CollectEdges(obj, false, &edges, &E)) return;
  if (!Fits(4LL * E, 6LL * E)) {
    free(edges);
    return;
  }
  format = BuiltFormat(this, static_cast<int>(word));
  Init(4 * E, 6 * E, 0);
  groups_used = 0;
  DropSources(this);
  static const float kCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int e = 0; e < E; ++e) {
    int codes[4];
    EdgeCodes(edges[e], codes);
    const int ends[4] = {edges[e].a, edges[e].b, edges[e].b, edges[e].a};
    for (int k = 0; k < 4; ++k) {
      SetVertex(4 * e + k, obj->Vertices[ends[k]].Stok);
      SetNormal(4 * e + k, FaceNormal(obj, codes[k]));
      SetTexCoo(4 * e + k, kCoords[k][0], kCoords[k][1]);
    }
  }
  UnlockVertices();
  QuadIndices(this, E);
  free(edges);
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
  static const float kCoords[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  for (int e = 0; e < E; ++e) {
    // Both faces exist: the edge was kept only then.
    const int codes[4] = {edges[e].f1, edges[e].f1, edges[e].f2, edges[e].f2};
    const int ends[4] = {edges[e].a, edges[e].b, edges[e].b, edges[e].a};
    for (int k = 0; k < 4; ++k) {
      SetVertex(4 * e + k, obj->Vertices[ends[k]].Stok);
      SetNormal(4 * e + k, FaceNormal(obj, codes[k]));
      SetTexCoo(4 * e + k, kCoords[k][0], kCoords[k][1]);
      if (sources) Source(this, 4 * e + k, ends[k], codes[k]);
    }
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
  BufferEdge* edges = nullptr;
  int E = 0;
  if (!CollectEdges(obj, true, &edges, &E)) return;
  const bool caps = !(word & VB_NO_CAPS);
  const int F = caps ? FaceCount(obj) : 0;
  if (!Fits(4LL * E + 3LL * F, 6LL * E + 3LL * F)) {
    free(edges);
    return;
  }
  int streams = 0;
  if (word & VB_MORPH) streams = (word & VB_KEY_STREAMS) ? KeyCount(obj) : 1;

  format = BuiltFormat(this, static_cast<int>(word));
  Init(4 * E + 3 * F, 6 * E + 3 * F, streams);
  groups_used = 0;
  if (!(word & VB_EDGE_SOURCES)) DropSources(this);
  const bool sources = (word & VB_EDGE_SOURCES) && NewSources(this, 4 * E + 3 * F);
  const bool skin = (word & VB_SKINNING) != 0;

  for (int e = 0; e < E; ++e) {
    int codes[4];
    EdgeCodes(edges[e], codes);
    const int ends[4] = {edges[e].a, edges[e].b, edges[e].b, edges[e].a};
    const float k = edges[e].f2 >= 0 ? 1.0f : 0.0f;
    for (int j = 0; j < 4; ++j) {
      const int i = 4 * e + j;
      SetVertex(i, obj->Vertices[ends[j]].Stok);
      SetNormal(i, FaceNormal(obj, codes[j]));
      SetTexCoo(i, j < 2 ? 1.0f : k, 0);
      if (sources) Source(this, i, ends[j], codes[j]);
      if (skin) CopyVertexSkin(this, i, obj->Vertices[ends[j]]);
    }
  }
  edge_vertex_count = 4 * E;
  if (caps) WriteCaps(this, obj, 4 * E, sources, skin, true);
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
      WriteGeometry(this, obj, edges, E, caps);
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
  free(edges);
}

void CVertexBuffer::CreateDegeneratedEdgesDynamicFacing(CObject3D* obj) {
  CreateDegeneratedEdgesDynamicFacing(obj, kEdgeFormat);
}

void CVertexBuffer::CreateDegeneratedEdgesDynamicFacing(CObject3D* obj, unsigned word) {
  if (VertexCount(obj) == 0 || FaceCount(obj) == 0) return;
  BufferEdge* edges = nullptr;
  int E = 0;
  if (!CollectEdges(obj, true, &edges, &E)) return;
  const int F = FaceCount(obj);
  const bool caps = !(word & VB_NO_CAPS);
  if (!Fits(4LL * E, 6LL * E) || (caps && !Fits(3LL * F, 3LL * F))) {
    free(edges);
    return;
  }
  const unsigned stored = word & ~static_cast<unsigned>(VB_NO_CAPS);
  const int streams = (word & VB_MORPH) ? 1 : 0;
  const bool skin = (word & VB_SKINNING) != 0;

  format = BuiltFormat(this, static_cast<int>(stored));
  Init(4 * E, 6 * E, streams);
  groups_used = 0;
  const bool sources = NewSources(this, 4 * E);
  for (int e = 0; e < E; ++e) {
    const bool both = edges[e].f2 >= 0;
    // The list keeps each edge in the direction of its first face.
    const int codes[4] = {edges[e].f1, edges[e].f1, both ? edges[e].f2 : edges[e].f1, both ? edges[e].f2 : edges[e].f1};
    const int ends[4] = {edges[e].a, edges[e].b, edges[e].b, edges[e].a};
    for (int j = 0; j < 4; ++j) {
      const int i = 4 * e + j;
      SetVertex(i, obj->Vertices[ends[j]].Stok);
      SetNormal(i, FaceNormal(obj, codes[j]));
      SetTexCoo(i, both || j < 2 ? 1.0f : 0.0f, 0);
      if (sources) Source(this, i, ends[j], codes[j]);
      if (skin) CopyVertexSkin(this, i, obj->Vertices[ends[j]]);
    }
  }
  UnlockVertices();
  MergedIndices(this, E, 0);
  free(edges);

  if (!caps) return;
  // The caps in a buffer of their own: each face's corners with its normal.
  if (!cap_buffer || cap_buffer == this) cap_buffer = new CVertexBuffer;
  CVertexBuffer* cap = cap_buffer;
  cap->format = BuiltFormat(cap, static_cast<int>(stored));
  cap->Init(3 * F, 3 * F, streams);
  cap->groups_used = 0;
  const bool capSources = NewSources(cap, 3 * F);
  WriteCaps(cap, obj, 0, capSources, skin, false);
  cap->UnlockVertices();
  cap->LockIndices();
  for (int i = 0; i < 3 * F; ++i) cap->SetIndice(i, i);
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
