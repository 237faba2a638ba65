// Appending in place: another object whole, in front, by face tag or in place of
// the untagged part of this one, and single triangles. The arrays are always
// rebuilt at their final sizes, never grown.
#include <math.h>    // Required for: sqrtf()
#include <string.h>  // Required for: memcpy()

#include <algorithm>  // Required for: std::sort(), std::lower_bound()
#include <utility>    // Required for: std::pair
#include <vector>     // Required for: std::vector (remap tables)

#include "foundation/hugepages.h"  // Required for: PopulateLargeBlock()
#include "mesh/builder/partfields.h"
#include "mesh/object/object3d.h"
#include "mesh/topology/normals.h"  // Required for: PlainNormalsBegin()

namespace {

// A record array of n, not cleared. A large one has its pages made in one
// call rather than one fault at a time by the first writes.
template <class T>
T* NewRecords(int n) {
  T* a = new T[n > 0 ? n : 1];
  PopulateLargeBlock(a, sizeof(T) * (size_t)(n > 0 ? n : 1));
  return a;
}

bool HasArrays(const CObject3D& o) {
  return o.nVertices >= 0 && o.nFaces >= 0 && (o.nVertices == 0 || o.Vertices) && (o.nFaces == 0 || o.Faces);
}

// Another object is appended whole only when every face indexes its own vertices;
// else the append is refused and this object left as it was.
bool Appendable(const CObject3D* other) { return other && HasArrays(*other) && AllFaceCornersValid(*other); }

// Copies n records of an array that may be null when n is 0.
template <class T>
void CopyRecords(T* dst, const T* src, int n) {
  if (n > 0) memcpy(dst, src, sizeof(T) * n);
}

// Installs the new arrays; source[j] is the old index of new vertex j, or -1 for
// an appended one, and the key frames follow (appended vertices take their rest
// position). Then pointers, normals and the modified mark.
// With linked the faces' corner pointers are already those of v, and their
// normals made (an object without key frames).
void Install(CObject3D& o, CVertex* v, int nv, CFace* f, int nf, const std::vector<int>& source,
             bool linked = false) {
  const int oldCount = o.nVertices;
  ReplaceArrays(&o, v, nv, f, nf);
  RemapKeys(&o, oldCount, source.data());
  if (linked) {
    o.Modified = 1;
    return;
  }
  o.SetFaces();
  o.CalculateNormals(-1);
  o.Modified = 1;
}

// Old vertices 0 ... n - 1 stay where they were; the rest are new.
std::vector<int> KeptPrefix(int n, int total) {
  std::vector<int> source((size_t)total, -1);
  for (int i = 0; i < n; ++i) source[i] = i;
  return source;
}

void CopyShifted(CFace* dst, const CFace* src, int n, int shift) {
  CopyRecords(dst, src, n);
  for (int i = 0; i < n; ++i) {
    dst[i].v0 += shift;
    dst[i].v1 += shift;
    dst[i].v2 += shift;
  }
}

// CopyShifted that also points each face's corners into V, block by block
// while the records are in the cache (as SetFaces would), and (with normals)
// takes them through the plain normal pass begun on V.
void CopyLinked(CFace* dst, const CFace* src, int n, int shift, CVertex* V, bool normals = true) {
  enum { BLOCK = 256 };
  for (int b = 0; b < n; b += BLOCK) {
    const int m = n - b < BLOCK ? n - b : BLOCK;
    CopyRecords(dst + b, src + b, m);
    for (int i = b; i < b + m; ++i) {
      CFace& F = dst[i];
      F.v0 += shift;
      F.v1 += shift;
      F.v2 += shift;
      F.v[0] = V + F.v0;
      F.v[1] = V + F.v1;
      F.v[2] = V + F.v2;
    }
    if (normals) PlainNormalsFaces(dst + b, m);
  }
}

void Append(CObject3D& o, const CObject3D& other, bool inFront) {
  const int n = o.nVertices, f = o.nFaces;
  const int on = other.nVertices, of = other.nFaces;
  // Every record is copied over whole, so the arrays need no clearing first
  // (only the stand-in record of an empty array).
  CVertex* v = n + on > 0 ? NewRecords<CVertex>(n + on) : new CVertex[1]();
  CFace* faces = f + of > 0 ? NewRecords<CFace>(f + of) : new CFace[1]();
  CopyRecords(v, o.Vertices, n);
  CopyRecords(v + n, other.Vertices, on);
  // Without key frames the normals are made as the faces are copied.
  if (KeyCount(&o) == 0) {
    PlainNormalsBegin(v, n + on);
    if (inFront) {
      CopyLinked(faces, other.Faces, of, n, v);
      CopyLinked(faces + of, o.Faces, f, 0, v);
    } else {
      CopyLinked(faces, o.Faces, f, 0, v);
      CopyLinked(faces + f, other.Faces, of, n, v);
    }
    PlainNormalsFinish(v);
    Install(o, v, n + on, faces, f + of, KeptPrefix(n, n + on), true);
    return;
  }
  if (inFront) {
    CopyShifted(faces, other.Faces, of, n);
    CopyRecords(faces + of, o.Faces, f);
  } else {
    CopyRecords(faces, o.Faces, f);
    CopyShifted(faces + f, other.Faces, of, n);
  }
  Install(o, v, n + on, faces, f + of, KeptPrefix(n, n + on));
}

// The faces of the tag with their corners inside o, in order.
std::vector<int> TaggedFaces(const CObject3D& o, int tag) {
  std::vector<int> picked;
  for (int i = 0; i < o.nFaces; ++i) {
    const CFace& f = o.Faces[i];
    if (f.tag == tag && FaceCornersValid(o, f)) picked.push_back(i);
  }
  return picked;
}

}  // namespace

bool AppendFacesOf(CObject3D* obj, CObject3D* src, const int* list, int count, bool normals) {
  if (!obj || !src || KeyCount(obj) != 0 || KeyCount(src) != 0 || !HasArrays(*obj) || !HasArrays(*src) ||
      count < 0 || (count > 0 && !list))
    return false;
  CObject3D& o = *obj;
  const int nv = o.nVertices, nf = o.nFaces;
  const int sv = src->nVertices, sf = src->nFaces;
  CVertex* V = o.Vertices;
  CVertex* SV = src->Vertices;
  std::vector<unsigned char> used((size_t)sv, 0);
  long long fresh = 0;
  int last = -1;
  for (int k = 0; k < count; ++k) {
    const int i = list[k];
    if (i <= last || i >= sf || !FaceCornersValid(*src, src->Faces[i])) return false;  // not a list of src's faces
    last = i;
    const CFace& f = src->Faces[i];
    for (int c : {f.v0, f.v1, f.v2}) {
      fresh += used[(size_t)c] == 0;
      used[(size_t)c] = 1;
    }
  }
  if (nv + fresh > 0x7fffffffLL || (long long)nf + count > 0x7fffffffLL) return false;  // past an int
  // One pass: the vertex tags mark the used vertices, as the part's making leaves them.
  std::vector<int> map((size_t)sv, -1);
  int n = 0;
  for (int i = 0; i < sv; ++i) {
    const int t = used[(size_t)i];
    if (SV[i].tag != t) SV[i].tag = t;
    if (t) map[(size_t)i] = n++;
  }
  const int of = count;
  if (n == 0 || of == 0) return true;

  CVertex* v = NewRecords<CVertex>(nv + n);
  CFace* faces = NewRecords<CFace>(nf + of);
  CopyRecords(v, V, nv);
  // The part's records hold only the fields the part copies.
  memset(static_cast<void*>(v + nv), 0, sizeof(CVertex) * (size_t)n);
  for (int i = 0; i < sv; ++i) {
    if (map[(size_t)i] < 0) continue;
    PartVertexFields(v[nv + map[(size_t)i]], SV[i], true);
  }
  if (normals) PlainNormalsBegin(v, nv + n);
  CopyLinked(faces, o.Faces, nf, 0, v, normals);
  enum { BLOCK = 256 };
  CFace* part = faces + nf;
  memset(static_cast<void*>(part), 0, sizeof(CFace) * (size_t)of);
  for (int b = 0; b < of; b += BLOCK) {
    const int m = of - b < BLOCK ? of - b : BLOCK;
    for (int k = b; k < b + m; ++k) {
      const CFace& f = src->Faces[list[k]];
      CFace& d = part[k];
      d.v0 = nv + map[(size_t)f.v0];
      d.v1 = nv + map[(size_t)f.v1];
      d.v2 = nv + map[(size_t)f.v2];
      d.v[0] = v + d.v0;
      d.v[1] = v + d.v1;
      d.v[2] = v + d.v2;
      PartFaceFields(d, f, true);
    }
    if (normals) PlainNormalsFaces(part + b, m);
  }
  if (normals) PlainNormalsFinish(v);
  Install(o, v, nv + n, faces, nf + of, KeptPrefix(nv, nv + n), true);
  return true;
}

void AppendOwnFaces(CObject3D* obj, const int* list, int count) { AppendFacesOf(obj, obj, list, count); }

namespace {

// The cell of a grid of 512 cells per axis across the bounding sphere, c cells
// per unit; the key wraps in 32 bits.
int CellKey(const CVector& p, float c) {
  auto cell = [c](float x) {
    float t = x * c + 256.0f;
    // Far points (and NaN) share the outermost cells: the cast stays defined.
    if (!(t > -1e9f)) t = -1e9f;
    if (t > 1e9f) t = 1e9f;
    return (unsigned)(int)t;
  };
  return (int)((cell(p.z) * 512u + cell(p.y)) * 512u + cell(p.x));
}

int CoefKey(const CVertex& v) {
  int k;
  memcpy(&k, &v.coef, sizeof k);
  return k;
}

}  // namespace

void CObject3D::Add(CObject3D* other) {
  if (!Appendable(other) || !HasArrays(*this)) return;
  Append(*this, *other, false);
}

void CObject3D::AddFirst(CObject3D* other) {
  if (!Appendable(other) || !HasArrays(*this)) return;
  Append(*this, *other, true);
}

void CObject3D::AddSelected(CObject3D* other, int tag) {
  if (!other) return;
  if (other == this && KeyCount(this) == 0 && HasArrays(*this)) {
    const std::vector<int> faces = TaggedFaces(*this, tag);
    AppendOwnFaces(this, faces.data(), (int)faces.size());
    Modified = 1;
    return;
  }
  CObject3D* part = other->DuplicateSelected2(tag);
  if (part) {
    Add(part);
    DeleteObject(part);
  }
  Modified = 1;
}

void CObject3D::AddOnSelected(CObject3D* other, int tag) {
  if (!Appendable(other) || !HasArrays(*this)) return;
  const int n = nVertices;
  float q = 0.0f;
  for (int i = 0; i < n; ++i) {
    const CVector& p = Vertices[i].Stok;
    const float d = p.x * p.x + p.y * p.y + p.z * p.z;
    if (d > q) q = d;
  }
  const float c = n > 0 && q > 0.0f ? 256.0f / sqrtf(q) : 16.0f;
  for (int i = 0; i < n; ++i) {
    const int key = CellKey(Vertices[i].Stok, c);
    memcpy(&Vertices[i].coef, &key, sizeof key);
    Vertices[i].tag = 0;
  }
  // Tagged faces with a corner outside the vertex array are dropped with the rest.
  int d = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& t = Faces[i];
    if (t.tag != tag || !FaceCornersValid(*this, t)) continue;
    Vertices[t.v0].tag = Vertices[t.v1].tag = Vertices[t.v2].tag = 1;
    ++d;
  }
  std::vector<int> remap((size_t)n, -1);
  std::vector<int> source;
  for (int i = 0; i < n; ++i)
    if (Vertices[i].tag != 0) {
      remap[i] = (int)source.size();
      source.push_back(i);
    }
  const int e = (int)source.size();
  const int on = other->nVertices, of = other->nFaces;

  CVertex* v = new CVertex[e + on > 0 ? e + on : 1]();
  for (int j = 0; j < e; ++j) v[j] = Vertices[source[j]];
  CopyRecords(v + e, other->Vertices, on);
  if (n > 0) {
    // Dropped vertices by cell; within a cell, the highest index that lies on
    // the appended vertex gives it its colour and light-map coordinates.
    std::vector<std::pair<int, int>> dropped;
    for (int i = 0; i < n; ++i)
      if (Vertices[i].tag == 0) dropped.push_back({CoefKey(Vertices[i]), i});
    std::sort(dropped.begin(), dropped.end());
    for (int j = e; j < e + on; ++j) {
      CVertex& w = v[j];
      const int key = CellKey(w.Stok, c);
      const CVertex* from = nullptr;
      for (auto it = std::lower_bound(dropped.begin(), dropped.end(), std::make_pair(key, -1));
           it != dropped.end() && it->first == key; ++it) {
        const CVector& u = Vertices[it->second].Stok;
        const float dx = u.x - w.Stok.x, dy = u.y - w.Stok.y, dz = u.z - w.Stok.z;
        if ((dx * dx + dy * dy) + dz * dz < SMALLF) from = &Vertices[it->second];
      }
      if (from) {
        w.Diffuse = from->Diffuse;
        w.Map2 = from->Map2;
      }
    }
  }

  CFace* faces = new CFace[d + of > 0 ? d + of : 1]();
  int k = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& t = Faces[i];
    if (t.tag != tag || !FaceCornersValid(*this, t)) continue;
    CFace& r = faces[k++];
    r = t;
    r.v0 = remap[t.v0];
    r.v1 = remap[t.v1];
    r.v2 = remap[t.v2];
  }
  CopyShifted(faces + d, other->Faces, of, e);
  source.resize((size_t)(e + on), -1);
  Install(*this, v, e + on, faces, d + of, source);
}

void CObject3D::AddTri(int a, int b, int c) {
  if (!HasArrays(*this)) return;
  const int n = nVertices;
  if (a < 0 || a >= n || b < 0 || b >= n || c < 0 || c >= n) return;
  CFace* faces = new CFace[nFaces + 1]();
  CopyRecords(faces, Faces, nFaces);
  faces[nFaces].Init(a, b, c);
  ReplaceArrays(this, Vertices, nVertices, faces, nFaces + 1);
  SetFaces();
  CalculateNormals(-1);
  Modified = 1;
}

void CObject3D::AddTriV(CVector& a, CVector& b, CVector& c) {
  if (!HasArrays(*this)) return;
  const int n = nVertices, f = nFaces;
  CVertex* v = new CVertex[n + 3]();
  CopyRecords(v, Vertices, n);
  v[n].Stok = a;
  v[n + 1].Stok = b;
  v[n + 2].Stok = c;
  CFace* faces = new CFace[f + 1]();
  CopyRecords(faces, Faces, f);
  faces[f].Init(n, n + 1, n + 2);
  Install(*this, v, n + 3, faces, f + 1, KeptPrefix(n, n + 3));
}
