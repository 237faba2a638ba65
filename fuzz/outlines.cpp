// Fuzzes the bitmap outline builders. Byte 0 and 1 give the width and height
// (1 to 256), byte 2 the cell size (-2 to 17), byte 3 the height profile (0 to
// 9), byte 4 the texture number; the remaining bytes, repeated, are the pixel
// values. Both builders run on the bitmap, and the smoothing filter on its
// values; every face of a result must name vertices of its own arrays.
#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/marching2d.h"

namespace {

void OutlinesCheck(CObject3D* o) {
  if (!o) return;
  if (o->nFaces < 1 || o->nVertices < 1) abort();
  for (int f = 0; f < o->nFaces; ++f) {
    const CFace& face = o->Faces[f];
    for (int v : {face.v0, face.v1, face.v2})
      if (v < 0 || v >= o->nVertices) abort();
  }
  DeleteObject(o);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  const int w = 1 + data[0], h = 1 + data[1];
  const int d = int(data[2] % 20) - 2;
  const int profile = data[3] % 10;
  const int texture = data[4];
  const uint8_t* values = data + 5;
  const size_t n = size - 5;
  std::vector<char> pixels(size_t(w) * h * 4, 0), grey(size_t(w) * h), smooth(size_t(w) * h);
  for (size_t i = 0; i < size_t(w) * h; ++i) {
    const char v = n > 0 ? char(values[i % n]) : 0;
    pixels[4 * i] = v;
    pixels[4 * i + 1] = char(i);
    grey[i] = v;
  }
  OutlinesCheck(Marching2D(pixels.data(), w, h, d, texture, profile));
  OutlinesCheck(Marching2DCCC(pixels.data(), w, h, d));
  tex_smooth(grey.data(), smooth.data(), w, h);
  return 0;
}
