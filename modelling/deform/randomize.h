// Reproducible roughening: every vertex pushed along its normal by a draw of
// the shared random table, coincident vertices moving together.
#pragma once

class CObject3D;

// Moves each vertex along its normal by (r mod 10000) x strength x S / 600,000,
// S the largest box extent plus twice the smallest and r one staticrandom draw
// per vertex in index order (moved or not). The vertices of one position key
// (cells of R / 256, R the largest distance from the origin; one key for all
// when R is 0) within SMALLF of the drawing vertex, still unmoved, take its
// move. Afterwards tag2 holds each vertex's key, tag 1 marks the moved ones and
// the normals are recomputed. The caller rewinds the table (initrandom).
void Randomize(CObject3D* obj, float strength);
