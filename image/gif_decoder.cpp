// GIF decoding: a scan of the file's blocks bounds what giflib is given, giflib
// decodes the frames' colour indices, and frames are composed onto the canvas in
// order with their transparency and disposal.
#include "image/gif_decoder.h"

#include <gif_lib.h>
#include <stdlib.h>
#include <string.h>

#include "image/imagedata.h"

namespace {

struct Decoder {
  GifFileType* file;
  unsigned char* saved;  // canvas under the clipped rectangle of frame savedFrame
  size_t savedCapacity;
  int savedFrame;        // -1 when nothing is saved
};

// What the block scan found: the canvas, the frames kept and where they end.
struct Scan {
  int width;
  int height;
  unsigned frames;
  size_t end;
};

// The bytes giflib reads: the input up to the end of the last frame kept, then a trailer.
struct Feed {
  const unsigned char* data;
  size_t end;
  size_t pos;
  bool trailerSent;
};

constexpr unsigned char kImage = 0x2C, kExtension = 0x21, kTrailer = 0x3B;

unsigned U16(const unsigned char* p) { return p[0] | (unsigned)p[1] << 8; }

// Passes over data sub-blocks up to and including the empty one.
bool SkipSubBlocks(const unsigned char* data, size_t size, size_t* pos) {
  size_t p = *pos;
  for (;;) {
    if (p >= size) return false;
    size_t n = data[p++];
    if (n == 0) break;
    if (n > size - p) return false;
    p += n;
  }
  *pos = p;
  return true;
}

// Passes over a colour table when the packed byte announces one.
bool SkipColourTable(unsigned char packed, size_t size, size_t* pos) {
  if (!(packed & 0x80)) return true;
  size_t bytes = (size_t)3 << ((packed & 7) + 1);
  if (bytes > size - *pos) return false;
  *pos += bytes;
  return true;
}

// Walks the blocks without decoding them, every length checked against the
// input, up to the trailer; or up to the frame limit, or to the frame that would
// pass the raster budget, when one of them comes first.
gif_result ScanBlocks(const unsigned char* data, size_t size, unsigned limit, Scan* scan) {
  if (data == nullptr || size < 13 || memcmp(data, "GIF", 3) != 0) return GIF_RESULT_DATA_ERROR;
  scan->width = (int)U16(data + 6);
  scan->height = (int)U16(data + 8);
  if (scan->width == 0 || scan->height == 0) return GIF_RESULT_DATA_ERROR;
  if (ImageBytes(scan->width, scan->height, 4) == 0) return GIF_RESULT_TOO_LARGE;
  size_t pos = 13;
  if (!SkipColourTable(data[10], size, &pos)) return GIF_RESULT_DATA_ERROR;

  long long raster = 0;
  unsigned frames = 0;
  size_t end = pos;
  for (;;) {
    if (pos >= size) return GIF_RESULT_DATA_ERROR;
    const unsigned char kind = data[pos];
    if (kind == kTrailer) break;
    if (kind == kExtension) {
      if (size - pos < 2) return GIF_RESULT_DATA_ERROR;
      pos += 2;
      if (!SkipSubBlocks(data, size, &pos)) return GIF_RESULT_DATA_ERROR;
      continue;
    }
    if (kind != kImage || size - pos < 10) return GIF_RESULT_DATA_ERROR;
    const unsigned char* d = data + pos;
    const long long area = (long long)U16(d + 5) * U16(d + 7);
    if (area == 0) return GIF_RESULT_DATA_ERROR;
    if (raster + area > GIF_DECODER_MAX_RASTER) {
      if (frames == 0) return GIF_RESULT_TOO_LARGE;
      break;
    }
    pos += 10;
    if (!SkipColourTable(d[9], size, &pos)) return GIF_RESULT_DATA_ERROR;
    if (pos >= size) return GIF_RESULT_DATA_ERROR;
    const unsigned codeSize = data[pos++];
    if (codeSize < 1 || codeSize > 8) return GIF_RESULT_DATA_ERROR;
    if (!SkipSubBlocks(data, size, &pos)) return GIF_RESULT_DATA_ERROR;
    raster += area;
    frames++;
    end = pos;
    if (frames == limit) break;
  }
  scan->frames = frames;
  scan->end = end;
  return GIF_RESULT_OK;
}

int ReadFeed(GifFileType* file, GifByteType* out, int length) {
  Feed* feed = (Feed*)file->UserData;
  if (feed == nullptr || length <= 0) return 0;
  size_t want = (size_t)length;
  size_t left = feed->end - feed->pos;
  size_t n = want < left ? want : left;
  memcpy(out, feed->data + feed->pos, n);
  feed->pos += n;
  if (n < want && !feed->trailerSent) {
    out[n++] = kTrailer;
    feed->trailerSent = true;
  }
  return (int)n;
}

gif_result FromGiflib(int error) {
  return error == D_GIF_ERR_NOT_ENOUGH_MEM ? GIF_RESULT_INSUFFICIENT_MEMORY : GIF_RESULT_DATA_ERROR;
}

// Decodes the fed frames and reads each one's graphics-control block.
gif_result DecodeFrames(gif_animation* gif, Decoder* dec, const unsigned char* data, const Scan& scan) {
  Feed feed = {data, scan.end, 0, false};
  int error = 0;
  GifFileType* file = DGifOpen(&feed, ReadFeed, &error);
  if (file == nullptr) return FromGiflib(error);
  dec->file = file;
  const int slurped = DGifSlurp(file);
  file->UserData = nullptr;
  if (slurped != GIF_OK) return FromGiflib(file->Error);
  if (file->ImageCount != (int)scan.frames || file->SavedImages == nullptr) return GIF_RESULT_DATA_ERROR;
  for (unsigned i = 0; i < scan.frames; i++) {
    const SavedImage& s = file->SavedImages[i];
    if (s.RasterBits == nullptr || s.ImageDesc.Width <= 0 || s.ImageDesc.Height <= 0) return GIF_RESULT_DATA_ERROR;
    GraphicsControlBlock gcb;
    if (DGifSavedExtensionToGCB(file, (int)i, &gcb) != GIF_OK) {
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      gcb.DelayTime = 0;
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    }
    gif->frames[i].frame_delay = gcb.DelayTime;
    gif->frames[i].disposal = gcb.DisposalMode;
    gif->frames[i].transparent = gcb.TransparentColor;
  }
  return GIF_RESULT_OK;
}

// A frame's rectangle clipped to the canvas; empty when x0 >= x1 or y0 >= y1.
struct Rect {
  int x0, y0, x1, y1;
};

Rect Clipped(const gif_animation* gif, const GifImageDesc& d) {
  Rect r = {d.Left, d.Top, d.Left + d.Width, d.Top + d.Height};
  if (r.x1 > gif->width) r.x1 = gif->width;
  if (r.y1 > gif->height) r.y1 = gif->height;
  return r;
}

bool Empty(const Rect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// Copies the rectangle's rows between the canvas and a packed buffer.
void CopyRect(unsigned char* canvas, int width, const Rect& r, unsigned char* packed, bool toCanvas) {
  const size_t row = (size_t)(r.x1 - r.x0) * 4;
  for (int y = r.y0; y < r.y1; y++) {
    unsigned char* c = canvas + ((size_t)y * width + r.x0) * 4;
    unsigned char* p = packed + (size_t)(y - r.y0) * row;
    if (toCanvas) {
      memcpy(c, p, row);
    } else {
      memcpy(p, c, row);
    }
  }
}

// Keeps the canvas under frame i's rectangle, for a frame that restores it afterwards.
bool SaveUnder(gif_animation* gif, Decoder* dec, unsigned i, unsigned char* canvas) {
  const Rect r = Clipped(gif, dec->file->SavedImages[i].ImageDesc);
  dec->savedFrame = -1;
  if (Empty(r)) return true;
  const size_t bytes = (size_t)(r.x1 - r.x0) * (size_t)(r.y1 - r.y0) * 4;
  if (bytes > dec->savedCapacity) {
    unsigned char* grown = (unsigned char*)realloc(dec->saved, bytes);
    if (grown == nullptr) return false;
    dec->saved = grown;
    dec->savedCapacity = bytes;
  }
  CopyRect(canvas, gif->width, r, dec->saved, false);
  dec->savedFrame = (int)i;
  return true;
}

// Applies frame i's disposal before the next frame is drawn. Restoring the
// background gives transparent pixels; undefined methods keep the frame.
void Dispose(gif_animation* gif, Decoder* dec, unsigned i, unsigned char* canvas) {
  const Rect r = Clipped(gif, dec->file->SavedImages[i].ImageDesc);
  if (Empty(r)) return;
  if (gif->frames[i].disposal == DISPOSE_BACKGROUND) {
    const size_t row = (size_t)(r.x1 - r.x0) * 4;
    for (int y = r.y0; y < r.y1; y++) memset(canvas + ((size_t)y * gif->width + r.x0) * 4, 0, row);
  } else if (gif->frames[i].disposal == DISPOSE_PREVIOUS && dec->savedFrame == (int)i) {
    CopyRect(canvas, gif->width, r, dec->saved, true);
  }
}

// Draws frame i's pixels inside the canvas. Indices past the colour map, or any
// index when there is no map at all, are opaque black.
void Draw(gif_animation* gif, Decoder* dec, unsigned i, unsigned char* canvas) {
  const SavedImage& s = dec->file->SavedImages[i];
  const Rect r = Clipped(gif, s.ImageDesc);
  if (Empty(r)) return;
  unsigned char colours[256][4];
  memset(colours, 0, sizeof colours);
  const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : dec->file->SColorMap;
  int count = map && map->Colors ? map->ColorCount : 0;
  if (count > 256) count = 256;
  for (int k = 0; k < 256; k++) {
    if (k < count) {
      colours[k][0] = map->Colors[k].Red;
      colours[k][1] = map->Colors[k].Green;
      colours[k][2] = map->Colors[k].Blue;
    }
    colours[k][3] = 255;
  }
  const int transparent = gif->frames[i].transparent;
  const int frameWidth = s.ImageDesc.Width;
  const int columns = r.x1 - r.x0;
  for (int y = r.y0; y < r.y1; y++) {
    const unsigned char* in =
        s.RasterBits + (size_t)(y - s.ImageDesc.Top) * frameWidth + (r.x0 - s.ImageDesc.Left);
    unsigned char* out = canvas + ((size_t)y * gif->width + r.x0) * 4;
    for (int x = 0; x < columns; x++) {
      const int k = in[x];
      if (k != transparent) memcpy(out + (size_t)x * 4, colours[k], 4);
    }
  }
}

}  // namespace

void gif_create(gif_animation* gif, const gif_bitmap_callback_vt* callbacks) {
  const gif_bitmap_callback_vt vt = *callbacks;
  memset(gif, 0, sizeof *gif);
  gif->bitmap_callbacks = vt;
  gif->frame_limit = GIF_DECODER_MAX_FRAMES;
  gif->decoded_frame = -1;
}

gif_result gif_initialise(gif_animation* gif, size_t size, const unsigned char* data) {
  if (gif->decoder != nullptr) return GIF_RESULT_OK;
  unsigned limit = gif->frame_limit;
  if (limit == 0 || limit > GIF_DECODER_MAX_FRAMES) limit = GIF_DECODER_MAX_FRAMES;
  Scan scan;
  gif_result result = ScanBlocks(data, size, limit, &scan);
  if (result != GIF_RESULT_OK) return result;

  Decoder* dec = (Decoder*)calloc(1, sizeof(Decoder));
  gif_frame* frames = (gif_frame*)calloc(scan.frames ? scan.frames : 1, sizeof(gif_frame));
  if (dec == nullptr || frames == nullptr) {
    free(dec);
    free(frames);
    return GIF_RESULT_INSUFFICIENT_MEMORY;
  }
  dec->savedFrame = -1;
  gif->decoder = dec;
  gif->frames = frames;
  // A file without frames is valid; giflib refuses it, so it is not asked.
  result = scan.frames ? DecodeFrames(gif, dec, data, scan) : GIF_RESULT_OK;
  if (result != GIF_RESULT_OK) {
    gif_finalise(gif);
    return result;
  }
  gif->width = scan.width;
  gif->height = scan.height;
  gif->frame_count = scan.frames;
  return GIF_RESULT_OK;
}

gif_result gif_decode_frame(gif_animation* gif, unsigned frame) {
  Decoder* dec = (Decoder*)gif->decoder;
  if (dec == nullptr || frame >= gif->frame_count) return GIF_RESULT_NO_FRAME;
  const gif_bitmap_callback_vt& vt = gif->bitmap_callbacks;
  bool blank = false;
  if (gif->frame_image == nullptr) {
    gif->frame_image = vt.bitmap_create(gif->width, gif->height);
    if (gif->frame_image == nullptr) return GIF_RESULT_INSUFFICIENT_MEMORY;
    gif->decoded_frame = -1;
    blank = true;
  }
  unsigned char* canvas = vt.bitmap_get_buffer(gif->frame_image);
  if (canvas == nullptr) return GIF_RESULT_INSUFFICIENT_MEMORY;
  if (gif->decoded_frame == (int)frame) return GIF_RESULT_OK;

  unsigned next = (unsigned)(gif->decoded_frame + 1);
  if (gif->decoded_frame < 0 || frame < (unsigned)gif->decoded_frame) {
    // A new bitmap comes zero-filled; a used one starts again from the blank canvas.
    if (!blank) memset(canvas, 0, ImageBytes(gif->width, gif->height, 4));
    dec->savedFrame = -1;
    next = 0;
  }
  for (unsigned i = next; i <= frame; i++) {
    if (i > 0) Dispose(gif, dec, i - 1, canvas);
    if (gif->frames[i].disposal == DISPOSE_PREVIOUS && !SaveUnder(gif, dec, i, canvas)) {
      gif->decoded_frame = -1;  // the canvas is half way: start again next time
      return GIF_RESULT_INSUFFICIENT_MEMORY;
    }
    Draw(gif, dec, i, canvas);
    gif->decoded_frame = (int)i;
  }
  if (vt.bitmap_set_opaque && vt.bitmap_test_opaque) {
    vt.bitmap_set_opaque(gif->frame_image, vt.bitmap_test_opaque(gif->frame_image));
  }
  if (vt.bitmap_modified) vt.bitmap_modified(gif->frame_image);
  return GIF_RESULT_OK;
}

void gif_finalise(gif_animation* gif) {
  if (gif->frame_image != nullptr && gif->bitmap_callbacks.bitmap_destroy != nullptr) {
    gif->bitmap_callbacks.bitmap_destroy(gif->frame_image);
  }
  if (Decoder* dec = (Decoder*)gif->decoder) {
    if (dec->file != nullptr) {
      int error = 0;
      DGifCloseFile(dec->file, &error);
    }
    free(dec->saved);
    free(dec);
  }
  free(gif->frames);
  const gif_bitmap_callback_vt vt = gif->bitmap_callbacks;
  gif_create(gif, &vt);
}
