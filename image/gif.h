// GIF pictures: the first frame into a picture record, or every frame of an
// animation into a frame set, and the bitmap functions the decoder draws through.
#pragma once

#include <cstddef>  // Required for: size_t

#include "image/imagedata.h"

constexpr int GIF_MAX_FRAMES = 1024;

// Frames of an animation composed on the full canvas; one malloc allocation,
// each frame its own malloc buffer of width x height x 4 bytes (red, green,
// blue, alpha, top row first). Entries past frameCount are null.
struct GIF_FRAMES {
  int frameCount;
  int width;
  int height;
  int totalDelay;                // hundredths of a second
  int delays[GIF_MAX_FRAMES];    // hundredths of a second
  int maxDelay;
  unsigned char* frames[GIF_MAX_FRAMES];
};

// Fills the record with the first frame (alpha 0, grayscale 0); a file that can't
// be read (a null name included) or decoded leaves the record untouched. A null
// record is ignored. The mode is not used.
void READ_GIF(char* name, IMAGE_DATAS* image, int mode);
// Every frame of an animation (the first GIF_MAX_FRAMES, and no more than fit in
// IMAGE_MAX_BYTES together); null when the file can't be read or decoded.
GIF_FRAMES* READ_MULTIPLEGIF(char* name);
// The same from size bytes in memory, which stay the caller's.
GIF_FRAMES* READ_MULTIPLEGIFMEM(const unsigned char* data, size_t size);
// Frees each frame and the set; null is accepted.
void FreeGifFrames(GIF_FRAMES* set);

// The whole file in a new malloc buffer and its length in *size; null, *size
// unchanged, when the file can't be read.
unsigned char* load_file(char* name, size_t* size);

// Bitmaps for the decoder: a zero-filled malloc buffer of width x height x 4 bytes
// (null past the picture size cap); opacity is neither kept nor reported.
void* bitmap_create(int width, int height);
void bitmap_destroy(void* bitmap);
unsigned char* bitmap_get_buffer(void* bitmap);
void bitmap_set_opaque(void* bitmap, bool opaque);
bool bitmap_test_opaque(void* bitmap);
void bitmap_modified(void* bitmap);
