// ERL volume files: the scene written as vertical runs, and runs read back as a coloured mesh.
// A file is n x n rays along z; each ray lists where it enters and leaves matter,
// with a 12-bit colour (0xRGB) per crossing.
#pragma once

#include <stddef.h>  // Required for: size_t
#include <stdio.h>   // Required for: FILE

#include "foundation/vector.h"  // Required for: CVector, CVector2

class CObject3D;

extern int DIVISION_ERL;  // cell size of the reader's polygonisation, in hundredths of a voxel (250)
extern int ERL_REZ;       // n of the last file read
extern float ERLBORNE;    // margin of the face pre-test (0.01, the start value of SMALLF3)

enum {
  ERL_HEADER_BYTES = 41,
  ERL_MIN_READ = 3,         // the reader's volume spans n - 2 voxels
  ERL_MAX_READ = 512,       // two n^3 grids: 256 MiB
  ERL_MAX_WRITE = 65536,    // levels run up to n - 1 in 16 bits
  ERL_MAX_CROSSINGS = 65535,
  ERL_COLOUR_MAP = 16,      // side of the reader's colour map
};

// Writes the world and added objects of the global scene sampled by n x n rays.
// False, with no file left at path, when n is below 2 or above ERL_MAX_WRITE or
// the file cannot be written; the file is written under a temporary name first.
bool DUMP_ERL(const char* path, int n);

// The mesh of a file (owned by the caller), its colours in a new texture slot
// for version 1.2 files. Null when the file cannot be opened, its header is
// short or its n lies outside 3 ... 512; a file ending early is read as far as
// it goes.
CObject3D* LOAD_ERL(const char* path);

// Every face's centre (mean of its corners' Calc) in Center and the radius of
// its corners' Stok around their mean in coef.
void ERLPrecalc(CObject3D* obj);
// The pre-test of a vertical ray at p: p inside the square of the face's circle
// widened by ERLBORNE, in x and y.
bool ERLClosieFace(CObject3D* obj, int face, CVector& p);
// 0xRGB of the face's texture under the point (world positions); 0xFFF when the
// point maps outside the texture, 0xFFFF when the face's slot has no texture.
int FaceColor(CObject3D* obj, int face, CVector p);
// Spherical projection of a direction: u the angle about y from +z, v from the elevation.
CVector2 MapSph(float x, float y, float z);

// The writer's ray coordinate (xmin + (xmax - xmin) i / (n - 1)) and z level
// (trunc((z - zmin)(n - 1) / (zmax - zmin)), 0 without extent, kept in 0 ... 65535).
float ERLRayCoord(float lo, float hi, int i, int n);
int ERLLevel(float z, float lo, float hi, int n);

// The runs of a file laid into a voxel grid (what LOAD_ERL reads before smoothing).
struct ERLRuns {
  int Version = 0;  // 10, 11 or 12
  int n = 0;
  CVector Min = {0, 0, 0}, Max = {0, 0, 0};
  unsigned char* Voxels = nullptr;   // n^3, voxel (x, y, z) at x + n y + n^2 z; 255 inside; null while empty
  unsigned char* Colours = nullptr;  // version 1.2: 16 x 16 RGBA, (column, row) at row 16 + column
  bool Complete = false;             // every record was there

  ERLRuns() = default;
  ERLRuns(const ERLRuns&) = delete;
  ERLRuns& operator=(const ERLRuns&) = delete;
  ~ERLRuns() { Free(); }
  void Free();
};

// How a header names its layout. The files rule: "ERLv1.0(c)RQT" the oldest
// layout (version 10), "ERLv1.1(c)RQT" the packed one (11), any other the
// coloured one (12). The volumes rule: "ERLv1.2(c)RQT" the coloured layout,
// "ERLv1.0(c)RQT" the packed one, any other the oldest.
enum { ERL_RULE_FILES = 0, ERL_RULE_VOLUMES = 1 };

// Reads path into runs (freed first) under the files rule. False, runs empty,
// for the cases where LOAD_ERL gives null. Sets ERL_REZ.
bool ERLReadRuns(const char* path, ERLRuns* runs);
// The same record walk over an open regular file (from its position, which
// the caller closes) or over size bytes in memory, under a rule.
bool ERLReadRunsFile(FILE* f, ERLRuns* runs, int rule);
bool ERLReadRunsMemory(const unsigned char* data, size_t size, ERLRuns* runs, int rule);
// The 7 x 7 x 7 smoothing of an n^3 grid into out (n^3 bytes, not in).
void ERLSmooth(const unsigned char* in, unsigned char* out, int n);
// The smoothing kernel's weight at a squared offset length (0 ... 27) and its sum over the 343 offsets.
float ERLWeight(int d2);
float ERLWeightSum();
