// PNG pictures: the reader of files and memory blocks, the encoders into memory
// blocks, the file writers, and the CRC-32, byte-order and row filters they share.
#pragma once

#include "image/imagedata.h"

// Opacity (its low 8 bits) that alpha modes 1, 6 and 7 give; 255 at start.
extern int PNG_Opacity;
// Lower luminance threshold of alpha mode 2 of the file reader (0.2).
extern float PNG_valueofbeefsteack;
// The PNG CRC-32 table; filled once (thread-safe) by make_crc_table, after
// which crc_table_computed is 1.
extern unsigned long crc_table[256];
extern int crc_table_computed;

// The header of one picture: the 13 IHDR data bytes as stored, and its size.
struct HEADER {
  unsigned char ihdr[13];
  unsigned int width;
  unsigned int height;
};

// --- Reading -----------------------------------------------------------------
// Supported: 8-bit samples, no interlace, grey (0), truecolour (2), palette (3)
// and truecolour with alpha (6); the data in one or more IDAT chunks. The record
// gets one byte a pixel for grey (grayscale 1), else four: palette entries with
// 255, RGBA as stored (alpha 1), or RGB with a fourth byte made by the mode:
//   0: 255   1: PNG_Opacity where r + g + b > 9, else 0   3: 128   4: 70   5: 150
//   2: from the luminance L (0..1): 255 above 0.7, else from files
//      (L - PNG_valueofbeefsteack) x 510 (0 below the threshold), from memory L x 364.28574
//   6: PNG_Opacity from files, the opacity argument from memory
//   7: files only: magenta (r >= 253, g <= 2, b >= 253) becomes 0, 0, 0, 0, the
//      rest gets PNG_Opacity
//   any other: the fourth byte is 0.
// 'X' (files only): a palette picture keeps its index bytes, one a pixel, in the
// first width x height bytes of its four-byte-a-pixel buffer.
//
// Failures are told by the record alone. A file that cannot be read leaves it
// untouched; a file that is refused (not PNG, damaged or cut short, wrong IHDR
// CRC, unsupported depth, interlace or colour type, no image data) gives the
// 16 x 16 transparent black placeholder (alpha 0). A memory block that is
// refused, or whose width or height passes 1,048,576, gives the 8 x 8 opaque
// white placeholder (alpha 1). The IHDR CRC is checked for files only.

void READ_PNG(const char* name, IMAGE_DATAS* out, char mode);
// The same without the placeholder: false, the record untouched, for a file
// that cannot be read or is refused.
bool ReadPngFile(const char* name, IMAGE_DATAS* out, char mode);
// Reads the PNG file image of `length` bytes at `block`; never reads past it.
void _READ_PNG_FROM_MEM(const char* block, int length, IMAGE_DATAS* out, char mode, int opacity);
// The same with the opacity of PNG_Opacity at the time of the call.
void READ_PNG_FROM_MEM(const char* block, int length, IMAGE_DATAS* out, char mode);
// 1 when the block is long enough to hold the IHDR colour type (byte 25) and it
// is 6 (truecolour with alpha), else 0. The last two arguments are not used.
int ALPHA_READ_PNG_FROM_MEM(const char* block, int length, IMAGE_DATAS* unused, int unused2);

// --- Shared pieces -----------------------------------------------------------
void make_crc_table();
// Runs the register over len bytes (none when len <= 0); no complement of its own.
unsigned long update_crc(unsigned long crc, const unsigned char* buf, int len);
// The finished CRC-32 of the 4 type bytes followed by len data bytes.
unsigned long crc(const unsigned char* type, const unsigned char* buf, int len);
// Four bytes as a big-endian number; a 32-bit value with its bytes reversed.
unsigned int B00(const unsigned char* p);
unsigned int ib(unsigned int value);
int pi_abs(int value);
float iabs(int value);
// The Paeth predictor of left a, above b and upper-left c.
unsigned int PAETH(unsigned int a, unsigned int b, unsigned int c);

// Row reconstruction for 3 (Filter*), 4 (AFilter*) and 1 (gFilter*) bytes a
// pixel: rebuilds row `row` of `rebuilt` from the same row of `filtered` (and the
// rebuilt row above). Both hold rows without filter-type bytes at a stride of
// header.width x bytes a pixel, and must hold at least row + 1 rows.
void FilterNONE(int row, char* filtered, char* rebuilt, const HEADER& header);
void FilterSUB(int row, char* filtered, char* rebuilt, const HEADER& header);
void FilterUP(int row, char* filtered, char* rebuilt, const HEADER& header);
void FilterAVERAGE(int row, char* filtered, char* rebuilt, const HEADER& header);
void FilterPAETH(int row, char* filtered, char* rebuilt, const HEADER& header);
void AFilterNONE(int row, char* filtered, char* rebuilt, const HEADER& header);
void AFilterSUB(int row, char* filtered, char* rebuilt, const HEADER& header);
void AFilterUP(int row, char* filtered, char* rebuilt, const HEADER& header);
void AFilterAVERAGE(int row, char* filtered, char* rebuilt, const HEADER& header);
void AFilterPAETH(int row, char* filtered, char* rebuilt, const HEADER& header);
void gFilterNONE(int row, char* filtered, char* rebuilt, const HEADER& header);
void gFilterSUB(int row, char* filtered, char* rebuilt, const HEADER& header);
void gFilterUP(int row, char* filtered, char* rebuilt, const HEADER& header);
void gFilterAVERAGE(int row, char* filtered, char* rebuilt, const HEADER& header);
void gFilterPAETH(int row, char* filtered, char* rebuilt, const HEADER& header);

// --- Encoding into memory blocks -----------------------------------------------
// A PNG block is a complete PNG file image: signature, IHDR, one IDAT holding
// the zlib stream (level 2) of the filtered rows, IEND; n + 57 bytes for a
// stream of n bytes. The encoders write at most `capacity` bytes at `block` and
// store the block's length in *length; on failure (empty or oversized record,
// capacity too small, a grey record given to COMPRESS_PNG or COMPRESS_PNG_ALPHA)
// *length is 0. A filter choice out of range is stored as None (0).

// The capacity that always holds the block of a width x height picture of
// bytesPerPixel bytes in the block (3 COMPRESS_PNG, 4 COMPRESS_PNG_ALPHA,
// 1 COMPRESS_PNG_GRAYSCALE): 57 + zlib's bound for the filtered rows. 0 when
// the picture is too large.
int PngBlockCapacity(int width, int height, int bytesPerPixel);

// Truecolour from four-byte pixels (the fourth byte dropped); filter 0 None,
// 1 Sub, 2 Up, 3 Average.
void COMPRESS_PNG(IMAGE_DATAS* in, int filter, char* block, int capacity, int* length);
// Truecolour with alpha from four-byte pixels; filter 0 None, 1 Sub, 2 Up.
void COMPRESS_PNG_ALPHA(IMAGE_DATAS* in, int filter, char* block, int capacity, int* length);
// Grey from one-byte pixels; every row None (the filter argument is not used).
void COMPRESS_PNG_GRAYSCALE(IMAGE_DATAS* in, int filter, char* block, int capacity, int* length);

// --- Files -----------------------------------------------------------------------
// Writes the record as a PNG file: with alpha the block of COMPRESS_PNG_ALPHA
// with filter 0, else grey the block of COMPRESS_PNG_GRAYSCALE, else the block
// of COMPRESS_PNG with the filter. The file is written under a temporary name
// and renamed over `name` only when complete; on any failure `name` is untouched.
void SAVE_PNG(const char* name, IMAGE_DATAS* in, int filter);
// Always the truecolour block of COMPRESS_PNG; a grey record is written as
// truecolour with red = green = blue.
void QUICKSAVE_PNG(const char* name, IMAGE_DATAS* in, int filter);
