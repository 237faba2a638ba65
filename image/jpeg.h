// JPEG pictures read into the picture record and written from it.
#pragma once

#include "image/imagedata.h"

struct jpeg_common_struct;

// Reads a JPEG file: four-byte pixels (fourth byte 255) for colour files, one
// byte for grey ones; CMYK and YCCK files are turned into RGB. A missing file (or
// a null name or record) leaves the record untouched; a file that can't be
// decoded gives a mid-grey picture (bytes 128) of the size the record already
// holds. So does a file whose picture and the library's coefficient buffer
// together pass IMAGE_MAX_BYTES, one of more scans than any encoder writes, and
// one with a scan that refines nothing. The library's warnings and errors go to
// the log (Logg, tag "jpeg"). The third argument is not used.
void READ_JPEG(const char* name, IMAGE_DATAS* image, int unused);

// The decoders' and encoders' fatal-error routine: logs the library's message and
// resumes the reader or writer at its recovery point, never returns to the library.
void my_error_exit(jpeg_common_struct* cinfo);

// Writes the record as a quality-100 baseline JPEG (RGB, or grey when grayscale
// is 1; the fourth bytes are dropped). Nothing is written for an empty record or
// a null name, and the target is replaced only when the whole file was written
// and flushed; a failure is logged.
void SAVE_JPEG(const char* name, IMAGE_DATAS* image);
