// The environment picture: the start-up sky stored in the program and decoded on
// a thread of its own, the pictures scripts load from files and scene-stored
// bytes, their darkened glow copies, the CPU copy `probe` that the ray tracer
// samples, and the frame step's upload into textures 1100 and 1101.
#pragma once

#include <atomic>   // Required for: std::atomic
#include <cstddef>  // Required for: size_t

#include "image/imagedata.h"

class C3DAPIBASE;

// The stored start-up picture: a JP2 file of 2048 x 2048 pixels, three 8-bit
// components (scene/data/startup_sky.jp2, built into the program).
extern const unsigned char FILE_env_jp2[];
extern const int SIZE_env_jp2;

// The start-up picture and its glow copy (RGBA, malloc'ed by the decoding thread,
// freed by ENVRelease).
extern unsigned char* ptr_enviro;
extern unsigned char* ptr_enviro_glow;
// The CPU environment picture. It borrows the pixels of the last load (the glow
// copy after the start-up decode, the picture itself after a script load) and
// owns nothing.
extern IMAGE_DATAS probe;
// The start-up decode: 0 running (or never started), 1 decoded and not yet
// uploaded, 2 uploaded. The decoding thread stores 1 with release after every
// other result; readers load it with acquire before they touch those results.
extern std::atomic<int> env_jp2_active;

// Texture slots of the environment and of its glow copy.
enum { ENV_TEXTURE = 1100, ENV_TEXTURE_GLOW = 1101 };

// Where the decoding thread stores the picture and glow pointers.
struct JP2ENVBLOCK {
  unsigned char** image;
  unsigned char** glow;
};
extern JP2ENVBLOCK STDATJP2;

// The glow rule, in place on count RGBA pixels: red, green and blue become
// c * c * c / 65536 (truncated), alpha 255.
void ENVGlow(unsigned char* pixels, size_t count);

// Starts decoding the stored picture on a new thread and returns at once; the
// results land in *image, *glow and `probe`, then env_jp2_active becomes 1. The
// two ints are not read. A decode still running from an earlier call is waited
// for first.
void ENVLoadTexture2(int size, int glowSize, unsigned char** image, unsigned char** glow);
// The decoding thread's body (runs on the calling thread when called directly):
// a picture that does not decode gives null pointers and an empty `probe`, and
// the flag still becomes 1.
void JP2ENV_thread(JP2ENVBLOCK* block);

// Decodes size bytes of a picture file held in memory, by the name's extension
// (any case): .jp2 and .j2k as JPEG 2000, .png as PNG; any other decodes
// nothing. On success *image gets the RGBA pixels (grey pictures are widened to
// RGBA), *glow a new glow copy of them, and `probe` the picture itself; the
// caller owns and frees both buffers. Unknown extensions, damaged bytes, a null
// name or buffer and a negative size give null in both and an empty `probe`.
// A start-up decode still running is waited for before `probe` is written. The
// two ints are not read.
void ENVLoadTextureMem(int size, const char* name, int glowSize, unsigned char** image, unsigned char** glow,
                       const unsigned char* data, int bytes);
// The same for the picture file at path, read by READ_IMG (which picks the
// reader by extension, with the readers' own results for damaged files).
void ENVLoadTexture(int size, const char* path, int glowSize, unsigned char** image, unsigned char** glow);

// Copies a w x h block of 4-byte pixels from (sx, sy) of the source to (dx, dy) of
// the destination; mirrorX / mirrorY read the source block's columns / rows in
// reverse. Rows are dstRow and srcRow pixels long. Copies nothing unless both
// blocks lie inside their pictures (dstHeight and srcHeight rows).
void ENVPatch(unsigned char* dst, int dx, int dy, const unsigned char* src, int sx, int sy, int w, int h,
              int dstRow, int dstHeight, int srcRow, int srcHeight, int mirrorX, int mirrorY);

// The frame step's part, on the main thread once a frame before drawing: once the
// start-up decode has ended (flag 1) creates textures 1100 and 1101 from
// ptr_enviro and ptr_enviro_glow at the decoded size, in the texture group
// "ENVIRO", selects no group and sets the flag to 2. Nothing is created when the
// decode gave nothing or the two no longer hold its pixels. Never waits; a null
// interface leaves the flag at 1.
void ENVUploadStartup(C3DAPIBASE* api);

// The start-up picture's decoded size (0 x 0 when it never decoded), after a
// running start-up decode ended.
void ENVStartupSize(int* width, int* height);
// `probe` borrows the start-up glow copy again, as after the start-up decode
// (empty when it never decoded).
void ENVProbeStartup();

// Shutdown: waits for a running start-up decode, then frees the start-up picture
// and glow copy (and empties `probe` when it borrows them). Safe to call again
// and when no decode was started.
void ENVRelease();
