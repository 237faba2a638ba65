// Mapping projection between objects: every corner of a target face is pushed
// along its normal onto a source surface and takes the source's mapping there;
// faces without a consistent answer take the nearest source vertices' pairs.
// The target faces are split into ranges over worker threads.
#pragma once

#include <atomic>

#include "foundation/vector.h"

class CObject3D;
struct Grid3D;
struct RemapBins;

// 1: the nearest-vertex fallback runs after the probes; 0: the rejection pass.
extern int REMAP_CLOSE_TO_CLOSE;
// Processor count for the worker split (online processors unless replaced,
// e.g. by tests); a count below 1 counts as 1.
extern int (*RemapProcessorCount)();

// One worker's share.
struct RemapJob {
  int First = 0;
  int End = 0;           // one past the last target face
  float Reserved = 0;
  float Radius = 0;      // the source object's radius
  float CellDiagonal = 0;
  CObject3D* Source = nullptr;  // the worker's private copy of the source
  CObject3D* Target = nullptr;  // shared; each worker writes only its range
  std::atomic<int> Done{0};     // released by the worker, acquired by the caller
  // Read only, through the cells' links (never their cursors): the workers
  // of one run share it.
  const Grid3D* Grid = nullptr;
  float Margin = 0;  // the box-test margin of this run
  int Mode = 1;      // REMAP_CLOSE_TO_CLOSE of this run
  // Optional, shared and read only: the faces of each grid cell by place, so
  // that a probe tests only the faces of its cell whose box it meets (in the
  // cell's order: the same hits as the whole cell gives).
  const RemapBins* Bins = nullptr;
};

// The bins of the source's faces (Calc positions) and the members of every
// cell of the grid; null for an object without faces. Free with FreeRemapBins.
RemapBins* MakeRemapBins(CObject3D* source, const Grid3D* grid);
void FreeRemapBins(RemapBins* bins);

// The worker: phase 1, then phase 2 (Mode 0) or phase 3 (Mode 1), over the
// job's range; sets Done last.
void ThreadRemap(RemapJob* job);
// Phase 1 alone over the job's range: the probes of the three corners.
void RemapProbePhase(RemapJob* job);

// The ranges of the workers for a target of n faces and the given processor
// count: first[i], end[i] for i below the returned count (at most 32). The
// split form always makes min(cores, 32) ranges of n / T + 1 faces, some empty.
int RemapRanges(int n, int cores, bool split, int* first, int* end);

// The cell diagonal of the sampling grid over a box of sides dx, dy, dz, for a
// mean face radius a and the resolution; every count is at least 1.
float RemapCellDiagonal(float dx, float dy, float dz, float a, int resolution);

// Maps the target in place from the source. The source is left with Calc =
// Stok, its neighbours rebuilt and its face tags cleared. The face marks tag3
// carry the settled state (1 settled or given up). False, with nothing
// changed, for a missing object, a source without faces or an object with
// corners outside its vertex array.
bool ProjectMappingFrom(CObject3D* target, CObject3D* source, int resolution);

// Two passes on a copy of the target, the edges of the faces the first pass
// could not settle cut before the second; the target is deleted and the new
// object returned (the caller owns it). Null, with the target kept and
// untouched, on the refusals above.
CObject3D* ProjectMappingFromSplit(CObject3D* target, CObject3D* source, int resolution);
