// Key-frame animated MD2 models, and the frame queries of MD2 and MD3 objects:
// one CObject3D whose morph keys are the file's frames, its AnimString the
// frame names one after another, each ended by a zero byte.
#pragma once

#include <stddef.h>

#include <vector>

class CObject3D;

// Frames kept of a file; further frames are left out.
enum { MD2_MAX_FRAMES = 1024 };

// The model in path (or in size bytes of memory), its positions multiplied by
// scale; skip lists triangle numbers to leave out, ended by -1 (null: none).
// Null when the file can't be read or its counts and offsets don't fit it.
CObject3D* MD2_Load(const char* path, float scale, const int* skip);
CObject3D* MD2_Load(const char* path, float scale);
CObject3D* MD2_Load(const char* path);
CObject3D* MD2_LoadMemory(const void* data, size_t size, float scale, const int* skip);

// One triangle: three vertex and three texture-coordinate indices.
struct MD2Triangle {
  int v[3];
  int t[3];
};
// One vertex after the seam split: its source vertex and its texture coordinate
// (-1 none yet); tex2 is kept at -1.
struct MD2Seam {
  int source, tex, tex2;
};

// Splits the vertices used with more than one texture coordinate: each corner
// whose vertex already carries another coordinate gets a new vertex of the same
// source. Rewrites the triangles' vertex indices, sets *nVertices to the count
// after the split and returns one entry a vertex. Indices must lie inside
// 0..*nVertices - 1.
std::vector<MD2Seam> ConvertFaceMappingToPerVertexMapping(int* nVertices, MD2Triangle* triangles, int count);

// Poses the object in the frame of that exact name (none: unchanged), or in
// frame n (outside 0..nKeys - 1: unchanged): its keys' positions and normals go
// to the vertices.
void MD2_GetPos(CObject3D* obj, const char* name);
void MD2_GetPos(CObject3D* obj, int n);
// The name of frame n in a static buffer; "UNKNOWN" at or past the frame count,
// the buffer unchanged for n below 0.
const char* MD2_GetPosName(CObject3D* obj, int n);
// Sets the object to the blend of two frames found by name (their names read
// without blanks, tabs and line breaks): t 0 gives the first, 1 the second, the
// normals normalised. A name that no frame has changes nothing.
void MD2_GetAnimState(CObject3D* obj, const char* first, const char* second, float t);
// Recomputes the object's normals.
void MD2_ComputeNormals(CObject3D* obj);

// The common steps of the MD2 and MD3 readers and queries.
// Name of frame n written into buffer (17 bytes), as MD2_GetPosName answers.
const char* MD2_FrameNameInto(CObject3D* obj, int n, char* buffer);
// For each key: its positions into the vertices, the vertex normals into the
// key; then frame 0 into the vertices with its normals.
void MD2_KeyNormals(CObject3D* obj);
