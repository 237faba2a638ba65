// Image files by name and extension, nearest-texel resampling to texture sizes, the
// small file helpers, and the procedural-texture script hook.
#include "render/imagefiles.h"

#include <limits.h>  // Required for: INT_MAX
#include <stdlib.h>  // Required for: malloc(), free()
#include <string.h>  // Required for: memcpy(), strlen(), strcmp()
#include <unistd.h>  // Required for: write(), close(), unlink()

#include "foundation/text.h"
#include "image/bitmaps.h"
#include "image/dds.h"
#include "image/gif.h"
#include "image/jpeg.h"
#include "image/jpeg2000.h"
#include "image/png.h"
#include "image/tga.h"
#include "image/tiff.h"

namespace {

enum Reader { kPNG, kJPEG2000, kTIFF, kTGA, kJPEG, kPCX, kBMP, kLBM, kDDS, kGIF, kNone };

struct Candidate {
  const char* text;
  Reader reader;
};

// READ_IMAGE's search order.
const Candidate kSearch[] = {
    {".png", kPNG}, {".jp2", kJPEG2000}, {".tif", kTIFF}, {".tiff", kTIFF}, {".tga", kTGA},
    {".jpg", kJPEG}, {".jpeg", kJPEG},   {".pcx", kPCX},  {".bmp", kBMP},   {".lbm", kLBM},
    {".dds", kDDS},  {".gif", kGIF},     {".j2k", kJPEG2000},
};

// READ_IMAGESTRICT's extensions, in the order they are tested.
const Candidate kStrict[] = {
    {"PNG", kPNG},  {"PCX", kPCX},       {"GIF", kGIF},  {"DDS", kDDS},   {"LBM", kLBM},
    {"JP2", kJPEG2000}, {"J2K", kJPEG2000}, {"TGA", kTGA}, {"JPG", kJPEG}, {"JPEG", kJPEG},
    {"TIFF", kTIFF}, {"TIF", kTIFF},     {"BMP", kBMP},
};

TextureScriptLoader ScriptLoader = nullptr;

void Read(Reader reader, char* path, IMAGE_DATAS* image, int mode) {
  switch (reader) {
    case kPNG: READ_PNG(path, image, (char)mode); break;
    case kJPEG2000: READ_JPEG2000(path, image, mode); break;
    case kTIFF: READ_TIFF(path, image, mode); break;
    case kTGA: READ_TGA(path, image, (unsigned char)mode); break;
    case kJPEG: READ_JPEG(path, image, mode); break;
    case kPCX: READ_PCX(path, image, 0); break;
    case kBMP: READ_BMP(path, image, mode); break;
    case kLBM: READ_LBM(path, image, 0); break;
    case kDDS: READ_DDS(path, image, mode); break;
    case kGIF: READ_GIF(path, image, mode); break;
    case kNone: break;
  }
}

// Length of a name that fits the name buffer with its end, else -1.
int FittingLength(const char* name) {
  const size_t n = strnlen(name, IMAGE_NAME_SIZE);
  return n < (size_t)IMAGE_NAME_SIZE ? (int)n : -1;
}

// Where the extension's dot of the last path component is, or the name's length
// when it has none (a dot at the component's first character does not count).
int StemLength(const char* name, int length) {
  int start = 0;
  for (int i = 0; i < length; ++i)
    if (name[i] == '/' || name[i] == '\\') start = i + 1;
  for (int i = length - 1; i > start; --i)
    if (name[i] == '.') return i;
  return length;
}

// Nearest-texel resampling to w x h; see RESAMPLEIMGWH.
int Resample(IMAGE_DATAS* image, int w, int h) {
  if (!image) return 0;
  if (w == image->width && h == image->height) return 1;
  const int bpp = image->grayscale ? 1 : 4;
  if (w < 1 || h < 1) {
    free(image->data);
    image->data = nullptr;
    image->width = w < 0 ? 0 : w;
    image->height = h < 0 ? 0 : h;
    return 1;
  }
  const int sw = image->width, sh = image->height;
  const size_t bytes = ImageBytes(w, h, bpp);
  if (bytes == 0 || !image->data || ImageBytes(sw, sh, bpp) == 0) return 0;
  unsigned char* out = (unsigned char*)malloc(bytes);
  size_t* column = (size_t*)malloc(sizeof(size_t) * (size_t)w);
  if (!out || !column) {
    free(out);
    free(column);
    return 0;
  }
  for (int x = 0; x < w; ++x) column[x] = (size_t)((long long)x * sw / w) * bpp;

  const unsigned char* in = image->data;
  const size_t inRow = (size_t)sw * bpp, outRow = (size_t)w * bpp;
  long long previous = -1;
  for (int y = 0; y < h; ++y) {
    unsigned char* o = out + (size_t)y * outRow;
    const long long sy = (long long)y * sh / h;
    if (sy == previous) {
      // The same source row again: copy the row just made.
      memcpy(o, o - outRow, outRow);
      continue;
    }
    previous = sy;
    const unsigned char* row = in + (size_t)sy * inRow;
    if (bpp == 4)
      for (int x = 0; x < w; ++x) memcpy(o + 4 * (size_t)x, row + column[x], 4);
    else
      for (int x = 0; x < w; ++x) o[x] = row[column[x]];
  }
  free(column);
  free(image->data);
  image->data = out;
  image->width = w;
  image->height = h;
  return 1;
}

// The side rounded up to a multiple of 128 as a wide value; 0 below 1.
long long RoundUp128(int n) { return n < 1 ? 0 : ((long long)n + 127) / 128 * 128; }

}  // namespace

int READ_IMAGE(const char* name, IMAGE_DATAS* image, int mode) {
  if (!name || !image) return 0;
  const int length = FittingLength(name);
  if (length < 0) return 0;
  const int stem = StemLength(name, length);
  char candidate[IMAGE_NAME_SIZE];
  memcpy(candidate, name, (size_t)stem);
  for (const Candidate& c : kSearch) {
    const size_t extension = strlen(c.text);
    if ((size_t)stem + extension >= (size_t)IMAGE_NAME_SIZE) continue;
    memcpy(candidate + stem, c.text, extension + 1);
    if (!fexist(candidate)) continue;
    Read(c.reader, candidate, image, mode);
    return 1;
  }
  return 0;
}

int READ_IMG(const char* name, IMAGE_DATAS* image, int mode) { return READ_IMAGE(name, image, mode); }

int READ_IMAGESTRICT(const char* name, IMAGE_DATAS* image, int mode) {
  if (!name || !image) return 0;
  const int length = FittingLength(name);
  if (length < 0) return 0;
  Reader reader = kNone;
  for (const Candidate& c : kStrict)
    if (FileExtension(name, c.text)) {
      reader = c.reader;
      break;
    }
  if (reader == kNone) return 0;
  char path[IMAGE_NAME_SIZE];
  memcpy(path, name, (size_t)length + 1);
  if (!fexist(path)) return 0;

  // Read aside, so that a reader that gives nothing leaves the record as it was.
  IMAGE_DATAS read = {};
  Read(reader, path, &read, mode);
  if (!read.data || read.width < 1 || read.height < 1) {
    free(read.data);
    return 0;
  }
  *image = read;
  return 1;
}

int READ_IMAGESTRICT_MEM(const unsigned char* bytes, long long size, const char* name, IMAGE_DATAS* image,
                         int mode) {
  if (!bytes || size <= 0 || !name || !image) return 0;
  const char* dot = strrchr(name, '.');
  if (!dot || strchr(dot, '/') || strlen(dot) > 8) return 0;
  const char* folder = getenv("TMPDIR");
  char path[IMAGE_NAME_SIZE];
  const int n = snprintf(path, sizeof path, "%s/velmora-picture-XXXXXX%s", folder && folder[0] ? folder : "/tmp", dot);
  if (n <= 0 || n >= (int)sizeof path) return 0;
  const int fd = mkstemps(path, (int)strlen(dot));
  if (fd < 0) return 0;
  bool written = true;
  for (long long done = 0; written && done < size;) {
    const ssize_t w = write(fd, bytes + done, (size_t)(size - done));
    written = w > 0;
    done += w > 0 ? w : 0;
  }
  close(fd);
  const int ok = written ? READ_IMAGESTRICT(path, image, mode) : 0;
  unlink(path);
  return ok;
}

int FileExtension(const char* name, const char* ext) {
  if (!name || !ext) return 0;
  const char* dot = strrchr(name, '.');
  const char* extension = dot ? dot + 1 : "XXX";
  const size_t n = strnlen(extension, IMAGE_EXTENSION_SIZE);
  if (n >= (size_t)IMAGE_EXTENSION_SIZE) return 0;
  char upper[IMAGE_EXTENSION_SIZE];
  for (size_t i = 0; i < n; ++i) {
    const char c = extension[i];
    upper[i] = c >= 'a' && c <= 'z' ? (char)(c - 'a' + 'A') : c;
  }
  upper[n] = '\0';
  return strcmp(upper, ext) == 0 ? 1 : 0;
}

int POWof2(int n) {
  const long long r = RoundUp128(n);
  return r > INT_MAX ? 0 : (int)r;
}

int RESAMPLEIMG(IMAGE_DATAS* image) {
  if (!image) return 0;
  const long long w = RoundUp128(image->width), h = RoundUp128(image->height);
  if (w > INT_MAX || h > INT_MAX) return 0;
  return Resample(image, (int)w, (int)h);
}

int RESAMPLEIMGWH(IMAGE_DATAS* image, int width, int height) { return Resample(image, width, height); }

short cnv2(short v) {
  const unsigned short u = (unsigned short)v;
  return (short)(unsigned short)((u >> 8) | (u << 8));
}

char* getFile(const char* path, int* size) {
  if (size) *size = 0;
  size_t n = 0;
  unsigned char* data = ReadWholeFile(path, &n, (size_t)INT_MAX);
  if (!data) return nullptr;
  if (size) *size = (int)n;
  return (char*)data;
}

int READ_TXT(const char* path, IMAGE_DATAS* image, int /*mode*/) {
  if (!ScriptLoader || !path || !image) return 0;
  int w = 0, h = 0;
  unsigned char* pixels = ScriptLoader(path, &w, &h);
  if (!pixels) return 0;
  if (w < 1 || h < 1 || ImageBytes(w, h, 4) == 0) {
    free(pixels);
    return 0;
  }
  image->data = pixels;
  image->width = w;
  image->height = h;
  image->alpha = 0;
  image->grayscale = 0;
  return 1;
}

void InstallTextureScriptLoader(TextureScriptLoader loader) { ScriptLoader = loader; }
