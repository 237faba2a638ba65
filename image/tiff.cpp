// TIFF reader and writer over libtiff: the library's RGBA reader for every kind
// of file it understands, uncompressed four-sample RGB for writing, and the
// library's warnings and errors routed to the engine log.
#include "image/tiff.h"

#include <stdarg.h>    // Required for: va_list
#include <stdio.h>     // Required for: snprintf(), vsnprintf()
#include <sys/stat.h>  // Required for: fstat()

#include <cstdint>
#include <cstring>
#include <mutex>  // Required for: std::call_once

#include <tiffio.h>

#include "foundation/debuglog.h"

namespace {

void LogMessage(const char* kind, const char* module, const char* format, va_list args) {
  char text[512];
  int n = snprintf(text, sizeof text, "%s%s%s", kind, module ? module : "", module ? ": " : "");
  if (n < 0 || n >= (int)sizeof text) n = 0;
  vsnprintf(text + n, sizeof text - (size_t)n, format, args);
  Logg("tiff", text);
}

void OnWarning(const char* module, const char* format, va_list args) { LogMessage("warning ", module, format, args); }

void OnError(const char* module, const char* format, va_list args) { LogMessage("error ", module, format, args); }

// The library prints its messages on standard error unless told otherwise;
// every entry here installs the log handlers first, once for the process.
void RouteMessagesToLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetWarningHandler(OnWarning);
    TIFFSetErrorHandler(OnError);
  });
}

// How many decoded bytes one stored byte can become at most, by compression
// scheme, with room to spare. Other schemes (fax codes, arithmetic coders) get
// a bound no page of a real size comes near.
uint64_t MaxExpansion(uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;  // two bytes repeat one byte 128 times
    case COMPRESSION_LZW:
      return 4096;  // a code of 9 bits or more stands for at most 4096 bytes
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE:
      return 2048;  // deflate reaches 1032
    case COMPRESSION_JPEG:
      return 8192;  // at least one bit for every block of 64 samples
    default:
      return 1 << 16;
  }
}

// Largest buffer the library may allocate at once while reading.
constexpr long long kLibraryBufferBytes = IMAGE_MAX_BYTES / 4;

// True when the strips or tiles can hold the picture: the library can decode
// their compression, each lies inside the file, and together they hold enough
// bytes for the decoded size at the scheme's largest expansion. Checked before
// the raster is allocated, so that a small file can't claim a huge picture.
bool PiecesFit(TIFF* tif, uint64_t fileSize, uint32_t height) {
  const bool tiled = TIFFIsTiled(tif) != 0;
  const uint32_t pieces = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  if (pieces == 0) return false;
  uint64_t stored = 0;
  for (uint32_t i = 0; i < pieces; i++) {
    const uint64_t offset = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
    if (offset > fileSize || bytes > fileSize - offset) return false;
    stored = bytes > UINT64_MAX - stored ? UINT64_MAX : stored + bytes;
  }
  if (stored == 0) return false;
  uint16_t compression = COMPRESSION_NONE, planar = PLANARCONFIG_CONTIG, samples = 1;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (!TIFFIsCODECConfigured(compression)) return false;
  const uint64_t ratio = MaxExpansion(compression);
  // Decoded bytes: every tile whole; strips of all rows, once per plane.
  const uint64_t each = tiled ? TIFFTileSize64(tif) : TIFFVStripSize64(tif, height);
  const uint64_t count = tiled ? pieces : (planar == PLANARCONFIG_SEPARATE ? samples : 1);
  if (each == 0) return false;
  const uint64_t decoded = count > UINT64_MAX / each ? UINT64_MAX : count * each;
  return stored >= decoded / ratio + (decoded % ratio != 0);
}

}  // namespace

void READ_TIFF(const char* name, IMAGE_DATAS* image, int) {
  if (name == nullptr || name[0] == '\0' || image == nullptr) return;
  RouteMessagesToLog();
  // The library's own buffers (a whole strip or tile decodes into one) come on
  // top of the raster: each stays within a quarter of the picture size cap.
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options != nullptr) TIFFOpenOptionsSetMaxSingleMemAlloc(options, (tmsize_t)kLibraryBufferBytes);
  TIFF* tif = TIFFOpenExt(name, "r", options);
  TIFFOpenOptionsFree(options);
  if (tif == nullptr) return;
  image->data = nullptr;
  image->width = image->height = 0;
  image->alpha = image->grayscale = 0;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  char why[1024] = "";
  struct stat file;
  bool ok = ImageBytes(width, height, 4) != 0 && fstat(TIFFFileno(tif), &file) == 0;
  if (ok && !TIFFRGBAImageOK(tif, why)) {
    Logg("tiff", why);
    ok = false;
  }
  if (ok && !PiecesFit(tif, (uint64_t)file.st_size, height)) {
    Logg("tiff", "strips or tiles unreadable or too short for the picture");
    ok = false;
  }
  if (ok && (TIFFIsTiled(tif) ? TIFFTileSize64(tif) : TIFFStripSize64(tif)) > (uint64_t)kLibraryBufferBytes) {
    Logg("tiff", "a strip or tile too large to decode");
    ok = false;
  }
  // The raster is the record's own buffer. A piece that fails to decode stops
  // the read and the record is emptied: damaged data is never a picture.
  ok = ok && ImageAllocate(image, width, height, 4);
  if (ok && TIFFReadRGBAImage(tif, width, height, (uint32_t*)image->data, 1) != 1) {
    ImageFree(image);
    ok = false;
  }
  TIFFClose(tif);
  if (!ok) return;

  // The raster's rows run bottom-up, each value red in its low byte, then green,
  // blue and alpha: swap rows i and height - 1 - i while turning the values
  // into bytes, the fourth byte 255.
  uint32_t* raster = (uint32_t*)image->data;
  for (uint32_t top = 0, bottom = height - 1; top <= bottom; top++, bottom--) {
    uint32_t* a = raster + (size_t)top * width;
    uint32_t* b = raster + (size_t)bottom * width;
    for (uint32_t x = 0; x < width; x++) {
      const uint32_t va = a[x], vb = b[x];
      unsigned char* pa = (unsigned char*)(a + x);
      unsigned char* pb = (unsigned char*)(b + x);
      pa[0] = (unsigned char)TIFFGetR(vb), pa[1] = (unsigned char)TIFFGetG(vb), pa[2] = (unsigned char)TIFFGetB(vb);
      pa[3] = 255;
      pb[0] = (unsigned char)TIFFGetR(va), pb[1] = (unsigned char)TIFFGetG(va), pb[2] = (unsigned char)TIFFGetB(va);
      pb[3] = 255;
    }
    if (bottom == 0) break;
  }
}

void SAVE_TIFF(const char* name, IMAGE_DATAS* image) {
  if (name == nullptr || name[0] == '\0') return;
  if (image == nullptr || image->data == nullptr || ImageBytes(image->width, image->height, 4) == 0) return;
  RouteMessagesToLog();
  CFileReplace out;
  if (!out.Begin(name, false)) return;
  TIFF* tif = TIFFOpen(out.TempName(), "w");
  if (tif == nullptr) return;
  const uint32_t width = (uint32_t)image->width, height = (uint32_t)image->height;
  const tmsize_t rowBytes = (tmsize_t)width * 4;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, width * 4));
  const tmsize_t scanline = TIFFScanlineSize(tif);
  unsigned char* row = (unsigned char*)_TIFFmalloc(scanline > rowBytes ? scanline : rowBytes);
  bool written = row != nullptr;
  for (uint32_t y = 0; written && y < height; y++) {
    memcpy(row, image->data + (size_t)y * (size_t)rowBytes, (size_t)rowBytes);
    written = TIFFWriteScanline(tif, row, y, 0) >= 0;
  }
  // A failed row or directory leaves the target as it was.
  written = written && TIFFFlush(tif) == 1;
  TIFFClose(tif);
  _TIFFfree(row);
  if (written) out.Commit();
}

int GetTiffRowProgress() { return 0; }

void SetTiffStopFlag() {}
