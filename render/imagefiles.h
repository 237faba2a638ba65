// Image files read by name and extension, the resampling that fits pictures to
// texture sizes, small file helpers, and the hook through which procedural-texture
// scripts make pictures.
#pragma once

#include "image/imagedata.h"

// Names and candidate names are held in buffers of this many bytes: a name (or a
// stem with its extension) of IMAGE_NAME_SIZE characters or more reads nothing.
constexpr int IMAGE_NAME_SIZE = 512;
// Longest extension FileExtension compares, its end included.
constexpr int IMAGE_EXTENSION_SIZE = 1024;

// Looks for the picture under the name with its extension replaced, in the order
// .png .jp2 .tif .tiff .tga .jpg .jpeg .pcx .bmp .lbm .dds .gif .j2k, and hands the
// first file that opens to its reader (with the reader's own conventions for a
// damaged file). The extension is cut only in the last component of the path (a
// dot in a folder name stays), and not at the component's first character.
// 1 when a file was handed to its reader; 0 when none of the candidates opens,
// the name is too long or an argument is null (the record is then untouched).
int READ_IMAGE(const char* name, IMAGE_DATAS* image, int mode);
int READ_IMG(const char* name, IMAGE_DATAS* image, int mode);

// Reads the named file with the reader its own extension selects (any case).
// 1 only when that reader produced a picture, which then replaces the record's
// fields (its earlier buffer is not freed, as with the readers); 0, the record
// untouched, for an unknown extension, a name without one, a file that does not
// open, a file the reader gives no picture for, or a name that is too long.
int READ_IMAGESTRICT(const char* name, IMAGE_DATAS* image, int mode);
// The same for bytes already read: the reader name's extension selects decodes
// a private temporary copy of them (made with mode 0600 and removed again), so
// that no file name outside the caller's check is opened.
int READ_IMAGESTRICT_MEM(const unsigned char* bytes, long long size, const char* name, IMAGE_DATAS* image, int mode);

// 1 when the text after the name's last "." (a leading dot counts), with a-z
// upper-cased, equals ext; a name without a dot has the extension "XXX". 0 for a
// null argument or an extension of IMAGE_EXTENSION_SIZE characters or more.
int FileExtension(const char* name, const char* ext);

// One side rounded up to a multiple of 128 (not a power of two, despite the
// name): 0 below 1, and 0 when the rounding passes the int range.
int POWof2(int n);

// Resamples, nearest texel, to sides rounded up to multiples of 128 (a side below
// 1 becomes 0). The old buffer is freed; a grey picture stays grey. 1 when done or
// nothing to do; 0, the record untouched, when the new buffer would pass
// IMAGE_MAX_BYTES or there are no source texels to sample.
int RESAMPLEIMG(IMAGE_DATAS* image);
// The same to the given sides; a side below 1 gives an empty record (no pixels)
// of that size, negative sides kept as 0.
int RESAMPLEIMGWH(IMAGE_DATAS* image, int width, int height);

// The value with its two bytes swapped (big-endian 16-bit values).
short cnv2(short v);

// The whole file in a new malloc buffer that the caller frees, its length in
// *size (size may be null). Null, and *size 0, when the file cannot be opened or
// read in full, or holds more than INT_MAX bytes.
char* getFile(const char* path, int* size);

// Runs a procedural-texture script file through the installed loader and takes
// the picture made (RGBA, alpha and grey flags 0). 1 when the record was filled;
// 0, the record untouched, when no loader is installed, the loader makes nothing
// or an argument is null. The mode is not used.
int READ_TXT(const char* path, IMAGE_DATAS* image, int mode);

// The texture tools install this at start-up: runs the script and returns the
// picture made as a malloc buffer of *width x *height RGBA texels (the caller
// frees it), or null.
typedef unsigned char* (*TextureScriptLoader)(const char* path, int* width, int* height);
// Installs the loader; null uninstalls it.
void InstallTextureScriptLoader(TextureScriptLoader loader);
