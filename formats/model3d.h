// .3d model files in memory: the plain "3Dv1.0", compact "B!" and chunked
// "XXX3Dv1.1" layouts.
#pragma once

#include <stddef.h>

#include <vector>

class BASIC3D;

// Appends the meshes, materials and textures of a .3d file held in memory to the
// model; false when the bytes are no .3d file or its counts do not fit its bytes
// (then the model is left as it was, apart from chunks read before the damage).
bool BASIC3D_LoadMemory(BASIC3D* model, const void* data, size_t size);
// The chunked layout of the model as Save writes it; false when packing fails.
bool BASIC3D_SaveMemory(BASIC3D* model, int options, std::vector<unsigned char>* out);
