// Fuzzes the re-meshing of scans: a small mesh from the bytes (NaN, degenerate,
// doubled and self-overlapping faces allowed) through the Delaunay re-meshing
// (resolution 10, plain and coloured), the voxel rebuilds (level 0, both
// colour modes of the surface), the reduction with its re-bake, the removal
// of overlapping faces and the colour-edge alignment of its patches on a
// generated texture. Nothing may end the process.
//   bytes 0-1: vertex count (% 1025), 2-3: face count (% 2001), 4: operations
//   (bit mask); then per face three u16 corners (mod the vertex count); the
//   rest: the positions, read as floats in a cycle, and for the alignment the
//   mapping from the same cycle (small values wrapped into [0, 1), others as
//   they are), every third face on a slot without pixels.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "modelling/scene/remodelize.h"
#include "scene/qel.h"

namespace {

struct Bytes {
  const uint8_t* d;
  size_t n;
  uint16_t u16(size_t at) const { return at + 1 < n ? (uint16_t)(d[at] | d[at + 1] << 8) : 0; }
};

CObject3D* MeshOf(const Bytes& b, int nv, int nf, size_t& at) {
  CObject3D* o = new CObject3D;
  o->Init(nv, nf);
  for (int i = 0; i < nf; ++i, at += 6)
    o->Faces[i].Init(b.u16(at) % nv, b.u16(at + 2) % nv, b.u16(at + 4) % nv);
  const size_t floats = at < b.n ? (b.n - at) / 4 : 0;
  for (int i = 0; i < nv; ++i)
    for (int k = 0; k < 3; ++k) {
      float f = (float)((i * 7 + k * 3) % 11) - 5.0f;
      if (floats) memcpy(&f, b.d + at + 4 * ((size_t)(i * 3 + k) % floats), 4);
      (&o->Vertices[i].Stok.x)[k] = f;
    }
  o->SetFaces();
  o->CalculateNormals(-1);
  return o;
}

// Slot 0 of the scene: 32 x 32 texels of several colour classes, some transparent.
void GeneratedTexture() {
  static bool made = false;
  if (made) return;
  made = true;
  TextureSlot& t = Scene.Textures[0];
  t.Pixels = (unsigned char*)malloc(32 * 32 * 4);
  if (!t.Pixels) return;
  for (int i = 0; i < 32 * 32; ++i) {
    const int x = i % 32, y = i / 32;
    unsigned char* p = t.Pixels + 4 * i;
    p[0] = (unsigned char)((x / 4) % 2 * 255), p[1] = (unsigned char)((y / 4) % 2 * 255);
    p[2] = (unsigned char)((x + y) * 8), p[3] = (unsigned char)((x * y) % 3 ? 255 : 100);
  }
  t.Width = t.Height = 32, t.Present = 1;
}

void Align(const Bytes& b, int nv, int nf) {
  GeneratedTexture();
  size_t at = 5;
  CObject3D* o = MeshOf(b, nv, nf, at);
  const size_t floats = at < b.n ? (b.n - at) / 4 : 0;
  for (int i = 0; i < nv; ++i)
    for (int k = 0; k < 2; ++k) {
      float m = (float)((i * 5 + k) % 7) / 7.0f;
      if (floats) memcpy(&m, b.d + at + 4 * ((size_t)(i * 2 + k + 1) % floats), 4);
      if (fabsf(m) < 4) m = m - floorf(m);
      (&o->Vertices[i].Map.x)[k] = m;
    }
  for (int i = 0; i < nf; ++i) o->Faces[i].nT = (short)(i % 3 == 2);
  RepositionneQIB(o);
  DeleteObject(o);
}

void Run(CObject3D* (*op)(CObject3D*, const int*), const Bytes& b, int nv, int nf, const int* args) {
  size_t at = 5;
  CObject3D* o = MeshOf(b, nv, nf, at);
  DeleteObject(op(o, args));
  DeleteObject(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 64 * 1024) return 0;
  const Bytes b{data, size};
  const int nv = b.u16(0) % 1025 > 0 ? b.u16(0) % 1025 : 1, nf = b.u16(2) % 2001;
  const uint8_t ops = data[4];
  const int delaunay0[2] = {10, 0}, delaunay2[2] = {10, 2}, surface0[1] = {0}, surface1[1] = {1};
  if (ops & 1)
    Run([](CObject3D* o, const int* a) { return ReModelizeObjectTriangulate(o, a[0], a[1], 0); }, b, nv, nf, delaunay0);
  if (ops & 2)
    Run([](CObject3D* o, const int* a) { return ReModelizeObjectTriangulate(o, a[0], a[1], 0); }, b, nv, nf, delaunay2);
  if (ops & 4) Run([](CObject3D* o, const int*) { return ReModelizeObject(o, 0); }, b, nv, nf, nullptr);
  if (ops & 8)
    Run([](CObject3D* o, const int* a) { return ReModelizeObjectSurface(o, 0, a[0]); }, b, nv, nf, surface0);
  if (ops & 16)
    Run([](CObject3D* o, const int* a) { return ReModelizeObjectSurface(o, 0, a[0]); }, b, nv, nf, surface1);
  if (ops & 32) Run([](CObject3D* o, const int*) { return ReModelizeObjectReduce(o, 15, 0); }, b, nv, nf, nullptr);
  if (ops & 64) Run([](CObject3D* o, const int*) { return SuppressRedondant(o); }, b, nv, nf, nullptr);
  if (ops & 128) Align(b, nv, nf);
  return 0;
}
