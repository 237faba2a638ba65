// Helpers of the mesh operation harnesses: the input layout (an operation
// byte, twelve argument bytes, a source byte and then either two primitive
// picks or object blocks), the numbers the keywords can pass, the selections,
// key frames and spoilt values the source byte asks for, and the checks of the
// objects the operations return.
#pragma once

#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "foundation/datacontainer.h"
#include "mesh/object/object3d.h"
#include "scene/qel.h"
#include "scene/savestate.h"  // Required for: TOGGLE_ADDED
#include "scene/selection.h"  // Required for: WorldObjectSelected, TOGGLE_SELECTION

namespace {

constexpr int kMaxFaces = 300;
constexpr int kMaxVertices = 1000;
constexpr int kArgs = 12;
constexpr int kTextureSlot = 3;

// The argument bytes, zero past the end of the input.
struct Args {
  uint8_t b[kArgs];
  uint8_t operator[](int i) const { return b[i % kArgs]; }
};

// Numbers as the keywords can write them: a spread of ordinary values, and
// the odd ones a text field takes (zero, tiny, huge, infinite, not a number).
float Number(uint8_t b) {
  static const float odd[16] = {0.0f, -0.0f, 1e-6f, -1e-6f, 1e-3f, 100.0f, -100.0f, 1e4f,
                                -1e4f, 1e30f, -1e30f, INFINITY, -INFINITY, NAN, 0.5f, 1.0f};
  if (b >= 240) return odd[b - 240];
  return (float(b) - 120.0f) / 16.0f;  // -7.5 .. 7.4 in steps of 1/16
}

// Tolerances of the welds: the house constants, zero, negative and large.
[[maybe_unused]] float Tolerance(uint8_t b) {
  static const float t[16] = {SMALLF, SMALLF2, SMALLF3, 0.0f, 1e-4f, 1e-3f, 0.01f, 0.1f,
                              1.0f,   10.0f,  100.0f,  -1.0f, -0.01f, 1e6f, NAN, INFINITY};
  return t[b % 16];
}

// Angles in degrees: whole turns and beyond, and the odd values.
[[maybe_unused]] float Angle(uint8_t b) { return b >= 240 ? Number(b) : (float(b) - 120.0f) * 3.0f; }

// Counts as the keywords pass ints: small ones, then the edges of an int.
int Count(uint8_t b) {
  static const int odd[8] = {-1, -2, -100, 1000, 100000, 0x7FFFFFFF, -0x7FFFFFFF - 1, 0};
  return b >= 248 ? odd[b - 248] : int(b) - 8;
}

// A vertex or face index: one of the object's (or one past), or an odd count.
inline int Index(uint8_t lo, uint8_t hi, int n) { return hi & 1 ? Count(lo) : int(lo | (hi >> 1) << 8) % (n + 1); }

bool ReadBlock(const uint8_t* data, size_t size, bool full, CObject3D* o) {
  CDataReader r;
  r.get(data, int(size));
  o->Full = full ? 1 : 0;
  return o->read(&r) == 1 && o->nFaces <= kMaxFaces && o->nVertices <= kMaxVertices;
}

void Primitive(uint8_t pick, CObject3D* o) {
  const int n = pick / 8;
  switch (pick % 8) {
    case 0: o->Cube2(1, 1, 1); break;
    case 1: o->Sphere(0.7f, 4 + n % 8); break;
    case 2: o->Tore(0.8f, 0.3f, 4 + n % 8); break;
    case 3: o->Cylindre(1.2f, 0.5f, 3 + n % 10); break;
    case 4: o->Grid(2.0f, 3.0f, 1 + n % 10); break;
    case 5: o->Cube(1.5f, 0.5f, 1); break;
    case 6: o->Cone(1.0f, 0.6f, 3 + n % 12); break;
    default: o->Plane(1.0f + float(n)); break;
  }
  o->PlanarMapping();
  o->CalculateNormals(-1);
  for (int i = 0; i < o->nFaces; ++i) o->Faces[i].nT = (short)(n % 2 ? kTextureSlot : 0);
}

// Face and vertex selections: none, all, every k-th from a start.
void Select(CObject3D* o, uint8_t how) {
  const int k = 1 + how % 7, start = how / 7 % 5;
  const int mode = how / 35;  // 0 .. 7
  for (int i = 0; i < o->nFaces; ++i) {
    short s = mode == 0 ? 0 : mode == 1 ? 1 : (i % k == start % k);
    o->Faces[i].tag2 = s;
    o->Faces[i].tag = mode > 4 ? i % 3 : 0;
  }
  for (int i = 0; i < o->nVertices; ++i) o->Vertices[i].tag2 = mode == 0 ? 0 : mode == 1 ? 1 : (i % k == start % k);
}

// One to three key frames, each the rest pose moved along y.
void AddKeys(CObject3D* o, uint8_t how) {
  DropKeys(o);
  const int n = 1 + how % 3;
  for (int k = 0; k < n; ++k) {
    o->Keys[k] = new CShortVertex[o->nVertices > 0 ? o->nVertices : 1]();
    for (int i = 0; i < o->nVertices; ++i) {
      o->Keys[k][i].Stok = o->Vertices[i].Stok + CVector{0, 0.1f * float(k + 1), 0};
      o->Keys[k][i].Norm = o->Vertices[i].Norm;
    }
  }
  o->nKeys = n;
}

void Spoil(CObject3D* o, uint8_t where, uint8_t how) {
  switch (how % 4) {
    case 0:
      if (o->nFaces > 0) o->Faces[where % o->nFaces].v1 = how & 4 ? -1 : o->nVertices + how / 8;
      break;
    case 1:
      if (o->nVertices > 0) o->Vertices[where % o->nVertices].Stok.y = Number(240 + how / 4 % 16);
      break;
    case 2:
      if (o->nVertices > 0) o->Vertices[where % o->nVertices].Map.x = Number(240 + how / 4 % 16);
      break;
    default:
      o->Coo.x = Number(240 + how / 4 % 16);
      o->Rot.y = Number(240 + how / 64 % 16);
      break;
  }
}

void Check(const CObject3D* o) {
  if (o && !AllFaceCornersValid(*o)) __builtin_trap();
}

// Objects an operation changes in place, or keeps in the scene, when the
// inputs were whole.
bool gInputsWhole = true;
void CheckKept(const CObject3D* o) {
  if (gInputsWhole) Check(o);
}

// Checks and frees an operation's result (never one of the inputs).
void Done(CObject3D* r, const CObject3D* a = nullptr, const CObject3D* b = nullptr) {
  if (!r) return;
  Check(r);
  if (r != a && r != b) DeleteObject(r);
}

CVector Vec(const Args& g, int at) { return CVector{Number(g[at]), Number(g[at + 1]), Number(g[at + 2])}; }

// The scene's tables and switches as a run leaves them, emptied.
void ClearTables() {
  for (int i = 0; i < Scene.nbWorld; ++i) {
    DeleteObject(Scene.World[i]);
    Scene.World[i] = nullptr;
    WorldObjectSelected[i] = 0;
  }
  for (int i = 0; i < Scene.nbAdded; ++i) {
    DeleteObject(Scene.Added[i]);
    Scene.Added[i] = nullptr;
  }
  Scene.nbWorld = Scene.nbAdded = 0;
  Scene.Focus = 0;
  TOGGLE_ADDED = 0;
  TOGGLE_SELECTION = 0;
}

// A scene of up to three objects: a in both tables, b too with g[7] & 1, a
// copy of b moved along x with g[7] & 128; the switches from g[7], the current
// object from g[6].
inline void StageTables(const Args& g, CObject3D* a, CObject3D* b) {
  const bool two = g[7] & 1;
  Scene.World[0] = a->Duplicate2();
  Scene.Added[0] = a->Duplicate2();
  if (two) {
    Scene.World[1] = b->Duplicate2();
    Scene.Added[1] = b->Duplicate2();
  }
  Scene.nbWorld = Scene.nbAdded = two ? 2 : 1;
  if (g[7] & 128) {
    // A third object: b moved along x.
    CObject3D* c = b->Duplicate2();
    for (int i = 0; i < c->nVertices; ++i) c->Vertices[i].Stok.x += 2.0f;
    Scene.World[Scene.nbWorld] = c;
    Scene.Added[Scene.nbAdded] = c->Duplicate2();
    ++Scene.nbWorld;
    ++Scene.nbAdded;
  }
  for (int i = 0; i < Scene.nbAdded; ++i) Scene.Added[i]->Impostor = -1;
  TOGGLE_ADDED = g[7] >> 1 & 1;
  TOGGLE_SELECTION = g[7] >> 2 & 1;
  WorldObjectSelected[0] = g[7] >> 3 & 1;
  WorldObjectSelected[1] = g[7] >> 4 & 1;
  WorldObjectSelected[2] = g[7] >> 5 & 1;
  Scene.Focus = g[7] & 64 ? Count(g[6]) : 0;
}

// An input taken apart: the operation, its arguments and the two objects
// (owned by the caller), and the bytes after the primitive picks or after the
// first block.
struct Input {
  uint8_t op = 0;
  Args g{};
  uint8_t source = 0;
  CObject3D* a = nullptr;
  CObject3D* b = nullptr;
  const uint8_t* rest = nullptr;
  size_t restSize = 0;
};

// Reads the objects and applies the source byte's selections, key frames and
// spoiling. False (nothing held) when the first block does not read.
bool ReadInput(const uint8_t* data, size_t size, Input* in) {
  in->op = size > 0 ? data[0] : 0;
  for (int i = 0; i < kArgs && size_t(1 + i) < size; ++i) in->g.b[i] = data[1 + i];
  const Args& g = in->g;
  in->source = size > 1 + kArgs ? data[1 + kArgs] : 0;
  const uint8_t source = in->source;
  const size_t at = 2 + kArgs;
  CObject3D* a = new CObject3D;
  CObject3D* b = new CObject3D;
  if (source & 1) {
    const bool full = (source & 2) == 0;
    const size_t first = size >= at + 2 ? size_t(data[at]) | size_t(data[at + 1]) << 8 : 0;
    if (size < at + 2 || first > size - at - 2 || !ReadBlock(data + at + 2, first, full, a)) {
      DeleteObject(a);
      DeleteObject(b);
      return false;
    }
    in->rest = data + at + 2 + first;
    in->restSize = size - at - 2 - first;
    // A missing second object is a primitive.
    if (!ReadBlock(in->rest, in->restSize, full, b)) {
      b->Free();
      Primitive(g[9], b);
    }
  } else {
    Primitive(size > at ? data[at] : 0, a);
    Primitive(size > at + 1 ? data[at + 1] : 1, b);
    in->rest = size > at + 2 ? data + at + 2 : nullptr;
    in->restSize = size > at + 2 ? size - at - 2 : 0;
  }
  if (source & 4) {
    Select(a, g[kArgs - 1]);
    Select(b, g[kArgs - 2]);
  }
  if (source & 8) AddKeys(a, g[kArgs - 3]);
  if (source & 16) Spoil(a, g[kArgs - 4], g[kArgs - 5]);
  gInputsWhole = AllFaceCornersValid(*a) && AllFaceCornersValid(*b);
  in->a = a;
  in->b = b;
  return true;
}

}  // namespace
