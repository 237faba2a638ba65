// GIF decoding into full-canvas RGBA frames: an animation object that checks the
// file's block structure, decodes its frames with giflib and composes them in order.
#pragma once

#include <cstddef>  // Required for: size_t

// Bitmaps are made and reached through the caller's functions. A new bitmap's
// buffer holds width x height zero pixels of four bytes (red, green, blue, alpha),
// top row first; bitmap_create gives null when it can't make one.
struct gif_bitmap_callback_vt {
  void* (*bitmap_create)(int width, int height);
  void (*bitmap_destroy)(void* bitmap);
  unsigned char* (*bitmap_get_buffer)(void* bitmap);
  void (*bitmap_set_opaque)(void* bitmap, bool opaque);  // may be null
  bool (*bitmap_test_opaque)(void* bitmap);               // may be null
  void (*bitmap_modified)(void* bitmap);                  // may be null
};

enum gif_result {
  GIF_RESULT_OK = 0,
  GIF_RESULT_WORKING = 1,  // never returned by this decoder: it reads all its data in one call
  GIF_RESULT_DATA_ERROR = -1,
  GIF_RESULT_INSUFFICIENT_MEMORY = -2,
  GIF_RESULT_TOO_LARGE = -3,  // canvas past the picture size cap, or no frame fits the decode budget
  GIF_RESULT_NO_FRAME = -4,   // frame number out of range, or called before a successful gif_initialise
};

// Most frames decoded from one file, and the most frame pixels (one byte each,
// summed over the frames' own rectangles) handed to the LZW decoder.
constexpr unsigned GIF_DECODER_MAX_FRAMES = 1024;
constexpr long long GIF_DECODER_MAX_RASTER = 1LL << 28;

// What the graphics-control block says about one frame.
struct gif_frame {
  int frame_delay;  // hundredths of a second
  int disposal;     // 0..3 as stored; other values act as 1 (keep)
  int transparent;  // colour index that leaves the canvas unchanged, or -1
};

struct gif_animation {
  gif_bitmap_callback_vt bitmap_callbacks;
  int width;             // canvas
  int height;
  unsigned frame_count;  // frames decoded (first ones of the file, within the limits)
  unsigned frame_limit;  // set between gif_create and gif_initialise to decode fewer frames
  gif_frame* frames;     // frame_count entries
  void* frame_image;     // bitmap holding the canvas after frame decoded_frame
  int decoded_frame;     // -1 before the first gif_decode_frame
  void* decoder;         // private state
};

// Empties the animation and keeps the bitmap functions.
void gif_create(gif_animation* gif, const gif_bitmap_callback_vt* callbacks);
// Checks and decodes the size bytes at data (read during this call only). The
// data must hold the trailer, unless the frame limit or the raster budget ends the
// reading earlier. GIF_RESULT_OK; GIF_RESULT_DATA_ERROR for malformed or truncated data, a zero
// canvas or a zero-sized frame; GIF_RESULT_TOO_LARGE; GIF_RESULT_INSUFFICIENT_MEMORY. Nothing is
// kept after a failure.
gif_result gif_initialise(gif_animation* gif, size_t size, const unsigned char* data);
// Makes frame_image the canvas after frames 0..frame composed in order (the
// bitmap is created on first use). GIF_RESULT_OK, GIF_RESULT_NO_FRAME or GIF_RESULT_INSUFFICIENT_MEMORY.
gif_result gif_decode_frame(gif_animation* gif, unsigned frame);
// Releases the bitmap and all decoder state; the animation can be created again.
void gif_finalise(gif_animation* gif);
