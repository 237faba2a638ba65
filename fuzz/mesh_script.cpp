// Fuzzes the mesh builder script: the bytes are a script text (up to 4 KB, of any
// size in the large mode) run
// with a cube and a sphere as operands. Texts asking for more than 64 segments
// or for more than two tessellations are skipped (they are only slow).
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "harness_limits.h"
#include "mesh/builder/builder.h"
#include "mesh/object/object3d.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > FuzzInputRoom(4096)) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text)
    if (c == 0) c = ' ';
  int tessellations = 0;
  for (size_t at = text.find("TESSELATE"); at != std::string::npos; at = text.find("TESSELATE", at + 1))
    ++tessellations;
  if (tessellations > 2) return 0;
  int pos = 0;
  const int length = int(text.size());
  while (pos < length) {
    const char* t = CGenerator::ParseScript(&text[0], &pos, length);
    char* end = nullptr;
    const long n = strtol(t, &end, 10);
    if (end != t && (n > 64 || n < -64)) return 0;
  }
  CObject3D cube, sphere;
  cube.Cube2(1, 1, 1);
  sphere.Sphere(0.7f, 8);
  sphere.Coo = CVector{0.3f, 0.1f, 0};
  CGenerator* g = NewGenerator(20000, 20000);
  if (g) {
    g->ReadScript(&text[0], &cube, &sphere);
    DeleteGenerator(g);
  }
  cube.Free();
  sphere.Free();
  return 0;
}
