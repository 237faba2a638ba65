// Strokes as the recognition reads them: segment i from starts[i] to ends[i];
// the crossing test of two segments, and the working copy every computation
// normalises its stroke into.
#pragma once

#include "foundation/vector.h"

enum { RECG_SEGMENTS = 256 };  // the working copy's room

// The working copy: start and end of each segment, and the segment count the
// last signature set.
extern CVector RecgLines[RECG_SEGMENTS][2];
extern int NB;
// The crossing point of the last crossing found (x and y only).
extern CVector ptIntersection;

// 1 when segment a-b properly crosses c-d (on x and y, more than SMALLF2 in from
// the ends of both, in parameter), with the point kept in ptIntersection; else 0.
int segintersect(const CVector* a, const CVector* b, const CVector* c, const CVector* d);

// The extents of a stroke's endpoints, the smallest from 10000 and the largest
// from -10000.
struct StrokeBox {
  CVector smallest, extent;
};
StrokeBox StrokeExtents(const CVector* starts, const CVector* ends, int n);

// Copies the first n segments (at most RECG_SEGMENTS) into the working copy,
// each endpoint made (p - smallest) / m with m the larger extent (an extent of 0
// counts as 1); z is kept. Gives the count copied and the box.
int CopyUniform(const CVector* starts, const CVector* ends, int n, StrokeBox* box, float* m);
