// TIFF pictures read into the picture record and written from it.
#pragma once

#include "image/imagedata.h"

// Reads the first picture of a TIFF file through the library's RGBA reader:
// four-byte pixels whose fourth byte is 255, alpha 0, grayscale 0. A file the
// library can't open leaves the record untouched; a size that can't be
// allocated gives an empty record; parts that fail to decode are black. The
// third argument is not used.
void READ_TIFF(const char* name, IMAGE_DATAS* image, int unused);

// Writes the record's four-byte pixels as an uncompressed 8-bit RGB TIFF with
// four samples a pixel. Nothing is written for an empty record, and the target
// is replaced only when every row was written.
void SAVE_TIFF(const char* name, IMAGE_DATAS* image);

// Hooks for a row-progress query and a stop request of the reader: the
// progress is always 0 and the stop request does nothing.
int GetTiffRowProgress();
void SetTiffStopFlag();
