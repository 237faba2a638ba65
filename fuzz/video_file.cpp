// A movie file of any bytes played into a 64 x 64 texture: stored in the scene
// and loaded, its first frame shown (decoded in the call), another frame shown
// through the media pool and applied, and two frames mapped into corners from
// the input, in pixels and in texture units. The count must equal a plain walk
// of the whole records; the texture keeps its size and pixels; freeing leaves
// the slot empty with nothing in flight.
// Input: [n1 int32][n2 int32][8 corners int16][the movie file].
#include <stdint.h>
#include <string.h>

#include "render/textureslot.h"
#include "scene/qel.h"
#include "script/expression.h"  // Required for: SCRIPT_RUNTIME_ERROR
#include "script/program.h"
#include "texture_scene.h"
#include "scriptapi/media/pool.h"
#include "scriptapi/media/video.h"

namespace {

constexpr int kSide = 64;

int Word(const uint8_t* p) {
  uint32_t w = 0;
  for (int i = 0; i < 4; ++i) w = w << 8 | p[i];
  return (int)w;
}

int Half(const uint8_t* p) { return (int16_t)(p[0] << 8 | p[1]); }

// Whole records from offset 9: a length word and that many bytes in the file.
int Records(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  size_t at = 9;
  int n = 0;
  while (at + 4 <= size) {
    int32_t length;
    memcpy(&length, data + at, 4);
    if (length < 0 || (size_t)length > size - at - 4) break;
    ++n;
    at += 4 + (size_t)length;
  }
  return n;
}

void Settle() {
  MediaPoolWaitBelow(nullptr, 0);
  MediaPoolApplyFinished();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 24 || size > (4u << 20)) return 0;
  QEL& q = FuzzTextureScene(kSide, false);
  const int n1 = Word(data), n2 = Word(data + 4);
  int c[8];
  for (int k = 0; k < 8; ++k) c[k] = Half(data + 8 + 2 * k);
  const uint8_t* movie = data + 24;
  const size_t bytes = size - 24;
  SCRIPT_RUNTIME_ERROR = nullptr;
  SCRIPT_RUNTIME_ERROR_FN = nullptr;
  if (!q.SavingInsideFile("f.movie", movie, (int)bytes)) __builtin_trap();
  Variable args[8];
  for (Variable& a : args) a.owns = 0;
  float corners[4][2];
  args[0].ival = 0;
  args[1].text = const_cast<char*>("f.movie");
  args[1].size = 8;
  const int count = script_loadvideo(args);
  const int want = bytes == 0 ? -1 : Records(movie, bytes);
  if (count != want || (count < 0) != (SCRIPT_RUNTIME_ERROR != nullptr)) __builtin_trap();
  args[1].ival = 0;
  for (int n : {n1, n2, n1 ^ n2}) {
    args[2].ival = n;
    const int r = script_framevideo(args);
    if (r != (count > 0 ? 0 : -1)) __builtin_trap();
  }
  Settle();
  for (int units = 0; units < 2; ++units) {
    for (int k = 0; k < 4; ++k) {
      corners[k][0] = units ? (float)c[2 * k] / 256 : (float)c[2 * k];
      corners[k][1] = units ? (float)c[2 * k + 1] / 256 : (float)c[2 * k + 1];
      args[3 + k].fdata = corners[k];
      args[3 + k].size = 8;
    }
    args[2].ival = units ? n1 : n2;
    const int r = units ? script_framevideomapf(args) : script_framevideomap(args);
    if (r != (count > 0 ? 0 : -1)) __builtin_trap();
  }
  const TextureSlot& t = q.Textures[0];
  if (t.Width != kSide || t.Height != kSide || !t.Pixels) __builtin_trap();
  args[0].ival = 0;
  if (script_freevideo(args) != 0 || nMOVIEIMAGES[0] != 0 || MOVIEBUFFER[0]) __builtin_trap();
  if (MediaPoolInFlight(nullptr) != 0) __builtin_trap();
  MediaPoolApplyFinished();
  q.DeleteAllInsideFiles();
  q.TextureUpdates[0].TextureChanged = 0;
  return 0;
}
