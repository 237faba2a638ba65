// The fracture's cuts: a tree of pieces in which every piece is split in two
// through its box centre, across its largest face, turned by angles taken in
// turn from a fixed table. The planes depend only on the geometry, the table
// and the schedule, so a piece tree comes out the same with any number of
// workers.
#pragma once

#include "foundation/vector.h"

class CObject3D;

// Settings of the breaking dialog and keywords, kept between runs.
extern int SimiliVoronoiIterations;   // index of the last level cut (3: 16 pieces)
extern int SimiliVoronoiPatch;        // patch form: the world object receiving the pieces (-1)
extern int SimiliVoronoiPatchBroke;   // patch form: the world object to break; on from 0 (-1)
extern float SIGNSPLIT;               // sign of every cut's normal (1)
extern int BrokenNBTH;                // worker threads; negative: the processor cores (-1)

// The box of the object being broken (world space), which normalises its pieces.
extern CVector CPSmini, CPSmaxi, CPSmedi;

enum {
  FRACTURE_SLOTS = 4095,         // levels 0 to 11 of the piece tree
  FRACTURE_MAX_ITERATIONS = 10,  // the deepest level cut
  FRACTURE_MAX_WORKERS = 128,
};

// The face to cut across: among the faces whose normal makes |cos| below 0.9
// with the direction of their centre turned by (a, b, c) degrees and times
// -sign, the one whose shortest edge is the longest; 0 when none qualifies.
int GetLargerFace(CObject3D* obj, float a, float b, float c, float sign);

// A merged copy of a piece given in the fracture's normalised space, returned
// in that space.
CObject3D* PostBoolCPS(CObject3D* piece);

// The plane a slot was cut by, in the tree's space (the pieces keep the root's
// frame): through P with unit normal N, the first child behind it. cut is
// false for a slot that went on uncut.
struct FracturePlane {
  CVector P = {0, 0, 0}, N = {0, 0, 0};
  bool cut = false;
};

// Cuts tree[0] level by level, levels 0 to iterations (at most
// FRACTURE_MAX_ITERATIONS); the children of slot k are slots 2k + 1 and
// 2k + 2. Levels 0 and 1 run on this thread (down: their cuts lower the
// piece first); from level 2 each slot is a task on workers threads, and the
// last level's pieces are cleaned up (PostBoolCP). Every piece is cut,
// whatever its size: the cut's working arrays grow as it needs. The tree's
// slots are written, never freed. With planes
// (FRACTURE_SLOTS records), each cut slot's plane is written there (as the
// piece lay before down lowered it).
void FractureLevels(CObject3D** tree, int iterations, int workers, bool down, float sign,
                    FracturePlane* planes = nullptr);
