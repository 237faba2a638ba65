// Piece orientation by the longest axis of each piece's oriented box, and the
// selection grown into the regions that lead away from it.
#include "modelling/groups/orient.h"

#include <math.h>    // Required for: acosf(), fabsf()
#include <stddef.h>  // Required for: size_t

#include <vector>

#include "foundation/matrix.h"
#include "foundation/vector.h"
#include "mesh/collision/pobgenerator.h"
#include "mesh/object/object3d.h"
#include "mesh/object/physicobject.h"  // Required for: CPOB, CPhysicObject::FreePob()
#include "modelling/objecttags.h"  // Required for: TagCloseToClose()

namespace {

bool Usable(const CObject3D* o) {
  return o && o->nVertices >= 0 && o->nFaces >= 0 && (o->nVertices == 0 || o->Vertices) &&
         (o->nFaces == 0 || o->Faces) && AllFaceCornersValid(*o);
}

// The index of the largest extent, the first of tied ones.
int Longest(const float e[3]) {
  if (e[0] >= e[1] && e[0] >= e[2]) return 0;
  return e[1] >= e[2] ? 1 : 2;
}

bool Neighbour(const CObject3D* o, int f) { return f >= 0 && f < o->nFaces; }

}  // namespace

void OrientationVertical(CObject3D* obj) {
  if (!Usable(obj)) return;
  const int nf = obj->nFaces, nv = obj->nVertices;
  CFace* F = obj->Faces;
  bool any = false;
  for (int i = 0; i < nf && !any; ++i) any = F[i].tag2 != 0;
  if (!any)
    for (int i = 0; i < nf; ++i) F[i].tag2 = 1;
  obj->SetF012();
  for (int i = 0; i < nf; ++i) F[i].tag = 0;
  int g = 1;
  for (int i = 0; i < nf; ++i) {
    if (F[i].tag2 == 0 || F[i].tag != 0) continue;
    TagCloseToClose(obj, i, g);
    ++g;
  }

  CPOBGenerator generator;
  const int keys = KeyCount(obj);
  for (int j = 1; j < g; ++j) {
    // The box also marks the piece's vertices in their tags.
    CPOB* box = generator.POBFrom2(obj, j, 0);
    if (!box) continue;
    const float e[3] = {fabsf(box->extentMax[0]), fabsf(box->extentMax[1]), fabsf(box->extentMax[2])};
    const int L = Longest(e);
    CVector N;
    N.cross(box->axis[(L + 1) % 3], box->axis[(L + 2) % 3]);
    N.Normalise();
    obj->Physic.FreePob(box);
    if (N.y > 0) N.neg();
    CVector R{-N.z, 0, N.x};
    R.Normalise();
    float down = -N.y;
    if (down > 1.0f) down = 1.0f;
    if (down < -1.0f) down = -1.0f;
    const float t = acosf(down);
    if (fabsf(t) <= 0.001f) continue;
    CMatrix M;
    M.Id();
    M.RotationAngleVecteur(R, 1.5707964f - t);

    double sum[3] = {0, 0, 0};
    int count = 0;
    for (int v = 0; v < nv; ++v) {
      const CVertex& x = obj->Vertices[v];
      if (x.tag == 0) continue;
      sum[0] += x.Stok.x, sum[1] += x.Stok.y, sum[2] += x.Stok.z;
      ++count;
    }
    if (count == 0) continue;
    const CVector c{(float)(sum[0] / count), (float)(sum[1] / count), (float)(sum[2] / count)};
    for (int v = 0; v < nv; ++v) {
      CVertex& x = obj->Vertices[v];
      if (x.tag == 0) continue;
      x.Stok = c + (x.Stok - c) * M;
      for (int k = 0; k < keys; ++k)
        if (obj->Keys[k]) obj->Keys[k][v].Stok = c + (obj->Keys[k][v].Stok - c) * M;
    }
  }
  obj->Modified = 1;
}

void SelectDeeper(CObject3D* obj) {
  if (!Usable(obj)) return;
  const int nf = obj->nFaces;
  CFace* F = obj->Faces;
  obj->SetF012Near();
  for (int i = 0; i < nf; ++i) F[i].tag = F[i].tag2 != 0 ? 1 : 0;
  CPOBGenerator generator;
  CPOB* box = generator.POBFrom2(obj, 1, 0);
  if (!box) return;
  const CVector c = box->centre;
  const CVector a[3] = {box->axis[0], box->axis[1], box->axis[2]};
  obj->Physic.FreePob(box);

  // Rings outwards from the selection (ring 1), one level per pass.
  std::vector<int> front, next;
  for (int i = 0; i < nf; ++i)
    if (F[i].tag == 1) front.push_back(i);
  for (int ring = 1; !front.empty(); ++ring) {
    next.clear();
    for (const int i : front)
      for (const int n : {F[i].f01, F[i].f12, F[i].f20})
        if (Neighbour(obj, n) && F[n].tag == 0) {
          F[n].tag = ring + 1;
          next.push_back(n);
        }
    front.swap(next);
  }
  std::vector<int> ring((size_t)nf);
  for (int i = 0; i < nf; ++i) {
    ring[(size_t)i] = F[i].tag;
    F[i].tag = F[i].tag2 != 0 ? -1 : 0;
  }
  int r = 1;
  for (int h = 0; h < nf; ++h) {
    if (ring[(size_t)h] != 2 || F[h].tag != 0) continue;
    TagCloseToClose(obj, h, r);
    ++r;
  }
  if (r > 1) {
    // Centroids of each region's corners and of its border's (ring 2) corners.
    struct Sums {
      double q[3] = {0, 0, 0}, p[3] = {0, 0, 0};
      int nq = 0, np = 0;
    };
    std::vector<Sums> regions((size_t)r);
    for (int i = 0; i < nf; ++i) {
      const int k = F[i].tag;
      if (k <= 0 || k >= r) continue;
      Sums& s = regions[(size_t)k];
      const bool border = ring[(size_t)i] == 2;
      for (const int v : {F[i].v0, F[i].v1, F[i].v2}) {
        const CVector& x = obj->Vertices[v].Stok;
        s.q[0] += x.x, s.q[1] += x.y, s.q[2] += x.z, ++s.nq;
        if (border) s.p[0] += x.x, s.p[1] += x.y, s.p[2] += x.z, ++s.np;
      }
    }
    std::vector<CVector> q((size_t)r), p((size_t)r);
    float m[3] = {0, 0, 0};
    for (int k = 1; k < r; ++k) {
      const Sums& s = regions[(size_t)k];
      const double nq = s.nq > 0 ? s.nq : 1, np = s.np > 0 ? s.np : 1;
      q[(size_t)k] = CVector{(float)(s.q[0] / nq), (float)(s.q[1] / nq), (float)(s.q[2] / nq)};
      p[(size_t)k] = CVector{(float)(s.p[0] / np), (float)(s.p[1] / np), (float)(s.p[2] / np)};
      const CVector d = q[(size_t)k] - c;
      for (int j = 0; j < 3; ++j) {
        const float x = fabsf(d.dot(a[j]));
        if (x > m[j]) m[j] = x;
      }
    }
    CVector A{0, 1, 0};
    if (m[0] > m[1] && m[0] > m[2])
      A = a[0];
    else if (m[1] > m[0] && m[1] > m[2])
      A = a[1];
    else if (m[2] > m[0] && m[2] > m[1])
      A = a[2];
    const bool forward = A.dot(c) >= 0;
    std::vector<unsigned char> chosen((size_t)r, 0);
    for (int k = 1; k < r; ++k) {
      const float d = A.dot(q[(size_t)k]) - A.dot(p[(size_t)k]);
      chosen[(size_t)k] = forward ? d > 0 : d < 0;
    }
    for (int i = 0; i < nf; ++i) {
      const int k = F[i].tag;
      if (k > 0 && k < r && chosen[(size_t)k]) F[i].tag2 = 1;
    }
  }
  obj->Modified = 1;
}
