// TIFF pictures read into the picture record and written from it.
#pragma once

#include "image/imagedata.h"

// The library's warnings and errors go to the engine log ("[tiff]" lines), never
// to standard error; both entries install that on first use.

// Reads the first picture of a TIFF file through the library's RGBA reader:
// four-byte pixels whose fourth byte is 255, alpha 0, grayscale 0. A file the
// library can't open (or a null or empty name, or a null record) leaves the
// record untouched. An empty record for: a size past the cap; a kind the RGBA
// reader refuses; a compression the library can't decode; strips or tiles that
// lie past the end of the file or hold too few bytes for the picture at their
// compression's largest ratio (65536 for schemes without a tighter one); a
// strip or tile that decodes to more than a quarter of the cap; any part that
// fails to decode. The third argument is not used.
void READ_TIFF(const char* name, IMAGE_DATAS* image, int unused);

// Writes the record's four-byte pixels as an uncompressed 8-bit RGB TIFF with
// four samples a pixel. Nothing is written for an empty or null record or a
// null or empty name, and the target is replaced only when every row was written.
void SAVE_TIFF(const char* name, IMAGE_DATAS* image);

// Hooks for a row-progress query and a stop request of the reader: the
// progress is always 0 and the stop request does nothing.
int GetTiffRowProgress();
void SetTiffStopFlag();
