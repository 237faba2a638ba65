// MD3 models: the first surface of the file as one CObject3D whose morph keys
// are the file's frames, laid out as MD2 objects are (formats/md2.h).
#pragma once

#include <stddef.h>

class CObject3D;

// The first surface in path (or in size bytes of memory), positions multiplied
// by scale. Null when the file can't be read, has no surface, or its counts and
// offsets don't fit it.
CObject3D* MD3_Load(const char* path, float scale);
CObject3D* MD3_Load(const char* path);
CObject3D* MD3_LoadMemory(const void* data, size_t size, float scale);

// The MD2 frame queries for MD3 objects; MD3_GetPosName has a buffer of its own.
void MD3_GetPos(CObject3D* obj, const char* name);
void MD3_GetPos(CObject3D* obj, int n);
const char* MD3_GetPosName(CObject3D* obj, int n);
void MD3_GetAnimState(CObject3D* obj, const char* first, const char* second, float t);
