// Latitude-longitude sphere generators of CObject3D (closed sphere and the inward
// domes for skies), the bone marker, and the reversal of face winding.
#include <math.h>    // Required for: asinf(), cosf(), sinf()
#include <string.h>  // Required for: strcpy()

#include "mesh/object/object3d.h"
#include "mesh/primitives/generator.h"

namespace {

using namespace generator;

// n is both the segment count and the number of latitude steps, so the counts grow
// with n²; larger n are clamped. Smaller than the minimum of each generator (the
// ring spacing divides by n - 1 or n - 2) is refused.
constexpr int kMaxSegments = 1024;







void SetFace(CObject3D* o, int f, int a, int b, int c) {
  o->Faces[f].Init(a, b, c);
  o->Faces[f].tag = 0;
}

float RingAngle(float j, float k) { return (j * 6.2831855f) * k; }

// Mapping and shade of a ring vertex of Sphere, OpenSphere and OpenSphereTri: the
// axial coordinate from the south pole (0) to the north pole (1), and its cube.
void ShadeRingVertex(CVertex& p, float z, float r, float u2) {
  const float a = z * 0.5f * (1.0f / r) + 0.5f;
  const float s = a * a * a;
  p.Map.Init(a, u2);
  p.SetDiffuse(s, s, s, 1);
}

void Poles(CObject3D* o, float r) {
  o->Vertices[0].Stok.Init(0, 0, -r);
  o->Vertices[0].Map.Init(-1.5f, 0);
  o->Vertices[0].SetDiffuse(0, 0, 0, 1);
  o->Vertices[1].Stok.Init(0, 0, r);
  o->Vertices[1].Map.Init(2.5f, 0);
  o->Vertices[1].SetDiffuse(1, 1, 1, 1);
}

// Latitude of OpenSphere2 and OpenSphere3 as a mapping coordinate; the sine is held
// to [-1, 1] so that rounding at the poles cannot make it NaN.
float LatitudeMap(float axial, float r) {
  float s = axial * (1.0f / r);
  if (s > 1.0f) s = 1.0f;
  if (s < -1.0f) s = -1.0f;
  return asinf(s) * 0.31830987f + 0.5f;
}

// Around-the-axis mapping of OpenSphere2 and OpenSphere3: j/n, or with flag a run
// from 0 up to 1 at the half-way vertex and back to 0.
float AroundMap(int j, int n, int flag) {
  if (!flag) return (float)j * (1.0f / (float)n);
  const int half = n / 2;
  const float w = 1.0f / (float)half;
  return j < half ? (float)j * w : 1.0f - (float)(j - half) * w;
}

// The inward domes OpenSphere and OpenSphereTri: rings of n + 1 vertices
// (the last closes the seam), staggered by half a segment on odd rings when asked.
void Dome(CObject3D* o, float r, int n, bool staggered) {
  const int ring = n + 1;
  Begin(o, (n - 1) * ring + 2, 2 * n * (n - 1));
  const float k = 1.0f / (float)n;
  Poles(o, r);
  for (int i = 0; i <= n - 2; ++i) {
    const float phi = ((float)(i + 1) * kPi) * k;
    const float z = -cosf(phi) * r, rho = sinf(phi) * r;
    const bool odd = staggered && (i & 1);
    for (int j = 0; j <= n; ++j) {
      const float t = RingAngle(odd ? 0.5f + (float)j : (float)j, k);
      CVertex& p = o->Vertices[2 + i * ring + j];
      p.Stok.Init(rho * cosf(t), rho * sinf(t), z);
      ShadeRingVertex(p, z, r, (float)j * k);
    }
  }
  if (!KeepFinite(o)) return;
  for (int i = 0; i <= n - 3; ++i) {
    const int A = 2 + i * ring, B = A + ring;
    for (int j = 0; j < n; ++j) {
      const int f = 2 * (i * n + j);
      if (staggered && (i & 1)) {
        SetFace(o, f, A + j, A + j + 1, B + j + 1);
        SetFace(o, f + 1, A + j, B + j + 1, B + j);
      } else {
        SetFace(o, f, A + j + 1, B + j, A + j);
        SetFace(o, f + 1, A + j + 1, B + j + 1, B + j);
      }
    }
  }
  const int C = 2 + ring * (n - 2);
  for (int j = 0; j < n; ++j) {
    SetFace(o, 2 * n * (n - 2) + j, 0, 3 + j, 2 + j);
    SetFace(o, n * (2 * n - 3) + j, 1, C + j, C + j + 1);
  }
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetRefTexture();
}

}  // namespace

void CObject3D::Sphere(float r, int n) {
  n = Count(this, n, 2, kMaxSegments);
  if (!n) return;
  Begin(this, n * (n - 1) + 2, 2 * n * (n - 1));
  const float k = 1.0f / (float)n;
  Poles(this, r);
  for (int i = 0; i <= n - 2; ++i) {
    const float phi = ((float)(i + 1) * kPi) * k;
    const float z = -cosf(phi) * r, rho = sinf(phi) * r;
    for (int j = 0; j < n; ++j) {
      const float t = RingAngle((float)j, k);
      CVertex& p = Vertices[2 + i * n + j];
      p.Stok.Init(rho * cosf(t), rho * sinf(t), z);
      ShadeRingVertex(p, z, r, (float)j * k);
    }
  }
  if (!KeepFinite(this)) return;
  for (int i = 0; i <= n - 3; ++i) {
    const int A = 2 + i * n, B = A + n;
    for (int j = 0; j < n; ++j) {
      const int j1 = (j + 1) % n;
      SetFace(this, 2 * (i * n + j), A + j1, A + j, B + j);
      SetFace(this, 2 * (i * n + j) + 1, A + j1, B + j, B + j1);
    }
  }
  const int C = n * (n - 2) + 2;
  for (int j = 0; j < n; ++j) {
    const int j1 = (j + 1) % n;
    SetFace(this, 2 * n * (n - 2) + j, 0, 2 + j, 2 + j1);
    SetFace(this, n * (2 * n - 3) + j, 1, C + j1, C + j);
  }
  SetFaces();
  CalculateNormals(-1);
  SetRefTexture();
}

void CObject3D::OpenSphere(float r, int n) {
  n = Count(this, n, 2, kMaxSegments);
  if (!n) return;
  Dome(this, r, n, false);
}

void CObject3D::OpenSphereTri(float r, int n) {
  n = Count(this, n, 2, kMaxSegments);
  if (!n) return;
  Dome(this, r, n, true);
}

void CObject3D::OpenSphere2(float r, int n, int flag) {
  n = Count(this, n, 3, kMaxSegments);
  if (!n) return;
  const int ring = n + 1;
  Begin(this, (n - 1) * ring + 2, 2 * n * (n - 1));
  const float k = 1.0f / (float)n;
  const float step = 1.0f / (float)(n - 2);
  const float quarter = kPi / (float)(2 * n);
  for (int i = 0; i <= n - 2; ++i) {
    const float phi = ((float)i * kPi) * step;
    const float z = -cosf(phi) * r, rho = sinf(phi) * r;
    for (int j = 0; j <= n; ++j) {
      float t = RingAngle((float)j, k);
      if (j & 1) t += quarter;
      CVertex& p = Vertices[2 + i * ring + j];
      p.Stok.Init(rho * cosf(t), rho * sinf(t), z);
      p.Map.Init(AroundMap(j, n, flag), LatitudeMap(z, r));
      p.SetDiffuse(1, 1, 1, 1);
    }
  }
  Vertices[0].Stok.Init(0, 0, -r);
  Vertices[1].Stok.Init(0, 0, r);
  Vertices[0].Map.Init(0, 0);
  Vertices[1].Map.Init(0, 0);
  Vertices[0].SetDiffuse(1, 1, 1, 1);
  Vertices[1].SetDiffuse(1, 1, 1, 1);
  if (!KeepFinite(this)) return;
  for (int i = 0; i <= n - 3; ++i) {
    const int A = 2 + i * ring, B = A + ring;
    for (int j = 0; j < n; ++j) {
      SetFace(this, 2 * (i * n + j), A + j + 1, B + j, A + j);
      SetFace(this, 2 * (i * n + j) + 1, A + j + 1, B + j + 1, B + j);
    }
  }
  const int C = 2 + ring * (n - 2);
  for (int j = 0; j < n; ++j) {
    SetFace(this, 2 * n * (n - 2) + j, 0, 3 + j, 2 + j);
    SetFace(this, 2 * n * (n - 2) + n + j, 1, C + j, C + j + 1);
  }
  SetFaces();
  CalculateNormals2(-1);
  SetRefTexture();
}

void CObject3D::OpenSphere2(float r, int n) { OpenSphere2(r, n, 0); }

void CObject3D::OpenSphere3(float r, int n, int flag) {
  n = Count(this, n, 2, kMaxSegments);
  if (!n) return;
  const int ring = n + 1;
  Begin(this, n * ring, 2 * n * (n - 1));
  const float k = 1.0f / (float)n;
  const float step = 1.0f / (float)(n - 1);
  for (int i = 0; i < n; ++i) {
    const float lambda = ((float)i * kPi) * step;
    const float rho = sinf(lambda) * r, y = -cosf(lambda) * r;
    for (int j = 0; j <= n; ++j) {
      const float t = RingAngle((float)j, k);
      CVertex& p = Vertices[i * ring + j];
      p.Stok.Init(cosf(t) * rho, y, sinf(t) * rho);
      p.Map.Init(AroundMap(j, n, flag), LatitudeMap(y, r));
      p.SetDiffuse(1, 1, 1, 1);
    }
  }
  if (!KeepFinite(this)) return;
  // Written wound the other way, then reversed.
  for (int i = 0; i <= n - 2; ++i) {
    const int A = i * ring, B = A + ring;
    for (int j = 0; j < n; ++j) {
      SetFace(this, 2 * (i * n + j), A + j + 1, B + j, A + j);
      SetFace(this, 2 * (i * n + j) + 1, A + j + 1, B + j + 1, B + j);
    }
  }
  SetFaces();
  InverseOrientation(1);
  CalculateNormals2(-1);
  SetRefTexture();
}

void CObject3D::OpenSphere3(float r, int n) { OpenSphere3(r, n, 0); }

void CObject3D::Bone(float length) {
  static const int kFaces[8][3] = {{0, 2, 3}, {0, 3, 4}, {0, 4, 5}, {0, 5, 2},
                                   {1, 2, 5}, {1, 3, 2}, {1, 4, 3}, {1, 5, 4}};
  const float c = 0.5f * length;
  Begin(this, 6, 8);
  Vertices[0].Stok.Init(0, 0, -length);
  Vertices[1].Stok.Init(0, 0, length);
  Vertices[2].Stok.Init(-c, -c, 0);
  Vertices[3].Stok.Init(c, -c, 0);
  Vertices[4].Stok.Init(c, c, 0);
  Vertices[5].Stok.Init(-c, c, 0);
  if (!KeepFinite(this)) return;
  for (int f = 0; f < 8; ++f) SetFace(this, f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
  SetFaces();
  CalculateNormals(-1);
  SetRefTexture();
}

void CObject3D::InverseOrientation(int flip) {
  for (int i = 0; i < nFaces; ++i) {
    CFace& f = Faces[i];
    const int t = f.v1;
    f.v1 = f.v2;
    f.v2 = t;
  }
  SetFaces();
  if (!flip) return;
  for (int i = 0; i < nFaces; ++i) Faces[i].Norm.neg();
  for (int i = 0; i < nVertices; ++i) Vertices[i].Norm.neg();
}

void CObject3D::InverseOrientation() { InverseOrientation(1); }
