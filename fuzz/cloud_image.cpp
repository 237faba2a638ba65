// Cloud layers from arbitrary picture bytes: the input after its first byte is
// stored in the scene as "cloud.png" (first byte even) or "cloud.jp2" (odd), and
// petalsCreateClouds fills slot 0 from it. Slot 0 holds a layer only when the
// decoded pixels hold at least 65,536 bytes; a layer holds at most 4,096 clouds,
// each inside the square of the dimension at the given height with a grey
// above 230 / 256, and is drawn once on the recording back end.
#include <stdint.h>
#include <string.h>

#include "foundation/random.h"  // Required for: pos_RAND
#include "image/imagedata.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "recording_render.h"
#include "render/api.h"
#include "scene/particlebanks.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "scriptapi/world/particledraw.h"
#include "scriptapi/world/particlelayers.h"
#include "shader/vertexprogram.h"

namespace {

constexpr float kDim = 1.0f, kHigh = 10.0f;

// Bytes of pixels the decoder gives for the input, as the layer sees them.
long long DecodedBytes(bool jp2, const uint8_t* data, size_t size) {
  IMAGE_DATAS image;
  memset(&image, 0, sizeof image);
  if (jp2) READ_JPEG2000_FROM_MEM(data, size, &image, 0);
  else READ_PNG_FROM_MEM(reinterpret_cast<const char*>(data), int(size), &image, 0);
  long long bytes = 0;
  if (image.data && image.width > 0 && image.height > 0)
    bytes = (long long)image.width * image.height * (image.grayscale ? 1 : 4);
  ImageFree(&image);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 24)) return 0;
  static bool opened = [] {
    ShaderInstallCompiler();
    FuzzOpenRecordingRender();
    return true;
  }();
  (void)opened;
  const bool jp2 = data[0] & 1;
  const char* name = jp2 ? "cloud.jp2" : "cloud.png";
  QEL& q = Scene;
  q.Renderer = &Render;
  ActualScene = &Scene;
  q.SavingInsideFile(name, reinterpret_cast<const char*>(data + 1), int(size - 1));
  pParticules = ParticlesBanks[0].systems;
  particles_bank = 0;
  pos_RAND = 0;
  Variable args[5];
  args[0].ival = 0;
  args[1].text = const_cast<char*>(name);
  args[1].size = int(strlen(name));
  args[2].ival = 3;
  args[3].fval = kDim;
  args[4].fval = kHigh;
  for (Variable& a : args) a.owns = 0;
  if (script_create_clouds(args) != 0 || SCRIPT_RUNTIME_ERROR) __builtin_trap();
  const particules* s = pParticules[0];
  const bool enough = DecodedBytes(jp2, data + 1, size - 1) >= CLOUDS_PICTURE_BYTES;
  if (enough != (s != nullptr)) __builtin_trap();
  if (s) {
    s->waitCalculation();
    if (!s->cloud || s->count < 0 || s->count > CLOUDS_COUNT || s->count > s->capacity) __builtin_trap();
    const float lo = 8 * kDim - 9999 * 0.0016f * kDim - 1e-3f, hi = 8 * kDim + 1e-3f;
    for (int i = 0; i < s->count; ++i) {
      const particule& p = s->particles[i];
      if (!(p.pos.x >= lo && p.pos.x <= hi && p.pos.z >= lo && p.pos.z <= hi && p.pos.y == kHigh)) __builtin_trap();
      if (!(p.r > 230.0f / 256 && p.r < 1.0f) || p.r != p.g || p.r != p.b || p.nt != 3) __builtin_trap();
    }
    Render.SetViewport(0, 0, 64, 48);
    Render.SetProjection();
    if (!Render.BEGIN()) __builtin_trap();
    drawParticles(0);
    Render.END();
  }
  freeParticlesBank(0);
  q.CleanInsideFiles = 1;
  q.Clean();
  return 0;
}
