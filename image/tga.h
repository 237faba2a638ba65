// TGA pictures: the loader class, the record reader and writer, and the
// process-wide byte-order switch with its word and integer helpers.
#pragma once

#include <cstdio>  // Required for: FILE

#include "image/imagedata.h"

// 0: words and integers in the machine's order; 1: bytes reversed. Read by the
// loader for the header words and by the writer and the helpers below.
extern int TGA_TYPE_READWRITE;

void TGA_SetNativeReadWrite();
void TGA_SetNonNativeReadWrite();
void TGA_StoreInt(int value, FILE* file);
void TGA_StoreWord(unsigned short value, FILE* file);
// Missing bytes read as 0. The word comes back zero-extended. A null file
// writes nothing and reads 0.
int TGA_GetInt(FILE* file);
int TGA_GetWord(FILE* file);

// Loads a whole TGA file and decodes it: `image` holds the pixels bottom row
// first, RGB(A) order, or palette indices / grey bytes as the file has them.
class TGAImg {
 public:
  TGAImg();
  ~TGAImg();
  TGAImg(const TGAImg&) = delete;
  TGAImg& operator=(const TGAImg&) = delete;

  // 1 loaded, 2 the file can't be read, 8 inconsistent data (also run-length
  // data too short to reach the declared size at 128 pixels a packet), 64
  // unsupported.
  int Load(char* name);

  int ReadHeader();
  int LoadRawData();
  int LoadTgaRLEData();
  int LoadTgaPalette();
  int BGRtoRGB();
  void FlipImg();

  int GetBPP() const { return bpp; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  unsigned char* GetImg() const { return image; }
  unsigned char* GetPalette() const { return palette; }
  // Hands the pixel array to the caller, who frees it. Except for 8-bit grey
  // files it has room for width x height x 4 bytes, to be widened in place.
  unsigned char* TakeImg() {
    unsigned char* taken = image;
    image = nullptr;
    return taken;
  }

 private:
  // Bytes allocated for `image`: imageSize for 8-bit grey files, else
  // width x height x 4.
  size_t ImageCapacity() const;

  short width;
  short height;
  short bpp;
  long long imageSize;
  unsigned char imageType;
  unsigned char* image;
  unsigned char* palette;
  unsigned char* fileData;
  size_t fileSize;     // bytes held in fileData
  size_t pixelOffset;  // where the pixel data starts in fileData
  unsigned char descriptor;
  unsigned char colourMapType;
};

// Fills the record from a TGA file (top row first); an empty record when the
// file can't be loaded. The loaded pixels become the record's buffer, widened
// in place. Bit 4 of the image descriptor (right-to-left) is not consulted. A
// null record is ignored. The mode is not used.
void READ_TGA(char* name, IMAGE_DATAS* image, unsigned char mode);

// Writes the record as an uncompressed 24-bit (alpha 0) or 32-bit (alpha 1) TGA
// file, image descriptor 0 or 8 (bottom-left origin, left to right); sides must
// be 1 to 32767. Nothing is written on failure, a null or empty name or a null
// record included.
void SAVE_TGA(char* name, IMAGE_DATAS* image);
