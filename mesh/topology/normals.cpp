// Face and vertex normals of the mesh object: the plain and tag-limited passes,
// the smoothing passes across vertices at the same place (full scan, coincident
// vertex table, index window, spatial grid), smoothing groups and the grid itself.
#include "mesh/topology/normals.h"

#include <float.h>   // Required for: FLT_MIN
#include <math.h>    // Required for: sqrtf()
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy()

#include <algorithm>      // Required for: std::sort()
#include <unordered_set>  // Required for: the distinct face tags
#include <vector>

#include "foundation/hugepages.h"
#include "mesh/object/object3d.h"

namespace {

enum {
  MCV_ROW = 32,          // ints per row of the coincident-vertex table
  MCV_MAX_ENTRIES = 31,  // indices a row holds before its -1
  KEY_CELLS = 1024,      // cells per axis of the position keys
  WINDOW_FACES = 32767,  // up to this many faces the smoothing pass scans an index window
  HASH_VERTICES = 16384,  // up to this many vertices the smoothing pass lists each one's places
};

// Zero vectors (and anything below the smallest normal float) stay zero.
inline void Normalise(CVector& v) {
  const float s = v.x * v.x + v.y * v.y + v.z * v.z;
  if (s < FLT_MIN) {
    v.x = v.y = v.z = 0.0f;
    return;
  }
  const float r = 1.0f / sqrtf(s);
  v.x *= r;
  v.y *= r;
  v.z *= r;
}

inline CVector Cross(const CVector& a, const CVector& b) {
  return CVector{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Dot(const CVector& a, const CVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline bool FaceValid(const CFace& f, int nv) {
  return (unsigned)f.v0 < (unsigned)nv && (unsigned)f.v1 < (unsigned)nv && (unsigned)f.v2 < (unsigned)nv;
}

// The position key lives in the float coef field as a 32-bit integer.
inline int KeyOf(const CVertex& v) {
  int k;
  memcpy(&k, &v.coef, 4);
  return k;
}
inline void SetKey(CVertex& v, int k) { memcpy(&v.coef, &k, 4); }

// Truncation that stays defined for NaN and out-of-range values.
inline int TruncClamp(float f, int hi) {
  if (!(f >= 0.0f)) return 0;
  if (f >= (float)hi) return hi;
  return (int)f;
}

// The normal e2 x e1 of a corner with edges e1 and e2, when the corner gives one:
// both edges longer than SMALLF and not parallel, |cos| below 1 - SMALLF. With
// |e1 x e2|^2 = |e1|^2 |e2|^2 - (e1 . e2)^2 the cosine test reads as a test of
// the cross product's length, which the normal needs anyway; it is made in
// double so that the product of the squares cannot overflow.
inline bool CornerNormal(const CVector& e1, const CVector& e2, float small2, double sin2, CVector& n, float& nn) {
  const float l1 = Dot(e1, e1);
  if (!(l1 > small2)) return false;
  const float l2 = Dot(e2, e2);
  if (!(l2 > small2)) return false;
  n = Cross(e2, e1);
  nn = Dot(n, n);
  return (double)nn > sin2 * (double)l1 * (double)l2;
}

// Unit normal at the first usable corner, in the order 0, 1, 2, always oriented
// as (P2 - P0) x (P1 - P0); (0, 0, 0) and 0 when no corner is usable.
inline int RobustNormal(const CVector& p0, const CVector& p1, const CVector& p2, CVector& out) {
  const float small = SMALLF, small2 = small * small;
  const double sin2 = 1.0 - (1.0 - (double)small) * (1.0 - (double)small);
  CVector n;
  float nn;
  if (!CornerNormal(p1 - p0, p2 - p0, small2, sin2, n, nn) && !CornerNormal(p2 - p1, p0 - p1, small2, sin2, n, nn) &&
      !CornerNormal(p0 - p2, p1 - p2, small2, sin2, n, nn)) {
    out.x = out.y = out.z = 0.0f;
    return 0;
  }
  const float r = 1.0f / sqrtf(nn);
  out.x = n.x * r, out.y = n.y * r, out.z = n.z * r;
  return 1;
}

inline int FaceRobustNormal(CFace* f, CObject3D* o) {
  if (!FaceValid(*f, o->nVertices)) {
    f->Norm.Init(0, 0, 0);
    return 0;
  }
  const CVertex* V = o->Vertices;
  return RobustNormal(V[f->v0].Stok, V[f->v1].Stok, V[f->v2].Stok, f->Norm);
}

// Stok box, starting at 10000000 / -10000000, then the 1024-cell key of every
// vertex; an axis of zero extent gives every vertex cell 0 on it.
void CellKeys(CObject3D* o) {
  CVector mn{10000000.0f, 10000000.0f, 10000000.0f}, mx{-10000000.0f, -10000000.0f, -10000000.0f};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVector& p = o->Vertices[i].Stok;
    GrowBox(&mn, &mx, p);
  }
  const float kx = 1.0f / (mx.x - mn.x), ky = 1.0f / (mx.y - mn.y), kz = 1.0f / (mx.z - mn.z);
  const float cells = (float)KEY_CELLS;
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& v = o->Vertices[i];
    const int ix = TruncClamp((v.Stok.x - mn.x) * cells * kx, KEY_CELLS);
    const int iy = TruncClamp((v.Stok.y - mn.y) * cells * ky, KEY_CELLS);
    const int iz = TruncClamp((v.Stok.z - mn.z) * cells * kz, KEY_CELLS);
    SetKey(v, (iz * KEY_CELLS + iy) * KEY_CELLS + ix);
  }
}

// One face's share of a smoothing pass: its normal, and the test that picks the
// vertices at the place of one of its corners.
struct Smoothing {
  CVertex* V;
  CVector n;
  CVector p[3];
  int key[3];
  int c[3];
  float tol;

  // Sets the face normal; false (normal zero, no contribution) for a face whose
  // corners are not vertices of the object.
  bool Begin(CFace* f, CObject3D* o) {
    V = o->Vertices;
    if (!FaceValid(*f, o->nVertices)) {
      f->Norm.Init(0, 0, 0);
      return false;
    }
    c[0] = f->v0, c[1] = f->v1, c[2] = f->v2;
    for (int k = 0; k < 3; ++k) {
      p[k] = V[c[k]].Stok;
      key[k] = KeyOf(V[c[k]]);
    }
    n = Cross(p[2] - p[0], p[1] - p[0]);
    Normalise(n);
    f->Norm = n;
    tol = SMALLF;
    return true;
  }
  bool Qualifies(int j) const {
    const CVertex& v = V[j];
    if (v.tag2 == 0) return false;
    const int kj = KeyOf(v);
    for (int k = 0; k < 3; ++k) {
      if (kj != key[k]) continue;
      const CVector d = v.Stok - p[k];
      if (Dot(d, d) < tol) return true;
    }
    return false;
  }
  void Add(int j) {
    V[j].Norm += n;
    V[j].tag++;
  }
};

// Index range [lo, hi) of the windowed search around the face's corners.
void WindowOf(const Smoothing& s, int nv, int window, int& lo, int& hi) {
  if (window < 0) {
    lo = 0, hi = nv;
    return;
  }
  const long long cmin = std::min(s.c[0], std::min(s.c[1], s.c[2]));
  const long long cmax = std::max(s.c[0], std::max(s.c[1], s.c[2]));
  lo = (int)std::max(0LL, cmin - window);
  hi = (int)std::min((long long)nv, cmax + window);
}

// A vertex's position and normal sum in half a cache line: the plain pass
// reaches the corners of faces in any order, and these records keep the memory
// it touches at random small.
struct alignas(32) PlainCorner {
  CVector p, n;
};
const int kAhead = 16;

// Writes v into dst unless dst holds the same bits already: a pass over a
// mesh whose normals mostly stand leaves their memory clean.
inline void StoreIfChanged(CVector& dst, const CVector& v) {
  if (memcmp(&dst, &v, sizeof v) != 0) dst = v;
}

// The state of the plain pass between its runs of faces: compact records of
// the vertices, kept per thread between calls.
struct PlainState {
  HugeVector<PlainCorner> corners;
  int nv = 0;
};
PlainState& Plain() {
  thread_local PlainState state;
  return state;
}

void PlainBegin(const CVertex* V, int nv) {
  PlainState& s = Plain();
  nv = nv > 0 ? nv : 0;
  if (s.corners.size() < (size_t)nv) {
    s.corners.clear();
    s.corners.shrink_to_fit();
    s.corners.resize((size_t)nv);
  }
  s.nv = nv;
  PlainCorner* C = s.corners.data();
  for (int i = 0; i < nv; ++i) {
    C[i].p = V[i].Stok;
    C[i].n.Init(0, 0, 0);
  }
}

void PlainFaces(CFace* F, int nf) {
  PlainState& s = Plain();
  PlainCorner* C = s.corners.data();
  const int nv = s.nv;
  for (int i = 0; i < nf; ++i) {
    CFace& f = F[i];
    // The corners of a face a few places ahead are fetched while this one is worked on.
    if (i + kAhead < nf) {
      const CFace& g = F[i + kAhead];
      if ((unsigned)g.v0 < (unsigned)nv) __builtin_prefetch(&C[g.v0], 1);
      if ((unsigned)g.v1 < (unsigned)nv) __builtin_prefetch(&C[g.v1], 1);
      if ((unsigned)g.v2 < (unsigned)nv) __builtin_prefetch(&C[g.v2], 1);
    }
    if (!FaceValid(f, nv)) {
      f.Norm.Init(0, 0, 0);
      continue;
    }
    PlainCorner& a = C[f.v0];
    PlainCorner& b = C[f.v1];
    PlainCorner& c = C[f.v2];
    CVector n;
    const int found = RobustNormal(a.p, b.p, c.p, n);
    StoreIfChanged(f.Norm, n);
    if (found) {
      a.n += n;
      b.n += n;
      c.n += n;
    }
  }
}

void PlainFinish(CVertex* V) {
  PlainState& s = Plain();
  PlainCorner* C = s.corners.data();
  for (int i = 0; i < s.nv; ++i) {
    Normalise(C[i].n);
    StoreIfChanged(V[i].Norm, C[i].n);
  }
}

// Sets every vertex's Norm and the face normals, smoothing only over face indices.
// The sums go through compact records kept per thread between calls; the
// arithmetic and its order are those of summing into the vertices directly.
void PlainPass(CObject3D* o) {
  PlainBegin(o->Vertices, o->nVertices);
  PlainFaces(o->Faces, o->nFaces);
  PlainFinish(o->Vertices);
}

// Marks with tag 0 the vertices of the faces of one tag (every other vertex -1)
// and gives them normals from those faces only.
void TagLimitedPass(CObject3D* o, int t) {
  CVertex* V = o->Vertices;
  const int nv = o->nVertices;
  for (int i = 0; i < nv; ++i) V[i].tag = -1;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (f.tag != t || !FaceValid(f, nv)) continue;
    V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 0;
  }
  for (int i = 0; i < nv; ++i)
    if (V[i].tag == 0) V[i].Norm.Init(0, 0, 0);
  for (int i = 0; i < o->nFaces; ++i)
    if (o->Faces[i].tag == t) FaceNormalePrecalcTag(&o->Faces[i], o);
  for (int i = 0; i < nv; ++i)
    if (V[i].tag == 0) Normalise(V[i].Norm);
}

// Normals of every key frame from its own positions: with basic the smoothing
// across places, otherwise the simple pass. The vertices' own Stok and Norm are
// kept in a side array and put back afterwards.
void KeyFrameNormals(CObject3D* o, bool basic) {
  const int nk = KeyCount(o), nv = o->nVertices;
  if (nk < 1 || nv <= 0) return;
  std::vector<CShortVertex> rest(nv);
  for (int i = 0; i < nv; ++i) rest[i].Stok = o->Vertices[i].Stok, rest[i].Norm = o->Vertices[i].Norm;
  for (int k = 0; k < nk; ++k) {
    CShortVertex* key = o->Keys[k];
    if (!key) continue;
    for (int i = 0; i < nv; ++i) o->Vertices[i].Stok = key[i].Stok;
    if (basic) o->CalculateNormalsBasic(-1);
    else o->CalculateNormalsSimple(-1);
    for (int i = 0; i < nv; ++i) key[i].Norm = o->Vertices[i].Norm;
  }
  for (int i = 0; i < nv; ++i) o->Vertices[i].Stok = rest[i].Stok, o->Vertices[i].Norm = rest[i].Norm;
}

// The distinct face tags in order of first appearance.
std::vector<int> FaceTags(const CObject3D* o) {
  std::vector<int> tags;
  std::unordered_set<int> seen;
  for (int i = 0; i < o->nFaces; ++i)
    if (seen.insert(o->Faces[i].tag).second) tags.push_back(o->Faces[i].tag);
  return tags;
}

// Row i of the coincident-vertex table.
inline int* McvRow(const CObject3D* o, int i) { return o->MCV + (size_t)i * MCV_ROW; }

// Vertices sorted by position key (ties by index), so that the smoothing pass
// of a large mesh finds the vertices of a key without scanning them all.
struct KeyIndex {
  std::vector<unsigned long long> entries;  // key << 32 | vertex

  void Build(const CVertex* V, int nv) {
    entries.resize(nv);
    for (int j = 0; j < nv; ++j) entries[j] = ((unsigned long long)(unsigned)KeyOf(V[j]) << 32) | (unsigned)j;
    std::sort(entries.begin(), entries.end());
  }

  // The share of one face (as FaceNormalePrecalc_allsmoothing over every
  // vertex): only vertices of a corner's key can qualify; each is added once.
  void Smooth(CFace* face, CObject3D* obj) const {
    Smoothing s;
    if (!s.Begin(face, obj)) return;
    const unsigned long long* end = entries.data() + entries.size();
    for (int k = 0; k < 3; ++k) {
      if ((k > 0 && s.key[k] == s.key[0]) || (k > 1 && s.key[k] == s.key[1])) continue;
      const unsigned long long key = (unsigned)s.key[k];
      for (const unsigned long long* e = std::lower_bound(entries.data(), end, key << 32); e < end && (*e >> 32) == key;
           ++e) {
        const int j = (int)(*e & 0xFFFFFFFF);
        if (s.Qualifies(j)) s.Add(j);
      }
    }
  }
};

// The vertices of each position key (a place), found by hashing the keys: the
// smoothing pass looks only at the vertices of a corner's key. For a key of few
// vertices, each one's list of the vertices there that qualify for it is made
// once; a crowded key is scanned at each face, as is a key that two corners of
// one face share (each vertex takes a face's share once).
struct Places {
  enum { MAX_LISTED = 16 };        // vertices of a key up to which lists are made
  std::vector<int> slotKey, slotPlace;  // open-addressed table: key -> place (-1 empty)
  std::vector<int> placeOf;            // per vertex
  std::vector<int> start;              // per place: its vertices in members, to the next start
  std::vector<int> members;            // the vertices of each place, in index order
  std::vector<int> first, count;       // per vertex: its list in items; count -1 to scan
  std::vector<int> items;

  void Build(const CVertex* V, int nv) {
    Hash(V, nv);
    Lists(V, nv);
  }

  // Places by an open-addressed table of the keys, in one pass and a count.
  void Hash(const CVertex* V, int nv) {
    int bits = 4;
    while (bits < 31 && (1LL << bits) < 2LL * nv) ++bits;
    const unsigned size = 1u << bits, mask = size - 1;
    slotKey.resize(size);
    slotPlace.assign(size, -1);
    placeOf.resize((size_t)nv);
    start.clear();
    for (int j = 0; j < nv; ++j) {
      const int key = KeyOf(V[j]);
      unsigned h = ((unsigned)key * 0x9E3779B1u) >> (32 - bits);
      while (slotPlace[h] >= 0 && slotKey[h] != key) h = (h + 1) & mask;
      if (slotPlace[h] < 0) {
        slotKey[h] = key;
        slotPlace[h] = (int)start.size();
        start.push_back(0);
      }
      ++start[(size_t)(placeOf[(size_t)j] = slotPlace[h])];
    }
    // Counts to starts; each start then moves up as its vertices are placed and
    // ends where the next place begins, so it is taken back by one place.
    const int places = (int)start.size();
    int sum = 0;
    for (int p = 0; p < places; ++p) {
      const int n = start[(size_t)p];
      start[(size_t)p] = sum;
      sum += n;
    }
    start.push_back(sum);
    members.resize((size_t)nv);
    for (int j = 0; j < nv; ++j) members[(size_t)start[(size_t)placeOf[(size_t)j]]++] = j;
    for (int p = places; p > 0; --p) start[(size_t)p] = start[(size_t)p - 1];
    start[0] = 0;
  }

  // Each vertex's list of the vertices at its place that qualify for it.
  void Lists(const CVertex* V, int nv) {
    const int places = (int)start.size() - 1;
    first.resize((size_t)nv);
    count.resize((size_t)nv);
    items.clear();
    const float tol = SMALLF;
    for (int p = 0; p < places; ++p) {
      const int a = start[(size_t)p], b = start[(size_t)p + 1];
      if (b - a > MAX_LISTED) {
        for (int r = a; r < b; ++r) count[(size_t)members[(size_t)r]] = -1;
        continue;
      }
      for (int r = a; r < b; ++r) {
        const int c = members[(size_t)r];
        first[(size_t)c] = (int)items.size();
        const CVector& q = V[c].Stok;
        for (int t = a; t < b; ++t) {
          const int j = members[(size_t)t];
          if (V[j].tag2 == 0) continue;
          const CVector d = V[j].Stok - q;
          if (Dot(d, d) < tol) items.push_back(j);
        }
        count[(size_t)c] = (int)items.size() - first[(size_t)c];
      }
    }
  }

  // The share of one face (as FaceNormalePrecalc_allsmoothing over every vertex).
  void Smooth(CFace* face, CObject3D* obj) const {
    Smoothing s;
    if (!s.Begin(face, obj)) return;
    for (int k = 0; k < 3; ++k) {
      if ((k > 0 && s.key[k] == s.key[0]) || (k > 1 && s.key[k] == s.key[1])) continue;
      const bool shared =
          (k == 0 && (s.key[1] == s.key[0] || s.key[2] == s.key[0])) || (k == 1 && s.key[2] == s.key[1]);
      const int c = s.c[k];
      if (!shared && count[(size_t)c] >= 0) {
        for (const int *j = items.data() + first[(size_t)c], *end = j + count[(size_t)c]; j < end; ++j) s.Add(*j);
        continue;
      }
      const int p = placeOf[(size_t)c];
      for (int t = start[(size_t)p]; t < start[(size_t)p + 1]; ++t) {
        const int j = members[(size_t)t];
        if (s.Qualifies(j)) s.Add(j);
      }
    }
  }
};

}  // namespace

void PlainNormalsBegin(const CVertex* V, int nv) { PlainBegin(V, nv); }
void PlainNormalsFaces(CFace* f, int n) { PlainFaces(f, n); }
void PlainNormalsFinish(CVertex* V) { PlainFinish(V); }

int PlainFaceNormal(const CVector& p0, const CVector& p1, const CVector& p2, CVector& n) {
  return RobustNormal(p0, p1, p2, n);
}
void PlainVertexNormal(CVector& sum) { Normalise(sum); }

void PlainNormalsOf(CObject3D* o, const int* faces, int nfaces, const int* vertices, int nvertices) {
  if (!o || !o->Vertices || !o->Faces) return;
  const int nv = o->nVertices, nf = o->nFaces;
  CVertex* V = o->Vertices;
  const int* end = vertices + (nvertices > 0 ? nvertices : 0);
  // The sums start at zero and take the face normals in face order, as the whole pass does.
  std::vector<CVector> sums(end - vertices, CVector{0, 0, 0});
  auto add = [&](int v, const CVector& n) {
    const int* at = std::lower_bound(vertices, end, v);
    if (at != end && *at == v) sums[(size_t)(at - vertices)] += n;
  };
  for (int k = 0; k < nfaces; ++k) {
    if (faces[k] < 0 || faces[k] >= nf) continue;
    CFace& f = o->Faces[faces[k]];
    if (!FaceValid(f, nv)) {
      f.Norm.Init(0, 0, 0);
      continue;
    }
    CVector n;
    const int found = RobustNormal(V[f.v0].Stok, V[f.v1].Stok, V[f.v2].Stok, n);
    StoreIfChanged(f.Norm, n);
    if (!found) continue;
    add(f.v0, n);
    add(f.v1, n);
    add(f.v2, n);
  }
  for (size_t i = 0; i < sums.size(); ++i) {
    const int v = vertices[i];
    if (v < 0 || v >= nv) continue;
    Normalise(sums[i]);
    StoreIfChanged(V[v].Norm, sums[i]);
  }
}

// ---------------------------------------------------------------------------
// Face-normal functions

int FaceNormalePrecalc(CFace* face, CObject3D* obj) {
  const int found = FaceRobustNormal(face, obj);
  if (found) {
    CVertex* V = obj->Vertices;
    V[face->v0].Norm += face->Norm;
    V[face->v1].Norm += face->Norm;
    V[face->v2].Norm += face->Norm;
  }
  return found;
}

int FaceNormalePrecalcTag(CFace* face, CObject3D* obj) {
  const int found = FaceRobustNormal(face, obj);
  if (found) {
    CVertex* V = obj->Vertices;
    const int c[3] = {face->v0, face->v1, face->v2};
    for (int k = 0; k < 3; ++k)
      if (V[c[k]].tag == 0) V[c[k]].Norm += face->Norm;
  }
  return found;
}

int FaceNormalePrecalcBase(CFace* face, CObject3D* obj) {
  if (!FaceValid(*face, obj->nVertices)) {
    face->Norm.Init(0, 0, 0);
    return 1;
  }
  const CVertex* V = obj->Vertices;
  const CVector& p0 = V[face->v0].Stok;
  face->Norm = Cross(V[face->v2].Stok - p0, V[face->v1].Stok - p0);
  Normalise(face->Norm);
  return 1;
}

int FaceNormalePrecalcBase2(CFace* face, CObject3D* obj) {
  if (!FaceValid(*face, obj->nVertices)) {
    face->NormCalc.Init(0, 0, 0);
    return 1;
  }
  const CVertex* V = obj->Vertices;
  const CVector& p0 = V[face->v0].Calc;
  face->NormCalc = Cross(V[face->v2].Calc - p0, V[face->v1].Calc - p0);
  Normalise(face->NormCalc);
  return 1;
}

void FaceNormalePrecalc2(CFace face, CObject3D* obj) {
  if (!FaceValid(face, obj->nVertices)) return;
  CVertex* V = obj->Vertices;
  const CVector& p0 = V[face.v0].Stok;
  const CVector n = Cross(V[face.v2].Stok - p0, V[face.v1].Stok - p0);
  V[face.v0].NormCalc += n;
  V[face.v1].NormCalc += n;
  V[face.v2].NormCalc += n;
}

void FaceNormalePrecalcXX(CFace& face, CObject3D* obj) {
  if (!FaceValid(face, obj->nVertices)) {
    face.Norm.Init(0, 0, 0);
    return;
  }
  CVertex* V = obj->Vertices;
  const CVector &p0 = V[face.v0].Stok, &p1 = V[face.v1].Stok, &p2 = V[face.v2].Stok;
  const CVector n0 = Cross(p2 - p0, p1 - p0);
  const CVector n1 = Cross(p2 - p1, p1 - p0);
  const float s0 = Dot(n0, n0), s1 = Dot(n1, n1);
  face.Norm = s0 > s1 ? n0 : n1;
  Normalise(face.Norm);
  V[face.v0].Norm += n0;
  V[face.v1].Norm += n0;
  V[face.v2].Norm += n0;
}

void FaceNormalePrecalcXX2(CFace& face, CObject3D* obj) {
  if (!FaceValid(face, obj->nVertices)) {
    face.Norm.Init(0, 0, 0);
    return;
  }
  CVertex* V = obj->Vertices;
  const CVector& p0 = V[face.v0].Stok;
  face.Norm = Cross(V[face.v2].Stok - p0, V[face.v1].Stok - p0);
  V[face.v0].Norm += face.Norm;
  V[face.v1].Norm += face.Norm;
  V[face.v2].Norm += face.Norm;
}

void FaceNormalePrecalc_allsmoothing(CFace* face, CObject3D* obj) {
  Smoothing s;
  if (!s.Begin(face, obj)) return;
  const int nv = obj->nVertices;
  if (!obj->MCV) {
    for (int j = 0; j < nv; ++j)
      if (s.Qualifies(j)) s.Add(j);
    return;
  }
  // Rows of corners 0, 1, 2 in turn; a vertex in two rows gets two shares.
  for (int k = 0; k < 3; ++k) {
    const int* row = McvRow(obj, s.c[k]);
    for (int e = 0; e < MCV_MAX_ENTRIES && row[e] >= 0; ++e) {
      const int j = row[e];
      if (j < nv && s.V[j].tag2 != 0) s.Add(j);
    }
  }
}

void FaceNormalePrecalc_allsmoothing_a(CFace* face, CObject3D* obj) {
  Smoothing s;
  if (!s.Begin(face, obj)) return;
  int lo, hi;
  WindowOf(s, obj->nVertices, obj->SmoothWindow, lo, hi);
  for (int j = lo; j < hi; ++j)
    if (s.Qualifies(j)) s.Add(j);
}

void FaceNormalePrecalc_allsmoothing_a_grid(CFace* face, CObject3D* obj) {
  // The field is hidden by the grid primitive of the same name.
  const GridObject3D* grid = obj->CObject3DFields::Grid;
  if (!grid || !grid->first) {
    FaceNormalePrecalc_allsmoothing_a(face, obj);
    return;
  }
  Smoothing s;
  if (!s.Begin(face, obj)) return;
  int lo, hi;
  WindowOf(s, obj->nVertices, obj->SmoothWindow, lo, hi);
  const CVector centre = (s.p[0] + s.p[1] + s.p[2]) / 3.0f;
  const int cell = grid->CellOf(centre);
  const int* items = grid->Items(cell);
  for (int e = 0, n = grid->Count(cell); e < n; ++e) {
    const int j = items[e];
    if (j >= lo && j < hi && s.Qualifies(j)) s.Add(j);
  }
}

// ---------------------------------------------------------------------------
// Grid of vertex indices

void GridObject3D::Free() {
  delete[] first;
  delete[] items;
  first = items = nullptr;
  nItems = 0;
}

namespace {

// Grid coordinates of a point: f = (p - min) * (n - 1) / size per axis, and the
// cell indices, clamped into the grid.
struct Located {
  float f[3];
  int i[3];
};
Located Locate(const GridObject3D& g, const CVector& p) {
  Located l;
  l.f[0] = (p.x - g.min.x) * (float)(g.nx - 1) / g.size.x;
  l.f[1] = (p.y - g.min.y) * (float)(g.ny - 1) / g.size.y;
  l.f[2] = (p.z - g.min.z) * (float)(g.nz - 1) / g.size.z;
  l.i[0] = TruncClamp(l.f[0], g.nx - 1);
  l.i[1] = TruncClamp(l.f[1], g.ny - 1);
  l.i[2] = TruncClamp(l.f[2], g.nz - 1);
  return l;
}

// Calls add(cell) for the vertex's own cell, then for the side neighbours that
// it lies within 5 % of a cell from (below on x, y, z, then above on x, y, z).
template <class Add>
void VisitCells(const GridObject3D& g, const CVector& p, Add add) {
  const Located l = Locate(g, p);
  const int n[3] = {g.nx, g.ny, g.nz};
  auto cell = [&g](const int* c) { return (c[2] * g.ny + c[1]) * g.nx + c[0]; };
  add(cell(l.i));
  for (int a = 0; a < 3; ++a) {
    if (l.f[a] - l.i[a] < 0.05f && l.i[a] > 0) {
      int c[3] = {l.i[0], l.i[1], l.i[2]};
      --c[a];
      add(cell(c));
    }
  }
  for (int a = 0; a < 3; ++a) {
    if (l.f[a] - l.i[a] > 0.95f && l.i[a] < n[a] - 1) {
      int c[3] = {l.i[0], l.i[1], l.i[2]};
      ++c[a];
      add(cell(c));
    }
  }
}

// Cells along an axis of extent e when the largest extent has n cells; always 1..80.
int AxisCells(float e, float largest, int n) {
  if (e == largest) return n;
  const float f = e * (float)n / largest;
  if (!(f >= 1.0f)) return 1;
  return f >= (float)GridObject3D::MAX_CELLS ? (int)GridObject3D::MAX_CELLS : (int)f;
}

}  // namespace

int GridObject3D::CellOf(const CVector& p) const {
  if (!first) return -1;
  const Located l = Locate(*this, p);
  return (l.i[2] * ny + l.i[1]) * nx + l.i[0];
}

void GridObject3D::Affect(CObject3D* obj) {
  Free();
  const int nv = obj->nVertices;
  min.Init(100000.0f, 100000.0f, 100000.0f);
  max.Init(-100000.0f, -100000.0f, -100000.0f);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (p.x < min.x) min.x = p.x;
    if (p.y < min.y) min.y = p.y;
    if (p.z < min.z) min.z = p.z;
    if (p.x > max.x) max.x = p.x;
    if (p.y > max.y) max.y = p.y;
    if (p.z > max.z) max.z = p.z;
  }
  const float pad = SMALLF3;
  min -= CVector{pad, pad, pad};
  max += CVector{pad, pad, pad};
  size = max - min;

  // About the box diagonal over four average edge lengths along the longest axis.
  float L = 0.0f;
  for (int i = 0; i < obj->nFaces; ++i) {
    const CFace& f = obj->Faces[i];
    if (!FaceValid(f, nv)) continue;
    const CVector& p0 = obj->Vertices[f.v0].Stok;
    const CVector a = obj->Vertices[f.v1].Stok - p0, b = obj->Vertices[f.v2].Stok - p0;
    L += sqrtf(Dot(a, a)) + sqrtf(Dot(b, b));
  }
  const float fn = 2.0f * (float)obj->nFaces * 0.25f * sqrtf(Dot(size, size)) / L;
  // Edges all of length 0 give no measure of the mesh: one cell.
  const int n = !(L > 0.0f) || !(fn >= 1.0f) ? 1 : fn >= (float)MAX_CELLS ? (int)MAX_CELLS : (int)fn;
  const float largest = std::max(size.x, std::max(size.y, size.z));
  nx = AxisCells(size.x, largest, n);
  ny = AxisCells(size.y, largest, n);
  nz = AxisCells(size.z, largest, n);

  const int cells = nx * ny * nz;
  first = new int[cells + 1]();
  for (int i = 0; i < nv; ++i) VisitCells(*this, obj->Vertices[i].Stok, [this](int c) { ++first[c + 1]; });
  for (int c = 0; c < cells; ++c) first[c + 1] += first[c];
  nItems = first[cells];
  items = new int[nItems > 0 ? nItems : 1];
  std::vector<int> fill(first, first + cells);
  for (int i = 0; i < nv; ++i) VisitCells(*this, obj->Vertices[i].Stok, [&fill, this, i](int c) { items[fill[c]++] = i; });
}

// ---------------------------------------------------------------------------
// Whole-object passes

void CObject3D::CalculateNormals(int mode) {
  if (KeyCount(this) >= 1 && nVertices > 0) {
    for (int i = 0; i < nVertices; ++i) Vertices[i].Calc = Vertices[i].Stok, Vertices[i].NormCalc = Vertices[i].Norm;
    for (int k = 0, nk = KeyCount(this); k < nk; ++k) {
      CShortVertex* key = Keys[k];
      if (!key) continue;
      for (int i = 0; i < nVertices; ++i) Vertices[i].Stok = key[i].Stok;
      if (mode == -2) CalculateNormalsBasic(-1);
      else CalculateNormalsSimple(-1);
      for (int i = 0; i < nVertices; ++i) key[i].Norm = Vertices[i].Norm;
    }
    for (int i = 0; i < nVertices; ++i) Vertices[i].Stok = Vertices[i].Calc, Vertices[i].Norm = Vertices[i].NormCalc;
  }
  if (mode == -1) PlainPass(this);
  else TagLimitedPass(this, mode);
}

void CObject3D::CalculateNormalsQuick() {
  for (int i = 0; i < nVertices; ++i) Vertices[i].Norm.Init(0, 0, 0);
  for (int i = 0; i < nFaces; ++i) FaceNormalePrecalcXX2(Faces[i], this);
  for (int i = 0; i < nVertices; ++i) Normalise(Vertices[i].Norm);
}

void CObject3D::CalculateNormalsSimple(int tag) {
  for (int i = 0; i < nVertices; ++i) Vertices[i].tag2 = 1;
  if (tag != -1) {
    TagLimitedPass(this, tag);
    return;
  }
  for (int i = 0; i < nVertices; ++i) Vertices[i].tag = 0;
  PlainPass(this);
}

void CObject3D::CalculateNormalsBasic(int tag) {
  CVertex* V = Vertices;
  const int nv = nVertices;
  // Vertices that take part: all, or those of the faces of the tag.
  for (int i = 0; i < nv; ++i) V[i].tag = tag == -1 ? 0 : -1;
  if (tag != -1) {
    for (int i = 0; i < nFaces; ++i) {
      const CFace& f = Faces[i];
      if (f.tag == tag && FaceValid(f, nv)) V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 0;
    }
  }
  CellKeys(this);
  for (int i = 0; i < nv; ++i) {
    V[i].tag2 = V[i].tag == 0;
    if (V[i].tag2) V[i].Norm.Init(0, 0, 0);
  }
  if (MCV) {
    for (int i = 0; i < nFaces; ++i)
      if (tag == -1 || Faces[i].tag == tag) FaceNormalePrecalc_allsmoothing(&Faces[i], this);
  } else {
    // Only vertices of a corner's key can qualify; each is added once a face.
    // A small mesh's places are kept per thread between calls (many small
    // meshes come in a row); a large mesh sorts its keys.
    if (nv <= HASH_VERTICES) {
      thread_local Places places;
      places.Build(V, nv);
      for (int i = 0; i < nFaces; ++i)
        if (tag == -1 || Faces[i].tag == tag) places.Smooth(&Faces[i], this);
    } else {
      KeyIndex index;
      index.Build(V, nv);
      for (int i = 0; i < nFaces; ++i)
        if (tag == -1 || Faces[i].tag == tag) index.Smooth(&Faces[i], this);
    }
  }
  for (int i = 0; i < nv; ++i)
    if (V[i].tag2) Normalise(V[i].Norm);
}

void CObject3D::CalculateNormalsSmoothingGroups() {
  KeyFrameNormals(this, true);
  for (int t : FaceTags(this)) CalculateNormals(t);
}

void CObject3D::CalculateNormalsSmoothingGroups2() {
  SmoothWindow = ReorderY();
  KeyFrameNormals(this, true);
  for (int t : FaceTags(this)) CalculateNormals2a(t);
}

void CObject3D::CalculateNormals2a(int tag) {
  CVertex* V = Vertices;
  const int nv = nVertices;
  auto inPass = [tag](const CFace& f) { return tag == -1 || f.tag == tag; };
  for (int i = 0; i < nv; ++i) V[i].tag = tag == -1 ? 0 : -1;
  if (tag != -1) {
    for (int i = 0; i < nFaces; ++i) {
      const CFace& f = Faces[i];
      if (f.tag == tag && FaceValid(f, nv)) V[f.v0].tag = V[f.v1].tag = V[f.v2].tag = 0;
    }
  }
  if (nv > 0) {
    CellKeys(this);
    for (int i = 0; i < nv; ++i) {
      if (V[i].tag == 0) V[i].Norm.Init(0, 0, 0);
      V[i].tag2 = 0;
    }
    for (int i = 0; i < nFaces; ++i) {
      const CFace& f = Faces[i];
      if (inPass(f) && FaceValid(f, nv)) V[f.v0].tag2 = V[f.v1].tag2 = V[f.v2].tag2 = 1;
    }
  }
  if (nFaces <= WINDOW_FACES) {
    for (int i = 0; i < nFaces; ++i)
      if (inPass(Faces[i])) FaceNormalePrecalc_allsmoothing_a(&Faces[i], this);
  } else {
    // The grid lives in the field only for this pass (the grid primitive
    // method of the same name hides it).
    GridObject3D*& grid = CObject3DFields::Grid;
    grid = new GridObject3D;
    grid->Affect(this);
    for (int i = 0; i < nFaces; ++i)
      if (inPass(Faces[i])) FaceNormalePrecalc_allsmoothing_a_grid(&Faces[i], this);
    delete grid;
    grid = nullptr;
  }
  for (int i = 0; i < nv; ++i) Normalise(V[i].Norm);
}

void CObject3D::CalculateNormals2(int mode) {
  KeyFrameNormals(this, true);
  // Every vertex is smoothed over every face at its place (the faces of one tag
  // only when mode is a tag other than -1).
  CalculateNormalsBasic(mode);
}

// Normal at the corner opposite the shortest edge, from Stok or Calc.
CVector ShortestEdgeNormal(const CVector& p0, const CVector& p1, const CVector& p2) {
  const CVector a = p1 - p0, b = p2 - p0, c = p2 - p1;
  const float la = Dot(a, a), lb = Dot(b, b), lc = Dot(c, c);
  CVector n;
  if (la < lb && la < lc) n = Cross(c, b);
  else if (lb < la && lb < lc) n = Cross(c, a);
  else n = Cross(b, a);
  Normalise(n);
  return n;
}

void CObject3D::CalculateFaceNormals() {
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceValid(f, nVertices)) f.Norm.Init(0, 0, 0);
    else f.Norm = ShortestEdgeNormal(Vertices[f.v0].Stok, Vertices[f.v1].Stok, Vertices[f.v2].Stok);
  }
}

void CObject3D::CalculateFaceNormalsCalc() {
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    if (!FaceValid(f, nVertices)) f.NormCalc.Init(0, 0, 0);
    else f.NormCalc = ShortestEdgeNormal(Vertices[f.v0].Calc, Vertices[f.v1].Calc, Vertices[f.v2].Calc);
  }
}

void CObject3D::InvertNormals() {
  for (int i = 0; i < nFaces; ++i) Faces[i].Norm = -Faces[i].Norm;
  for (int i = 0; i < nVertices; ++i) Vertices[i].Norm = -Vertices[i].Norm;
}

// ---------------------------------------------------------------------------
// Table of coincident vertices

void CObject3D::CreateMCV() {
  FreeMCV();
  const int nv = nVertices;
  if (nv <= 0 || !Vertices) return;
  MCV = static_cast<int*>(malloc(sizeof(int) * MCV_ROW * (size_t)nv));
  const float tol = SMALLF2, tol2 = tol * tol;
  // Candidates by x first; a pair further apart on x than a little over the
  // tolerance cannot pass the distance test. Vertices with a coordinate that is
  // not finite are within no distance of anything, themselves included.
  std::vector<int> order;
  order.reserve(nv);
  for (int i = 0; i < nv; ++i) {
    const CVector& p = Vertices[i].Stok;
    McvRow(this, i)[0] = -1;
    if (p.x - p.x == 0.0f && p.y - p.y == 0.0f && p.z - p.z == 0.0f) order.push_back(i);
  }
  const CVertex* V = Vertices;
  std::sort(order.begin(), order.end(), [V](int a, int b) { return V[a].Stok.x < V[b].Stok.x; });
  const float reach = tol * 1.001f;
  std::vector<int> near;
  for (size_t s = 0; s < order.size(); ++s) {
    const int i = order[s];
    const CVector& p = V[i].Stok;
    near.clear();
    auto test = [&](int j) {
      const CVector d = V[j].Stok - p;
      if (Dot(d, d) <= tol2) near.push_back(j);
    };
    for (size_t t = s; t-- > 0 && p.x - V[order[t]].Stok.x <= reach;) test(order[t]);
    for (size_t t = s; t < order.size() && V[order[t]].Stok.x - p.x <= reach; ++t) test(order[t]);
    std::sort(near.begin(), near.end());
    int* row = McvRow(this, i);
    const int n = std::min((int)near.size(), (int)MCV_MAX_ENTRIES);
    for (int e = 0; e < n; ++e) row[e] = near[e];
    row[n] = -1;
  }
}

void CObject3D::MCVSet(int row, int vertex) {
  if (!MCV || (unsigned)row >= (unsigned)nVertices || (unsigned)vertex >= (unsigned)nVertices) return;
  int* r = McvRow(this, row);
  for (int e = 0; e < MCV_MAX_ENTRIES; ++e) {
    if (r[e] < 0) {
      r[e] = vertex;
      r[e + 1] = -1;
      return;
    }
  }
  // A full row keeps its 31 entries.
}

int CObject3D::MCVGet(int, int) { return 0; }

void CObject3D::FreeMCV() {
  free(MCV);
  MCV = nullptr;
}
