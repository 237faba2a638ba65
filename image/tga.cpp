// TGA pictures: loading raw, run-length and colour-mapped files into TGAImg,
// turning them into records, and writing uncompressed true-colour files.
#include "image/tga.h"

#include <algorithm>  // Required for: std::swap_ranges
#include <cstdlib>
#include <cstring>

int TGA_TYPE_READWRITE = 0;

void TGA_SetNativeReadWrite() { TGA_TYPE_READWRITE = 0; }
void TGA_SetNonNativeReadWrite() { TGA_TYPE_READWRITE = 1; }

namespace {

// Copies n bytes between a value and storage, reversed when the switch is 1.
void OrderedCopy(void* to, const void* from, size_t n) {
  const unsigned char* s = (const unsigned char*)from;
  unsigned char* d = (unsigned char*)to;
  for (size_t i = 0; i < n; i++) d[i] = TGA_TYPE_READWRITE == 1 ? s[n - 1 - i] : s[i];
}

unsigned short HeaderWord(const unsigned char* at) {
  unsigned short v;
  OrderedCopy(&v, at, 2);
  return v;
}

constexpr size_t kHeaderBytes = 18;
constexpr size_t kPaletteBytes = 768;

}  // namespace

void TGA_StoreInt(int value, FILE* file) {
  if (file == nullptr) return;
  unsigned char b[4];
  OrderedCopy(b, &value, 4);
  fwrite(b, 1, 4, file);
}

void TGA_StoreWord(unsigned short value, FILE* file) {
  if (file == nullptr) return;
  unsigned char b[2];
  OrderedCopy(b, &value, 2);
  fwrite(b, 1, 2, file);
}

int TGA_GetInt(FILE* file) {
  unsigned char b[4] = {0, 0, 0, 0};
  if (file == nullptr || fread(b, 1, 4, file) != 4) {
    // Missing bytes stay 0.
  }
  int v;
  OrderedCopy(&v, b, 4);
  return v;
}

int TGA_GetWord(FILE* file) {
  unsigned char b[2] = {0, 0};
  if (file == nullptr || fread(b, 1, 2, file) != 2) {
    // Missing bytes stay 0.
  }
  return HeaderWord(b);
}

TGAImg::TGAImg()
    : width(0), height(0), bpp(0), imageSize(0), imageType(0), image(nullptr), palette(nullptr),
      fileData(nullptr), fileSize(0), pixelOffset(0), descriptor(0), colourMapType(0) {}

TGAImg::~TGAImg() {
  free(image);
  free(palette);
  free(fileData);
}

int TGAImg::Load(char* name) {
  free(image);
  free(palette);
  free(fileData);
  image = palette = fileData = nullptr;
  fileSize = 0;
  fileData = ReadWholeFile(name, &fileSize);
  if (fileData == nullptr) return 2;

  int result = ReadHeader();
  if (result == 1) {
    // Sizes in 64 bits: imageSize is at most 32767 x 32767 x 4.
    const bool rawFits = (unsigned long long)pixelOffset + (unsigned long long)imageSize <= fileSize;
    switch (imageType) {
      case 1:
        if (bpp != 8) result = 64;
        else if (colourMapType != 1 || !rawFits) result = 8;
        else if (LoadRawData() != 1 || LoadTgaPalette() != 1) result = 8;
        break;
      case 2:
      case 3:
        if (imageType == 2 && bpp == 8) result = 64;  // true colour needs 24 or 32 bits
        else if (colourMapType != 0 || !rawFits) result = 8;
        else if (LoadRawData() != 1) result = 8;
        else if (imageType == 2) BGRtoRGB();
        break;
      case 9:
        if (bpp != 8) result = 64;
        else if (colourMapType != 1 || pixelOffset > fileSize) result = 8;
        else if (LoadTgaRLEData() != 1 || LoadTgaPalette() != 1) result = 8;
        break;
      case 10:
        if (bpp == 8) result = 64;
        else if (colourMapType != 0) result = 8;
        else if (LoadTgaRLEData() != 1) result = 8;
        else BGRtoRGB();
        break;
      default:
        result = 64;
    }
  }
  if (result == 1 && (descriptor & 32)) FlipImg();
  if (result != 1) {
    free(image);
    free(palette);
    image = palette = nullptr;
  }
  free(fileData);
  fileData = nullptr;
  fileSize = 0;
  return result;
}

int TGAImg::ReadHeader() {
  if (fileData == nullptr) return 2;
  if (fileSize < kHeaderBytes) return 8;
  const unsigned char* h = fileData;
  colourMapType = h[1];
  if (colourMapType > 1) return 64;
  imageType = h[2];
  if ((signed char)imageType > 11) return 64;
  if (colourMapType == 1 && (HeaderWord(h + 3) != 0 || HeaderWord(h + 5) != 256 || h[7] != 24)) return 64;
  width = (short)HeaderWord(h + 12);
  height = (short)HeaderWord(h + 14);
  if (width < 1 || height < 1) return 8;
  bpp = h[16];
  descriptor = h[17];
  if (descriptor > 32) return 64;
  if (bpp != 8 && bpp != 24 && bpp != 32) return 64;
  imageSize = (long long)width * height * (bpp / 8);
  if (ImageBytes(width, height, 4) == 0) return 64;
  pixelOffset = kHeaderBytes + h[0] + (colourMapType == 1 ? kPaletteBytes : 0);
  return 1;
}

size_t TGAImg::ImageCapacity() const {
  // Grey pixels stay one byte; the others are widened to four in place.
  return imageType == 3 && bpp == 8 ? (size_t)imageSize : ImageBytes(width, height, 4);
}

int TGAImg::LoadRawData() {
  if (fileData == nullptr || imageSize <= 0) return 8;
  if ((unsigned long long)pixelOffset + (unsigned long long)imageSize > fileSize) return 8;
  free(image);
  image = (unsigned char*)malloc(ImageCapacity());
  if (image == nullptr) return 8;
  memcpy(image, fileData + pixelOffset, (size_t)imageSize);
  return 1;
}

int TGAImg::LoadTgaRLEData() {
  if (fileData == nullptr || imageSize <= 0 || bpp < 8 || pixelOffset > fileSize) return 8;
  const size_t unit = (size_t)bpp / 8, total = (size_t)imageSize;
  // A packet gives at most 128 pixels and takes a count byte and one pixel at
  // least: refuse a size that the data cannot reach before allocating it.
  const size_t packets = (total / unit + 127) / 128;
  if ((fileSize - pixelOffset) / (1 + unit) < packets) return 8;
  free(image);
  // Zeroed: whatever a short file leaves undecoded stays 0.
  image = (unsigned char*)calloc(ImageCapacity(), 1);
  if (image == nullptr) return 8;
  size_t in = pixelOffset, out = 0;
  while (out < total && in < fileSize) {
    const unsigned char packet = fileData[in++];
    size_t units = (size_t)(packet & 0x7f) + 1;
    if (units > (total - out) / unit) units = (total - out) / unit;
    if (packet & 0x80) {
      if (fileSize - in < unit) break;
      for (size_t i = 0; i < units; i++, out += unit) memcpy(image + out, fileData + in, unit);
      in += unit;
    } else {
      size_t bytes = units * unit;
      if (bytes > fileSize - in) bytes = (fileSize - in) / unit * unit;
      memcpy(image + out, fileData + in, bytes);
      in += bytes;
      out += bytes;
      if (bytes < units * unit) break;
    }
  }
  return 1;
}

int TGAImg::LoadTgaPalette() {
  free(palette);
  palette = (unsigned char*)calloc(kPaletteBytes, 1);
  if (palette == nullptr) return 8;
  if (fileData == nullptr || fileSize < kHeaderBytes) return 1;
  const size_t at = kHeaderBytes + fileData[0];
  if (at < fileSize) {
    const size_t n = fileSize - at < kPaletteBytes ? fileSize - at : kPaletteBytes;
    memcpy(palette, fileData + at, n);
  }
  for (size_t i = 0; i < kPaletteBytes; i += 3) {
    const unsigned char b = palette[i];
    palette[i] = palette[i + 2];
    palette[i + 2] = b;
  }
  return 1;
}

int TGAImg::BGRtoRGB() {
  if (image == nullptr || (bpp != 24 && bpp != 32)) return 1;
  const size_t unit = (size_t)bpp / 8, total = (size_t)imageSize;
  for (size_t i = 0; i + unit <= total; i += unit) {
    const unsigned char b = image[i];
    image[i] = image[i + 2];
    image[i + 2] = b;
  }
  return 1;
}

void TGAImg::FlipImg() {
  if (image == nullptr || width < 1 || height < 1) return;
  const size_t row = (size_t)width * (size_t)(bpp / 8);
  if (row == 0) return;
  unsigned char* swap = (unsigned char*)malloc(row);
  if (swap == nullptr) return;
  for (size_t top = 0, bottom = (size_t)height - 1; top < bottom; top++, bottom--) {
    memcpy(swap, image + top * row, row);
    memcpy(image + top * row, image + bottom * row, row);
    memcpy(image + bottom * row, swap, row);
  }
  free(swap);
}

void READ_TGA(char* name, IMAGE_DATAS* image, unsigned char /*mode*/) {
  if (image == nullptr) return;
  image->data = nullptr;
  image->width = image->height = 0;
  image->alpha = image->grayscale = 0;
  TGAImg tga;
  if (tga.Load(name) != 1) return;
  const int w = tga.GetWidth(), h = tga.GetHeight(), bpp = tga.GetBPP();
  const unsigned char* palette = tga.GetPalette();
  const bool grey = bpp == 8 && palette == nullptr;  // grey files carry no palette
  unsigned char* pixels = tga.TakeImg();
  if (pixels == nullptr) return;
  // Widen to four bytes in place, last pixel first so that no unread pixel is
  // overwritten; each pixel is read whole before its slot is written.
  const size_t count = (size_t)w * (size_t)h, unit = (size_t)bpp / 8;
  if (!grey) {
    for (size_t i = count; i-- > 0;) {
      unsigned char p[4] = {0, 0, 0, 255};
      if (bpp == 8) memcpy(p, palette + pixels[i] * 3, 3);
      else memcpy(p, pixels + i * unit, unit);  // 24-bit pixels keep alpha 255
      memcpy(pixels + i * 4, p, 4);
    }
  }
  // The loaded rows run bottom first; the record's run top first.
  const size_t row = (size_t)w * (grey ? 1 : 4);
  for (size_t top = 0, bottom = (size_t)h - 1; top < bottom; top++, bottom--)
    std::swap_ranges(pixels + top * row, pixels + (top + 1) * row, pixels + bottom * row);
  image->data = pixels;
  image->width = w;
  image->height = h;
  image->alpha = bpp == 32;
  image->grayscale = grey;
}

void SAVE_TGA(char* name, IMAGE_DATAS* image) {
  if (name == nullptr || name[0] == '\0' || image == nullptr || image->data == nullptr) return;
  const int w = image->width, h = image->height;
  if (w < 1 || h < 1 || w > 32767 || h > 32767) return;
  const bool grey = image->grayscale == 1;
  const int unit = image->alpha == 1 && !grey ? 4 : 3;
  const size_t bytes = ImageBytes(w, h, unit);
  if (bytes == 0) return;
  unsigned char* pixels = (unsigned char*)malloc(bytes);
  if (pixels == nullptr) return;
  unsigned char* out = pixels;
  for (int y = h - 1; y >= 0; y--) {
    for (int x = 0; x < w; x++, out += unit) {
      if (grey) {
        out[0] = out[1] = out[2] = image->data[(size_t)y * w + x];
        continue;
      }
      const unsigned char* p = image->data + ((size_t)y * w + x) * 4;
      out[0] = p[2];
      out[1] = p[1];
      out[2] = p[0];
      if (unit == 4) out[3] = p[3];
    }
  }
  CFileReplace file;
  if (file.Begin(name)) {
    FILE* f = file.File();
    const unsigned char start[3] = {0, 0, 2};  // no identification, no colour map, true colour
    fwrite(start, 1, 3, f);
    TGA_StoreWord(0, f);  // first colour map entry
    TGA_StoreWord(0, f);  // colour map length
    fputc(0, f);          // colour map entry size
    TGA_StoreWord(0, f);  // x origin
    TGA_StoreWord(0, f);  // y origin
    TGA_StoreWord((unsigned short)w, f);
    TGA_StoreWord((unsigned short)h, f);
    fputc(unit * 8, f);
    // Rows run bottom first, left to right; the low bits count the alpha bits.
    fputc(unit == 4 ? 8 : 0, f);
    fwrite(pixels, 1, bytes, f);
    file.Commit();
  }
  free(pixels);
}
