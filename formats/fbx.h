// FBX import entries. The binary form is read into the document FBXBinary
// (formats/fbx_document.h); the memory entries serve tests and fuzzing.
#pragma once

#include <stddef.h>  // Required for: size_t

class BASIC3D;
class FBXBinary;

// Status 8: the file cannot be read or is damaged ("Error: File invalid.").
// Status 4: no mesh.
enum { FBX_STATUS_NO_MESH = 4, FBX_STATUS_INVALID = 8 };

// 1 when the image starts with the 18 bytes "Kaydara FBX Binary".
bool FBX_IsBinary(const void* data, size_t size);

// Reads a binary image into doc: the result of FBXBinary::LoadMemory (1 or 0),
// or FBX_STATUS_INVALID for an image that is not binary FBX or is damaged.
int FBX_LoadBinaryMemory(const void* data, size_t size, FBXBinary* doc);

// The binary form read into the model: each mesh model's compiled geometry
// becomes a mesh (key from 1, in model order, under the model's name). 0 when
// meshes were read, FBX_STATUS_NO_MESH without any, FBX_STATUS_INVALID for a
// file that cannot be read, is not binary FBX or is damaged.
int FBX_LoadBinaryModel(const void* data, size_t size, BASIC3D* model);
int FBX_LoadBinary(const char* path, BASIC3D* model);
