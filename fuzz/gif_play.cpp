// An animated GIF of any bytes played into a 32 x 32 texture and bump: loaded
// from the scene's stored file, then the frame at times from the input and
// every frame built-in with frame numbers, an alpha and corners from the
// input. A frame built-in gives -1, 0 or one of the frames' delays; the
// texture and bump keep their sizes; a load refused leaves the slot empty.
// Input: [4 frame numbers int16][alpha float][8 corners int16][time float][dark][the GIF file].
#include <stdint.h>
#include <string.h>

#include "image/gif.h"
#include "render/textureslot.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "texture_scene.h"
#include "scriptapi/media/gifplay.h"

namespace {

constexpr int kSide = 32;
constexpr size_t kHead = 8 + 4 + 16 + 4 + 1;

int Half(const uint8_t* p) { return (int16_t)(p[0] << 8 | p[1]); }

float Float(const uint8_t* p) {
  float f;
  memcpy(&f, p, 4);
  return f;
}

bool IsDelay(const GIF_FRAMES* g, int r) {
  if (r == 0 || r == -1) return true;
  for (int i = 0; i < g->frameCount; ++i)
    if (g->delays[i] == r) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHead || size > (1u << 20)) return 0;
  QEL& q = FuzzTextureScene(kSide, true);
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  if (!q.SavingInsideFile("f.gif", data + kHead, (int)(size - kHead))) __builtin_trap();
  Variable args[8];
  for (Variable& a : args) a.owns = 0;
  args[0].ival = 3;
  args[1].text = const_cast<char*>("f.gif");
  args[1].size = 6;
  const int count = script_loadgif(args);
  const GIF_FRAMES* g = animated_gif[3];
  if ((count < 0) != (g == nullptr) || (g && (count != g->frameCount || count < 1 || count > GIF_MAX_FRAMES)))
    __builtin_trap();
  if (!g) {
    if (!SCRIPT_RUNTIME_ERROR) __builtin_trap();
    q.DeleteAllInsideFiles();
    return 0;
  }
  args[1].fval = Float(data + 28);
  const int at = script_numframegif(args);
  if (at < 0 || at >= count) __builtin_trap();
  float corners[4][2];
  for (int k = 0; k < 4; ++k) {
    corners[k][0] = (float)Half(data + 12 + 4 * k);
    corners[k][1] = (float)Half(data + 14 + 4 * k);
  }
  for (int k = 0; k < 4; ++k) {
    const int n = Half(data + 2 * k);
    args[1].ival = k == 3 ? 1 : 0;
    args[2].ival = n;
    args[3].fval = Float(data + 8);
    int r[3] = {script_framegif(args), script_framedarkgif(args), script_framegif_alpha(args)};
    // Texture 1 is not on the renderer: -1 there.
    for (int v : r)
      if (!IsDelay(g, v) || (v < 0) != (k == 3)) __builtin_trap();
    if (!IsDelay(g, script_framegif_bump(args))) __builtin_trap();
    for (int j = 0; j < 4; ++j) {
      const float s = k & 1 ? 1.0f / kSide : 1.0f;
      static float scaled[4][2];
      scaled[j][0] = corners[j][0] * s;
      scaled[j][1] = corners[j][1] * s;
      args[3 + j].fdata = scaled[j];
      args[3 + j].size = 8;
    }
    args[7].ival = data[32] & 1;
    const int m = k & 1 ? script_framegifmapf(args) : script_framegifmap(args);
    if (!IsDelay(g, m) || (m < 0) != (k == 3)) __builtin_trap();
  }
  const TextureSlot& t = q.Textures[0];
  const TextureSlot& b = q.BumpMaps[1];
  if (t.Width != kSide || t.Height != kSide || b.Width != kSide || b.Height != kSide) __builtin_trap();
  args[0].ival = 3;
  if (script_freegif(args) != 0 || animated_gif[3]) __builtin_trap();
  q.DeleteAllInsideFiles();
  q.TextureUpdates[0].TextureChanged = q.TextureUpdates[1].BumpChanged = 0;
  return 0;
}
