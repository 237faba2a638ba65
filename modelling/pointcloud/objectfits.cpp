// The object fits over meshes: densified copies, face-vertex samples, the fitter
// chosen and run, and A placed by G = F·P(B); the point-set fits return F.
#include "modelling/pointcloud/objectfits.h"

#include <stdlib.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/pointcloud/icp.h"

CMatrix PlacementOf(const CObject3D* o) {
  CMatrix P;
  P.Id();
  P.RotationDegre(o->Rot);
  P.Translation(o->Coo);
  return P;
}

CMatrix FitMatrix(const Matrix& R, const Matrix& t) {
  CMatrix M, T;
  M.Id();
  T.Id();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) M.m[4 * i + j] = R.at(i, j);
  T.m[12] = t.at(0, 0);
  T.m[13] = t.at(1, 0);
  T.m[14] = t.at(2, 0);
  return M.Inverse4x4() * T;
}

void MarkFaceVertices(CObject3D* o, bool selectedOnly) {
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& F = o->Faces[f];
    if (selectedOnly && !F.tag2) continue;
    if (!FaceCornersValid(*o, F)) continue;
    o->Vertices[F.v0].tag = o->Vertices[F.v1].tag = o->Vertices[F.v2].tag = 1;
  }
}

int SampleMarked(const CObject3D* o, float* out, bool needTag2) {
  int n = 0;
  for (int i = 0; i < o->nVertices; ++i) {
    const CVertex& v = o->Vertices[i];
    if (!v.tag || (needTag2 && v.tag2 != 1)) continue;
    out[3 * n] = v.Stok.x;
    out[3 * n + 1] = v.Stok.y;
    out[3 * n + 2] = v.Stok.z;
    ++n;
  }
  return n;
}

void PlaceFitted(CObject3D* A, const CObject3D* B, const Matrix& R, const Matrix& t, bool rigid) {
  const CMatrix G = FitMatrix(R, t) * PlacementOf(B);
  if (rigid) G.EulersDegrees(&A->Rot.x, &A->Rot.y, &A->Rot.z);
  A->Coo = G.getTranslation();
}

int DensifyLevel(int own, int other) {
  if (own < other / 8) return 2;
  if (own < other / 4) return 1;
  return 0;
}

namespace {

// A copy of o subdivided as often as DensifyLevel says against `other` vertices.
CObject3D* Densified(CObject3D* o, int other) {
  const int level = DensifyLevel(o->nVertices, other);
  if (level == 0) return o->Duplicate2();
  CObject3D* once = o->Tesselate2();
  if (!once || level == 1) return once;
  CObject3D* twice = once->Tesselate2();
  DeleteObject(once);
  return twice;
}

bool Usable(const CObject3D* o) { return o && o->nVertices >= 0 && (o->nVertices == 0 || o->Vertices); }

enum FitKind { kRigid, kTranslate };

// Steps (a) to (f): copies, marks, samples, the fit, the placement.
bool FitCopies(CObject3D* A, CObject3D* B, bool selected, FitKind kind, const float* dir, bool densify,
               CVector* translation) {
  if (!Usable(A) || !Usable(B)) return false;
  CObject3D* ca = densify ? Densified(A, B->nVertices) : A->Duplicate2();
  CObject3D* cb = densify ? Densified(B, A->nVertices) : B->Duplicate2();
  bool ok = ca && cb;
  Matrix R = Matrix::eye(3), t(3, 1);
  if (ok) {
    MarkFaceVertices(ca, selected);
    MarkFaceVertices(cb, selected);
    std::vector<float> sa(3 * (size_t)ca->nVertices + 3), sb(3 * (size_t)cb->nVertices + 3);
    const int na = SampleMarked(ca, sa.data(), false), nb = SampleMarked(cb, sb.data(), false);
    if (kind == kRigid) {
      IcpPointToPlane f(sb.data(), nb, 3);
      if (f.tree) f.modelNormals = f.computeNormals(10, 5.0f);
      f.fit(sa.data(), na, R, t, -1);
      ok = !f.failed;
    } else {
      IcpPointTranslate f(sb.data(), nb, 3);
      f.hasGlobalDir = false;
      if (dir) {
        const float len2 = dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2];
        if (len2 * IcpRsqrt(len2) > SMALLF) f.setupGlobalDir(dir[0], dir[1], dir[2]);
      }
      f.fit(sa.data(), na, R, t, -1);
      ok = !f.failed;
    }
  }
  if (ca) DeleteObject(ca);
  if (cb) DeleteObject(cb);
  if (!ok) return false;
  if (translation) {
    *translation = (FitMatrix(R, t) * PlacementOf(B)).getTranslation();
    return true;
  }
  PlaceFitted(A, B, R, t, kind == kRigid);
  return true;
}

}  // namespace

bool ICP_FIT(CObject3D* A, CObject3D* B) { return FitCopies(A, B, false, kRigid, nullptr, true, nullptr); }

bool ICP_FIT_SEL(CObject3D* A, CObject3D* B) { return FitCopies(A, B, true, kRigid, nullptr, true, nullptr); }

bool ICP_FIT2(CObject3D* A, CObject3D* B, float x, float y, float z) {
  const float dir[3] = {x, y, z};
  return FitCopies(A, B, false, kTranslate, dir, true, nullptr);
}

bool ICP_FIT2_SEL(CObject3D* A, CObject3D* B, float x, float y, float z) {
  const float dir[3] = {x, y, z};
  return FitCopies(A, B, true, kTranslate, dir, true, nullptr);
}

CVector ICP_FIT_TRANSLATE(CObject3D* A, CObject3D* B) {
  CVector p{0, 0, 0};
  if (A) p = A->Coo;
  CVector found;
  if (FitCopies(A, B, false, kTranslate, nullptr, false, &found)) p = found;
  return p;
}

namespace {

CMatrix Identity() {
  CMatrix M;
  M.Id();
  return M;
}

// The point-to-point fit of the points a onto b (3 floats each).
bool PointFit(const float* a, int na, const float* b, int nb, Matrix& R, Matrix& t) {
  IcpPointToPoint f(b, nb, 3);
  f.fit(a, na, R, t, -1);
  return !f.failed;
}

std::vector<float> Flat(const CVector* v, int n) {
  std::vector<float> out(3 * (size_t)n);
  for (int i = 0; i < n; ++i) {
    out[3 * i] = v[i].x;
    out[3 * i + 1] = v[i].y;
    out[3 * i + 2] = v[i].z;
  }
  return out;
}

}  // namespace

CMatrix ICP_FIT_VERTICESSEL(CObject3D* A, CObject3D* B) {
  if (!Usable(A) || !Usable(B)) return Identity();
  std::vector<float> sa, sb;
  for (int k = 0; k < 2; ++k) {
    const CObject3D* o = k ? B : A;
    std::vector<float>& s = k ? sb : sa;
    for (int i = 0; i < o->nVertices; ++i)
      if (o->Vertices[i].tag2) s.insert(s.end(), {o->Vertices[i].Calc.x, o->Vertices[i].Calc.y, o->Vertices[i].Calc.z});
  }
  if (sa.empty() || sb.empty()) return Identity();
  Matrix R = Matrix::eye(3), t(3, 1);
  if (!PointFit(sa.data(), (int)sa.size() / 3, sb.data(), (int)sb.size() / 3, R, t)) return Identity();
  return FitMatrix(R, t);
}

CMatrix ICP_FIT_VECTORS(CVector* a, int na, CVector* b, int nb, float mode) {
  if (!a || !b || na <= 0 || nb <= 0) return Identity();
  const std::vector<float> sa = Flat(a, na), sb = Flat(b, nb);
  Matrix R = Matrix::eye(3), t(3, 1);
  if (!PointFit(sa.data(), na, sb.data(), nb, R, t)) return Identity();
  if (mode < 0) return FitMatrix(R, t);
  CMatrix M = Identity();
  M.m[12] = t.at(0, 0);
  M.m[13] = t.at(1, 0);
  M.m[14] = t.at(2, 0);
  return M;
}

CMatrix ICP_FIT_VECTORS_VIEW(CVector* a, int na, CVector* b, int nb, float scale, CMatrix& view) {
  if (!a || !b || na < 1 || nb < 1) return Identity();
  const float* V = view.m;
  float depth = 0;
  for (int k = 0; k < 2; ++k) {
    const CVector* p = k ? a : b;
    for (int i = 0; i < (k ? na : nb); ++i) depth += p[i].x * V[2] + p[i].y * V[6] + p[i].z * V[10] + V[14];
  }
  depth /= (float)(na + nb);
  auto mapped = [&](const CVector* p, int n) {
    std::vector<float> out(3 * (size_t)n);
    for (int i = 0; i < n; ++i) {
      out[3 * i] = p[i].x * V[0] + p[i].y * V[4] + p[i].z * V[8] + V[12];
      out[3 * i + 1] = p[i].x * V[1] + p[i].y * V[5] + p[i].z * V[9] + V[13];
      out[3 * i + 2] = depth;
    }
    return out;
  };
  const std::vector<float> sa = mapped(a, na), sb = mapped(b, nb);
  Matrix R = Matrix::eye(3), t(3, 1);
  if (scale >= 0) {
    IcpPointTranslate f(sb.data(), nb, 3);
    f.hasGlobalDir = false;
    f.fit(sa.data(), na, R, t, -1);
    if (f.failed) return Identity();
    const CVector step{scale * t.at(0, 0), scale * t.at(1, 0), scale * t.at(2, 0)};
    CMatrix M = Identity();
    const CVector p = step * view.Inverse4x4();
    M.m[12] = p.x;
    M.m[13] = p.y;
    M.m[14] = p.z;
    return M;
  }
  if (!PointFit(sa.data(), na, sb.data(), nb, R, t)) return Identity();
  return FitMatrix(R, t);
}

void ICP_COMPUTE_NORMALS(CObject3D* object, int toWorld) {
  if (!Usable(object) || object->nVertices < 1) return;
  std::vector<float> s(3 * (size_t)object->nVertices);
  for (int i = 0; i < object->nVertices; ++i) {
    s[3 * i] = object->Vertices[i].Stok.x;
    s[3 * i + 1] = object->Vertices[i].Stok.y;
    s[3 * i + 2] = object->Vertices[i].Stok.z;
  }
  IcpPointToPlane f(s.data(), object->nVertices, 3);
  if (!f.tree) return;
  float* normals = f.computeNormals(10, 5.0f);
  if (!normals) return;
  for (int i = 0; i < object->nVertices; ++i) {
    CVector& n = toWorld ? object->Vertices[i].NormCalc : object->Vertices[i].Norm;
    n.Init(normals[3 * i], normals[3 * i + 1], normals[3 * i + 2]);
  }
  free(normals);
}

void Calc(CObject3D* object) {
  if (!Usable(object)) return;
  object->Calculate();
  for (int i = 0; i < object->nVertices; ++i) {
    object->Vertices[i].tag = 0;
    object->Vertices[i].tag2 = 1;
  }
}
