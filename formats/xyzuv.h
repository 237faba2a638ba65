// Textured point clouds (.xyzuv): a flat little-endian list of points with
// texture coordinates, each point drawn as a small double-sided triangle.
#pragma once

#include <stddef.h>

class BASIC3D;

// Reads the point cloud named by path into the model: one mesh "PointCloud"
// (id 0) with its textures and materials. False, with "Error: File invalid."
// shown and the model unchanged, when the file cannot be read, its counts are
// negative or do not fit the file.
bool XYZUV_Load(char* path, BASIC3D* model);
// The same from size bytes of memory; texture names are made from name.
bool XYZUV_LoadMemory(const void* data, size_t size, const char* name, BASIC3D* model);
