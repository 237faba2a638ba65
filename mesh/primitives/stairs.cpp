// Staircase and tunnel-piece generators of CObject3D: straight or turning stairs
// (Escalier, and Escalier2 whose steps share corners) and arched tunnel prisms.
#include <math.h>    // Required for: cosf(), sinf()
#include <string.h>  // Required for: strcpy()

#include "mesh/object/object3d.h"
#include "mesh/primitives/generator.h"

namespace {

using namespace generator;

// Step and segment counts from scripts above this are clamped.
constexpr int kMaxCount = 4096;

constexpr float kDegToRad = 0.017453294f;


// Replaces the geometry with zeroed arrays; Name and Status are the caller's.
void BeginKeepingName(CObject3D* o, int nv, int nf) {
  Clear(o);
  o->Init2(nv, nf, 0);
}


// Pointers, normals, then every vertex tag and face attribute cleared.
void Finish(CObject3D* o) {
  o->SetFaces();
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].nL = 0;
    o->Faces[i].nT = 0;
    o->Faces[i].tag = 0;
  }
  o->CalculateNormals(-1);
  o->SetRefTexture();
}

// The frame of a flight: boundary k at height y on the outer (+) or inner (-) side.
struct Flight {
  float c, e, o, l;
  int s;
  CVector At(int k, float y, bool outer) const {
    if (l > 0) {
      const float a = (float)k * o * kDegToRad;
      const float R = outer ? l + e / 2 : l - e / 2;
      return CVector{sinf(a) * R, y, cosf(a) * R};
    }
    return CVector{(float)k * c / (float)s, y, outer ? e / 2 : -e / 2};
  }
};

// Writes vertex i at a frame point with its mapping.
struct Writer {
  CObject3D* obj;
  const Flight& fl;
  void operator()(int i, int k, float y, bool outer, float u, float v) const {
    obj->Vertices[i].Stok = fl.At(k, y, outer);
    obj->Vertices[i].Map.Init(u, v);
  }
  void Face(int f, int a, int b, int c) const {
    obj->Faces[f].Init(a, b, c);
    obj->Faces[f].tag = 0;
  }
};

constexpr bool kOut = true, kIn = false;

// Step 0 of both stair forms: vertices 0 to 19, faces 0 to 9.
void FirstStep(const Writer& w, float r, float d) {
  const float lo = -d / 2, hi = d / 2, rise = r - d / 2;
  w(0, 0, lo, kOut, 0, 1);
  w(1, 0, hi, kOut, 0, 0);
  w(2, 0, lo, kIn, 1, 1);
  w(3, 0, hi, kIn, 1, 0);
  w(4, 0, lo, kIn, 0, 0);
  w(5, 0, hi, kIn, 1, 0);
  w(6, 1, hi, kIn, 1, 1);
  w(7, 1, rise, kIn, 0, 1);
  w(8, 0, lo, kOut, 0, 1);
  w(9, 0, hi, kOut, 1, 1);
  w(10, 1, hi, kOut, 1, 0);
  w(11, 1, rise, kOut, 0, 0);
  w(12, 0, lo, kOut, 0, 0);
  w(13, 0, lo, kIn, 1, 0);
  w(14, 1, rise, kIn, 1, 1);
  w(15, 1, rise, kOut, 0, 1);
  w(16, 0, hi, kOut, 0, 0);
  w(17, 1, hi, kOut, 1, 0);
  w(18, 1, hi, kIn, 1, 1);
  w(19, 0, hi, kIn, 0, 1);
  static const int kFaces[10][3] = {{1, 3, 2},    {1, 2, 0},    {4, 5, 6},    {4, 6, 7},    {11, 10, 9},
                                    {11, 9, 8},   {12, 13, 14}, {12, 14, 15}, {16, 17, 18}, {16, 18, 19}};
  for (int f = 0; f < 10; ++f) w.Face(f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
}

// The four vertices and two faces that close the top end of the flight.
void EndCap(const Writer& w, int v, int f, int s, float yB, float yT) {
  w(v, s, yB, kOut, 0, 1);
  w(v + 1, s, yT, kOut, 1, 1);
  w(v + 2, s, yT, kIn, 1, 0);
  w(v + 3, s, yB, kIn, 0, 0);
  w.Face(f, v + 3, v + 2, v + 1);
  w.Face(f + 1, v + 3, v + 1, v);
}

// Stairs of either form; `shared` for Escalier2.
void Stairs(CObject3D* o, float c, float d, float e, float f, int s, float l, float ang, bool shared) {
  // The rise per step divides by s - 1: one step or none is refused.
  if (s < 2) {
    Clear(o);
    return;
  }
  if (s > kMaxCount) s = kMaxCount;
  BeginKeepingName(o, shared ? 20 * s + 4 : 22 * s + 2, 12 * s);
  strcpy(o->Name, "OBJ");
  const Flight fl{c, e, ang, l, s};
  const Writer w{o, fl};
  const float r = f / (float)(s - 1);
  FirstStep(w, r, d);
  int face = 10;
  for (int k = 1; k < s; ++k) {
    const float yF = (float)k * r - d / 2, yB = (float)(k + 1) * r - d / 2;
    const float yT = (float)k * r + d / 2, yP = (float)(k - 1) * r + d / 2;
    if (!shared) {
      const int b = 22 * k - 2;
      w(b, k, yF, kOut, 0, 0);
      w(b + 1, k, yF, kIn, 1, 0);
      w(b + 2, k + 1, yB, kIn, 1, 1);
      w(b + 3, k + 1, yB, kOut, 0, 1);
      w(b + 4, k, yT, kOut, 0, 0);
      w(b + 5, k + 1, yT, kOut, 1, 0);
      w(b + 6, k + 1, yT, kIn, 1, 1);
      w(b + 7, k, yT, kIn, 0, 1);
      w(b + 8, k, yF, kIn, 0, 0);
      w(b + 9, k, yP, kIn, 1, 0);
      w(b + 10, k, yT, kIn, 0, 0);
      w(b + 11, k + 1, yT, kIn, 1, 1);
      w(b + 12, k + 1, yB, kIn, 0, 1);
      w(b + 13, k, yF, kOut, 0, 1);
      w(b + 14, k, yP, kOut, 1, 1);
      w(b + 15, k, yT, kOut, 0, 0);
      w(b + 16, k + 1, yT, kOut, 1, 0);
      w(b + 17, k + 1, yB, kOut, 0, 0);
      w(b + 18, k, yP, kIn, 0, 1);
      w(b + 19, k, yT, kIn, 1, 1);
      w(b + 20, k, yT, kOut, 1, 0);
      w(b + 21, k, yP, kOut, 0, 0);
      const int faces[12][3] = {
          {b, b + 1, b + 2},           {b, b + 2, b + 3},           // underside
          {b + 4, b + 5, b + 6},       {b + 4, b + 6, b + 7},       // tread
          {b + 8, b + 9, b + 11},      {b + 8, b + 11, b + 12},     // inner side
          {b + 9, b + 10, b + 11},     {b + 17, b + 16, b + 14},    //
          {b + 17, b + 14, b + 13},    {b + 16, b + 15, b + 14},    // outer side
          {b + 21, b + 20, b + 19},    {b + 21, b + 19, b + 18},    // riser
      };
      for (const auto& t : faces) w.Face(face++, t[0], t[1], t[2]);
      if (k == s - 1) EndCap(w, b + 22, face, s, yB, yT);
    } else {
      const int Z = 20 * k;
      // Corners of the step below: underside end, inner and outer side ends.
      const int uIn = k == 1 ? 14 : Z - 20, uOut = k == 1 ? 15 : Z - 19;
      const int iIn = k == 1 ? 7 : Z - 10, tIn = k == 1 ? 6 : Z - 11;
      const int tOut = k == 1 ? 10 : Z - 6, iOut = k == 1 ? 11 : Z - 5;
      w(Z, k + 1, yB, kIn, 1, 1);
      w(Z + 1, k + 1, yB, kOut, 0, 1);
      w(Z + 2, k, yT, kOut, 0, 0);
      w(Z + 3, k + 1, yT, kOut, 1, 0);
      w(Z + 4, k + 1, yT, kIn, 1, 1);
      w(Z + 5, k, yT, kIn, 0, 1);
      w(Z + 6, k, yF, kIn, 0, 0);
      w(Z + 7, k, yP, kIn, 0, 0);
      w(Z + 8, k, yT, kIn, 0, 0);
      w(Z + 9, k + 1, yT, kIn, 1, 1);
      w(Z + 10, k + 1, yB, kIn, 0, 1);
      w(Z + 11, k, yF, kOut, 0, 0);
      w(Z + 12, k, yP, kOut, 0, 0);
      w(Z + 13, k, yT, kOut, 0, 0);
      w(Z + 14, k + 1, yT, kOut, 1, 0);
      w(Z + 15, k + 1, yB, kOut, 0, 0);
      w(Z + 16, k, yP, kIn, 0, 1);
      w(Z + 17, k, yT, kIn, 1, 1);
      w(Z + 18, k, yT, kOut, 1, 0);
      w(Z + 19, k, yP, kOut, 0, 0);
      o->Vertices[uOut].Map.Init(0, 0);
      o->Vertices[uIn].Map.Init(1, 0);
      o->Vertices[iIn].Map.Init(0, 0);
      o->Vertices[tIn].Map.Init(1, 0);
      o->Vertices[tOut].Map.Init(1, 1);
      o->Vertices[iOut].Map.Init(0, 1);
      const int faces[12][3] = {
          {uOut, uIn, Z},              {uOut, Z, Z + 1},            // underside
          {Z + 2, Z + 3, Z + 4},       {Z + 2, Z + 4, Z + 5},       // tread
          {iIn, tIn, Z + 9},           {iIn, Z + 9, Z + 10},        // inner side
          {tIn, Z + 8, Z + 9},         {Z + 15, Z + 14, tOut},      //
          {Z + 15, tOut, iOut},        {Z + 14, Z + 13, tOut},      // outer side
          {Z + 19, Z + 18, Z + 17},    {Z + 19, Z + 17, Z + 16},    // riser
      };
      for (const auto& t : faces) w.Face(face++, t[0], t[1], t[2]);
      if (k == s - 1) EndCap(w, Z + 20, face, s, yB, yT);
    }
  }
  if (!KeepFinite(o)) return;
  Finish(o);
}

// The tunnel profile: the flat top edge closed by an arch of `arch` points of
// half a circle of radius w about (0, B), from (w, B) to (-w, B).
struct Profile {
  float w, B, half;
  CVector2 Point(int i, int last, int arch) const {
    if (i == 0) return CVector2{{w}, {half}};
    if (i == last) return CVector2{{-w}, {half}};
    const float t = (float)(i - 1) * kPi / (float)(arch - 1);
    return CVector2{{w * cosf(t)}, {B - w * sinf(t)}};
  }
};

// The vertices of both tunnels: the profile of m points at z = -e/2 and e/2, then
// four vertices of its own for each wall. The caller adds the caps.
void TunnelBody(CObject3D* o, float c, float d, float e, int m, int arch, int firstWallFace) {
  const float w = c / 2;
  const float B = d / 2 - 0.9f * (d - w);
  const float H = 0.45f * (d - w) + w;
  const Profile prof{w, B, d / 2};
  for (int i = 0; i < m; ++i) {
    const CVector2 q = prof.Point(i, m - 1, arch);
    const float u = (q.x + w) / c, v = (H + q.y) / d;
    o->Vertices[i].Stok.Init(q.x, q.y, -e / 2);
    o->Vertices[m + i].Stok.Init(q.x, q.y, e / 2);
    o->Vertices[i].Map.Init(u, v);
    o->Vertices[m + i].Map.Init(u, v);
  }
  for (int j = 0; j < m; ++j) {
    const int W = 2 * m + 4 * j;
    const CVector& a = o->Vertices[j].Stok;
    const CVector& b = o->Vertices[(j + 1) % m].Stok;
    CVertex* p = o->Vertices + W;
    p[0].Stok.Init(a.x, a.y, -e / 2);
    p[1].Stok.Init(b.x, b.y, -e / 2);
    p[2].Stok.Init(b.x, b.y, e / 2);
    p[3].Stok.Init(a.x, a.y, e / 2);
    p[0].Map.Init(0, 1);
    p[1].Map.Init(1, 1);
    p[2].Map.Init(1, 0);
    p[3].Map.Init(0, 0);
    const int f = firstWallFace + 2 * j;
    o->Faces[f].Init(W + 3, W + 2, W + 1);
    o->Faces[f + 1].Init(W + 3, W + 1, W);
  }
}

}  // namespace

void CObject3D::Escalier(float c, float d, float e, float f, int s, float l, float o) {
  Stairs(this, c, d, e, f, s, l, o, false);
}

void CObject3D::Escalier2(float c, float d, float e, float f, int s, float l, float o) {
  Stairs(this, c, d, e, f, s, l, o, true);
}

void CObject3D::Tunnel(float c, float d, float e, int n) {
  // n = 0 is a flat double-sided strip; negative counts are refused.
  if (n < 0) {
    Clear(this);
    return;
  }
  if (n > kMaxCount) n = kMaxCount;
  const int m = 2 * n + 2;
  BeginKeepingName(this, 12 * n + 12, 8 * n + 4);
  strcpy(Name, "OBJ");
  TunnelBody(this, c, d, e, m, 2 * n, 4 * n);
  if (!KeepFinite(this)) return;
  for (int l = 0; l < n; ++l) {
    Carre(4 * l, l, l + 1, 2 * n - l, 2 * n - l + 1);
    Carre(4 * l + 2, m + 2 * n + 1 - l, m + 2 * n - l, m + l + 1, m + l);
  }
  Finish(this);
}

void CObject3D::Tunnel2(float c, float d, float e, int n) {
  // The arch divides by n - 2.
  if (n < 3) {
    Clear(this);
    return;
  }
  if (n > kMaxCount) n = kMaxCount;
  const int m = n + 1;
  BeginKeepingName(this, 6 * n + 6, 4 * n);
  TunnelBody(this, c, d, e, m, n - 1, 2 * n - 2);
  if (!KeepFinite(this)) return;
  for (int K = 1; K <= n - 1; ++K) {
    Faces[2 * K - 2].Init(0, K, K + 1);
    Faces[2 * K - 1].Init(m, m + K + 1, m + K);
  }
  Finish(this);
}
