// Fuzzes the ERL reader: the input is a file given to LOAD_ERL. An n above 48
// in the header is brought down to 3 ... 48 (a grid of n^3 voxels is smoothed
// whole), others are left to the reader's own checks. Every face of the result
// must name vertices of its own array.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "harness_limits.h"
#include "mesh/object/object3d.h"
#include "mesh/volumes/scene/erl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (bytes.size() >= 17) {
    int n;
    memcpy(&n, &bytes[13], 4);
    if (n > 48 && n <= ERL_MAX_READ) {
      n = 3 + n % 46;
      memcpy(&bytes[13], &n, 4);
    }
  }
  static const std::string name = "/tmp/fuzz_erl_read_" + std::to_string((long)getpid()) + ".erl";
  if (!WriteFile(name.c_str(), bytes.data(), bytes.size())) return 0;
  CObject3D* o = LOAD_ERL(name.c_str());
  if (o) {
    for (int f = 0; f < o->nFaces; ++f) {
      const CFace& face = o->Faces[f];
      for (int v : {face.v0, face.v1, face.v2})
        if (v < 0 || v >= o->nVertices) abort();
    }
    DeleteObject(o);
  }
  unlink(name.c_str());
  return 0;
}
