// 3DS import: a 3DS file read with lib3ds into a table of objects, one a mesh
// of the file placed by its key-frame nodes at frame 0, and the table of its
// textured materials.
#pragma once

#include <stddef.h>  // Required for: size_t

class CObject3D;

enum { READ3DS_MATERIALS = 512 };

// A textured material: its name and its first texture map's file name.
struct READ3DS_Material {
  char* name;
  char* texture;
};
extern READ3DS_Material Materials[READ3DS_MATERIALS];
extern int nMaterials;
// The objects of the last read, owned here until Release3DSObjects.
extern CObject3D* READ3DS_Objects;
extern int READ3DS_nObjects;

// Reads the file (the memory image): true when it was read, false with both
// tables empty. The image passes our chunk walk (ds3chunks.h) before lib3ds
// reads it from memory.
bool Read3DS(const char* path);
bool Read3DSMemory(const unsigned char* data, size_t size);
// The object table released, READ3DS_nObjects 0.
void Release3DSObjects();
// The index of the first material of that exact name, -1 when none.
int GetMaterialNumber(const char* name);
void GetFrame3DS(int frame);
// Files the chunk walk passed and lib3ds still refused (each one a fault of the
// walk: lib3ds leaks on such files).
int Read3DSLibraryRefusals();
