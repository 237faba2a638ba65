// Readers of the older bitmap formats: Windows BMP, IFF LBM and PCX, and the
// IFF chunk search that the LBM reader uses.
#pragma once

#include <cstdio>  // Required for: FILE

#include "image/imagedata.h"

// 8, 24 and 32-bit uncompressed bitmaps. A file that can't be read leaves the
// record untouched; a file that is refused leaves it empty. The mode is not used.
void READ_BMP(char* name, IMAGE_DATAS* image, int mode);
// IFF bitmaps of one byte a pixel (BMHD, CMAP, BODY with byte runs); alpha 1.
// An empty record when the file can't be read or a chunk is missing.
void READ_LBM(char* name, IMAGE_DATAS* image, int mode);
// Version 5 PCX files of one byte a pixel with the 256-colour palette at the
// end; alpha 1. An empty record for any other file.
void READ_PCX(char* name, IMAGE_DATAS* image, int mode);

// Finds the first offset k at which the 4-character tag occurs, searching byte by
// byte from the start of the file, leaves the file at k + 8 (the chunk's data)
// and returns k + 8. A missing tag returns -1 and leaves the file at its end.
long getLBMchunk(FILE* file, const char* tag);
