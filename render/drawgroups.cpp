// Mesh objects into vertex buffers sorted into draw groups: the group keys, the
// shared-vertex and the tag-split builds with light-map coordinates, the one-group
// shortcut, and triangle strips over face neighbours.
#include <limits.h>  // Required for: INT_MAX
#include <stdlib.h>  // Required for: malloc(), calloc(), realloc(), free()

#include "foundation/list.h"
#include "mesh/object/object3d.h"  // Required for: SIZE_LIGHTMAPS
#include "render/api.h"

namespace {

const unsigned kKeyTex2 = VB_TEX1 | VB_COLOURS_TEX1 | 0x10000;  // nT2 enters the key
const unsigned kShared = 0x800000;                               // vertices one to one
const int kTags = 8;

// A face's corners as buffer vertices, kept in its group's list so that the
// index array is written in one sequential pass.
struct Tri {
  int c[3];
};

// The faces of one group key, one list per face tag.
struct TmpFaces {
  Tri* list[kTags];
  int count[kTags];
  int capacity[kTags];
};

// Grows a malloc'd array to hold at least one more element; false when memory runs out.
template <class T>
bool Room(T*& a, int count, int& capacity) {
  if (count < capacity) return true;
  if (capacity > INT_MAX / 2) return false;
  const int grown = capacity ? 2 * capacity : 4;
  T* p = static_cast<T*>(realloc(a, sizeof(T) * static_cast<size_t>(grown)));
  if (!p) return false;
  a = p;
  capacity = grown;
  return true;
}

// Appends a face to list t; false when memory runs out. Lists grow by doubling,
// so their memory follows the faces they hold.
inline bool AddFace(TmpFaces& g, int t, const Tri& tri) {
  if (!Room(g.list[t], g.count[t], g.capacity[t])) return false;
  g.list[t][g.count[t]++] = tri;
  return true;
}

// The group list of the key lookup that walks from the node found last: backwards
// for a key below that node's, else forwards (from the head without such a node),
// stopping at the key or at the list's end; a key not met is inserted in front of
// the head after a backward walk (unless the head is the only node), else at the
// tail. Nodes are only ever added at the two ends, so each holds a rank (head
// inserts -1, -2, ..., appends 0, 1, ...) and the walk's stop is the nearest rank
// of the key on the walk's side of the cursor, found in the key's sorted ranks
// through a hash table instead of walking.
class GroupList {
 public:
  struct Node {
    unsigned key;
    TmpFaces faces;
  };
  Node* nodes = nullptr;

  GroupList() = default;
  GroupList(const GroupList&) = delete;
  GroupList& operator=(const GroupList&) = delete;
  ~GroupList() {
    for (int i = 0; i < node_count_; ++i)
      for (Tri* l : nodes[i].faces.list) free(l);
    for (int i = 0; i < table_size_; ++i) {
      free(table_[i].front);
      free(table_[i].back);
    }
    free(nodes);
    free(fronts_);
    free(backs_);
    free(table_);
  }

  int Head() const { return -front_count_; }
  int Tail() const { return back_count_ - 1; }
  int NodeAt(int rank) const { return rank < 0 ? fronts_[-rank - 1] : backs_[rank]; }

  // The node of the key, found or inserted; -1 when memory runs out.
  int Find(unsigned key) {
    if (node_count_ == 0) return Add(key, false);
    const Entry* e = Lookup(key);
    if (has_cursor_ && key < nodes[NodeAt(cursor_)].key) {
      if (e) {
        const int i = UpperBound(*e, cursor_) - 1;
        if (i >= 0) return Stop(RankAt(*e, i));
      }
      cursor_ = Head();
      return Add(key, front_count_ + back_count_ > 1);
    }
    const int start = has_cursor_ ? cursor_ : Head();
    has_cursor_ = true;
    if (e) {
      const int i = LowerBound(*e, start);
      if (i < e->front_count + e->back_count) return Stop(RankAt(*e, i));
    }
    cursor_ = Tail();
    return Add(key, false);
  }

 private:
  // The ranks of one key, ascending: front read backwards, then back.
  struct Entry {
    unsigned key;
    int used;
    int* front;
    int front_count, front_capacity;
    int* back;
    int back_count, back_capacity;
  };
  int node_count_ = 0, node_capacity_ = 0;
  int* fronts_ = nullptr;  // node of rank -1 - i
  int front_count_ = 0, front_capacity_ = 0;
  int* backs_ = nullptr;  // node of rank i
  int back_count_ = 0, back_capacity_ = 0;
  bool has_cursor_ = false;
  int cursor_ = 0;
  Entry* table_ = nullptr;
  int table_size_ = 0, key_count_ = 0;

  static int RankAt(const Entry& e, int i) {
    return i < e.front_count ? e.front[e.front_count - 1 - i] : e.back[i - e.front_count];
  }
  static int LowerBound(const Entry& e, int rank) {
    int lo = 0, hi = e.front_count + e.back_count;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (RankAt(e, mid) < rank) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  static int UpperBound(const Entry& e, int rank) {
    int lo = 0, hi = e.front_count + e.back_count;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (RankAt(e, mid) <= rank) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  }
  int Stop(int rank) {
    cursor_ = rank;
    return NodeAt(rank);
  }
  unsigned Slot(unsigned key) const { return (key * 2654435761u) & static_cast<unsigned>(table_size_ - 1); }
  Entry* Lookup(unsigned key) const {
    if (!table_) return nullptr;
    for (unsigned i = Slot(key);; i = (i + 1) & static_cast<unsigned>(table_size_ - 1)) {
      if (!table_[i].used) return nullptr;
      if (table_[i].key == key) return &table_[i];
    }
  }
  // The key's entry, made when missing; null when memory runs out.
  Entry* Insert(unsigned key) {
    if (Entry* e = Lookup(key)) return e;
    if (2 * (key_count_ + 1) > table_size_) {
      if (table_size_ > INT_MAX / 4) return nullptr;
      const int size = table_size_ ? 2 * table_size_ : 64;
      Entry* grown = static_cast<Entry*>(calloc(static_cast<size_t>(size), sizeof(Entry)));
      if (!grown) return nullptr;
      Entry* old = table_;
      const int old_size = table_size_;
      table_ = grown;
      table_size_ = size;
      for (int i = 0; i < old_size; ++i) {
        if (!old[i].used) continue;
        unsigned j = Slot(old[i].key);
        while (table_[j].used) j = (j + 1) & static_cast<unsigned>(size - 1);
        table_[j] = old[i];
      }
      free(old);
    }
    unsigned j = Slot(key);
    while (table_[j].used) j = (j + 1) & static_cast<unsigned>(table_size_ - 1);
    table_[j].used = 1;
    table_[j].key = key;
    ++key_count_;
    return &table_[j];
  }
  // A new zero-filled node in front of the head or at the tail.
  int Add(unsigned key, bool at_head) {
    Entry* e = Insert(key);
    if (!e || !Room(nodes, node_count_, node_capacity_)) return -1;
    if (at_head ? !Room(fronts_, front_count_, front_capacity_) || !Room(e->front, e->front_count, e->front_capacity)
                : !Room(backs_, back_count_, back_capacity_) || !Room(e->back, e->back_count, e->back_capacity))
      return -1;
    const int n = node_count_++;
    nodes[n].key = key;
    nodes[n].faces = TmpFaces();
    if (at_head) {
      fronts_[front_count_++] = n;
      e->front[e->front_count++] = -front_count_;
    } else {
      backs_[back_count_++] = n;
      e->back[e->back_count++] = back_count_ - 1;
    }
    return n;
  }
};

bool Inside(int v, int n) { return v >= 0 && v < n; }
bool FaceInside(const CFace& f, int n) { return Inside(f.v0, n) && Inside(f.v1, n) && Inside(f.v2, n); }
int FaceTag(const CFace& f) { return f.tag & (kTags - 1); }

// One light map's place in the atlas: atlas coordinates of
// (u, v) are (u x cellsX x q + cellX x q + tileX x s, v x cellsX x q + cellY x q
// + tileY x s), in that order of operations; (0, 0) without a light map.
struct Placement {
  bool some;
  float cells, q, cellX, cellY, tileX, tileY;
};

inline Placement Place(const CLightmap* m) {
  Placement p{};
  if (!m || TILE_LIGHTMAPS <= 0) return p;
  const float s = static_cast<float>(SIZE_LIGHTMAPS) / static_cast<float>(TILE_LIGHTMAPS);
  p.some = true;
  p.q = 0.25f * s;
  p.cells = static_cast<float>(m->cellsX);
  p.cellX = static_cast<float>(m->cellX) * p.q;
  p.cellY = static_cast<float>(m->cellY) * p.q;
  p.tileX = static_cast<float>(m->tileX) * s;
  p.tileY = static_cast<float>(m->tileY) * s;
  return p;
}

// What a face reads of a light map: its page and its place, copied into one
// flat array when the build starts.
struct MapInfo {
  unsigned page;
  Placement place;
};

// The light maps a face index may name: the interface's list, or the caller's
// array over the same count. Empty when there is none.
class LightmapTable {
 public:
  ~LightmapTable() { free(maps_); }
  bool Make(CList<CLightmap>* list, CLightmap** given) {
    count_ = list ? list->Count() : 0;
    if (count_ <= 0) return true;
    maps_ = static_cast<MapInfo*>(calloc(static_cast<size_t>(count_), sizeof(MapInfo)));
    if (!maps_) return false;
    int i = 0;
    for (CElement<CLightmap>* e = list->First; e && i < count_; e = e->next, ++i) {
      const CLightmap* m = given ? given[i] : &e->data;
      if (m) maps_[i] = MapInfo{static_cast<unsigned>(m->page), Place(m)};
    }
    return true;
  }
  // Light map i; out of the list light map 0; null when there is none.
  const MapInfo* At(int i) const {
    if (count_ <= 0) return nullptr;
    return &maps_[Inside(i, count_) ? i : 0];
  }

 private:
  MapInfo* maps_ = nullptr;
  int count_ = 0;
};

// What one build reads of the format word.
struct Build {
  CObject3D* obj;
  unsigned format;
  const LightmapTable* maps;
  bool given;  // the caller passed a light-map array
  int tags;    // G of the tag-split build, 1 in the shared build
};

// The arrays a build writes, taken once; null where the format made none.
struct Arrays {
  float* pos;
  float* col;
  float* nor;
  float* t0;
  float* t1;
  float* t2;
  float* t3;
  int* source;
  explicit Arrays(const CVertexBuffer* vb)
      : pos(vb->positions),
        col(vb->colours),
        nor(vb->normals),
        t0(vb->texcoords0),
        t1(vb->texcoords1),
        t2(vb->texcoords2),
        t3(vb->texcoords3),
        source(vb->source_vertex) {}
};

inline void Put2(float* a, int n, float u, float v) {
  float* p = a + 2 * static_cast<size_t>(n);
  p[0] = u;
  p[1] = v;
}

inline void Put3(float* a, int n, const CVector& v) {
  float* p = a + 3 * static_cast<size_t>(n);
  p[0] = v.x;
  p[1] = v.y;
  p[2] = v.z;
}

inline void Put4(float* a, int n, float r, float g, float b, float w) {
  float* p = a + 4 * static_cast<size_t>(n);
  p[0] = r;
  p[1] = g;
  p[2] = b;
  p[3] = w;
}

inline void PutAtlas(float* a, int n, const Placement& p, const CVector2& uv) {
  if (!p.some) return Put2(a, n, 0, 0);
  Put2(a, n, uv.x * p.cells * p.q + p.cellX + p.tileX, uv.y * p.cells * p.q + p.cellY + p.tileY);
}

// Face f's group key and its light-map coordinates and handedness onto buffer
// vertices c[0..2] (when the arrays exist).
inline unsigned FaceCorners(const Arrays& a, const Build& b, const CFace& f, const int c[3]) {
  const CVertex* v = b.obj->Vertices;
  const unsigned format = b.format;
  unsigned key = (static_cast<unsigned>(static_cast<int>(f.nT)) & 1023u) << 10;
  if (format & VB_TEX1_LAYOUT6) {
    const MapInfo* m = b.maps->At(f.nL);
    if (m) key += m->page;
    if (a.t1) {
      const Placement p = m ? m->place : Placement{};
      PutAtlas(a.t1, c[0], p, v[f.v0].Map2);
      PutAtlas(a.t1, c[1], p, v[f.v1].Map2);
      PutAtlas(a.t1, c[2], p, v[f.v2].Map2);
    }
  }
  if (format & kKeyTex2) key += static_cast<unsigned>(static_cast<int>(f.nT2));
  key <<= 10;
  if (format & VB_TEX2) {
    const MapInfo* m = b.maps->At(f.nLV);
    if (m) key += m->page;
    if (a.t2) {
      const Placement p = m ? m->place : Placement{};
      PutAtlas(a.t2, c[0], p, v[f.v0].Map2);
      PutAtlas(a.t2, c[1], p, v[f.v1].Map2);
      PutAtlas(a.t2, c[2], p, v[f.v2].Map2);
    }
  }
  if ((format & VB_TEX3) && a.t3) {
    const CVector2 &m0 = v[f.v0].Map, &m1 = v[f.v1].Map, &m2 = v[f.v2].Map;
    const float d = (m1.x - m0.x) * (m2.y - m0.y) - (m1.y - m0.y) * (m2.x - m0.x);
    const float h = d > 0 ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k) Put2(a.t3, c[k], h, 1.0f);
  }
  return key * 4 + f.ref;
}

// Object vertex i into buffer vertex n.
inline void WriteVertex(CVertexBuffer* vb, const Arrays& a, const Build& b, int n, int i, bool shared) {
  const CVertex& v = b.obj->Vertices[i];
  const unsigned f = b.format;
  const bool alternative = (f & VB_ALTERNATIVE_COLOUR) != 0;
  if (a.source) a.source[n] = i;
  if ((f & VB_TEX2) && !(f & VB_TEX3)) {
    // The reduced record of light-mapped geometry.
    if (a.col) {
      if (shared)
        Put4(a.col, n, 1, 1, 1, 1);
      else if (alternative)
        Put4(a.col, n, v.Stok0.x, v.Stok0.y, v.Stok0.z, 1);
      else
        Put4(a.col, n, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, 1);
    }
    if (a.pos) Put3(a.pos, n, v.Stok);
    if (a.t0) Put2(a.t0, n, v.Map.x, v.Map.y);
    return;
  }
  const bool transformed = (f & VB_TRANSFORMED) != 0;
  if ((f & VB_COLOURS) && a.col) {
    if (shared && b.given)
      Put4(a.col, n, 1, 1, 1, 1);
    else if (alternative)
      Put4(a.col, n, v.Stok0.x, v.Stok0.y, v.Stok0.z, v.coef);
    else
      Put4(a.col, n, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a);
  }
  if ((f & VB_NORMALS) && a.nor) Put3(a.nor, n, transformed ? v.NormCalc : v.Norm);
  if (a.pos) Put3(a.pos, n, transformed ? v.Calc : v.Stok);
  if ((f & VB_TEX0) && a.t0) Put2(a.t0, n, v.Map.x, v.Map.y);
  if ((f & VB_TEX1) && a.t1) Put2(a.t1, n, v.Map2.x, v.Map2.y);
  if (f & VB_SKINNING) CopyVertexSkin(vb, n, v);
}

// A buffer of the given sizes with the format word stored; null when memory runs out.
CVertexBuffer* NewBuffer(unsigned format, int vertices, int indices, int streams) {
  CVertexBuffer* vb = new CVertexBuffer;
  vb->format = static_cast<int>(format);
  vb->Init(vertices, indices, streams);
  if (vertices > 0 && !vb->positions && (format & VB_POSITIONS)) {
    DELETEVERTEXBUFFER(vb);
    return nullptr;
  }
  return vb;
}

// The source-index array of `entries` entries when the format asks for it;
// false when memory runs out.
bool SourceArray(CVertexBuffer* vb, unsigned format, int entries) {
  if (!(format & VB_EDGE_SOURCES)) return true;
  vb->source_vertex = static_cast<int*>(calloc(static_cast<size_t>(entries > 0 ? entries : 1), sizeof(int)));
  return vb->source_vertex != nullptr;
}

// Writes the groups' triangles in list order and appends their records (tag t
// in the tag-split build, else 0).
void WriteGroups(CVertexBuffer* vb, const Build& b, const GroupList& list, bool tagged) {
  vb->LockIndices();
  int* out = vb->indices;
  const int room = out ? vb->index_capacity / 3 : 0;
  int triangle = 0;
  const bool tex2 = (b.format & kKeyTex2) != 0;
  for (int rank = list.Head(); rank <= list.Tail(); ++rank) {
    const GroupList::Node& node = list.nodes[list.NodeAt(rank)];
    const unsigned key = node.key;
    for (int t = 0; t < b.tags; ++t) {
      const TmpFaces& g = node.faces;
      if (g.count[t] == 0) continue;
      const int first = triangle;
      int low = INT_MAX, high = -1;
      const Tri* tri = g.list[t];
      for (int k = 0; k < g.count[t]; ++k, ++triangle) {
        const int* c = tri[k].c;
        const int lo = c[0] < c[1] ? (c[0] < c[2] ? c[0] : c[2]) : (c[1] < c[2] ? c[1] : c[2]);
        const int hi = c[0] > c[1] ? (c[0] > c[2] ? c[0] : c[2]) : (c[1] > c[2] ? c[1] : c[2]);
        if (lo < low) low = lo;
        if (hi > high) high = hi;
        if (triangle < room) {
          int* o = out + 3 * static_cast<size_t>(triangle);
          o[0] = c[0];
          o[1] = c[1];
          o[2] = c[2];
        }
      }
      CIndicesSE* r = vb->groups.InsertLast();
      r->IndexStart = 3 * first;
      r->IndexEnd = 3 * triangle;
      r->VertexMin = low - 1 < 0 ? 0 : low - 1;
      r->VertexMax = high + 1 > vb->vertex_count ? vb->vertex_count : high + 1;
      r->reserved1 = r->reserved2 = -1;
      r->nT = static_cast<short>(key >> 22);
      if (tex2) r->nT2 = static_cast<short>((key >> 12) & 1023u);
      if (b.format & VB_TEX1_LAYOUT6) r->nL = static_cast<short>((key >> 12) & 1023u);
      if (b.format & VB_TEX2) r->nLV = static_cast<short>((key >> 2) & 1023u);
      r->ref = static_cast<short>(key & 3u);
      r->tag = static_cast<short>(tagged ? t : 0);
      r->id = -1;
      r->strip = 0;
      if (r->ref != 0) vb->blended_groups = 1;
    }
  }
  vb->UnlockIndices();
  vb->groups_used = 1;
}

// Sorts a face under its key into the list of tag t; faces with the key of the
// face before them skip the lookup.
struct Sorter {
  GroupList map;
  int last = -1;
  unsigned last_key = 0;
  bool Add(unsigned key, int t, const Tri& tri) {
    if (last < 0 || key != last_key) {
      last = map.Find(key);
      last_key = key;
      if (last < 0) return false;
    }
    return AddFace(map.nodes[last].faces, t, tri);
  }
};

CVertexBuffer* SharedBuild(const Build& b, int faces) {
  CObject3D* obj = b.obj;
  const int nv = obj->nVertices;
  int streams = 0;
  if ((b.format & VB_KEY_STREAMS) && !b.given)
    streams = obj->nKeys < 0 ? 0 : obj->nKeys > MAX_KEYS ? MAX_KEYS : obj->nKeys;
  CVertexBuffer* vb = NewBuffer(b.format & ~kShared, nv, 3 * faces, streams);
  if (!vb) return nullptr;
  if (!SourceArray(vb, b.format, nv)) {
    DELETEVERTEXBUFFER(vb);
    return nullptr;
  }

  vb->LockVertices();
  const Arrays a(vb);
  for (int i = 0; i < nv; ++i) WriteVertex(vb, a, b, i, i, true);
  Sorter sorter;
  for (int j = 0; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (!FaceInside(f, nv)) continue;
    const Tri tri = {{f.v0, f.v1, f.v2}};
    if (!sorter.Add(FaceCorners(a, b, f, tri.c), 0, tri)) {
      DELETEVERTEXBUFFER(vb);
      return nullptr;
    }
  }
  vb->UnlockVertices();

  for (int k = 0; k < vb->stream_count; ++k) {
    const CShortVertex* key = obj->Keys[k];
    if (!key) continue;
    vb->LockStream(k);
    for (int i = 0; i < nv; ++i) {
      vb->SetNormal(i, key[i].Norm);
      vb->SetVertex(i, key[i].Stok);
      vb->SetTexCoo(i, obj->Vertices[i].Map);
    }
    vb->UnlockStream();
  }

  vb->blended_groups = 0;
  WriteGroups(vb, b, sorter.map, false);
  return vb;
}

// The tag-split build. masks[i] has bit t set when a face of tag t uses vertex
// i. Buffer vertices come tag by tag, each tag's vertices in vertex order: the
// counts per tag give each tag's first buffer vertex, and one pass over the
// vertices writes every copy.
CVertexBuffer* TagSplitBuild(Build b, int faces, const unsigned char* masks, int highest) {
  CObject3D* obj = b.obj;
  const int nv = obj->nVertices;
  b.tags = highest + 1;

  long long count[kTags] = {};
  for (int i = 0; i < nv; ++i)
    for (unsigned m = masks[i]; m; m &= m - 1) ++count[__builtin_ctz(m)];
  int next[kTags] = {};
  long long total = 0;
  for (int t = 0; t < b.tags; ++t) {
    next[t] = static_cast<int>(total);
    total += count[t];
    if (total > INT_MAX) return nullptr;
  }
  const int vertices = static_cast<int>(total);

  // remap[t][i]: the buffer vertex of object vertex i for tag t, written for
  // the vertices of tag t's faces, the only ones read.
  int* remap[kTags] = {};
  struct Remaps {
    int** r;
    ~Remaps() {
      for (int t = 0; t < kTags; ++t) free(r[t]);
    }
  } owner{remap};
  for (int t = 0; t < b.tags; ++t) {
    if (count[t] == 0) continue;
    remap[t] = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(nv)));
    if (!remap[t]) return nullptr;
  }

  CVertexBuffer* vb = NewBuffer(b.format, vertices, 3 * faces, 0);
  if (!vb) return nullptr;
  if (!SourceArray(vb, b.format, vertices)) {
    DELETEVERTEXBUFFER(vb);
    return nullptr;
  }

  vb->LockVertices();
  const Arrays a(vb);
  CVertex* v = obj->Vertices;
  const int lastTag = b.tags - 1;
  for (int i = 0; i < nv; ++i) {
    const unsigned m = masks[i];
    // Vertex tags end as marking tag by tag leaves them: the marks of the last tag.
    v[i].tag = static_cast<int>((m >> lastTag) & 1u);
    for (unsigned left = m; left; left &= left - 1) {
      const int t = __builtin_ctz(left);
      const int n = next[t]++;
      remap[t][i] = n;
      WriteVertex(vb, a, b, n, i, false);
    }
  }
  Sorter sorter;
  for (int j = 0; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (!FaceInside(f, nv)) continue;
    const int t = FaceTag(f);
    const int* r = remap[t];
    const Tri tri = {{r[f.v0], r[f.v1], r[f.v2]}};
    if (!sorter.Add(FaceCorners(a, b, f, tri.c), t, tri)) {
      DELETEVERTEXBUFFER(vb);
      return nullptr;
    }
  }
  vb->UnlockVertices();

  vb->blended_groups = 0;
  WriteGroups(vb, b, sorter.map, true);
  return vb;
}

// One group for the whole mesh when every face draws alike; null otherwise.
CVertexBuffer* SingleGroup(CObject3D* obj, unsigned format) {
  const CFace& a = obj->Faces[0];
  const bool tex2 = (format & 0x10000) != 0;
  for (int j = 1; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (f.nT != a.nT || f.ref != a.ref || (tex2 && f.nT2 != a.nT2)) return nullptr;
  }
  CVertexBuffer* vb = new CVertexBuffer;
  vb->CreateFrom2(obj, static_cast<int>(format & ~kShared));
  CIndicesSE* r = vb->groups.InsertLast();
  r->IndexStart = 0;
  r->IndexEnd = 3 * obj->nFaces;
  r->VertexMin = 0;
  r->VertexMax = obj->nVertices;
  r->reserved1 = r->reserved2 = -1;
  r->nT = a.nT;
  r->nT2 = tex2 ? a.nT2 : 0;
  r->ref = a.ref;
  r->tag = 0;
  r->id = -1;
  r->strip = 0;
  vb->groups_used = 1;
  return vb;
}

}  // namespace

CVertexBuffer* C3DAPIBASE::CreateMultiGroupFrom(CObject3D* obj, unsigned int format) {
  return CreateMultiGroupFrom(obj, format, nullptr);
}

CVertexBuffer* C3DAPIBASE::CreateMultiGroupFrom(CObject3D* obj, unsigned int format, CLightmap** maps) {
  if (!obj || !obj->Faces || !obj->Vertices || obj->nFaces <= 0 || obj->nVertices <= 0) return nullptr;
  if (obj->nFaces > INT_MAX / 3) return nullptr;
  const int nv = obj->nVertices;
  const bool shared = maps ? (format & kShared) != 0 : (format & (kShared | VB_KEY_STREAMS)) != 0;

  // One pass over the faces: those inside the mesh and, for the tag-split
  // build, the highest tag and the tags of each vertex's faces.
  struct Masks {
    unsigned char* m = nullptr;
    ~Masks() { free(m); }
  } masks;
  if (!shared) {
    masks.m = static_cast<unsigned char*>(calloc(static_cast<size_t>(nv), 1));
    if (!masks.m) return nullptr;
  }
  int faces = 0, highest = 0;
  for (int j = 0; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (!FaceInside(f, nv)) continue;
    ++faces;
    if (!masks.m) continue;
    const int t = FaceTag(f);
    if (t > highest) highest = t;
    const unsigned char bit = static_cast<unsigned char>(1u << t);
    masks.m[f.v0] |= bit;
    masks.m[f.v1] |= bit;
    masks.m[f.v2] |= bit;
  }
  if (faces == 0) return nullptr;

  if (!maps && (format & kShared) && faces == obj->nFaces &&
      !(format & (VB_TEX1 | VB_TEX1_LAYOUT6 | VB_TEX2 | VB_COLOURS_TEX1 | VB_TEX3))) {
    if (CVertexBuffer* vb = SingleGroup(obj, format)) return vb;
  }

  LightmapTable table;
  if ((format & (VB_TEX1_LAYOUT6 | VB_TEX2)) && !table.Make(lightmaps, maps)) return nullptr;
  const Build b = {obj, format, &table, maps != nullptr, 1};
  return shared ? SharedBuild(b, faces) : TagSplitBuild(b, faces, masks.m, highest);
}

int GetListIndexGroupStrip(CObject3D* obj, int* out, int face, int capacity) {
  if (!obj || !obj->Faces || !out || capacity < 3 || !Inside(face, obj->nFaces)) return 0;
  CFace* faces = obj->Faces;
  if (faces[face].tag != 0) return 0;
  CFace* f = &faces[face];
  int n = 0;
  out[n++] = f->v0;
  out[n++] = f->v1;
  out[n++] = f->v2;
  f->tag = 1;
  int next = f->f12;
  for (int step = 0; n < capacity && Inside(next, obj->nFaces); ++step) {
    CFace& g = faces[next];
    if (g.tag != 0) break;
    // The shared edge in the next face's own order: (b, a) on even steps.
    const int a = out[n - 2], b = out[n - 1];
    const int p = step % 2 == 0 ? b : a, q = step % 2 == 0 ? a : b;
    int third, across;
    if (g.v0 == p && g.v1 == q)
      third = g.v2, across = g.f12;
    else if (g.v1 == p && g.v2 == q)
      third = g.v0, across = g.f20;
    else if (g.v2 == p && g.v0 == q)
      third = g.v1, across = g.f01;
    else
      break;
    out[n++] = third;
    g.tag = 1;
    next = across;
  }
  return n;
}
