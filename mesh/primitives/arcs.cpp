// Half-ring generators of CObject3D: a bar of rectangular cross-section bent through
// half a turn about z and closed at both ends (Arc, the half-pipe Arc1, smooth Arc0).
#include <math.h>    // Required for: cosf(), sinf()
#include <string.h>  // Required for: strcpy()

#include "mesh/object/object3d.h"
#include "mesh/primitives/generator.h"

namespace {

using namespace generator;

// Segment counts from scripts: at least one; more than this are clamped.
constexpr int kMaxSegments = 4096;

// The single-precision sine at -pi.
constexpr float kSinMinusPi = 8.742278e-8f;



// Builds either form: inner radius a, outer radius b, half depth d, the shift along
// +y, and `shared` for Arc0's one vertex per corner of the cross-section.
void HalfRing(CObject3D* o, float a, float b, float d, float shift, int n, bool shared) {
  if (n < 1) {
    Clear(o);
    return;
  }
  if (n > kMaxSegments) n = kMaxSegments;
  const int perRing = shared ? 4 : 8;
  Clear(o);
  o->Init(shared ? 4 * n + 4 : 8 * n + 16, 8 * n + 4);
  strcpy(o->Name, "OBJ");

  const float k = 1.0f / (float)n;
  static const float kV[4] = {0.5f, 0.0f, 0.5f, 1.0f};
  for (int i = 0; i <= n; ++i) {
    const float t = (float)i * k;
    const float theta = ((float)i * kPi) * k - kPi;
    const float c = cosf(theta), s = sinf(theta);
    const CVector corner[4] = {{a * c, a * s, -d}, {a * c, a * s, d}, {b * c, b * s, -d}, {b * c, b * s, d}};
    for (int q = 0; q < perRing; ++q) {
      CVertex& p = o->Vertices[perRing * i + q];
      p.Stok = corner[q & 3];
      p.Map.Init(t, kV[q & 3]);
    }
  }
  if (!shared) {
    CVertex* cap = o->Vertices + 8 * n + 8;
    cap[0].Stok.Init(-a, a * kSinMinusPi, -d);
    cap[1].Stok.Init(-a, a * kSinMinusPi, d);
    cap[2].Stok.Init(-b, b * kSinMinusPi, -d);
    cap[3].Stok.Init(-b, b * kSinMinusPi, d);
    cap[4].Stok.Init(a, 0, -d);
    cap[5].Stok.Init(a, 0, d);
    cap[6].Stok.Init(b, 0, -d);
    cap[7].Stok.Init(b, 0, d);
  }
  for (int i = 0; i < o->nVertices; ++i) {
    CVector& p = o->Vertices[i].Stok;
    p.y += shift;
    if (!__builtin_isfinite(p.x) || !__builtin_isfinite(p.y) || !__builtin_isfinite(p.z)) {
      Clear(o);
      return;
    }
  }

  for (int i = 0; i < n; ++i) {
    const int f = 8 * i;
    if (shared) {
      const int j = 4 * i;
      o->Carre(f, j, j + 4, j + 5, j + 1);          // inner wall
      o->Carre(f + 2, j + 3, j + 7, j + 6, j + 2);  // outer wall
      o->Carre(f + 4, j + 1, j + 5, j + 7, j + 3);  // top
      o->Carre(f + 6, j + 2, j + 6, j + 4, j);      // bottom
    } else {
      const int k8 = 8 * i;
      o->Carre(f, k8, k8 + 8, k8 + 9, k8 + 1);
      o->Carre(f + 2, k8 + 3, k8 + 11, k8 + 10, k8 + 2);
      o->Carre(f + 4, k8 + 5, k8 + 13, k8 + 15, k8 + 7);
      o->Carre(f + 6, k8 + 6, k8 + 14, k8 + 12, k8 + 4);
    }
  }
  const int e = 8 * n;
  if (shared) {
    o->Carre(e, 0, 1, 3, 2);
    o->Carre(e + 2, 4 * n + 2, 4 * n + 3, 4 * n + 1, 4 * n);
  } else {
    o->Carre(e, e + 8, e + 9, e + 11, e + 10);
    o->Carre(e + 2, e + 14, e + 15, e + 13, e + 12);
  }
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetRefTexture();
}

}  // namespace

void CObject3D::Arc(float R, float W, int n) { HalfRing(this, R, R + W, W, (2 * R + W) / 2, n, false); }

void CObject3D::Arc1(float R1, float R2, float H, int n) { HalfRing(this, R1, R2, H, (2 * R1 + H) / 2, n, false); }

void CObject3D::Arc0(float R, float W, int n) { HalfRing(this, R, R + W, W, (2 * R + W) / 2, n, true); }
