// Scenes for the light shadow checks and benchmarks: a room with a cube, an
// exterior terrain with two cubes, three linked rooms and a seeded town. Every
// builder appends to an empty scene, sets the lights of the given rendering
// interface (lightCount and the scene's nbLights too), places and calculates the
// objects and runs QEL::CalcLinks. No test framework is needed.
//
// Axes: y is up. The engine's normal of a face is (P2 - P0) x (P1 - P0). Rooms
// ("Empty", status 0) are stored as seen: their normals point into the room.
// "Plain" (status 1) and "Exterior" (status 2) objects are stored inverted, as the
// engine keeps them: a solid box's stored normals point into it and a terrain or
// street grid's point down (-y), so that the inverted copy the engine draws and
// lights faces out of the box and up. Boxes are axis aligned. Below, "seen" is
// the way a face looks after that inversion.
//
// A, BuildRoomScene:
//   world 0 "room"  status 0, x -5..5, y 0..6, z -5..5 (12 faces, normals inward);
//   world 1 "cube"  status 1, x -1..1, y 0..2, z -1..1 (12 faces, seen outward,
//                   stored inward), on the floor;
//   light 0 at kRoomLight = (0.4, 5, 0.3), range 20. The light is above the cube:
//   the cube's sides and bottom, which face away from it, cast the floor's
//   shadow, bounded by the top's rim |x|, |z| <= 1 seen from the light, i.e.
//   floor points p beside the cube with |L + (p - L) * 3/5| <= 1 in x and z
//   (scale 3/5 = (5 - 2) / 5). The floor under the cube lies in the plane of
//   its bottom, inside the solid.
// B, BuildTerrainScene (day light kTerrainDayLight, normalised (0.3, -1, 0.2),
//   the direction the light travels; no point light):
//   world 0 "terrain" status 2, a flat grid x -20..20, z -20..20 at y 0, 8 x 8
//                     squares (128 faces, seen up, stored down);
//   world 1 "cube1"   status 1, x -5..-3, y 0..2, z 0..2 (seen outward);
//   world 2 "cube2"   status 1, x 5..8, y 0..3, z -5..-2;
//   a corner of each cube sits on a terrain vertex, which links both to it.
// C, BuildChainScene: three rooms of status 0, 10 x 6 x 10 (12 faces each, normals
//   inward), "room0" x -5..5, "room1" x 5..15, "room2" x 15..25, all y 0..6 and
//   z -5..5; room0-room1 and room1-room2 are linked (shared corners), room0 and
//   room2 are not. Light k at kChainLights[k] = (10 k + 0.3, 4, 0.2), range 20.
// Town, BuildTownScene(seed, detail): 60 world objects on a 200 x 200 site:
//   world 0 "terrain" status 2, x and z -100..100, flat (y 0) inside |x|, |z| <= 85
//     and rising to y 15 at the border, n x n squares, n = 160 detail, seen up;
//   worlds 1..8 "street%d" status 2, 4 x 160 strips along z at x = -80 + 20 k,
//     y 0.02, 8 x 200 detail squares (seen up, as the terrain);
//   16 rooms "room%d" status 0 (normals inward) of 8 x 5 x 8 on the floor, each a
//     box of 6 sides of k x k squares, k = 20 detail, each holding one light at
//     its centre moved by up to 1 in x and z, at y 3.5;
//   35 buildings "building%d" status 1 (seen outward), 3..12 wide and deep and
//     4..12 high (seeded), sides of m x m squares, m = 10 detail;
//   rooms and buildings stand in the cells of an 8 x 8 grid of side 20 (centres
//     -70 .. 70), seeded; 13 cells stay empty. About 196,000 faces at detail 1.
//   Day light kTownDayLight. Lights 0..15 are the rooms' lights, in room order.
#pragma once

#include <math.h>
#include <stdio.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/vector.h"
#include "mesh/object/object3d.h"
#include "render/api.h"
#include "scene/qel.h"

namespace lightscenes {

constexpr float kRoomHalf = 5, kRoomHeight = 6, kCubeHalf = 1;
const CVector kRoomLight{0.4f, 5.0f, 0.3f};
const CVector kTerrainDayLight{0.3f / 1.0630146f, -1.0f / 1.0630146f, 0.2f / 1.0630146f};
const CVector kChainLights[3] = {{0.3f, 4, 0.2f}, {10.3f, 4, 0.2f}, {20.3f, 4, 0.2f}};
const CVector kTownDayLight{0.35f / 1.0885771f, -1.0f / 1.0885771f, 0.25f / 1.0885771f};
constexpr int kTownObjects = 60, kTownLights = 16;

// A face whose engine normal points along `out` from corners a, b, c (any order).
inline void Orient(CObject3D* o, int f, int a, int b, int c, const CVector& out) {
  const CVector& A = o->Vertices[a].Stok;
  CVector n;
  n.cross(o->Vertices[c].Stok - A, o->Vertices[b].Stok - A);
  if (n.dot(out) >= 0)
    o->Faces[f].Init(a, b, c);
  else
    o->Faces[f].Init(a, c, b);
  o->Faces[f].tag = 0;
}

// Appends an nu x nv grid of squares spanning corner + s u + t v (s, t in 0..1)
// facing `out`, from vertex *vi and face *fi on.
inline void Patch(CObject3D* o, int* vi, int* fi, CVector corner, CVector u, CVector v, int nu, int nv,
                  const CVector& out) {
  const int base = *vi;
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i) {
      CVertex& p = o->Vertices[(*vi)++];
      p.Stok = corner + u * ((float)i / nu) + v * ((float)j / nv);
      p.Map.Init((float)i / nu, (float)j / nv);
    }
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      const int a = base + j * (nu + 1) + i, b = a + 1, c = a + nu + 2, d = a + nu + 1;
      Orient(o, (*fi)++, a, b, c, out);
      Orient(o, (*fi)++, a, c, d, out);
    }
}

inline void Finish(CObject3D* o, const char* name, int status, CVector at) {
  snprintf(o->Name, OBJECT_NAME_SIZE, "%s", name);
  o->Status = status;
  o->Coo = at;
  o->Rot.Init(0, 0, 0);
  o->SetFaces();
  o->CalculateNormals(-1);
  o->Calculate();
}

// The stored engine normal of a face seen along `seen` on an object of `status`:
// status 1 and 2 objects are kept inverted.
inline CVector Stored(int status, const CVector& seen) {
  return status == 1 || status == 2 ? seen * -1.0f : seen;
}

// A box of half sizes h about its position, each side k x k squares, seen with
// inward normals for a room, else outward.
inline CObject3D* Box(const char* name, int status, CVector at, CVector h, int k, bool inward) {
  if (k < 1) k = 1;
  CObject3D* o = new CObject3D;
  const int side = (k + 1) * (k + 1);
  o->Init(6 * side, 12 * k * k);
  int vi = 0, fi = 0;
  const float s = inward ? -1.0f : 1.0f;
  const CVector X{2 * h.x, 0, 0}, Y{0, 2 * h.y, 0}, Z{0, 0, 2 * h.z};
  const CVector lo{-h.x, -h.y, -h.z};
  Patch(o, &vi, &fi, lo, X, Z, k, k, Stored(status, CVector{0, -s, 0}));
  Patch(o, &vi, &fi, lo + Y, X, Z, k, k, Stored(status, CVector{0, s, 0}));
  Patch(o, &vi, &fi, lo, Y, Z, k, k, Stored(status, CVector{-s, 0, 0}));
  Patch(o, &vi, &fi, lo + X, Y, Z, k, k, Stored(status, CVector{s, 0, 0}));
  Patch(o, &vi, &fi, lo, X, Y, k, k, Stored(status, CVector{0, 0, -s}));
  Patch(o, &vi, &fi, lo + Z, X, Y, k, k, Stored(status, CVector{0, 0, s}));
  Finish(o, name, status, at);
  return o;
}

// A flat grid seen facing up (down with seenDown, as a ceiling), nx x nz squares,
// sx by sz, centred on its position.
inline CObject3D* Flat(const char* name, int status, CVector at, float sx, float sz, int nx, int nz,
                       bool seenDown = false) {
  if (nx < 1) nx = 1;
  if (nz < 1) nz = 1;
  CObject3D* o = new CObject3D;
  o->Init((nx + 1) * (nz + 1), 2 * nx * nz);
  int vi = 0, fi = 0;
  Patch(o, &vi, &fi, CVector{-sx / 2, 0, -sz / 2}, CVector{sx, 0, 0}, CVector{0, 0, sz}, nx, nz,
        Stored(status, CVector{0, seenDown ? -1.0f : 1.0f, 0}));
  Finish(o, name, status, at);
  return o;
}

inline int Append(QEL* q, CObject3D* o) {
  q->World[q->nbWorld] = o;
  return q->nbWorld++;
}

inline void Light(QEL* q, C3DAPIBASE* api, int i, CVector at) {
  api->SetLightPoint(i, at, 1, 1, 1, 1, 20);
  api->lightCount = i + 1;
  q->nbLights = i + 1;
}

// Scene A.
inline void BuildRoomScene(QEL* q, C3DAPIBASE* api) {
  Append(q, Box("room", 0, CVector{0, kRoomHeight / 2, 0}, CVector{kRoomHalf, kRoomHeight / 2, kRoomHalf}, 1, true));
  Append(q, Box("cube", 1, CVector{0, kCubeHalf, 0}, CVector{kCubeHalf, kCubeHalf, kCubeHalf}, 1, false));
  Light(q, api, 0, kRoomLight);
  q->CalcLinks();
}

// Scene B.
inline void BuildTerrainScene(QEL* q, C3DAPIBASE* api) {
  (void)api;
  Append(q, Flat("terrain", 2, CVector{0, 0, 0}, 40, 40, 8, 8));
  Append(q, Box("cube1", 1, CVector{-4, 1, 1}, CVector{1, 1, 1}, 1, false));
  Append(q, Box("cube2", 1, CVector{6.5f, 1.5f, -3.5f}, CVector{1.5f, 1.5f, 1.5f}, 1, false));
  q->DayLightVector = kTerrainDayLight;
  q->CalcLinks();
}

// Scene C.
inline void BuildChainScene(QEL* q, C3DAPIBASE* api) {
  const char* names[3] = {"room0", "room1", "room2"};
  for (int k = 0; k < 3; ++k) {
    Append(q, Box(names[k], 0, CVector{10.0f * k, 3, 0}, CVector{5, 3, 5}, 1, true));
    Light(q, api, k, kChainLights[k]);
  }
  q->CalcLinks();
}

// The town; detail scales every subdivision (at least one square a side).
inline void BuildTownScene(QEL* q, C3DAPIBASE* api, unsigned seed, float detail = 1.0f) {
  auto scaled = [detail](int n) { return std::max(1, (int)lroundf(n * detail)); };
  std::mt19937 rng(seed);
  auto uniform = [&rng](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
  char name[32];

  CObject3D* terrain = Flat("terrain", 2, CVector{0, 0, 0}, 200, 200, scaled(160), scaled(160));
  for (int v = 0; v < terrain->nVertices; ++v) {
    CVector& p = terrain->Vertices[v].Stok;
    const float edge = std::max(fabsf(p.x), fabsf(p.z));
    const float t = std::min(1.0f, std::max(0.0f, (edge - 85) / 15));
    p.y = 15 * t * t * (3 - 2 * t);
  }
  Finish(terrain, "terrain", 2, CVector{0, 0, 0});
  Append(q, terrain);
  for (int k = 0; k < 8; ++k) {
    snprintf(name, sizeof name, "street%d", k);
    Append(q, Flat(name, 2, CVector{-80.0f + 20 * k, 0.02f, 0}, 4, 160, scaled(8), scaled(200)));
  }

  std::vector<int> cells(64);
  for (int c = 0; c < 64; ++c) cells[c] = c;
  std::shuffle(cells.begin(), cells.end(), rng);
  auto centre = [&cells](int i) { return CVector{-70.0f + 20 * (cells[i] % 8), 0, -70.0f + 20 * (cells[i] / 8)}; };
  for (int r = 0; r < kTownLights; ++r) {
    const CVector c = centre(r);
    snprintf(name, sizeof name, "room%d", r);
    Append(q, Box(name, 0, CVector{c.x, 2.5f, c.z}, CVector{4, 2.5f, 4}, scaled(20), true));
    Light(q, api, r, CVector{c.x + uniform(-1, 1), 3.5f, c.z + uniform(-1, 1)});
  }
  for (int b = 0; b < kTownObjects - 1 - 8 - kTownLights; ++b) {
    const CVector c = centre(kTownLights + b);
    const CVector h{uniform(1.5f, 6), uniform(2, 6), uniform(1.5f, 6)};
    snprintf(name, sizeof name, "building%d", b);
    Append(q, Box(name, 1, CVector{c.x, h.y, c.z}, h, scaled(10), false));
  }
  q->DayLightVector = kTownDayLight;
  q->CalcLinks();
}

}  // namespace lightscenes
