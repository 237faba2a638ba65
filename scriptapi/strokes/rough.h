// Rough features of a stroke that the character recognition filters with:
// four small integer codes and the two principal axes.
#pragma once

#include "foundation/vector.h"

// The four codes of a stroke of n segments (at most 256 are read), computed on the
// uniformly normalised working copy (NB unchanged):
//   rough = 256 low + 16 high + gaps (turn-backs reaching the low or high y
//   range, pen lifts); probeCrossing = horizontal + 32 vertical (segments crossing
//   the probe lines y = 0.8 h and x = 0.4 w); extremity = the corner and side
//   bits of the first point, the last point and each point after a pen lift, and
//   32 for a narrow stroke; turn = 16 turn-backs + self-crossings.
// An empty stroke gives 0 for each.
void processpatternGrossomodo(const CVector* starts, const CVector* ends, int n, int* rough, int* probeCrossing,
                              int* extremity, int* turn);

// The first two principal axes of the stroke's 2n endpoints, each of unit length;
// (1, 0, 0) and (0, 1, 0) for an empty stroke.
void Orientation2D(const CVector* starts, const CVector* ends, int n, CVector* axis1, CVector* axis2);
