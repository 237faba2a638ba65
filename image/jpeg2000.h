// JPEG 2000 pictures: readers of JP2 files, bare codestreams and stored blocks (a
// little-endian 32-bit length, then a JP2 file) into IMAGE_DATAS, and the writers.
#pragma once

#include <cstddef>  // Required for: size_t
#include <cstdio>   // Required for: FILE

#include "image/imagedata.h"

struct opj_cparameters;  // OpenJPEG's encoder parameters (opj_cparameters_t)
struct opj_image;        // OpenJPEG's image (opj_image_t)

// Fourth byte of three-component pictures read in alpha mode 6 (low byte), and the
// key colour of mode 7. Read only, by every thread.
extern int JPEG2000_Opacity;
extern int JPEG2000_r;
extern int JPEG2000_g;
extern int JPEG2000_b;

// Alpha modes of the readers; they matter only for three-component pictures.
// Any other mode gives 255.
enum {
  JPEG2000_ALPHA_OPAQUE = 0,  // 255
  JPEG2000_ALPHA_BLACK = 1,   // 0 where red + green + blue < 10, else 255
  JPEG2000_ALPHA_128 = 3,
  JPEG2000_ALPHA_70 = 4,
  JPEG2000_ALPHA_150 = 5,
  JPEG2000_ALPHA_OPACITY = 6,  // low byte of JPEG2000_Opacity
  JPEG2000_ALPHA_KEY = 7,      // 0 on the key colour JPEG2000_r, _g, _b, else 255
};

// Readers. On success the record holds the picture: four components set alpha 1,
// three give alpha 0 and the mode's fourth byte, one gives grayscale 1. On a failed
// decode the record gets null data and size 0 with alpha and grayscale untouched;
// so do pictures of two or more than four components, pictures whose components
// differ in size or sampling, and pictures whose decoding would take the library
// more than IMAGE_MAX_BYTES (checked from the headers before it decodes). A null
// record is left alone. The earlier data is never freed.

// The whole named file.
void READ_JPEG2000(const char* name, IMAGE_DATAS* image, int mode);
// One stored block from the file's position; the file is left just after it. A
// negative length, or one longer than the rest of the file, is a failed decode.
void READ_JPEG2000(FILE* file, IMAGE_DATAS* image, int mode);
// size bytes at data.
void READ_JPEG2000(const unsigned char* data, size_t size, IMAGE_DATAS* image, int mode);
// As above; three-component pictures take the low byte of opacity as their fourth
// byte, whatever the settings. unused is not read.
void READ_JPEG2000(const unsigned char* data, size_t size, IMAGE_DATAS* image, int unused, int opacity);
// A stored block of which available bytes are readable; a length word that is
// negative or promises more than available - 4 bytes is a failed decode. Returns 0.
int READ_JPEG2000_FROM_MEM(const unsigned char* block, size_t available, IMAGE_DATAS* image, int mode);
// A stored block trusted to hold as many bytes as its length word says (only for
// blocks whose size the caller has already checked); a negative length is a
// failed decode. Returns 0.
int READ_JPEG2000_FROM_MEM(const unsigned char* block, IMAGE_DATAS* image, int mode);

// What decoding size bytes at data (as the reader above takes them) would give
// and cost, from the headers alone: the picture's size, its component count (1,
// 3 or 4) and the bytes the library holds while decoding. False for a stream the
// reader refuses before decoding.
bool JPEG2000DecodeSize(const unsigned char* data, size_t size, int* width, int* height, int* components,
                        unsigned long long* workBytes);

// Writers. quality is clamped to 1..100 (100 / quality is the compression ratio).
// An empty record (null data or a side below 1) produces nothing.

// Writes a JP2 file through a temporary name; 0 when written, 1 when the encoder
// produced nothing or the file could not be created or written (no file is left
// under the name then).
int SAVE_JPEG2000(const char* name, IMAGE_DATAS* image, int quality);
// Appends one stored block and flushes the file; 0 when written, 1 when the
// encoder produced nothing (nothing written) or a write or the flush failed (the
// file may then hold part of the block; the failure is logged).
int WRITE_JPEG2000(FILE* file, IMAGE_DATAS* image, int quality);
// A new malloc buffer holding a JP2 file, stored in *out (the caller frees it);
// returns its length, -1 with *out null when the encoder produced nothing, -666
// with *out untouched when the library could not open its output stream; -1 for
// a null out.
int SAVETOMEM_JPEG2000(IMAGE_DATAS* image, int quality, unsigned char** out);

// The library's image of the record: one grey component, or three (four with
// alpha) sRGB components of 8 bits, at the parameters' offset and sampling.
// Null for an empty record. Release with opj_image_destroy.
opj_image* convert(IMAGE_DATAS* image, opj_cparameters* parameters);
