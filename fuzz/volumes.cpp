// Fuzzes the metaball sets and the voxel volumes. Floats below: any float with
// bit 7 of their first byte, else -8 to 7.875 in steps of 1/8.
// Metaballs (bit 7 of byte 0 clear): byte 0 holds the flags (bit 0 the drawable
// copy, bits 1-2 the refinement steps less one, bit 3 centring, bit 4 normals),
// byte 1 the ball count (up to 64, negative balls on odd counts), byte 2 the
// tube count (up to 64); then the level, its scale and the cell size, then every
// source's floats.
// Voxels (bit 7 of byte 0 set): byte 1 the edge n (0 to 24), then the cell size
// and the level, a signed byte of refinement steps (-63 to 63), a probe point's
// three floats, then the voxel bytes, repeated to fill n^3 (zeros without any).
// Every face of the result must name vertices of its own array; voxel meshes
// stay within the voxels and the field within the bytes' range.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <vector>

#include "mesh/object/object3d.h"
#include "mesh/volumes/metaballs.h"
#include "mesh/volumes/volum.h"

namespace {

struct VolumesBytes {
  const uint8_t* p;
  size_t size, at = 0;
  uint8_t Next() { return at < size ? p[at++] : 0; }
  // A raw float when asked, else a small value.
  float Value() {
    const uint8_t b = Next();
    if (b & 128) {
      uint8_t raw[4] = {Next(), Next(), Next(), Next()};
      float f;
      memcpy(&f, raw, 4);
      return f;
    }
    return (float)((int)(b & 127) - 64) / 8.0f;
  }
};

void VolumesCheck(const CObject3D& o) {
  for (int f = 0; f < o.nFaces; ++f) {
    const CFace& face = o.Faces[f];
    for (int v : {face.v0, face.v1, face.v2})
      if (v < 0 || v >= o.nVertices) abort();
  }
}

void VolumesVoxels(VolumesBytes& in) {
  const int n = in.Next() % 25;
  float cs = in.Value();
  const float level = in.Value();
  const int steps = (int8_t)in.Next() % 64;
  const CVector probe{in.Value(), in.Value(), in.Value()};
  std::vector<unsigned char> vox((size_t)n * n * n, 0);
  const size_t rest = in.size - in.at;
  for (size_t i = 0; i < vox.size() && rest > 0; ++i) vox[i] = in.p[in.at + i % rest];
  // Grids of 48 to about 700 cells a side are slow under the sanitizers and
  // add nothing: the sweep refuses the larger ones before any sample.
  if (cs > 0 && n >= 3) {
    const float q = (float)(n - 2) / cs;
    if (q > 48 && q < 720) cs = (float)(n - 2) / 48;
  }
  CVolum v;
  v.SetVolum(vox.data(), n);
  v.SetEquipotentielle(level, 1);
  v.CellSize = cs;
  VOLUM_K_ITERATIONS = steps;
  v.Init();
  v.Calculate();
  VOLUM_K_ITERATIONS = 3;
  VolumesCheck(v.mesh);
  const float top = n >= 2 ? (float)(n - 2) + 1e-3f : 0;
  for (int i = 0; i < v.mesh.nVertices; ++i) {
    const CVector& p = v.mesh.Vertices[i].Stok;
    for (float c : {p.x, p.y, p.z})
      if (!(c >= -1e-3f && c <= top)) abort();
  }
  const float f = v.Potentiel(probe);
  if (!(f >= 0 && f <= 255)) abort();
  v.Free();
  if (v.Potentiel(probe) != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VolumesBytes in{data, size};
  const uint8_t flags = in.Next();
  if (flags & 128) {
    VolumesVoxels(in);
    return 0;
  }
  const int balls = in.Next() % 65, tubes = in.Next() % 65;
  // The set is large (its source arrays): on the heap.
  CMetaballs* set = new CMetaballs;
  CMetaballs& m = *set;
  const float level = in.Value(), scale = in.Value();
  m.SetEquipotentielle(level, scale);
  m.CellSize = in.Value();
  m.VertexBuffer = flags & 1;
  m.Iter = 1 + (flags >> 1 & 3);
  m.Centring = flags >> 3 & 1;
  m.Normals = flags >> 4 & 1;
  for (int i = 0; i < balls; ++i) {
    const CVector c{in.Value(), in.Value(), in.Value()};
    const float r = in.Value();
    if (i % 2 && balls % 2)
      m.SubMetaball(c, r);
    else
      m.AddMetaball(c, r);
  }
  for (int i = 0; i < tubes; ++i) {
    const CVector a{in.Value(), in.Value(), in.Value()}, b{in.Value(), in.Value(), in.Value()};
    const float va = in.Value(), vb = in.Value();
    if (i % 3 == 2)
      m.SubMetaballTube(a, b, va, vb);
    else
      m.AddMetaballTube(a, b, va, vb);
  }
  m.Calculate();
  VolumesCheck(m.Result);
  m.Free();
  delete set;
  return 0;
}
