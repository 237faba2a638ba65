// DDS (DirectDraw Surface) reader: header checks, pixel-format recognition and the
// block, mask and float decoders that turn the top-level image into RGBA bytes.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdio>   // Required for: FILE

#include "image/imagedata.h"

// The 128-byte file header: the magic's four characters and 31 little-endian words.
struct DDSHEAD {
  char magic[4];
  unsigned int size;
  unsigned int flags;  // 0x8 pitch given, 0x80000 linear size given
  unsigned int height;
  unsigned int width;
  unsigned int pitchOrLinearSize;
  unsigned int depth;
  unsigned int mipMapCount;
  unsigned int reserved1[11];
  unsigned int pfSize;
  unsigned int pfFlags;  // 0x1 alpha pixels, 0x4 FourCC, 0x20000 luminance
  unsigned int fourCC;
  unsigned int rgbBitCount;
  unsigned int redMask;
  unsigned int greenMask;
  unsigned int blueMask;
  unsigned int alphaMask;
  unsigned int caps1;  // 0x8 complex surface
  unsigned int caps2;  // 0x200 cube map
  unsigned int caps3;
  unsigned int caps4;
  unsigned int reserved2;
};

// The decoded picture: four bytes a pixel (red, green, blue, alpha), depth slices
// planeSize bytes apart. `data` has room for width x height x depth x 16 bytes.
struct IMAGEDDS {
  int width;
  int height;
  int depth;
  int bytesPerPixel;
  int bytesPerRow;
  size_t dataSize;
  unsigned char* data;
  size_t planeSize;
};

// Format codes stored by DecodePixelFormat.
enum {
  DDS_ARGB = 0,
  DDS_RGB = 1,
  DDS_DXT1 = 2,
  DDS_DXT2 = 3,
  DDS_DXT3 = 4,
  DDS_DXT4 = 5,
  DDS_DXT5 = 6,
  DDS_3DC = 7,
  DDS_ATI1N = 8,
  DDS_LUMINANCE = 9,
  DDS_LUMINANCE_ALPHA = 10,
  DDS_RXGB = 11,
  DDS_A16B16G16R16 = 12,
  DDS_R16F = 13,
  DDS_G16R16F = 14,
  DDS_A16B16G16R16F = 15,
  DDS_R32F = 16,
  DDS_G32R32F = 17,
  DDS_A32B32G32R32F = 18,
  DDS_UNKNOWN = 255
};

// Reads one DDS file (open `file`) or memory block and decodes its top-level image.
// Zero-initialise with the constructor; release with Free.
class DDSFILE {
 public:
  DDSHEAD head;
  unsigned char* compData;  // the image's data as read, exactly compSize bytes
  size_t compSize;
  IMAGEDDS* image;  // created once the header is accepted; data set once the data was read
  int width;
  int height;
  int depth;
  bool has16BitComponents;  // 10:10:10:2 masks
  FILE* file;

  DDSFILE();
  // Reads from `bytes` instead of `file` and decodes; true on success.
  bool LoadMemory(const unsigned char* bytes, size_t size);
  // Reads and decodes the open file (or memory block); true on success.
  bool iLoadDdsInternal();
  // Reads the 128-byte header; false on a short read.
  bool iGetDdsHead(DDSHEAD* header);
  // Stores the format code and returns the byte count the data must have
  // (0 for an unrecognised format or unusable bit depth).
  size_t DecodePixelFormat(int* code);
  // Reads compSize bytes into compData; false on a short read.
  bool ReadData();
  // Decodes compData into image; false when compData is too short for the format.
  // Block pictures of 65536 blocks or more are decoded by up to 8 threads.
  bool DdsDecompress(int code);
  bool DecompressARGB();
  bool DecompressARGB16();
  bool DecompressDXT1();
  bool DecompressDXT3();
  bool DecompressDXT5();
  bool DecompressAti1n();
  bool Decompress3Dc();
  bool DecompressRXGB();
  bool DecompressFloat(int code);
  // Converts `count` little-endian half floats to 32-bit floats.
  static void iConvG16R16ToFloat32(const unsigned char* halves, size_t count, float* out);
  // Releases compData and image.
  void Free();

 private:
  const unsigned char* memory;
  size_t memorySize;
  size_t memoryPos;
  bool compBorrowed;  // compData points into the memory block: not ours to free
  bool Read(void* out, size_t bytes);
  void ReleaseCompData();
  size_t Remaining();
};

// DXT1 and DXT5 blocks are decoded with AVX2 where the processor has it (same
// results); clearing this keeps to the portable decoders.
extern bool DdsVectorDecoding;

// Fills the record from a DDS file; a file that can't be read (a null name
// included), is refused, or holds less data than its top-level image needs gives
// a 32 x 32 placeholder of one random colour. A null record is ignored. The mode
// is not used.
void READ_DDS(const char* name, IMAGE_DATAS* record, int mode);
// The same without the placeholder: false, the record untouched, for a file
// that cannot be read, is refused or is short of its picture.
bool ReadDdsFile(const char* name, IMAGE_DATAS* record);
// The same from a file's bytes in memory.
void ReadDdsMemory(const unsigned char* bytes, size_t size, IMAGE_DATAS* record);
