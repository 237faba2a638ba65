// DirectX .x model files in their text form: every mesh becomes a mesh of the
// interchange model, placed by its enclosing frames, with the textures its
// material list names. The file's frame is left-handed: its z is negated, so
// the meshes come in the right-handed frame of the other readers.
#pragma once

#include <stddef.h>

class BASIC3D;
struct VirtualTextFile;

// Reads the file at path into model; false when the file can't be read
// ("Error: File invalid."), is binary ("Binary format of .X files not
// supported.") or doesn't start with "xof".
bool X_Load(const char* path, BASIC3D* model);
// The same on bytes in memory.
bool X_Load(const unsigned char* data, size_t size, BASIC3D* model);

// Fills file with a copy of the bytes whose every line ends CR LF: CRs dropped,
// each LF made CR LF, one LF added at the end. False, with file empty, when the
// text would not fit.
bool OpenModelText(VirtualTextFile* file, const unsigned char* data, size_t size);
