// OGRE binary meshes (.mesh) with their skeletons (.skeleton), and the mesh writer.
#pragma once

#include <stddef.h>

class BASIC3D;
class CTree;
struct BASIC3D_Mesh;

// Gives the bytes of a second file (the skeleton beside a mesh) as a new malloc
// buffer and its length, or null. The default reads the file from disk.
typedef unsigned char* (*OgreFileHook)(const char* path, size_t* size);
// Null restores the default.
void SetOgreFileHook(OgreFileHook hook);

// Reads the meshes of the file into model. 1 when a mesh was dropped or the file
// can't be read or is damaged past a mesh, else 0. A skeletally animated mesh
// with a skeleton link gets the tree of that file from the folder of path (the
// tree is the caller's; a missing or damaged skeleton leaves the mesh without).
int LOAD_OGRE(const char* path, BASIC3D* model);
// The same over size bytes of memory; folder (ending in '/', or empty) locates skeletons.
int LOAD_OGRE_Memory(const void* data, size_t size, const char* folder, BASIC3D* model);

// The bone tree of folder + name for mesh, whose vertex bone slots become four
// times the node numbers. Null when the file can't be read.
CTree* LOAD_SKELETON_OGRE(char* folder, char* name, BASIC3D_Mesh* mesh);
CTree* LOAD_SKELETON_OGRE_Memory(const void* data, size_t size, BASIC3D_Mesh* mesh);

// Writes every mesh with an object; false when the file can't be written (no
// file is left then).
bool WriteOgreMesh(const char* path, BASIC3D* model);
// The same, a failure logged.
void SAVE_OGRE(const char* path, BASIC3D* model);

// value as 8 upper-case hexadecimal digits, in a buffer shared by every call.
const char* HEXA(int value);
