// Bounds of a mesh object in its own coordinates: the vertex box, centring edits
// that carry the key frames along, edge and radius measures, and the searches for
// the face across an edge by vertex position or within a range of faces.
#include "mesh/object/object3d.h"

#include <math.h>  // Required for: sqrtf(), fabsf()

namespace {

const float kBoxStart = 10000000.0f;
const float kHeightStart = 1000000.0f;

struct VertexBox {
  CVector min, max;
};

// The box of the vertex positions, inverted (minimum 10,000,000, maximum
// -10,000,000) for an object without vertices.
VertexBox BoxOf(const CObject3D* obj) {
  VertexBox b;
  b.min.Init(kBoxStart, kBoxStart, kBoxStart);
  b.max.Init(-kBoxStart, -kBoxStart, -kBoxStart);
  for (int i = 0; i < obj->nVertices; ++i) {
    const CVector& p = obj->Vertices[i].Stok;
    if (p.x < b.min.x) b.min.x = p.x;
    if (p.x > b.max.x) b.max.x = p.x;
    if (p.y < b.min.y) b.min.y = p.y;
    if (p.y > b.max.y) b.max.y = p.y;
    if (p.z < b.min.z) b.min.z = p.z;
    if (p.z > b.max.z) b.max.z = p.z;
  }
  return b;
}

bool AnyNan(const CVector& v) { return is_nan(v.x) || is_nan(v.y) || is_nan(v.z); }

// Moves every vertex and every key-frame record by -d.
void ShiftGeometry(CObject3D* obj, const CVector& d) {
  for (int i = 0; i < obj->nVertices; ++i) obj->Vertices[i].Stok -= d;
  if (obj->nVertices <= 0) return;
  const int keys = obj->nKeys < MAX_KEYS ? obj->nKeys : MAX_KEYS;
  for (int k = 0; k < keys; ++k) {
    CShortVertex* key = obj->Keys[k];
    if (!key) continue;
    for (int i = 0; i < obj->nVertices; ++i) key[i].Stok -= d;
  }
}

// The three corner positions of face f; false when f or one of its vertex
// indices lies outside the arrays (such a face is left out of every measure
// and never matches a search).
bool Corners(const CObject3D* obj, int f, const CVector* c[3]) {
  if (f < 0 || f >= obj->nFaces) return false;
  const CFace& face = obj->Faces[f];
  const int idx[3] = {face.v0, face.v1, face.v2};
  for (int j = 0; j < 3; ++j) {
    if (idx[j] < 0 || idx[j] >= obj->nVertices) return false;
    c[j] = &obj->Vertices[idx[j]].Stok;
  }
  return true;
}

float Distance2(const CVector& a, const CVector& b) { return (a - b).Norme2(); }

// Two consecutive corners of a face lie on q then p (Euclidean distances below SMALLF2).
bool ClosePairMatch(const CVector* c[3], const CVector& p, const CVector& q) {
  CVector pp = p, qq = q;
  for (int j = 0; j < 3; ++j) {
    CVector a = *c[j], b = *c[(j + 1) % 3];
    if (ABClose(a, qq) && ABClose(b, pp)) return true;
  }
  return false;
}

// The face across edge e (0: corners 0-1, 1: 1-2, 2: 2-0) of face c, over all faces.
int FaceCloseEdge(const CObject3D* obj, int c, int e) {
  if (obj->nFaces <= 0) return -1;
  const CVector* mine[3];
  if (!Corners(obj, c, mine)) return -1;
  const CVector p = *mine[e];
  const CVector q = *mine[(e + 1) % 3];
  for (int i = 0; i < obj->nFaces; ++i) {
    if (i == c) continue;
    const CVector* other[3];
    if (!Corners(obj, i, other)) continue;
    if (ClosePairMatch(other, p, q)) return i;
  }
  return -1;
}

// Face i holds edge (v, w) reversed, by indices or by positions within a squared SMALLF.
bool RangeMatch(const CObject3D* obj, int i, int v, int w, const CVector& p, const CVector& q) {
  const CVector* c[3];
  if (!Corners(obj, i, c)) return false;
  const CFace& f = obj->Faces[i];
  const int idx[3] = {f.v0, f.v1, f.v2};
  for (int j = 0; j < 3; ++j)
    if (idx[j] == w && idx[(j + 1) % 3] == v) return true;
  for (int j = 0; j < 3; ++j)
    if (Distance2(*c[j], q) < SMALLF && Distance2(*c[(j + 1) % 3], p) < SMALLF) return true;
  return false;
}

// The face across edge e of face c among faces d .. n - 1: backwards from c - 1
// down to d first, then forwards from c + 1.
int FaceRangeEdge(const CObject3D* obj, int c, int e, int d, int n) {
  const CVector* mine[3];
  if (!Corners(obj, c, mine)) return -1;
  const CFace& fc = obj->Faces[c];
  const int idx[3] = {fc.v0, fc.v1, fc.v2};
  const int v = idx[e], w = idx[(e + 1) % 3];
  const CVector p = *mine[e];
  const CVector q = *mine[(e + 1) % 3];
  if (d < 0) d = 0;
  if (n > obj->nFaces) n = obj->nFaces;
  for (int i = c - 1; i >= d; --i)
    if (RangeMatch(obj, i, v, w, p, q)) return i;
  for (int i = c + 1; i < n; ++i)
    if (RangeMatch(obj, i, v, w, p, q)) return i;
  return -1;
}

}  // namespace

bool ABClose(CVector& a, CVector& b) { return sqrtf(Distance2(a, b)) < SMALLF2; }

CVector CObject3D::BoundingCenter() {
  const VertexBox b = BoxOf(this);
  return CVector{(b.max.x + b.min.x) * 0.5f, (b.max.y + b.min.y) * 0.5f, (b.max.z + b.min.z) * 0.5f};
}

float CObject3D::Bounding(int axis) {
  const VertexBox b = BoxOf(this);
  switch (axis) {
    case 0: return b.max.x - b.min.x;
    case 1: return b.max.y - b.min.y;
    case 2: return b.max.z - b.min.z;
    default: return -1.0f;
  }
}

CVector CObject3D::BoundingCentered() {
  Modified = 1;
  const CVector c = BoundingCenter();
  if (AnyNan(c)) return CVector{0.0f, 0.0f, 0.0f};
  ShiftGeometry(this, c);
  return c;
}

void CObject3D::BoundingCenteredCoo() {
  Modified = 1;
  const CVector c = BoundingCenter();
  // A centre that is not a number is neither stored nor applied.
  if (AnyNan(c)) return;
  Coo = c;
  ShiftGeometry(this, c);
}

CVector CObject3D::CenterCalc() { return Center(); }

CVector CObject3D::Centered() {
  Modified = 1;
  if (nVertices <= 0) return CVector{0.0f, 0.0f, 0.0f};
  const CVector m = CenterCalc();
  if (AnyNan(m)) return CVector{0.0f, 0.0f, 0.0f};
  ShiftGeometry(this, m);
  return m;
}

float CObject3D::Yup() {
  float y = kHeightStart;
  for (int i = 0; i < nVertices; ++i)
    if (Vertices[i].Stok.y < y) y = Vertices[i].Stok.y;
  return y;
}

float CObject3D::Ydown() {
  float y = -kHeightStart;
  for (int i = 0; i < nVertices; ++i)
    if (Vertices[i].Stok.y > y) y = Vertices[i].Stok.y;
  return y;
}

CVector CObject3D::CenteredVertical(bool floor) {
  Modified = 1;
  if (nVertices <= 0) return CVector{0.0f, 0.0f, 0.0f};
  const CVector m = CenterCalc();
  const CVector d{m.x, floor ? Yup() : Ydown(), m.z};
  if (AnyNan(d)) return CVector{0.0f, 0.0f, 0.0f};
  ShiftGeometry(this, d);
  return d;
}

float CObject3D::CalculateAverageFaceLength() {
  float sum = 0.0f;
  int faces = 0;
  for (int i = 0; i < nFaces; ++i) {
    const CVector* c[3];
    if (!Corners(this, i, c)) continue;
    sum += (*c[1] - *c[0]).Norme();
    sum += (*c[2] - *c[1]).Norme();
    sum += (*c[0] - *c[2]).Norme();
    ++faces;
  }
  if (faces == 0) return 0.0f;
  return sum / (3.0f * (float)faces);
}

float CObject3D::CalculateShortestFaceLength() {
  // Starting from a squared 10,000,000 caps the answer at 3162.2776.
  float best = 10000000.0f;
  for (int i = 0; i < nFaces; ++i) {
    const CVector* c[3];
    if (!Corners(this, i, c)) continue;
    for (int j = 0; j < 3; ++j) {
      const float l = Distance2(*c[(j + 1) % 3], *c[j]);
      if (l < best) best = l;
    }
  }
  return sqrtf(best);
}

float CObject3D::CalculateLargestFaceLength() {
  float best = 0.0f;
  for (int i = 0; i < nFaces; ++i) {
    const CVector* c[3];
    if (!Corners(this, i, c)) continue;
    for (int j = 0; j < 3; ++j) {
      const float l = Distance2(*c[(j + 1) % 3], *c[j]);
      if (l > best) best = l;
    }
  }
  return sqrtf(best);
}

float CObject3D::CalculatePlanarRadius() {
  float best = 0.0f;
  for (int i = 0; i < nVertices; ++i) {
    const CVector& p = Vertices[i].Stok;
    const float l = p.x * p.x + p.z * p.z;
    if (l > best) best = l;
  }
  return sqrtf(best);
}

float CObject3D::CalculateOptimalRadius() {
  const VertexBox b = BoxOf(this);
  Mini = b.min;
  Maxi = b.max;
  BoxCenter = (Mini + Maxi) * 0.5f;
  // Without vertices the box is inverted and has no size.
  if (nVertices <= 0) return 0.0f;
  return (Maxi - BoxCenter).Norme();
}

float CObject3D::CalculateVolum() {
  const VertexBox b = BoxOf(this);
  return (b.max.z - b.min.z) * ((b.max.x - b.min.x) * (b.max.y - b.min.y));
}

float CObject3D::CalculateMinimalRadius() {
  float best = 16777216.0f;
  for (int i = 0; i < nFaces; ++i) {
    const CVector* c[3];
    if (!Corners(this, i, c)) continue;
    const CVector& n = Faces[i].Norm;
    const float d = fabsf(n.x * c[0]->x + n.y * c[0]->y + n.z * c[0]->z);
    if (d < best) best = d;
  }
  return best;
}

int CObject3D::FaceClose_01(int face) { return FaceCloseEdge(this, face, 0); }
int CObject3D::FaceClose_12(int face) { return FaceCloseEdge(this, face, 1); }
int CObject3D::FaceClose_20(int face) { return FaceCloseEdge(this, face, 2); }

int CObject3D::Face_01QZ(int face, int first, int end) { return FaceRangeEdge(this, face, 0, first, end); }
int CObject3D::Face_12QZ(int face, int first, int end) { return FaceRangeEdge(this, face, 1, first, end); }
int CObject3D::Face_20QZ(int face, int first, int end) { return FaceRangeEdge(this, face, 2, first, end); }
