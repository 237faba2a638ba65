// The mesh builder: creation, the append members and the result objects.
#include "mesh/builder/builder.h"

#include <float.h>  // Required for: FLT_MIN
#include <math.h>   // Required for: sqrtf(), truncf()

#include <algorithm>  // Required for: std::sort(), std::unique()
#include <new>        // Required for: std::nothrow
#include <vector>     // Required for: std::vector (renumbering tables, fill stack)

#include "mesh/object/object3d.h"
#include "mesh/topology/edge_index.h"

namespace {

// Records of an object that can be read: none when the array is missing.
int SourceVertices(const CObject3D* o) { return o->Vertices && o->nVertices > 0 ? o->nVertices : 0; }
int SourceFaces(const CObject3D* o) { return o->Faces && o->nFaces > 0 ? o->nFaces : 0; }

// Free slots of the generator's arrays.
int VertexRoom(const CGenerator& g) {
  return g.Vertices && g.nVertices >= 0 && g.nVertices < g.nVerticesMax ? g.nVerticesMax - g.nVertices : 0;
}
int FaceRoom(const CGenerator& g) {
  return g.Faces && g.nFaces >= 0 && g.nFaces < g.nFacesMax ? g.nFacesMax - g.nFaces : 0;
}

bool CornersBelow(const CFace& f, int n) {
  return f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

int Corner(const CFace& f, int k) { return k == 0 ? f.v0 : (k == 1 ? f.v1 : f.v2); }

// Position, normal, both mappings and colour, the set of the group appends.
void CopyVertexBasic(CVertex& d, const CVertex& s) {
  d.Stok = s.Stok;
  d.Norm = s.Norm;
  d.Map = s.Map;
  d.Map2 = s.Map2;
  d.Diffuse = s.Diffuse;
}

// The same with the marks, the set of the whole-object appends.
void CopyVertexAll(CVertex& d, const CVertex& s) {
  CopyVertexBasic(d, s);
  d.tag = s.tag;
  d.tag2 = s.tag2;
  d.flags = s.flags;
}

void CopyFaceFields(CFace& d, const CFace& s) {
  d.Norm = s.Norm;
  d.tag = s.tag;
  d.nT = s.nT;
  d.nT2 = s.nT2;
  d.ref = s.ref;
  d.nL = s.nL;
  d.nLV = s.nLV;
  d.mp0 = s.mp0;
  d.mp1 = s.mp1;
  d.mp2 = s.mp2;
  d.shadow2 = s.shadow2;
}

// The whole-object appends: the vertices that fit, in order, then every face
// whose three corners were appended (corners offset by the old vertex count,
// reversed when asked) while face slots remain.
template <class CopyVertex, class CopyFace>
void AppendWhole(CGenerator& g, CObject3D* obj, bool reverse, CopyVertex copyVertex, CopyFace copyFace) {
  if (!obj) return;
  const int V = g.nVertices, F = g.nFaces;
  const int vertexRoom = VertexRoom(g), faceRoom = FaceRoom(g);
  const int nv = SourceVertices(obj), nf = SourceFaces(obj);
  const int put = nv < vertexRoom ? nv : vertexRoom;
  for (int i = 0; i < put; ++i) copyVertex(g.Vertices[V + i], obj->Vertices[i]);
  if (put > 0) g.nVertices = V + put;
  int kept = 0;
  for (int k = 0; k < nf && kept < faceRoom; ++k) {
    const CFace& s = obj->Faces[k];
    if (!CornersBelow(s, put)) continue;
    CFace& d = g.Faces[F + kept++];
    d.v0 = s.v0 + V;
    d.v1 = (reverse ? s.v2 : s.v1) + V;
    d.v2 = (reverse ? s.v1 : s.v2) + V;
    copyFace(d, s);
  }
  if (kept > 0) g.nFaces = F + kept;
}

// The faces of AddSelected and AddSelectedCalc, with the vertices they use.
void AppendSelected(CGenerator& g, CObject3D* obj, int t, bool world) {
  if (!obj) return;
  const int nv = SourceVertices(obj), nf = SourceFaces(obj);
  CVertex* ov = obj->Vertices;
  for (int i = 0; i < nv; ++i) ov[i].tag = 0;
  for (int k = 0; k < nf; ++k) {
    const CFace& f = obj->Faces[k];
    if (f.tag != t || !CornersBelow(f, nv)) continue;
    ov[f.v0].tag = ov[f.v1].tag = ov[f.v2].tag = 1;
  }
  const int V = g.nVertices, vertexRoom = VertexRoom(g);
  std::vector<int> number(nv, -1);
  int put = 0;
  for (int i = 0; i < nv && put < vertexRoom; ++i) {
    if (ov[i].tag != 1) continue;
    CVertex& d = g.Vertices[V + put];
    CopyVertexBasic(d, ov[i]);
    if (world) {
      d.Stok = ov[i].Calc;
      d.Norm = ov[i].NormCalc;
    }
    d.tag = ov[i].tag;
    d.tag2 = ov[i].tag2;
    number[i] = put++;
  }
  g.nVertices = V + put;
  const int F = g.nFaces, faceRoom = FaceRoom(g);
  int kept = 0;
  for (int k = 0; k < nf && kept < faceRoom; ++k) {
    const CFace& s = obj->Faces[k];
    if (s.tag != t || !CornersBelow(s, nv)) continue;
    const int a = number[s.v0], b = number[s.v1], c = number[s.v2];
    if (a < 0 || b < 0 || c < 0) continue;
    CFace& d = g.Faces[F + kept++];
    d.v0 = a + V;
    d.v1 = b + V;
    d.v2 = c + V;
    d.Norm = world ? s.NormCalc : s.Norm;
    d.tag = s.tag;
    d.nT = s.nT;
    d.mp0 = s.mp0;
    d.mp1 = s.mp1;
    d.mp2 = s.mp2;
  }
  g.nFaces = F + kept;
}

// The vertices of one face group at a time: the previous group's marks are
// cleared, the group's corners marked (tag 1) and appended in vertex order, each
// object vertex's tag2 taking its new index (-1 when the generator is full).
struct GroupVertices {
  std::vector<int> marked;

  void Clear(CObject3D& o) {
    for (int v : marked) o.Vertices[v].tag = 0;
    marked.clear();
  }
  // True when v was not marked yet.
  bool Mark(CObject3D& o, int v) {
    if (o.Vertices[v].tag != 0) return false;
    o.Vertices[v].tag = 1;
    marked.push_back(v);
    return true;
  }
  // shift is subtracted from the appended texture coordinates.
  void Append(CGenerator& g, CObject3D& o, CVector2 shift) {
    std::sort(marked.begin(), marked.end());
    for (int v : marked) {
      CVertex& s = o.Vertices[v];
      if (VertexRoom(g) == 0) {
        s.tag2 = -1;
        continue;
      }
      CVertex& d = g.Vertices[g.nVertices];
      CopyVertexBasic(d, s);
      d.Map -= shift;
      s.tag2 = g.nVertices++;
    }
  }
};

// A group face's corners through the vertices' tag2; false when one was not appended.
bool GroupCorners(const CObject3D& o, const CFace& f, int c[3]) {
  for (int k = 0; k < 3; ++k) {
    c[k] = o.Vertices[Corner(f, k)].tag2;
    if (c[k] < 0) return false;
  }
  return true;
}

// Appends face f of a group to g: a copy of f when whole, else only the corners,
// renumbered through the vertices' tag2. Null when no slot is left or a corner
// was not appended.
CFace* AppendGroupFace(CGenerator& g, const CObject3D& o, const CFace& f, bool whole) {
  int v[3];
  if (FaceRoom(g) == 0 || !GroupCorners(o, f, v)) return nullptr;
  CFace& d = g.Faces[g.nFaces++];
  if (whole) d = f;
  d.Init(v[0], v[1], v[2]);
  return &d;
}

// The coplanar fill on the face tag, in the order of a fill that enters a face,
// fills from its 0-1 neighbour, then from its 1-2 neighbour, then goes on at its
// 2-0 neighbour: the neighbours are pushed 2-0 first. Faces it tags are added to
// reached when given.
void ObjectCoplanarFill(CObject3D& o, int face, int ref, int value, LazyNeighbours<CObject3D>& neighbours,
                        std::vector<int>* reached) {
  const int nf = SourceFaces(&o);
  if (face < 0 || face >= nf || ref < 0 || ref >= nf || value == 0) return;
  const CVector n = o.Faces[ref].Norm;
  std::vector<int> stack(1, face);
  while (!stack.empty()) {
    const int c = stack.back();
    stack.pop_back();
    CFace& f = o.Faces[c];
    if (f.tag != 0 || !(n.dot(f.Norm) > 1.0f - SMALLF2)) continue;
    f.tag = value;
    if (reached) reached->push_back(c);
    int next[3];
    neighbours.Get(c, next);
    for (int e = 2; e >= 0; --e)
      if (next[e] >= 0) stack.push_back(next[e]);
  }
}

// Faces of src appended as the minimising appends do: corners through at (-1 when
// the vertex is not held), dropped when two corners meet, when the recomputed
// normal is degenerate or when it points against the face's world normal.
template <class At>
void AppendMinimizedFaces(CGenerator& g, CObject3D* src, At at) {
  const int nv = SourceVertices(src), nf = SourceFaces(src);
  const int faceRoom = FaceRoom(g);
  int kept = 0;
  for (int k = 0; k < nf && kept < faceRoom; ++k) {
    const CFace& s = src->Faces[k];
    if (!CornersBelow(s, nv)) continue;
    const int a = at(s.v0), b = at(s.v1), c = at(s.v2);
    if (a < 0 || b < 0 || c < 0 || a == b || b == c || a == c) continue;
    CFace& d = g.Faces[g.nFaces + kept];
    d.v0 = a;
    d.v1 = b;
    d.v2 = c;
    if (!FaceNormal(&d, g.Vertices) || !(d.Norm.dot(s.NormCalc) >= 0)) continue;
    d.Norm = s.NormCalc;
    d.tag = 0;
    d.nT = s.nT;
    d.mp0.Init(0, 0);
    d.mp1.Init(0, 0);
    d.mp2.Init(0, 0);
    ++kept;
  }
  g.nFaces += kept;
}

// World position, world normal and mappings of the minimising appends.
void CopyVertexWorld(CVertex& d, const CVertex& s) {
  d.Stok = s.Calc;
  d.Norm = s.NormCalc;
  d.Map = s.Map;
  d.Map2 = s.Map2;
  d.Diffuse = s.Diffuse;
}

// Length of a vector, 0 when its square is below the smallest normal float.
float Length(const CVector& v) {
  const float d2 = v.Norme2();
  return d2 < FLT_MIN ? 0.0f : sqrtf(d2);
}

}  // namespace

CGenerator* GeneratorRoom(CGenerator** gen, int nVertices, int nFaces) {
  if (*gen && ((*gen)->nVerticesMax < nVertices || (*gen)->nFacesMax < nFaces)) {
    DeleteGenerator(*gen);
    *gen = nullptr;
  }
  if (!*gen) *gen = NewGenerator(nVertices, nFaces);
  if (*gen) (*gen)->nVertices = (*gen)->nFaces = 0;
  return *gen;
}

CGenerator* NewGenerator(int nVerticesMax, int nFacesMax) {
  if (nVerticesMax < 0 || nFacesMax < 0) return nullptr;
  CGenerator* g = new (std::nothrow) CGenerator{};
  if (!g) return nullptr;
  g->Vertices = new (std::nothrow) CVertex[nVerticesMax > 0 ? nVerticesMax : 1]();
  g->Faces = new (std::nothrow) CFace[nFacesMax > 0 ? nFacesMax : 1]();
  if (!g->Vertices || !g->Faces) {
    DeleteGenerator(g);
    return nullptr;
  }
  g->nVerticesMax = nVerticesMax;
  g->nFacesMax = nFacesMax;
  g->SearchStart = -1;
  return g;
}

bool GrowGenerator(CGenerator* g, int nVerticesMax, int nFacesMax) {
  if (!g) return false;
  CVertex* v = nullptr;
  CFace* f = nullptr;
  if (nVerticesMax > g->nVerticesMax && !(v = new (std::nothrow) CVertex[nVerticesMax]())) return false;
  if (nFacesMax > g->nFacesMax && !(f = new (std::nothrow) CFace[nFacesMax]())) {
    delete[] v;
    return false;
  }
  if (v) {
    for (int i = 0, n = HeldVertices(*g); i < n; ++i) v[i] = g->Vertices[i];
    delete[] g->Vertices;
    g->Vertices = v;
    g->nVerticesMax = nVerticesMax;
  }
  if (f) {
    for (int i = 0, n = HeldFaces(*g); i < n; ++i) f[i] = g->Faces[i];
    delete[] g->Faces;
    g->Faces = f;
    g->nFacesMax = nFacesMax;
  }
  return true;
}

void DeleteGenerator(CGenerator* g) {
  if (!g) return;
  delete[] g->Vertices;
  delete[] g->Faces;
  delete g;
}

void CGenerator::Add(CObject3D* obj) { AppendWhole(*this, obj, false, CopyVertexAll, CopyFaceFields); }

void CopyVertexCalc(CVertex& d, const CVertex& s) {
  CopyVertexAll(d, s);
  d.Stok = s.Calc;
  d.Norm = s.NormCalc;
}

void CopyFaceCalc(CFace& d, const CFace& s) {
  CopyFaceFields(d, s);
  d.Norm = s.NormCalc;
  d.tag2 = s.tag2;
}

void CGenerator::AddCalc(CObject3D* obj) { AppendWhole(*this, obj, false, CopyVertexCalc, CopyFaceCalc); }

void CGenerator::AddMatrix(CObject3D* obj, CMatrix M) {
  if (!obj) return;
  const float* m = M.m;
  for (int i = 0, nv = SourceVertices(obj); i < nv; ++i) {
    CVertex& v = obj->Vertices[i];
    const CVector p = v.Stok, n = v.Norm;
    v.Calc.Init(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    v.NormCalc.Init(m[0] * n.x + m[4] * n.y + m[8] * n.z, m[1] * n.x + m[5] * n.y + m[9] * n.z,
                    m[2] * n.x + m[6] * n.y + m[10] * n.z);
  }
  AppendWhole(
      *this, obj, false,
      [](CVertex& d, const CVertex& s) {
        const short flags = d.flags;
        CopyVertexCalc(d, s);
        d.flags = flags;
      },
      CopyFaceCalc);
}

void CGenerator::AddInverse(CObject3D* obj) { AppendWhole(*this, obj, true, CopyVertexBasic, CopyFaceFields); }

void CGenerator::AddSelected(CObject3D* obj, int tag) { AppendSelected(*this, obj, tag, false); }

void CGenerator::AddSelectedCalc(CObject3D* obj, int tag) { AppendSelected(*this, obj, tag, true); }

// Groups are numbered in the short face tag2; a number that would read as 0 is
// passed over, and the faces of earlier groups are told apart by a done mark, so
// that numbers repeating after 65535 groups still give each face one group.
void CGenerator::AddPlanar(CObject3D* obj) {
  if (!obj) return;
  const int nf = SourceFaces(obj), nv = SourceVertices(obj);
  if (nf == 0) return;
  for (int k = 0; k < nf; ++k) obj->Faces[k].tag2 = 0;
  for (int i = 0; i < nv; ++i) obj->Vertices[i].tag = 0;
  std::vector<char> done(nf, 0);
  std::vector<int> members;
  GroupVertices group;
  int g = 0;
  for (int c = 0;; ++c) {
    while (c < nf && done[c]) ++c;
    if (c >= nf) break;
    if ((short)++g == 0) ++g;
    obj->Tag2CoplanarOnlyFaces(c, g);
    obj->Faces[c].tag2 = (short)g;
    members.clear();
    for (int k = c; k < nf; ++k)
      if (!done[k] && obj->Faces[k].tag2 == (short)g) {
        done[k] = 1;
        members.push_back(k);
      }
    group.Clear(*obj);
    for (int k : members) {
      const CFace& f = obj->Faces[k];
      if (!CornersBelow(f, nv)) continue;
      for (int e = 0; e < 3; ++e) group.Mark(*obj, Corner(f, e));
    }
    group.Append(*this, *obj, CVector2{});
    for (int k : members) {
      const CFace& f = obj->Faces[k];
      if (CornersBelow(f, nv)) AppendGroupFace(*this, *obj, f, true);
    }
  }
}

void CGenerator::AddPlanarMod(CObject3D* obj) {
  if (!obj) return;
  const int nf = SourceFaces(obj), nv = SourceVertices(obj);
  if (nf == 0) return;
  for (int k = 0; k < nf; ++k) obj->Faces[k].tag2 = 0;
  for (int i = 0; i < nv; ++i) obj->Vertices[i].tag = 0;
  GroupVertices group;
  for (int k = 0; k < nf; ++k) {
    CFace& f = obj->Faces[k];
    f.tag2 = (short)(k + 1);
    group.Clear(*obj);
    if (!CornersBelow(f, nv)) continue;
    float mu = 10000000.0f, mv = 10000000.0f;
    for (int e = 0; e < 3; ++e) {
      const CVector2 m = obj->Vertices[Corner(f, e)].Map;
      if (m.x < mu) mu = m.x;
      if (m.y < mv) mv = m.y;
      group.Mark(*obj, Corner(f, e));
    }
    group.Append(*this, *obj, CVector2{{truncf(mu) + 1.0f}, {truncf(mv) + 1.0f}});
    AppendGroupFace(*this, *obj, f, true);
  }
}

void CGenerator::AddConvertingFaceMappingToPerVertexMapping(CObject3D* obj) {
  if (!obj) return;
  const int nf = SourceFaces(obj), nv = SourceVertices(obj);
  if (nf == 0) return;
  for (int k = 0; k < nf; ++k) obj->Faces[k].tag = 0;
  obj->SetFaces();
  obj->CalculateNormals(-1);
  for (int i = 0; i < nv; ++i) obj->Vertices[i].tag = 0;
  LazyNeighbours<CObject3D> neighbours(*obj, obj->nFaces);
  neighbours.Build();
  std::vector<int> members;
  GroupVertices group;
  int g = 0;
  for (int c = 0;; ++c) {
    while (c < nf && obj->Faces[c].tag != 0) ++c;
    if (c >= nf) break;
    ++g;
    members.clear();
    ObjectCoplanarFill(*obj, c, c, g, neighbours, &members);
    // A face whose normal does not match itself (zero or not a number) is a group of its own.
    if (obj->Faces[c].tag == 0) {
      obj->Faces[c].tag = g;
      members.push_back(c);
    }
    std::sort(members.begin(), members.end());
    group.Clear(*obj);
    for (int k : members) {
      const CFace& f = obj->Faces[k];
      if (!CornersBelow(f, nv)) continue;
      const CVector2 mp[3] = {f.mp0, f.mp1, f.mp2};
      for (int e = 0; e < 3; ++e)
        if (group.Mark(*obj, Corner(f, e))) obj->Vertices[Corner(f, e)].Map = mp[e];
    }
    group.Append(*this, *obj, CVector2{});
    for (int k : members) {
      const CFace& f = obj->Faces[k];
      CFace* d = CornersBelow(f, nv) ? AppendGroupFace(*this, *obj, f, false) : nullptr;
      if (!d) continue;
      d->Norm = f.Norm;
      d->tag = 0;
      d->nT = f.nT;
      d->mp0.Init(0, 0);
      d->mp1.Init(0, 0);
      d->mp2.Init(0, 0);
    }
  }
}

void CGenerator::AddMinimized(CObject3D* obj) {
  if (!obj) return;
  const int nv = SourceVertices(obj);
  for (int i = 0; i < nv; ++i) {
    CVertex& s = obj->Vertices[i];
    if (VertexRoom(*this) == 0) {
      s.tag2 = -1;
      continue;
    }
    CopyVertexWorld(Vertices[nVertices], s);
    s.tag2 = nVertices++;
  }
  AppendMinimizedFaces(*this, obj, [obj](int v) { return obj->Vertices[v].tag2; });
}

void CGenerator::AddMinimizedVerticesIndexing(CObject3D* obj, float tol) {
  if (!obj) return;
  // The weld below runs without key frames: the object loses them (released, not
  // just forgotten).
  for (int k = 0, nk = KeyCount(obj); k < nk; ++k) {
    delete[] obj->Keys[k];
    obj->Keys[k] = nullptr;
  }
  obj->nKeys = 0;
  CObject3D* w = obj->ConvertLinearSimple(tol / SMALLF);
  if (!w) return;
  w->Calculate();
  const int V = HeldVertices(*this);
  const int nw = SourceVertices(w);
  // The held vertex of highest index closer than tol, else -1.
  std::vector<int> match(nw, -1);
  for (int i = 0; i < nw; ++i) {
    const CVector p = w->Vertices[i].Calc;
    for (int j = V - 1; j >= 0; --j)
      if (Length(Vertices[j].Stok - p) < tol) {
        match[i] = j;
        break;
      }
  }
  for (int i = 0; i < nw; ++i) {
    CVertex& s = w->Vertices[i];
    if (match[i] >= 0) continue;
    if (VertexRoom(*this) == 0) {
      s.tag2 = -1;
      continue;
    }
    CopyVertexWorld(Vertices[nVertices], s);
    s.tag2 = nVertices++;
  }
  AppendMinimizedFaces(*this, w, [w, &match](int v) { return match[v] >= 0 ? match[v] : w->Vertices[v].tag2; });
  DeleteObject(w);
}

void CGenerator::AddTri(CVector& p0, CVector& p1, CVector& p2) {
  if (VertexRoom(*this) < 3 || FaceRoom(*this) < 1) return;
  const int V = nVertices;
  Vertices[V].Stok = p0;
  Vertices[V + 1].Stok = p1;
  Vertices[V + 2].Stok = p2;
  Faces[nFaces].Init(V, V + 1, V + 2);
  nVertices += 3;
  nFaces += 1;
}

void CGenerator::AddTriNorm(CVector& p0, CVector& n0, CVector& p1, CVector& n1, CVector& p2, CVector& n2) {
  if (VertexRoom(*this) < 3 || FaceRoom(*this) < 1) return;
  const int V = nVertices;
  AddTri(p0, p1, p2);
  Vertices[V].Norm = n0;
  Vertices[V + 1].Norm = n1;
  Vertices[V + 2].Norm = n2;
}

// As with AddPlanar, a group number that would read as 0 in the short tag2 is passed
// over, and a start face the fill left unmarked (its normal does not match itself)
// is marked alone, so that every round marks at least one face.
void CGenerator::AddWithOptimization(CObject3D* obj) {
  if (!obj) return;
  const int nf = SourceFaces(obj);
  for (int k = 0; k < nf; ++k) obj->Faces[k].tag2 = 0;
  int d = 0;
  for (int c = 0;; ++c) {
    while (c < nf && obj->Faces[c].tag2 != 0) ++c;
    if (c >= nf) break;
    if ((short)++d == 0) ++d;
    obj->TagCoplanarFaces2(c, c, d);
    if (obj->Faces[c].tag2 == 0) obj->Faces[c].tag2 = (short)d;
  }
}

void CGenerator::TagObjetCoplanarFaces(CObject3D* obj, int face, int ref, int value) {
  if (!obj) return;
  LazyNeighbours<CObject3D> neighbours(*obj, obj->nFaces);
  ObjectCoplanarFill(*obj, face, ref, value, neighbours, nullptr);
}

void CGenerator::SetFaces() {
  const int nv = HeldVertices(*this), nf = HeldFaces(*this);
  for (int i = 0; i < nf; ++i) {
    CFace& f = Faces[i];
    for (int k = 0; k < 3; ++k) {
      const int v = Corner(f, k);
      f.v[k] = v >= 0 && v < nv ? Vertices + v : nullptr;
    }
  }
}

CObject3D* CGenerator::pResObjet() {
  const int nv = HeldVertices(*this), nf = HeldFaces(*this);
  CObject3D* r = new CObject3D;
  r->Init(nv, nf);
  for (int i = 0; i < nv; ++i) CopyVertexAll(r->Vertices[i], Vertices[i]);
  for (int k = 0; k < nf; ++k) {
    const CFace& s = Faces[k];
    CFace& d = r->Faces[k];
    d.v0 = s.v0;
    d.v1 = s.v1;
    d.v2 = s.v2;
    CopyFaceFields(d, s);
    d.tag2 = s.tag2;
  }
  r->Coo.Init(0, 0, 0);
  r->Rot.Init(0, 0, 0);
  r->SetFaces();
  return r;
}

CObject3D* CGenerator::pResObjetMap2() { return pResObjet(); }

CObject3D CGenerator::ResObjet() {
  const int nv = HeldVertices(*this), nf = HeldFaces(*this);
  CObject3D r;
  r.Init(nv, nf);
  for (int i = 0; i < nv; ++i) CopyVertexBasic(r.Vertices[i], Vertices[i]);
  for (int k = 0; k < nf; ++k) {
    const CFace& s = Faces[k];
    CFace& d = r.Faces[k];
    d.v0 = s.v0;
    d.v1 = s.v1;
    d.v2 = s.v2;
    d.Norm = s.Norm;
    d.tag = s.tag;
    d.nT = s.nT;
    d.mp0 = s.mp0;
    d.mp1 = s.mp1;
    d.mp2 = s.mp2;
  }
  r.SetFaces();
  return r;
}

int FaceNormal(CFace* face, CVertex* vertices) {
  if (!face || !vertices) return 0;
  const CVector P[3] = {vertices[face->v0].Stok, vertices[face->v1].Stok, vertices[face->v2].Stok};
  static const int kPrev[3] = {2, 0, 1}, kNext[3] = {1, 2, 0};
  for (int k = 0; k < 3; ++k) {
    const CVector a = P[kPrev[k]] - P[k], b = P[kNext[k]] - P[k];
    CVector n;
    n.cross(a, b);
    const float n2 = n.Norme2();
    if (n2 < FLT_MIN)
      n.Init(0, 0, 0);
    else
      n *= 1.0f / sqrtf(n2);
    if (Length(n) >= 0.001f && Length(a) >= 0.001f && Length(b) >= 0.001f) {
      face->Norm = n;
      return 1;
    }
  }
  return 0;
}
