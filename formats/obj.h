// Wavefront OBJ models with their MTL material library: each vertex block of
// the file becomes one mesh of the interchange model, each library material
// with a texture or a diffuse colour a texture and a material record.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

class BASIC3D;

// One material of the library.
struct OBJ_MTL {
  int index;
  char name[128];
  char texture[128];  // "" none; "DIFFUSE" for a colour only; then the swatch path
  float r, g, b;
};

// The library read last.
extern std::vector<OBJ_MTL> mtls;
extern int n_mtls;
// Vertices, texture coordinates and triangles of each vertex block of the file read last.
extern std::vector<int> OBJ_nVert, OBJ_nVertMap, OBJ_nFace;
// Name of the conforming copy that OBJ_Convert wrote last.
extern char OBJ_str[1024];

// Reads the OBJ file and its first material library found beside it into the
// model. 1 when read; 0, with "Error: File invalid." for a file that can't be
// read, or "Error on .obj file." for a face naming a vertex outside its block
// (the meshes added before stay).
int OBJ_Load(const char* path, BASIC3D* model);
// The same on bytes in memory. Files named by the text are looked for in
// directory (null: none is looked for and no swatch is written); mtl, when not
// null, is the library that the first "mtllib" line names.
int OBJ_LoadBytes(const unsigned char* data, size_t size, BASIC3D* model, const char* directory,
                  const unsigned char* mtl = nullptr, size_t mtlSize = 0);

// Fills mtls and n_mtls from a library file (nothing for one that can't be read).
void MTL_Load(const char* path);
void MTL_LoadBytes(const unsigned char* data, size_t size);
// Position in mtls of the first material named name exactly; -1 none.
int getMTL(const char* name);

// 1 when no vertex block of the text holds exactly one vertex.
int OBJ_Conform(const char* path);
int OBJ_ConformBytes(const unsigned char* data, size_t size);
// Writes the conforming copy of the file (every triangle with vertices of its
// own, one vertex block a material group) into the private temporary folder as
// the file's name followed by ".txt"; stores its path in OBJ_str and returns it,
// or null when it can't be written.
const char* OBJ_Convert(const char* path);
std::string OBJ_ConvertBytes(const unsigned char* data, size_t size);

// Vertex and texture-coordinate numbers of a face corner as written (0 absent).
void OBJ_GetFace(const char* token, int* vertex, int* texture);
// Whether text holds "//"; the number of '/'; the number of '/' followed by '/'.
bool doubleslash(const char* text);
int nbslash(const char* text);
int nbslashdouble(const char* text);
// Keeps, of the first 64 characters, only letters, digits, '-' and '_', in place.
void namecheck(char* text);
