// Sub-objects: the part of an object made of the faces of one tag or texture,
// with only the vertices they use; dropping unused vertices; splitting an object
// into its two smoothing groups.

#include <vector>  // Required for: std::vector (index maps)

#include "mesh/builder/builder.h"
#include "mesh/builder/partfields.h"
#include "mesh/object/object3d.h"

namespace {

enum Copy {
  COPY_FULL,     // name, keys, key names, object values, every listed field
  COPY_TEXTURE,  // positions, normals and mapping only; no object-level values
};

// The faces chosen by a selection: by tag, by tag reversed, by texture index.
struct Chooser {
  enum { TAG, NOT_TAG, TEXTURE, NOT_TEXTURE } how;
  int value;

  bool operator()(const CFace& f) const {
    switch (how) {
      case TAG: return f.tag == value;
      case NOT_TAG: return f.tag != value;
      case TEXTURE: return f.nT == value;
      default: return f.nT != value;
    }
  }
};

bool HasArrays(const CObject3D& o) {
  return o.nVertices >= 0 && o.nFaces >= 0 && (o.nVertices == 0 || o.Vertices) && (o.nFaces == 0 || o.Faces);
}

// The new object of the chosen faces and the vertices they use. Faces with a
// corner outside the vertex array are skipped: they cannot be renumbered.
// kept (when given) receives the source index of every result vertex. Null when
// nothing is chosen and nullWhenEmpty. A source with missing arrays or negative
// counts chooses nothing.
CObject3D* Extract(CObject3D& s, Chooser chosen, Copy copy, bool nullWhenEmpty, std::vector<int>* kept) {
  const bool usable = HasArrays(s);
  const int nv = usable ? s.nVertices : 0;
  const int faces = usable ? s.nFaces : 0;
  // Tags already 0 are left unwritten (a pass that only reads is the cheaper).
  for (int i = 0; i < nv; ++i)
    if (s.Vertices[i].tag != 0) s.Vertices[i].tag = 0;
  // The chosen faces, in order: the copy below visits only them.
  std::vector<int> picked;
  for (int i = 0; i < faces; ++i) {
    const CFace& f = s.Faces[i];
    if (!chosen(f) || !FaceCornersValid(s, f)) continue;
    s.Vertices[f.v0].tag = s.Vertices[f.v1].tag = s.Vertices[f.v2].tag = 1;
    picked.push_back(i);
  }
  const int nf = (int)picked.size();
  std::vector<int> map((size_t)nv, -1);
  std::vector<int> source;
  for (int i = 0; i < nv; ++i)
    if (s.Vertices[i].tag == 1) {
      map[i] = (int)source.size();
      source.push_back(i);
    }
  const int n = (int)source.size();
  if (nullWhenEmpty && (n == 0 || nf == 0)) return nullptr;

  CObject3D* r = new CObject3D;
  r->Init(n, nf);
  const bool full = copy == COPY_FULL;
  if (full) naming(r->Name, s.Name);
  for (int j = 0; j < n; ++j) {
    PartVertexFields(r->Vertices[j], s.Vertices[source[j]], full);
  }
  if (full) PartKeys(r, s, source.data());
  int k = 0;
  for (const int i : picked) {
    const CFace& f = s.Faces[i];
    CFace& d = r->Faces[k++];
    d.v0 = map[f.v0];
    d.v1 = map[f.v1];
    d.v2 = map[f.v2];
    PartFaceFields(d, f, full);
  }
  r->SetFaces();
  if (full) CopyObjectValues(r, &s);
  if (kept) kept->swap(source);
  return r;
}

}  // namespace

CObject3D* CObject3D::DuplicateSelected2(int tag) {
  return Extract(*this, {Chooser::TAG, tag}, COPY_FULL, true, nullptr);
}

CObject3D* CObject3D::DuplicateSelectedNot2(int tag) {
  return Extract(*this, {Chooser::NOT_TAG, tag}, COPY_FULL, false, nullptr);
}

CObject3D* CObject3D::DuplicateSelected_nT2(int n) {
  // A negative n is the complement of the texture to leave out.
  const Chooser chosen = n >= 0 ? Chooser{Chooser::TEXTURE, n} : Chooser{Chooser::NOT_TEXTURE, ~n};
  return Extract(*this, chosen, COPY_TEXTURE, false, nullptr);
}

CObject3D CObject3D::DuplicateSelected(int tag) { return TakeOver(DuplicateSelected2(tag)); }

CObject3D CObject3D::DuplicateSelectedNot(int tag) { return TakeOver(DuplicateSelectedNot2(tag)); }

CObject3D CObject3D::DuplicateSelected_nT(int n) { return TakeOver(DuplicateSelected_nT2(n)); }

void CObject3D::Minimal() {
  for (int i = 0; i < nFaces && Faces; ++i) Faces[i].tag = 0;
  std::vector<int> kept;
  CObject3D* r = Extract(*this, {Chooser::TAG, 0}, COPY_FULL, true, &kept);
  if (r) {
    const int oldCount = nVertices;
    ReplaceArrays(this, r->Vertices, r->nVertices, r->Faces, r->nFaces);
    r->Vertices = nullptr;
    r->Faces = nullptr;
    r->nVertices = r->nFaces = 0;
    DeleteObject(r);
    // The kept vertices keep their key records; the dropped ones leave the keys.
    RemapKeys(this, oldCount, kept.data());
  }
  Modified = 1;
}

void CObject3D::SmoothingGroupFaces() {
  if (!HasArrays(*this)) return;
  std::vector<int> kept0, kept1;
  // Each group is taken before the next overwrites the vertex tags.
  CObject3D* g0 = Extract(*this, {Chooser::TAG, 0}, COPY_FULL, true, &kept0);
  CObject3D* g1 = Extract(*this, {Chooser::TAG, 1}, COPY_FULL, true, &kept1);
  CGenerator* g = NewGenerator(2 * nVertices, 2 * nFaces);
  if (!g) {
    DeleteObject(g0);
    DeleteObject(g1);
    return;
  }
  const int status = Status;
  const int oldCount = nVertices;
  ReplaceArrays(this, nullptr, 0, nullptr, 0);
  if (g0) g->Add(g0);
  if (g1) g->Add(g1);

  Init2(g->nVertices, g->nFaces, 0);
  for (int i = 0; i < nVertices; ++i) {
    const CVertex& s = g->Vertices[i];
    CVertex& d = Vertices[i];
    d.Stok = s.Stok;
    d.Map = s.Map;
    d.Map2 = s.Map2;
    d.Diffuse = s.Diffuse;
  }
  const int firstGroup = g0 ? g0->nFaces : 0;
  for (int i = 0; i < nFaces; ++i) {
    const CFace& s = g->Faces[i];
    CFace& d = Faces[i];
    d.Init(s.v0, s.v1, s.v2);
    d.Norm = s.Norm;
    d.nT = s.nT;
    d.nT2 = s.nT2;
    d.ref = s.ref;
    d.nL = s.nL;
    d.nLV = s.nLV;
    d.mp0 = s.mp0;
    d.mp1 = s.mp1;
    d.mp2 = s.mp2;
    d.shadow2 = s.shadow2;
    d.tag = 0;
    d.tag2 = (short)(i < firstGroup ? 0 : 1);
  }
  SetFaces();
  // The generator holds group 0's vertices, then group 1's: the key records
  // follow them there (a vertex of both groups is in both).
  std::vector<int> source(kept0);
  source.insert(source.end(), kept1.begin(), kept1.end());
  source.resize((size_t)nVertices, -1);
  RemapKeys(this, oldCount, source.data());
  CalculateNormals(-1);
  Status = status;
  Modified = 1;
  DeleteObject(g0);
  DeleteObject(g1);
  DeleteGenerator(g);
}
