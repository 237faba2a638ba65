// The cloud-map object line: a plasma byte map, optionally mirrored into a tile
// and remapped to a band, turned into a world object of quads whose height is
// the byte.
#include <stdlib.h>  // Required for: calloc(), free()

#include <new>  // Required for: std::nothrow

#include "editor/state/extra_creation.h"  // Required for: obj_generated
#include "editor/textcommands/lines.h"
#include "editor/textcommands/selectiontransforms.h"
#include "foundation/random.h"  // Required for: initrandom(), staticrandom()
#include "mesh/object/object3d.h"
#include "modelling/objecttags.h"  // Required for: resetobjecttags
#include "scene/qel.h"

namespace {

// One displaced value around base; bytes saturate.
unsigned char Displaced(int e, int h, int base) {
  const int v = (int)((float)(staticrandom() % e - h) * 5.5f + (float)base);
  return (unsigned char)(v >= 255 ? 255 : v < 0 ? 0 : v);
}

void SetIfEmpty(unsigned char* p, unsigned char v) {
  if (*p == 0) *p = v;
}

}  // namespace

void sc_genereclouds(unsigned char* map, int stride, int x0, int y0, int x1, int y1) {
  int e = x1 - x0;
  while (e > 1) {
    const int h = e / 2;
    const int a = map[x0 + stride * y0], b = map[x1 + stride * y0];
    const int c = map[x0 + stride * y1], d = map[x1 + stride * y1];
    const int mx = (x0 + x1) / 2, my = (y0 + y1) / 2;
    unsigned char* top = &map[mx + stride * y0];
    unsigned char* bottom = &map[mx + stride * y1];
    unsigned char* left = &map[x0 + stride * my];
    unsigned char* right = &map[x1 + stride * my];
    // The draws stay in this order: the same table position gives the same map.
    SetIfEmpty(top, Displaced(e, h, (a + b) / 2));
    SetIfEmpty(bottom, Displaced(e, h, (c + d) / 2));
    SetIfEmpty(left, Displaced(e, h, (a + c) / 2));
    SetIfEmpty(right, Displaced(e, h, (b + d) / 2));
    SetIfEmpty(&map[mx + stride * my], Displaced(e, h, (*top + *bottom + *left + *right) / 4));
    sc_genereclouds(map, stride, x0, y0, mx, my);
    sc_genereclouds(map, stride, mx, y0, x1, my);
    sc_genereclouds(map, stride, x0, my, mx, y1);
    x0 = mx;
    y0 = my;
    e = x1 - x0;
  }
}

namespace {

enum { CLOUD_SIDE_MIN = 2, CLOUD_SIDE_MAX = 4096 };

// The band (lo, hi) becomes a ridge: 0 at its ends, 255 at its middle.
unsigned char Banded(int value, int lo, int hi) {
  const long long h = value, a = lo, b = hi;
  if (h <= a || h >= b) return 0;
  const long long mid = (a + b) / 2;
  const long long r = h < mid ? (h - a) * 255 / (mid - a) : 255 - (h - mid) * 255 / (b - mid);
  return (unsigned char)r;
}

// The quads of the map into o; false, o left empty, when its arrays cannot be had.
bool CloudObject(CObject3D* o, const unsigned char* map, int W, int H) {
  auto at = [map, W](int x, int y) { return (int)map[x + W * y]; };
  auto solid = [&at](int x, int y) { return at(x + 1, y + 1) || at(x, y + 1) || at(x, y); };
  int cells = 0;
  for (int x = 0; x < W - 1; ++x)
    for (int y = 0; y < H - 1; ++y)
      if (solid(x, y)) ++cells;
  o->Init(0, 0);
  if (cells > 0) {
    // A large map asks for a great deal of memory: a refusal, not an abort.
    CVertex* vertices = new (std::nothrow) CVertex[(size_t)4 * (size_t)cells]();
    CFace* faces = vertices ? new (std::nothrow) CFace[(size_t)2 * (size_t)cells]() : nullptr;
    if (!faces) {
      delete[] vertices;
      return false;
    }
    ReplaceArrays(o, vertices, 4 * cells, faces, 2 * cells);
  }
  auto hgt = [&at](int x, int y) { return (float)at(x, y) * -0.03125f; };
  int n = 0, f = 0;
  for (int i = 1; i < W; ++i)
    for (int j = 1; j < H; ++j) {
      if (!solid(i - 1, j - 1)) continue;
      o->Vertices[n].Stok.Init((float)(i - 1), hgt(i - 1, j - 1), (float)(j - 1));
      o->Vertices[n + 1].Stok.Init((float)i, hgt(i, j - 1), (float)(j - 1));
      o->Vertices[n + 2].Stok.Init((float)i, hgt(i, j), (float)j);
      o->Vertices[n + 3].Stok.Init((float)(i - 1), hgt(i - 1, j), (float)j);
      o->Faces[f].Init(n, n + 2, n + 1);
      o->Faces[f + 1].Init(n, n + 3, n + 2);
      n += 4;
      f += 2;
    }
  o->BoundingCentered();
  o->SetFaces();
  o->CalculateNormals(-1);
  return true;
}

int Clouds(const LineWords& w, QEL* scene) {
  const int W = IntOr(w, 2, 64), H = IntOr(w, 3, 64);
  const int lo = IntOr(w, 4, 70), hi = IntOr(w, 5, 130);
  const int seed = IntOr(w, 7, 666), repeat = IntOr(w, 8, 0), frame = IntOr(w, 9, 1);
  // The map is allocated from the line's sides.
  if (W < CLOUD_SIDE_MIN || W > CLOUD_SIDE_MAX || H < CLOUD_SIDE_MIN || H > CLOUD_SIDE_MAX) return 0;
  if (!WorldRoom(scene)) return 0;
  unsigned char* map = (unsigned char*)calloc((size_t)W * (size_t)H, 1);
  if (!map) return 0;

  // The table cycles every FILE_RAND_SIZE draws.
  initrandom();
  for (int k = seed > 0 ? seed % FILE_RAND_SIZE : 0; k > 0; --k) staticrandom();
  sc_genereclouds(map, W, 0, 0, W - 1, H - 1);
  if (repeat)
    for (int x = 0; x < W / 2; ++x)
      for (int y = 0; y < H / 2; ++y) {
        const unsigned char v = map[x + W * y];
        map[(W - 1 - x) + W * (H - 1 - y)] = v;
        map[(W - 1 - x) + W * y] = v;
        map[x + W * (H - 1 - y)] = v;
      }
  CObject3D* o = obj_generated = new CObject3D;
  if (frame)
    for (int k = 0; k < W * H; ++k) map[k] = Banded(map[k], lo, hi);
  const bool made = CloudObject(o, map, W, H);
  free(map);
  if (!made) {
    DeleteObject(o);
    obj_generated = nullptr;
    return 0;
  }
  o->Layer = scene->CurrentGroup;

  const CVector at = ProcessGenerateParametersSWorld();
  const int slot = scene->nbWorld;
  scene->World[slot] = o;
  obj_generated = nullptr;
  o->Rot = CVector{0, 0, 0};
  o->Coo = at;
  o->Status = 0;
  resetobjecttags(o);
  o->Layer = scene->CurrentGroup;
  o->Modified = 1;
  scene->FocusOld = scene->Focus;
  scene->Focus = slot;
  scene->nbWorld = slot + 1;
  return 1;
}

}  // namespace

const CommandRow kCloudRows[] = {
    {"CLOUDS", nullptr, Clouds},
    {nullptr, nullptr, nullptr},
};
