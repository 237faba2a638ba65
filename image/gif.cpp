// Reading GIF files into picture records and frame sets through the GIF decoder.
#include "image/gif.h"

#include <stdlib.h>
#include <string.h>

#include "image/gif_decoder.h"

namespace {

// Pixels of all frames of one set together.
constexpr long long GIF_MAX_SET_BYTES = IMAGE_MAX_BYTES;

const gif_bitmap_callback_vt kBitmapCallbacks = {
    bitmap_create, bitmap_destroy, bitmap_get_buffer, bitmap_set_opaque, bitmap_test_opaque, bitmap_modified,
};

// Creates the animation and decodes the data into it; false, nothing kept, on failure.
bool OpenAnimation(gif_animation* gif, const unsigned char* data, size_t size, unsigned frameLimit) {
  gif_create(gif, &kBitmapCallbacks);
  gif->frame_limit = frameLimit;
  gif_result result;
  int calls = 0;
  do {
    result = gif_initialise(gif, size, data);
  } while (result == GIF_RESULT_WORKING && ++calls < 16);
  if (result == GIF_RESULT_OK) return true;
  gif_finalise(gif);
  return false;
}

// The canvas bitmap of a decoded animation, which becomes the caller's malloc
// buffer: the animation makes a new one if it decodes again.
unsigned char* TakeCanvas(gif_animation* gif) {
  unsigned char* canvas = bitmap_get_buffer(gif->frame_image);
  gif->frame_image = nullptr;
  return canvas;
}

// Every frame of an opened animation in a new set.
GIF_FRAMES* MakeFrameSet(gif_animation* gif) {
  GIF_FRAMES* set = (GIF_FRAMES*)calloc(1, sizeof(GIF_FRAMES));
  if (set == nullptr) return nullptr;
  set->width = gif->width;
  set->height = gif->height;
  const size_t bytes = ImageBytes(gif->width, gif->height, 4);
  long long count = gif->frame_count;
  if (count > GIF_MAX_FRAMES) count = GIF_MAX_FRAMES;
  if (bytes == 0) count = 0;
  if (count > 0 && count > GIF_MAX_SET_BYTES / (long long)bytes) count = GIF_MAX_SET_BYTES / (long long)bytes;

  int maxDelay = 0;
  for (int i = 0; i < (int)count; i++) {
    if (gif_decode_frame(gif, (unsigned)i) != GIF_RESULT_OK) {
      FreeGifFrames(set);
      return nullptr;
    }
    // The last frame keeps the canvas itself; the others are copies of it.
    const bool last = i + 1 == (int)count;
    unsigned char* frame = last ? TakeCanvas(gif) : (unsigned char*)malloc(bytes);
    if (frame == nullptr) {
      FreeGifFrames(set);
      return nullptr;
    }
    if (!last) memcpy(frame, bitmap_get_buffer(gif->frame_image), bytes);
    set->frames[i] = frame;
    set->frameCount = i + 1;
    set->delays[i] = gif->frames[i].frame_delay;
    if (set->delays[i] > maxDelay) maxDelay = set->delays[i];
  }
  // An animation that gives no delay at all plays at ten frames a second.
  if (maxDelay == 0) {
    maxDelay = 10;
    for (int i = 0; i < set->frameCount; i++) set->delays[i] = 10;
  }
  set->maxDelay = maxDelay;
  for (int i = 0; i < set->frameCount; i++) set->totalDelay += set->delays[i];
  return set;
}

}  // namespace

void* bitmap_create(int width, int height) {
  const size_t bytes = ImageBytes(width, height, 4);
  return bytes ? calloc(bytes, 1) : nullptr;
}

void bitmap_destroy(void* bitmap) { free(bitmap); }

unsigned char* bitmap_get_buffer(void* bitmap) { return (unsigned char*)bitmap; }

void bitmap_set_opaque(void*, bool) {}

bool bitmap_test_opaque(void*) { return false; }

void bitmap_modified(void*) {}

unsigned char* load_file(char* name, size_t* size) { return ReadWholeFile(name, size); }

void READ_GIF(char* name, IMAGE_DATAS* image, int) {
  if (image == nullptr) return;
  size_t size = 0;
  unsigned char* data = load_file(name, &size);
  if (data == nullptr) return;
  gif_animation gif;
  if (OpenAnimation(&gif, data, size, 1)) {
    // The record takes the canvas: a picture of the canvas's size is held once.
    if (gif.frame_count > 0 && gif_decode_frame(&gif, 0) == GIF_RESULT_OK) {
      image->data = TakeCanvas(&gif);
      image->width = gif.width;
      image->height = gif.height;
      image->alpha = 0;
      image->grayscale = 0;
    }
    gif_finalise(&gif);
  }
  free(data);
}

GIF_FRAMES* READ_MULTIPLEGIF(char* name) {
  size_t size = 0;
  unsigned char* data = load_file(name, &size);
  if (data == nullptr) return nullptr;
  GIF_FRAMES* set = READ_MULTIPLEGIFMEM(data, size);
  free(data);
  return set;
}

GIF_FRAMES* READ_MULTIPLEGIFMEM(const unsigned char* data, size_t size) {
  gif_animation gif;
  if (data == nullptr || !OpenAnimation(&gif, data, size, GIF_MAX_FRAMES)) return nullptr;
  GIF_FRAMES* set = MakeFrameSet(&gif);
  gif_finalise(&gif);
  return set;
}

void FreeGifFrames(GIF_FRAMES* set) {
  if (set == nullptr) return;
  for (int i = 0; i < GIF_MAX_FRAMES; i++) free(set->frames[i]);
  free(set);
}
