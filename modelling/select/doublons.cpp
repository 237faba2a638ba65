// Selecting one face of each doubled pair, the doubled-face test and the marks
// on the border between tagged and untagged faces.
#include "modelling/select/doublons.h"

#include <stddef.h>  // Required for: size_t
#include <string.h>  // Required for: memcpy()

#include <vector>

#include "foundation/vector.h"  // Required for: SMALLF
#include "mesh/object/object3d.h"
#include "modelling/weld/weld.h"  // Required for: ConvertLinear()

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nFaces >= 0 && o->nVertices >= 0 && (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// Whether b is a (a0, a1, a2) turned round, or with opposite the reversed face
// turned round.
bool Doubled(const CFace& a, const CFace& b, int opposite) {
  const int x = a.v0, y = a.v1, z = a.v2;
  if (opposite == 0)
    return (b.v0 == x && b.v1 == y && b.v2 == z) || (b.v0 == y && b.v1 == z && b.v2 == x) ||
           (b.v0 == z && b.v1 == x && b.v2 == y);
  return (b.v0 == x && b.v1 == z && b.v2 == y) || (b.v0 == y && b.v1 == x && b.v2 == z) ||
         (b.v0 == z && b.v1 == y && b.v2 == x);
}

int Link(const CVertex& v) {
  int link;
  memcpy(&link, &v.coef, sizeof link);
  return link;
}

}  // namespace

void SelectDoublonsVertical(CObject3D* obj, int opposite) {
  if (!Usable(obj)) return;
  opposite = opposite != 0 ? 1 : 0;
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag = i;
  // Light-map flag 0: each face of the weld keeps in nL the index of the face of
  // obj it came from, which maps the result back when collapsed faces are left
  // out (the weld's repair pass rewrites the face tags).
  CObject3D* w = ConvertLinear(obj, SMALLF, 100.0f, 0);
  for (int i = 0; i < obj->nFaces; ++i) obj->Faces[i].tag2 = 0;
  if (!w) return;
  const int nf = w->nFaces, nv = w->nVertices;
  CFace* F = w->Faces;

  std::vector<int> start((size_t)nv + 1, 0), faces;
  for (int i = 0; i < nf; ++i) ++start[F[i].v0 + 1], ++start[F[i].v1 + 1], ++start[F[i].v2 + 1];
  for (int v = 0; v < nv; ++v) start[v + 1] += start[v];
  faces.resize((size_t)start[nv]);
  {
    std::vector<int> at(start.begin(), start.end() - 1);
    for (int i = 0; i < nf; ++i) faces[at[F[i].v0]++] = i, faces[at[F[i].v1]++] = i, faces[at[F[i].v2]++] = i;
  }
  for (int i = 0; i < nf; ++i) F[i].tag2 = 1;
  for (int v = 0; v < nv; ++v)
    for (int a = start[v]; a < start[v + 1]; ++a)
      for (int b = start[v]; b < start[v + 1]; ++b) {
        const int A = faces[a], B = faces[b];
        if (A == B || !Doubled(F[A], F[B], opposite)) continue;
        F[A].tag2 = F[B].tag2 = 0;
        F[A].tag = B;
        F[B].tag = A;
      }

  // One member of each pair is chosen; faces never paired are not.
  w->Calculate();
  std::vector<char> chosen((size_t)nf, 0);
  for (int i = 0; i < nf; ++i) {
    if (F[i].tag2 != 0) continue;
    const int p = F[i].tag;
    if (p < 0 || p >= nf || F[p].tag2 != 0) continue;
    const int c = opposite == 1 && !(F[i].NormCalc.y < 0.0f) ? i : p;
    F[c].tag2 = 1;
    chosen[c] = 1;
  }
  for (int i = 0; i < nf; ++i) {
    const int s = F[i].nL;
    if (chosen[i] && s >= 0 && s < obj->nFaces) obj->Faces[s].tag2 = 1;
  }
  DeleteObject(w);
}

bool doublons(CObject3D* obj, int i, int j) {
  if (!obj || !obj->Faces || i < 0 || j < 0 || i >= obj->nFaces || j >= obj->nFaces) return false;
  const CFace &a = obj->Faces[i], &b = obj->Faces[j];
  if (!FaceCornersValid(*obj, a) || !FaceCornersValid(*obj, b)) return false;
  const int ca[3] = {a.v0, a.v1, a.v2}, cb[3] = {b.v0, b.v1, b.v2};
  int same = 0;
  for (const int x : ca)
    for (const int y : cb) same += x == y;
  if (same == 3) return true;
  int near = 0;
  for (const int x : ca)
    for (const int y : cb) {
      const CVertex &p = obj->Vertices[x], &q = obj->Vertices[y];
      near += Link(p) == Link(q) && (p.Stok - q.Stok).Norme2() < SMALLF;
    }
  return near == 3;
}

void Tag2VerticesWithSelected(CObject3D* obj) {
  if (!Usable(obj)) return;
  const int nf = obj->nFaces;
  for (int v = 0; v < obj->nVertices; ++v) obj->Vertices[v].tag2 = 0;
  // The neighbour search clears the face tags: they are put back.
  std::vector<int> tags((size_t)nf);
  for (int i = 0; i < nf; ++i) tags[i] = obj->Faces[i].tag;
  obj->SetF012Near();
  for (int i = 0; i < nf; ++i) obj->Faces[i].tag = tags[i];
  for (const bool fromTagged : {true, false})
    for (int i = 0; i < nf; ++i) {
      const CFace& f = obj->Faces[i];
      if ((f.tag != 0) != fromTagged) continue;
      const int n[3] = {f.f01, f.f12, f.f20}, c[3] = {f.v0, f.v1, f.v2};
      for (int e = 0; e < 3; ++e) {
        if (n[e] < 0 || n[e] >= nf || (obj->Faces[n[e]].tag != 0) == fromTagged) continue;
        obj->Vertices[c[e]].tag2 = obj->Vertices[c[(e + 1) % 3]].tag2 = 1;
      }
    }
}
