// Surface thickness: the sheet, its offset copy and the side band.
#include "modelling/thickness/thickness.h"

#include <math.h>    // Required for: sqrtf()
#include <stdint.h>  // Required for: int64_t
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF, SMALLF3
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()

namespace {

// A face copy with new corners, its marks cleared and its selection sel, every
// other field kept.
void PutFace(CFace* faces, int& at, const CFace& from, int a, int b, int c, short sel) {
  CFace f;
  memcpy(static_cast<void*>(&f), &from, sizeof(CFace));
  f.Init(a, b, c);
  f.tag = 0;
  f.tag2 = sel;
  memcpy(static_cast<void*>(&faces[at++]), &f, sizeof(CFace));
}

// The face neighbours of SetF012 (across each edge the lowest-numbered other
// face holding both its vertices, -1 for none), the shortest edge longer than
// SMALLF3 and the count of open edges, in one walk over the faces of each vertex.
void LinkFaces(CObject3D* w, float& d0, int64_t& open) {
  const int n = w->nVertices, f = w->nFaces;
  const CVertex* V = w->Vertices;
  CFace* F = w->Faces;
  std::vector<int> corner((size_t)f * 3);
  std::vector<int> start((size_t)n + 1, 0);
  for (int k = 0; k < f; ++k) {
    const CFace& t = F[k];
    corner[(size_t)k * 3] = t.v0, corner[(size_t)k * 3 + 1] = t.v1, corner[(size_t)k * 3 + 2] = t.v2;
    ++start[(size_t)t.v0 + 1], ++start[(size_t)t.v1 + 1], ++start[(size_t)t.v2 + 1];
  }
  for (int v = 0; v < n; ++v) start[(size_t)v + 1] += start[(size_t)v];
  std::vector<int> list((size_t)start[(size_t)n]), at(start.begin(), start.end() - 1);
  for (int k = 0; k < f; ++k)
    for (int c = 0; c < 3; ++c) list[(size_t)at[(size_t)corner[(size_t)k * 3 + c]]++] = k;
  // For each vertex id met around a: the two lowest faces holding both.
  std::vector<int> stamp((size_t)n, -1), first((size_t)n), second((size_t)n);
  d0 = 10000000.0f;
  open = 0;
  for (int a = 0; a < n; ++a) {
    const int from = start[(size_t)a], to = start[(size_t)a + 1];
    for (int k = from; k < to; ++k) {
      const int x = list[(size_t)k];
      if (k > from && x == list[(size_t)k - 1]) continue;
      for (int c = 0; c < 3; ++c) {
        const size_t id = (size_t)corner[(size_t)x * 3 + c];
        if (stamp[id] != a) {
          stamp[id] = a, first[id] = x, second[id] = -1;
        } else if (first[id] != x && second[id] < 0) {
          second[id] = x;
        }
      }
    }
    for (int k = from; k < to; ++k) {
      const int x = list[(size_t)k];
      if (k > from && x == list[(size_t)k - 1]) continue;
      const int* v = &corner[(size_t)x * 3];
      for (int c = 0; c < 3; ++c) {
        if (v[c] != a) continue;
        const int b = v[(c + 1) % 3];
        const int nb = first[(size_t)b] != x ? first[(size_t)b] : second[(size_t)b];
        CFace& t = F[x];
        (c == 0 ? t.f01 : c == 1 ? t.f12 : t.f20) = nb;
        const float l2 = (V[b].Stok - V[a].Stok).Norme2();
        const float l = l2 < 1.1754944e-38f ? 0.0f : sqrtf(l2);
        if (l > SMALLF3 && l < d0) d0 = l;
        if (nb < 0) ++open;
      }
    }
  }
  w->F012 = 1;
}

}  // namespace

CObject3D* MakeThickNessRaw(CObject3D* source, float factor) {
  if (!source || source->nFaces <= 0 || source->nVertices <= 0 || !AllFaceCornersValid(*source)) return nullptr;
  source->SetMappingFacesFromVertices();
  CObject3D* w = ConvertLinear(source, SMALLF, 100.0f, 1);
  if (!w) return nullptr;
  // The weld's corners all lie in its vertex array.
  if (w->nFaces <= 0 || w->nVertices <= 0) {
    DeleteObject(w);
    return nullptr;
  }
  // Face neighbours, shortest real edge and open edges.
  float d0;
  int64_t open;
  LinkFaces(w, d0, open);
  const int n = w->nVertices, f = w->nFaces;
  const CVertex* V = w->Vertices;
  const CFace* F = w->Faces;
  const float d = d0 * factor;
  const int64_t nv = 4 * (int64_t)n, nf = 2 * ((int64_t)f + open);
  if (nv > 0x7fffffff || nf > 0x7fffffff) {
    DeleteObject(w);
    return nullptr;
  }

  // Both arrays are written whole below, so they are not zeroed first; the
  // marks are cleared as the records are written.
  CObject3D* r = new CObject3D;
  CVertex* R = new CVertex[(size_t)nv];
  CFace* Q = new CFace[(size_t)nf];
  r->Vertices = R;
  r->Faces = Q;
  r->nVertices = (int)nv;
  r->nFaces = (int)nf;
  r->Status = 0;
  for (int v = 0; v < n; ++v) {
    CVertex in, out;
    memcpy(static_cast<void*>(&in), &V[v], sizeof(CVertex));
    in.tag = in.tag2 = 0;
    out = in;
    out.Stok = V[v].Stok + V[v].Norm * d;
    memcpy(static_cast<void*>(&R[v]), &in, sizeof(CVertex));
    memcpy(static_cast<void*>(&R[n + v]), &out, sizeof(CVertex));
    memcpy(static_cast<void*>(&R[2 * n + v]), &in, sizeof(CVertex));
    memcpy(static_cast<void*>(&R[3 * n + v]), &out, sizeof(CVertex));
  }
  int side = 2 * f;
  for (int k = 0; k < f; ++k) {
    const CFace& t = F[k];
    const int a = t.v0, b = t.v1, c = t.v2;
    int at = k;
    PutFace(Q, at, t, a, b, c, 0);
    at = f + k;
    CFace u;
    memcpy(static_cast<void*>(&u), &t, sizeof(CFace));
    u.mp1 = t.mp2;
    u.mp2 = t.mp1;
    PutFace(Q, at, u, n + a, n + c, n + b, 1);
    const int i2 = 2 * n, o3 = 3 * n;
    if (t.f01 < 0) {
      PutFace(Q, side, t, i2 + b, i2 + a, o3 + a, 0);
      PutFace(Q, side, t, i2 + b, o3 + a, o3 + b, 0);
    }
    if (t.f12 < 0) {
      PutFace(Q, side, t, i2 + c, i2 + b, o3 + b, 0);
      PutFace(Q, side, t, i2 + c, o3 + b, o3 + c, 0);
    }
    if (t.f20 < 0) {
      PutFace(Q, side, t, i2 + a, i2 + c, o3 + c, 0);
      PutFace(Q, side, t, i2 + a, o3 + c, o3 + a, 0);
    }
  }
  // The corner pointers and normals come from SetMappingVerticesFromFaces,
  // which rebuilds both arrays and recomputes them from scratch.
  r->SetMappingVerticesFromFaces();
  CopyObjectValues(r, source);
  memcpy(r->Name, source->Name, sizeof r->Name);
  r->Name[sizeof r->Name - 1] = 0;
  DeleteObject(w);
  return r;
}

CObject3D* MakeThickNess(CObject3D* source, float factor) {
  if (!source) return nullptr;
  if (source->Status == 0 && AllFaceCornersValid(*source)) source->InverseOrientation();
  return MakeThickNessRaw(source, factor);
}
