// COLLADA documents read by text scanning: one mesh per geometry (its first
// primitive group), textures and materials for the referenced images, and the
// skins joined into one mesh "TREE" carrying the bone tree of the first visual
// scene.
#pragma once

#include <stddef.h>

class BASIC3D;

// Reads the file into the model (appending); always 0. A file that can't be
// read is an empty document.
int LOAD_DAE(const char* path, BASIC3D* model);
// The same on bytes in memory.
int LOAD_DAE_Bytes(const unsigned char* data, size_t size, BASIC3D* model);

// Appends a texture named after the file part of path (from its last '/' or
// '\' on) and a material on it, both numbered by the model's material count.
void AddTextureDAE(BASIC3D* model, const char* path);

// Tables of the last read: material names in first-use order, geometry ids,
// joint names (0 is "ROOTIE"), and the flip set by a steep node rotation.
extern char daeMaterials[128][64];
extern int nb_daeMaterials;
extern char daeNamesGeo[512][64];
extern int nb_daeNamesGeo;
extern char daeNamesBones[512][64];
extern int nb_daeNamesBones;
extern int dae_flip;
