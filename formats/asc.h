// 3D Studio ASCII scene listings (.asc): every named triangle mesh becomes a
// mesh of the interchange model with an identity placement.
#pragma once

#include <stddef.h>

class BASIC3D;

// Reads the listing at path into model; false when the file can't be read
// ("Error: File invalid.").
bool ASC_Load(const char* path, BASIC3D* model);
// The same on bytes in memory.
bool ASC_Load(const unsigned char* data, size_t size, BASIC3D* model);
