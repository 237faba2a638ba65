// Fuzzes the landscape generator: a height map of up to 64 x 64 and the
// sequence of its random draws from the bytes, with and without the colour
// map. Every face index lies inside the mesh and every face keeps the
// winding rule ((p - M) x (q - M) in grid x, z never above 0).
// Input: byte 0 the width - 1 (mod 64), byte 1 the height - 1, byte 2 bit 0
// the colour map, then W x H height bytes, then the draws, 2 bytes each
// (little-endian, 15 bits), repeated from the start when used up.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "world/scene/landscape.h"

namespace {

const uint8_t* draws = nullptr;
size_t drawCount = 0, drawAt = 0;
int Draw() {
  if (drawCount == 0) return 0;
  const uint8_t* p = draws + 2 * (drawAt++ % drawCount);
  return (p[0] | p[1] << 8) & 0x7fff;
}

void Fail(const char* what, int f) {
  fprintf(stderr, "landscape: %s (face %d)\n", what, f);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const int w = data[0] % 64 + 1, h = data[1] % 64 + 1;
  const int colour = data[2] & 1;
  std::vector<unsigned char> rgba((size_t)w * h * 4, 255);
  size_t at = 3;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char v = at < size ? data[at++] : 0;
    rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = v;
  }
  draws = data + at;
  drawCount = (size - at) / 2;
  drawAt = 0;
  LandscapeRandom = Draw;
  landscape_generator g;
  g.image.data = rgba.data();
  g.image.width = w;
  g.image.height = h;
  CObject3D* o = g.generate(0, 1, 2, colour);
  LandscapeRandom = rand;
  if (!o) Fail("no mesh", -1);
  if (colour && (g.colourmap.width != 8 * w || g.colourmap.height != 8 * h || !g.colourmap.data))
    Fail("a colour map of another size", -1);
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    if (!FaceCornersValid(*o, face)) Fail("a corner outside the mesh", f);
    const CVector M = o->Vertices[face.v0].Stok, p = o->Vertices[face.v1].Stok, q = o->Vertices[face.v2].Stok;
    if ((p.x - M.x) * (q.z - M.z) - (p.z - M.z) * (q.x - M.x) > 0) Fail("a face against the winding rule", f);
  }
  ImageFree(&g.colourmap);
  DeleteObject(o);
  return 0;
}
