// Readers of the older bitmap formats: Windows BMP, IFF LBM and PCX, and the
// IFF chunk search that the LBM reader uses.
#pragma once

#include <cstdio>  // Required for: FILE

#include "image/imagedata.h"

// Every reader ignores a null record; a null or empty name is a file that
// can't be read.

// 8, 24 and 32-bit uncompressed bitmaps. A file that can't be read leaves the
// record untouched; a file that is refused leaves it empty. The mode is not used.
void READ_BMP(char* name, IMAGE_DATAS* image, int mode);
// IFF bitmaps of one byte a pixel (BMHD, CMAP, BODY with byte runs); alpha 1.
// An empty record when the file can't be read, a chunk is missing, the body is
// interleaved bit planes (FORM type "ILBM"), or the body is too short to reach
// the picture's size (two bytes give at most 128 pixels).
void READ_LBM(char* name, IMAGE_DATAS* image, int mode);
// Version 5 PCX files of one plane of 8 bits with the 256-colour palette at the
// end; each line is the header's bytes per line, the padding past the width
// skipped; alpha 1. An empty record for any other file (several planes, other
// depths, fewer bytes per line than pixels, or data too short to reach the
// picture's size at 63 bytes a run).
void READ_PCX(char* name, IMAGE_DATAS* image, int mode);

// Finds the first offset k at which the 4-character tag occurs, searching byte by
// byte from the start of the file, leaves the file at k + 8 (the chunk's data)
// and returns k + 8. A missing tag returns -1 and leaves the file at its end.
long getLBMchunk(FILE* file, const char* tag);
