// TIFF reader and writer over libtiff: the library's RGBA reader for every kind
// of file it understands, uncompressed four-sample RGB for writing.
#include "image/tiff.h"

#include <cstdint>
#include <cstring>

#include <tiffio.h>

void READ_TIFF(const char* name, IMAGE_DATAS* image, int) {
  TIFF* tif = TIFFOpen(name, "r");
  if (tif == nullptr) return;
  uint32_t width = 0, height = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  // The raster is the record's own zeroed buffer: what the library fails to
  // decode stays black.
  if (!ImageAllocate(image, width, height, 4)) {
    TIFFClose(tif);
    image->data = nullptr;
    image->width = image->height = 0;
    image->alpha = image->grayscale = 0;
    return;
  }
  image->alpha = 0;
  image->grayscale = 0;
  TIFFReadRGBAImage(tif, width, height, (uint32_t*)image->data, 0);
  TIFFClose(tif);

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
  if (image == nullptr || image->data == nullptr || ImageBytes(image->width, image->height, 4) == 0) return;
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
