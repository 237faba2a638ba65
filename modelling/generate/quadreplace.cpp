// Quad replacement: each selected two-face piece gives way to a copy of a
// source mesh fitted to its four corners, or set on its centre.
#include "modelling/generate/quadreplace.h"

#include <limits.h>  // Required for: INT_MAX
#include <math.h>    // Required for: sqrtf()
#include <stddef.h>  // Required for: size_t

#include <vector>

#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: TagCloseToClose()
#include "modelling/weld/cleanfaces.h"  // Required for: KeepTaggedFaces()

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// The corner after a -> b in the face's winding, or -1.
int ThirdCorner(const CFace& f, int b, int a) {
  const int c[3] = {f.v0, f.v1, f.v2};
  for (int i = 0; i < 3; ++i)
    if (c[i] == a && c[(i + 1) % 3] == b) return c[(i + 2) % 3];
  return -1;
}

// The third corner's vertex when the face and its corners are in the object.
const CVertex* Completion(CObject3D* obj, int face, int b, int a) {
  if (!obj || !obj->Faces || face < 0 || face >= obj->nFaces) return nullptr;
  const CFace& f = obj->Faces[face];
  if (!FaceCornersValid(*obj, f)) return nullptr;
  const int v = ThirdCorner(f, b, a);
  return v >= 0 ? &obj->Vertices[v] : nullptr;
}

// The fitted corners of the quad of faces f1 and f2 (corners inside the
// object); see QuadFromSelectedTag.
bool Quad(CObject3D* obj, int f1, int f2, CVector* A, CVector* B, CVector* C, CVector* D, CVector2* offset) {
  const CFace& a = obj->Faces[f1];
  int edge = -1;
  if (a.f01 == f2)
    edge = 0;
  else if (a.f12 == f2)
    edge = 1;
  else if (a.f20 == f2)
    edge = 2;
  if (edge < 0) return false;
  const int c[3] = {a.v0, a.v1, a.v2};
  const int from = c[edge], to = c[(edge + 1) % 3];
  // The second face runs the edge back (to -> from) in a consistent pair.
  const CVector X = FaceCompletion(obj, f2, from, to);
  const CVector2 XM = FaceCompletionMap(obj, f2, from, to);
  const CVertex* V = obj->Vertices;
  CVector K[4];
  CVector2 T[4];
  for (int i = 0, k = 0; i < 3; ++i) {
    K[k] = V[c[i]].Stok, T[k++] = V[c[i]].Map;
    if (i == edge) K[k] = X, T[k++] = XM;
  }
  float cv[4];
  float su = 0, sv = 0;
  for (int i = 0; i < 4; ++i) su += T[i].u, sv += T[i].v, cv[i] = T[i].v;
  offset->Init(0, 0);
  if (su * 0.25f > 1.0f) offset->u = 1;
  if (sv * 0.25f > 1.0f) {
    offset->v = 1;
    for (float& x : cv) x -= 1.0f;
  }
  for (int s = 0; s < 4; ++s) {
    const int i0 = s, i1 = (s + 1) % 4, i2 = (s + 2) % 4, i3 = (s + 3) % 4;
    if (cv[i0] < 0.5f && cv[i1] < 0.5f && cv[i2] > 0.5f && cv[i3] > 0.5f) {
      *A = K[i0], *B = K[i1], *C = K[i2], *D = K[i3];
      return true;
    }
  }
  return false;
}

// The working copy of the source: every vertex keeps its position in Stok0
// and its mapping in Map2 for the whole run.
CObject3D* WorkingCopy(CObject3D* source) {
  CObject3D* M = source->Duplicate2();
  for (int i = 0; i < M->nFaces; ++i) M->Faces[i].tag2 = 0, M->Faces[i].tag = 0;
  for (int i = 0; i < M->nVertices; ++i) {
    CVertex& v = M->Vertices[i];
    v.Stok0 = v.Stok;
    v.Map2 = v.Map;
  }
  return M;
}

// Unscaled: the source's own origin at the quad's centre, at its highest corner.
void PlaceUnscaled(CObject3D* M, const CVector q[4]) {
  const CVector c = (q[0] + q[1] + q[2] + q[3]) * 0.25f;
  float top = c.y;
  for (int i = 0; i < 4; ++i)
    if (q[i].y > top) top = q[i].y;
  const CVector at{c.x, top, c.z};
  for (int i = 0; i < M->nVertices; ++i) M->Vertices[i].Stok = M->Vertices[i].Stok0 + at;
}

// Fitted over the quad A, B, C, D; false for a quad without a normal.
bool PlaceFitted(CObject3D* M, const CVector& A, const CVector& B, const CVector& C, const CVector& D,
                 const CVector2& offset, const CVector& mn, const CVector& s, int scaleDepth) {
  CVector N;
  N.cross(C - D, B - D);
  const float length = N.Norme();
  if (!(length > 0.0f) || !isfinite(length)) return false;
  N = N * (1.0f / length);
  float k = 1.0f;
  if (scaleDepth) {
    const float a = (C - D).Norme2(), b = (B - D).Norme2();
    const float q = (a > b ? a : b) / s.Norme2();
    k = q < 1.1754944e-38f ? 0.0f : sqrtf(q);
  }
  for (int i = 0; i < M->nVertices; ++i) {
    CVertex& v = M->Vertices[i];
    const CVector p = v.Stok0;
    const float tx = (p.x - mn.x) / s.x, tz = (p.z - mn.z) / s.z;
    const CVector P = D + (A - D) * tz, Q = C + (B - C) * tz;
    v.Stok = P + (Q - P) * tx + N * (p.y * k);
    v.Map = v.Map2 + offset;
  }
  return true;
}

}  // namespace

CVector FaceCompletion(CObject3D* obj, int face, int b, int a) {
  const CVertex* v = Completion(obj, face, b, a);
  return v ? v->Stok : CVector{0, 0, 0};
}

CVector2 FaceCompletionMap(CObject3D* obj, int face, int b, int a) {
  const CVertex* v = Completion(obj, face, b, a);
  return v ? v->Map : CVector2{{0}, {0}};
}

bool QuadFromSelectedTag(CObject3D* obj, int tag, CVector* A, CVector* B, CVector* C, CVector* D, CVector2* offset) {
  if (!Usable(obj) || !A || !B || !C || !D || !offset) return false;
  int f1 = -1, f2 = -1;
  for (int i = 0; i < obj->nFaces && f2 < 0; ++i) {
    if (obj->Faces[i].tag != tag) continue;
    if (f1 < 0)
      f1 = i;
    else
      f2 = i;
  }
  if (f2 < 0) return false;
  return Quad(obj, f1, f2, A, B, C, D, offset);
}

bool ReplaceQuadsByMeshOriented(CObject3D* obj, CObject3D* source, int scaleDepth, int orient, int shift) {
  if (!Usable(obj) || !Usable(source) || obj == source) return false;
  CVector mn, mx;
  Box(source, mn, mx);
  const CVector s = mx - mn;
  // The fit divides by the source's width and depth.
  if (!shift && !(s.x > 0.0f && s.z > 0.0f && isfinite(s.x) && isfinite(s.z))) return false;

  const int nf = obj->nFaces;
  CFace* F = obj->Faces;
  bool selected = false;
  for (int i = 0; i < nf && !selected; ++i) selected = F[i].tag2 != 0;
  if (!selected) return true;

  // The corners are read in the turned winding.
  if (orient >= 1) obj->InverseOrientation();
  // Pieces through shared vertex indices, from the selected faces.
  obj->SetF012();
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  int g = 1;
  for (int i = 0; i < nf; ++i) {
    if (F[i].tag2 == 0 || F[i].tag != 0) continue;
    TagCloseToClose(obj, i, g);
    ++g;
  }
  // The first two faces of every piece in face order, and its face count.
  std::vector<int> first((size_t)g, -1), second((size_t)g, -1), count((size_t)g, 0);
  for (int i = 0; i < nf; ++i) {
    const int t = F[i].tag;
    if (t <= 0 || t >= g) continue;
    if (count[(size_t)t]++ == 0)
      first[(size_t)t] = i;
    else if (count[(size_t)t] == 2)
      second[(size_t)t] = i;
  }
  long long quads = 0;
  for (int i = 1; i < g; ++i) quads += count[(size_t)i] == 2;
  const long long nv = quads * source->nVertices, nfc = quads * source->nFaces;
  CGenerator* gen = nullptr;
  if (nv <= INT_MAX && nfc <= INT_MAX && (long long)obj->nVertices + nv <= INT_MAX && (long long)nf + nfc <= INT_MAX)
    gen = NewGenerator(nv > 0 ? (int)nv : 1, nfc > 0 ? (int)nfc : 1);
  if (!gen) {
    for (int i = 0; i < nf; ++i) F[i].tag = 0;
    if (orient >= 1) obj->InverseOrientation();
    return false;
  }

  CObject3D* M = WorkingCopy(source);
  // Pieces that stay: their faces go back to tag 0.
  std::vector<unsigned char> keep((size_t)g, 0);
  for (int i = 1; i < g; ++i) {
    if (count[(size_t)i] != 2) {
      keep[(size_t)i] = 1;
      continue;
    }
    CVector q[4];
    CVector2 offset;
    bool placed = Quad(obj, first[(size_t)i], second[(size_t)i], &q[0], &q[1], &q[2], &q[3], &offset);
    if (placed) {
      if (shift)
        PlaceUnscaled(M, q);
      else
        placed = PlaceFitted(M, q[0], q[1], q[2], q[3], offset, mn, s, scaleDepth);
    }
    if (placed)
      gen->Add(M);
    else
      keep[(size_t)i] = 1;
  }
  for (int i = 0; i < nf; ++i)
    if (keep[(size_t)F[i].tag]) F[i].tag = 0;

  CObject3D* R = gen->pResObjet();
  DeleteGenerator(gen);
  const unsigned char modified = obj->Modified;
  if (R && (R->nVertices > 0 || R->nFaces > 0)) obj->Add(R);
  if (R) DeleteObject(R);
  if (KeepTaggedFaces(obj, 0))
    obj->Modified = 1;
  else
    obj->Modified = modified;
  DeleteObject(M);
  if (orient >= 1) obj->InverseOrientation();
  return true;
}
