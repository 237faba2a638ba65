// Binary little-endian PLY meshes: the reader fills the interchange model with
// one triangle mesh (polygons split into fans), the writer stores one object.
#pragma once

#include <stddef.h>  // Required for: size_t

class BASIC3D;
class CObject3D;

#include "foundation/vector.h"  // Required for: CVector2

// Reads the PLY file at path into the model as mesh 0 "Object PLY" with one
// texture (the path's extension replaced by "_0.jpg") and one white material.
// A file without faces is a point cloud: its normals (estimated and oriented
// when it has none) and colours are re-meshed at PointCloudResolution() into
// mesh 0 "Object PLY Point Cloud"; with colours ("uchar red"; white without
// green or blue) they are baked into "<name>_rgb.png" beside the file, which
// the texture entry names, and v is flipped. 0 when the mesh was added; 1, with
// the model unchanged, when the file cannot be read, is not binary
// little-endian, or its header, counts or indices do not fit.
int LOAD_PLY(const char* path, BASIC3D* model);
// The same from size bytes of memory; the texture name is made from name.
int LOAD_PLY_Memory(const void* data, size_t size, const char* name, BASIC3D* model);

enum PLYExportResult {
  PLY_EXPORT_OK = 0,
  PLY_EXPORT_FAILED = 1,         // no object, or the file could not be written (left as it was)
};
// The packed colour 0x00BBGGRR of a texture slot at a mapping.
typedef int (*PLYColourFunction)(int slot, CVector2 mapping);
// Writes the object as a binary PLY mesh: positions (x, -y, -z), triangles and
// per-vertex texture coordinates. Mode 1 keeps the corner order of an object
// whose Status is not 0 and turns every other face over; any mode but 0 and 1
// turns every face over. Mode 0 writes a coloured point cloud of an inverted
// copy tessellated until it has more than 1,048,575 faces (or a pass adds
// none): positions (x, -y, -z), normals (-nx, ny, nz) and the colour that
// colour gives for the texture of the vertex's last face at its mapping (white
// without a colour function).
PLYExportResult ExportPLY(const char* path, CObject3D* object, int mode, PLYColourFunction colour = nullptr);
