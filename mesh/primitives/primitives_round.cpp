// Generators of CObject3D made of rings of vertices: cone, cylinders and tubes,
// arrow, horn and torus.
#include <math.h>    // Required for: cosf(), sinf()
#include <stdlib.h>  // Required for: rand()
#include <string.h>  // Required for: strcpy()

#include "mesh/object/object3d.h"
#include "mesh/primitives/generator.h"

namespace {

using namespace generator;

// Segment counts from scripts: fewer than three make no cap, fan or tube (and
// Cylindre2 and Arrow would write past their faces); more than this are clamped.
constexpr int kMinSegments = 3;
constexpr int kMaxSegments = 4096;
// Tore has 3n/2 rings of n vertices.
constexpr int kMaxTorusSegments = 1024;






void Close(CObject3D* o) {
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetRefTexture();
}

void SetFace(CObject3D* o, int f, int a, int b, int c) {
  o->Faces[f].Init(a, b, c);
  o->Faces[f].tag = 0;
}

// Cosine and sine of ring angle i of a ring whose step factor is k = 1/n.
struct Angle {
  float c, s;
  Angle(int i, float k) {
    const float t = ((float)i * 6.2831855f) * k;
    c = cosf(t);
    s = sinf(t);
  }
};

void CapMap(CVertex& p, const Angle& a) { p.Map.Init(0.5f + 0.5f * a.c, 0.5f + 0.5f * a.s); }

// The vertices of Cylindre3: two rings of n along z, each closed by a copy of its first.
void TaperedTube(CObject3D* o, float h, float r1, float r2, int n) {
  Begin(o, 2 * n + 2, 2 * n);
  const float k = 1.0f / (float)n;
  for (int i = 0; i < n; ++i) {
    const Angle a(i, k);
    CVertex& top = o->Vertices[i];
    CVertex& bottom = o->Vertices[n + 1 + i];
    top.Stok.Init(r1 * a.c, r1 * a.s, h * 0.5f);
    top.Map.Init((float)i * k, 0);
    bottom.Stok.Init(r2 * a.c, r2 * a.s, h * -0.5f);
    bottom.Map.Init((float)i * k, 1);
  }
  o->Vertices[n] = o->Vertices[0];
  o->Vertices[2 * n + 1] = o->Vertices[n + 1];
  if (!KeepFinite(o)) return;
  for (int i = 0; i < n; ++i) o->Carre(2 * i, i, i + 1, n + i + 2, n + i + 1);
}

// The vertices and faces of CorDeChasse: four rings of n + 1 along z.
void Horn(CObject3D* o, float L, float r1, float r2, int n) {
  const int ring = n + 1;
  Begin(o, 4 * ring, 6 * n);
  const float k = 1.0f / (float)n;
  const float z[4] = {0.5f * L, -0.100000024f * L, -0.3f * L, -0.5f * L};
  const float radius[4] = {r1, 0.3f * r2 + 0.7f * r1, (r2 + r1) * 0.5f, 1.5f * r2};
  const float v[4] = {0.0f, 0.6f, 0.8f, 1.0f};
  for (int q = 0; q < 4; ++q) {
    for (int i = 0; i < n; ++i) {
      const Angle a(i, k);
      float rho = radius[q];
      // The three-sided horn gets a random flare (not reproducible).
      if (q == 3 && n == 3) rho = r2 * (1.0f + (float)(rand() % 15) * 0.033333335f);
      CVertex& p = o->Vertices[q * ring + i];
      p.Stok.Init(rho * a.c, rho * a.s, z[q]);
      p.Map.Init((float)i * k, v[q]);
    }
    o->Vertices[q * ring + n] = o->Vertices[q * ring];
  }
  if (!KeepFinite(o)) return;
  for (int i = 0; i < n; ++i) {
    o->Carre(2 * i, i, i + 1, n + i + 2, n + i + 1);
    o->Carre(2 * n + 2 * i, n + 1 + i, n + 2 + i, 2 * n + 3 + i, 2 * n + 2 + i);
    o->Carre(4 * n + 2 * i, 2 * n + 2 + i, 2 * n + 3 + i, 3 * n + 4 + i, 3 * n + 3 + i);
  }
}

}  // namespace

void CObject3D::Cylindre(float h, float r, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Begin(this, 4 * n + 6, 4 * n);
  const float k = 1.0f / (float)n;
  const float top = h * 0.5f, bottom = h * -0.5f;
  Vertices[0].Stok.Init(0, 0, top);
  Vertices[1].Stok.Init(0, 0, bottom);
  Vertices[0].Map.Init(0.5f, 0.5f);
  Vertices[1].Map.Init(0.5f, 0.5f);
  for (int i = 0; i <= n; ++i) {
    const Angle a(i, k);
    const float x = r * a.c, y = r * a.s;
    CVertex& capTop = Vertices[2 + i];
    CVertex& sideTop = Vertices[n + 3 + i];
    CVertex& sideBottom = Vertices[2 * n + 4 + i];
    CVertex& capBottom = Vertices[3 * n + 5 + i];
    capTop.Stok.Init(x, y, top);
    CapMap(capTop, a);
    sideTop.Stok.Init(x, y, top);
    sideTop.Map.Init((float)i * k, 0);
    sideBottom.Stok.Init(x, y, bottom);
    sideBottom.Map.Init((float)i * k, 1);
    capBottom.Stok.Init(x, y, bottom);
    CapMap(capBottom, a);
  }
  if (!KeepFinite(this)) return;
  for (int i = 0; i < n; ++i) {
    const int next = (i + 1) % n;
    SetFace(this, i, 0, 2 + next, 2 + i);
    SetFace(this, n + i, 1, 3 * n + 5 + i, 3 * n + 5 + next);
    Carre(2 * n + 2 * i, n + 3 + i, n + 4 + i, 2 * n + 5 + i, 2 * n + 4 + i);
  }
  Close(this);
}

void CObject3D::Cone(float h, float r, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Begin(this, 2 * n + 2, 2 * n);
  const float k = 1.0f / (float)n;
  Vertices[0].Stok.Init(0, h * -0.5f, 0);
  Vertices[1].Stok.Init(0, h * 0.5f, 0);
  for (int i = 0; i < n; ++i) {
    const Angle a(i, k);
    Vertices[2 + i].Stok.Init(r * a.c, h * 0.5f, r * a.s);
    Vertices[n + 2 + i].Stok = Vertices[2 + i].Stok;
  }
  if (!KeepFinite(this)) return;
  for (int i = 0; i < n; ++i) {
    const int next = (i + 1) % n;
    SetFace(this, i, 0, 2 + next, 2 + i);
    SetFace(this, n + i, 1, n + 2 + i, n + 2 + next);
  }
  Close(this);
}

void CObject3D::Cylindre2(float h, float r, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Begin(this, 6 * n, 4 * n - 4);
  const float k = 1.0f / (float)n;
  const float top = h * 0.5f, bottom = h * -0.5f;
  for (int j = 0; j < n; ++j) {
    const Angle a(j, k), b(j + 1, k);
    CVertex* q = Vertices + 4 * j;
    q[0].Stok.Init(r * a.c, top, r * a.s);
    q[1].Stok.Init(r * b.c, top, r * b.s);
    q[2].Stok.Init(r * b.c, bottom, r * b.s);
    q[3].Stok.Init(r * a.c, bottom, r * a.s);
    q[0].Map.Init(0, 0);
    q[1].Map.Init(1, 0);
    q[2].Map.Init(1, 1);
    q[3].Map.Init(0, 1);
    Vertices[4 * n + j].Stok.Init(r * a.c, top, r * a.s);
    Vertices[5 * n + j].Stok.Init(r * a.c, bottom, r * a.s);
    CapMap(Vertices[4 * n + j], a);
    CapMap(Vertices[5 * n + j], a);
  }
  if (!KeepFinite(this)) return;
  for (int j = 0; j < n; ++j) {
    SetFace(this, 2 * j, 4 * j, 4 * j + 1, 4 * j + 2);
    SetFace(this, 2 * j + 1, 4 * j, 4 * j + 2, 4 * j + 3);
  }
  for (int m = 0; m <= n - 3; ++m) {
    SetFace(this, 2 * n + m, 4 * n, 4 * n + 2 + m, 4 * n + 1 + m);
    SetFace(this, 3 * n - 2 + m, 5 * n, 5 * n + 1 + m, 5 * n + 2 + m);
  }
  Close(this);
}

void CObject3D::Cylindre2pair(float h, float r, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Begin(this, 6 * n + 2, 4 * n);
  const float k = 1.0f / (float)n;
  const float top = h * 0.5f, bottom = h * -0.5f;
  Vertices[0].Stok.Init(0, top, 0);
  Vertices[1].Stok.Init(0, bottom, 0);
  for (int j = 0; j < n; ++j) {
    const Angle a(j, k), b(j + 1, k);
    CVertex* q = Vertices + 4 * j + 2;
    q[0].Stok.Init(r * a.c, top, r * a.s);
    q[1].Stok.Init(r * b.c, top, r * b.s);
    q[2].Stok.Init(r * b.c, bottom, r * b.s);
    q[3].Stok.Init(r * a.c, bottom, r * a.s);
    q[0].Map.Init(0, 0);
    q[1].Map.Init(1, 0);
    q[2].Map.Init(1, 1);
    q[3].Map.Init(0, 1);
    Vertices[4 * n + 2 + j].Stok.Init(r * a.c, top, r * a.s);
    Vertices[5 * n + 2 + j].Stok.Init(r * a.c, bottom, r * a.s);
    CapMap(Vertices[4 * n + 2 + j], a);
    CapMap(Vertices[5 * n + 2 + j], a);
  }
  if (!KeepFinite(this)) return;
  for (int j = 0; j < n; ++j) {
    const int next = (j + 1) % n;
    SetFace(this, 2 * j, 4 * j + 2, 4 * j + 3, 4 * j + 4);
    SetFace(this, 2 * j + 1, 4 * j + 2, 4 * j + 4, 4 * j + 5);
    SetFace(this, 2 * n + 2 * j, 0, 4 * n + 2 + next, 4 * n + 2 + j);
    SetFace(this, 2 * n + 2 * j + 1, 1, 5 * n + 2 + j, 5 * n + 2 + next);
  }
  Close(this);
  InvertYMap();
  InvertXMap();
}

void CObject3D::Cylindre3(float h, float r1, float r2, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  TaperedTube(this, h, r1, r2, n);
  if (nVertices) Close(this);
}

void CObject3D::Cylindre3void(float h, float r1, float r2, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  TaperedTube(this, h, r1, r2, n);
}

void CObject3D::Arrow(float length, float r, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Begin(this, 4 * n + 1, 8 * n - 2);
  const float k = 1.0f / (float)n;
  const float shaftEnd = 0.8f * length;
  Vertices[0].Stok.Init(0, 0, length);
  Vertices[0].SetDiffuse(1, 1, 1, 1);
  for (int i = 0; i < n; ++i) {
    const Angle a(i, k);
    const float x = r * a.c, y = r * a.s;
    const float first = i == 0 ? 1.0f : 0.0f;  // v of the mapping
    CVertex* ring[4] = {Vertices + 1 + i, Vertices + n + 1 + i, Vertices + 2 * n + 1 + i, Vertices + 3 * n + 1 + i};
    ring[0]->Stok.Init(x, y, 0);
    ring[1]->Stok.Init(x, y, 0);
    ring[2]->Stok.Init(x, y, shaftEnd);
    ring[3]->Stok.Init(2 * r * a.c, 2 * r * a.s, shaftEnd);
    for (int q = 0; q < 3; ++q) {
      ring[q]->SetDiffuse(1, 1, 1, 1);
      ring[q]->Map.Init(0, first);
    }
    ring[3]->SetDiffuse(0.75f, 0.75f, 0.75f, 1);
    ring[3]->Map.Init(1, first);
  }
  if (!KeepFinite(this)) return;
  for (int i = 0; i < n; ++i) {
    const int j = (i + 1) % n;
    const int a = 1 + i, b = n + 1 + i, c = 2 * n + 1 + i, d = 3 * n + 1 + i;
    const int a1 = 1 + j, b1 = n + 1 + j, c1 = 2 * n + 1 + j, d1 = 3 * n + 1 + j;
    SetFace(this, i, d, 0, d1);
    SetFace(this, n + 2 * i, a, b, b1);
    SetFace(this, n + 2 * i + 1, a, b1, a1);
    SetFace(this, 3 * n + 2 * i, b, c, c1);
    SetFace(this, 3 * n + 2 * i + 1, b, c1, b1);
    SetFace(this, 5 * n + 2 * i, c, d, d1);
    SetFace(this, 5 * n + 2 * i + 1, c, d1, c1);
  }
  for (int m = 2; m <= n - 1; ++m) SetFace(this, 7 * n + m - 2, 1, m, m % n + 1);
  for (int i = 0; i < nFaces; ++i) {
    Faces[i].nL = 0;
    Faces[i].nT = 0;
    Faces[i].ref = 0;
    Faces[i].tag = 0;
  }
  SetFaces();
  CalculateNormals(-1);
}

void CObject3D::CorDeChasse(float length, float r1, float r2, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Horn(this, length, r1, r2, n);
  if (nVertices) Close(this);
}

void CObject3D::CorDeChassevoid(float length, float r1, float r2, int n) {
  n = Count(this, n, kMinSegments, kMaxSegments);
  if (!n) return;
  Horn(this, length, r1, r2, n);
}

void CObject3D::Tore(float R, float r, int n) {
  n = Count(this, n, kMinSegments, kMaxTorusSegments);
  if (!n) return;
  const int rings = 3 * n / 2;
  Begin(this, n * rings, 2 * n * rings);
  const float k = 1.0f / (float)n;
  const float kr = 1.0f / (float)rings;
  for (int i = 0; i < rings; ++i) {
    const Angle alpha(i, kr);
    for (int j = 0; j < n; ++j) {
      const Angle theta(j, k);
      const float w = theta.c * r + R;
      CVertex& p = Vertices[i * n + j];
      p.Stok.Init(w * alpha.c, theta.s * r, w * alpha.s);
      p.Map.Init((float)i * kr, (float)j * k);
      p.SetDiffuse(1, 1, 1, 1);
    }
  }
  if (!KeepFinite(this)) return;
  for (int i = 0; i < rings; ++i) {
    const int i1 = (i + 1) % rings;
    for (int j = 0; j < n; ++j) {
      const int j1 = (j + 1) % n;
      Carre(2 * (i * n + j), i * n + j, i * n + j1, i1 * n + j1, i1 * n + j);
    }
  }
  Close(this);
}
