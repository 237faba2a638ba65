// Plane cut of a mesh object, and the square portion made of four such cuts.
#include "mesh/polygons/planecut.h"

#include <limits.h>  // Required for: INT_MAX
#include <stddef.h>  // Required for: size_t

#include <new>  // Required for: std::nothrow

namespace {

// Zero-filled array of n records; null for n = 0 or when memory runs out.
template <class T>
T* Zeroed(long long n) {
  return n > 0 ? new (std::nothrow) T[(size_t)n]() : nullptr;
}

float PlaneValue(const CVector& p, float a, float b, float c, float d) { return (c * p.z + b * p.y) + (a * p.x + d); }

// Crossing parameter of the edge from L to the other end; kept within the edge
// when rounding (or a zero difference) would put it outside.
float Crossing(float dL, float a, float b, float c, const CVector& PL, const CVector& Pother) {
  const CVector e = Pother - PL;
  float t = -dL / (a * e.x + b * e.y + c * e.z);
  if (!(t >= 0.0f)) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  return t;
}

CVertex Between(const CVertex& L, const CVertex& other, float t) {
  CVertex x{};
  x.Stok = L.Stok + (other.Stok - L.Stok) * t;
  x.Norm = L.Norm + (other.Norm - L.Norm) * t;
  x.Norm.Normalise();
  x.Diffuse.r = L.Diffuse.r + t * (other.Diffuse.r - L.Diffuse.r);
  x.Diffuse.g = L.Diffuse.g + t * (other.Diffuse.g - L.Diffuse.g);
  x.Diffuse.b = L.Diffuse.b + t * (other.Diffuse.b - L.Diffuse.b);
  x.Diffuse.a = L.Diffuse.a + t * (other.Diffuse.a - L.Diffuse.a);
  x.tag = L.tag;
  x.tag2 = L.tag2;
  x.flags = L.flags;
  return x;
}

void KeepFields(CVertex& dst, const CVertex& src) {
  dst.Stok = src.Stok;
  dst.Norm = src.Norm;
  dst.tag = src.tag;
  dst.tag2 = src.tag2;
  dst.flags = src.flags;
  dst.Diffuse = src.Diffuse;
}

void PutFace(CFace& dst, const CFace& src, int a, int b, int c, const CVector2& ma, const CVector2& mb,
             const CVector2& mc) {
  dst.Init(a, b, c);
  dst.mp0 = ma;
  dst.mp1 = mb;
  dst.mp2 = mc;
  dst.nT = src.nT;
  dst.tag = src.tag;
  dst.tag2 = src.tag2;
}

void Release(CObject3D& o) {
  o.Free();
  o.Physic.Release();
}

}  // namespace

CObject3D CutPlane(const CObject3D& o, float a, float b, float c, float d) {
  CObject3D result;
  const int nv = o.nVertices, nf = o.nFaces;
  if (nv <= 0 || nf <= 0 || !o.Vertices || !o.Faces) return result;
  const float S = SMALLF;

  float* D = Zeroed<float>(nv);
  unsigned char* used = Zeroed<unsigned char>(nv);
  int* index = Zeroed<int>(nv);
  unsigned char* whole = Zeroed<unsigned char>(nf);
  CVertex* V = nullptr;
  CFace* F = nullptr;
  bool ok = D && used && index && whole;

  long long faces = 0, cut = 0, kept = 0;
  if (ok) {
    for (int i = 0; i < nv; ++i) D[i] = PlaneValue(o.Vertices[i].Stok, a, b, c, d);
    // First pass: what each face keeps, counted before anything is built.
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o.Faces[i];
      if (!FaceCornersValid(o, f)) continue;
      const int cn[3] = {f.v0, f.v1, f.v2};
      int k = 0;
      for (int j = 0; j < 3; ++j) k += D[cn[j]] > 0.0f;
      if (k == 3) continue;
      if (k == 0) {
        whole[i] = 1;
        ++faces;
        for (int j = 0; j < 3; ++j) used[cn[j]] = 1;
        continue;
      }
      ++cut;
      int lone = 0;
      for (int j = 0; j < 3; ++j)
        if ((D[cn[j]] > 0.0f) == (k == 1)) lone = j;
      const int pa = cn[(lone + 1) % 3], pb = cn[(lone + 2) % 3];
      if (f_abs(D[pa]) < S && f_abs(D[pb]) < S) {
        ++faces;
        for (int j = 0; j < 3; ++j) used[cn[j]] = 1;
      } else if (k == 1) {
        faces += 2;
        used[pa] = used[pb] = 1;
      } else {
        ++faces;
        if (D[cn[lone]] < 0.0f) used[cn[lone]] = 1;
      }
    }
    for (int i = 0; i < nv; ++i) index[i] = used[i] ? (int)kept++ : -1;
    const long long vertexRoom = kept + 2 * cut, faceRoom = 2 * faces;
    ok = vertexRoom <= INT_MAX && faceRoom <= INT_MAX;
    if (ok) {
      V = Zeroed<CVertex>(vertexRoom);
      F = Zeroed<CFace>(faceRoom);
      ok = (V || vertexRoom == 0) && (F || faceRoom == 0);
    }
  }

  int nOut = (int)kept, fOut = 0;
  if (ok) {
    for (int i = 0; i < nv; ++i)
      if (index[i] >= 0) KeepFields(V[index[i]], o.Vertices[i]);
    // Second pass: whole faces, then the cut ones with their two new vertices.
    for (int i = 0; i < nf; ++i) {
      const CFace& f = o.Faces[i];
      if (!FaceCornersValid(o, f)) continue;
      const int cn[3] = {f.v0, f.v1, f.v2};
      const CVector2 mp[3] = {f.mp0, f.mp1, f.mp2};
      if (whole[i]) {
        PutFace(F[fOut++], f, index[cn[0]], index[cn[1]], index[cn[2]], mp[0], mp[1], mp[2]);
        continue;
      }
      int k = 0;
      for (int j = 0; j < 3; ++j) k += D[cn[j]] > 0.0f;
      if (k == 0 || k == 3) continue;
      const float s = k == 1 ? 1.0f : -1.0f;
      int l = -1;
      for (int j = 0; j < 3 && l < 0; ++j)
        if (s * D[cn[j]] > 0.0f) l = j;
      if (l < 0) continue;  // the lone kept corner lies on the plane
      const int ia = (l + 1) % 3, ib = (l + 2) % 3;
      const int L = cn[l], A = cn[ia], B = cn[ib];
      if (f_abs(D[A]) < S && f_abs(D[B]) < S) continue;  // flat against the plane

      const CVertex &PL = o.Vertices[L], &PA = o.Vertices[A], &PB = o.Vertices[B];
      const float t1 = Crossing(D[L], a, b, c, PL.Stok, PA.Stok);
      const float t2 = Crossing(D[L], a, b, c, PL.Stok, PB.Stok);
      const int x1 = nOut++, x2 = nOut++;
      V[x1] = Between(PL, PA, t1);
      V[x2] = Between(PL, PB, t2);
      const CVector2 m1 = mp[l] + (mp[ia] - mp[l]) * t1;
      const CVector2 m2 = mp[l] + (mp[ib] - mp[l]) * t2;
      if (k == 2) {
        PutFace(F[fOut++], f, index[L], x1, x2, mp[l], m1, m2);
      } else {
        PutFace(F[fOut++], f, index[B], x2, index[A], mp[ib], m2, mp[ia]);
        PutFace(F[fOut++], f, index[A], x2, x1, mp[ia], m2, m1);
      }
    }
  }

  delete[] D;
  delete[] used;
  delete[] index;
  delete[] whole;
  if (!ok) {
    delete[] V;
    delete[] F;
    return result;
  }
  result.Vertices = V;
  result.Faces = F;
  result.nVertices = nOut;
  result.nFaces = fOut;
  result.SetFaces();
  return result;
}

CObject3D CObject3D::PortionCarree(float x0, float y0, float x1, float y1, int n, float du, float dv) {
  CObject3D r1 = CutPlane(*this, 1.0f, 0.0f, 0.0f, -x1);
  CObject3D r2 = CutPlane(r1, 0.0f, 1.0f, 0.0f, -y1);
  CObject3D r3 = CutPlane(r2, -1.0f, 0.0f, 0.0f, x0);
  CObject3D r4 = CutPlane(r3, 0.0f, -1.0f, 0.0f, y0);
  Release(r1);
  Release(r2);
  Release(r3);
  for (int i = 0; i < r4.nFaces; ++i) {
    CFace& f = r4.Faces[i];
    f.nT = (short)n;
    f.mp0.Mod1(du, dv);
    f.mp1.Mod1(du, dv);
    f.mp2.Mod1(du, dv);
  }
  return r4;
}
