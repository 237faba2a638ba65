// Fuzzes the GIF reader from memory: any bytes through READ_MULTIPLEGIFMEM, the
// frame set checked for consistency and freed.
#include <stddef.h>
#include <stdint.h>

#include "image/gif.h"
#include "image/gif_decoder.h"

namespace {

const gif_bitmap_callback_vt kBitmaps = {bitmap_create,     bitmap_destroy,     bitmap_get_buffer,
                                         bitmap_set_opaque, bitmap_test_opaque, bitmap_modified};

void CheckSet(const GIF_FRAMES* set) {
  if (set->frameCount < 0 || set->frameCount > GIF_MAX_FRAMES || set->maxDelay <= 0) __builtin_trap();
  const size_t bytes = (size_t)set->width * set->height * 4;
  int total = 0;
  for (int i = 0; i < GIF_MAX_FRAMES; i++) {
    if ((set->frames[i] != nullptr) != (i < set->frameCount)) __builtin_trap();
    if (i >= set->frameCount) continue;
    if (set->delays[i] < 0 || set->delays[i] > set->maxDelay) __builtin_trap();
    total += set->delays[i];
    volatile unsigned char last = set->frames[i][bytes - 1];  // the whole canvas is there
    (void)last;
  }
  if (total != set->totalDelay) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Canvases past 256 x 256 pixels are valid but make each frame a large copy,
  // which the fuzzer's memory limit would report; for them only the block scan
  // and the LZW decoding run.
  if (size >= 10 && (size_t)(data[6] | data[7] << 8) * (size_t)(data[8] | data[9] << 8) > (1u << 16)) {
    gif_animation gif;
    gif_create(&gif, &kBitmaps);
    gif_initialise(&gif, size, data);
    gif_finalise(&gif);
    return 0;
  }
  GIF_FRAMES* set = READ_MULTIPLEGIFMEM(data, size);
  if (set != nullptr) CheckSet(set);
  FreeGifFrames(set);
  return 0;
}
