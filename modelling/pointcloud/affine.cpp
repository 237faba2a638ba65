// The affine alignment: nearest-vertex pairs, the matrix from their
// displacements, the overlap-weighted variant and the two applications.
#include "modelling/pointcloud/affine.h"

#include <math.h>

#include <initializer_list>

#include "foundation/jacobi.h"
#include "mesh/object/object3d.h"
#include "modelling/pointcloud/objectfits.h"  // Required for: PlacementOf()
#include "modelling/select/facetags.h"        // Required for: CalcFacesCollisionK(), K_CFCK

namespace {

CMatrix Identity() {
  CMatrix M;
  M.Id();
  return M;
}

bool Usable(const CObject3D* o) { return o && o->nVertices >= 0 && (o->nVertices == 0 || o->Vertices); }

// Pairs every vertex of a with the nearest vertex of b whose tag equals its own
// (world positions, first of equal ones); a used b vertex gets tag `used`.
// weight(v) is the weight of a paired vertex v of a.
template <class Weight>
void Pair(CObject3D* a, CObject3D* b, int used, Weight weight) {
  for (int i = 0; i < a->nVertices; ++i) {
    CVertex& v = a->Vertices[i];
    float best = 1000000;
    int found = -1;
    for (int j = 0; j < b->nVertices; ++j) {
      if (b->Vertices[j].tag != v.tag) continue;
      const float d = (b->Vertices[j].Calc - v.Calc).Norme2();
      if (d < best) best = d, found = j;
    }
    if (found >= 0) {
      b->Vertices[found].tag = used;
      v.Stok0 = b->Vertices[found].Calc - v.Calc;
      v.coef = weight(v);
    } else {
      v.Stok0.Init(0, 0, 0);
      v.coef = 0;
    }
  }
}

void ClearFaceTags(CObject3D* o) {
  for (int f = 0; f < o->nFaces; ++f) o->Faces[f].tag = 0;
}

void ClearVertexTags(CObject3D* o) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
}

// Both faces of every colliding pair get tag 1.
void TagCollisions(CObject3D* a, CObject3D* b) {
  for (int f = 0; f < a->nFaces; ++f)
    for (int g = 0; g < b->nFaces; ++g)
      if (CalcFacesCollisionK(&a->Faces[f], &b->Faces[g], 1.5f)) a->Faces[f].tag = b->Faces[g].tag = 1;
}

// Vertex tags 1 on the vertices of tagged faces, else 0.
void TagFaceVertices(CObject3D* o) {
  ClearVertexTags(o);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    if (F.tag && FaceCornersValid(*o, F)) o->Vertices[F.v0].tag = o->Vertices[F.v1].tag = o->Vertices[F.v2].tag = 1;
  }
}

// The faces with at most one open edge, or the whole object when none has.
CObject3D* Cleaned(CObject3D* o) {
  o->SetF012();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    const int open = (F.f01 < 0) + (F.f12 < 0) + (F.f20 < 0);
    o->Faces[f].tag = open >= 2 ? 1 : 0;
  }
  CObject3D* c = o->DuplicateSelected2(0);
  return c ? c : o->Duplicate2();
}

CMatrix Turn(const CVector& c, float degrees) {
  CMatrix M;
  M.Id();
  M.Translation(c * -1.0f);
  M.RotationDegre(0, degrees, 0);
  M.Translation(c);
  return M;
}

bool CollidesWithNone(CFace* f, CObject3D* b, float scale) {
  for (int g = 0; g < b->nFaces; ++g)
    if (CalcFacesCollisionK(f, &b->Faces[g], scale)) return false;
  return true;
}

}  // namespace

CMatrix AffineFromDisplacements(const CObject3D* o, int vertical) {
  double sw = 0;
  CVector T{0, 0, 0};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    T += v.Stok0 * v.coef;
    sw += v.coef;
  }
  // No pair: nothing to align by.
  if (!(sw > 0)) return Identity();
  const float w = (float)sw;
  if (w > SMALLF) T = T / w;
  if (vertical) T.y = 0;
  float C[3][3] = {{0}};
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (v.coef == 0) continue;
    const float d[3] = {v.Stok0.x - T.x, vertical ? 0.0f - T.y : v.Stok0.y - T.y, v.Stok0.z - T.z};
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) C[r][s] += v.coef * d[r] * d[s];
  }
  CMatrix cov = Identity();
  for (int r = 0; r < 3; ++r)
    for (int s = 0; s < 3; ++s) cov.m[4 * r + s] = C[r][s] / w;
  const CMatrix J = Jacobi(cov);
  CMatrix shift = Identity();
  shift.Translation(T);
  const CMatrix X = J.Inverse4x4() * shift;
  for (float e : X.m)
    if (!isfinite(e)) return Identity();
  return X;
}

void AffineTransformPointCloudBasic(CMatrix& X, CObject3D* a, CObject3D* b, int vertical) {
  X = Identity();
  if (!Usable(a) || !Usable(b)) return;
  a->Calculate();
  a->Calculate();
  b->Calculate();
  for (CObject3D* o : {a, b}) {
    ClearFaceTags(o);
    ClearVertexTags(o);
  }
  Pair(a, b, 1, [](const CVertex&) { return 1.0f; });
  X = AffineFromDisplacements(a, vertical);
}

CMatrix AffineTransformPointCloud(CObject3D* a, CObject3D* b, int vertical) {
  if (!Usable(a) || !Usable(b)) return Identity();
  CObject3D* ca = Cleaned(a);
  CObject3D* cb = Cleaned(b);
  if (!ca || !cb) {
    DeleteObject(ca);
    DeleteObject(cb);
    return Identity();
  }
  float e = 10000;
  for (int f = 0; f < cb->nFaces; ++f) {
    const CFace& F = cb->Faces[f];
    if (!FaceCornersValid(*cb, F)) continue;
    const int v[3] = {F.v0, F.v1, F.v2};
    for (int k = 0; k < 3; ++k) {
      const float d = (cb->Vertices[v[k]].Stok - cb->Vertices[v[(k + 1) % 3]].Stok).Norme2();
      if (d > SMALLF && d < e) e = d;
    }
  }
  const float edge = sqrtf(e);

  CObject3D* t = cb;
  if (vertical) {
    ClearFaceTags(ca);
    ClearFaceTags(cb);
    TagCollisions(ca, cb);
    CVector lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int f = 0; f < cb->nFaces; ++f) {
      const CFace& F = cb->Faces[f];
      if (!F.tag || !FaceCornersValid(*cb, F)) continue;
      for (int v : {F.v0, F.v1, F.v2}) {
        const CVector& p = cb->Vertices[v].Calc;
        lo.Init(fminf(lo.x, p.x), fminf(lo.y, p.y), fminf(lo.z, p.z));
        hi.Init(fmaxf(hi.x, p.x), fmaxf(hi.y, p.y), fmaxf(hi.z, p.z));
      }
    }
    const CVector c = (lo + hi) * 0.5f;
    t = cb->Duplicate2();
    if (t) {
      for (float degrees : {50.0f, -50.0f}) {
        CObject3D* part = cb->DuplicateSelected2(1);
        if (!part) continue;
        CMatrix M = Turn(c, degrees), N = M.Transform();
        part->Apply(M, N);
        t->Add(part);
        DeleteObject(part);
      }
    } else {
      t = cb;
    }
  }
  ca->Calculate();
  t->Calculate();
  ClearFaceTags(ca);
  ClearFaceTags(t);
  TagCollisions(ca, t);
  TagFaceVertices(ca);
  TagFaceVertices(t);
  const float heavy = 15.0f * (vertical ? 1 : 0) + 1.0f;
  Pair(ca, t, 2, [heavy](const CVertex& v) { return v.tag ? heavy : 1.0f; });
  const CMatrix X1 = AffineFromDisplacements(ca, vertical);
  for (int i = 0; i < ca->nVertices; ++i) ca->Vertices[i].Stok = ca->Vertices[i].Stok * X1;
  if (t != cb) DeleteObject(t);

  ca->Calculate();
  ClearVertexTags(cb);
  CVector T2{0, 0, 0};
  float sw = 0;
  for (int i = 0; i < ca->nVertices; ++i) {
    CVertex& v = ca->Vertices[i];
    if (v.tag != 1) continue;
    float best = 1000000;
    int found = -1;
    for (int j = 0; j < cb->nVertices; ++j) {
      if (cb->Vertices[j].tag != 0) continue;
      const float d = (cb->Vertices[j].Calc - v.Calc).Norme2();
      if (d < best) best = d, found = j;
    }
    if (found < 0) continue;
    cb->Vertices[found].tag = 2;
    T2 += cb->Vertices[found].Calc - v.Calc;
    sw += 1;
  }
  CMatrix X2 = Identity();
  if (sw > SMALLF) X2.Translation(T2 / sw);
  DeleteObject(ca);
  const CMatrix X = X1 * X2;
  DeleteObject(cb);
  if (!vertical) return X;

  // a's faces outside the overlap, and five rings around them.
  b->Calculate();
  a->Calculate();
  for (int f = 0; f < a->nFaces; ++f) a->Faces[f].flags = 0;
  K_CFCK = 0.25f * edge;
  for (int f = 0; f < a->nFaces; ++f)
    if (b->nFaces == 0 || CollidesWithNone(&a->Faces[f], b, 1.5f)) a->Faces[f].flags = 1;
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].Calc = a->Vertices[i].Stok * X;
  K_CFCK = edge;
  for (int f = 0; f < a->nFaces; ++f)
    if (CollidesWithNone(&a->Faces[f], b, 0.1f)) a->Faces[f].flags = 1;
  K_CFCK = 0;
  a->SetF012Near();
  for (int pass = 0; pass < 5; ++pass) {
    ClearFaceTags(a);
    for (int f = 0; f < a->nFaces; ++f) {
      const CFace& F = a->Faces[f];
      if (!F.flags) continue;
      for (int n : {F.f01, F.f12, F.f20})
        if (n >= 0 && n < a->nFaces) a->Faces[n].tag = 1;
    }
    for (int f = 0; f < a->nFaces; ++f)
      if (a->Faces[f].tag) a->Faces[f].flags = 1;
  }
  return X;
}

CVector MakeAffineTransformFit(CObject3D* a, CObject3D* b) {
  if (!Usable(a) || !Usable(b)) return a ? a->Coo : CVector{0, 0, 0};
  const CMatrix P = PlacementOf(a);
  CMatrix X;
  if (a->nFaces < b->nFaces) {
    AffineTransformPointCloudBasic(X, a, b, 0);
  } else {
    AffineTransformPointCloudBasic(X, b, a, 0);
    X = X.Inverse4x4();
  }
  const CMatrix R = X * P;
  R.EulersDegrees(&a->Rot.x, &a->Rot.y, &a->Rot.z);
  a->Coo = R.getTranslation();
  return a->Coo;
}

void MakeAffineTransformFitRotateUp(CObject3D* a, CObject3D* b) {
  if (!Usable(a) || !Usable(b)) return;
  const CMatrix X = a->nFaces < b->nFaces ? AffineTransformPointCloud(a, b, 1)
                                          : AffineTransformPointCloud(b, a, 1).Inverse4x4();
  for (int i = 0; i < a->nVertices; ++i) a->Vertices[i].Stok = a->Vertices[i].Stok * X;
  a->CalculateNormals(-1);
}
