// Flat-sided generators of CObject3D (boxes, grid, plane, triangle, prism, quad), the
// face-writing routines the other generators share, SetTag and the mapping mirrors.
#include <string.h>  // Required for: strcpy()

#include "mesh/object/object3d.h"
#include "mesh/primitives/generator.h"

namespace {

using namespace generator;

// The largest grid: (n + 1)² vertices and 2n² faces stay a few hundred megabytes.
constexpr int kMaxGridDivisions = 1024;





// Pointers, normals, resets.
void Close(CObject3D* o) {
  o->SetFaces();
  o->CalculateNormals(-1);
  o->SetRefTexture();
}

// The unit-square corner mapping of the two faces of a quad: even faces
// (0, 0), (1, 0), (1, 1); odd faces (0, 0), (1, 1), (0, 1).
void QuadMapping(CFace& f, bool second) {
  f.mp0.Init(0, 0);
  if (second) {
    f.mp1.Init(1, 1);
    f.mp2.Init(0, 1);
  } else {
    f.mp1.Init(1, 0);
    f.mp2.Init(1, 1);
  }
}

void SetFace(CObject3D* o, int f, int a, int b, int c) {
  o->Faces[f].Init(a, b, c);
  o->Faces[f].tag = 0;
}

// The face list and mappings shared by Cube and CubeWorld, over the eight corners
// given in vertex order.
void BoxOfEight(CObject3D* o, const CVector corners[8]) {
  static const float kMap[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  static const int kFaces[12][3] = {{0, 1, 2}, {0, 2, 3}, {3, 2, 6}, {3, 6, 7}, {0, 3, 7}, {0, 7, 4},
                                    {1, 0, 4}, {1, 4, 5}, {2, 1, 5}, {2, 5, 6}, {4, 7, 6}, {4, 6, 5}};
  Begin(o, 8, 12, "OBJ");
  for (int i = 0; i < 8; ++i) {
    o->Vertices[i].Stok = corners[i];
    o->Vertices[i].Map.Init(kMap[i & 3][0], kMap[i & 3][1]);
  }
  if (!KeepFinite(o)) return;
  for (int f = 0; f < 12; ++f) {
    SetFace(o, f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
    QuadMapping(o->Faces[f], f & 1);
  }
  Close(o);
}

// The 24 vertices of Cube2 and Cube2i, four a side with the unit-square mapping.
bool BoxOfSides(CObject3D* o, float sx, float sy, float sz) {
  const float X = sx * 0.5f, Y = sy * 0.5f, Z = sz * 0.5f;
  const float x = sx * -0.5f, y = sy * -0.5f, z = sz * -0.5f;
  const CVector sides[6][4] = {
      {{X, y, z}, {x, y, z}, {x, y, Z}, {X, y, Z}},  // -y
      {{x, Y, z}, {X, Y, z}, {X, Y, Z}, {x, Y, Z}},  // +y
      {{X, y, z}, {X, y, Z}, {X, Y, Z}, {X, Y, z}},  // +x
      {{X, y, Z}, {x, y, Z}, {x, Y, Z}, {X, Y, Z}},  // +z
      {{x, y, Z}, {x, y, z}, {x, Y, z}, {x, Y, Z}},  // -x
      {{x, y, z}, {X, y, z}, {X, Y, z}, {x, Y, z}},  // -z
  };
  static const float kMap[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Begin(o, 24, 12, "OBJ");
  for (int s = 0; s < 6; ++s) {
    for (int c = 0; c < 4; ++c) {
      o->Vertices[4 * s + c].Stok = sides[s][c];
      o->Vertices[4 * s + c].Map.Init(kMap[c][0], kMap[c][1]);
    }
  }
  return KeepFinite(o);
}

// Region numbering of SetTag: clears the tags, then grows regions 1, 2, 3... from
// the lowest untagged face; returns the next region number.
template <class Grow>
int NumberRegions(CObject3D* o, Grow grow) {
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = 0;
  int k = 1;
  // Tags only ever become non-zero, so the lowest untagged face never moves back.
  for (int f = 0; f < o->nFaces; ++f) {
    if (o->Faces[f].tag != 0) continue;
    grow(f, k);
    o->Faces[f].tag = k;
    ++k;
  }
  return k;
}

// The mapping mirrors: mark the vertices of the selected faces (every face, or
// those with a tag2 when any face has one) and mirror one mapping coordinate.
void MirrorMap(CObject3D* o, bool v) {
  bool anySelected = false;
  for (int i = 0; i < o->nFaces; ++i) {
    o->Faces[i].tag = 1;
    if (o->Faces[i].tag2 != 0) anySelected = true;
  }
  if (anySelected)
    for (int i = 0; i < o->nFaces; ++i) o->Faces[i].tag = o->Faces[i].tag2;
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag = 0;
  for (int i = 0; i < o->nFaces; ++i) {
    const CFace& f = o->Faces[i];
    if (f.tag == 0) continue;
    // Through the indices, checked: a face with a bad index marks nothing there.
    const int corners[3] = {f.v0, f.v1, f.v2};
    for (int c : corners)
      if (c >= 0 && c < o->nVertices) o->Vertices[c].tag = 1;
  }
  for (int i = 0; i < o->nVertices; ++i) {
    CVertex& p = o->Vertices[i];
    if (p.tag == 0) continue;
    if (v)
      p.Map.v = 1.0f - p.Map.v;
    else
      p.Map.u = 1.0f - p.Map.u;
  }
}

}  // namespace

void CObject3D::Cube(float sx, float sy, float sz) {
  const float X = sx * 0.5f, Y = sy * 0.5f, Z = sz * 0.5f;
  const float x = sx * -0.5f, y = sy * -0.5f, z = sz * -0.5f;
  const CVector corners[8] = {{x, Y, Z}, {X, Y, Z}, {X, y, Z}, {x, y, Z},
                              {x, Y, z}, {X, Y, z}, {X, y, z}, {x, y, z}};
  BoxOfEight(this, corners);
}

void CObject3D::CubeWorld(float x0, float y0, float z0, float x1, float y1, float z1) {
  const CVector corners[8] = {{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1},
                              {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, {x0, y0, z0}};
  BoxOfEight(this, corners);
}

void CObject3D::Cube2(float sx, float sy, float sz) {
  if (!BoxOfSides(this, sx, sy, sz)) return;
  for (int s = 0; s < 6; ++s) {
    const int b = 4 * s;
    SetFace(this, 2 * s, b, b + 1, b + 2);
    SetFace(this, 2 * s + 1, b, b + 2, b + 3);
    QuadMapping(Faces[2 * s], false);
    QuadMapping(Faces[2 * s + 1], true);
  }
  Close(this);
}

void CObject3D::Cube2i(float sx, float sy, float sz) {
  if (!BoxOfSides(this, sx, sy, sz)) return;
  for (int s = 0; s < 6; ++s) {
    const int b = 4 * s;
    if (s < 2) {
      SetFace(this, 2 * s, b, b + 2, b + 1);
      SetFace(this, 2 * s + 1, b, b + 3, b + 2);
    } else {
      SetFace(this, 2 * s, b + 3, b + 2, b + 1);
      SetFace(this, 2 * s + 1, b + 3, b + 1, b);
    }
    QuadMapping(Faces[2 * s], false);
    QuadMapping(Faces[2 * s + 1], true);
  }
  Close(this);
  InvertXMap();
}

void CObject3D::Grid(float sx, float sz, int n) {
  // No divisions: nothing to build (and 1/n below). Too many: the largest grid.
  if (n < 1) {
    Clear(this);
    return;
  }
  if (n > kMaxGridDivisions) n = kMaxGridDivisions;
  const int row = n + 1;
  Begin(this, row * row, 2 * n * n, "OBJ");
  const float k = 1.0f / (float)n;
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      CVertex& p = Vertices[i * row + j];
      p.Stok.Init((float)j * sx * k - sx * 0.5f, 0.0f, (float)i * sz * k - 0.5f * sz);
      p.Map.Init((float)j * k, (float)i * k);
    }
  }
  if (!KeepFinite(this)) return;
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < n; ++c) {
      const int t = r * row + c;
      Carre(2 * (r * n + c), t, t + 1, t + n + 2, t + n + 1);
    }
  }
  Close(this);
}

void CObject3D::Plane(float s) {
  Begin(this, 4, 2, "OBJ");
  Vertices[0].Stok.Init(-s, 0, -s);
  Vertices[1].Stok.Init(s, 0, -s);
  Vertices[2].Stok.Init(s, 0, s);
  Vertices[3].Stok.Init(-s, 0, s);
  Vertices[0].Map.Init(-10, -10);
  Vertices[1].Map.Init(10, -10);
  Vertices[2].Map.Init(10, 10);
  Vertices[3].Map.Init(-10, 10);
  if (!KeepFinite(this)) return;
  SetFace(this, 0, 3, 2, 1);
  SetFace(this, 1, 3, 1, 0);
  QuadMapping(Faces[0], false);
  QuadMapping(Faces[1], true);
  SetFaces();
  CalculateNormals(-1);
}

void CObject3D::EquiTriangle(float s) {
  // cos and sin of 90, 210 and 330 degrees as single-precision factors.
  static const float kCos[3] = {-4.371139e-8f, -0.86602527f, 0.8660254f};
  static const float kSin[3] = {1.0f, -0.5000002f, -0.5f};
  Begin(this, 3, 1, "OBJ");
  for (int i = 0; i < 3; ++i) {
    Vertices[i].Stok.Init(s * kCos[i], 0, s * kSin[i]);
    Vertices[i].Map.Init(0.5f + 0.5f * kCos[i], 0.5f + 0.5f * kSin[i]);
  }
  if (!KeepFinite(this)) return;
  SetFace(this, 0, 0, 1, 2);
  SetFaces();
  CalculateNormals(-1);
}

void CObject3D::Prism(float s, float h) {
  // The corners at 0, 120 and 240 degrees about y as (x, z) factors.
  static const float kCorner[3][2] = {{1.0f, 0.0f}, {-0.50000006f, 0.8660254f}, {-0.4999999f, -0.86602545f}};
  static const float kU[3] = {0.0f, 0.33333334f, 0.6666667f};
  static const int kFaces[8][3] = {{0, 1, 2}, {9, 11, 10}, {6, 7, 4}, {6, 4, 3},
                                   {7, 8, 5}, {7, 5, 4}, {8, 6, 3}, {8, 3, 5}};
  Begin(this, 12, 8, "OBJ");
  for (int i = 0; i < 12; ++i) {
    const int c = i % 3;
    const bool top = i >= 6;
    Vertices[i].Stok.Init(s * kCorner[c][0], top ? h * 0.5f : h * -0.5f, s * kCorner[c][1]);
    Vertices[i].Map.Init(kU[c], top ? 1.0f : 0.0f);
  }
  if (!KeepFinite(this)) return;
  for (int f = 0; f < 8; ++f) {
    SetFace(this, f, kFaces[f][0], kFaces[f][1], kFaces[f][2]);
    if (f >= 2) QuadMapping(Faces[f], f & 1);
  }
  Close(this);
}

void CObject3D::Quad(CVector a, CVector b, CVector c, CVector d) {
  const CVector m = (a + b + c + d) * 0.25f;
  const CVector corners[4] = {a, b, c, d};
  static const float kMap[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Begin(this, 4, 2, "QUAD");
  for (int i = 0; i < 4; ++i) {
    CVertex& p = Vertices[i];
    p.Stok = corners[i] - m;
    p.Calc = corners[i];
    p.Map.Init(kMap[i][0], kMap[i][1]);
    p.SetDiffuse(1, 1, 1, 1);
  }
  if (!KeepFinite(this)) return;
  SetFace(this, 0, 0, 1, 2);
  SetFace(this, 1, 0, 2, 3);
  QuadMapping(Faces[0], false);
  QuadMapping(Faces[1], true);
  Close(this);
  Coo = m;
  Rot.Init(0, 0, 0);
}

// The face-writing routines write nothing when a face they would write lies
// outside the face array (Carre2 also checks the vertices whose mapping it writes).
void CObject3D::Carre(int f, int a, int b, int c, int d) {
  if (f < 0 || f >= nFaces - 1) return;
  SetFace(this, f, a, b, c);
  SetFace(this, f + 1, a, c, d);
  QuadMapping(Faces[f], false);
  QuadMapping(Faces[f + 1], true);
}

void CObject3D::Carre2(int f, int a, int b, int c, int d) {
  if (f < 0 || f >= nFaces - 1) return;
  const int corners[4] = {a, b, c, d};
  for (int v : corners)
    if (v < 0 || v >= nVertices) return;
  SetFace(this, f, a, b, c);
  SetFace(this, f + 1, a, c, d);
  Vertices[a].Map.Init(0, 0);
  Vertices[b].Map.Init(1, 0);
  Vertices[c].Map.Init(1, 1);
  Vertices[d].Map.Init(0, 1);
}

void CObject3D::Carrei(int f, int a, int b, int c, int d) {
  if (f < 0 || f >= nFaces - 1) return;
  SetFace(this, f, d, c, b);
  SetFace(this, f + 1, d, b, a);
  QuadMapping(Faces[f], false);
  QuadMapping(Faces[f + 1], true);
}

void CObject3D::Triangle(int f, int a, int b, int c) {
  if (f < 0 || f >= nFaces) return;
  SetFace(this, f, a, b, c);
}

int CObject3D::SetTag(unsigned int flags) {
  const int value = (int)(flags & 0xFFFFFFu);
  if (flags & 0x2000000u)
    for (int i = 0; i < nFaces; ++i) Faces[i].tag = value;
  if (flags & 0x4000000u)
    for (int i = 0; i < nFaces; ++i) Faces[i].ref = (unsigned char)(flags & 0xFFu);
  if (flags & 0x8000000u)
    for (int i = 0; i < nFaces; ++i) Faces[i].tag2 = (short)(flags & 0xFFFFu);
  if (flags & 0x10000000u)
    for (int i = 0; i < nVertices; ++i) Vertices[i].tag = value;
  int next = 0;
  if (flags & 0x1000000u) next = NumberRegions(this, [this](int f, int k) { TagCoplanarFaces(f, f, k); });
  if (flags & 0x20000000u) next = NumberRegions(this, [this](int f, int k) { TagCoplanarOnlyFaces(f, k); });
  return next;
}

void CObject3D::InvertXMap() { MirrorMap(this, false); }

void CObject3D::InvertYMap() { MirrorMap(this, true); }
