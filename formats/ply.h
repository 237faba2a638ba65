// Binary little-endian PLY meshes: the reader fills the interchange model with
// one triangle mesh (polygons split into fans), the writer stores one object.
#pragma once

#include <stddef.h>  // Required for: size_t

class BASIC3D;
class CObject3D;

// Reads the PLY file at path into the model as mesh 0 "Object PLY" with one
// texture (the path's extension replaced by "_0.jpg") and one white material.
// 0 when the mesh was added; 1, with the model unchanged, when the file cannot
// be read, is not binary little-endian, has no faces (point clouds are not
// read), or its header, counts or indices do not fit.
int LOAD_PLY(const char* path, BASIC3D* model);
// The same from size bytes of memory; the texture name is made from name.
int LOAD_PLY_Memory(const void* data, size_t size, const char* name, BASIC3D* model);

enum PLYExportResult {
  PLY_EXPORT_OK = 0,
  PLY_EXPORT_FAILED = 1,         // no object, or the file could not be written (left as it was)
  PLY_EXPORT_NOT_AVAILABLE = 2,  // mode 0: point clouds are not written
};
// Writes the object as a binary PLY mesh: positions (x, -y, -z), triangles and
// per-vertex texture coordinates. Mode 1 keeps the corner order of an object
// whose Status is not 0 and turns every other face over; any mode but 0 and 1
// turns every face over.
PLYExportResult ExportPLY(const char* path, CObject3D* object, int mode);
