// Fuzzes the tree generator with stored vegetal records: the 28 fields of a
// scene file's record from the bytes (the parameters as the scene reader takes
// them, the trunk length, the texture slots), both variants with metaball
// trunks on (modest fields, below) and off, each drawn once on the recording
// device. No level built by a builder holds more than its room, and fields
// that are all finite numbers give no vertex that is not.
// Input: 112 bytes of record, then a byte of options (bit 0 sway mode, bits
// 1-7 the seed); shorter inputs are padded with zeros.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "mesh/object/object3d.h"
#include "platform/duzod/recording.h"
#include "render/api.h"
#include "render/shaderhooks.h"
#include "scene/sceneio.h"  // Required for: SceneVegetalParams(), VegetalRecordFloat()
#include "shader/vertexprogram.h"
#include "world/vegetal.h"

namespace {

constexpr size_t kRecord = 28 * 4;

bool Ready() {
  static const bool ready = [] {
    DuzodInstallRecording();
    ShaderInstallCompiler();
    return Render.InitVideoWindowed(64, 48, 0) == 1 && Render.BEGIN();
  }();
  return ready;
}

// The metaball trunk's field costs its sources times the grid points they
// wake, and a full field (4096 tubes) takes minutes under the sanitizers:
// the trunks are built for records of at most three levels, 512 blobs and 64
// bends a branch (the records past them are grown with cylinders only).
bool ModestField(const CVegetalParams& p) {
  const int levels = p.levels < 0 ? 0 : p.levels > VEGETAL_LEVELS - 1 ? VEGETAL_LEVELS - 1 : p.levels;
  const float blobs = p.lengthRatio * 2 * (float)(2 * levels + 1) + 2, bends = 10 * p.wave + 1;
  return levels <= 3 && !(blobs > 512) && !(bends > 64);
}

void Fail(const char* what, int k) {
  fprintf(stderr, "vegetal_record: %s (level %d)\n", what, k);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!Ready()) return 0;
  unsigned char record[kRecord] = {};
  if (size) memcpy(record, data, size < kRecord ? size : kRecord);
  const unsigned char options = size > kRecord ? data[kRecord] : 0;
  bool finite = true;
  for (int k = 0; k < 28; ++k) finite = finite && isfinite(VegetalRecordFloat(record, k));
  CVegetalParams* params = SceneVegetalParams(record);
  const float trunk = VegetalRecordFloat(record, 9);
  const int trunks = ModestField(*params) ? 2 : 1;
  for (int metaballs = 0; metaballs < trunks; ++metaballs)
    for (int variant = 0; variant < 2; ++variant) {
      CVegetal v;
      v.api = &Render;
      v.useMetaballs = metaballs;
      v.setMode(options & 1);
      v.gen(params, trunk, 3 * (options >> 1), variant);
      for (int k = 0; k < VEGETAL_LEVELS; ++k) {
        const CObject3D* o = v.objects[k];
        if (!o) continue;
        // The metaball surface is not a builder's.
        const bool built = !(metaballs && k == 0);
        if (built && (o->nVertices > VEGETAL_BUILDER_VERTICES || o->nFaces > VEGETAL_BUILDER_FACES))
          Fail("a level past its builder's room", k);
        if (!AllFaceCornersValid(*o)) Fail("a face corner outside its level", k);
        if (finite)
          for (int i = 0; i < o->nVertices; ++i)
            if (!o->Vertices[i].Stok.finite()) Fail("a vertex that is not a finite number", k);
      }
      v.setTex(VegetalRecordInt(record, 18), VegetalRecordInt(record, 19), VegetalRecordInt(record, 20),
               VegetalRecordInt(record, 21), VegetalRecordInt(record, 22));
      v.draw(CVector{0, -2, -10}, CVector{0, 1, 0});
      v.clean();
    }
  delete params;
  return 0;
}
