// The shared part of the light projections: light and face tests, the cutting
// scratch, face mapping at a projected point, bounded buffer writing, ranges and
// the draw rule.
#include "render/lightproj.h"

#include <limits.h>  // Required for: INT_MAX

#include <new>  // Required for: std::nothrow

#include "mesh/booleans/orthobsp.h"
#include "mesh/object/object3d.h"
#include "render/placement.h"

namespace lightproj {

namespace {
const float kThird = 0.33333334f;
const unsigned char kStateProjections = 69;

CVector Unit(CVector v) {
  v.Normalise();
  return v;
}
}  // namespace

bool LightPosition(const C3DAPIBASE* api, int light, CVector* L) {
  if (!api || light < 0 || light >= RENDER_LIGHTS) return false;
  const float* p = api->lights[light].pos;
  L->Init(p[0], p[1], p[2]);
  return true;
}

bool FaceValid(const CObject3D* obj, int face) {
  if (!obj || !obj->Faces || !obj->Vertices || face < 0 || face >= obj->nFaces) return false;
  const CFace& f = obj->Faces[face];
  const int n = obj->nVertices;
  return f.v0 >= 0 && f.v0 < n && f.v1 >= 0 && f.v1 < n && f.v2 >= 0 && f.v2 < n;
}

CVector FaceCentre(const CObject3D* obj, const CFace& f) {
  const CVertex* v = obj->Vertices;
  return (v[f.v0].Calc + v[f.v1].Calc + v[f.v2].Calc) * kThird;
}

void FacingTags(CObject3D* obj, const CVector& L) {
  for (int i = 0; i < obj->nFaces; ++i) {
    CFace& f = obj->Faces[i];
    if (!FaceValid(obj, i)) {
      f.tag = 0;
      continue;
    }
    f.tag = (FaceCentre(obj, f) - L).dot(f.NormCalc) >= 0 ? 1 : 0;
  }
}

bool FaceSelected(const CObject3D* receiver, int face, const CObject3D* source, const CVector& L, float threshold) {
  if (!FaceValid(receiver, face)) return false;
  const CFace& f = receiver->Faces[face];
  const CVector n = f.NormCalc;
  if (!((FaceCentre(receiver, f) - L).dot(n) < 0)) return false;
  const CVector A = receiver->Vertices[f.v0].Calc;
  for (int i = 0; i < source->nVertices; ++i)
    if (PlaneRatio(n, A, L, source->Vertices[i].Calc) > threshold) return true;
  return false;
}

void FillRadius(CObject3D* obj) {
  if (obj->Radius < 0) obj->Radius = obj->CalculateRadius();
}

void Frustum(const CVector& C, float r, const CVector& L, float nearK, float spreadK, float far, CVector out[5]) {
  const CVector dir = Unit(L - C);
  CVector a0, a1;
  a0.Base(dir, 0);
  a1.Base(dir, 1);
  const float s = spreadK * r;
  out[0] = C + dir * (nearK * r);
  out[1] = C + Unit(C + (a0 + a1) * s - L) * far;
  out[2] = C + Unit(C + (a0 - a1) * s - L) * far;
  out[3] = C + Unit(C - (a0 + a1) * s - L) * far;
  out[4] = C + Unit(C + (a1 - a0) * s - L) * far;
}

// ---- Scratch ----------------------------------------------------------------

Scratch::~Scratch() {
  vol.Free();
  vol.FreeWorking();
}

bool Scratch::Start(int copyCount, int pieceCount) {
  // Twice the source with a small floor: the cutters grow the arrays when the
  // pieces made by cutting need more.
  const int v = copyCount < kScratchFloor ? kScratchFloor : copyCount > 0x3FFFFFFF ? copyCount : 2 * copyCount;
  const int f = pieceCount < kScratchFloor ? kScratchFloor : pieceCount > 0x3FFFFFFF ? pieceCount : 2 * pieceCount;
  // Left as they come: every copy and piece is written whole before it is read.
  vol.FreeWorking();
  vol.Vertices = new (std::nothrow) CShortVertexMap[v];
  vol.Faces = new (std::nothrow) CShortFaceMap[f];
  if (!vol.Vertices || !vol.Faces) {
    vol.FreeWorking();
    return false;
  }
  vol.MaxVertices = v;
  vol.MaxFaces = f;
  index.assign(size_t(vol.MaxVertices), -1);
  return true;
}

void Scratch::CopyVertices(const CObject3D* obj) {
  copies = obj->nVertices < 0 ? 0 : obj->nVertices < vol.MaxVertices ? obj->nVertices : vol.MaxVertices;
  for (int i = 0; i < copies; ++i) {
    const CVertex& s = obj->Vertices[i];
    CShortVertexMap& c = vol.Vertices[i];
    c = CShortVertexMap{};
    c.Stok = s.Stok;
    c.Calc = s.Calc;
    c.Map = s.Map;
  }
  vol.nVertices = copies;
}

void Scratch::Reset() {
  vol.nVertices = copies;
  vol.nFaces = 0;
  vol.GrowFailed = 0;  // pieces a cutter could not split go on whole
  for (int i = 0; i < copies; ++i) vol.Vertices[i].Mark = 0;
}

bool Scratch::AddPiece(int a, int b, int c, int face) {
  if (vol.nFaces >= vol.MaxFaces && !vol.Reserve(0, 1)) return false;
  CShortFaceMap& p = vol.Faces[vol.nFaces++];
  p = CShortFaceMap{};
  p.v0 = a, p.v1 = b, p.v2 = c;
  p.vp0 = &vol.Vertices[a];
  p.vp1 = &vol.Vertices[b];
  p.vp2 = &vol.Vertices[c];
  p.Face = face;
  return true;
}

void Scratch::Follow() {
  if (index.size() < size_t(vol.nVertices)) index.resize(size_t(vol.nVertices), -1);
}

int Scratch::Classify(bool byTree) {
  int inside = 0;
  for (int i = 0; i < vol.nFaces; ++i) {
    CShortFaceMap& p = vol.Faces[i];
    const bool in = byTree ? p.Code == -1 : vol.ShortFaceInside(vol.Root, &p);
    p.Code = in ? 1 : 0;
    if (!in) continue;
    ++inside;
    vol.Vertices[p.v0].Mark = vol.Vertices[p.v1].Mark = vol.Vertices[p.v2].Mark = 1;
  }
  return inside;
}

// ---- Face mapping -------------------------------------------------------------

void FaceFrame::Init(const CObject3D* obj, const CFace& f) {
  const CVertex* v = obj->Vertices;
  A = v[f.v0].Calc, B = v[f.v1].Calc, C = v[f.v2].Calc;
  const CVector n = f.NormCalc;
  E.cross(B - A, n);
  E.Normalise();
  F.cross(C - A, n);
  F.Normalise();
  eb = F.dot(B - A);
  fc = E.dot(C - A);
  uv[0] = v[f.v0].Map, uv[1] = v[f.v1].Map, uv[2] = v[f.v2].Map;
  lm[0] = v[f.v0].Map2, lm[1] = v[f.v1].Map2, lm[2] = v[f.v2].Map2;
}

namespace {
CVector2 At(const FaceFrame& fr, const CVector2 m[3], const CVector& X) {
  const float beta = fr.F.dot(X - fr.A) / fr.eb;
  const float gamma = fr.E.dot(X - fr.A) / fr.fc;
  return m[0] + (m[1] - m[0]) * beta + (m[2] - m[0]) * gamma;
}
}  // namespace

CVector2 FaceFrame::Map(const CVector& X) const { return At(*this, uv, X); }
CVector2 FaceFrame::Map2(const CVector& X) const { return At(*this, lm, X); }

// ---- Emission -----------------------------------------------------------------

void Emission::Begin(const C3DAPIBASE* api, CVertexBuffer* buffer, int vertex, int triangle) {
  vb = buffer;
  startVertex = vertices = vertex < 0 ? 0 : vertex;
  startTriangle = triangles = triangle < 0 ? 0 : triangle;
  full = false;
  grows = api && (buffer == &api->shadowFlat || buffer == &api->shadowMapped);
  vb->LockVertices();
  vb->LockIndices();
}

namespace {

void Overflow(Emission* e) {
  if (!e->full && LOGING) LIB3DLog("light projection: buffer full, geometry skipped");
  e->full = true;
}

// Room for vertex numbers below `vertexEnd` and triangles below `triangleEnd`;
// a growing buffer takes at least twice its room, so that a long emission grows
// it a few times only, and never more than is asked for plus that much again.
bool Room(Emission* e, long long vertexEnd, long long triangleEnd) {
  CVertexBuffer* vb = e->vb;
  const long long indexEnd = 3 * triangleEnd;
  if (vertexEnd <= vb->vertex_capacity && indexEnd <= vb->index_capacity) return true;
  if (!e->grows || vertexEnd > INT_MAX || indexEnd > INT_MAX) return false;
  long long v = vb->vertex_capacity, n = vb->index_capacity;
  if (vertexEnd > v) v = vertexEnd > 2 * v ? vertexEnd : 2 * v;
  if (indexEnd > n) n = indexEnd > 2 * n ? indexEnd : 2 * n;
  if (v > INT_MAX) v = vertexEnd;
  if (n > INT_MAX) n = indexEnd;
  return GrowVertexBuffer(vb, int(v), int(n));
}

}  // namespace

bool Emission::Reserve(int vertexCount, int triangleCount) {
  if (!grows) return true;  // a lent buffer is written as far as it goes
  const long long v = (long long)startVertex + (vertexCount < 0 ? 0 : vertexCount);
  const long long t = (long long)startTriangle + (triangleCount < 0 ? 0 : triangleCount);
  if (Room(this, v, t)) return true;
  Overflow(this);
  return false;
}

int Emission::Vertex() {
  if (vertices >= vb->vertex_capacity && !Room(this, (long long)vertices + 1, triangles)) {
    Overflow(this);
    return -1;
  }
  return vertices++;
}

bool Emission::Triangle(int a, int b, int c) {
  if (a < 0 || b < 0 || c < 0) return false;
  if (3LL * (triangles + 1) > vb->index_capacity && !Room(this, vertices, (long long)triangles + 1)) {
    Overflow(this);
    return false;
  }
  vb->SetIndices(triangles++, a, c, b);
  return true;
}

void Emission::End() {
  vb->vertex_count = vertices;
  vb->index_count = 3 * triangles;
  vb->UnlockVertices();
  vb->UnlockIndices();
}

// ---- Ranges and drawing -------------------------------------------------------

void ClearRanges(CVertexBuffer* vb) {
  vb->groups.Free();
  vb->groups.Current = nullptr;
  vb->groups.CachedIndex = -1;
  vb->groups.CachedElement = nullptr;
  vb->groups_used = 0;
}

void AppendRange(CVertexBuffer* vb, int indexStart, int indexEnd, int vertexMin, int vertexMax, int nT, int nT2,
                 int nL, int nLV, int pass) {
  CIndicesSE r;
  r.IndexStart = indexStart;
  r.IndexEnd = indexEnd;
  r.VertexMin = vertexMin;
  r.VertexMax = vertexMax;
  r.reserved1 = r.reserved2 = -1;
  r.nT = short(nT);
  r.nT2 = short(nT2);
  r.nL = short(nL);
  r.nLV = short(nLV);
  r.ref = short(pass);
  r.id = -1;
  vb->groups.Add(r);
  vb->groups.CachedIndex = -1;
  vb->groups.CachedElement = nullptr;
}

bool DrawingProjections(const C3DAPIBASE* api) { return api->getState(kStateProjections) != 0; }

void Draw(C3DAPIBASE* api, CVertexBuffer* vb, int k) {
  api->SetVertexBuffer(vb);
  if (k >= 0) api->SetParams(11, k);
  api->DrawVertexBuffer();
  if (k >= 0) api->SetParams(11, 0);
}


// ---- Sources and collision meshes ---------------------------------------------

// The casting faces (tag 1; with wantMark, mark 1 too; with wantClear, a zero
// secondary tag byte) as pieces. False when there is none.
bool CastingPieces(Scratch* s, const CObject3D* src, bool wantMark, bool wantClear) {
  for (int i = 0; i < src->nFaces; ++i) {
    const CFace& f = src->Faces[i];
    if (f.tag != 1 || !FaceValid(src, i) || f.v0 >= s->copies || f.v1 >= s->copies || f.v2 >= s->copies) continue;
    if (wantMark && f.tag2 != 1) continue;
    if (wantClear && f.shadow != 0) continue;
    if (!s->AddPiece(f.v0, f.v1, f.v2, i)) break;
  }
  return s->vol.nFaces > 0;
}

// The occluder (its child when it has one) placed by the occluder, world data
// and facing tags; C is the occluder's world position.
CObject3D* PlaceSource(C3DAPIBASE* api, CObject3D* occ, CObject3D* recv, const CVector& L, CVector* C) {
  CObject3D* src = occ->child ? occ->child : occ;
  FillRadius(src);
  FillRadius(recv);
  CMatrix M, R;
  PlaceObject(occ, occ, &M, &R);
  CMatrix id;
  id.Id();
  api->LoadWorldMatrix(id);
  src->Calculate(&M, &R);
  FacingTags(src, L);
  *C = M.getTranslation();
  return src;
}

// Flags the source vertices in front of the plane (tag2) and marks the casting
// faces that have one (face tag2); false when no vertex is in front.
bool FlagInFront(CObject3D* src, const CVector& n, const CVector& A, const CVector& L) {
  bool any = false;
  for (int i = 0; i < src->nVertices; ++i) {
    CVertex& v = src->Vertices[i];
    v.tag2 = PlaneRatio(n, A, L, v.Calc) > 1 - SMALLF ? 1 : 0;
    any |= v.tag2 != 0;
  }
  if (!any) return false;
  for (int i = 0; i < src->nFaces; ++i) {
    CFace& f = src->Faces[i];
    if (f.tag != 1 || !FaceValid(src, i)) continue;
    const CVertex* v = src->Vertices;
    f.tag2 = (v[f.v0].tag2 || v[f.v1].tag2 || v[f.v2].tag2) ? 1 : 0;
  }
  return true;
}

int LeadingFace(const CFaceGROUP* g, const CObject3D* recv) {
  if (!g->Faces || !g->Faces->First) return -1;
  const int f = g->Faces->First->data;
  return FaceValid(recv, f) ? f : -1;
}

}  // namespace lightproj
