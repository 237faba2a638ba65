// Mesh objects into vertex buffers sorted into draw groups: the group keys, the
// shared-vertex and the tag-split builds with light-map coordinates, the one-group
// shortcut, and triangle strips over face neighbours.
#include <limits.h>  // Required for: INT_MAX
#include <stdlib.h>  // Required for: malloc(), calloc(), realloc(), free()

#include "foundation/list.h"
#include "mesh/object3d.h"  // Required for: SIZE_LIGHTMAPS
#include "render/api.h"

namespace {

const unsigned kKeyTex2 = VB_TEX1 | VB_COLOURS_TEX1 | 0x10000;  // nT2 enters the key
const unsigned kShared = 0x800000;                               // vertices one to one
const int kTags = 8;

// The faces of one group key, one list per face tag.
struct TmpFaces {
  int* list[kTags];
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

// Appends face j to list t; false when memory runs out. Lists grow by doubling,
// so their memory follows the faces they hold.
bool AddFace(TmpFaces& g, int t, int j) {
  if (!Room(g.list[t], g.count[t], g.capacity[t])) return false;
  g.list[t][g.count[t]++] = j;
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
      for (int* l : nodes[i].faces.list) free(l);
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

// The light maps a face index may name: the interface's list, or the caller's
// array over the same count. Empty when there is none.
class LightmapTable {
 public:
  ~LightmapTable() { free(maps_); }
  bool Make(CList<CLightmap>* list, CLightmap** given) {
    count_ = list ? list->Count() : 0;
    if (count_ <= 0) return true;
    maps_ = static_cast<CLightmap**>(malloc(sizeof(CLightmap*) * static_cast<size_t>(count_)));
    if (!maps_) return false;
    int i = 0;
    for (CElement<CLightmap>* e = list->First; e && i < count_; e = e->next, ++i)
      maps_[i] = given ? given[i] : &e->data;
    return true;
  }
  // Light map i; out of the list light map 0; null when there is none.
  const CLightmap* At(int i) const {
    if (count_ <= 0) return nullptr;
    return maps_[Inside(i, count_) ? i : 0];
  }

 private:
  CLightmap** maps_ = nullptr;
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

// Page of a face's light map for the key: 0 without one.
unsigned Page(const Build& b, int index) {
  const CLightmap* m = b.maps->At(index);
  return m ? static_cast<unsigned>(m->page) : 0u;
}

unsigned GroupKey(const Build& b, const CFace& f) {
  unsigned key = (static_cast<unsigned>(static_cast<int>(f.nT)) & 1023u) << 10;
  if (b.format & VB_TEX1_LAYOUT6) key += Page(b, f.nL);
  if (b.format & kKeyTex2) key += static_cast<unsigned>(static_cast<int>(f.nT2));
  key <<= 10;
  if (b.format & VB_TEX2) key += Page(b, f.nLV);
  return key * 4 + f.ref;
}

// The atlas coordinates of (u, v) in light map m; (0, 0) without one.
CVector2 AtlasPoint(const CLightmap* m, const CVector2& uv) {
  CVector2 out;
  out.Init(0, 0);
  if (!m || TILE_LIGHTMAPS <= 0) return out;
  const float s = static_cast<float>(SIZE_LIGHTMAPS) / static_cast<float>(TILE_LIGHTMAPS);
  const float q = 0.25f * s;
  out.Init(uv.x * m->cellsX * q + m->cellX * q + m->tileX * s, uv.y * m->cellsX * q + m->cellY * q + m->tileY * s);
  return out;
}

// Light-map coordinates and handedness of face f onto buffer vertices c[0..2].
void WriteFaceCorners(CVertexBuffer* vb, const Build& b, const CFace& f, const int c[3]) {
  const CVertex* v = b.obj->Vertices;
  const int src[3] = {f.v0, f.v1, f.v2};
  if (b.format & VB_TEX1_LAYOUT6) {
    const CLightmap* m = b.maps->At(f.nL);
    for (int k = 0; k < 3; ++k) vb->SetTexCoo2(c[k], AtlasPoint(m, v[src[k]].Map2));
  }
  if (b.format & VB_TEX2) {
    const CLightmap* m = b.maps->At(f.nLV);
    for (int k = 0; k < 3; ++k) vb->SetTexCoo3(c[k], AtlasPoint(m, v[src[k]].Map2));
  }
  if (b.format & VB_TEX3) {
    const CVector2 &m0 = v[src[0]].Map, &m1 = v[src[1]].Map, &m2 = v[src[2]].Map;
    const float d = (m1.x - m0.x) * (m2.y - m0.y) - (m1.y - m0.y) * (m2.x - m0.x);
    for (int k = 0; k < 3; ++k) vb->SetTexCoo4(c[k], d > 0 ? 1.0f : -1.0f, 1.0f);
  }
}

// Object vertex i into buffer vertex n.
void WriteVertex(CVertexBuffer* vb, const Build& b, int n, int i, bool shared) {
  const CVertex& v = b.obj->Vertices[i];
  const unsigned f = b.format;
  const bool alternative = (f & VB_ALTERNATIVE_COLOUR) != 0;
  if (vb->source_vertex) vb->source_vertex[n] = i;
  if ((f & VB_TEX2) && !(f & VB_TEX3)) {
    // The reduced record of light-mapped geometry.
    if (shared)
      vb->SetColor(n, 1, 1, 1);
    else if (alternative)
      vb->SetColor(n, v.Stok0.x, v.Stok0.y, v.Stok0.z);
    else
      vb->SetColor(n, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b);
    vb->SetVertex(n, v.Stok);
    vb->SetTexCoo(n, v.Map);
    return;
  }
  const bool transformed = (f & VB_TRANSFORMED) != 0;
  if (f & VB_COLOURS) {
    if (shared && b.given)
      vb->SetColor(n, 1, 1, 1, 1);
    else if (alternative)
      vb->SetColor(n, v.Stok0.x, v.Stok0.y, v.Stok0.z, v.coef);
    else
      vb->SetColor(n, v.Diffuse.r, v.Diffuse.g, v.Diffuse.b, v.Diffuse.a);
  }
  if (f & VB_NORMALS) vb->SetNormal(n, transformed ? v.NormCalc : v.Norm);
  vb->SetVertex(n, transformed ? v.Calc : v.Stok);
  if (f & VB_TEX0) vb->SetTexCoo(n, v.Map);
  if (f & VB_TEX1) vb->SetTexCoo2(n, v.Map2);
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

// Writes the groups' triangles in list order, remap[t] giving the buffer vertex of
// each object vertex for tag t (null: the same index), and appends their records.
void WriteGroups(CVertexBuffer* vb, const Build& b, const GroupList& list, int* const* remap) {
  vb->LockIndices();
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
      for (int k = 0; k < g.count[t]; ++k) {
        const CFace& f = b.obj->Faces[g.list[t][k]];
        int c[3] = {f.v0, f.v1, f.v2};
        for (int& x : c) {
          if (remap) x = remap[t][x];
          if (x < low) low = x;
          if (x > high) high = x;
        }
        vb->SetIndices(triangle++, c[0], c[1], c[2]);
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
      r->tag = static_cast<short>(remap ? t : 0);
      r->id = -1;
      r->strip = 0;
      if (r->ref != 0) vb->blended_groups = 1;
    }
  }
  vb->UnlockIndices();
  vb->groups_used = 1;
}

// Sorts face j under its key into the list of tag t; faces with the key of the
// face before them skip the lookup.
struct Sorter {
  GroupList map;
  int last = -1;
  unsigned last_key = 0;
  bool Add(unsigned key, int t, int j) {
    if (last < 0 || key != last_key) {
      last = map.Find(key);
      last_key = key;
      if (last < 0) return false;
    }
    return AddFace(map.nodes[last].faces, t, j);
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
  if (b.format & VB_EDGE_SOURCES) {
    vb->source_vertex = static_cast<int*>(calloc(static_cast<size_t>(nv > 0 ? nv : 1), sizeof(int)));
    if (!vb->source_vertex) {
      DELETEVERTEXBUFFER(vb);
      return nullptr;
    }
  }

  vb->LockVertices();
  for (int i = 0; i < nv; ++i) WriteVertex(vb, b, i, i, true);
  Sorter sorter;
  for (int j = 0; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (!FaceInside(f, nv)) continue;
    const int c[3] = {f.v0, f.v1, f.v2};
    WriteFaceCorners(vb, b, f, c);
    if (!sorter.Add(GroupKey(b, f), 0, j)) {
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
  WriteGroups(vb, b, sorter.map, nullptr);
  return vb;
}

// Marks with vertex tag 1 the vertices of the faces of tag t; returns their count.
int MarkTag(CObject3D* obj, int t) {
  CVertex* v = obj->Vertices;
  for (int i = 0; i < obj->nVertices; ++i) v[i].tag = 0;
  for (int j = 0; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (FaceTag(f) != t || !FaceInside(f, obj->nVertices)) continue;
    v[f.v0].tag = v[f.v1].tag = v[f.v2].tag = 1;
  }
  int n = 0;
  for (int i = 0; i < obj->nVertices; ++i) n += v[i].tag == 1;
  return n;
}

CVertexBuffer* TagSplitBuild(Build b, int faces) {
  CObject3D* obj = b.obj;
  const int nv = obj->nVertices;
  int highest = 0;
  for (int j = 0; j < obj->nFaces; ++j)
    if (FaceInside(obj->Faces[j], nv) && FaceTag(obj->Faces[j]) > highest) highest = FaceTag(obj->Faces[j]);
  b.tags = highest + 1;

  long long total = 0;
  for (int t = 0; t < b.tags; ++t) total += MarkTag(obj, t);
  if (total > INT_MAX) return nullptr;
  const int vertices = static_cast<int>(total);

  int* remap[kTags] = {};
  struct Remaps {
    int** r;
    ~Remaps() {
      for (int t = 0; t < kTags; ++t) free(r[t]);
    }
  } owner{remap};
  for (int t = 0; t < b.tags; ++t) {
    remap[t] = static_cast<int*>(malloc(sizeof(int) * static_cast<size_t>(nv)));
    if (!remap[t]) return nullptr;
  }

  CVertexBuffer* vb = NewBuffer(b.format, vertices, 3 * faces, 0);
  if (!vb) return nullptr;
  if (b.format & VB_EDGE_SOURCES) {
    vb->source_vertex = static_cast<int*>(calloc(static_cast<size_t>(vertices > 0 ? vertices : 1), sizeof(int)));
    if (!vb->source_vertex) {
      DELETEVERTEXBUFFER(vb);
      return nullptr;
    }
  }

  vb->LockVertices();
  for (int t = 0, n = 0; t < b.tags; ++t) {
    MarkTag(obj, t);
    for (int i = 0; i < nv; ++i) {
      remap[t][i] = -1;
      if (obj->Vertices[i].tag != 1) continue;
      remap[t][i] = n;
      WriteVertex(vb, b, n++, i, false);
    }
  }
  Sorter sorter;
  for (int j = 0; j < obj->nFaces; ++j) {
    const CFace& f = obj->Faces[j];
    if (!FaceInside(f, nv)) continue;
    const int t = FaceTag(f);
    const int c[3] = {remap[t][f.v0], remap[t][f.v1], remap[t][f.v2]};
    WriteFaceCorners(vb, b, f, c);
    if (!sorter.Add(GroupKey(b, f), t, j)) {
      DELETEVERTEXBUFFER(vb);
      return nullptr;
    }
  }
  vb->UnlockVertices();

  vb->blended_groups = 0;
  WriteGroups(vb, b, sorter.map, remap);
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
  int faces = 0;
  for (int j = 0; j < obj->nFaces; ++j) faces += FaceInside(obj->Faces[j], obj->nVertices);
  if (faces == 0) return nullptr;

  if (!maps && (format & kShared) && faces == obj->nFaces &&
      !(format & (VB_TEX1 | VB_TEX1_LAYOUT6 | VB_TEX2 | VB_COLOURS_TEX1 | VB_TEX3))) {
    if (CVertexBuffer* vb = SingleGroup(obj, format)) return vb;
  }

  LightmapTable table;
  if ((format & (VB_TEX1_LAYOUT6 | VB_TEX2)) && !table.Make(lightmaps, maps)) return nullptr;
  const Build b = {obj, format, &table, maps != nullptr, 1};
  const bool shared = maps ? (format & kShared) != 0 : (format & (kShared | VB_KEY_STREAMS)) != 0;
  return shared ? SharedBuild(b, faces) : TagSplitBuild(b, faces);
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
